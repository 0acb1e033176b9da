#include "resultviews/views/IncompleteSetNote.h"

#include "document/SearchResults.h"

#include <QDir>

namespace zar {

CIncompleteSetNote::CIncompleteSetNote(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("IncompleteSetNote"));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStyleSheet(QStringLiteral("QLabel { background: #fff1b8; color: #4a3300; padding: 3px; }"));
    hide();
}

void CIncompleteSetNote::Show(const CSearchResults* set) {
    if (!set || set->IncompleteAt().isEmpty()) {
        hide();
        return;
    }
    setText(QStringLiteral("Incomplete set: the load stopped at %1. The files after it are not "
                           "shown.")
                .arg(QDir::toNativeSeparators(set->IncompleteAt())));
    show();
}

}  // namespace zar
