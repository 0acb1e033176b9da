#include "resultviews/views/ConsensusView.h"

#include "document/SorvexResults.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/TableFit.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/FreedMemory.h"
#include "resultviews/ConsensusFilter.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ResultTableMenu.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsStatusMessages.h"
#include "resultviews/views/RunNote.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace zar {
namespace {

constexpr int kColumns = 4;
constexpr int kReferenceWidth = 365;
constexpr int kEntriesWidth = 300;

// The table's rows, formatted from what the fill took of its proteins when they are shown.
class CConsensusRows final : public CGXRowSource {
  public:
    explicit CConsensusRows(std::shared_ptr<const ConsensusTable> table)
        : table_(std::move(table)) {}
    int RowCount() const override { return static_cast<int>(table_->rows.size()); }
    CGXCellValue Cell(int row, int col) const override {
        if (row < 1 || row > RowCount()) return CGXCellValue();
        const ConsensusTable::Row& r = table_->rows[static_cast<size_t>(row - 1)];
        switch (col) {
            case 1:
                return CGXCellValue::Text(r.reference);
            case 2:
                return CGXCellValue::Number(r.score);
            case 3:
                return CGXCellValue::Text(ConsensusHitsText(r));
            case 4:
                return CGXCellValue::Text(ConsensusEntriesText(*table_, row - 1));
            default:
                return CGXCellValue();
        }
    }

  private:
    std::shared_ptr<const ConsensusTable> table_;
};

}  // namespace

CConsensusView::CConsensusView(QWidget* parent) : CZarViewWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    grid_ = new CConsensusGrid(this);
    grid_->setObjectName(QStringLiteral("ConsensusGrid"));
    layout->addWidget(grid_);
    // The columns follow the grid's visible width, which is known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
}

CConsensusView::~CConsensusView() {
    // The table's hit numbers go on the thread that gives freed memory back.
    grid_->GetModel()->SetRowSource(nullptr);
    GiveFreedMemoryBackSoon(std::move(table_));
}

void CConsensusView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        grid_->SetRowCount(rows_);
        grid_->SetColCount(kColumns);
        grid_->SetPrintMargins(kResultTablePrintMargins);
        const std::pair<const char*, int> titles[kColumns] = {{"Reference", kReferenceWidth},
                                                              {"Score", 80},
                                                              {"Hits", 120},
                                                              {"Entries", kEntriesWidth}};
        for (int c = 1; c <= kColumns; ++c) {
            grid_->SetValueRange(0, c, QString::fromLatin1(titles[c - 1].first));
            grid_->SetColWidth(c, titles[c - 1].second);
        }
        grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
        initialised_ = true;
    }
    FitColumns();
}

void CConsensusView::OnUpdate(CZarView*, int hint) {
    switch (hint) {
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintSummaryLayout:
            FillTable();
            grid_->Redraw();
            break;
        case kHintSummaryFiltered:
            if (FillTable()) grid_->Redraw();
            break;
        case kHintSummarySorted:
            // The summary's first rows are other hits in another order.
            if (CZarDoc* doc = GetDocument();
                doc && ConsensusFollowsSummaryMarks(doc->SummaryOptions()) &&
                SummaryFilterKeepsByPlace(doc->SummaryOptions()) && FillTable())
                grid_->Redraw();
            break;
        case kHintRedrawResults:
            grid_->Redraw();
            break;
        default:
            break;
    }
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
    LetGoSoon(std::move(table_));
    grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
    // Cleared rows must not open the proteins they no longer show.
    entries_.clear();
}

void CConsensusView::SetupRows(int kept, bool singleScore) {
    rows_ = ResultTableRows(kept);
    grid_->LockUpdate(true);
    grid_->SetRowCount(rows_);
    grid_->ClearCells(CGXRange::cells(1, 1, rows_, kColumns));
    grid_->GetModel()->ClearStyles();
    grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
    const CGXStyle text =
        CGXStyle().setValueType(GridValueType::Text).setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->SetStyleRange(CGXRange::cols(1, 1), text);
    grid_->SetStyleRange(CGXRange::cols(3, 4), text);
    // Rankings are whole points; summed scores need their decimals.
    grid_->SetStyleRange(CGXRange::cols(2, 2),
                         CGXStyle()
                             .setValueType(GridValueType::Number)
                             .setFormat(GridNumberFormat::Fixed, singleScore ? 3 : 2)
                             .setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    // The titles keep the header's own look, whatever their columns' cells take.
    grid_->SetStyleRange(CGXRange::rows(0, 0), CGXStyle().setAlignment(Qt::AlignCenter));
    grid_->LockUpdate(false);
}

bool CConsensusView::FillTable() {
    CZarDoc* doc = GetDocument();
    CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    if (set && CResultsStatusDlg::IsLoading(set)) return false;
    shownOf_ = set ? set->GetGeneration() : -1;
    if (!doc || !set || set->GetCapacity() <= 0 || set->GetProteins().empty()) {
        ClearTable();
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
        SetupRows(0, singleScore);
        ClearTable();
        return true;
    }
    o.consensusRowLimit = selection.kept;
    doc->SummaryOptions() = o;
    // Entries that kept their marks since the rows were taken, and the same proteins in the
    // same order with the same scores: the rows show what they would take again.
    if (!preparedTable && ShowsAlready(*set, selection, singleScore)) return false;
    if (!preparedTable) ++tablesTaken_;
    std::shared_ptr<const ConsensusTable> table =
        preparedTable ? std::move(preparedTable)
                      : std::make_shared<const ConsensusTable>(
                            TakeConsensusTable(*set, selection, singleScore, &memo_));
    // A summary filter that leaves the proteins' rows as they were changes nothing here: the
    // table keeps its rows, and the window repaints nothing.
    if (table_ && *table_ == *table && shownRows_ == selection.kept &&
        shownSingleScore_ == singleScore) {
        TakeMarksOfRows(*set);
        return false;
    }
    SetupRows(selection.kept, singleScore);
    // The table shown before goes on the thread that lets data go, once the grid has let it go
    // too: its list of hit numbers is unmapped as it is freed.
    std::shared_ptr<const ConsensusTable> before = std::exchange(table_, std::move(table));
    shownRows_ = selection.kept;
    shownSingleScore_ = singleScore;
    entries_.clear();
    entries_.reserve(table_->rows.size());
    for (const ConsensusTable::Row& row : table_->rows)
        entries_.push_back(ConsensusRowEntry::Protein(row.protein));
    grid_->GetModel()->SetRowSource(std::make_shared<CConsensusRows>(table_));
    LetGoSoon(std::move(before));
    TakeMarksOfRows(*set);
    return true;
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

bool CConsensusView::SetIsLoading() const {
    CZarDoc* doc = GetDocument();
    const CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    return set && CResultsStatusDlg::IsLoading(set);
}

bool CConsensusView::TakeEveryRow() {
    if (SetIsLoading()) return false;
    CZarDoc* doc = GetDocument();
    const CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    if (set && shownOf_ != set->GetGeneration()) FillTable();
    return true;
}

bool CConsensusView::IsViewCommandEnabled(int id) const {
    if (id == ID_FILE_PRINT && SetIsLoading()) return false;
    return CZarViewWidget::IsViewCommandEnabled(id);
}

void CConsensusView::OnViewCommand(int id) {
    if (id == ID_FILE_PRINT && !TakeEveryRow()) return;
    CZarViewWidget::OnViewCommand(id);
}

Status CConsensusView::OnExportExcel(QString* outputPath) {
    if (!TakeEveryRow()) return RefuseExportWhileLoading();
    CZarDoc* doc = GetDocument();
    CClipboardWnd guard(nullptr);
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QStringLiteral("SorvexConsensus.xlt"),
                         QStringLiteral("SorvexConsensusReport"), outputPath);
}

bool CConsensusView::event(QEvent* e) {
    if (IsContextMenuRequest(e)) {
        CZarDoc* doc = GetDocument();
        const CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
        if (set && set->GetCapacity() > 0 && !CResultsStatusDlg::IsLoading(set))
            ShowResultTableMenu(
                this, [this] { OnDisplayOptions(); }, [this] { OnExportExcel(); });
        return true;
    }
    return CZarViewWidget::event(e);
}

bool CConsensusView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_->viewport() && e->type() == QEvent::Resize) FitColumns();
    return CZarViewWidget::eventFilter(watched, e);
}

void CConsensusView::resizeEvent(QResizeEvent* e) {
    CZarViewWidget::resizeEvent(e);
    FitColumns();
}

void CConsensusView::FitColumns() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_, {{1, kReferenceWidth}, {4, kEntriesWidth}});
}

}  // namespace zar
