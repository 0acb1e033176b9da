// The summary's views joining the program, and the fit of a table's spare width.

#include "tests/resultviews/views/ResultViewsTestSupport.h"

#include "frame/FrameCommands.h"
#include "frame/TableFit.h"
#include "frame/ViewFactory.h"

using namespace zar;

namespace {

TEST(SummaryRegistrationTest, RegistrationProvidesViewsAndTheOpenCommand) {
    rvtest::Program p;
    EXPECT_TRUE(IsViewClassRegistered("CSummaryView"));
    EXPECT_TRUE(IsViewClassRegistered("CConsensusView"));
    EXPECT_TRUE(HasFrameCommand(ID_OPEN_SORVEX_RESULTS));
    // Without results the views do nothing and their rows open nothing.
    ASSERT_TRUE(p.frame->OnChooseView(ViewType::Summary, true));
    ASSERT_NE(p.Summary(), nullptr);
    EXPECT_EQ(p.Summary()->GetRowHit(1), HitNumber());
    EXPECT_EQ(p.Summary()->Grid()->GetValueRowCol(0, 4), "Sequence");
    EXPECT_EQ(p.Consensus()->Grid()->GetValueRowCol(0, 4), "Entries");
}

TEST(TableFitTest, SpareWidthGoesToTheTextColumnsNeverBelowTheirMinimum) {
    CGXGridWnd grid;
    grid.SetColCount(3);
    grid.SetRowCount(5);
    for (int c = 1; c <= 3; ++c) grid.SetColWidth(c, 100);
    grid.resize(600, 200);
    grid.show();
    QCoreApplication::processEvents();
    const int visible = grid.viewport()->width();
    SpreadSpareWidth(grid, {{1, 100}, {3, 100}});
    const int share = (visible - 300 - 1) / 2;
    EXPECT_EQ(grid.GetColWidth(1), 100 + share);
    EXPECT_EQ(grid.GetColWidth(3), 100 + share);
    EXPECT_EQ(grid.GetColWidth(2), 100);
    // A narrow grid takes the columns back down to their minimum, no further.
    grid.resize(150, 200);
    QCoreApplication::processEvents();
    SpreadSpareWidth(grid, {{1, 100}, {3, 120}});
    EXPECT_EQ(grid.GetColWidth(1), 100);
    EXPECT_EQ(grid.GetColWidth(3), 120);
}

}  // namespace
