#pragma once
// What the tests of the program's grids share, whichever folder a grid stands in: a shown grid
// ready for clicks, clicks on its cells, the checks of typed entries, of which cells may be
// edited and of which grids ask their view for the context menu.

#include "document/SelectedResult.h"
#include "platform/grid/GridWnd.h"
#include "platform/messages/Messages.h"

#include "tests/frame/FrameTestSupport.h"

#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace gridtest {

// The main window the grids reach: it records the results windows they ask for and the messages
// of the given numbers they post to it.
struct Services {
    explicit Services(std::initializer_list<unsigned> heard = {});
    void Hear(unsigned message);

    frametest::TestFrame frame;
    std::vector<zar::SelectedResult>& requests = frame.resultsRequested();
    std::vector<zar::Message> posted;
};

// A shown grid of the given size, ready for clicks.
template <class Grid>
std::unique_ptr<Grid> ShownGrid(int rows, int cols) {
    auto grid = std::make_unique<Grid>();
    grid->resize(1400, 400);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    for (int c = 1; c <= cols; ++c) grid->SetColWidth(c, 90);
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    return grid;
}

QPoint CellCenter(zar::CGXGridWnd& grid, int row, int col);
void ClickCell(zar::CGXGridWnd& grid, int row, int col);
// A click on the title of a column (from 1).
void ClickTitle(zar::CGXGridWnd& grid, int col);

// Warnings that grids of several folders give.
inline constexpr const char* kNumeric = "Please enter only numeric values for the modification";
inline constexpr const char* kResidues = "Please enter only amino acid residues";

// An entry typed into a cell, and what the grid makes of it.
struct ValidationCase {
    const char* name;
    std::function<std::unique_ptr<zar::CGXGridWnd>()> make;
    int row, col;
    const char* text;
    bool accepted;
    const char* warning;
    const char* replacement;  // the cell afterwards when refused
};

template <class G>
std::unique_ptr<zar::CGXGridWnd> Make() {
    return std::make_unique<G>();
}

// Types the entry into a grid of 5 rows and 4 columns and checks the grid's answer.
void ExpectEntryChecked(const ValidationCase& c);
std::string ValidationCaseName(const ::testing::TestParamInfo<ValidationCase>& info);

// The test of typed entries, run on the cases that a folder's tests instantiate:
// INSTANTIATE_TEST_SUITE_P(Grids, GridValidation, ::testing::Values(...), ValidationCaseName).
class GridValidation : public ::testing::TestWithParam<ValidationCase> {};

// The cells of rows 1-3 and columns 1-3 that a grid lets the user edit.
struct MayEditCase {
    const char* name;
    std::unique_ptr<zar::CGXGridWnd> grid;
    std::vector<std::pair<int, int>> editable;  // (row, col)
};
// Every cell of rows 1-3 and columns 1-3, and those of them the condition takes.
std::vector<std::pair<int, int>> AllCells();
std::vector<std::pair<int, int>> CellsWhere(const std::function<bool(int, int)>& take);
void ExpectEditableCells(std::vector<MayEditCase>& cases);

// A right click on a grid in a view: whether the grid asks the view for the context menu.
struct ContextMenuCase {
    const char* name;
    std::function<zar::CGXGridWnd*(QWidget*)> make;
    bool posts;
};
void ExpectContextMenuRequests(const std::vector<ContextMenuCase>& cases);

}  // namespace gridtest
