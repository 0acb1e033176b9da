/*
 * Gives the result tables their shared behaviour around one grid, which PlaceTable or SetTableGrid
 * must set before any other grid call, since those calls use grid_ without a check. Columns are
 * refitted when the grid's viewport is resized, through the event filter, and when the view itself
 * is resized. A context-menu request opens the menu only while the set is ready. Export and
 * printing first call TakeEveryRow and stop when it refuses because the set is still loading.
 */
#include "resultviews/views/ResultTableView.h"

#include "document/SearchResults.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/grid/GridWnd.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/IncompleteSetNote.h"
#include "resultviews/views/ResultTableMenu.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/RunNote.h"
#include "resultviews/views/SpectraNote.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QString>

#include <algorithm>

namespace zar {

CResultTableView::CResultTableView(const char* exportTemplate, const char* exportReport,
                                   QWidget* parent)
    : CZarViewWidget(parent), exportTemplate_(exportTemplate), exportReport_(exportReport) {}

// Requires a non-null grid, because its viewport gets the filter at once.
void CResultTableView::SetTableGrid(CGXGridWnd* grid) {
    grid_ = grid;
    // The columns follow the grid's visible width, which is known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
}

// The layout is parented to the view. Without notes, incomplete_ stays null and ShowSetNotes does
// nothing.
void CResultTableView::PlaceTable(CGXGridWnd* grid, const QString& name, bool withNotes) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    if (withNotes) AddSetNotes(*layout);
    grid->setObjectName(name);
    layout->addWidget(grid);
    SetTableGrid(grid);
}

void CResultTableView::StartTable(int rows, int columns) {
    grid_->SetRowCount(rows);
    grid_->SetColCount(columns);
    grid_->SetPrintMargins(kResultTablePrintMargins);
    grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
}

void CResultTableView::LayOutRows(int rows, int columns, const std::function<void()>& styleColumns,
                                  bool keepRoom) {
    grid_->LockUpdate(true);
    // The rows that stay lose their cells before the table grows: a new row has none, and
    // clearing the cells of 200,000 new rows would take their memory for nothing.
    grid_->ClearCells(
        CGXRange::cells(1, 0, std::min(grid_->GetRowCount(), rows), grid_->GetColCount()));
    grid_->SetRowCount(rows, keepRoom);
    grid_->SetColCount(columns);
    // Styles are wiped and read-only is reapplied before styleColumns, so column styles sit on
    // top; the header alignment comes last so it wins over them.
    grid_->GetModel()->ClearStyles();
    grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
    styleColumns();
    // The titles keep the header's own look, whatever their columns' cells take.
    grid_->SetStyleRange(CGXRange::rows(0, 0), CGXStyle().setAlignment(Qt::AlignCenter));
    grid_->LockUpdate(false);
}

// fill returns whether the table changed. That result matters only for a new filter; a refill or
// new layout always repaints.
bool CResultTableView::AnswerTableHint(int hint, const std::function<bool(bool takeAgain)>& fill) {
    switch (hint) {
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintSummaryLayout:
            fill(true);
            grid_->Redraw();
            return true;
        case kHintSummaryFiltered:
            if (fill(false)) grid_->Redraw();
            return true;
        case kHintRedrawResults:
            grid_->Redraw();
            return true;
        default:
            return false;
    }
}

void CResultTableView::AddSetNotes(QBoxLayout& box) {
    incomplete_ = new CIncompleteSetNote(this);
    box.addWidget(incomplete_);
    spectraNote_ = new CSpectraNote(this);
    box.addWidget(spectraNote_);
    runNote_ = new CRunNote(this);
    box.addWidget(runNote_);
}

void CResultTableView::ShowSetNotes(const CSearchResults* set, const RunTimes& times,
                                    bool timesWanted) {
    // The three notes are made together, so checking one is enough.
    if (!incomplete_) return;
    incomplete_->Show(set);
    spectraNote_->Show(set);
    runNote_->Show(set, times, timesWanted);
}

bool CResultTableView::SetIsLoading() const {
    const CSearchResults* set = TableSet();
    return set && CResultsStatusDlg::IsLoading(set);
}

// A null set is neither loading nor ready; a set with zero capacity is not ready either.
bool CResultTableView::SetIsReady() const {
    const CSearchResults* set = TableSet();
    return set && set->GetCapacity() > 0 && !CResultsStatusDlg::IsLoading(set);
}

// When TakeEveryRow refuses, the user is told and the export returns a failure. The clipboard
// window lives on the stack for the whole export.
Status CResultTableView::OnExportExcel(QString* outputPath) {
    if (!TakeEveryRow()) return RefuseExportWhileLoading();
    CZarDoc* doc = GetDocument();
    CClipboardWnd guard(nullptr);
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QString::fromLatin1(exportTemplate_), QString::fromLatin1(exportReport_),
                         outputPath);
}

bool CResultTableView::IsViewCommandEnabled(int id) const {
    // Printing is disabled while the set loads and runs only after every row has been taken.
    if (id == ID_FILE_PRINT && SetIsLoading()) return false;
    return CZarViewWidget::IsViewCommandEnabled(id);
}

void CResultTableView::OnViewCommand(int id) {
    if (id == ID_FILE_PRINT && !TakeEveryRow()) return;
    CZarViewWidget::OnViewCommand(id);
}

// No sequence export is passed, so this menu has no Sequence item.
void CResultTableView::ShowTableMenu() {
    ShowResultTableMenu(
        this, [this] { OnDisplayOptions(); }, [this] { OnExportExcel(); });
}

// The request is consumed even when the set is not ready, so it goes no further.
bool CResultTableView::event(QEvent* e) {
    if (IsContextMenuRequest(e)) {
        if (SetIsReady()) ShowTableMenu();
        return true;
    }
    return CZarViewWidget::event(e);
}

bool CResultTableView::eventFilter(QObject* watched, QEvent* e) {
    // The resize is still passed on; the filter never swallows it.
    if (grid_ && watched == grid_->viewport() && e->type() == QEvent::Resize) FitColumns();
    return CZarViewWidget::eventFilter(watched, e);
}

void CResultTableView::resizeEvent(QResizeEvent* e) {
    // The base handles the resize first, so FitColumns sees the new size.
    CZarViewWidget::resizeEvent(e);
    FitColumns();
}

}  // namespace zar
