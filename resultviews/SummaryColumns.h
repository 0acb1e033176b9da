#pragma once
// The summary table's columns in its two layouts, named by what each holds: the full layout
// (XCorr, Delta Cn, Sp and RSp) and the score-only layout (one Score in their place). A column
// number means something only within its layout; whatever reads a click, a title or a stored
// cell of the table asks here what that number holds in the layout it was taken in.

#include "document/ViewKinds.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace zar {

enum class SummaryColumn {
    None,  // a number outside the layout
    Scans,
    MassToCharge,
    Charge,
    Sequence,
    Reference,
    Database,
    XCorr,
    DeltaCn,
    Sp,
    RSp,
    Score,
    Ions,
    Count,
    ProteinMass,
    Xpress,
};

enum class SummaryLayout { Full, ScoreOnly };

// Grid columns 1, 2, ... of each layout.
inline constexpr std::array kSummaryFullLayout = {
    SummaryColumn::Scans,       SummaryColumn::MassToCharge, SummaryColumn::Charge,
    SummaryColumn::Sequence,    SummaryColumn::Reference,    SummaryColumn::Database,
    SummaryColumn::XCorr,       SummaryColumn::DeltaCn,      SummaryColumn::Sp,
    SummaryColumn::RSp,         SummaryColumn::Ions,         SummaryColumn::Count,
    SummaryColumn::ProteinMass, SummaryColumn::Xpress};
inline constexpr std::array kSummaryScoreOnlyLayout = {
    SummaryColumn::Scans,       SummaryColumn::MassToCharge, SummaryColumn::Charge,
    SummaryColumn::Sequence,    SummaryColumn::Reference,    SummaryColumn::Database,
    SummaryColumn::Score,       SummaryColumn::Ions,         SummaryColumn::Count,
    SummaryColumn::ProteinMass, SummaryColumn::Xpress};

// What grid column col (from 1) of a table whose columns are these holds; None outside them.
// The other result tables that show the summary's kinds of cell name their columns so too.
constexpr SummaryColumn ColumnAt(std::span<const SummaryColumn> columns, int col) {
    return col >= 1 && col <= static_cast<int>(columns.size())
               ? columns[static_cast<std::size_t>(col - 1)]
               : SummaryColumn::None;
}
// The grid column of a column among these; 0 when they hold none.
constexpr int ColumnNumber(std::span<const SummaryColumn> columns, SummaryColumn column) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == column && column != SummaryColumn::None) return static_cast<int>(i) + 1;
    return 0;
}

constexpr SummaryLayout SummaryLayoutOf(bool singleScore) {
    return singleScore ? SummaryLayout::ScoreOnly : SummaryLayout::Full;
}
std::span<const SummaryColumn> SummaryLayoutColumns(SummaryLayout layout);
// The layout of a table of that many columns.
SummaryLayout SummaryLayoutOfColumnCount(int columns);

// What grid column col (from 1) holds; None outside the layout.
SummaryColumn SummaryColumnAt(SummaryLayout layout, int col);
// The grid column of a column; 0 when the layout has none.
int SummaryColumnNumber(SummaryLayout layout, SummaryColumn column);

// The results-window page a click on the column's cells opens; none for a column whose click
// opens no page (the Sequence cell starts a BLAST look-up instead).
std::optional<ResultsViewType> SummaryColumnView(SummaryColumn column);
// The hit sort key of a click on the column's title; -1 for a column that does not sort. The
// Score column sorts by XCorr.
int SummaryColumnSortKey(SummaryColumn column);

}  // namespace zar
