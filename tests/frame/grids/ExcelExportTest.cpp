/*
 * Checks the export of a result grid to an xlsx workbook from end to end. GridExportLines,
 * GridExportValue and GridExportCellFormat turn the grid into the texts and cell formats that are
 * written. ExcelOutputPath, ExcelSheetName and MakeExcelSheetName choose the file and the sheet.
 * ExportToExcel runs the whole export: a worker writes through a temporary copy in the folder
 * ExportTempFolder sets up, and a long export shows a progress dialog. Each test creates its
 * temporary folder and its captures of message boxes and the desktop before it exports, then reads
 * the workbook back with ZipEntry, SheetCells and SheetNumberFormats. HeldExport holds the worker
 * until a condition the test sets is true, so a test can act on the window or the table while the
 * export runs.
 */
#include "frame/grids/ExcelExport.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/Numbers.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/excel/ExcelWorkbook.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/WorkProgressDlg.h"
#include "tests/frame/ExcelExportTestSupport.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/WorkbookSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zar;
using exporttest::ExportTempFolder;
using exporttest::FillLarge;
using exporttest::HeldExport;
using zartest::SheetCells;
using zartest::SheetNumberFormats;
using zartest::ZipEntry;

namespace {

// An export the user cancelled, or one that failed and said why.
bool IsCancelled(const Status& status) {
    // A cancel and a failure are both not ok; only the empty text marks the cancel.
    return !status.ok() && status.text.isEmpty();
}
bool IsFailure(const Status& status) {
    return !status.ok() && !status.text.isEmpty();
}

// Fills a grid of 4 columns and 3 rows, with titles in row 0. Row 1 holds a value equal to the one
// on its left, a line break and an RTF cell in a RichEdit column. Row 2 holds a double under a
// column format of two decimals and a percent text. Row 3 is left empty, and the export must still
// write it.
void fillSample(CGXGridWnd& grid) {
    grid.SetColCount(4);
    grid.SetRowCount(3);
    const char* titles[] = {"Scan", "Peptide", "Reference", "Sequence"};
    for (int c = 1; c <= 4; ++c) grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    grid.SetValueRange(1, 1, QStringLiteral("100"));
    grid.SetValueRange(1, 2, QStringLiteral("100"));  // repeats the cell before it
    grid.SetValueRange(1, 3, QStringLiteral("ALBU\nBOVIN"));
    // The residues as the Pepmap table writes them: rich text, a bonded cysteine in blue.
    grid.SetValueRange(
        1, 4,
        QStringLiteral(
            "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}MKW\\cf1 C\\cf0 TFISLL}"));
    // Stored as a double, not as text, so the export writes it as a number; the Fixed 2 format of
    // column 1 goes with it only as the cell's format.
    grid.SetValueRange(2, 1, 1234.5678);
    grid.SetValueRange(2, 2, QStringLiteral("50%"));
    grid.SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    // The RichEdit control is what makes the export take the letters of the RTF text in column 4.
    grid.SetStyleRange(CGXRange::cols(4, 4), CGXStyle().setControl(GridControl::RichEdit));
}

// The run file lies in a temporary folder, so a workbook that did get written would land there as
// "rA.xlsx".
TEST(ExcelExport, AFullTemporaryFolderFailsTheExport) {
    // The table fits QFile's buffer, so only the final flush meets the full disk.
    ExportTempFolder temp;
    QTemporaryDir runs;
    ExcelExportParams params;
    params.lines.push_back({QStringLiteral("Scan"), QStringLiteral("Peptide")});
    // 301 lines with the title line. The test's own comment says this fits QFile's buffer, so the
    // first write to meet the size limit is the final flush.
    for (int i = 0; i < 300; ++i)
        params.lines.push_back({QString::number(i), QStringLiteral("K.LVNEVTEFAK.T")});
    params.rawFilePath = runs.filePath(QStringLiteral("r.mzML"));
    params.templateName = QStringLiteral("a.xlt");
    params.reportName = QStringLiteral("A");
    // The thread proc runs under RunWithFileSizeLimit(1024). The lambda maps the outcome to a
    // code: 1 for ok, 0 for a failure whose text names the temporary file, 2 for any other
    // failure. Expecting 0 proves the full disk was reported, and reported as a temporary-file
    // failure.
    const int code = zartest::RunWithFileSizeLimit(1024, [&] {
        const Status status = ExcelExportThreadProc(&params);
        return status.ok() ? 1 : status.text.contains(QStringLiteral("temporary file")) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    // The run "r.mzML" and the report "A" give the name "rA.xlsx". It must not exist, not even in
    // part.
    EXPECT_FALSE(QFileInfo::exists(runs.filePath(QStringLiteral("rA.xlsx"))));
}

}  // namespace

// One line for each grid row, title row included, and each line has all four columns. Row 3 is
// empty but is still written, as a line of empty strings. The double 1234.5678 goes out as the
// grid holds it, not as its two-decimal display, and the line break in "ALBU\nBOVIN" becomes a
// blank.
TEST(ExcelExport, LinesHoldEveryColumnAndEveryValue) {
    CGXGridWnd grid;
    fillSample(grid);
    EXPECT_EQ(GridExportLines(grid), (std::vector<QStringList>{
                                         {"Scan", "Peptide", "Reference", "Sequence"},
                                         {"100", "100", "ALBU BOVIN", "MKWCTFISLL"},
                                         {"1234.5678", "50%", "", ""},
                                         {"", "", "", ""},
                                     }))
        << "a value that repeats the one on its left is data; rich text goes out as its letters; "
           "a number whole";
}

// Only cells that a merge covers go out empty. Three equal values that are not merged, row 3's
// 12s, all go out.
TEST(ExcelExport, OnlyCellsUnderAMergeAreBlank) {
    CGXGridWnd grid;
    grid.SetColCount(7);
    grid.SetRowCount(2);
    const char* titles[] = {"Reference", "", "", "Entries", "Score", "Hits", ""};
    for (int c = 1; c <= 7; ++c) grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    // Merges columns 1 to 3 of the title row; the titles of columns 2 and 3 are already empty.
    grid.SetCoveredCellsRowCol(0, 1, 0, 3);
    grid.SetCoveredCellsRowCol(0, 6, 0, 7);
    grid.SetValueRange(1, 1, QStringLiteral("sp|P02769|ALBU_BOVIN"));
    grid.SetValueRange(1, 2,
                       QStringLiteral("left over"));  // under the merge: not shown, not written
    // The merge is set after "left over" is written to (1, 2), so the cell holds a value but is
    // covered; the expected line has "" there.
    grid.SetCoveredCellsRowCol(1, 1, 1, 3);
    grid.SetValueRange(1, 4, QStringLiteral("3 7 : : 12 : : "));
    // The double 26.0 is expected as "26", with no trailing ".0".
    grid.SetValueRange(1, 5, 26.0);
    grid.SetValueRange(1, 6, QStringLiteral("2 0 1 0 0"));
    grid.SetCoveredCellsRowCol(1, 6, 1, 7);
    grid.SetValueRange(2, 1, 12.0);
    grid.SetValueRange(2, 2, 12.0);  // From and To of a one-residue peptide
    grid.SetValueRange(2, 3, 12.0);
    EXPECT_EQ(GridExportLines(grid),
              (std::vector<QStringList>{
                  {"Reference", "", "", "Entries", "Score", "Hits", ""},
                  {"sp|P02769|ALBU_BOVIN", "", "", "3 7 : : 12 : : ", "26", "2 0 1 0 0", ""},
                  {"12", "12", "12", "", "", "", ""},
              }));
}

TEST(ExcelExport, OutputPathBesideTheRunNeverOverwrites) {
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("sample1.raw"));
    // The name is the run's folder, the run's base name without its extension, the report name and
    // ".xlsx": "sample1.raw" with "Pepmap" gives "sample1Pepmap.xlsx".
    const QString first = ExcelOutputPath(raw, QStringLiteral("Pepmap"));
    EXPECT_EQ(first, dir.filePath(QStringLiteral("sample1Pepmap.xlsx")));
    // An empty file is enough to make the name taken.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = ExcelOutputPath(raw, QStringLiteral("Pepmap"));
    // When the plain name is taken, the export adds "_" and twelve digits before ".xlsx".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("sample1Pepmap_\\d{12}\\.xlsx$"))
                    .match(second)
                    .hasMatch())
        << second.toStdString();
    QFile(second).open(QIODevice::WriteOnly);
    const QString third = ExcelOutputPath(raw, QStringLiteral("Pepmap"));
    // The third call must find a name that neither of the first two files holds.
    EXPECT_NE(third, second);
    EXPECT_FALSE(QFileInfo::exists(third));
    // A Windows run path: the backslashes become slashes and the drive "D:" is dropped, giving
    // "/runs/sample1Pepmap.xlsx".
    EXPECT_EQ(ExcelOutputPath(QStringLiteral("D:\\runs\\sample1.raw"), QStringLiteral("Pepmap")),
              QStringLiteral("/runs/sample1Pepmap.xlsx"));
}

// Whatever stands at the name the export picks takes it: a link that leads nowhere (the workbook
// would land where it points, outside the run's folder), a named pipe (whose open would wait for
// a reader), a folder.
TEST(ExcelExport, AnythingAtTheChosenNameIsATakenName) {
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("sample1.raw"));
    const QString name = dir.filePath(QStringLiteral("sample1Pepmap.xlsx"));
    const QString outside = dir.filePath(QStringLiteral("outside/planted.xlsx"));
    const struct {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to nothing", [&] { return QFile::link(outside, name); }},
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }},
        {"a folder", [&] { return QDir().mkdir(name); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case puts a different kind of entry at the plain name before the export chooses a
        // name.
        ASSERT_TRUE(c.plant());
        const QString chosen = ExcelOutputPath(raw, QStringLiteral("Pepmap"));
        // The export must pass over the planted name and choose a suffixed name in the same
        // folder.
        EXPECT_NE(chosen, name);
        EXPECT_TRUE(chosen.startsWith(dir.filePath(QStringLiteral("sample1Pepmap_"))))
            << chosen.toStdString();
        // unlink removes the link and the pipe, and rmdir removes the folder, so the next case
        // starts with the name free.
        ASSERT_TRUE(::unlink(QFile::encodeName(name).constData()) == 0 || QDir().rmdir(name));
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
}

// MakeExcelSheetName turns each character the test lists into "_". For example, "C:\runs\a.raw"
// becomes "C__runs_a.raw": the colon and both backslashes are replaced.
TEST(ExcelExport, SheetNamesExcelAccepts) {
    EXPECT_EQ(MakeExcelSheetName(QStringLiteral("C:\\runs\\a.raw")),
              QStringLiteral("C__runs_a.raw"));
    EXPECT_EQ(MakeExcelSheetName(QStringLiteral("x*y?z'[1]")), QStringLiteral("x_y_z__1_"));
    // A long path is cut to 31 characters by keeping its end, so the file name survives and the
    // folders are dropped.
    EXPECT_EQ(MakeExcelSheetName(QStringLiteral("/very/long/folder/name/of/a/run/sample_0001.mzML"))
                  .size(),
              31);
    EXPECT_TRUE(
        MakeExcelSheetName(QStringLiteral("/very/long/folder/name/of/a/run/sample_0001.mzML"))
            .endsWith(QStringLiteral("sample_0001.mzML")));
    // An empty name gives "Sheet1".
    EXPECT_EQ(MakeExcelSheetName(QString()), QStringLiteral("Sheet1"));
}

TEST(ExcelExport, WorkbookHoldsTheTableAndNoTemporaryFileRemains) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    const QString raw = runs.filePath(QStringLiteral("sample1.mzML"));
    CGXGridWnd grid;
    fillSample(grid);
    QString out;
    // The capture objects above must exist before this call. The export shows a message box and
    // hands the workbook to the desktop, and both are caught and checked below.
    ASSERT_TRUE((ExportToExcel(grid, raw, QStringLiteral("SorvexSummary.xlt"),
                               QStringLiteral("SorvexSummaryReport"), &out))
                    .ok());
    EXPECT_EQ(out, runs.filePath(QStringLiteral("sample1SorvexSummaryReport.xlsx")));
    // The user is told where it went.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("The table was exported to\n%1").arg(out));
    // The success message carries the information icon.
    EXPECT_EQ(boxes.shown()[0].style & MB_ICONINFORMATION, MB_ICONINFORMATION);
    const QByteArray strings = ZipEntry(out, "xl/sharedStrings.xml");
    const QByteArray sheet = ZipEntry(out, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // The report name is among the workbook's strings, because the sheet's title row holds it.
    for (const char* text :
         {"Scan", "Peptide", "Reference", "ALBU BOVIN", "50%", "SorvexSummaryReport"})
        EXPECT_TRUE(strings.contains(text)) << text;
    EXPECT_TRUE(strings.contains("Sequence"));
    EXPECT_TRUE(strings.contains("MKWCTFISLL")) << "the residues of rich-text cells";
    // The number's value is stored with all its digits; its two decimals are only the cell's
    // format in styles.xml.
    EXPECT_TRUE(sheet.contains("<v>1234.5678</v>")) << "numbers are stored whole";
    EXPECT_TRUE(ZipEntry(out, "xl/styles.xml").contains("formatCode=\"0.00\""))
        << "shown with the column's two decimals";
    // The sheet is named after the run's base name, "sample1", not after the whole path or the
    // file name with its extension.
    EXPECT_TRUE(ZipEntry(out, "xl/workbook.xml").contains("<sheet name=\"sample1\""))
        << "the sheet is named after the run, not its path";
    // The temporary copy is gone once the workbook is written.
    EXPECT_TRUE(temp.exportFiles().isEmpty());
    // The workbook is handed to the desktop's spreadsheet program.
    ASSERT_EQ(desktop.urls().size(), 1u);
    EXPECT_EQ(desktop.urls()[0], QUrl::fromLocalFile(out));
}

namespace {

// Whether the thread that writes workbooks (and keeps its memory for the next) lives.
bool WorkbookThreadLives() {
    // Each thread of this process has a folder under /proc/self/task. Its comm file holds the
    // thread's name and ends with a newline, which trimmed() removes before the name is compared.
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "zar-workbooks")
            return true;
    }
    return false;
}

}  // namespace

// The memory an export keeps for the next goes with File > New's giving back of every heap: the
// thread that keeps it ends, and the next export makes it again.
TEST(ExcelExport, TheMemoryKeptForTheNextExportGoesWithEveryHeap) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    CGXGridWnd grid;
    fillSample(grid);
    for (const char* run : {"first.mzML", "second.mzML"}) {
        SCOPED_TRACE(run);
        QString out;
        ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QString::fromLatin1(run)),
                                   QStringLiteral("SorvexSummary.xlt"),
                                   QStringLiteral("SorvexSummaryReport"), &out))
                        .ok());
        EXPECT_TRUE(ZipEntry(out, "xl/worksheets/sheet1.xml").contains("<v>1234.5678</v>"));
        // After each export the workbook thread lives; in the second pass this shows that the next
        // export starts the thread again.
        EXPECT_TRUE(WorkbookThreadLives());
        GiveEveryHeapBackSoon();
        // GiveEveryHeapBackSoon does not end the thread at once, so the test polls for up to
        // kWorkWaitMs until the thread is gone.
        EXPECT_TRUE(zartest::WaitFor([] { return !WorkbookThreadLives(); }, zartest::kWorkWaitMs));
    }
}

TEST(ExcelExport, WithoutASpreadsheetProgramTheUserLearnsWhereTheWorkbookIs) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    // The desktop refuses to open the workbook. The export must still succeed and tell the user
    // where the file is, in a single message.
    desktop.refuse();
    QTemporaryDir runs;
    CGXGridWnd grid;
    fillSample(grid);
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("r.mzML")),
                               QStringLiteral("a.xlt"), QStringLiteral("Summary"), &out))
                    .ok());
    EXPECT_TRUE(QFileInfo::exists(out));
    ASSERT_EQ(boxes.texts().size(), 1) << "told once";
    EXPECT_TRUE(boxes.texts()[0].contains(out)) << boxes.texts()[0].toStdString();
}

// A number goes out whole, as the grid holds it ("%.13g", in the "C" format), whatever the table
// shows of it; the grid's format goes with it as the cell's format, so that the sheet shows what
// the table shows. Two scores the table shows alike stay apart.
TEST(ExcelExport, NumbersGoOutWholeWithTheTablesFormat) {
    // Each case pairs a double with a grid style, the text the export must write, and the cell
    // format the export must report.
    const struct Case {
        double value;
        CGXStyle style;
        const char* written;
        ExcelCellFormat format;
    } cases[] = {
        {874.41712345678,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 3),
         "874.4171234568",
         {ExcelCellFormat::Kind::Number, 3, false}},
        {160975.26732445005,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 3),
         "160975.2673245",
         {ExcelCellFormat::Kind::Number, 3, false}},
        {1072.5092,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 3),
         "1072.5092",
         {ExcelCellFormat::Kind::Number, 3, false}},
        {71226.1812016,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 1),
         "71226.1812016",
         {ExcelCellFormat::Kind::Number, 1, false}},
        {570.29415,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 2),
         "570.29415",
         {ExcelCellFormat::Kind::Number, 2, false}},
        {570.29,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 2),
         "570.29",
         {ExcelCellFormat::Kind::Number, 2, false}},
        {26.25,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 1),
         "26.25",
         {ExcelCellFormat::Kind::Number, 1, false}},
        {2.0,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 0),
         "2",
         {ExcelCellFormat::Kind::Number, 0, false}},
        {0.1 + 0.2,
         CGXStyle().setFormat(GridNumberFormat::General, 0),
         "0.3",
         {ExcelCellFormat::Kind::Number, -1, false}},
        {163.0, CGXStyle(), "163", {ExcelCellFormat::Kind::Number, -1, false}},
        {123456.789,
         CGXStyle().setFormat(GridNumberFormat::Scientific, 2),
         "123456.789",
         {ExcelCellFormat::Kind::Number, 2, true}},
        {1.0 / 3.0,
         CGXStyle().setFormat(GridNumberFormat::Fixed, 4),
         "0.3333333333333",
         {ExcelCellFormat::Kind::Number, 4, false}},
    };
    // Each case uses a fresh 2x1 grid, so styles do not carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CGXGridWnd grid;
        grid.SetColCount(2);
        grid.SetRowCount(1);
        grid.SetValueRange(1, 1, c.value);
        grid.SetStyleRange(CGXRange::cell(1, 1), c.style);
        // A text that looks like a fraction must go out unchanged, next to the number.
        grid.SetValueRange(1, 2, QStringLiteral("10/12"));
        EXPECT_EQ(GridExportValue(grid, 1, 1), QString::fromLatin1(c.written));
        // Every written value is "%.13g" of the double in the "C" format. For example,
        // 874.41712345678 has 14 significant digits and rounds to 874.4171234568; 0.1 + 0.2, which
        // is not exactly 0.3, goes out as "0.3"; 1/3 goes out as thirteen threes.
        EXPECT_EQ(GridExportValue(grid, 1, 1), QCFormat("%.13g", c.value));
        EXPECT_EQ(GridExportValue(grid, 1, 2), QStringLiteral("10/12"));
        // The format is read from a snapshot of the grid's model. A General format and a cell with
        // no style both give decimals -1, and a Scientific format keeps its decimals and sets
        // scientific.
        const ExcelCellFormat format =
            GridExportCellFormat(*grid.GetModel()->TakeSnapshot(), 1, 1, 1);
        EXPECT_EQ(format.kind, c.format.kind);
        EXPECT_EQ(format.decimals, c.format.decimals);
        EXPECT_EQ(format.scientific, c.format.scientific);
    }
}

TEST(ExcelExport, SecondExportGetsANewNameAndKeepsTheFirst) {
    ExportTempFolder temp;
    QTemporaryDir runs;
    const QString raw = runs.filePath(QStringLiteral("r.mzML"));
    CGXGridWnd grid;
    fillSample(grid);
    QString first, second;
    ASSERT_TRUE(
        (ExportToExcel(grid, raw, QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"), &first))
            .ok());
    // The first workbook's bytes are read before the table changes and before the second export,
    // so the check below proves the second export left the first file untouched.
    const QByteArray firstBytes = [&] {
        QFile f(first);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Changes one cell, so the second workbook can be told apart by its strings.
    grid.SetValueRange(1, 1, QStringLiteral("changed"));
    ASSERT_TRUE(
        (ExportToExcel(grid, raw, QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"), &second))
            .ok());
    EXPECT_NE(first, second);
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    EXPECT_TRUE(ZipEntry(second, "xl/sharedStrings.xml").contains("changed"));
}

TEST(ExcelExport, TakenTemporaryNameIsSkipped) {
    ExportTempFolder temp;
    // A file at the first temporary name, holding someone else's content.
    QFile taken(temp.path() + QStringLiteral("/~ZVB00000.txt"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    QTemporaryDir runs;
    CGXGridWnd grid;
    fillSample(grid);
    EXPECT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("r.mzML")),
                               QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap")))
                    .ok());
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    // The planted file is untouched; the export used another temporary name.
    EXPECT_EQ(taken.readAll(), QByteArray("someone else's"));
    // After the export only the planted file remains in the temporary folder, so the export's own
    // copy was removed.
    EXPECT_EQ(temp.exportFiles(), QStringList{QStringLiteral("~ZVB00000.txt")});
}

TEST(ExcelExport, FailuresAreReportedNotIgnored) {
    zartest::MessageBoxCapture boxes;
    CGXGridWnd grid;
    fillSample(grid);
    {
        // Every temporary name is taken.
        ExportTempFolder full;
        // Creates kMaxExportTempFiles + 1 files, numbered from 0 with five zero-padded digits
        // (~ZVB00000.txt and on).
        for (int n = 0; n <= kMaxExportTempFiles; ++n)
            QFile(full.path() + QStringLiteral("/~ZVB%1.txt").arg(n, 5, 10, QLatin1Char('0')))
                .open(QIODevice::WriteOnly);
        QTemporaryDir runs;
        // With no temporary name free, the export fails and gives a reason, and no workbook
        // appears beside the run.
        EXPECT_TRUE(IsFailure(ExportToExcel(grid, runs.filePath(QStringLiteral("r.mzML")),
                                            QStringLiteral("a.xlt"), QStringLiteral("A"))));
        EXPECT_FALSE(QFileInfo::exists(runs.filePath(QStringLiteral("rA.xlsx"))));
    }
    {
        // The run's folder cannot take the workbook, nor can the place chosen instead.
        ExportTempFolder temp;
        // The dialog answers with a path in a folder that does not exist either, so the export
        // fails at the chosen place as well.
        zartest::ModalDialogAnswer choose("QFileDialog", true, [](QWidget* dialog) {
            zartest::ChooseFileInDialog(dialog, QStringLiteral("/nonexistent/other/r.xlsx"));
        });
        EXPECT_TRUE(IsFailure(ExportToExcel(grid, QStringLiteral("/nonexistent/runs/r.mzML"),
                                            QStringLiteral("a.xlt"), QStringLiteral("A"))));
        EXPECT_TRUE(choose.seen());
        EXPECT_TRUE(temp.exportFiles().isEmpty()) << "the temporary file is deleted on failure too";
    }
    // One message box for each failure, in order: the temporary-file failure first, then the
    // failed write.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("temporary file")));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("Unable to export the table")));
    // The thread proc given no parameters returns a status that is not ok.
    EXPECT_FALSE(ExcelExportThreadProc(nullptr).ok());
}

TEST(ExcelExport, ALabelColumnStaysText) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetValueRange(0, 1, QStringLiteral("Fragment"));
    grid.SetValueRange(0, 2, QStringLiteral("From"));
    // Marks column 1 as text, so its cells go out as strings even when they read as numbers.
    grid.SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setValueType(GridValueType::Text));
    // Written as a number, "50.60" would become 50.6 and lose the distinction the label carries.
    grid.SetValueRange(1, 1, QStringLiteral("50.60"));  // peptide 50, piece 60
    grid.SetValueRange(1, 2, 1234.0);
    grid.SetValueRange(2, 1, QStringLiteral("7"));
    grid.SetValueRange(2, 2, QStringLiteral("77.50"));  // text of a column that is no label
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("BSA2.mzML")),
                               QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"), &out))
                    .ok());
    const QByteArray strings = ZipEntry(out, "xl/sharedStrings.xml");
    const QByteArray sheet = ZipEntry(out, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(strings.contains("<t>50.60</t>")) << strings.toStdString();
    EXPECT_TRUE(strings.contains("<t>7</t>"));
    // The label does not appear as the number 50.6 anywhere in the sheet.
    EXPECT_FALSE(sheet.contains("<v>50.6</v>"));
    EXPECT_TRUE(sheet.contains("<v>1234</v>"));
    // In a column without the text type, the text "77.50" is still read and written as the number
    // 77.5.
    EXPECT_TRUE(sheet.contains("<v>77.5</v>")) << "other columns read numbers as before";
    EXPECT_TRUE(ZipEntry(out, "xl/workbook.xml").contains("<sheet name=\"BSA2\""));
}

TEST(ExcelExport, AnUnwritableRunFolderAsksWhereTheWorkbookGoes) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir elsewhere;
    CGXGridWnd grid;
    fillSample(grid);
    // The run's folder does not exist, so the export cannot write beside it and opens a file
    // dialog instead.
    const QString raw = QStringLiteral("/nonexistent/runs/BSA2.mzML");

    // Chosen: the workbook goes there, under the name it would have had.
    QString proposed;
    const QString chosen = elsewhere.filePath(QStringLiteral("mine"));
    zartest::ModalDialogAnswer choose("QFileDialog", true, [&](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        // Reads the name the dialog proposes before answering: it is the name the workbook would
        // have had beside the run.
        proposed = files->selectedFiles().value(0);
        zartest::ChooseFileInDialog(files, chosen);
    });
    QString out;
    ASSERT_TRUE(
        (ExportToExcel(grid, raw, QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"), &out))
            .ok());
    EXPECT_TRUE(choose.seen());
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/BSA2Pepmap.xlsx"))) << proposed.toStdString();
    // A chosen name without an extension gets ".xlsx" added.
    EXPECT_EQ(out, chosen + QStringLiteral(".xlsx"));
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("The table was exported to\n%1").arg(out)});
    // Clears the captured boxes so the cancel below can be checked to show no message.
    boxes.clear();

    // Cancelled: nothing is written and nothing is reported as failed.
    zartest::ModalDialogAnswer cancel("QFileDialog", false);
    EXPECT_TRUE(IsCancelled(
        ExportToExcel(grid, raw, QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"))));
    EXPECT_TRUE(cancel.seen());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The cancelled export left elsewhere as it was: only the first workbook is there.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("mine.xlsx")});
    EXPECT_TRUE(temp.exportFiles().isEmpty());
}

TEST(ExcelExport, AReadOnlyRunFolderAsksToo) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs, elsewhere;
    // Makes the run's folder unwritable for the scope of this object; on a system where that
    // cannot be done, the test is skipped.
    zartest::ScopedUnwritableFolder locked(runs.path());
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    // The folder exists but cannot be written to, and CanWriteInFolder reports that. This is the
    // case that sends the export to the file dialog.
    EXPECT_FALSE(CanWriteInFolder(runs.path()));
    EXPECT_TRUE(CanWriteInFolder(elsewhere.path()));
    CGXGridWnd grid;
    fillSample(grid);
    zartest::ModalDialogAnswer choose("QFileDialog", true, [&](QWidget* dialog) {
        zartest::ChooseFileInDialog(dialog, elsewhere.filePath(QStringLiteral("r.xlsx")));
    });
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("r.mzML")),
                               QStringLiteral("a.xlt"), QStringLiteral("A"), &out))
                    .ok());
    EXPECT_EQ(out, elsewhere.filePath(QStringLiteral("r.xlsx")));
    // Nothing was written in the locked folder, hidden files included, so no temporary or partial
    // file was either.
    EXPECT_TRUE(QDir(runs.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ExcelExport, SheetNamedAfterTheRun) {
    const struct {
        const char* raw;
        const char* report;
        const char* sheet;
    } cases[] = {
        {"/data/runs/BSA2.mzML", "Pepmap", "BSA2"},
        {"D:\\runs\\sample1.raw", "Pepmap", "sample1"},
        {"", "Zarmass", "Zarmass"},
        {"/data/runs/a.b.mzXML", "Pepmap", "a.b"},
    };
    // The sheet gets the run's base name with only its last extension removed ("a.b.mzXML" gives
    // "a.b"). A Windows path is split at its backslashes. With no run, the report name is used.
    for (const auto& c : cases)
        EXPECT_EQ(ExcelSheetName(QString::fromLatin1(c.raw), QString::fromLatin1(c.report)),
                  QString::fromLatin1(c.sheet))
            << c.raw;
}

namespace {

// A large table exported beside a run, with the program's messages and desktop caught.
struct LargeExport {
    // The members below are constructed before this body runs, in the order they are declared. So
    // the temporary folder and the captures are in place before any export, and the grid exists
    // before FillLarge fills it.
    explicit LargeExport(int rows) { FillLarge(grid, rows); }
    Status run(QString* out) {
        return ExportToExcel(grid, runs.filePath(QStringLiteral("r.mzML")), QStringLiteral("a.xlt"),
                             QStringLiteral("A"), out);
    }
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    CGXGridWnd grid;
};

}  // namespace

TEST(ExcelExport, TheWindowAnswersWhileTheWorkbookIsWritten) {
    LargeExport x(3000);
    // The worker waits until the window has handled an event of its own.
    std::atomic<bool> windowAnswered{false};
    HeldExport held([&] { return windowAnswered.load(); });
    // A zero-delay timer fires only when the main thread's event loop runs. The held worker
    // therefore proves that the window kept handling events while the export was under way.
    QTimer::singleShot(0, [&] { windowAnswered = true; });
    QString out;
    // If the main thread were blocked until the worker finished, the timer would never fire and
    // the held worker would never be released.
    ASSERT_TRUE((x.run(&out)).ok());
    EXPECT_TRUE(held.released());
    EXPECT_TRUE(ZipEntry(out, "xl/sharedStrings.xml").contains("K.PEPTIDE96K.A"));
    // The value the test expects in the last row of FillLarge's 3000 rows.
    EXPECT_TRUE(ZipEntry(out, "xl/worksheets/sheet1.xml").contains("<v>3100</v>"))
        << "the last row is there";
    EXPECT_TRUE(x.temp.exportFiles().isEmpty());
}

TEST(ExcelExport, ALongExportShowsProgressAndCancelLeavesNoWorkbook) {
    LargeExport x(3000);
    // The window finds the progress dialog once it shows and presses its Cancel button; until
    // then the worker waits.
    std::atomic<bool> cancelled{false};
    QTimer lookForDialog;
    // Polls every 20 ms for a progress dialog that is visible and active, then presses its one
    // button, Cancel.
    QObject::connect(&lookForDialog, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CWorkProgressDlg*>(w);
            // Pressed once it is the window the user's input goes to (the rest refuse it).
            if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog) continue;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export to Excel"));
            const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons[0]->text(), QStringLiteral("&Cancel"));
            buttons[0]->click();
            cancelled = true;
            // Stops polling, so Cancel is pressed only once.
            lookForDialog.stop();
        }
    });
    lookForDialog.start(20);
    // The worker cannot finish before Cancel is pressed, so the test always ends in a cancel
    // rather than in a race with a finished export.
    HeldExport held([&] { return cancelled.load(); });
    QString out;
    EXPECT_TRUE(IsCancelled(x.run(&out)));
    EXPECT_TRUE(held.released());
    // A cancelled export does not report an output path.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(x.boxes.shown().empty()) << "a cancelled export says nothing";
    EXPECT_TRUE(x.desktop.urls().empty());
    EXPECT_TRUE(QDir(x.runs.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "no workbook, whole or in part";
    EXPECT_TRUE(x.temp.exportFiles().isEmpty());
}

TEST(ExcelExport, TheTableChangingDuringAnExportDoesNotChangeTheWorkbook) {
    LargeExport x(500);
    std::atomic<bool> changed{false};
    HeldExport held([&] { return changed.load(); });
    QTimer::singleShot(0, [&] {
        // Changes every row's column 4 and then shrinks the table to 10 rows, all while the worker
        // is held.
        for (int r = 1; r <= 500; ++r) x.grid.SetValueRange(r, 4, QStringLiteral("CHANGED"));
        x.grid.SetRowCount(10);
        changed = true;
    });
    QString out;
    // The workbook holds the table as it was when the export began. None of the changes made
    // during the export reach it.
    ASSERT_TRUE((x.run(&out)).ok());
    EXPECT_FALSE(ZipEntry(out, "xl/sharedStrings.xml").contains("CHANGED"));
    EXPECT_TRUE(ZipEntry(out, "xl/worksheets/sheet1.xml").contains("<v>600</v>"))
        << "all 500 rows, as they were";
}

namespace {

// The number cells of a sheet: "<c r="B5" s="3"><v>874.417</v>" → {"B5", "874.417"}.
std::vector<std::pair<QString, QString>> NumberCells(const QByteArray& sheet) {
    std::vector<std::pair<QString, QString>> cells;
    // Matches a cell element with an r attribute, an optional s attribute and a <v> child, and no
    // other attribute. A cell with a t attribute, such as a shared string, does not match, so only
    // number cells are returned.
    const QRegularExpression cell(
        QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"(?: s=\"[0-9]+\")?><v>([^<]*)</v></c>"));
    // Matches are collected in the order they appear in the sheet.
    for (auto it = cell.globalMatch(QString::fromUtf8(sheet)); it.hasNext();) {
        const auto m = it.next();
        cells.emplace_back(m.captured(1), m.captured(2));
    }
    return cells;
}

}  // namespace

// The protein tables start with two title rows: every column's cells still go out by what they
// hold, numbers whole as numbers shown with the decimals the table shows them with, their titles
// as titles.
TEST(ExcelExport, NumbersGoOutAsNumbersWithTheDecimalsTheTableShows) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    CGXGridWnd grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    // Two title rows: table rows 0 and 1 are the column titles.
    grid.PrintProperties().titleRows = 2;
    const char* titles[] = {"Reference", "m/z", "Score"};
    for (int c = 1; c <= 3; ++c) {
        grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
        // The second title row holds "10", "20" and "30", which look like numbers.
        grid.SetValueRange(1, c, QStringLiteral("%1").arg(c * 10));  // a second title row
    }
    // Marks both title rows as text, so "20" goes out as a string and not as a number cell.
    grid.SetStyleRange(CGXRange::rows(0, 1), CGXStyle().setValueType(GridValueType::Text));
    grid.SetValueRange(2, 1, QStringLiteral("sp|P02769|ALBU_BOVIN"));
    grid.SetValueRange(2, 2, 874.41712345);
    grid.SetValueRange(2, 3, 26.25);
    grid.SetValueRange(3, 1, QStringLiteral("sp|P00761|TRYP_PIG"));
    grid.SetValueRange(3, 2, 1234.5);
    grid.SetValueRange(3, 3, 3.0);
    grid.SetStyleRange(CGXRange::cells(2, 2, 3, 2),
                       CGXStyle().setFormat(GridNumberFormat::Fixed, 3));
    grid.SetStyleRange(CGXRange::cells(2, 3, 3, 3),
                       CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("BSA2.mzML")),
                               QStringLiteral("PeptideMapping.xlt"),
                               QStringLiteral("PeptideMapping"), &out))
                    .ok());
    const QByteArray sheet = ZipEntry(out, "xl/worksheets/sheet1.xml");
    const QByteArray styles = ZipEntry(out, "xl/styles.xml");
    // Rows 1-2 of the sheet are its title; the table starts on row 3.
    EXPECT_EQ(NumberCells(sheet), (std::vector<std::pair<QString, QString>>{
                                      {"B5", "874.41712345"},
                                      {"C5", "26.25"},
                                      {"B6", "1234.5"},
                                      {"C6", "3"},
                                  }))
        << "the numbers whole, and no title";
    // Each column's Fixed decimals become a format code: 3 gives "0.000" and 1 gives "0.0".
    EXPECT_TRUE(styles.contains("formatCode=\"0.000\"")) << styles.toStdString();
    EXPECT_TRUE(styles.contains("formatCode=\"0.0\"")) << styles.toStdString();
    const std::map<QString, QString> formats = SheetNumberFormats(out);
    EXPECT_EQ(formats.at(QStringLiteral("B5")), QStringLiteral("0.000"));
    EXPECT_EQ(formats.at(QStringLiteral("B6")), QStringLiteral("0.000"));
    EXPECT_EQ(formats.at(QStringLiteral("C5")), QStringLiteral("0.0"));
    EXPECT_EQ(formats.at(QStringLiteral("C6")), QStringLiteral("0.0"));
    EXPECT_TRUE(ZipEntry(out, "xl/sharedStrings.xml").contains("<t>20</t>"))
        << "the second title row stays text";
}

// The export notes each cell's format as it writes the text, a byte a cell for the few formats a
// table uses: a table of more formats than a byte tells, each number its own decimals, still has
// each cell's own, and a text's line breaks and tabs become blanks beside them.
TEST(ExcelExport, EveryCellKeepsItsOwnFormatInATableOfManyFormats) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    // 300 number columns, each with its own number of decimals from 0 to 299, so 300 formats: more
    // than a byte can tell apart.
    constexpr int kCols = 300;
    CGXGridWnd grid;
    grid.SetColCount(kCols + 1);
    grid.SetRowCount(2);
    for (int c = 1; c <= kCols; ++c) {
        grid.SetValueRange(0, c, QStringLiteral("c%1").arg(c));
        // Each cell holds 1.5 * r + c, so every value is distinct.
        for (int r = 1; r <= 2; ++r) grid.SetValueRange(r, c, 1.5 * r + c);
        grid.SetStyleRange(CGXRange::cells(1, c, 2, c),
                           CGXStyle().setFormat(GridNumberFormat::Fixed, c - 1));
    }
    // A text with a tab and a line break, in the extra column after the numbers.
    grid.SetValueRange(1, kCols + 1, QStringLiteral("a\tb\nc"));
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, runs.filePath(QStringLiteral("BSA2.mzML")),
                               QStringLiteral("PeptideMapping.xlt"),
                               QStringLiteral("PeptideMapping"), &out))
                    .ok());
    const std::map<QString, QString> formats = SheetNumberFormats(out);
    // The table's row r is the sheet's row r + 4 (a title, a blank row, the titles).
    for (const int c : {1, 2, 255, 256, 257, kCols})
        for (int r = 1; r <= 2; ++r) {
            // Row index r + 2 and column index c - 1 name the cell where table row r, column c
            // lands; the same call maps table row 0 to sheet row 3 further down.
            const QString cell = ExcelCellReference(r + 2, c - 1);
            ASSERT_TRUE(formats.count(cell)) << cell.toStdString();
            // The library keeps 127 characters of a format's code.
            const QString code = c == 1 ? QStringLiteral("0")
                                        : QStringLiteral("0.") + QString(c - 1, QLatin1Char('0'));
            EXPECT_EQ(formats.at(cell), code.left(127)) << cell.toStdString();
        }
    const QByteArray sheet = ZipEntry(out, "xl/worksheets/sheet1.xml");
    // The cell of table row 1 in the last number column; the sheet must reach that far.
    const QString last = ExcelCellReference(3, kCols - 1);
    EXPECT_TRUE(sheet.contains("<c r=\"" + last.toLatin1() + "\"")) << last.toStdString();
    // The tab and the line break each become one blank.
    EXPECT_TRUE(ZipEntry(out, "xl/sharedStrings.xml").contains("<t>a b c</t>"));
}

// A table of a set whose load stopped at a bad file says so in the sheet's title row; the sheet
// and the file keep their names.
TEST(ExcelExport, AnIncompleteTableSaysSoInTheTitleRow) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    CGXGridWnd grid;
    fillSample(grid);
    // The caveat goes into the title row, in parentheses after the report name and the run's path.
    SetGridCaveat(grid, QStringLiteral("incomplete: 499 of 1011 files"));
    const QString raw = runs.filePath(QStringLiteral("sample1.mzML"));
    QString out;
    ASSERT_TRUE((ExportToExcel(grid, raw, QStringLiteral("SorvexSummary.xlt"),
                               QStringLiteral("SorvexSummaryReport"), &out))
                    .ok());
    // The file keeps the name it would have had without the caveat.
    EXPECT_EQ(out, runs.filePath(QStringLiteral("sample1SorvexSummaryReport.xlsx")));
    EXPECT_TRUE(ZipEntry(out, "xl/sharedStrings.xml")
                    .contains(QStringLiteral("SorvexSummaryReport - %1 (incomplete: 499 of 1011 "
                                             "files)")
                                  .arg(raw)
                                  .toUtf8()));
    EXPECT_TRUE(ZipEntry(out, "xl/workbook.xml").contains("<sheet name=\"sample1\""));
}

// The export's copy of the table is the user's alone: in his own temporary folder, owner-only,
// and gone once the workbook is written.
TEST(ExcelExport, TheTemporaryCopyIsTheUsersAlone) {
    LargeExport x(200);
    QStringList copies;
    mode_t mode = 0;
    // The observer is called with the export's percent done. Between 40 and 79 it lists the
    // temporary folder once, while the copy exists, and records the copy's permission bits.
    const ExcelExportObserver previous = SetExcelExportObserver([&](int percent) {
        if (percent < 40 || percent >= 80 || !copies.isEmpty()) return;
        copies = x.temp.exportFiles();
        struct stat st {};
        if (!copies.isEmpty() &&
            ::stat(QFile::encodeName(x.temp.path() + QLatin1Char('/') + copies[0]).constData(),
                   &st) == 0)
            mode = st.st_mode & 0777;
    });
    QString out;
    const Status code = x.run(&out);
    // Restores the previous observer before any ASSERT can return from the test, so the lambda,
    // which holds references to this function's locals, is never left installed.
    SetExcelExportObserver(previous);
    ASSERT_TRUE((code).ok());
    // Exactly one temporary copy, at the first name.
    EXPECT_EQ(copies, QStringList{QStringLiteral("~ZVB00000.txt")});
    // The copy is readable and writable by its owner only.
    EXPECT_EQ(mode, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(x.temp.path()).constData(), &folder), 0);
    // The temporary folder is open to its owner only.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(x.temp.exportFiles().isEmpty());
}

// The protein table of a lab's large search: a protein with thousands of entries shows more in
// its Entries cell than a workbook's cell holds. Read back cell by cell, every cell is in the
// workbook as the grid holds it, the long ones cut with the mark at their end, and the end of
// the export says how many were cut and where the first is.
TEST(ExcelExport, EveryCellOfALabSizeProteinTableReachesTheWorkbook) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir runs;
    constexpr int kProteins = 90;
    CGXGridWnd grid;
    grid.SetColCount(4);
    grid.SetRowCount(kProteins);
    const char* titles[] = {"Reference", "Entries", "Score", "Hits"};
    for (int c = 1; c <= 4; ++c) grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    grid.SetStyleRange(CGXRange::cols(3, 3), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    std::vector<int> longRows;
    for (int r = 1; r <= kProteins; ++r) {
        // Every fourth protein has from 5,000 to 60,000 entries ("12 17 : : 33 : : ...").
        const int entries = r % 4 == 1 ? 5000 + r * 600 : 1 + r % 40;
        QString list;
        list.reserve(entries * 7);
        // Each entry is a number from 1 to 99991 followed by a blank, so a long list can run to
        // several times a workbook cell's limit.
        for (int e = 0; e < entries; ++e) list += QString::number(1 + (e * 7919 + r) % 99991) + ' ';
        // Records in order each row whose Entries text is longer than a workbook cell holds; the
        // first one recorded is the one the message must name.
        if (list.size() > CExcelWorkbook::kMaxCellCharacters) longRows.push_back(r);
        grid.SetValueRange(r, 1, QStringLiteral("sp|P%1|PROT%1_BOVIN").arg(10000 + r));
        grid.SetValueRange(r, 2, list);
        grid.SetValueRange(r, 3, 6480.34 - r * 3.7);
        grid.SetValueRange(r, 4, double(entries));
    }
    // Enough cut cells that the count in the message is a real count.
    ASSERT_GE(longRows.size(), 20u);
    QString out;
    const Status exported =
        ExportToExcel(grid, runs.filePath(QStringLiteral("BSA2.mzML")),
                      QStringLiteral("PeptideMapping.xlt"), QStringLiteral("PeptideMapping"), &out);
    ASSERT_TRUE(exported.ok()) << exported.text.toStdString();
    const std::map<QString, QString> cells = SheetCells(out);
    const QString mark = QString::fromUtf8(kCutCellMark);
    int cut = 0;
    // The table starts on the sheet's third row, below the title and a blank row.
    for (int r = 0; r <= kProteins; ++r)
        for (int c = 1; c <= 4; ++c) {
            const QString name = ExcelCellReference(r + 2, c - 1);
            const QString shown = GridExportValue(grid, r, c).trimmed();
            const auto found = cells.find(name);
            ASSERT_NE(found, cells.end()) << name.toStdString();
            QString written = found->second;
            // The Score and Hits cells are read back as text and reformatted with "%.13g", so they
            // compare with what GridExportValue gives for the grid's doubles.
            if (r > 0 && c >= 3) written = QCFormat("%.13g", written.toDouble());
            // A cell the grid holds as too long must be written at exactly the workbook's limit:
            // the start of its text followed by the cut mark, with the mark counted in the limit.
            if (shown.size() > CExcelWorkbook::kMaxCellCharacters) {
                ++cut;
                EXPECT_EQ(written.size(), CExcelWorkbook::kMaxCellCharacters);
                EXPECT_EQ(written, shown.left(written.size() - mark.size()) + mark)
                    << name.toStdString();
            } else {
                // Both sides are trimmed, because each Entries list ends with a blank.
                EXPECT_EQ(written.trimmed(), shown) << name.toStdString();
            }
        }
    EXPECT_EQ(cut, static_cast<int>(longRows.size()));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("The table was exported to\n%1\n\n%2 cells held more than a workbook "
                             "cell holds (32767 characters): each was cut and ends with \"%3\". "
                             "The first is cell B%4 (row %5 of the table, column \"Entries\").")
                  .arg(out)
                  .arg(longRows.size())
                  .arg(mark)
                  .arg(longRows.front() + 3)
                  .arg(longRows.front()));
    // The returned status carries the same text the user is shown.
    EXPECT_EQ(exported.text, boxes.texts()[0]);
}

// A run's summary exported by two instances at the same moment, each child process making the
// export's calls as the program does: both choose the same name at the start; the second to put
// its workbook in place takes the next name, and says so. Neither workbook replaces the other.
TEST(ExcelExport, TwoInstancesExportingAtOnceKeepBothWorkbooks) {
    QTemporaryDir runs;
    QProcess children[2];
    // Each child runs this same test binary, filtered down to the child test. Its environment
    // gives it the shared runs folder and its own mark, instance0 or instance1.
    for (int k = 0; k < 2; ++k) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAR_EXPORT_CHILD_RUNS"), runs.path());
        env.insert(QStringLiteral("ZAR_EXPORT_CHILD_MARK"), QStringLiteral("instance%1").arg(k));
        children[k].setProcessEnvironment(env);
        // The children's error output goes straight to this process's error output; their standard
        // output is read below.
        children[k].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children[k].start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ExcelExportChild.ExportsWhenBothAreReady")});
    }
    QStringList said;
    for (QProcess& child : children) {
        // Each child may take up to four times kWorkWaitMs.
        ASSERT_TRUE(child.waitForFinished(zartest::kWorkWaitMs * 4));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("exported to ")) said << QString::fromUtf8(line.mid(qsizetype(12)));
    }
    ASSERT_EQ(said.size(), 2);
    EXPECT_NE(said[0], said[1]);
    // Exactly two workbooks: one at the plain name, the other at the name taken by the instance
    // that came second.
    const QStringList workbooks = QDir(runs.path()).entryList({QStringLiteral("*.xlsx")});
    ASSERT_EQ(workbooks.size(), 2) << workbooks.join(' ').toStdString();
    EXPECT_TRUE(workbooks.contains(QStringLiteral("rSummary.xlsx")));
    QStringList marks;
    for (const QString& path : said) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const QByteArray strings = ZipEntry(path, "xl/sharedStrings.xml");
        // Each file must hold the mark of the instance that reported writing it; a file with
        // neither mark counts as "none".
        marks << (strings.contains("instance0")   ? "instance0"
                  : strings.contains("instance1") ? "instance1"
                                                  : "none");
    }
    marks.sort();
    EXPECT_EQ(marks, (QStringList{"instance0", "instance1"}))
        << "each file holds the workbook of the instance that says it wrote it";
}

// One of the two instances above: it exports once both have chosen the workbook's name.
TEST(ExcelExportChild, ExportsWhenBothAreReady) {
    const QString runs = qEnvironmentVariable("ZAR_EXPORT_CHILD_RUNS");
    // Without the variable this test is not running as a child, and it skips.
    if (runs.isEmpty()) GTEST_SKIP() << "run by TwoInstancesExportingAtOnceKeepBothWorkbooks";
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    CGXGridWnd grid;
    FillLarge(grid, 300);
    // Writes this instance's mark into the table, so its workbook can be told apart from the other
    // one.
    grid.SetValueRange(1, 4, qEnvironmentVariable("ZAR_EXPORT_CHILD_MARK"));
    // Each child's ready file is named after its process id, so the two never share a name.
    const QString ready =
        runs + QStringLiteral("/ready-%1").arg(QCoreApplication::applicationPid());
    // Every time it is polled, the worker creates this child's ready file and reports ready once
    // two ready files exist. Both children have then chosen the workbook's name before either one
    // writes.
    HeldExport held([&] {
        QFile(ready).open(QIODevice::WriteOnly);
        return QDir(runs).entryList({QStringLiteral("ready-*")}, QDir::Files).size() == 2;
    });
    QString out;
    const Status exported = ExportToExcel(grid, runs + QStringLiteral("/r.mzML"),
                                          QStringLiteral("a.xlt"), QStringLiteral("Summary"), &out);
    ASSERT_TRUE(held.released());
    ASSERT_TRUE(exported.ok()) << exported.text.toStdString();
    ASSERT_EQ(boxes.texts().size(), 1);
    // The message names the file the instance actually wrote, the suffixed name when it came
    // second.
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("The table was exported to\n%1").arg(out))
        << "the message names the file really written";
    // The parent test reads this line from the child's standard output.
    std::printf("exported to %s\n", qPrintable(out));
}

// The export's dialogs stand over the program's main window, also while another application is
// active (no window of the program is).
TEST(ExcelExport, TheDialogsStandOverTheMainWindow) {
    // A shown main window with no document, for the dialogs to stand over.
    frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
    frame.show();
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    QTemporaryDir elsewhere;
    // The test relies on no window of the program being active, so the dialogs cannot simply take
    // the active window as their parent.
    ASSERT_EQ(QApplication::activeWindow(), nullptr) << "no window of the program is active";
    QWidget* fileParent = nullptr;
    zartest::ModalDialogAnswer choose("QFileDialog", true, [&](QWidget* dialog) {
        // Records the file dialog's parent before answering it.
        fileParent = dialog->parentWidget();
        zartest::ChooseFileInDialog(dialog, elsewhere.filePath(QStringLiteral("r.xlsx")));
    });
    CGXGridWnd grid;
    FillLarge(grid, 3000);
    QWidget* progressParent = nullptr;
    // The worker is held until the progress dialog has been seen and its parent recorded, so the
    // export cannot end before the check.
    HeldExport held([&] { return progressParent != nullptr; });
    QTimer lookForDialog;
    QObject::connect(&lookForDialog, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CWorkProgressDlg*>(w); dialog && dialog->isVisible())
                progressParent = dialog->parentWidget();
    });
    lookForDialog.start(20);
    // The run's folder does not exist, so the export must ask for a place through the file dialog.
    const Status exported = ExportToExcel(grid, QStringLiteral("/nonexistent/runs/r.mzML"),
                                          QStringLiteral("a.xlt"), QStringLiteral("A"));
    EXPECT_TRUE(exported.ok()) << exported.text.toStdString();
    EXPECT_TRUE(choose.seen());
    // Both dialogs are parented to the program's main window, even though that window is not
    // active.
    EXPECT_EQ(fileParent, &frame);
    EXPECT_EQ(progressParent, &frame);
}
