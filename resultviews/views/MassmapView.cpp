#include "resultviews/views/MassmapView.h"

#include "document/MassmapResults.h"
#include "document/SearchResults.h"
#include "document/UpdateHints.h"
#include "platform/grid/GridModel.h"
#include "resultviews/ProteinTableFilter.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/MassmapColumns.h"
#include "resultviews/views/MassmapGrid.h"
#include "resultviews/views/ResultsPropertySheet.h"

namespace zar {

int MassmapTitleToSortKey(int row, int col) {
    if (row == 0)
        return col >= kProteinReferenceColumn && col <= kProteinReferenceLastColumn ? kSortReference
                                                                                    : -1;
    // The matches sort as the summary's columns of the same names; the count does not sort.
    const SummaryColumn column = MatchColumnAt(MatchLayout::Massmap, col);
    return column == SummaryColumn::Count ? -1 : SummaryColumnSortKey(column);
}

namespace {

ProteinTableSelection SelectRows(CSearchResults& set, const ResultsDisplayOptions& o,
                                 const RunTimes& times) {
    return SelectMassmapRows(set, o, times);
}

CProteinTableView::Layout TableLayout(const ResultsDisplayOptions& o) {
    // A single scan or time is a number (a range is a text): times with two decimals.
    const bool times = o.showTimes != 0;
    return {MatchLayout::Massmap,
            {{SummaryColumn::Scans, times ? "Time(s)" : "Scan(s)", 140, false, times ? 2 : -1},
             {SummaryColumn::MassToCharge, "m/z", 90, true, 3},
             {SummaryColumn::Charge, "Charge", 90, true, -1},
             {SummaryColumn::Sequence, "Sequence", 250, false, -1},
             {SummaryColumn::Sp, "Score", 90, true, 1},
             {SummaryColumn::Ions, "Ions", 90, true, -1},
             {SummaryColumn::Count, "Count", 90, true, -1}},
            250,
            1,
            false};
}

int TitleSortKey(int row, int col, const ResultsDisplayOptions&) {
    return MassmapTitleToSortKey(row, col);
}

CProteinTableView::ScansCell ScansCellOf(const CConsensusRow& match, const SearchHitRecord* hit,
                                         const ResultsDisplayOptions& o, const RunTimes& times) {
    if (match.firstScan <= 0 || match.lastScan <= 0)
        return {CGXCellValue::Text(hit ? hit->fileInformation : QString())};
    // Times of the open run only for hits of that run.
    const bool showTimes = o.showTimes != 0 && hit && times.Covers(hit->fileInformation);
    if (match.firstScan != match.lastScan)
        return {CGXCellValue::Text(
            ScanRangeText(match.firstScan, match.lastScan, showTimes, times.scanToTime))};
    if (showTimes)
        return {CGXCellValue::Number(times.scanToTime ? times.scanToTime(match.firstScan) : 0.0)};
    // A hit of another run keeps its scan under the Time(s) title, as a whole number.
    return {CGXCellValue::Number(static_cast<double>(match.firstScan)), o.showTimes != 0};
}

}  // namespace

CMassmapView::CMassmapView(QWidget* parent)
    : CProteinTableView(new CMassmapGrid,
                        {ResultKind::Massmap, kHintMassmapLayout, kHintMassmapSorted,
                         "Peptide Mapping", "PeptideMapping.xlt", "PeptideMapping", SelectRows,
                         TableLayout, TitleSortKey, ScansCellOf, RunMassmapOptionsSheet},
                        parent) {
    Grid()->setObjectName(QStringLiteral("MassmapGrid"));
}

}  // namespace zar
