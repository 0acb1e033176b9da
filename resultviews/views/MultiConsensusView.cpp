/*
 * Builds the multiple-file consensus table on top of the shared protein-table view by handing it
 * plain functions: how rows are picked, which columns show, how a title click maps to a sort key,
 * and how a match's Scans cell reads. The grid subclass adds the file's own column set. The layout
 * chosen here and the sort mapping must agree on column positions, because a click is resolved
 * against the same layouts that fill the grid. The score-only options flag switches both together.
 */
#include "resultviews/views/MultiConsensusView.h"

#include "document/MultiConsensusResults.h"
#include "document/TextHelpers.h"
#include "document/UpdateHints.h"
#include "platform/grid/GridModel.h"
#include "resultviews/ProteinTableFilter.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/MassmapColumns.h"
#include "resultviews/views/MassmapView.h"
#include "resultviews/views/MultiConsensusGrid.h"
#include "resultviews/views/ResultsPropertySheet.h"

namespace zar {
namespace {

// Wide enough for a mass with four decimals in full, as the cells hold it.
constexpr int kMassWidth = 80;

}  // namespace

// Column indices are resolved through the layouts' column lists rather than fixed numbers, so
// reordering a layout moves its sort keys with it.
int MultiConsensusTitleToSortKey(int row, int col, bool singleScore) {
    // The protein titles sort as the peptide-mapping table's.
    if (row == 0) return MassmapTitleToSortKey(row, col);
    // The matches sort as the summary's columns of the same names. The full layout's last
    // column, the count, keeps its key in the score-only layout too.
    const MatchLayout full = MatchLayout::MultiConsensusFull;
    // A click at the full layout's Count position gives Count's key in either layout. Any other
    // column resolves through the layout now in use.
    const SummaryColumn column =
        col == MatchColumnNumber(full, SummaryColumn::Count)
            ? SummaryColumn::Count
            : MatchColumnAt(singleScore ? MatchLayout::MultiConsensusScoreOnly : full, col);
    return SummaryColumnSortKey(column);
}

namespace {

// The open run's times play no part in picking the rows of this table, so they are dropped.
ProteinTableSelection SelectRows(CSearchResults& set, const ResultsDisplayOptions& o,
                                 const RunTimes&) {
    return SelectMultiConsensusRows(set, o);
}

// Fields in order are the layout name, the columns (what, title, width, numeric, decimals), the
// Sequence minimum width, the protein score's decimals and whether the protein rows show summed
// scores. The column list must match the named layout's columns in order, or the base view's
// assertion fails.
CProteinTableView::Layout TableLayout(const ResultsDisplayOptions& o) {
    // The Scans column's title follows the options' time flag, so the cells and their title always
    // agree.
    const char* scans = o.showTimes != 0 ? "File, Time(s)" : "File, Scan(s)";
    // Score-only shows the combined score as a whole number, and the protein rows show the summed
    // combined score with no decimals.
    if (o.singleScore) {
        return {MatchLayout::MultiConsensusScoreOnly,
                {{SummaryColumn::Scans, scans, 165, false, -1},
                 {SummaryColumn::MassToCharge, "m/z", kMassWidth, true, -1},
                 {SummaryColumn::Charge, "Charge", 60, true, -1},
                 {SummaryColumn::Sequence, "Sequence", 190, false, -1},
                 {SummaryColumn::Score, "Score", 65, true, 0},
                 {SummaryColumn::Ions, "Ions", 65, true, -1},
                 {SummaryColumn::Count, "Count", 60, true, 0}},
                190,
                0,
                true};
    }
    // The full layout shows the protein's own score to one decimal; only RSp and Count are fixed
    // to whole numbers.
    return {MatchLayout::MultiConsensusFull,
            {{SummaryColumn::Scans, scans, 165, false, -1},
             {SummaryColumn::MassToCharge, "m/z", kMassWidth, true, -1},
             {SummaryColumn::Charge, "Charge", 60, true, -1},
             {SummaryColumn::Sequence, "Sequence", 190, false, -1},
             {SummaryColumn::XCorr, "XCorr", 65, true, -1},
             {SummaryColumn::DeltaCn, "Delta Cn", 65, true, -1},
             {SummaryColumn::Sp, "Sp", 65, true, -1},
             {SummaryColumn::RSp, "RSp", 60, true, 0},
             {SummaryColumn::Ions, "Ions", 65, true, -1},
             {SummaryColumn::Count, "Count", 60, true, 0}},
            190,
            1,
            false};
}

int TitleSortKey(int row, int col, const ResultsDisplayOptions& o) {
    return MultiConsensusTitleToSortKey(row, col, o.singleScore != 0);
}

CProteinTableView::ScansCell ScansCellOf(const CConsensusRow& match, const SearchHitRecord* hit,
                                         const ResultsDisplayOptions& o, const RunTimes& times) {
    // A match whose hit is missing from the set still gets a cell, with an empty file name.
    const QString name = hit ? hit->fileInformation : QString();
    // Without a valid first and last scan, the cell holds only the file name as stored.
    if (match.firstScan <= 0 || match.lastScan <= 0) return {CGXCellValue::Text(name)};
    // The folders may be of several runs: times of the open run only for hits of that run.
    const QString scans = ScanRangeText(match.firstScan, match.lastScan,
                                        o.showTimes != 0 && times.Covers(name), times.scanToTime);
    // For example, a stripped file name followed by ", " and the scan range text. The cell is
    // always text and never flagged whole-number.
    return {CGXCellValue::Text(StripAtDot(name).trimmed() + QStringLiteral(", ") + scans)};
}

}  // namespace

// The grid is created here and handed to the base view, which reparents it into its own layout.
CMultiConsensusView::CMultiConsensusView(QWidget* parent)
    : CProteinTableView(
          new CMultiConsensusGrid,
          {ResultKind::MultiConsensus, kHintMultiConsensusLayout, kHintMultiConsensusSorted,
           "Multiple File Consensus", "MultiConsensus.xlt", "MultipleFileConsensus", SelectRows,
           TableLayout, TitleSortKey, ScansCellOf, RunMultiConsensusOptionsSheet},
          parent) {
    // The object name gives the grid a fixed name to be found by.
    Grid()->setObjectName(QStringLiteral("MultiConsensusGrid"));
}

}  // namespace zar
