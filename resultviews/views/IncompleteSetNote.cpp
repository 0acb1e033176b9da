#include "resultviews/views/IncompleteSetNote.h"

#include "document/SearchResults.h"
#include "frame/SplitterViews.h"
#include "frame/ZarViewWidget.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"

#include <QDir>

#include <vector>

namespace zar {
namespace {

// "499 of 1011 files".
QString FilesHeld(const CSearchResults& set) {
    return QStringLiteral("%1 of %2 files").arg(set.FilesRead()).arg(set.FilesListed());
}

void AddTables(const CSplitterLayoutView& layout, std::vector<CGXGridWnd*>& tables) {
    for (CZarViewWidget* pane : layout.Panes()) {
        if (auto* nested = dynamic_cast<const CSplitterLayoutView*>(pane))
            AddTables(*nested, tables);
        else if (CGXGridWnd* table = pane ? pane->PrintableGrid() : nullptr)
            tables.push_back(table);
    }
}

// The tables that show the note's set: every table of the layout its view stands in (a layout
// shows one set: the summary's holds the summary and its protein table), or the view's own
// table when it stands alone.
std::vector<CGXGridWnd*> TablesOfTheSet(QWidget* view) {
    std::vector<CGXGridWnd*> tables;
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (const auto* layout = dynamic_cast<const CSplitterLayoutView*>(w)) {
            AddTables(*layout, tables);
            return tables;
        }
    }
    if (auto* own = dynamic_cast<CZarViewWidget*>(view); own && own->PrintableGrid())
        tables.push_back(own->PrintableGrid());
    return tables;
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
    // The tables of the set: their exports and printouts say what the note says.
    const QString caveat = Caveat(set);
    for (CGXGridWnd* table : TablesOfTheSet(parentWidget())) SetGridCaveat(*table, caveat);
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
