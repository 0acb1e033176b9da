#include "resultviews/views/IncompleteSetNote.h"

#include "document/SearchResults.h"
#include "frame/SplitterViews.h"
#include "frame/ZarViewWidget.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "resultviews/views/NoteLine.h"

#include <QDir>
#include <QStringList>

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
    SetUpNoteLine(*this, QStringLiteral("IncompleteSetNote"));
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
    setText(Text(*set));
    show();
}

QString CIncompleteSetNote::Text(const CSearchResults& set) {
    const auto because = [](const QString& why) {
        QString reason = why.simplified();
        if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
        return reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    };
    const std::vector<CSearchResults::FolderFiles>& folders = set.FilesByFolder();
    if (folders.size() < 2)
        return QStringLiteral(
                   "Incomplete set: the load stopped at %1%2. The table holds %3; the "
                   "files after it are not shown.")
            .arg(QDir::toNativeSeparators(set.IncompleteAt()), because(set.IncompleteReason()),
                 FilesHeld(set));
    // Several folders: which of them stopped, and what the table holds of each.
    QStringList stopped;
    QStringList held;
    for (const CSearchResults::FolderFiles& f : folders) {
        const QString folder = QDir::toNativeSeparators(f.folder);
        if (!f.stoppedAt.isEmpty())
            stopped << QStringLiteral(
                           "the load of %1 stopped at %2%3, and its files after it are "
                           "not shown")
                           .arg(folder, QDir::toNativeSeparators(f.stoppedAt), because(f.reason));
        held << QStringLiteral("%1 of %2 files of %3").arg(f.read).arg(f.listed).arg(folder);
    }
    return QStringLiteral("Incomplete set: %1. The table holds %2: %3.")
        .arg(stopped.join(QStringLiteral("; ")), FilesHeld(set), held.join(QStringLiteral(", ")));
}

}  // namespace zar
