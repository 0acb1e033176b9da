/*
 * Holds the grid-test helpers shared by several test programs. Services wraps a TestFrame and
 * records posted messages of the numbers it hears. The click helpers turn 1-based grid cells into
 * points in the viewport. The Expect functions run tables of cases for typed-entry checks,
 * editable cells and context-menu requests. GridValidation is defined here, but its cases come
 * from each program's own instantiation.
 */
#include "tests/frame/GridTestSupport.h"

#include "platform/messages/Messages.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QWidget>

#include <algorithm>

using namespace zar;

namespace gridtest {

Services::Services(std::initializer_list<unsigned> heard) {
    for (unsigned message : heard) Hear(message);
}

void Services::Hear(unsigned message) {
    // Records the message number and both parameters, and leaves the fourth field null.
    frame.Messages().on(message, [this](const Message& msg) {
        posted.push_back({msg.message, msg.wParam, msg.lParam, nullptr});
        return 0;
    });
}

QPoint CellCenter(CGXGridWnd& grid, int row, int col) {
    // Grid rows and columns count from 1, with 0 as the titles, while the model counts data cells
    // from 0. Grid cell (1, 1) is therefore model index (0, 0).
    return grid.visualRect(grid.GetModel()->index(row - 1, col - 1)).center();
}

void ClickCell(CGXGridWnd& grid, int row, int col) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(grid, row, col));
    // Processing events lets messages posted by the click reach their handlers before the caller
    // checks them.
    QCoreApplication::processEvents();
}

void ClickTitle(CGXGridWnd& grid, int col) {
    QHeaderView* header = grid.horizontalHeader();
    // Clicks 10 px inside the left edge of section col - 1, halfway down the header, so the point
    // lands on that column's title.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(col - 1) + 10, header->height() / 2));
}

void ExpectEntryChecked(const ValidationCase& c) {
    zartest::MessageBoxCapture boxes;
    std::unique_ptr<CGXGridWnd> grid = c.make();
    // The grid is always 5 rows by 4 columns, so every case's row and col must fall within it.
    grid->SetColCount(4);
    grid->SetRowCount(5);
    const bool accepted = grid->StoreEditedText(c.row, c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(accepted, c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(grid->GetValueRowCol(c.row, c.col), QString::fromUtf8(c.text));
    } else {
        // A refusal must show exactly one box, and the ASSERT stops the check before an empty list
        // is indexed.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(c.warning));
        EXPECT_EQ(grid->GetValueRowCol(c.row, c.col), QString::fromUtf8(c.replacement));
    }
}

std::string ValidationCaseName(const ::testing::TestParamInfo<ValidationCase>& info) {
    return std::string(info.param.name);
}

TEST_P(GridValidation, EntryIsCheckedAsTheTableSays) {
    ExpectEntryChecked(GetParam());
}
// The test programs whose grids take no typed entries instantiate no cases.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GridValidation);

std::vector<std::pair<int, int>> AllCells() {
    // Row-major order gives nine pairs, from (1, 1) to (3, 3), matching the 3 by 3 size that
    // ExpectEditableCells sets.
    std::vector<std::pair<int, int>> all;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) all.emplace_back(r, c);
    return all;
}

std::vector<std::pair<int, int>> CellsWhere(const std::function<bool(int, int)>& take) {
    std::vector<std::pair<int, int>> cells;
    for (auto [r, c] : AllCells())
        if (take(r, c)) cells.emplace_back(r, c);
    return cells;
}

void ExpectEditableCells(std::vector<MayEditCase>& cases) {
    for (MayEditCase& c : cases) {
        // The grids are resized in place, which is why the cases are taken by non-const reference.
        c.grid->SetColCount(3);
        c.grid->SetRowCount(3);
        for (auto [r, col] : AllCells()) {
            const bool expected = std::find(c.editable.begin(), c.editable.end(),
                                            std::make_pair(r, col)) != c.editable.end();
            const bool editable =
                c.grid->GetModel()->flags(c.grid->GetModel()->index(r - 1, col - 1)) &
                Qt::ItemIsEditable;
            EXPECT_EQ(editable, expected) << c.name << " row " << r << " col " << col;
        }
    }
}

void ExpectContextMenuRequests(const std::vector<ContextMenuCase>& cases) {
    for (const ContextMenuCase& c : cases) {
        // Each case gets a fresh holder as the grid's parent. The trap listens on the holder for
        // WM_CONTEXTMENU, and the grid's own address is the expected wParam.
        QWidget holder;
        holder.resize(300, 200);
        CGXGridWnd* grid = c.make(&holder);
        grid->resize(300, 200);
        grid->SetColCount(2);
        grid->SetRowCount(2);
        zartest::MessageTrap trap(&holder, {WM_CONTEXTMENU});
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier,
                          CellCenter(*grid, 1, 1));
        QCoreApplication::processEvents();
        if (c.posts) {
            ASSERT_EQ(trap.caught().size(), 1u) << c.name;
            EXPECT_EQ(trap.caught()[0].wParam, reinterpret_cast<WPARAM>(grid)) << c.name;
        } else {
            EXPECT_TRUE(trap.caught().empty()) << c.name;
        }
    }
}

}  // namespace gridtest
