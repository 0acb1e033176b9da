// The "Dta files" page: its rows, and a results folder read while the page fills.

#include "app/infobar/ResizableSheet.h"
#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/DtaListRows.h"
#include "document/OutFileFormat.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "platform/com/ComRegistry.h"
#include "platform/messages/Messages.h"
#include "platform/registry/RegKey.h"
#include "resultviews/views/DisplayOutFileDlg.h"
#include "resultviews/views/RegisterResultViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;
using namespace infobartest;

// The cases fix both functions' rules. ScanText reads a name as base.first.last.charge with an
// optional extension and shows "first - last, +charge", or "first, +charge" when the two scans
// match; a name of any other form shows itself. OutputName drops every blank, takes off a trailing
// ".out", then a trailing ".dta" or a final lone dot, and adds ".out": "a b.c.dta.out" becomes
// "ab.c.out", while "notes.txt" keeps its ".txt" and gains ".out".
TEST(DtaListPageText, ScanTextAndOutputName) {
    // Each number must fit an int: -2147483648 is read, while -2147483649, 2147483648 and
    // 99999999999 leave the name whole. A blank after a number ("1204 .1210"), a lone sign, a
    // letter, or only two numbers ("s.5.5") do too. Leading zeros drop, so "0100" shows as 100.
    struct Case {
        const char* name;
        const char* scans;
        const char* output;
    } cases[] = {
        {"sample.1204.1210.2.dta", "1204 - 1210, +2", "sample.1204.1210.2.out"},
        {"sample.1204.1204.2.dta", "1204, +2", "sample.1204.1204.2.out"},
        {"demo.0100.0100.3.out", "100, +3", "demo.0100.0100.3.out"},
        {"sample.1204.1210.2", "1204 - 1210, +2", "sample.1204.1210.2.out"},
        {"sample.1204.1210.2.", "1204 - 1210, +2", "sample.1204.1210.2.out"},
        {"my sample. 1204.1210.2.dta", "1204 - 1210, +2", "mysample.1204.1210.2.out"},
        {"my sample.1204 .1210.2.dta", "my sample.1204 .1210.2.dta", "mysample.1204.1210.2.out"},
        // Names without a scan range and charge show themselves.
        {"notes.txt", "notes.txt", "notes.txt.out"},
        {"sample", "sample", "sample.out"},
        {"sample.12.x.2.dta", "sample.12.x.2.dta", "sample.12.x.2.out"},
        {"sample.99999999999.1.2.dta", "sample.99999999999.1.2.dta", "sample.99999999999.1.2.out"},
        // Each number read as the C library reads one: blanks, a sign, digits.
        {"s.\t7.+8.-1.dta", "7 - 8, +-1", "s.\t7.+8.-1.out"},
        {"s.-2147483648.-2147483648.2.dta", "-2147483648, +2", "s.-2147483648.-2147483648.2.out"},
        {"s.-2147483649.1.2.dta", "s.-2147483649.1.2.dta", "s.-2147483649.1.2.out"},
        {"s.2147483648.1.2.dta", "s.2147483648.1.2.dta", "s.2147483648.1.2.out"},
        {"s.+.1.2.dta", "s.+.1.2.dta", "s.+.1.2.out"},
        {"s.5.5", "s.5.5", "s.5.5.out"},
        {"a b.c.dta.out", "a b.c.dta.out", "ab.c.out"},
    };
    // The name is streamed so that a failure says which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(CDtaListPage::ScanText(QString::fromLatin1(c.name)), QString::fromLatin1(c.scans))
            << c.name;
        EXPECT_EQ(CDtaListPage::OutputName(QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.output))
            << c.name;
    }
}

namespace {

// Members are built in declaration order, so the config folder and the message-box capture are in
// place before the frame is made. The frame is destroyed first when a test ends.
class DtaListPageTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    FrameWithBar f_;
    CDtaListPage& page() { return f_.bar().DtaListPage(); }
    CDtaListGrid& grid() { return *page().Grid(); }
};

}  // namespace

// The list starts 500 rows long. Writing past its end grows it to the next multiple of 10 at or
// above that row: 523 gives 530 and 587 gives 590. Rows 0 and -3 leave the length as it was.
TEST_F(DtaListPageTest, RowsBeyondTheListGrowItUntilTheyExist) {
    ASSERT_EQ(grid().GetRowCount(), 500);
    page().SetEntry(523, QStringLiteral("a.5.6.2.dta"));
    EXPECT_EQ(grid().GetRowCount(), 530) << "whole steps of 10 rows";
    EXPECT_EQ(page().RowCount(), 530);
    EXPECT_EQ(grid().GetValueRowCol(523, 1), QStringLiteral("5 - 6, +2"));
    page().SetTime(587, 12.0);
    EXPECT_EQ(grid().GetRowCount(), 590);
    EXPECT_EQ(grid().GetDisplayTextRowCol(587, 2), QStringLiteral("12"));
    // The new rows' times are right-aligned like the others.
    EXPECT_EQ(grid().GetStyleRowCol(587, 2).alignment.value_or(Qt::AlignLeft) & Qt::AlignRight,
              Qt::AlignRight);
    page().SetEntry(0, QStringLiteral("a.1.1.1.dta"));
    page().SetTime(-3, 5.0);
    EXPECT_EQ(grid().GetRowCount(), 590);
}

// Seconds show as whole numbers with no limit at the 16-bit bounds: 32767, 32768, 65535 and 100000
// all show in full. Each case takes the next row, starting from 1.
TEST_F(DtaListPageTest, TimesAreShownWhole) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {{0, "0"},         {7, "7"},         {32767, "32767"},
                 {32768, "32768"}, {65535, "65535"}, {100000, "100000"}};
    int row = 1;
    for (const auto& c : cases) {
        page().SetTime(row, c.seconds);
        EXPECT_EQ(grid().GetDisplayTextRowCol(row, 2), QString::fromLatin1(c.shown)) << c.seconds;
        ++row;
    }
}

// A small count clears the rows but keeps 500 of them: 20 gives 500 and empties row 3. A larger
// count makes exactly that many rows, so 800 gives 800, not rounded to a step of 10.
TEST_F(DtaListPageTest, CountClearsAndGrows) {
    page().SetEntry(3, QStringLiteral("a.3.3.2.dta"));
    page().SetCount(20);
    EXPECT_EQ(grid().GetRowCount(), 500);
    EXPECT_TRUE(grid().GetValueRowCol(3, 0).isEmpty());
    page().SetCount(800);
    EXPECT_EQ(grid().GetRowCount(), 800);
}

// Results A then B: the list shows B's files and no row of A's longer list; a run that starts
// (its list cleared) starts from a fresh list's length.
TEST_F(DtaListPageTest, AListShowsOnlyTheFilesOfTheLatestResults) {
    // Sizes the list to `files` rows and fills each one. Row N is named a.N.N.2.dta, so its scan
    // text is "N, +2".
    const auto list = [this](int files) {
        page().SetCount(files);
        for (int row = 1; row <= files; ++row) {
            page().SetEntry(row, QStringLiteral("a.%1.%1.2.dta").arg(row));
            page().SetTime(row, 1.0);
        }
    };
    list(1011);
    ASSERT_EQ(grid().GetRowCount(), 1011);
    // Shrinking from 1011 to 911 cuts rows off, so none of the longer list's last 100 rows stays.
    // Row 911 keeps its own text.
    list(911);
    EXPECT_EQ(grid().GetRowCount(), 911);
    EXPECT_EQ(page().RowCount(), 911);
    EXPECT_EQ(grid().GetValueRowCol(911, 1), QStringLiteral("911, +2"));
    list(1011);
    // Clearing after a 1011-row list takes it back to kInitialRows and empties even row 1.
    page().ClearList();
    EXPECT_EQ(grid().GetRowCount(), CDtaListPage::kInitialRows);
    EXPECT_TRUE(grid().GetValueRowCol(1, 1).isEmpty());
}

TEST_F(DtaListPageTest, ARefreshTakesALongListBackToItsFirstLength) {
    // File > New after a large search: the list is empty again and as long as at the start.
    page().SetCount(20000);
    page().SetEntry(19999, QStringLiteral("a.7.7.2.dta"));
    ASSERT_EQ(grid().GetRowCount(), 20000);
    // The bar's Reset takes the 20000 rows back to kInitialRows in three places: the grid, the
    // page's own count and the model's cell room, which is one more than the rows.
    f_.bar().Reset();
    EXPECT_EQ(grid().GetRowCount(), CDtaListPage::kInitialRows);
    EXPECT_EQ(page().RowCount(), CDtaListPage::kInitialRows);
    EXPECT_EQ(grid().GetModel()->CellRoom(), CDtaListPage::kInitialRows + 1u);
    // It grows again for the next results.
    page().SetEntry(523, QStringLiteral("a.5.6.2.dta"));
    EXPECT_EQ(grid().GetRowCount(), 530);
    EXPECT_EQ(grid().GetValueRowCol(523, 1), QStringLiteral("5 - 6, +2"));
}

namespace {

// Every cell of the list, its row count first.
QStringList DtaListCells(CDtaListGrid& grid) {
    // The row count leads, so lists of different lengths differ even where their rows match.
    // Columns run from 0 through GetColCount inclusive, and row 0, the titles, is left out.
    QStringList cells{QString::number(grid.GetRowCount())};
    for (int row = 1; row <= grid.GetRowCount(); ++row)
        for (int col = 0; col <= grid.GetColCount(); ++col)
            cells << grid.GetDisplayTextRowCol(row, col);
    return cells;
}

}  // namespace

// Each case fills rows one by one, snapshots every cell, clears, then writes the same rows as one
// batch and expects the same cells. {498, 25} ends on row 522, so the batch must grow the list to
// 530 as single rows do. {700, 1} starts beyond the end, and {1, 0} is empty. Times of 1.75 × i
// check fractional seconds.
TEST_F(DtaListPageTest, ABatchShowsWhatItsRowsShowOneByOne) {
    const QStringList names{QStringLiteral("a.5.6.2.dta"), QStringLiteral("b.7.7.3.out"),
                            QStringLiteral("notes.txt"), QStringLiteral("my sample. 9.10.1.dta"),
                            QStringLiteral("s.-2147483649.1.2.dta")};
    const struct {
        int firstRow;
        int rows;
    } cases[] = {{1, 5}, {498, 25}, {700, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRow);
        // SetCount(0) clears the list and gives it the first length, 500 rows, so every case
        // starts alike.
        page().SetCount(0);
        DtaListRows batch;
        batch.firstRow = c.firstRow;
        for (int i = 0; i < c.rows; ++i) {
            const QString& name = names[i % names.size()];
            const double seconds = 1.75 * i;
            page().SetEntry(c.firstRow + i, name);
            page().SetTime(c.firstRow + i, seconds);
            batch.rows.push_back(MakeDtaListRow(name, seconds));
        }
        const QStringList oneByOne = DtaListCells(grid());
        page().SetCount(0);
        page().SetEntries(batch);
        EXPECT_EQ(DtaListCells(grid()), oneByOne);
    }
    // A batch that starts on no row of a list is dropped, as its rows one by one are.
    page().SetCount(0);
    const QStringList empty = DtaListCells(grid());
    for (int first : {0, -4}) {
        DtaListRows batch;
        batch.firstRow = first;
        batch.rows.push_back(MakeDtaListRow(names[0], 3));
        page().SetEntries(batch);
        EXPECT_EQ(DtaListCells(grid()), empty) << first;
    }
}

TEST_F(DtaListPageTest, ClicksOutsideATimedScanCellOpenNothing) {
    page().SetEntry(1, QStringLiteral("a.3.3.2.dta"));  // no time: the click does nothing
    page().SetEntry(2, QStringLiteral("a.4.4.2.dta"));
    page().SetTime(2, 3);
    // Model indexes are one less than the grid's row and column, so grid column 1, the scans, is
    // model column 0. std::max keeps the scroll target valid for row 0. processEvents lets the
    // click be handled before the check.
    const auto click = [&](int row, int col) {
        grid().scrollTo(grid().GetModel()->index(std::max(row, 1) - 1, col - 1));
        const QRect cell = grid().visualRect(grid().GetModel()->index(row - 1, col - 1));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    };
    click(1, 1);
    click(2, 2);
    EXPECT_EQ(f_.frame().OutFileDialog(), nullptr);
    // Without results there is no folder to open from.
    click(2, 1);
    EXPECT_EQ(f_.frame().OutFileDialog(), nullptr);
}

TEST_F(DtaListPageTest, ARealResultsFolderFillsTheListInOrderAndAClickShowsTheOutFile) {
#ifdef ZAR_PLOT_LIBRARY
    // The results window shows its plots when a test before this one registered its panes: the
    // plotting server is there for them, whatever ran before.
    ResetRegistryCache();
    // The registry cache is reset and the plotting library registered afresh; the call must return
    // S_OK.
    ASSERT_EQ(RegisterServerLibrary(QFileInfo(QStringLiteral(ZAR_PLOT_LIBRARY)).absoluteFilePath(),
                                    false),
              S_OK);
#endif
    QString error;
    const QString demo = DemoFolder(&error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    ASSERT_TRUE(f_.doc().OnOpenDocument(demo + QStringLiteral("/demo.mzML")));
    const QString results = demo + QStringLiteral("/results");
    ASSERT_TRUE(OpenSorvexResults(f_.frame(), results));
    // Rows arrive while the folder is read.
    ASSERT_TRUE(WaitFor([&] { return !grid().GetValueRowCol(1, 0).isEmpty(); }));
    // The load must then end. processEvents handles the events still queued before any cell is
    // read.
    ASSERT_TRUE(WaitFor([&] { return !f_.frame().IsLoadingResults(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();

    // QDir::Name sorts the names into the order the rows must follow. More than 20 files keep the
    // check from resting on a few rows.
    const QStringList files =
        QDir(results).entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 20);
    for (int i = 0; i < files.size(); ++i) {
        const int row = i + 1;
        ASSERT_EQ(grid().GetValueRowCol(row, 0), files[i]) << row;
        EXPECT_EQ(grid().GetValueRowCol(row, 1), CDtaListPage::ScanText(files[i])) << row;
        // The time the file gives on its sixth line.
        QFile file(QDir(results).filePath(files[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The cell must equal SearchTimeFromLine's value as QString::number writes it. A file with
        // fewer than six lines fails the test.
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GT(lines.size(), 5);
        EXPECT_EQ(grid().GetValueRowCol(row, 2),
                  QString::number(SearchTimeFromLine(QString::fromLatin1(lines[5]))))
            << row;
    }
    // The row after the last file must be empty, so nothing stale follows the list.
    EXPECT_TRUE(grid().GetValueRowCol(files.size() + 1, 0).isEmpty());
    // The page's static results folder must be the one the document's Sorvex results read from.
    EXPECT_EQ(CDtaListPage::CurrentResultsFolder(), f_.doc().GetSorvexResults()->GetDirectory());

    // A click on a scan cell shows that spectrum's output file.
    const int row = 5;
    grid().scrollTo(grid().GetModel()->index(row - 1, 0));
    const QRect cell = grid().visualRect(grid().GetModel()->index(row - 1, 0));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    CDisplayOutFileDlg* dialog = f_.frame().OutFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FileName(), files[row - 1]);
    QFile out(QDir(results).filePath(files[row - 1]));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString firstLine = QString::fromLatin1(out.readLine()).trimmed();
    EXPECT_TRUE(dialog->Text().startsWith(firstLine)) << dialog->Text().left(80).toStdString();
    // The one dialog shows the next file asked for.
    const QRect next = grid().visualRect(grid().GetModel()->index(row, 0));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, next.center());
    EXPECT_EQ(f_.frame().OutFileDialog(), dialog);
    EXPECT_EQ(dialog->FileName(), files[row]);

    zartest::KeepPicture(f_.frame(), QStringLiteral("dta-files"));
    zartest::KeepPicture(*dialog, QStringLiteral("out-dialog"));
}
