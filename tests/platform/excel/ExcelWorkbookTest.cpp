#include "platform/excel/ExcelWorkbook.h"

#include "platform/core/FileSave.h"
#include "platform/core/TextFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/WorkbookSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

constexpr uid_t kWorkbookLinker = 54321;

// The second user's link at `at` to `to` (a link given to another uid: only root may).
bool PlantWorkbookLink(const QString& at, const QString& to) {
    ::unlink(QFile::encodeName(at).constData());
    return ::geteuid() == 0 && QFile::link(to, at) &&
           ::lchown(QFile::encodeName(at).constData(), kWorkbookLinker, kWorkbookLinker) == 0;
}

// The scratch files a save left in the user's private temporary folder.
QStringList ScratchFilesLeft(const QString& temp) {
    QStringList left;
    for (const QString& folder : QDir(temp).entryList({QStringLiteral("zarvik-*")}, QDir::Dirs))
        left += QDir(temp + QLatin1Char('/') + folder)
                    .entryList({QStringLiteral(".~zar-*")}, QDir::Files | QDir::Hidden);
    return left;
}

}  // namespace

// Export > Excel in a run folder a group writes together (2775, no sticky bit), with a second
// user who puts links there: a link of theirs at the workbook's name is refused by name; one put
// at the temporary name the moment it is made is neither written through nor put in place; the
// library writes its workbook in the user's own temporary folder, and a name of the program's
// gets the file without any name beside it before it is whole.
TEST(ExcelWorkbook, NothingIsWrittenThroughALinkOfAnotherUser) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(run));
    ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 02775), 0);
    const QString thesis = dir.filePath(QStringLiteral("thesis.txt"));
    zartest::WriteBytes(thesis, "chapter 1");
    const QString text = SampleText(dir, 3);
    CExcelWorkbook book = SampleWorkbook();
    const QString planted = run + QStringLiteral("/BSA2Summary.xlsx");
    if (!PlantWorkbookLink(planted, thesis))
        GTEST_SKIP() << "giving a link to a second user needs root";

    // At the name, whether the user agreed to replace what it leads to or not.
    for (const FileIdentity& agreed : {FileIdentity(), IdentityOf(thesis)}) {
        QString written;
        const Status saved = book.SaveTextAs(text, {planted, agreed, {}}, &written);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.text.contains(planted + QStringLiteral(" is a symbolic link of another "
                                                                 "user (uid 54321)")))
            << saved.text.toStdString();
    }

    // At the temporary name, the moment it is made, as the user's own workbook is replaced.
    const QString old = run + QStringLiteral("/old.xlsx");
    zartest::WriteBytes(old, "the old workbook");
    QStringList swapped;
    const FileSaveNameHook previous = SetFileSaveNameHook([&](const QString& temporary) {
        swapped << temporary;
        PlantWorkbookLink(temporary, thesis);
    });
    QString written;
    const Status replaced = book.SaveTextAs(text, {old, IdentityOf(old), {}}, &written);
    EXPECT_FALSE(replaced.ok());
    ASSERT_EQ(swapped.size(), 1);
    EXPECT_TRUE(replaced.text.contains(swapped[0])) << replaced.text.toStdString();
    EXPECT_EQ(zartest::ReadBytes(old), "the old workbook");

    // A name of the program's: no name beside it before it is whole.
    swapped.clear();
    const QString fresh = run + QStringLiteral("/BSA3Summary.xlsx");
    ASSERT_TRUE(book.SaveTextAs(text, {fresh, {}, {}}, &written).ok());
    SetFileSaveNameHook(previous);
    EXPECT_TRUE(swapped.isEmpty());
    EXPECT_EQ(written, fresh);
    EXPECT_EQ(SheetCells(fresh).at(QStringLiteral("B6")), QStringLiteral("PEPTIDE3K"));

    EXPECT_EQ(zartest::ReadBytes(thesis), "chapter 1");
    EXPECT_TRUE(ScratchFilesLeft(temp.path()).isEmpty())
        << ScratchFilesLeft(temp.path()).join(' ').toStdString();
}
