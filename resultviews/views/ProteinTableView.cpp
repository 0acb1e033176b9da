/*
 * Shared view behind the protein tables that carry match rows. A refill runs ReadySet, then the
 * twin's select and layout functions, then SetupTable to size and style the grid. After that, each
 * selected protein writes a bold grey row followed by its matches, and the grid grows in small
 * steps as needed. In the same pass, entries_ records one entry per data row in grid order, so
 * entries_[row - kFirstDataRow] tells what a row shows. A title click stores a sort key in the
 * document's options and broadcasts the table's sorted hint, which brings every view of the table
 * back to FillTable.
 */
#include "resultviews/views/ProteinTableView.h"

#include "resultviews/views/ResultsStatusMessages.h"
#include "resultviews/views/RunNote.h"

#include "document/ConsensusRow.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "platform/core/Numbers.h"
#include "resultviews/ConsensusFilter.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace zar {

const QColor CProteinTableView::kProteinRowColour(235, 235, 235);

namespace {

// Rows appended at once whenever the fill reaches the grid's last row.
constexpr int kGrowBy = 5;
const QColor kWhite(255, 255, 255);

// The numbers a match row's cells show, by what the cell holds.
using MatchNumber = double (*)(const CConsensusRow&);
// Columns not listed here (Scans, Sequence, Ions, Count) are written by WriteMatchRow's own
// branches. Integer fields such as the charge and the rank are widened to double so they go
// through the same number path.
const std::pair<SummaryColumn, MatchNumber> kMatchNumbers[] = {
    {SummaryColumn::MassToCharge, [](const CConsensusRow& m) { return m.hitMass; }},
    {SummaryColumn::Charge, [](const CConsensusRow& m) -> double { return m.charge; }},
    {SummaryColumn::XCorr, [](const CConsensusRow& m) { return m.correlation; }},
    {SummaryColumn::DeltaCn, [](const CConsensusRow& m) { return m.deltaCorrelation; }},
    {SummaryColumn::Sp, [](const CConsensusRow& m) { return m.preliminaryScore; }},
    {SummaryColumn::RSp, [](const CConsensusRow& m) -> double { return m.rank; }},
    {SummaryColumn::Score, [](const CConsensusRow& m) { return m.combinedScore; }},
};

// A column that has neither a branch in WriteMatchRow nor an entry in this table is left as
// SetupTable cleared it.
std::optional<double> matchNumber(SummaryColumn what, const CConsensusRow& match) {
    for (const auto& [column, number] : kMatchNumbers)
        if (column == what) return number(match);
    return std::nullopt;
}

}  // namespace

// The notes are added to the box before the grid, so they sit above it. Reparenting the grid puts
// it under this widget's ownership.
CProteinTableView::CProteinTableView(CMassmapGrid* grid, const Table& table, QWidget* parent)
    : CResultTableView(table.exportTemplate, table.exportReport, parent),
      grid_(grid),
      table_(table) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    AddSetNotes(*box);
    grid_->setParent(this);
    box->addWidget(grid_);
    SetTableGrid(grid_);
}

// Setup that must run only once: the owner link, the read-only style and the print settings.
// Printing repeats the two title rows on every page. SetupTable runs on every call so the columns
// follow the current options.
void CProteinTableView::OnInitialUpdate() {
    const ResultsDisplayOptions o = DocumentOptions();
    if (!initialised_) {
        grid_->SetGridOwner(this);
        grid_->SetRowCount(rows_);
        grid_->SetColCount(static_cast<int>(table_.layout(o).columns.size()));
        grid_->SetPrintMargins(kResultTablePrintMargins);
        grid_->PrintProperties().titleRows = kFirstDataRow;
        grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
        initialised_ = true;
    }
    SetupTable(rows_, table_.layout(o));
}

// Both document-wide refill hints refill the table, and so do this table's own two hints. Any
// other hint, from another table for example, is ignored unless it is the redraw hint, which only
// repaints.
void CProteinTableView::OnUpdate(CZarView*, int hint) {
    if (hint == kHintRefillResults || hint == kHintRefillResultsAgain ||
        hint == table_.layoutHint || hint == table_.sortedHint)
        FillTable();
    else if (hint == kHintRedrawResults)
        grid_->Redraw();
}

const CSearchResults* CProteinTableView::TableSet() const {
    return DocumentSet();
}

CSearchResults* CProteinTableView::DocumentSet() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetResultsOfKind(table_.kind) : nullptr;
}

// Returns a reference so callers can write back. Without a document, a function-local default
// record stands in, and writes to it reach no document. Any kind other than MultiConsensus uses
// the peptide-mapping options.
ResultsDisplayOptions& CProteinTableView::DocumentOptions() const {
    static ResultsDisplayOptions none;
    CZarDoc* doc = GetDocument();
    if (!doc) return none;
    return table_.kind == ResultKind::MultiConsensus ? doc->MultiConsensusOptions()
                                                     : doc->MassmapOptions();
}

// The key is stored in the document's options rather than here, so every view of the same kind
// re-sorts when the hint arrives.
void CProteinTableView::SortByColumn(int row, int col) {
    CZarDoc* doc = GetDocument();
    if (!doc || !ReadySet()) return;
    ResultsDisplayOptions& o = DocumentOptions();
    const int key = table_.titleSortKey(row, col, o);
    if (key < 0) return;
    o.sortKey = key;
    doc->UpdateAllViews(nullptr, table_.sortedHint);
}

// Reads layout_, so it follows the layout set by the last SetupTable.
double CProteinTableView::ProteinScore(const CProteinRecord& protein) const {
    return layout_.summedScores ? protein.summedCombinedScore : protein.score;
}

CSearchResults* CProteinTableView::ReadySet() const {
    return SetIsReady() ? DocumentSet() : nullptr;
}

// The entry is reset first, so a false return always leaves an empty entry. For example, grid row
// 2 maps to entries_[0].
bool CProteinTableView::GetRowInfo(int row, ConsensusRowEntry& entry) const {
    entry = ConsensusRowEntry();
    if (!ReadySet()) return false;
    const int index = row - kFirstDataRow;
    if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
    entry = entries_[static_cast<size_t>(index)];
    return true;
}

const SearchHitRecord* CProteinTableView::HitOf(const CConsensusRow& match) const {
    const CSearchResults* set = ReadySet();
    return set ? set->FindHit(match.hitNumber) : nullptr;
}

// A whole-number flag replaces the column's own format for this one cell with the general format.
void CProteinTableView::WriteScansCell(int row, int col, const ScansCell& cell) {
    switch (cell.value.kind) {
        case CGXCellValue::Kind::Number:
            grid_->SetValueRange(row, col, cell.value.number);
            break;
        case CGXCellValue::Kind::Text:
            grid_->SetValueRange(row, col, cell.value.text);
            break;
        case CGXCellValue::Kind::Empty:
            grid_->SetValueRange(row, col, QString());
            break;
    }
    if (cell.wholeNumber)
        grid_->SetStyleRange(CGXRange::cell(row, col),
                             CGXStyle().setFormat(GridNumberFormat::General, 0));
}

void CProteinTableView::SetCountCell(int row, int col, int count) {
    if (count > 0)
        grid_->SetValueRange(row, col, static_cast<double>(count));
    else
        grid_->SetValueRange(row, col, QString());
}

// Grid column c shows layout_.columns[c - 1]; column 0 holds the row header. The Ions cell reads
// as matched over total, for example "12/18".
void CProteinTableView::WriteMatchRow(int r, const CConsensusRow& match,
                                      const ResultsDisplayOptions& o, const RunTimes& times) {
    for (int c = 1; c <= static_cast<int>(layout_.columns.size()); ++c) {
        const SummaryColumn what = layout_.columns[static_cast<size_t>(c - 1)].what;
        if (what == SummaryColumn::Scans)
            WriteScansCell(r, c, table_.scansCell(match, HitOf(match), o, times));
        else if (what == SummaryColumn::Sequence)
            grid_->SetValueRange(r, c, match.peptide);
        else if (what == SummaryColumn::Ions)
            grid_->SetValueRange(r, c, QCFormat("%d/%d", match.ionsMatched, match.ionsTotal));
        else if (what == SummaryColumn::Count)
            SetCountCell(r, c, match.furtherReferences);
        else if (const std::optional<double> number = matchNumber(what, match))
            grid_->SetValueRange(r, c, *number);
    }
}

// The Reference title spans to kProteinReferenceLastColumn and the Hits title to the last column,
// the same spans WriteProteinRow gives each protein row, so titles sit over their values.
void CProteinTableView::WriteTitles(const Layout& layout) {
    const int last = static_cast<int>(layout.columns.size());
    for (int c = 1; c <= last; ++c) {
        const Column& column = layout.columns[static_cast<size_t>(c - 1)];
        grid_->SetValueRange(0, c, QString());
        grid_->SetValueRange(1, c, QString::fromLatin1(column.title));
        grid_->SetColWidth(c, column.width);
    }
    grid_->SetValueRange(0, kProteinReferenceColumn, QStringLiteral("Reference"));
    grid_->SetValueRange(0, kProteinEntriesColumn, QStringLiteral("Entries"));
    grid_->SetValueRange(0, kProteinScoreColumn, QStringLiteral("Score"));
    grid_->SetValueRange(0, kProteinHitsColumn, QStringLiteral("Hits"));
    grid_->SetCoveredCellsRowCol(0, kProteinReferenceColumn, 0, kProteinReferenceLastColumn);
    grid_->SetCoveredCellsRowCol(0, kProteinHitsColumn, 0, last);
    // The match titles read as titles: bold on the header's colour, never a protein row.
    grid_->SetValueRange(1, 0, QStringLiteral(" "));  // no row number beside the titles
    grid_->SetStyleRange(CGXRange::cells(1, 1, 1, last),
                         CGXStyle()
                             .setBold(true)
                             .setInterior(grid_->palette().color(QPalette::Button))
                             .setValueType(GridValueType::Text)
                             .setAlignment(Qt::AlignCenter));
}

// The assertion requires the layout's columns to equal the named layout's list in order, since
// other code resolves columns by that name.
void CProteinTableView::SetupTable(int count, const Layout& layout) {
    Q_ASSERT(std::equal(layout.columns.begin(), layout.columns.end(),
                        MatchLayoutColumns(layout.match).begin(),
                        MatchLayoutColumns(layout.match).end(),
                        [](const Column& c, SummaryColumn what) { return c.what == what; }));
    layout_ = layout;
    const int columns = static_cast<int>(layout.columns.size());
    // The match titles' row stays when no row is kept.
    rows_ = std::max(ResultTableRows(count), kFirstDataRow - 1);
    // Updates are locked while resizing, clearing and restyling, so the grid repaints once.
    grid_->LockUpdate(true);
    grid_->SetRowCount(rows_);
    grid_->SetColCount(columns);
    grid_->ClearCoveredCells();
    // Only data rows are cleared; the title rows are rewritten by WriteTitles below.
    grid_->ClearCells(CGXRange::cells(kFirstDataRow, 0, rows_, columns));
    AddRowStyles(kFirstDataRow, rows_);
    WriteTitles(layout);
    grid_->LockUpdate(false);
    FitColumns();
}

// The white fill also covers column 0, so rows that were protein rows lose their grey. A column
// with decimals -1 gets the general number format.
void CProteinTableView::AddRowStyles(int from, int to) {
    const int columns = static_cast<int>(layout_.columns.size());
    grid_->SetStyleRange(CGXRange::cells(from, 0, to, columns),
                         CGXStyle().setInterior(kWhite).setBold(false));
    for (int c = 1; c <= columns; ++c) {
        const Column& column = layout_.columns[static_cast<size_t>(c - 1)];
        CGXStyle style;
        style.setValueType(column.numeric ? GridValueType::Number : GridValueType::Text)
            .setAlignment((column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (column.decimals >= 0)
            style.setFormat(GridNumberFormat::Fixed, column.decimals);
        else
            style.setFormat(GridNumberFormat::General, 0);
        grid_->SetStyleRange(CGXRange::cells(from, c, to, c), style);
    }
}

// Rows are appended after the current last row, and rows_ is read back from the grid so it stays
// the true count.
void CProteinTableView::AddRows(int n) {
    const int first = grid_->GetRowCount() + 1;
    grid_->InsertRows(first, n);
    rows_ = grid_->GetRowCount();
    AddRowStyles(first, rows_);
}

// Cells are styled one by one because AddRowStyles gave them the match columns' styles, such as
// right-aligned numbers, which protein cells must override.
void CProteinTableView::WriteProteinRow(int r, int ordinal, const CProteinRecord& protein,
                                        double score, int scoreDecimals) {
    const int last = static_cast<int>(layout_.columns.size());
    const CGXStyle text =
        CGXStyle().setValueType(GridValueType::Text).setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->SetStyleRange(CGXRange::cells(r, 1, r, last),
                         CGXStyle().setInterior(kProteinRowColour).setBold(true));
    grid_->SetValueRange(r, 0, QCFormat("#%d", ordinal));
    grid_->SetCoveredCellsRowCol(r, kProteinReferenceColumn, r, kProteinReferenceLastColumn);
    grid_->SetStyleRange(CGXRange::cell(r, kProteinReferenceColumn), text);
    grid_->SetValueRange(r, kProteinReferenceColumn, protein.reference);
    grid_->SetStyleRange(CGXRange::cell(r, kProteinEntriesColumn), text);
    grid_->SetValueRange(r, kProteinEntriesColumn, ConsensusEntriesText(protein));
    grid_->SetStyleRange(CGXRange::cell(r, kProteinScoreColumn),
                         CGXStyle()
                             .setValueType(GridValueType::Number)
                             .setFormat(GridNumberFormat::Fixed, scoreDecimals)
                             .setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    grid_->SetValueRange(r, kProteinScoreColumn, score);
    grid_->SetCoveredCellsRowCol(r, kProteinHitsColumn, r, last);
    grid_->SetStyleRange(CGXRange::cell(r, kProteinHitsColumn), text);
    grid_->SetValueRange(r, kProteinHitsColumn, ConsensusHitsText(protein));
}

// Cells are cleared from the first data row to the grid's current size, which covers rows added
// during a fill.
void CProteinTableView::ClearTable() {
    grid_->ClearCells(
        CGXRange::cells(kFirstDataRow, 0, grid_->GetRowCount(), grid_->GetColCount()));
    // Cleared rows must not open the results they no longer show.
    entries_.clear();
}

// shownOf_ is updated only when no load is running, and -1 means no set. TakeEveryRow compares it
// with the set's generation to decide whether to refill.
void CProteinTableView::FillTable() {
    CSearchResults* set = ReadySet();
    if (!SetIsLoading()) shownOf_ = set ? set->GetGeneration() : -1;
    if (!set) {
        ShowSetNotes(nullptr, RunTimes(), false);
        return;
    }
    // The options are copied so the row limit can be set on the copy before it is written back in
    // one step.
    ResultsDisplayOptions o = DocumentOptions();
    const RunTimes times = OpenRunTimes(GetDocument());
    // The third argument is true when times are shown or the display-range filter is on.
    ShowSetNotes(set, times,
                 o.showTimes != 0 || o.filterMode == ResultsDisplayOptions::kFilterDisplayRange);
    const Layout layout = table_.layout(o);
    const ProteinTableSelection selection = table_.select(*set, o, times);
    ShowResultsStatuses(*set);
    SetupTable(selection.rows, layout);
    // With no rows, the grid is set up for the titles and then cleared, so no stale matches
    // remain.
    if (selection.rows <= 0) {
        ClearTable();
        return;
    }
    o.summaryRowLimit = selection.rows;
    DocumentOptions() = o;

    entries_.clear();
    entries_.reserve(static_cast<size_t>(selection.rows));
    grid_->LockUpdate(true);
    // r starts one row before kFirstDataRow and is incremented before each write, so the first
    // protein lands on row 2. For example, with rows_ at 50, reaching row 50 grows the grid to 55
    // rows before the write.
    int r = 1;
    int ordinal = 0;
    for (const ProteinTableEntry& entry : selection.proteins) {
        const CProteinRecord& protein = *set->GetProteins()[static_cast<size_t>(entry.protein)];
        ++r;
        entries_.push_back(ConsensusRowEntry::Protein(entry.protein));
        if (r >= rows_) AddRows(kGrowBy);
        WriteProteinRow(r, ++ordinal, protein, ProteinScore(protein), layout.scoreDecimals);
        for (const CConsensusRow* match : entry.matches) {
            ++r;
            entries_.push_back(ConsensusRowEntry::Match(match->hitNumber));
            if (r >= rows_) AddRows(kGrowBy);
            // A match row's header shows its hit number, where a protein row shows "#" and its
            // ordinal.
            grid_->SetValueRange(r, 0, QCFormat("%d", match->hitNumber.value()));
            WriteMatchRow(r, *match, o, times);
        }
    }
    grid_->LockUpdate(false);
    // Widening happens after the unlock and uses the same score and decimals that WriteProteinRow
    // wrote.
    WidenScoreColumn(selection, *set, layout.scoreDecimals);
    grid_->Redraw();
}

// Measures each protein's score as it is formatted in bold. The column only ever widens here,
// never narrows.
void CProteinTableView::WidenScoreColumn(const ProteinTableSelection& selection,
                                         const CSearchResults& set, int decimals) {
    // Summed scores run to millions: the bold protein scores must not be cut.
    QFont bold = grid_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const ProteinTableEntry& entry : selection.proteins) {
        const double score = ProteinScore(*set.GetProteins()[static_cast<size_t>(entry.protein)]);
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(score, 'f', decimals)));
    }
    constexpr int kPadding = 12;
    if (widest + kPadding <= grid_->GetColWidth(kProteinScoreColumn)) return;
    grid_->SetColWidth(kProteinScoreColumn, widest + kPadding);
    FitColumns();
}

// Returns false while a load runs. Otherwise the rows are brought up to the set's current reading,
// and the call returns true even when there is no set.
bool CProteinTableView::TakeEveryRow() {
    if (SetIsLoading()) return false;
    const CSearchResults* set = ReadySet();
    if (set && shownOf_ != set->GetGeneration()) FillTable();
    return true;
}

// The sheet's result is ignored here; a changed option reaches the table through the layout hint.
void CProteinTableView::OnDisplayOptions() {
    table_.optionsSheet(this);
}

// Nothing happens before the first setup or with an empty layout. Spare width is spread with the
// Entries column and the layout's Sequence minimum as the given pair.
void CProteinTableView::FitColumns() {
    if (!initialised_ || layout_.columns.empty()) return;
    SpreadSpareWidth(*grid_, {{kProteinEntriesColumn, layout_.sequenceMinimum}});
}

}  // namespace zar
