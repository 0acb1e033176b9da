#include "platform/excel/ExcelWorkbook.h"

#include "platform/core/TextFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/WorkbookSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

using namespace zar;
using zartest::SheetCells;

namespace {

// The table's text, as the export writes it: a header row, then `rows` rows.
QString SampleText(const QTemporaryDir& dir, int rows) {
    QString text = QStringLiteral("Scan\tPeptide\n");
    for (int r = 1; r <= rows; ++r) text += QStringLiteral("%1\tPEPTIDE%1K\n").arg(r);
    const QString table = dir.filePath(QStringLiteral("table.txt"));
    WriteTextFileAtomically(table, text + QLatin1Char('\n'));
    return table;
}

CExcelWorkbook SampleWorkbook() {
    CExcelWorkbook book;
    book.SetTitle(QStringLiteral("Summary"));
    return book;
}

// Restores the process's file-creation mask.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

}  // namespace

TEST(ExcelWorkbook, ASavedWorkbookHasTheModeOfANewFile) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString text = SampleText(dir, 3);
    CExcelWorkbook book = SampleWorkbook();
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        ScopedUmask umask(mask);
        const QString path = dir.filePath(QStringLiteral("report-%1.xlsx").arg(mask, 0, 8));
        QString written;
        const Status saved = book.SaveTextAs(text, {path, {}, {}}, &written);
        ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
        EXPECT_EQ(written, path);
        EXPECT_EQ(ModeOf(path), 0666 & ~mask) << "umask " << std::oct << mask;
    }
    EXPECT_EQ(SheetCells(dir.filePath(QStringLiteral("report-22.xlsx"))),
              (std::map<QString, QString>{{"A1", "Summary"},
                                          {"A3", "Scan"},
                                          {"B3", "Peptide"},
                                          {"A4", "1"},
                                          {"B4", "PEPTIDE1K"},
                                          {"A5", "2"},
                                          {"B5", "PEPTIDE2K"},
                                          {"A6", "3"},
                                          {"B6", "PEPTIDE3K"}}));
}

// The disk fills while the library writes its own temporary files (a large table), or while it
// writes the archive itself (a small one): the user reads which workbook and why, in words, not
// the library's code.
TEST(ExcelWorkbook, AFullDiskFailsTheSaveAndLeavesNoFile) {
    zartest::ScopedTempFolder temp;
    const struct {
        int rows;
        qint64 limit;
    } cases[] = {{3000, 8 * 1024}, {3, 2 * 1024}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString text = SampleText(dir, c.rows);
        CExcelWorkbook book = SampleWorkbook();
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        const int result = zartest::RunWithFileSizeLimit(c.limit, [&] {
            const Status saved = book.SaveTextAs(text, {path, {}, {}}, nullptr);
            if (saved.ok()) return 1;
            if (!saved.text.contains(path)) return 2;
            if (saved.text.contains(QStringLiteral("ZIP")) ||
                saved.text.contains(QStringLiteral("Zip")))
                return 3;
            return saved.text.contains(QStringLiteral(
                       "the file grew larger than the system lets this program write"))
                       ? 0
                       : 4;
        });
        EXPECT_EQ(result, 0) << c.rows << " rows";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "table.txt")
            << c.rows << " rows";
    }
}

// A text longer than a cell holds is cut to fit, with a mark at its end, and counted; every other
// cell is there as it was.
TEST(ExcelWorkbook, ATextLongerThanACellHoldsIsCutAndMarked) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString limit(CExcelWorkbook::kMaxCellCharacters, QLatin1Char('e'));
    // Characters of two bytes and beyond the first plane (two units each) cut whole.
    const QString wide = QString(20000, QChar(0x00E9)) + QString::fromUcs4(U"\U0001F600") +
                         QString(20000, QLatin1Char('x'));
    const QString longest(377535, QLatin1Char('7'));
    const QString text = QStringLiteral("Reference\tEntries\n") + "ALBU\t" + limit + "\nCASA\t" +
                         longest + "\nTRYP\t" + wide + "\nlast\t" + longest + "\n\n";
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(WriteTextFileAtomically(path, text));
    CExcelWorkbook book;
    QString written;
    const Status saved =
        book.SaveTextAs(path, {dir.filePath(QStringLiteral("t.xlsx")), {}, {}}, &written);
    ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
    const QString mark = QString::fromUtf8(kCutCellMark);
    const std::map<QString, QString> cells = SheetCells(written);
    EXPECT_EQ(cells.at("B2"), limit) << "a text of the limit is whole";
    const QString cut = cells.at("B3");
    EXPECT_EQ(cut.size(), CExcelWorkbook::kMaxCellCharacters);
    EXPECT_TRUE(cut.endsWith(mark));
    EXPECT_EQ(cut, longest.left(CExcelWorkbook::kMaxCellCharacters - mark.size()) + mark);
    const QString cutWide = cells.at("B4");
    EXPECT_LE(cutWide.size(), CExcelWorkbook::kMaxCellCharacters);
    EXPECT_TRUE(wide.startsWith(cutWide.chopped(mark.size()))) << "no character split";
    EXPECT_EQ(cells.at("A5"), QStringLiteral("last"));
    EXPECT_EQ(book.CutCells().count, 3);
    EXPECT_EQ(book.CutCells().row, 2);
    EXPECT_EQ(book.CutCells().col, 1);
    EXPECT_EQ(book.CutCells().reference, QStringLiteral("B3"));
}

// A cell the library refuses (beyond the last column a sheet has) fails the save, naming the
// cell; no workbook is left, whole or in part.
TEST(ExcelWorkbook, ACellTheLibraryRefusesFailsTheSaveNamingIt) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    QStringList header;
    for (int c = 0; c <= 16384; ++c) header << QStringLiteral("c%1").arg(c);
    const QString path = dir.filePath(QStringLiteral("wide.txt"));
    ASSERT_TRUE(WriteTextFileAtomically(path, header.join('\t') + "\n1\n"));
    CExcelWorkbook book;
    book.SetTitle(QStringLiteral("Wide"));
    const QString target = dir.filePath(QStringLiteral("wide.xlsx"));
    const Status saved = book.SaveTextAs(path, {target, {}, {}}, nullptr);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.text.contains(QStringLiteral("cell XFE3 (row 0, column 16385 of the table)")))
        << saved.text.toStdString();
    EXPECT_TRUE(saved.text.contains(target)) << saved.text.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("wide.txt")});
}

TEST(ExcelWorkbook, CellReferences) {
    const struct {
        int row, col;
        const char* name;
    } cases[] = {{0, 0, "A1"}, {6, 3, "D7"}, {0, 25, "Z1"}, {0, 26, "AA1"}, {9, 16383, "XFD10"}};
    for (const auto& c : cases)
        EXPECT_EQ(ExcelCellReference(c.row, c.col), QString::fromLatin1(c.name)) << c.name;
}
