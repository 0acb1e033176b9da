/*
 * Drives CGXGridWnd through its row and column calls, where row 0 and column 0 hold titles and
 * cells count from one, then checks the Qt model beneath it, its headers, its painting and the
 * hooks a subclass receives. Some tests only call methods and read the model back; others show the
 * widget, wait until it is exposed and send mouse and key input with QTest, or count paint events
 * and style calls. RecordingGrid overrides the notification hooks to capture clicks, presses,
 * validation and stored edits. Row-source classes hand out cells on demand and record which ones a
 * view asked for.
 */
#include "platform/grid/GridWnd.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

using namespace zar;

namespace {

// A grid that records what reaches its notifications.
class RecordingGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;
    // One-based row and column, as the grid passed them to a hook.
    struct Click {
        int row, col;
    };
    std::vector<Click> clicks;
    std::vector<Click> downs;
    std::vector<Click> modified;
    // When set, OnValidateCell turns down every edit.
    bool refuse = false;
    // Together with the column test in CanEditCell, decides whether any cell may be edited.
    bool editable = true;

  protected:
    // Records each click the grid reports, including title clicks with row 0.
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override {
        clicks.push_back({row, col});
        return true;
    }
    void OnLButtonDownRowCol(int row, int col) override { downs.push_back({row, col}); }
    // Only column 1 is editable while editable holds; MayEditDecidesTheEditableFlag and
    // DeleteKeyClearsEditableSelectedCells both rely on column 2 staying read only.
    bool CanEditCell(int, int col) override { return editable && col == 1; }
    // When refusing, it sets the warning text and empties the cell before returning false, so a
    // test can see both the message box and the value that replaced the entry.
    bool OnValidateCell(int row, int col) override {
        if (!refuse) return true;
        SetWarningText(QStringLiteral("Please enter only amino acid residues"));
        SetValueRange(row, col, QString());
        return false;
    }
    // Grows only for edits that were stored; a refused edit leaves it as it was.
    void OnModifyCell(int row, int col) override { modified.push_back({row, col}); }
};

// Converts one-based grid coordinates to a zero-based model index, giving a point in viewport
// coordinates for QTest calls on grid.viewport().
QPoint cellCenter(CGXGridWnd& grid, int row, int col) {
    return grid.visualRect(grid.GetModel()->index(row - 1, col - 1)).center();
}

}  // namespace

// Grid cell (1, 1) is model index (0, 0) and title (0, 1) is horizontal header section 0; the
// number 1234.5678 shown with Fixed 2 reads 1234.57 while its value keeps every digit.
TEST(GridWnd, NumbersCellsFromOneWithTitlesInRowZero) {
    CGXGridWnd grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.SetValueRange(0, 1, QStringLiteral("Scan"));
    grid.SetValueRange(1, 1, QStringLiteral("101"));
    grid.SetValueRange(2, 3, 1234.5678);
    grid.SetStyleRange(CGXRange::cols(3, 3), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    EXPECT_EQ(grid.GetModel()->rowCount(), 2);
    EXPECT_EQ(grid.GetModel()->columnCount(), 3);
    EXPECT_EQ(grid.GetModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Scan"));
    EXPECT_EQ(grid.GetModel()->data(grid.GetModel()->index(0, 0), Qt::DisplayRole).toString(),
              QStringLiteral("101"));
    EXPECT_EQ(grid.GetDisplayTextRowCol(2, 3), QStringLiteral("1234.57"));
    EXPECT_EQ(grid.GetValueRowCol(2, 3), QStringLiteral("1234.5678"));
    // Both reading and writing outside the 2 by 3 table are tolerated.
    EXPECT_EQ(grid.GetValueRowCol(9, 9), QString()) << "outside the table reads as empty";
    grid.SetValueRange(9, 9, QStringLiteral("x"));  // ignored, no crash
}

// Four layers: table text colour, column 1 tip, row 2 tip and bold, cell (2, 2) tip; the most
// specific layer wins per attribute, so (2, 2) takes its own tip yet keeps the row's bold.
TEST(GridWnd, StylesLayerGridColumnRowAndCell) {
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetStyleRange(CGXRange::table(), CGXStyle().setTextColor(Qt::black));
    grid.SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setToolTip(QStringLiteral("column tip")));
    grid.SetStyleRange(CGXRange::rows(2, 2),
                       CGXStyle().setToolTip(QStringLiteral("row tip")).setBold(true));
    grid.SetStyleRange(CGXRange::cell(2, 2), CGXStyle().setToolTip(QStringLiteral("cell tip")));
    EXPECT_EQ(grid.GetStyleRowCol(1, 1).toolTip, QStringLiteral("column tip"));
    EXPECT_EQ(grid.GetStyleRowCol(2, 1).toolTip, QStringLiteral("row tip"));
    EXPECT_EQ(grid.GetStyleRowCol(2, 2).toolTip, QStringLiteral("cell tip"));
    EXPECT_TRUE(grid.GetStyleRowCol(2, 2).bold.value_or(false));
    // value_or(Qt::red) makes an unset colour fail the check, so (1, 2) must inherit black from
    // the table layer.
    EXPECT_EQ(grid.GetStyleRowCol(1, 2).textColor.value_or(Qt::red), QColor(Qt::black));
}

TEST(GridWnd, InsertAndRemoveRowsMoveValues) {
    CGXGridWnd grid;
    grid.SetColCount(1);
    grid.SetRowCount(3);
    for (int r = 1; r <= 3; ++r) grid.SetValueRange(r, 1, QString::number(r));
    // Two empty rows go in before row 2: 1, 2, 3 becomes 1, empty, empty, 2, 3, five rows in all.
    grid.InsertRows(2, 2);
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.GetValueRowCol(2, 1), QString());
    EXPECT_EQ(grid.GetValueRowCol(4, 1), QStringLiteral("2"));
    // Removing rows 2 and 3, the two empty ones, brings back 1, 2, 3.
    grid.RemoveRows(2, 3);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetValueRowCol(2, 1), QStringLiteral("2"));
    grid.SetColCount(2);
    EXPECT_EQ(grid.GetValueRowCol(3, 1), QStringLiteral("3"))
        << "values survive a change of column count";
}

TEST(GridWnd, ATableCutFromALongOneGivesItsRowsMemoryBack) {
    // A list of 20,000 rows emptied down to 10: the model's cells and the row header keep room
    // for 10 rows, and the table looks and answers as before.
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(20000);
    // Section size, column 0 width and a hidden header are set before the cut, so the checks after
    // it can show they carry over to the new header.
    grid.verticalHeader()->setDefaultSectionSize(23);
    grid.SetColWidth(0, 41);
    grid.verticalHeader()->hide();
    grid.SetValueRange(5, 1, QStringLiteral("kept"));
    grid.SetValueRange(15000, 2, 3.5);
    const QHeaderView* before = grid.verticalHeader();
    grid.SetRowCount(10);
    EXPECT_EQ(grid.GetRowCount(), 10);
    // Room for 11 rows: the 10 kept plus title row 0.
    EXPECT_EQ(grid.GetModel()->CellRoom(), 11u);
    EXPECT_NE(grid.verticalHeader(), before) << "a row header of the short table's own";
    EXPECT_EQ(grid.verticalHeader()->count(), 10);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 23);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.GetColWidth(0), 41);
    EXPECT_EQ(grid.GetValueRowCol(5, 1), QStringLiteral("kept"));
    // Growing back past row 15000 does not restore the value stored there before the cut.
    grid.SetRowCount(16000);
    EXPECT_TRUE(grid.GetValueRowCol(15000, 2).isEmpty()) << "a row cut away comes back empty";
    grid.SetValueRange(15000, 2, 4.5);
    EXPECT_EQ(grid.GetModel()->GetNumber(15000, 2), 4.5);
    EXPECT_EQ(grid.verticalHeader()->count(), 16000);
    // A short cut keeps the header and the room.
    const QHeaderView* kept = grid.verticalHeader();
    const std::size_t room = grid.GetModel()->CellRoom();
    // From 16000 to 12000 rows is a short cut: header and room both stay.
    grid.SetRowCount(12000);
    EXPECT_EQ(grid.verticalHeader(), kept);
    EXPECT_EQ(grid.GetModel()->CellRoom(), room);
    // Rows a filter hid keep their room and header for the next filter, however few are left;
    // the rows come back empty.
    grid.SetValueRange(11000, 1, QStringLiteral("hidden"));
    // With the second argument true, even a cut to no rows keeps the header and the room, yet the
    // cleared rows come back empty when the count grows again.
    grid.SetRowCount(0, true);
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.verticalHeader(), kept);
    EXPECT_EQ(grid.GetModel()->CellRoom(), room);
    grid.SetRowCount(12000);
    EXPECT_EQ(grid.GetModel()->CellRoom(), room);
    EXPECT_TRUE(grid.GetValueRowCol(11000, 1).isEmpty());
    EXPECT_EQ(grid.verticalHeader()->count(), 12000);
}

// The style draws a cell that shows something: a value, its own ground, the selection; an empty
// plain cell is left to the table's ground.
TEST(GridWnd, OnlyCellsThatShowSomethingAreDrawnByTheStyle) {
    // Counts each item cell the style is asked to draw.
    class CountingStyle : public QProxyStyle {
      public:
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override {
            if (element == CE_ItemViewItem) ++items;
            QProxyStyle::drawControl(element, option, painter, widget);
        }
        mutable int items = 0;
    };
    CGXGridWnd grid;
    // QWidget::setStyle does not take ownership, so the style is parented to the grid to die with
    // it.
    auto* style = new CountingStyle;
    style->setParent(&grid);
    grid.setStyle(style);
    grid.SetColCount(3);
    grid.SetRowCount(5);
    grid.resize(400, 300);
    grid.SetValueRange(1, 1, QStringLiteral("a"));
    grid.SetValueRange(2, 2, 3.5);
    const QColor ground(200, 30, 30);
    grid.SetStyleRange(CGXRange::cells(3, 3, 3, 3), CGXStyle().setInterior(ground));
    // Cell (4, 1) becomes current and is selected through its zero-based index (3, 0).
    grid.SetCurrentCell(4, 1);
    grid.selectionModel()->select(grid.model()->index(3, 0), QItemSelectionModel::ClearAndSelect);
    const QImage image = grid.grab().toImage();
    // Of the 15 cells, only (1, 1) text, (2, 2) number, (3, 3) ground and the selected (4, 1)
    // reach the style.
    EXPECT_EQ(style->items, 4) << "the text, the number, the ground and the selection";
    // grab() pictures the whole grid, so the viewport rect is shifted by the viewport's offset
    // inside the grid before the pixel is read.
    const QRect cell = grid.visualRect(grid.model()->index(2, 2))
                           .translated(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
    EXPECT_EQ(image.pixelColor(cell.center()), ground);
}

// A table filled again asks its headers for every section's size: a section is measured again
// only when what it shows changed (its text, the font), and takes its new size then.
TEST(GridWnd, HeadersMeasureASectionAgainOnlyWhenWhatItShowsChanged) {
    // Counts each header-section size the style is asked to compute.
    class CountingStyle : public QProxyStyle {
      public:
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override {
            if (type == CT_HeaderSection) ++measured;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
        mutable int measured = 0;
    };
    CGXGridWnd grid;
    auto* style = new CountingStyle;
    style->setParent(&grid);
    grid.horizontalHeader()->setStyle(style);
    grid.verticalHeader()->setStyle(style);
    grid.SetColCount(3);
    grid.SetRowCount(4);
    for (int c = 1; c <= 3; ++c) grid.SetValueRange(0, c, QString(QChar(u'A' + c - 1)));
    grid.resize(400, 300);
    grid.show();
    // Runs one change inside a lock, lets queued work finish, then returns the size hints of both
    // headers.
    const auto fillAgain = [&grid](const std::function<void()>& change) {
        grid.LockUpdate(true);
        change();
        grid.LockUpdate(false);
        QCoreApplication::processEvents();
        return std::pair(grid.horizontalHeader()->sizeHint(), grid.verticalHeader()->sizeHint());
    };
    // The first fill gives the baseline sizes.
    const auto [titles, rows] = fillAgain([] {});

    style->measured = 0;
    EXPECT_EQ(fillAgain([] {}), std::pair(titles, rows));
    EXPECT_EQ(style->measured, 0) << "the same titles and row headers";

    const auto [twoLines, sameRows] =
        fillAgain([&grid] { grid.SetValueRange(0, 2, QStringLiteral("Two\nlines")); });
    EXPECT_GT(twoLines.height(), titles.height()) << "a title of two lines";
    EXPECT_EQ(sameRows, rows);
    EXPECT_GT(style->measured, 0);

    const auto [sameTitles, wider] =
        fillAgain([&grid] { grid.SetValueRange(3, 0, QStringLiteral("a long row header")); });
    EXPECT_EQ(sameTitles, twoLines);
    EXPECT_GT(wider.width(), rows.width()) << "a longer row header";

    // Only the title header's font doubles, so only the title sizes may change.
    QFont larger = grid.horizontalHeader()->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    grid.horizontalHeader()->setFont(larger);
    const auto [largerTitles, rowsAsBefore] = fillAgain([] {});
    EXPECT_GT(largerTitles.height(), twoLines.height()) << "a larger font";
    EXPECT_EQ(rowsAsBefore, wider);
}

// Inside the lock, 4000 values and the size changes reach views as one modelReset and no
// dataChanged.
TEST(GridWnd, LockedFillAnnouncesOneReset) {
    CGXGridWnd grid;
    QSignalSpy resets(grid.GetModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid.GetModel(), &QAbstractItemModel::dataChanged);
    grid.LockUpdate(true);
    grid.SetColCount(4);
    grid.SetRowCount(1000);
    for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 4; ++c) grid.SetValueRange(r, c, double(r * c));
    grid.LockUpdate(false);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    // Cell (1000, 4) held 1000 * 4.
    EXPECT_EQ(grid.GetValueRowCol(1000, 4), QStringLiteral("4000"));
}

// A click needs press and release on the same cell, while a press is reported on its own through
// OnLButtonDownRowCol.
TEST(GridWnd, ClickIsPressAndReleaseOnOneCell) {
    RecordingGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(3);
    grid.SetRowCount(5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(grid, 2, 3));
    ASSERT_EQ(grid.clicks.size(), 1u);
    EXPECT_EQ(grid.clicks[0].row, 2);
    EXPECT_EQ(grid.clicks[0].col, 3);
    ASSERT_EQ(grid.downs.size(), 1u);
    // Press on one cell, release on another: no click.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(grid, 1, 1));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(grid, 4, 2));
    EXPECT_EQ(grid.clicks.size(), 1u);
}

// Header section 1, zero-based, is grid column 2; a click 5 pixels inside it is reported as row 0,
// column 2.
TEST(GridWnd, TitleClickReportsRowZero) {
    RecordingGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(3);
    grid.SetRowCount(5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    const QPoint p(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(grid.clicks.size(), 1u);
    EXPECT_EQ(grid.clicks[0].row, 0);
    EXPECT_EQ(grid.clicks[0].col, 2);
}

// A right click posts WM_CONTEXTMENU to the parent with the grid as wParam and the global point
// packed into lParam, x in the low 16 bits and y in the high 16.
TEST(GridWnd, RightClickPostsContextMenuToTheParent) {
    QWidget holder;
    holder.resize(400, 300);
    RecordingGrid grid(&holder);
    grid.resize(400, 300);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    zartest::MessageTrap trap(&holder, {WM_CONTEXTMENU});
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, cellCenter(grid, 1, 1));
    QCoreApplication::processEvents();
    const auto& got = trap.caught();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(&grid));
    const QPoint global = grid.viewport()->mapToGlobal(cellCenter(grid, 1, 1));
    // Both sides are masked to 16 bits since lParam keeps only that much of each coordinate.
    EXPECT_EQ(got[0].lParam & 0xFFFF, global.x() & 0xFFFF);
    EXPECT_EQ((got[0].lParam >> 16) & 0xFFFF, global.y() & 0xFFFF);
}

// StoreEditedText validates an entry, and on success stores it and calls OnModifyCell.
TEST(GridWnd, EditsGoThroughValidation) {
    zartest::MessageBoxCapture boxes;
    RecordingGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    EXPECT_TRUE(grid.StoreEditedText(1, 1, QStringLiteral("MKA")));
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QStringLiteral("MKA"));
    ASSERT_EQ(grid.modified.size(), 1u);
    grid.refuse = true;
    // Refused: false is returned, the value emptied by OnValidateCell remains, the warning appears
    // as a message box, and OnModifyCell is not called.
    EXPECT_FALSE(grid.StoreEditedText(1, 1, QStringLiteral("MJ")));
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QString()) << "the replacement value stays";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please enter only amino acid residues")});
    EXPECT_EQ(grid.modified.size(), 1u);
    // A column with a title names the field in the warning, as a dialog names its fields.
    boxes.clear();
    // With a title on column 1, the warning gains that title and a colon in front.
    grid.SetValueRange(0, 1, QStringLiteral("Cleave At"));
    EXPECT_FALSE(grid.StoreEditedText(1, 1, QStringLiteral("MJ")));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Cleave At: Please enter only amino acid residues")});
}

// A Number column accepts only text that parses whole to a finite double: 12abc stops partway, and
// inf, nan and 1e999, which overflows a double, are not finite.
TEST(GridWnd, NumberCellsRefuseNonFiniteAndTextEntries) {
    zartest::MessageBoxCapture boxes;
    CGXGridWnd grid;
    grid.SetColCount(1);
    grid.SetRowCount(1);
    grid.SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setValueType(GridValueType::Number));
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"12", true},   {"1e3", true},  {"-0.5", true}, {"12abc", false},
                 {"abc", false}, {"inf", false}, {"nan", false}, {"1e999", false}};
    for (const Case& c : cases) {
        // Each case starts from 7.0, so an empty cell afterwards shows a refusal emptied it.
        grid.SetValueRange(1, 1, 7.0);
        EXPECT_EQ(grid.StoreEditedText(1, 1, QString::fromLatin1(c.text)), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(grid.GetModel()->IsNumber(1, 1)) << c.text;
        } else {
            EXPECT_TRUE(grid.GetModel()->IsEmpty(1, 1))
                << c.text << ": a bad entry leaves the cell empty";
        }
    }
}

// The model's editable flag follows CanEditCell and then a read-only style; a read-only cell in
// editable column 1 loses the flag.
TEST(GridWnd, MayEditDecidesTheEditableFlag) {
    RecordingGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(1);
    EXPECT_TRUE(grid.GetModel()->flags(grid.GetModel()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.GetModel()->flags(grid.GetModel()->index(0, 1)) & Qt::ItemIsEditable);
    grid.SetStyleRange(CGXRange::cell(1, 1), CGXStyle().setReadOnly(true));
    EXPECT_FALSE(grid.GetModel()->flags(grid.GetModel()->index(0, 0)) & Qt::ItemIsEditable);
}

// Opens the editor on zero-based index (1, 0), grid cell (2, 1), and commits it with Return, so
// the entry takes the same validation and OnModifyCell path as StoreEditedText.
TEST(GridWnd, TypingIntoACellUsesTheEditPath) {
    zartest::MessageBoxCapture boxes;
    RecordingGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SetCurrentCell(2, 1);
    grid.edit(grid.GetModel()->index(1, 0));
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("PEPTIDE"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on a queued call
    EXPECT_EQ(grid.GetValueRowCol(2, 1), QStringLiteral("PEPTIDE"));
    ASSERT_EQ(grid.modified.size(), 1u);
    // The hook receives the one-based row 2, not model row 1.
    EXPECT_EQ(grid.modified[0].row, 2);
}

// Title cells 2 and 3 are covered as one, and cell (1, 1) covers rows 1 and 2 of column 1, which
// the view reports as a span of 2 on zero-based (0, 0).
TEST(GridWnd, SpanInTheTitleRowDrawsOneCell) {
    CGXGridWnd grid;
    grid.resize(500, 200);
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.SetValueRange(0, 2, QStringLiteral("Spanning title"));
    grid.SetCoveredCellsRowCol(0, 2, 0, 3);
    grid.SetValueRange(1, 1, QStringLiteral("a"));
    grid.SetCoveredCellsRowCol(1, 1, 2, 1);
    ASSERT_NE(grid.GetModel()->CoveredCellAt(0, 3), nullptr);
    // A covered cell points back at the cell that covers it, here by its left column 2.
    EXPECT_EQ(grid.GetModel()->CoveredCellAt(0, 3)->left, 2);
    EXPECT_EQ(grid.rowSpan(0, 0), 2);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.grab().toImage();
    QTemporaryDir dir;
    EXPECT_TRUE(shot.save(dir.filePath(QStringLiteral("span.png"))));
    // No section line is drawn between the two spanned title sections.
    QHeaderView* h = grid.horizontalHeader();
    // The x of the boundary between the two covered titles in the grabbed image: zero-based
    // section 2 starts grid column 3, offset by the row header and the frame.
    const int boundary =
        h->sectionViewportPosition(2) + grid.verticalHeader()->width() + grid.frameWidth();
    const int y = h->height() / 2 + grid.frameWidth();
    const QColor left = shot.pixelColor(boundary - 3, y + 6);
    const QColor at = shot.pixelColor(boundary - 1, y + 6);
    // Pixels just left of the boundary and right at it match, so no section line runs between the
    // two.
    EXPECT_EQ(left, at);
}

// With every cell selected, Delete empties only those CanEditCell allows, here column 1.
TEST(GridWnd, DeleteKeyClearsEditableSelectedCells) {
    RecordingGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetValueRange(1, 1, QStringLiteral("a"));
    grid.SetValueRange(1, 2, QStringLiteral("b"));
    grid.selectAll();
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), QString());
    EXPECT_EQ(grid.GetValueRowCol(1, 2), QStringLiteral("b")) << "column 2 may not be edited";
}

// Print lays the 200 rows of the table out on pages of a PDF printer; at least two pages must come
// out.
TEST(GridWnd, PrintsEveryRowOnPages) {
    CGXGridWnd grid;
    grid.SetColCount(3);
    grid.SetRowCount(200);
    for (int r = 1; r <= 200; ++r) grid.SetValueRange(r, 1, QString::number(r));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    grid.Print(&printer, QStringLiteral("Summary"));
    EXPECT_GE(zartest::PdfPageCount(dir.filePath(QStringLiteral("grid.pdf"))), 2)
        << "200 rows take more than one page";
}

// Fills 100,000 rows under one lock, then scrolls to the end: row 100000 with 0.5 per row reads
// 50000 with four decimals, and the bottom row of the viewport is zero-based 99999, the last.
TEST(GridWnd, HundredThousandRowsFillShowAndScroll) {
    CGXGridWnd grid;
    grid.resize(900, 500);
    grid.LockUpdate(true);
    grid.SetColCount(14);
    grid.SetRowCount(100000);
    for (int c = 1; c <= 14; ++c) grid.SetValueRange(0, c, QStringLiteral("Column %1").arg(c));
    grid.SetStyleRange(CGXRange::cols(2, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 4));
    for (int r = 1; r <= 100000; ++r) {
        grid.SetValueRange(r, 1, QString::number(r));
        grid.SetValueRange(r, 2, r * 0.5);
    }
    grid.LockUpdate(false);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    zartest::KeepPicture(grid, QStringLiteral("grid-hundred-thousand-rows"));
    EXPECT_EQ(grid.GetDisplayTextRowCol(100000, 2), QStringLiteral("50000.0000"));
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 2), 99999) << "the last row is in view";
}

// Row headers of five digits are not cut when the rows that hold them stand in the middle of a
// long table: the header measures only its first and last rows by itself.
TEST(GridWnd, RowHeadersFitTheWidestNumberWherever) {
    // Rows 1001 to 2000 hold 11435 to 12434, five digits, while every other row holds r % 900,
    // three digits at most; the first and last rows, 1 and 300, set the header's own width.
    CGXGridWnd grid;
    grid.resize(600, 400);
    grid.LockUpdate(true);
    grid.SetColCount(1);
    grid.SetRowCount(3000);
    for (int r = 1; r <= 3000; ++r)
        grid.SetValueRange(r, 0, QString::number(r > 1000 && r <= 2000 ? 10434 + r : r % 900));
    grid.LockUpdate(false);
    grid.show();
    QCoreApplication::processEvents();
    // A five-digit number is wider than the header the first and last rows give, so the middle
    // rows would be cut.
    const int needed = grid.verticalHeader()->fontMetrics().horizontalAdvance("11434");
    EXPECT_LT(grid.verticalHeader()->width(), needed) << "the header alone cuts them";
    // Fitting the header to the widest number, 12434, makes room for all five digits.
    grid.FitRowHeaderTo(QStringLiteral("12434"));
    QCoreApplication::processEvents();
    EXPECT_GT(grid.verticalHeader()->width(), needed);
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Counts paint events and returns false, so the widget still paints.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

// A list filled row by row with its row headers hidden (the Dta files, 137,000 rows while a
// results folder is read): row headers of rows out of sight repaint nothing; shown, the header
// shows them.
TEST(GridWnd, HiddenRowHeadersOutOfSightRepaintNothing) {
    // In a 400 pixel view of 100,000 rows, rows 1000 to 1099 lie far below sight.
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(100000);
    grid.verticalHeader()->hide();
    grid.resize(300, 400);
    grid.show();
    QCoreApplication::processEvents();
    PaintCounter table;
    PaintCounter titles;
    grid.viewport()->installEventFilter(&table);
    grid.horizontalHeader()->viewport()->installEventFilter(&titles);
    // Each write is followed by processEvents so any repaint it would cause is counted.
    for (int r = 1000; r < 1100; ++r) {
        grid.SetValueRange(r, 0, QStringLiteral("file.%1.out").arg(r));
        grid.SetValueRange(r, 1, QStringLiteral("%1, +2").arg(r));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(table.paints, 0);
    EXPECT_EQ(titles.paints, 0);
    EXPECT_EQ(grid.GetValueRowCol(1050, 0), QStringLiteral("file.1050.out"));
    // A row in sight repaints; a title repaints the titles.
    grid.SetValueRange(2, 1, QStringLiteral("2, +2"));
    grid.SetValueRange(0, 1, QStringLiteral("Scans"));
    QCoreApplication::processEvents();
    EXPECT_GT(table.paints, 0);
    EXPECT_GT(titles.paints, 0);
    // Shown again, the row header shows the texts written while it was hidden.
    grid.SetValueRange(3, 0, QStringLiteral("file.3.out"));
    grid.verticalHeader()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.verticalHeader()->model()->headerData(2, Qt::Vertical).toString(),
              QStringLiteral("file.3.out"));
    EXPECT_GT(grid.verticalHeader()->width(), 0);
}

namespace {

// Rows of numbers that note which cells a view asked for: the cells it paints, and its row
// headers' texts (column 0).
class AskedRows final : public CGXRowSource {
  public:
    // Column 0 gives 10 * row as the row header text, other columns give row + col.
    explicit AskedRows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    CGXCellValue Cell(int row, int col) const override {
        // Cell is const, so asked is mutable to record each request.
        asked.insert({row, col});
        if (col == 0) return CGXCellValue::Text(QString::number(10 * row));
        return CGXCellValue::Number(row + col);
    }
    mutable std::set<std::pair<int, int>> asked;

  private:
    int rows_;
};

// A result table's fill: the table laid out again for the rows kept, its rows a source of
// their own, all inside one lock, then its row headers fitted to the widest number.
std::shared_ptr<AskedRows> FillKeptRows(CGXGridWnd& grid, int kept) {
    // Lock, row count, then column count, clear cells of rows 1 to kept in columns 0 to 14, clear
    // styles, write titles and hand rows to the source, all as one reset; the header is fitted
    // after the unlock.
    grid.LockUpdate(true);
    grid.SetRowCount(kept);
    grid.SetColCount(14);
    grid.ClearCells(CGXRange::cells(1, 0, kept, 14));
    grid.GetModel()->ClearStyles();
    for (int c = 1; c <= 14; ++c) grid.SetValueRange(0, c, QStringLiteral("C%1").arg(c));
    auto rows = std::make_shared<AskedRows>(kept);
    grid.GetModel()->SetRowSource(rows);
    grid.LockUpdate(false);
    // The last row's header, 10 * kept, is the widest, so fitting to it fits them all.
    grid.FitRowHeaderTo(QString::number(10 * kept));
    return rows;
}

}  // namespace

// A table of 68,964 rows cut to 2,552 gives their memory back, and shows every row it holds at
// once: the rows in sight painted, each with its number.
TEST(GridWnd, ATableCutToAQuarterShowsEveryRowItHoldsNumbered) {
    QWidget window;
    window.resize(900, 600);
    CGXGridWnd grid(&window);
    grid.setGeometry(0, 0, 900, 600);
    // The first fill, 68,964 rows, before the window is shown.
    FillKeptRows(grid, 68964);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QHeaderView* before = grid.verticalHeader();
    // Cutting to 2,552 rows must replace the long table's row header.
    const std::shared_ptr<AskedRows> rows = FillKeptRows(grid, 2552);
    QCoreApplication::processEvents();
    ASSERT_NE(grid.verticalHeader(), before) << "the long table's row header went";
    const QHeaderView& header = *grid.verticalHeader();
    EXPECT_EQ(header.count(), 2552);
    // The new header sits level with the viewport and is as tall, so its sections line up with the
    // rows beside them.
    EXPECT_EQ(header.geometry().top(), grid.viewport()->geometry().top());
    EXPECT_EQ(header.height(), grid.viewport()->height());
    // Only requests from the repaints below are recorded.
    rows->asked.clear();
    zartest::KeepPicture(grid, QStringLiteral("grid-cut-to-a-quarter"));
    grid.viewport()->repaint();
    header.viewport()->repaint();
    // Rows fully in sight: viewport height over the default section size; more than 10 keeps the
    // check meaningful.
    const int inSight = grid.viewport()->height() / header.defaultSectionSize();
    ASSERT_GT(inSight, 10);
    for (int row = 1; row <= inSight; ++row) {
        // Each row in sight must have had column 1 read for the table and column 0 read for its
        // header.
        EXPECT_TRUE(rows->asked.contains({row, 1})) << "row " << row << " painted";
        EXPECT_TRUE(rows->asked.contains({row, 0})) << "row " << row << " numbered";
    }
}
