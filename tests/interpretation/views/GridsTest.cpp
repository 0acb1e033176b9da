// The grids of the interpretation windows: what a typed mass may be, which cells may be edited,
// and the delete key on the deconvolution's list of masses.

#include "interpretation/views/DenovoGrid.h"
#include "interpretation/views/ZarmassCalcGrid.h"

#include "tests/frame/GridTestSupport.h"

#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

namespace {

// Both ends of the range are checked below: 99.99 is rejected, while 100 and 200000 pass.
const char* const kZarmassRange = "Please enter a value between 100.0 - 200000.0!";

}  // namespace

// ---- validation ----

INSTANTIATE_TEST_SUITE_P(
    Grids, GridValidation,
    ::testing::Values(
        ValidationCase{"zarmass_low", Make<CZarmassCalcGrid>, 1, 1, "99.99", false, kZarmassRange,
                       "0"},
        ValidationCase{"zarmass_high_ok", Make<CZarmassCalcGrid>, 1, 1, "200000", true, "", ""},
        ValidationCase{"zarmass_low_ok", Make<CZarmassCalcGrid>, 2, 3, "100", true, "", ""},
        ValidationCase{"zarmass_text", Make<CZarmassCalcGrid>, 1, 1, "12abc", false, kNumeric, "0"},
        ValidationCase{"zarmass_inf", Make<CZarmassCalcGrid>, 1, 1, "inf", false, kNumeric, "0"}),
    ValidationCaseName);

// ---- may edit ----

TEST(GridMayEdit, MatrixOfTheGrids) {
    // Each case pairs a grid with the cells it lets the user edit: every cell of the zarmass grid
    // and none of the de novo grid.
    std::vector<MayEditCase> cases;
    cases.push_back({"zarmass calc", std::make_unique<CZarmassCalcGrid>(), AllCells()});
    cases.push_back({"denovo", std::make_unique<CDenovoGrid>(), {}});
    ExpectEditableCells(cases);
}

TEST(ZarmassCalcGrid, DeleteCompactsColumnOne) {
    // The stub counts the grid's calls, so the test sees that the grid reported its new value and
    // asked to enable the calculation.
    struct Owner : CZarmassCalcGridOwner {
        int enabled = 0;
        int capped = 0;
        void EnableCalculation() override { ++enabled; }
        void SetCappedValue(int n) override { capped = n; }
    } owner;
    auto grid = ShownGrid<CZarmassCalcGrid>(5, 1);
    grid->SetGridOwner(&owner);
    grid->SetValueRange(1, 1, 1000.5);
    grid->SetValueRange(2, 1, 2000.5);
    grid->SetValueRange(3, 1, 3000.5);
    // Row 2 (model row 1, column 0) is both current and selected, so Delete removes 2000.5 and the
    // rows below move up: 3000.5 lands in row 2 and row 3 is left empty.
    grid->SetCurrentCell(2, 1);
    grid->selectionModel()->select(grid->GetModel()->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(grid->GetValueRowCol(1, 1), QStringLiteral("1000.5"));
    EXPECT_EQ(grid->GetValueRowCol(2, 1), QStringLiteral("3000.5"));
    EXPECT_EQ(grid->GetValueRowCol(3, 1), QString());
    // The owner receives 3 through SetCappedValue after the delete, and EnableCalculation at least
    // once.
    EXPECT_EQ(owner.capped, 3);
    EXPECT_GE(owner.enabled, 1);
}
