#include "app/infobar/DtaListPage.h"

#include "document/DtaListRows.h"
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/ViewKinds.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/LoadingResults.h"
#include "frame/TableFit.h"
#include "platform/grid/GridWnd.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>

namespace zar {
namespace {

constexpr int kOutputNameColumn = DtaListColumnNumber(DtaListColumn::OutputName);
constexpr int kScansColumn = DtaListColumnNumber(DtaListColumn::Scans);
constexpr int kTimeColumn = DtaListColumnNumber(DtaListColumn::Time);

constexpr int kDtaGridControl = 8523;
constexpr int kInfoStatic = 8524;
// A row number beyond this comes from no real list: it is dropped rather than grown to.
constexpr int kMaxRows = 1000000;

}  // namespace

CDtaListPage::CDtaListPage(QWidget* parent)
    : CSheetPage(8522, QStringLiteral("Dta files"), parent) {}

bool CDtaListPage::OnInitDialog() {
    if (initialised_) return true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    info_ = new QLabel(QStringLiteral("Dta Information"), this);
    grid_ = new CDtaListGrid(this);
    grid_->setObjectName(QStringLiteral("DtaListGrid"));
    AddControl(kInfoStatic, info_);
    AddControl(kDtaGridControl, grid_);
    layout->addWidget(info_);
    layout->addWidget(grid_, 1);
    grid_->SetGridOwner(this);
    grid_->SetColCount(kDtaListColumns);
    grid_->SetRowCount(kInitialRows);
    grid_->verticalHeader()->hide();
    grid_->SetValueRange(0, kScansColumn, QStringLiteral("Scans, Charge"));
    grid_->SetValueRange(0, kTimeColumn, QStringLiteral("Time (s)"));
    grid_->SetColWidth(kScansColumn, kScanColumnWidth);
    grid_->SetColWidth(kTimeColumn, kTimeColumnWidth);
    grid_->SetStyleRange(CGXRange::cols(kTimeColumn, kTimeColumn),
                         CGXStyle().setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    FitColumnsOf(grid_);
    rowCount_ = kInitialRows;
    initialised_ = true;
    return true;
}

bool CDtaListPage::OnSetActive() {
    if (refreshPending_) {
        ClearList();
        refreshPending_ = false;
    }
    return true;
}

void CDtaListPage::SetCount(int count) {
    if (!grid_) return;
    // The list holds the files to come and nothing of an earlier, longer list.
    if (count >= 0 && count <= kMaxRows) setRows(std::max(count, kInitialRows));
    clearRows();
}

void CDtaListPage::setRows(int rows) {
    if (rows == rowCount_ && rows == grid_->GetRowCount()) return;
    grid_->SetRowCount(rows);
    rowCount_ = grid_->GetRowCount();
}

void CDtaListPage::clearRows() {
    grid_->ClearCells(CGXRange::cells(1, 0, grid_->GetRowCount(), grid_->GetColCount()));
}

void CDtaListPage::growTo(int row) {
    if (row <= rowCount_) return;
    // Whole steps of 10 rows, as many as the row needs.
    const int steps = (row - rowCount_ + kRowGrowth - 1) / kRowGrowth;
    grid_->InsertRows(grid_->GetRowCount() + 1, steps * kRowGrowth);
    rowCount_ = grid_->GetRowCount();
}

QString CDtaListPage::ScanText(const QString& name) {
    return DtaScanText(name);
}

QString CDtaListPage::OutputName(const QString& name) {
    return DtaOutputName(name);
}

void CDtaListPage::SetEntry(int row, const QString& name) {
    if (!grid_ || row < 1 || row > kMaxRows) return;
    growTo(row);
    grid_->SetValueRange(row, kOutputNameColumn, OutputName(name));
    grid_->SetValueRange(row, kScansColumn, ScanText(name));
}

void CDtaListPage::SetEntries(const DtaListRows& batch) {
    if (!grid_ || batch.rows.empty() || batch.firstRow < 1 || batch.firstRow > kMaxRows) return;
    // Rows past the longest list are dropped, as one at a time they would be.
    const int count =
        static_cast<int>(std::min<std::size_t>(batch.rows.size(), kMaxRows - batch.firstRow + 1));
    growTo(batch.firstRow + count - 1);
    for (int i = 0; i < count; ++i) {
        const DtaListRow& entry = batch.rows[static_cast<std::size_t>(i)];
        const int row = batch.firstRow + i;
        grid_->SetValueRange(row, kOutputNameColumn, entry.outputName);
        grid_->SetValueRange(row, kScansColumn, entry.scanText);
        grid_->SetValueRange(row, kTimeColumn,
                             static_cast<double>(static_cast<long long>(entry.seconds)));
    }
}

void CDtaListPage::SetTime(int row, double seconds) {
    if (!grid_ || row < 1 || row > kMaxRows) return;
    growTo(row);
    // The whole number of seconds, however long the search took.
    grid_->SetValueRange(row, kTimeColumn, static_cast<double>(static_cast<long long>(seconds)));
}

void CDtaListPage::ClearList() {
    if (!grid_) return;
    // A new list (a run starts) is as long as a fresh one: the rows of the last one go, and
    // their memory with them.
    setRows(kInitialRows);
    clearRows();
}

void CDtaListPage::Refresh() {
    if (HasWindow())
        ClearList();
    else
        refreshPending_ = true;
    if (grid_) setRows(kInitialRows);
}

void CDtaListPage::FitColumns() {
    if (initialised_)
        SpreadSpareWidth(*grid_,
                         {{kScansColumn, kScanColumnWidth}, {kTimeColumn, kTimeColumnWidth}});
}

QString CDtaListPage::CurrentResultsFolder() {
    const CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return QString();
    const ViewType type = doc->GetViewType();
    // The set the tables show filled the list last. Each folder of combined results replaced the
    // list with its files: the last folder that held any has them (read once its load is over).
    if (type == ViewType::MultiConsensus) {
        const CMultiConsensusResults* set = doc->GetMultiConsensusResults();
        if (!set || IsResultsLoading(set)) return QString();
        const auto& folders = set->FilesByFolder();
        const auto listed = std::find_if(folders.rbegin(), folders.rend(),
                                         [](const auto& f) { return f.listed > 0; });
        return listed != folders.rend() ? listed->folder : QString();
    }
    if (type == ViewType::Massmap)
        if (const CMassmapResults* set = doc->GetMassmapResults()) return set->GetDirectory();
    if (const CSorvexResults* set = doc->GetSorvexResults();
        set && (set->GetCapacity() > 0 || type == ViewType::Summary))
        return set->GetDirectory();
    if (const CMassmapResults* set = doc->GetMassmapResults();
        set && (set->GetCapacity() > 0 || type == ViewType::Massmap))
        return set->GetDirectory();
    return QString();
}

void CDtaListPage::ShowOutputFile(const QString& outputName) {
    const QString folder = CurrentResultsFolder();
    if (folder.isEmpty() || outputName.isEmpty()) return;
    if (CFrameServices* frame = CFrameServices::Get()) frame->ShowOutFileDialog(folder, outputName);
}

}  // namespace zar
