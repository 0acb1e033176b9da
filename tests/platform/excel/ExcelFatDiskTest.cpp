// A workbook is saved on a disk that keeps no hard links and makes no unnamed files (a lab's
// exFAT or FAT memory stick, some network disks), as anywhere: at its name, then at the next one
// when the name is taken, whole, and nothing is left beside it.

#include "platform/excel/ExcelWorkbook.h"

#include "platform/core/TextFile.h"
#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void SaveWorkbooksIn(const QString& folder) {
    QTemporaryDir texts;
    const QString table = texts.filePath(QStringLiteral("table.txt"));
    ASSERT_TRUE(WriteTextFileAtomically(table, QStringLiteral("Scan\tPeptide\n2\tPEPTIDEK\n\n")));
    CExcelWorkbook book;
    book.SetTitle(QStringLiteral("Summary"));
    const QString path = folder + QStringLiteral("/BSA2Summary.xlsx");
    for (const char* expected : {"BSA2Summary.xlsx", "BSA2Summary_2.xlsx"}) {
        QString written;
        const Status saved = book.SaveTextAs(table, {path, {}, {}}, &written);
        ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
        EXPECT_EQ(written, folder + QLatin1Char('/') + QLatin1String(expected));
        EXPECT_TRUE(zartest::ReadBytes(written).startsWith("PK")) << "a whole workbook";
    }
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files.join(QLatin1Char(' ')).toStdString(), "BSA2Summary.xlsx BSA2Summary_2.xlsx")
        << "nothing is left beside the workbooks";
}

}  // namespace

TEST(ExcelFatDisk, AWorkbookIsSavedWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::SaveOnEveryDiskWithoutLinks(SaveWorkbooksIn);
}

TEST(ExcelFatDisk, AWorkbookIsSavedOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    SaveWorkbooksIn(disk.path());
}
