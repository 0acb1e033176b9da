/*
 * A line edit whose validator accepts only ASCII letters, empty text included.
 */
#include "platform/controls/EditTextOnly.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace zar {

CEditTextOnly::CEditTextOnly(QWidget* parent) : QLineEdit(parent) {
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z]*$")), this));
}

}  // namespace zar
