#include "resultviews/views/SummaryView.h"

#include "document/SorvexResults.h"
#include "document/TextHelpers.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/Numbers.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/IncompleteSetNote.h"
#include "resultviews/views/ResultTableMenu.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "spectrumviews/XpressQuant.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace zar {
namespace {

struct ColumnInfo {
    const char* title;
    int width;
};

const ColumnInfo kFullColumns[kSummaryFullColumns] = {
    {"Scan(s)", 100},  {"m/z", 70},   {"Charge", 55},   {"Sequence", 130}, {"Reference", 130},
    {"Database", 100}, {"XCorr", 60}, {"Delta Cn", 60}, {"Sp", 60},        {"RSp", 50},
    {"Ions", 60},      {"Count", 50}, {"MW", 80},       {"XPRESS", 80}};
const ColumnInfo kScoreOnlyColumns[kSummaryScoreOnlyColumns] = {
    {"Scan(s)", 100},   {"m/z", 70},       {"Charge", 55}, {"Sequence", 130},
    {"Reference", 130}, {"Database", 100}, {"Score", 60},  {"Ions", 60},
    {"Count", 50},      {"MW", 80},        {"XPRESS", 80}};

constexpr int kSequenceColumn = 4;
constexpr int kReferenceColumn = 5;
constexpr int kTextColumnWidth = 130;
const QColor kXpressBrush(255, 255, 200);

// The row (from 1) of each hit number from 1 to `hits` in a table's list of its rows' hits; 0
// for a hit without a row.
std::vector<int> RowsOfHits(const std::vector<HitNumber>& rows, int hits) {
    std::vector<int> rowOf(static_cast<size_t>(std::max(hits, 0)) + 1, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        if (const int number = rows[r].value(); number > 0 && number <= hits)
            rowOf[static_cast<size_t>(number)] = static_cast<int>(r) + 1;
    return rowOf;
}

}  // namespace

CSummaryView::CSummaryView(QWidget* parent) : CZarViewWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    incomplete_ = new CIncompleteSetNote(this);
    layout->addWidget(incomplete_);
    grid_ = new CSummaryGrid(this);
    grid_->setObjectName(QStringLiteral("SummaryGrid"));
    layout->addWidget(grid_);
    // The columns follow the grid's visible width, which is known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
}

CSorvexResults* CSummaryView::ReadySet() const {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    if (!set || set->GetCapacity() <= 0) return nullptr;
    // A set that is being read is left alone until its load has ended.
    if (CResultsStatusDlg::IsLoading(set)) return nullptr;
    return set;
}

void CSummaryView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        grid_->SetRowCount(50);
        grid_->SetColCount(kSummaryFullColumns);
        grid_->SetPrintMargins(kResultTablePrintMargins);
        initialised_ = true;
    }
    FitColumns();
    SetupTable(rows_, kSummaryFullColumns);
}

void CSummaryView::OnUpdate(CZarView*, int hint) {
    switch (hint) {
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintSummaryLayout:
            FillTable();
            grid_->Redraw();
            break;
        case kHintSummaryFiltered:
        case kHintSummarySorted:
            FillTable(true);
            grid_->Redraw();
            break;
        case kHintRedrawResults:
            grid_->Redraw();
            break;
        case kHintXpressColumn:
        case kHintSummaryCell:  // one entry's XPRESS ratio changed: its cell is rewritten with the
                                // column
            RefreshXpressColumn();
            grid_->Redraw();
            break;
        default:
            break;
    }
}

HitNumber CSummaryView::GetRowHit(int row) const {
    if (!ReadySet()) return HitNumber();  // nothing to open while the set is being read
    if (row < 1 || row > static_cast<int>(rowMap_.size())) return HitNumber();
    return rowMap_[static_cast<size_t>(row - 1)];
}

QString CSummaryView::GetHitSequence(HitNumber hit) const {
    const CSorvexResults* set = ReadySet();
    const SearchHitRecord* record = set ? set->FindHit(hit) : nullptr;
    return record ? record->peptide : QString();
}

void CSummaryView::SortByColumn(int col) {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = ReadySet();
    if (!doc || !set) return;
    ResultsDisplayOptions o = doc->SummaryOptions();
    const int key = SummaryColumnToSortKey(col, o.singleScore != 0);
    if (key < 0) return;
    o.sortKey = key;
    set->SortHits(key);
    doc->SummaryOptions() = o;
    doc->UpdateAllViews(nullptr, kHintSummarySorted);
}

void CSummaryView::SetupTable(int kept, int columns, int rewritten) {
    if (kept <= 0) return;
    rows_ = std::max(kept, kMinTableRows);
    columns_ = columns;
    grid_->LockUpdate(true);
    grid_->SetRowCount(rows_);
    grid_->SetColCount(columns_);
    // Rows written again keep their cells until then: a text that stays is only counted again.
    grid_->ClearCells(CGXRange::cells(rewritten + 1, 0, rows_, columns_));
    grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
    const ColumnInfo* info = columns == kSummaryFullColumns ? kFullColumns : kScoreOnlyColumns;
    for (int c = 1; c <= columns_; ++c) {
        grid_->SetValueRange(0, c, QString::fromLatin1(info[c - 1].title));
        grid_->SetColWidth(c, info[c - 1].width);
        const bool text = c == 4 || c == 5 || c == 6;
        grid_->SetStyleRange(
            CGXRange::cells(1, c, rows_, c),
            CGXStyle()
                .setValueType(text ? GridValueType::Text : GridValueType::Number)
                .setAlignment((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    // Masses to readable decimals; the cell keeps the full number.
    grid_->SetStyleRange(CGXRange::cells(1, 2, rows_, 2),
                         CGXStyle().setFormat(GridNumberFormat::Fixed, 3));
    grid_->SetStyleRange(CGXRange::cells(1, columns_ - 1, rows_, columns_ - 1),
                         CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
    grid_->SetStyleRange(CGXRange::cells(1, columns_, rows_, columns_),
                         CGXStyle().setInterior(kXpressBrush));
    grid_->LockUpdate(false);
    FitColumns();
}

void CSummaryView::WriteRow(int r, const SearchHitRecord& hit, bool singleScore, bool showTimes) {
    CZarDoc* doc = GetDocument();
    const ScanToTime toTime = [doc](int scan) {
        return doc ? doc->ScanToRetentionTime(scan) : 0.0;
    };
    const ScanName name = ParseScanName(hit.fileInformation);
    grid_->SetValueRange(r, 0, QString::number(hit.hitNumber().value()));
    grid_->SetValueRange(r, 1, ScanCellText(hit, name, showTimes, toTime));
    grid_->SetValueRange(r, 2, hit.hitMass);
    grid_->SetValueRange(r, 3, static_cast<double>(name.charge));
    grid_->SetValueRange(r, 4, hit.peptide);
    grid_->SetValueRange(r, 5, hit.reference);
    grid_->SetValueRange(r, 6, hit.databaseFile);
    int c = 7;
    if (singleScore) {
        grid_->SetValueRange(r, c++, hit.combinedScore);
    } else {
        grid_->SetValueRange(r, c++, hit.correlation);
        grid_->SetValueRange(r, c++, hit.deltaCorrelation);
        grid_->SetValueRange(r, c++, hit.preliminaryScore);
        grid_->SetValueRange(r, c++, static_cast<double>(hit.preliminaryRank));
    }
    grid_->SetValueRange(r, c++,
                         NumbersText(hit.ionsMatched, QLatin1StringView("/"), hit.ionsTotal));
    if (hit.furtherReferences > 0)
        grid_->SetValueRange(r, c++, static_cast<double>(hit.furtherReferences));
    else
        grid_->SetValueRange(r, c++, QString());
    if (hit.proteinMass > 0)
        grid_->SetValueRange(r, c++, hit.proteinMass);
    else
        grid_->SetValueRange(r, c++, QStringLiteral("N/A"));
    grid_->SetValueRange(r, c, XpressRatioText(hit.quantitationRatio));
}

void CSummaryView::FillTable(bool keepShownRows) {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = ReadySet();
    incomplete_->Show(set);
    if (!doc || !set) return;
    ResultsDisplayOptions o = doc->SummaryOptions();
    const ScanToTime toTime = [doc](int scan) { return doc->ScanToRetentionTime(scan); };
    const int kept = ApplySummaryFilter(*set, o, toTime);
    const bool singleScore = o.singleScore != 0;
    const bool showTimes = o.showTimes != 0;
    // After a sort or a new filter the rows of hits that the table shows already, in the same
    // layout, of the same reading of the set and with the times of the same run, keep their
    // cells: they are moved to the hits' new rows, and only the rows of hits not shown before
    // are written.
    const QString run = doc->GetRawFilePath();
    const bool reuse = keepShownRows && !rowMap_.empty() &&
                       filledGeneration_ == set->GetGeneration() &&
                       filledSingleScore_ == singleScore && filledShowTimes_ == showTimes &&
                       (!showTimes || filledRun_ == run);
    std::vector<HitNumber> rows;
    rows.reserve(static_cast<size_t>(kept));
    for (int i = 0; i < set->GetHitCount() && static_cast<int>(rows.size()) < kept; ++i)
        if (const SearchHitRecord& hit = *set->GetHit(i); hit.shown == 1)
            rows.push_back(hit.hitNumber());
    // Rows are emptied and written in the order of their hits' numbers, the order the set was
    // read in: a hit's texts lie where its file's reading put them, and a row's own texts where
    // it was written, so that the rows' order after a sort would reach all over memory for them.
    const std::vector<int> newRow = RowsOfHits(rows, set->GetHitCount());
    std::vector<int> oldRow;
    grid_->LockUpdate(true);
    if (reuse && kept > 0) {
        oldRow = RowsOfHits(rowMap_, set->GetHitCount());
        for (size_t number = 1; number < oldRow.size(); ++number)
            if (oldRow[number] > 0 && newRow[number] == 0)
                grid_->ClearCells(CGXRange::cells(oldRow[number], 0, oldRow[number], columns_));
        std::vector<int> from;
        from.reserve(rows.size());
        for (HitNumber hit : rows)
            from.push_back(hit.value() < static_cast<int>(oldRow.size())
                               ? oldRow[static_cast<size_t>(hit.value())]
                               : 0);
        // Room for the rows first: the table may grow.
        if (kept > grid_->GetRowCount()) grid_->SetRowCount(kept);
        grid_->GetModel()->RearrangeRows(from);
    }
    SetupTable(kept, singleScore ? kSummaryScoreOnlyColumns : kSummaryFullColumns, kept);
    grid_->SetValueRange(0, 1, showTimes ? QStringLiteral("Time(s)") : QStringLiteral("Scan(s)"));
    if (kept == 0) {
        // The row headers go too: they name the hits of the rows.
        grid_->ClearCells(CGXRange::cells(1, 0, grid_->GetRowCount(), grid_->GetColCount()));
        // Cleared rows must not open the results they no longer show.
        rowMap_.clear();
        grid_->LockUpdate(false);
        return;
    }
    o.summaryRowLimit = kept;
    doc->SummaryOptions() = o;
    filledSingleScore_ = singleScore;
    filledShowTimes_ = showTimes;
    filledGeneration_ = set->GetGeneration();
    filledRun_ = run;

    for (size_t number = 1; number < newRow.size(); ++number) {
        const int r = newRow[number];
        if (r == 0 || (!oldRow.empty() && oldRow[number] > 0)) continue;
        if (const SearchHitRecord* hit = set->FindHit(rows[static_cast<size_t>(r - 1)]))
            WriteRow(r, *hit, singleScore, showTimes);
    }
    rowMap_ = std::move(rows);
    grid_->LockUpdate(false);
}

void CSummaryView::RefreshXpressColumn() {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = ReadySet();
    if (!doc || !set) return;
    const int column =
        doc->SummaryOptions().singleScore ? kSummaryScoreOnlyColumns : kSummaryFullColumns;
    grid_->SetStyleRange(CGXRange::cells(1, column, rows_, column),
                         CGXStyle().setInterior(kXpressBrush));
    for (int r = 1; r <= static_cast<int>(rowMap_.size()); ++r) {
        const SearchHitRecord* hit = set->FindHit(rowMap_[static_cast<size_t>(r - 1)]);
        if (hit && hit->shown == 1)
            grid_->SetValueRange(r, column, XpressRatioText(hit->quantitationRatio));
    }
}

void CSummaryView::OnDisplayOptions() {
    RunSummaryOptionsSheet(this, true);
}

int CSummaryView::OnExportExcel(QString* outputPath) {
    CZarDoc* doc = GetDocument();
    CClipboardWnd guard(nullptr);
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QStringLiteral("SorvexSummary.xlt"), QStringLiteral("SorvexSummaryReport"),
                         outputPath);
}

void CSummaryView::OnExportSequence() {
    CZarDoc* doc = GetDocument();
    const CSorvexResults* set = ReadySet();
    if (!doc || !set) return;
    const SearchHitRecord* hit = set->FindHit(doc->GetSorvexSelectedHit());
    if (!hit) return;
    const QString peptide = ExtractPeptideSequence(hit->peptide);
    CClipboardWnd clipboard(this);
    CopyStringToClipboard(this, peptide);
}

bool CSummaryView::event(QEvent* e) {
    if (IsContextMenuRequest(e)) {
        if (ReadySet())
            ShowResultTableMenu(
                this, [this] { OnDisplayOptions(); }, [this] { OnExportExcel(); },
                [this] { OnExportSequence(); });
        return true;
    }
    return CZarViewWidget::event(e);
}

bool CSummaryView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_->viewport() && e->type() == QEvent::Resize) FitColumns();
    return CZarViewWidget::eventFilter(watched, e);
}

void CSummaryView::resizeEvent(QResizeEvent* e) {
    CZarViewWidget::resizeEvent(e);
    FitColumns();
}

void CSummaryView::FitColumns() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_,
                     {{kSequenceColumn, kTextColumnWidth}, {kReferenceColumn, kTextColumnWidth}});
}

}  // namespace zar
