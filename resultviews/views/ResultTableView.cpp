#include "resultviews/views/ResultTableView.h"

#include "document/SearchResults.h"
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

namespace zar {

CResultTableView::CResultTableView(const char* exportTemplate, const char* exportReport,
                                   QWidget* parent)
    : CZarViewWidget(parent), exportTemplate_(exportTemplate), exportReport_(exportReport) {}

void CResultTableView::SetTableGrid(CGXGridWnd* grid) {
    grid_ = grid;
    // The columns follow the grid's visible width, which is known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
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
    if (!incomplete_) return;
    incomplete_->Show(set);
    spectraNote_->Show(set);
    runNote_->Show(set, times, timesWanted);
}

bool CResultTableView::SetIsLoading() const {
    const CSearchResults* set = TableSet();
    return set && CResultsStatusDlg::IsLoading(set);
}

bool CResultTableView::SetIsReady() const {
    const CSearchResults* set = TableSet();
    return set && set->GetCapacity() > 0 && !CResultsStatusDlg::IsLoading(set);
}

Status CResultTableView::OnExportExcel(QString* outputPath) {
    if (!TakeEveryRow()) return RefuseExportWhileLoading();
    CZarDoc* doc = GetDocument();
    CClipboardWnd guard(nullptr);
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QString::fromLatin1(exportTemplate_), QString::fromLatin1(exportReport_),
                         outputPath);
}

bool CResultTableView::IsViewCommandEnabled(int id) const {
    if (id == ID_FILE_PRINT && SetIsLoading()) return false;
    return CZarViewWidget::IsViewCommandEnabled(id);
}

void CResultTableView::OnViewCommand(int id) {
    if (id == ID_FILE_PRINT && !TakeEveryRow()) return;
    CZarViewWidget::OnViewCommand(id);
}

void CResultTableView::ShowTableMenu() {
    ShowResultTableMenu(
        this, [this] { OnDisplayOptions(); }, [this] { OnExportExcel(); });
}

bool CResultTableView::event(QEvent* e) {
    if (IsContextMenuRequest(e)) {
        if (SetIsReady()) ShowTableMenu();
        return true;
    }
    return CZarViewWidget::event(e);
}

bool CResultTableView::eventFilter(QObject* watched, QEvent* e) {
    if (grid_ && watched == grid_->viewport() && e->type() == QEvent::Resize) FitColumns();
    return CZarViewWidget::eventFilter(watched, e);
}

void CResultTableView::resizeEvent(QResizeEvent* e) {
    CZarViewWidget::resizeEvent(e);
    FitColumns();
}

}  // namespace zar
