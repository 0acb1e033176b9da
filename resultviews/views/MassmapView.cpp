#include "resultviews/views/MassmapView.h"

#include "document/MassmapResults.h"
#include "document/SearchResults.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "platform/grid/GridStyle.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/MassmapColumns.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/RunNote.h"

namespace zar {

int MassmapTitleToSortKey(int row, int col) {
    if (row == 0)
        return col >= kProteinReferenceColumn && col <= kProteinReferenceLastColumn ? kSortReference
                                                                                    : -1;
    // The matches sort as the summary's columns of the same names; the count does not sort.
    const SummaryColumn column = MatchColumnAt(MatchLayout::Massmap, col);
    return column == SummaryColumn::Count ? -1 : SummaryColumnSortKey(column);
}

CMassmapView::CMassmapView(QWidget* parent)
    : CProteinTableView(new CMassmapGrid,
                        {ResultKind::Massmap, kHintMassmapLayout, kHintMassmapSorted,
                         "Peptide Mapping", "PeptideMapping.xlt", "PeptideMapping"},
                        parent) {
    Grid()->setObjectName(QStringLiteral("MassmapGrid"));
}

ProteinTableSelection CMassmapView::Select(CSearchResults& set, const ResultsDisplayOptions& o) {
    return SelectMassmapRows(set, o, OpenRunTimes(GetDocument()));
}

CProteinTableView::Layout CMassmapView::TableLayout(const ResultsDisplayOptions& o) const {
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

int CMassmapView::TitleSortKey(int row, int col, const ResultsDisplayOptions&) const {
    return MassmapTitleToSortKey(row, col);
}

void CMassmapView::WriteScansCell(int r, int col, const CConsensusRow& match,
                                  const ResultsDisplayOptions& o) {
    CMassmapGrid& grid = *Grid();
    const SearchHitRecord* hit = HitOf(match);
    if (match.firstScan <= 0 || match.lastScan <= 0) {
        grid.SetValueRange(r, col, hit ? hit->fileInformation : QString());
        return;
    }
    // Times of the open run only for hits of that run.
    const RunTimes times = OpenRunTimes(GetDocument());
    const bool showTimes = o.showTimes != 0 && hit && times.Covers(hit->fileInformation);
    if (match.firstScan != match.lastScan) {
        grid.SetValueRange(
            r, col, ScanRangeText(match.firstScan, match.lastScan, showTimes, times.scanToTime));
    } else if (showTimes) {
        grid.SetValueRange(r, col, times.scanToTime ? times.scanToTime(match.firstScan) : 0.0);
    } else {
        grid.SetValueRange(r, col, static_cast<double>(match.firstScan));
        // A hit of another run keeps its scan under the Time(s) title, as a whole number.
        if (o.showTimes != 0)
            grid.SetStyleRange(CGXRange::cell(r, col),
                               CGXStyle().setFormat(GridNumberFormat::General, 0));
    }
}

void CMassmapView::OnDisplayOptions() {
    RunMassmapOptionsSheet(this);
}

}  // namespace zar
