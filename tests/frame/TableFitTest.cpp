// The result tables' text columns take the width the grid has to spare, shared equally, never
// narrower than their minimum.

#include "frame/TableFit.h"

#include "platform/grid/GridWnd.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zar;

namespace {

// A shown grid of three columns of 50, 60 and 70 pixels.
struct ShownGrid {
    CGXGridWnd grid;
    explicit ShownGrid(int width) {
        grid.SetColCount(3);
        grid.SetRowCount(5);
        grid.SetColWidth(1, 50);
        grid.SetColWidth(2, 60);
        grid.SetColWidth(3, 70);
        grid.resize(width, 300);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The width the columns leave, as the tables count it.
    int Spare() const {
        int total = 0;
        for (int c = 1; c <= grid.GetColCount(); ++c) total += grid.GetColWidth(c);
        return grid.viewport()->width() - total - 1;
    }
};

}  // namespace

TEST(TableFit, SpareWidthIsSharedEquallyByTheNamedColumns) {
    ShownGrid g(800);
    const int spare = g.Spare();
    ASSERT_GT(spare, 100);
    SpreadSpareWidth(g.grid, {{2, 20}, {3, 20}});
    EXPECT_EQ(g.grid.GetColWidth(1), 50) << "a column not named keeps its width";
    EXPECT_EQ(g.grid.GetColWidth(2), 60 + spare / 2);
    EXPECT_EQ(g.grid.GetColWidth(3), 70 + spare / 2);
    EXPECT_LE(g.Spare(), 1) << "what is left is the truncation";
}

TEST(TableFit, ANarrowGridNeverNarrowsAColumnBelowItsMinimum) {
    ShownGrid g(120);
    const int spare = g.Spare();
    ASSERT_LT(spare, -20);
    SpreadSpareWidth(g.grid, {{2, 55}, {3, 20}});
    EXPECT_EQ(g.grid.GetColWidth(2), std::max(60 + spare / 2, 55));
    EXPECT_EQ(g.grid.GetColWidth(3), std::max(70 + spare / 2, 20));
    EXPECT_GE(g.grid.GetColWidth(2), 55);
}

TEST(TableFit, NoColumnNamedChangesNothing) {
    ShownGrid g(800);
    SpreadSpareWidth(g.grid, {});
    EXPECT_EQ(g.grid.GetColWidth(1), 50);
    EXPECT_EQ(g.grid.GetColWidth(2), 60);
    EXPECT_EQ(g.grid.GetColWidth(3), 70);
}
