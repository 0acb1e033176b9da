#include "resultviews/views/IncompleteSetNote.h"

#include "document/SearchResults.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"

#include <QDir>

namespace zar {
namespace {

// "499 of 1011 files".
QString FilesHeld(const CSearchResults& set) {
    return QStringLiteral("%1 of %2 files").arg(set.FilesRead()).arg(set.FilesListed());
}

}  // namespace

CIncompleteSetNote::CIncompleteSetNote(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("IncompleteSetNote"));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStyleSheet(QStringLiteral("QLabel { background: #fff1b8; color: #4a3300; padding: 3px; }"));
    hide();
}

QString CIncompleteSetNote::Caveat(const CSearchResults* set) {
    if (!set || set->IncompleteAt().isEmpty()) return QString();
    return QStringLiteral("incomplete: ") + FilesHeld(*set);
}

void CIncompleteSetNote::Show(const CSearchResults* set) {
    // The table beside the note: its export and printout say what the note says.
    if (QWidget* view = parentWidget())
        if (auto* table = view->findChild<CGXGridWnd*>()) SetGridCaveat(*table, Caveat(set));
    if (!set || set->IncompleteAt().isEmpty()) {
        hide();
        return;
    }
    QString reason = set->IncompleteReason().simplified();
    if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
    setText(QStringLiteral("Incomplete set: the load stopped at %1%2. The table holds %3; the "
                           "files after it are not shown.")
                .arg(QDir::toNativeSeparators(set->IncompleteAt()),
                     reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason),
                     FilesHeld(*set)));
    show();
}

}  // namespace zar
