#include "resultviews/views/SummaryView.h"

#include "document/SorvexResults.h"
#include "document/TextHelpers.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "frame/grids/ClipboardWnd.h"
#include "platform/core/FreedMemory.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ResultTableMenu.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/RunNote.h"
#include "resultviews/views/SummaryRows.h"

#include <QTimer>

#include <limits>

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

int gSlicedFrom = CSummaryView::kHitsTakenInSlicesFrom;
int gSliceHits = CSummaryView::kHitsASlice;

constexpr int kSequenceColumn = 4;
constexpr int kReferenceColumn = 5;
constexpr int kTextColumnWidth = 130;
const QColor kXpressBrush(255, 255, 200);

}  // namespace

CSummaryView::CSummaryView(QWidget* parent)
    : CResultTableView("SorvexSummary.xlt", "SorvexSummaryReport", parent),
      hits_(std::make_unique<SummaryHits>()),
      slices_(new QTimer(this)) {
    // A large set's hits are taken a slice a turn of the window's loop.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, [this] { TakeSlice(); });
    grid_ = new CSummaryGrid(this);
    PlaceTable(grid_, QStringLiteral("SummaryGrid"), true);
}

CSummaryView::~CSummaryView() {
    std::shared_ptr<const void> taken = TakenOfRows();
    grid_->GetModel()->SetRowSource(nullptr);
    rows_.reset();
    GiveFreedMemoryBackSoon(std::move(taken));
}

const CSearchResults* CSummaryView::TableSet() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetSorvexResults() : nullptr;
}

CSorvexResults* CSummaryView::ReadySet() const {
    // A set that is being read is left alone until its load has ended.
    CZarDoc* doc = GetDocument();
    return SetIsReady() ? doc->GetSorvexResults() : nullptr;
}

void CSummaryView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        StartTable(rowCount_, kSummaryFullColumns);
        initialised_ = true;
    }
    FitColumns();
    SetupTable(rowCount_, kSummaryFullColumns);
}

void CSummaryView::OnUpdate(CZarView*, int hint) {
    if (AnswerTableHint(hint, [this](bool takeAgain) { return FillTable(takeAgain); })) return;
    switch (hint) {
        case kHintSummarySorted:
            if (FillTable(false)) grid_->Redraw();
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

int CSummaryView::RowMapLength() const {
    return rows_ ? rows_->RowCount() : 0;
}

bool CSummaryView::IsTakingHits() const {
    return slices_->isActive();
}

void CSummaryView::SetSlices(int from, int each) {
    gSlicedFrom = from > 0 ? from : kHitsTakenInSlicesFrom;
    gSliceHits = each > 0 ? each : kHitsASlice;
}

void CSummaryView::TakeSlice() {
    CSorvexResults* set = ReadySet();
    if (!set) {
        slices_->stop();
        return;
    }
    if (!hits_->TakeSome(*set, gSliceHits)) return;
    slices_->stop();
    FillTable(false);
    grid_->Redraw();
}

bool CSummaryView::TakeEveryRow() {
    if (SetIsLoading()) return false;
    CZarDoc* doc = GetDocument();
    const CSorvexResults* set = ReadySet();
    if (doc && set && (IsTakingHits() || !hits_->Of(*set)))
        doc->UpdateAllViews(nullptr, kHintSummaryFiltered);
    return true;
}

HitNumber CSummaryView::GetRowHit(int row) const {
    if (!ReadySet() || !rows_) return HitNumber();  // nothing to open while the set is read
    return rows_->Hit(row);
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

void CSummaryView::SetupTable(int kept, int columns, bool keepRoom) {
    ++rowLayouts_;
    rowCount_ = ResultTableRows(kept);
    columns_ = columns;
    // The rows come from the hits; no cell holds a text of its own. A column's number format
    // belongs to its layout: RSp in the full layout stands where the score-only layout's MW
    // stood, and must not show its decimal.
    LayOutRows(
        rowCount_, columns_,
        [this, columns] {
            const ColumnInfo* info =
                columns == kSummaryFullColumns ? kFullColumns : kScoreOnlyColumns;
            for (int c = 1; c <= columns_; ++c) {
                grid_->SetValueRange(0, c, QString::fromLatin1(info[c - 1].title));
                grid_->SetColWidth(c, info[c - 1].width);
                const bool text = c == 4 || c == 5 || c == 6;
                grid_->SetStyleRange(
                    CGXRange::cols(c, c),
                    CGXStyle()
                        .setValueType(text ? GridValueType::Text : GridValueType::Number)
                        .setAlignment((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
            }
            // Masses to readable decimals; the cell keeps the full number.
            grid_->SetStyleRange(CGXRange::cols(2, 2),
                                 CGXStyle().setFormat(GridNumberFormat::Fixed, 3));
            grid_->SetStyleRange(CGXRange::cols(columns_ - 1, columns_ - 1),
                                 CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
            grid_->SetStyleRange(CGXRange::cols(columns_, columns_),
                                 CGXStyle().setInterior(kXpressBrush));
        },
        keepRoom);
    FitColumns();
}

void CSummaryView::LetGoOfRows() {
    std::shared_ptr<const void> taken = TakenOfRows();
    hits_ = std::make_unique<SummaryHits>();
    ClearRows();
    LetGoSoon(std::move(taken));
}

std::shared_ptr<const void> CSummaryView::TakenOfRows() {
    // What the table took of a large set goes where the window does not wait for its hundreds
    // of thousands of texts.
    struct Taken {
        std::shared_ptr<SummaryHits> hits;
        std::shared_ptr<const CSummaryRows> rows;
    };
    return std::make_shared<Taken>(Taken{std::shared_ptr<SummaryHits>(std::move(hits_)), rows_});
}

void CSummaryView::ClearRows() {
    rows_.reset();
    grid_->GetModel()->SetRowSource(nullptr);
    // The row headers go too: they name the hits of the rows.
    grid_->ClearCells(CGXRange::cells(1, 0, grid_->GetRowCount(), grid_->GetColCount()));
}

bool CSummaryView::FillTable(bool takeAgain) {
    const bool refilter = !takeAgain;
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = ReadySet();
    if (!doc || !set) {
        ShowSetNotes(nullptr, RunTimes(), false);
        return true;
    }
    ResultsDisplayOptions o = doc->SummaryOptions();
    const RunTimes times = OpenRunTimes(doc);
    const bool showTimes = o.showTimes != 0;
    ShowSetNotes(set, times,
                 showTimes || o.filterMode == ResultsDisplayOptions::kFilterDisplayRange);
    // What the rows show of the hits is taken once for a reading of the set; a sort or new
    // options only list the hits again. The load takes it on its own thread; a set taken again
    // without a load is taken in slices when large, the window answering between them (taking
    // 200,000 hits at once held it 0.2 s): the rows show after the last.
    if (takeAgain) {
        if (std::unique_ptr<SummaryHits> prepared = TakePreparedSummaryHits(*set)) {
            LetGoOfRows();
            hits_ = std::move(prepared);
            slices_->stop();
            takeAgain = false;
        } else if (set->GetHitCount() >= gSlicedFrom) {
            LetGoOfRows();
            hits_->BeginTaking(*set);
            slices_->start();
            return true;
        }
    }
    if (takeAgain || !hits_->Of(*set)) {
        // Rows wanted before the slices end take the rest at once.
        if (hits_->Taking())
            hits_->TakeSome(*set, std::numeric_limits<int>::max());
        else
            hits_->TakeValues(*set);
        slices_->stop();
    }
    if (!showTimes)
        hits_->times.reset();
    else if (!hits_->times || hits_->timesRun != times.runBase)
        hits_->TakeTimes(*set, times);
    std::vector<std::int32_t> records;
    const int kept = ApplySummaryFilter(*set, o, times, &records);
    const bool singleScore = o.singleScore != 0;
    const int columns = singleScore ? kSummaryScoreOnlyColumns : kSummaryFullColumns;
    if (kept > 0) {
        o.summaryRowLimit = kept;
        doc->SummaryOptions() = o;
    }
    // A filter or sort that leaves the rows as they are (every hit kept, the same order) keeps
    // the table as it stands: refilling 200,000 rows the user sees unchanged costs more than
    // choosing them.
    if (kept > 0 && rows_ && columns == columns_ && rowCount_ == ResultTableRows(kept) &&
        rows_->SameAs(*hits_, records, singleScore, CSummaryRows::RatioForm::Fill))
        return false;
    // Nor does one that keeps none where none are shown, under the same titles.
    const QString firstTitle = showTimes ? QStringLiteral("Time(s)") : QStringLiteral("Scan(s)");
    if (kept == 0 && !rows_ && columns == columns_ && rowCount_ == 0 &&
        grid_->GetValueRowCol(0, 1) == firstTitle)
        return false;
    grid_->LockUpdate(true);
    // A filter that keeps none keeps the table's room for the rows the next one shows again.
    SetupTable(kept, columns, refilter && kept == 0);
    grid_->SetValueRange(0, 1, firstTitle);
    if (kept == 0) {
        // Cleared rows must not open the results they no longer show.
        ClearRows();
        grid_->LockUpdate(false);
        return true;
    }
    rows_ = std::make_shared<CSummaryRows>(*hits_, std::move(records), singleScore);
    grid_->GetModel()->SetRowSource(rows_);
    grid_->LockUpdate(false);
    // Row headers of five or six digits are not cut, wherever the rows that hold them stand.
    grid_->FitRowHeaderTo(QString::number(rows_->LargestHit()));
    return true;
}

void CSummaryView::RefreshXpressColumn() {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = ReadySet();
    if (!doc || !set || !rows_ || !hits_->Of(*set)) return;
    hits_->TakeRatios(*set);
    // The column is written again in the recalculation's own form, with blanks about the colon.
    rows_ = std::make_shared<CSummaryRows>(*hits_, rows_->Records(),
                                           doc->SummaryOptions().singleScore != 0,
                                           CSummaryRows::RatioForm::Refresh);
    grid_->GetModel()->SetRowSource(rows_);
}

void CSummaryView::OnDisplayOptions() {
    RunSummaryOptionsSheet(this, true);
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

void CSummaryView::ShowTableMenu() {
    ShowResultTableMenu(
        this, [this] { OnDisplayOptions(); }, [this] { OnExportExcel(); },
        [this] { OnExportSequence(); });
}

void CSummaryView::FitColumns() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_,
                     {{kSequenceColumn, kTextColumnWidth}, {kReferenceColumn, kTextColumnWidth}});
}

}  // namespace zar
