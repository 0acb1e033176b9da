#pragma once
// The columns of the peptide-mapping table and of its twin, the multiple-file consensus table
// (full and score-only layouts). A match row's cells are named as the summary's are
// (SummaryColumn: the same kinds of value, opened and sorted the same way); a protein row's
// cells stand under them at fixed places. The views write their rows and the grids read a
// clicked row by these names; a column number means something only within its layout.

#include "resultviews/SummaryColumns.h"

#include <array>
#include <span>

namespace zar {

enum class MatchLayout { Massmap, MultiConsensusFull, MultiConsensusScoreOnly };

// Grid columns 1, 2, ... of a match row in each layout. The peptide-mapping table's "Score" is
// the preliminary score (Sp); the score-only layout's the combined score.
inline constexpr std::array kMassmapMatchLayout = {
    SummaryColumn::Scans,    SummaryColumn::MassToCharge, SummaryColumn::Charge,
    SummaryColumn::Sequence, SummaryColumn::Sp,           SummaryColumn::Ions,
    SummaryColumn::Count};
inline constexpr std::array kMultiConsensusFullLayout = {
    SummaryColumn::Scans,    SummaryColumn::MassToCharge, SummaryColumn::Charge,
    SummaryColumn::Sequence, SummaryColumn::XCorr,        SummaryColumn::DeltaCn,
    SummaryColumn::Sp,       SummaryColumn::RSp,          SummaryColumn::Ions,
    SummaryColumn::Count};
inline constexpr std::array kMultiConsensusScoreOnlyLayout = {
    SummaryColumn::Scans,    SummaryColumn::MassToCharge, SummaryColumn::Charge,
    SummaryColumn::Sequence, SummaryColumn::Score,        SummaryColumn::Ions,
    SummaryColumn::Count};

constexpr std::span<const SummaryColumn> MatchLayoutColumns(MatchLayout layout) {
    switch (layout) {
        case MatchLayout::MultiConsensusFull:
            return kMultiConsensusFullLayout;
        case MatchLayout::MultiConsensusScoreOnly:
            return kMultiConsensusScoreOnlyLayout;
        default:
            return kMassmapMatchLayout;
    }
}

// The multiple-file table's layout of a grid of that many columns.
constexpr MatchLayout MultiConsensusLayoutOfColumnCount(int columns) {
    return columns == static_cast<int>(kMultiConsensusScoreOnlyLayout.size())
               ? MatchLayout::MultiConsensusScoreOnly
               : MatchLayout::MultiConsensusFull;
}

// What grid column col (from 1) of a match row holds; None outside the layout.
constexpr SummaryColumn MatchColumnAt(MatchLayout layout, int col) {
    return ColumnAt(MatchLayoutColumns(layout), col);
}

// The grid column of a match row's cell; 0 when the layout has none.
constexpr int MatchColumnNumber(MatchLayout layout, SummaryColumn column) {
    return ColumnNumber(MatchLayoutColumns(layout), column);
}

// A protein row: its reference over the first three columns, its entries under the match rows'
// sequence, its score, and its hits over the columns that are left.
inline constexpr int kProteinReferenceColumn = 1;
inline constexpr int kProteinReferenceLastColumn = 3;
inline constexpr int kProteinEntriesColumn = 4;
inline constexpr int kProteinScoreColumn = 5;
inline constexpr int kProteinHitsColumn = 6;

// The entries stand over the matches' sequences in every layout (the column that takes the
// table's spare width).
static_assert(MatchColumnNumber(MatchLayout::Massmap, SummaryColumn::Sequence) ==
                  kProteinEntriesColumn &&
              MatchColumnNumber(MatchLayout::MultiConsensusFull, SummaryColumn::Sequence) ==
                  kProteinEntriesColumn &&
              MatchColumnNumber(MatchLayout::MultiConsensusScoreOnly, SummaryColumn::Sequence) ==
                  kProteinEntriesColumn);

}  // namespace zar
