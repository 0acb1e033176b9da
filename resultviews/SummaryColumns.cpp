/*
 * Maps the summary table's column numbers to named columns through the layout's array. It also
 * maps each named column to the results page its cells open and to the hit sort key its title
 * selects. Callers first pick the layout, from the single-score flag or from the table's column
 * count, and then resolve numbers within it.
 */
#include "resultviews/SummaryColumns.h"

#include "document/SearchResults.h"

namespace zar {

std::span<const SummaryColumn> SummaryLayoutColumns(SummaryLayout layout) {
    if (layout == SummaryLayout::ScoreOnly) return kSummaryScoreOnlyLayout;
    return kSummaryFullLayout;
}

SummaryLayout SummaryLayoutOfColumnCount(int columns) {
    // Only a count equal to the score-only layout's size gives ScoreOnly; any other count,
    // including one that matches neither layout, gives Full.
    return columns == static_cast<int>(kSummaryScoreOnlyLayout.size()) ? SummaryLayout::ScoreOnly
                                                                       : SummaryLayout::Full;
}

SummaryColumn SummaryColumnAt(SummaryLayout layout, int col) {
    // Out-of-range numbers, including 0, give SummaryColumn::None.
    return ColumnAt(SummaryLayoutColumns(layout), col);
}

int SummaryColumnNumber(SummaryLayout layout, SummaryColumn column) {
    return ColumnNumber(SummaryLayoutColumns(layout), column);
}

std::optional<ResultsViewType> SummaryColumnView(SummaryColumn column) {
    switch (column) {
        case SummaryColumn::Scans:
            return ResultsViewType::SearchInfo;
        case SummaryColumn::MassToCharge:
            return ResultsViewType::ShowOut;
        case SummaryColumn::Reference:
            return ResultsViewType::Retrieve;
        case SummaryColumn::Ions:
            return ResultsViewType::DisplayIons;
        case SummaryColumn::Count:
            return ResultsViewType::Blast;
        case SummaryColumn::Xpress:
            return ResultsViewType::Xpress;
        // Charge, Sequence, Database, the score columns, ProteinMass and None open no page.
        default:
            return std::nullopt;
    }
}

int SummaryColumnSortKey(SummaryColumn column) {
    switch (column) {
        case SummaryColumn::Scans:
            return kSortFileInformation;
        case SummaryColumn::MassToCharge:
            return kSortHitMass;
        case SummaryColumn::Sequence:
            return kSortPeptide;
        case SummaryColumn::Reference:
            return kSortReference;
        case SummaryColumn::XCorr:
        case SummaryColumn::Score:
            return kSortCorrelation;
        case SummaryColumn::DeltaCn:
            return kSortDeltaCorrelation;
        case SummaryColumn::Sp:
            return kSortPreliminaryScore;
        case SummaryColumn::RSp:
            return kSortPreliminaryRank;
        case SummaryColumn::Ions:
            return kSortIonsRatio;
        case SummaryColumn::Count:
            return kSortFurtherReferences;
        case SummaryColumn::ProteinMass:
            return kSortProteinMass;
        case SummaryColumn::Xpress:
            return kSortQuantitationRatio;
        // Charge, Database and None do not sort.
        default:
            return -1;
    }
}

}  // namespace zar
