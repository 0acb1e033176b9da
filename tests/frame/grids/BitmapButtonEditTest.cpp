// The folder cell of the grids: its button asks for a folder and puts the one chosen into the
// cell, and the button and the text share the cell without overlapping.

#include "frame/grids/BitmapButtonEdit.h"

#include "platform/grid/GridWnd.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

using namespace zar;

TEST(BitmapButtonEdit, ChosenFolderGoesIntoTheCellAndCancelChangesNothing) {
    CGXGridWnd grid;
    grid.SetColCount(1);
    grid.SetRowCount(2);
    auto* cell = new CBitmapButtonEdit(&grid);
    grid.setItemDelegateForColumn(0, cell);
    grid.SetValueRange(1, 1, QStringLiteral("/old"));
    QString askedTitle;
    QString answer = QStringLiteral("/data/results/run1");
    cell->SetFolderPicker([&](QWidget*, const QString& title, const QString&) {
        askedTitle = title;
        return answer;
    });
    cell->Browse(1, 1);
    EXPECT_EQ(askedTitle, QStringLiteral("TurboSORVEX Results Directory"));
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QStringLiteral("/data/results/run1"));
    answer.clear();
    cell->Browse(1, 1);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QStringLiteral("/data/results/run1"));
}

TEST(BitmapButtonEdit, ButtonAndTextAreas) {
    const QRect cell(10, 20, 100, 20);
    EXPECT_EQ(CBitmapButtonEdit::TextArea(cell).left(), 10 + 16 + 3);
    EXPECT_EQ(CBitmapButtonEdit::ButtonArea(cell, 16), QRect(13, 22, 16, 16));
    EXPECT_TRUE(CBitmapButtonEdit::TextArea(QRect(0, 0, 18, 20)).isEmpty())
        << "a narrow cell shows no text";
    EXPECT_TRUE(CBitmapButtonEdit::ButtonArea(QRect(0, 0, 10, 8), 16).width() <= 10)
        << "the button stays in the cell";
}
