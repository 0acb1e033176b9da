#include "resultviews/views/ConsensusView.h"

#include "document/SorvexResults.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "platform/core/FreedMemory.h"
#include "resultviews/ConsensusFilter.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ConsensusColumns.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsStatusMessages.h"
#include "resultviews/views/RunNote.h"

#include <utility>

namespace zar {
namespace {

constexpr int kReferenceWidth = 365;
constexpr int kEntriesWidth = 300;

constexpr int ColumnOf(ConsensusColumn column) {
    return ConsensusColumnNumber(column);
}

// The table's rows, formatted from what the fill took of its proteins when they are shown.
class CConsensusRows final : public CGXRowSource {
  public:
    explicit CConsensusRows(std::shared_ptr<const ConsensusTable> table)
        : table_(std::move(table)) {}
    int RowCount() const override { return static_cast<int>(table_->rows.size()); }
    CGXCellValue Cell(int row, int col) const override {
        if (row < 1 || row > RowCount()) return CGXCellValue();
        if (col < 1 || col > kConsensusColumns) return CGXCellValue();
        const ConsensusTable::Row& r = table_->rows[static_cast<size_t>(row - 1)];
        switch (static_cast<ConsensusColumn>(col)) {
            case ConsensusColumn::Reference:
                return CGXCellValue::Text(r.reference);
            case ConsensusColumn::Score:
                return CGXCellValue::Number(r.score);
            case ConsensusColumn::Hits:
                return CGXCellValue::Text(ConsensusHitsText(r));
            case ConsensusColumn::Entries:
                return CGXCellValue::Text(ConsensusEntriesText(*table_, row - 1));
        }
        return CGXCellValue();
    }
    // A protein's list of hits runs to hundreds of thousands of characters, of which the screen
    // shows the start.
    CGXCellValue ShownCell(int row, int col, qsizetype mostCharacters) const override {
        if (col != ColumnOf(ConsensusColumn::Entries) || row < 1 || row > RowCount())
            return Cell(row, col);
        return CGXCellValue::Text(ConsensusEntriesStart(*table_, row - 1, mostCharacters));
    }

  private:
    std::shared_ptr<const ConsensusTable> table_;
};

}  // namespace

CConsensusView::CConsensusView(QWidget* parent)
    : CResultTableView("SorvexConsensus.xlt", "SorvexConsensusReport", parent),
      grid_(new CConsensusGrid(this)) {
    PlaceTable(grid_, QStringLiteral("ConsensusGrid"), false);
}

CConsensusView::~CConsensusView() {
    // The table's hit numbers go on the thread that gives freed memory back.
    grid_->GetModel()->SetRowSource(nullptr);
    LetGoSoon(std::move(spare_));
    GiveFreedMemoryBackSoon(std::move(table_));
}

void CConsensusView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        StartTable(rows_, kConsensusColumns);
        const std::pair<const char*, int> titles[kConsensusColumns] = {
            {"Reference", kReferenceWidth},
            {"Score", 80},
            {"Hits", 120},
            {"Entries", kEntriesWidth}};
        for (int c = 1; c <= kConsensusColumns; ++c) {
            grid_->SetValueRange(0, c, QString::fromLatin1(titles[c - 1].first));
            grid_->SetColWidth(c, titles[c - 1].second);
        }
        initialised_ = true;
    }
    FitColumns();
}

void CConsensusView::OnUpdate(CZarView*, int hint) {
    if (AnswerTableHint(hint, [this](bool) { return FillTable(); })) return;
    // After a sort the summary's first rows are other hits in another order.
    if (CZarDoc* doc = GetDocument();
        hint == kHintSummarySorted && doc && ConsensusFollowsSummaryMarks(doc->SummaryOptions()) &&
        SummaryFilterKeepsByPlace(doc->SummaryOptions()) && FillTable())
        grid_->Redraw();
}

bool CConsensusView::GetRowEntry(int row, ConsensusRowEntry& entry) const {
    CZarDoc* doc = GetDocument();
    if (!doc || CResultsStatusDlg::IsLoading(doc->GetSorvexResults())) return false;
    if (row < 1 || row > static_cast<int>(entries_.size())) return false;
    entry = entries_[static_cast<size_t>(row - 1)];
    return true;
}

void CConsensusView::ClearTable() {
    rowProteins_.clear();
    grid_->GetModel()->SetRowSource(nullptr);
    Recycle(std::move(table_));
    grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
    // Cleared rows must not open the proteins they no longer show.
    entries_.clear();
}

void CConsensusView::SetupRows(int kept, bool singleScore) {
    ++rowLayouts_;
    noRowsShown_ = false;
    rows_ = ResultTableRows(kept);
    LayOutRows(rows_, kConsensusColumns, [this, singleScore] {
        const CGXStyle text = CGXStyle()
                                  .setValueType(GridValueType::Text)
                                  .setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int reference = ColumnOf(ConsensusColumn::Reference);
        const int score = ColumnOf(ConsensusColumn::Score);
        grid_->SetStyleRange(CGXRange::cols(reference, reference), text);
        grid_->SetStyleRange(
            CGXRange::cols(ColumnOf(ConsensusColumn::Hits), ColumnOf(ConsensusColumn::Entries)),
            text);
        // Rankings are whole points; summed scores need their decimals.
        grid_->SetStyleRange(CGXRange::cols(score, score),
                             CGXStyle()
                                 .setValueType(GridValueType::Number)
                                 .setFormat(GridNumberFormat::Fixed, singleScore ? 3 : 2)
                                 .setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    });
}

void CConsensusView::ShowNoRows(bool singleScore) {
    SetupRows(0, singleScore);
    ClearTable();
    noRowsShown_ = true;
    noRowsSingleScore_ = singleScore;
}

bool CConsensusView::FillTable() {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    if (set && CResultsStatusDlg::IsLoading(set)) return false;
    shownOf_ = set ? set->GetGeneration() : -1;
    if (!doc || !set || set->GetCapacity() <= 0 || set->GetProteins().empty()) {
        // An empty table shows its titles alone, however long it was.
        ShowNoRows(doc && doc->SummaryOptions().singleScore != 0);
        return true;
    }
    ResultsDisplayOptions o = doc->SummaryOptions();
    // What the load worked out for this reading serves, in part or whole.
    std::shared_ptr<const ConsensusTable> preparedTable;
    ConsensusSelection selection;
    if (std::unique_ptr<PreparedConsensus> prepared = TakePreparedConsensus(*set)) {
        memo_.Swap(prepared->memo);
        if (prepared->Serves(o)) {
            selection = std::move(prepared->selection);
            preparedTable = std::move(prepared->table);
        }
    }
    if (!preparedTable) {
        // The entries the summary's filter keeps are marked by that filter, whether the summary
        // has filtered yet or not (it takes a large set's rows in slices first): the marks are
        // those of the options and the order now, wherever the summary's rows stand.
        if (ConsensusFollowsSummaryMarks(o)) ApplySummaryFilter(*set, o, OpenRunTimes(doc));
        selection = ApplyConsensusFilter(*set, o, &memo_);
    }
    ShowResultsStatuses(*set);
    const bool singleScore = o.singleScore != 0;
    if (selection.rows.empty()) {
        // A filter that keeps none where none are shown leaves the table as it stands.
        if (noRowsShown_ && !table_ && noRowsSingleScore_ == singleScore) return false;
        ShowNoRows(singleScore);
        return true;
    }
    o.consensusRowLimit = selection.kept;
    doc->SummaryOptions() = o;
    // Entries that kept their marks since the rows were taken, and the same proteins in the
    // same order with the same scores: the rows show what they would take again.
    if (!preparedTable && ShowsAlready(*set, selection, singleScore)) return false;
    if (!preparedTable) ++tablesTaken_;
    std::shared_ptr<const ConsensusTable> table = std::move(preparedTable);
    if (!table) {
        ConsensusTable spare;
        if (spare_) spare = std::move(*std::exchange(spare_, nullptr));
        table = std::make_shared<ConsensusTable>(
            TakeConsensusTable(*set, selection, singleScore, &memo_, std::move(spare)));
    }
    // A summary filter that leaves the proteins' rows as they were changes nothing here: the
    // table keeps its rows, and the window repaints nothing.
    if (table_ && *table_ == *table && shownRows_ == selection.kept &&
        shownSingleScore_ == singleScore) {
        Recycle(std::move(table));
        TakeMarksOfRows(*set);
        return false;
    }
    // One new layout of the grid for the rows and what they show.
    grid_->LockUpdate(true);
    SetupRows(selection.kept, singleScore);
    // The table shown before lends its room to the next, once the grid has let it go too.
    std::shared_ptr<const ConsensusTable> before = std::exchange(table_, std::move(table));
    shownRows_ = selection.kept;
    shownSingleScore_ = singleScore;
    entries_.clear();
    entries_.reserve(table_->rows.size());
    for (const ConsensusTable::Row& row : table_->rows)
        entries_.push_back(ConsensusRowEntry::Protein(row.protein));
    grid_->GetModel()->SetRowSource(std::make_shared<CConsensusRows>(table_));
    grid_->LockUpdate(false);
    Recycle(std::move(before));
    TakeMarksOfRows(*set);
    return true;
}

void CConsensusView::Recycle(std::shared_ptr<const ConsensusTable> table) {
    // Every table is made as a table the view may change (ConsensusTable, not const): one that
    // no one else holds (an export reads the one it was started on) lends its room to the next;
    // another goes on the thread that lets data go, where its list is unmapped as it is freed.
    if (table && table.use_count() == 1 && !spare_) {
        spare_ = std::const_pointer_cast<ConsensusTable>(std::move(table));
        return;
    }
    LetGoSoon(std::move(table));
}

void CConsensusView::TakeMarksOfRows(const CSearchResults& set) {
    tableOf_ = set.GetGeneration();
    tableMarks_ = memo_.MarksVersion();
    rowProteins_.clear();
    rowProteins_.reserve(table_->rows.size());
    for (const ConsensusTable::Row& row : table_->rows)
        rowProteins_.push_back(set.GetProteins()[static_cast<size_t>(row.protein)].get());
}

bool CConsensusView::ShowsAlready(const CSearchResults& set, const ConsensusSelection& selection,
                                  bool singleScore) const {
    if (!table_ || tableOf_ != set.GetGeneration() || tableMarks_ != memo_.MarksVersion() ||
        shownRows_ != selection.kept || shownSingleScore_ != singleScore ||
        table_->rows.size() != selection.rows.size() || rowProteins_.size() != table_->rows.size())
        return false;
    const ProteinArray& proteins = set.GetProteins();
    for (std::size_t i = 0; i < selection.rows.size(); ++i) {
        const int index = selection.rows[i];
        const ConsensusTable::Row& row = table_->rows[i];
        if (index != row.protein || index < 0 || static_cast<std::size_t>(index) >= proteins.size())
            return false;
        const CProteinRecord& protein = *proteins[static_cast<std::size_t>(index)];
        const double score = singleScore ? protein.summedCombinedScore : protein.score;
        if (&protein != rowProteins_[i] || !(score == row.score)) return false;
    }
    return true;
}

void CConsensusView::OnDisplayOptions() {
    RunSummaryOptionsSheet(this, false);
}

const CSearchResults* CConsensusView::TableSet() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetSorvexResults() : nullptr;
}

bool CConsensusView::TakeEveryRow() {
    if (SetIsLoading()) return false;
    CZarDoc* doc = GetDocument();
    const CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    if (set && shownOf_ != set->GetGeneration()) FillTable();
    return true;
}

void CConsensusView::FitColumns() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_, {{ColumnOf(ConsensusColumn::Reference), kReferenceWidth},
                              {ColumnOf(ConsensusColumn::Entries), kEntriesWidth}});
}

}  // namespace zar
