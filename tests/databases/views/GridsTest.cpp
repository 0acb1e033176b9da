// The grids of the database tools and Pepmap: what a typed entry may be, which cells may be
// edited, what a title click sorts and tells the main window, and which grids keep their right
// clicks to themselves.

#include "databases/views/DisulfideGrid.h"
#include "databases/views/EnzymeGrid.h"
#include "databases/views/PepmapGrid.h"
#include "databases/views/PepmapOptionsGrid.h"

#include "document/ZarMessages.h"

#include "tests/frame/GridTestSupport.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

namespace {

// Message shared by the three cases that type a negative number: the Pepmap options maximum and
// minimum of row 3, and the enzyme offset.
const char* const kZero = "Please enter a value greater than or equal to zero";

}  // namespace

// ---- validation ----

INSTANTIATE_TEST_SUITE_P(
    Grids, GridValidation,
    ::testing::Values(
        ValidationCase{"pepmap_text", Make<CPepmapOptionsGrid>, 1, 2, "x", false,
                       "Please enter only numeric values", "0"},
        ValidationCase{"pepmap_row2_max", Make<CPepmapOptionsGrid>, 2, 2, "10000", true, "", ""},
        ValidationCase{"pepmap_row2_over", Make<CPepmapOptionsGrid>, 2, 2, "10000.5", false,
                       "Please enter a value between 0 - 10000.0", "0"},
        ValidationCase{"pepmap_row1_any", Make<CPepmapOptionsGrid>, 1, 2, "123456", true, "", ""},
        ValidationCase{"pepmap_row3_negative", Make<CPepmapOptionsGrid>, 3, 2, "-1", false, kZero,
                       "0"},
        ValidationCase{"pepmap_row4_zero", Make<CPepmapOptionsGrid>, 4, 2, "0", true, "", ""},
        // The minimums follow the same rules as the maximums.
        ValidationCase{"pepmap_min_text", Make<CPepmapOptionsGrid>, 1, 1, "x", false,
                       "Please enter only numeric values", "0"},
        ValidationCase{"pepmap_min_row2_over", Make<CPepmapOptionsGrid>, 2, 1, "10001", false,
                       "Please enter a value between 0 - 10000.0", "0"},
        ValidationCase{"pepmap_min_row3_negative", Make<CPepmapOptionsGrid>, 3, 1, "-2", false,
                       kZero, "0"},
        ValidationCase{"pepmap_min_row1_ok", Make<CPepmapOptionsGrid>, 1, 1, "6", true, "", ""},
        ValidationCase{"enzyme_offset_text", Make<CEnzymeGrid>, 2, 2, "one", false,
                       "Please enter only numeric values for the offset", "0"},
        ValidationCase{"enzyme_offset_negative", Make<CEnzymeGrid>, 2, 2, "-1", false, kZero, "0"},
        ValidationCase{"enzyme_dash", Make<CEnzymeGrid>, 2, 3, "-", true, "", ""},
        ValidationCase{"enzyme_residues", Make<CEnzymeGrid>, 2, 4, "kr", true, "", ""},
        ValidationCase{"enzyme_bad", Make<CEnzymeGrid>, 2, 3, "K1", false, kResidues, "-"}),
    ValidationCaseName);

// ---- may edit ----

TEST(GridMayEdit, MatrixOfTheGrids) {
    // Each case names a grid and the cells the test expects to be editable: every cell of the
    // options grid, every row but row 1 of the enzyme grid, only column 2 of the disulfide grid,
    // and no cell of the Pepmap grid.
    std::vector<MayEditCase> cases;
    cases.push_back({"pepmap options", std::make_unique<CPepmapOptionsGrid>(), AllCells()});
    cases.push_back(
        {"enzyme", std::make_unique<CEnzymeGrid>(), CellsWhere([](int r, int) { return r != 1; })});
    cases.push_back({"disulfide", std::make_unique<CDisulfideGrid>(),
                     CellsWhere([](int, int c) { return c == 2; })});
    cases.push_back({"pepmap", std::make_unique<CPepmapGrid>(), {}});
    ExpectEditableCells(cases);
}

TEST(GridMayEdit, DisulfideCellDecidesInColumnTwo) {
    CDisulfideGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    // Grid cells count from 1 and model indices from 0: model (0,1) is cell (1,2), left editable,
    // and model (1,1) is cell (2,2), made read-only here, so the column-2 rule gives way to the
    // cell's own style.
    grid.SetStyleRange(CGXRange::cell(2, 2), CGXStyle().setReadOnly(true));
    EXPECT_TRUE(grid.GetModel()->flags(grid.GetModel()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.GetModel()->flags(grid.GetModel()->index(1, 1)) & Qt::ItemIsEditable);
}

// ---- clicks ----

TEST(PepmapGrid, TitleClickSortsTheDigestAndPostsTheChange) {
    // Records every posted kMsgPepmapChanged so the posts can be counted against the sorts.
    Services services{kMsgPepmapChanged};
    // Owner that reports count peptides and records each sort mode the grid asks for.
    struct Owner : CPepmapGridOwner {
        int count = 3;
        std::vector<int> modes;
        int PeptideCount() const override { return count; }
        void SortPeptides(int mode) override { modes.push_back(mode); }
    } owner;
    auto grid = ShownGrid<CPepmapGrid>(3, 7);
    grid->SetGridOwner(&owner);
    QHeaderView* header = grid->horizontalHeader();
    // Clicks 10 pixels into each of the 7 title sections; section col - 1 is grid column col.
    for (int col : {1, 2, 3, 4, 5, 6, 7})
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(col - 1) + 10, header->height() / 2));
    QCoreApplication::processEvents();
    // Seven clicks give six sorts and six posts: one column sorts nothing, and the others map onto
    // modes 0 to 3, with mode 2 reached from three columns.
    EXPECT_EQ(owner.modes, (std::vector<int>{0, 2, 2, 1, 3, 2}));
    EXPECT_EQ(services.posted.size(), 6u);
    // With no peptides a title click asks for no sort at all.
    owner.count = 0;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(owner.modes.size(), 6u) << "no digest, no sort";
}

TEST(GridContextMenu, ThePepmapOptionsAndEnzymeGridsStaySilent) {
    // false for both: neither grid is expected to send a context-menu request when right-clicked.
    ExpectContextMenuRequests({
        {"pepmap options", [](QWidget* p) { return new CPepmapOptionsGrid(p); }, false},
        {"enzyme", [](QWidget* p) { return new CEnzymeGrid(p); }, false},
    });
}
