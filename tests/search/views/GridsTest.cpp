// The grids of the search set-up: what a typed modification may be, which cells may be edited,
// the tool tips of a column, a row and a cell, and the right click that asks for the menu.

#include "search/views/ModificationGrid.h"
#include "search/views/SorvexQueueGrid.h"
#include "search/views/TerminalModificationGrid.h"

#include "tests/frame/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

namespace {

// The expected text when a mass in column 2 falls outside the range it names. The cases pair it
// with "-57.01" and with the terminal grid's "1500.5". The bounds "-57" and "1500" are accepted.
const char* const kModRange = "Please enter a value between -57.0 - 1500.0!";
// The expected text for a mass with more than four decimals. "5.7021464e1" is 57.021464 written
// with an exponent, so it has six decimals and is refused like the plain "57.021464".
const char* const kModDecimals =
    "Please enter no more than 4 decimals (the parameter file keeps 57.0215)";

}  // namespace

// ---- validation ----

INSTANTIATE_TEST_SUITE_P(
    Grids, GridValidation,
    ::testing::Values(
        ValidationCase{"mod_residues_lower", Make<CModificationGrid>, 1, 1, "mka", true, "", ""},
        ValidationCase{"mod_residues_j", Make<CModificationGrid>, 1, 1, "MJ", false, kResidues, ""},
        ValidationCase{"mod_residues_u", Make<CModificationGrid>, 1, 1, "U", false, kResidues, ""},
        ValidationCase{"mod_mass_min", Make<CModificationGrid>, 1, 2, "-57", true, "", ""},
        ValidationCase{"mod_mass_max", Make<CModificationGrid>, 1, 2, "1500", true, "", ""},
        ValidationCase{"mod_mass_below", Make<CModificationGrid>, 1, 2, "-57.01", false, kModRange,
                       "0"},
        ValidationCase{"mod_mass_text", Make<CModificationGrid>, 1, 2, "abc", false, kNumeric, "0"},
        ValidationCase{"mod_nan", Make<CModificationGrid>, 1, 2, "nan", false, kNumeric, "0"},
        ValidationCase{"terminal_mass", Make<CTerminalModificationGrid>, 1, 2, "1500.5", false,
                       kModRange, "0"},
        ValidationCase{"terminal_ok", Make<CTerminalModificationGrid>, 1, 2, "42.01", true, "", ""},
        // The parameter file keeps four decimals: a finer mass is refused, the cell left as it
        // was; zeros at the end are no decimals.
        ValidationCase{"mod_mass_four_decimals", Make<CModificationGrid>, 1, 2, "57.0215", true, "",
                       ""},
        ValidationCase{"mod_mass_trailing_zeros", Make<CModificationGrid>, 1, 2, "57.021500", true,
                       "", ""},
        ValidationCase{"mod_mass_five_decimals", Make<CModificationGrid>, 1, 2, "57.021464", false,
                       kModDecimals, ""},
        ValidationCase{"mod_mass_exponent", Make<CModificationGrid>, 1, 2, "5.7021464e1", false,
                       kModDecimals, ""},
        ValidationCase{"terminal_five_decimals", Make<CTerminalModificationGrid>, 1, 2, "57.021464",
                       false, kModDecimals, ""}),
    ValidationCaseName);

// ---- may edit ----

TEST(GridMayEdit, MatrixOfTheGrids) {
    // Each case pairs a grid with a predicate over (row, column). Every predicate here ignores the
    // row, so a rule holds for all rows of a column.
    std::vector<MayEditCase> cases;
    // The queue grid lets only column 1 be edited.
    cases.push_back({"queue", std::make_unique<CSorvexQueueGrid>(),
                     CellsWhere([](int, int c) { return c == 1; })});
    // The terminal grid lets every column after column 1 be edited.
    cases.push_back({"terminal", std::make_unique<CTerminalModificationGrid>(),
                     CellsWhere([](int, int c) { return c > 1; })});
    // Every cell of the modification grid may be edited.
    cases.push_back({"modification", std::make_unique<CModificationGrid>(), AllCells()});
    ExpectEditableCells(cases);
}

TEST(GridContextMenu, ARightClickAsksTheViewForItsMenu) {
    // The grid is made by a factory that takes the parent widget, so the helper chooses the parent
    // it is built under.
    ExpectContextMenuRequests({
        {"modification", [](QWidget* p) { return new CModificationGrid(p); }, true},
    });
}

TEST(ModificationGrid, ToolTipsForColumnRowAndCell) {
    CModificationGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    // Row 0 stands for the whole column, so this is column 1's tip.
    grid.SetToolTip(0, 1, QStringLiteral("Enter an amino acid (ABCDEFGHIKLMNOPQRSTVWXZY)"));
    // Column 0 stands for the whole row, so this is row 2's tip.
    grid.SetToolTip(2, 0, QStringLiteral("row"));
    // With both indexes nonzero, the tip belongs to one cell. Row 3 and column 2 equal the counts
    // set above, so rows and columns are counted from 1 here.
    grid.SetToolTip(3, 2, QStringLiteral("cell"));
    // Cell (1, 1) has no tip of its own and row 1 has none, so the cell shows column 1's tip.
    EXPECT_EQ(grid.GetStyleRowCol(1, 1).toolTip,
              QStringLiteral("Enter an amino acid (ABCDEFGHIKLMNOPQRSTVWXZY)"));
    // Column 2 has no tip, so cell (2, 2) shows row 2's.
    EXPECT_EQ(grid.GetStyleRowCol(2, 2).toolTip, QStringLiteral("row"));
    // Neither row 3 nor column 2 has a tip, so only the cell's own tip can give this text.
    EXPECT_EQ(grid.GetStyleRowCol(3, 2).toolTip, QStringLiteral("cell"));
}
