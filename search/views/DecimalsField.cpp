#include "search/views/DecimalsField.h"

#include "platform/controls/DialogBase.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"

#include <QChar>

namespace zar {

namespace {

class CDecimalsValidator : public CNumberValidator {
  public:
    CDecimalsValidator(double lower, double upper, int decimals, QObject* parent)
        : CNumberValidator(lower, upper, decimals, parent), decimals_(decimals) {}

    State validate(QString& input, int& pos) const override {
        if (HasMoreDecimals(input.trimmed(), decimals_)) return Invalid;
        return CNumberValidator::validate(input, pos);
    }

  private:
    int decimals_;
};

}  // namespace

bool HasMoreDecimals(const QString& text, int decimals) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Zeros at the end add nothing ("0.40000" has one decimal).
        qsizetype digits = 0;
        for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
            if (text[i] != QLatin1Char('0')) digits = i - point;
        if (digits > decimals) return true;
    }
    double value = 0.0;
    return text.contains(QLatin1Char('e'), Qt::CaseInsensitive) && ParseDouble(text, value) &&
           QCFormat("%.*f", decimals, value).toDouble() != value;
}

void KeepTypedDecimals(CDoubleEditCtrl& edit) {
    edit.setValidator(new CDecimalsValidator(edit.Lower(), edit.Upper(), edit.Decimals(), &edit));
}

void ExchangeHeldDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value) {
    if (edit && dx.IsSaving() && edit->text() == QCFormat("%.*f", edit->Decimals(), value)) return;
    DDX_Double(dx, edit, value);
}

}  // namespace zar
