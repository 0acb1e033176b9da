#include "platform/grid/GridWnd.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// The cell (1, 1) of `grid` painted by `delegate` alone on a white image of the cell's size.
QImage PaintOfFirstCell(CGXGridWnd& grid, const QAbstractItemDelegate& delegate, int width,
                        Qt::TextElideMode elide) {
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.widget = &grid;
    option.font = grid.font();
    option.rect = QRect(0, 0, width, grid.rowHeight(0));
    option.textElideMode = elide;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, grid.GetModel()->index(0, 0));
    return image;
}

QString RepeatedTextOf(const char* piece, int times) {
    return QString::fromUtf8(piece).repeated(times);
}

}  // namespace

// However long a cell's text, the grid shows what the style shows of the whole text: its start,
// elided where the cell ends, or the whole of a text that fits.
TEST(GridDelegatePaint, ALongTextShowsWhatTheWholeTextShows) {
    struct Case {
        const char* name;
        QString text;
        int width;
        Qt::TextElideMode elide = Qt::ElideRight;
    };
    const Case cases[] = {
        {"a protein's hit numbers", RepeatedTextOf("123456, ", 4000), 300},
        {"a start narrower than the cell", RepeatedTextOf("i", 90) + RepeatedTextOf("W", 400), 300},
        {"a start of blanks", RepeatedTextOf(" ", 120) + RepeatedTextOf("LONGWORD ", 200), 200},
        {"a text just over the cut", RepeatedTextOf("8", 110), 200},
        {"a text that fits", QStringLiteral("PEPTIDER"), 300},
        {"a second line past the start", RepeatedTextOf("12, ", 300) + "\nsecond line", 150},
        {"characters of two units", RepeatedTextOf("\xF0\x9D\x90\x80", 500), 120},
        {"a text of the other direction", RepeatedTextOf("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", 300),
         200},
        {"elided on the left", RepeatedTextOf("ABC, ", 600) + "END", 200, Qt::ElideLeft},
        {"elided in the middle", RepeatedTextOf("ABC, ", 600) + "END", 200, Qt::ElideMiddle},
        {"not elided", RepeatedTextOf("ABC, ", 600), 200, Qt::ElideNone},
    };
    for (const Case& c : cases) {
        CGXGridWnd grid;
        grid.SetColCount(1);
        grid.SetRowCount(1);
        grid.SetValueRange(1, 1, c.text);
        const QStyledItemDelegate styleAlone;
        const QImage ours = PaintOfFirstCell(grid, *grid.itemDelegate(), c.width, c.elide);
        const QImage whole = PaintOfFirstCell(grid, styleAlone, c.width, c.elide);
        EXPECT_EQ(ours, whole) << c.name;
        // Something of the text is shown.
        QImage blank(ours.size(), ours.format());
        blank.fill(Qt::white);
        EXPECT_NE(ours, blank) << c.name;
    }
}
