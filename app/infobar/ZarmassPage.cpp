/*
 * Builds the ZARMASS results page on first initialisation: two labels over a grid of kRows rows
 * and two columns, m/z and charge, each control registered under a fixed id. SetMz and SetCharge
 * write only once the grid exists and only within rows 1..rowCount_. A refresh asked for before
 * the page has a window waits for its next activation. A right click offers an Excel export of the
 * grid, and a change in the grid's width spreads the spare width over both columns.
 */
#include "app/infobar/ZarmassPage.h"

#include "app/infobar/ZarmassResultsGrid.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/grid/GridWnd.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace zar {
namespace {

// Control ids passed to AddControl; kExportExcel becomes the data of the export action.
constexpr int kZarmassGridControl = 8529;
constexpr int kAverageMwStatic = 8530;
constexpr int kChargeInfoStatic = 8531;
constexpr int kExportExcel = 9230;

}  // namespace

CZarmassPage::CZarmassPage(QWidget* parent)
    : CSheetPage(8528, QStringLiteral("ZARMASS Results"), parent) {}

bool CZarmassPage::OnInitDialog() {
    // A repeated call returns without building a second set of controls.
    if (initialised_) return true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    averageMw_ = new QLabel(QStringLiteral("Average MW:"), this);
    chargeInfo_ = new QLabel(QStringLiteral("Charge State Information:"), this);
    grid_ = new CZarmassResultsGrid(this);
    grid_->setObjectName(QStringLiteral("ZarmassGrid"));
    AddControl(kAverageMwStatic, averageMw_);
    AddControl(kChargeInfoStatic, chargeInfo_);
    AddControl(kZarmassGridControl, grid_);
    layout->addWidget(averageMw_);
    layout->addWidget(chargeInfo_);
    layout->addWidget(grid_, 1);
    grid_->SetGridOwner(reinterpret_cast<std::uintptr_t>(this));
    // Row 0 holds the column titles and data rows run 1..kRows. Column 1 shows m/z in a fixed
    // format with two decimals, and column 2 shows the charge aligned right.
    grid_->SetRowCount(kRows);
    grid_->SetColCount(2);
    grid_->verticalHeader()->hide();
    grid_->SetValueRange(0, 1, QStringLiteral("m/z"));
    grid_->SetValueRange(0, 2, QStringLiteral("Charge"));
    grid_->SetColWidth(1, kMzColumnWidth);
    grid_->SetColWidth(2, kChargeColumnWidth);
    grid_->SetStyleRange(CGXRange::cells(1, 2, kRows, 2),
                         CGXStyle().setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    grid_->SetStyleRange(CGXRange::cells(1, 1, kRows, 1),
                         CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    FitColumnsOf(grid_);
    initialised_ = true;
    return true;
}

bool CZarmassPage::OnSetActive() {
    if (refreshPending_) {
        // The flag is cleared first; when the page still has no window, Refresh sets it again.
        refreshPending_ = false;
        Refresh();
    }
    return true;
}

void CZarmassPage::SetMz(int row, double mz) {
    // Before OnInitDialog grid_ is null, so early values are dropped rather than queued.
    if (grid_ && row >= 1 && row <= rowCount_) grid_->SetValueRange(row, 1, mz);
}

void CZarmassPage::SetCharge(int row, int charge) {
    if (grid_ && row >= 1 && row <= rowCount_)
        grid_->SetValueRange(row, 2, static_cast<double>(charge));
}

void CZarmassPage::ClearList() {
    // Clearing starts at row 1, so the title row stays.
    if (grid_) grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
}

void CZarmassPage::Refresh() {
    // The refresh only empties the grid; the deconvolution posts new rows.
    if (HasWindow())
        ClearList();
    else
        refreshPending_ = true;
}

Status CZarmassPage::OnExportExcel(QString* outputPath) {
    if (!grid_) return Status::Failed(QStringLiteral("There is nothing to export."));
    const CZarDoc* doc = CZarDoc::GetDoc();
    // The guard object is kept alive for the length of the export.
    CClipboardWnd guard(nullptr);
    // With no open document, the raw-file path passed on is empty.
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QStringLiteral("Zarmass.xlt"), QStringLiteral("Zarmass"), outputPath);
}

void CZarmassPage::FitColumns() {
    // Without initialised_, grid_ is null, so resizes that come before the controls exist are
    // ignored.
    if (initialised_) SpreadSpareWidth(*grid_, {{1, kMzColumnWidth}, {2, kChargeColumnWidth}});
}

void CZarmassPage::OnContextMenu(const QPoint& global) {
    QMenu menu(this);
    QMenu* exportMenu = menu.addMenu(QStringLiteral("&Export"));
    // The export's Status is discarded when it runs from the menu.
    exportMenu->addAction(QStringLiteral("&Excel"), this, [this] { OnExportExcel(); })
        ->setData(kExportExcel);
    menu.exec(global);
}

}  // namespace zar
