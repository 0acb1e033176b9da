// A printout to a PDF file is saved on a disk that keeps no hard links and makes no unnamed files
// (a lab's exFAT or FAT memory stick, some network disks), as anywhere: whole at its name, and
// nothing is left beside it.

#include "platform/gui/PrintJob.h"

#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void PrintIn(const QString& folder) {
    zartest::MessageBoxCapture boxes;
    const QString path = folder + QStringLiteral("/Run1 - Summary.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(PrintOnPrinter(printer, [](QPainter& painter, QPrinter&) {
        painter.drawText(100, 100, QStringLiteral("page 1"));
    })) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(zartest::ReadBytes(path).startsWith("%PDF"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Run1 - Summary.pdf")})
        << "nothing is left beside the printout";
}

}  // namespace

TEST(PrintFatDisk, APrintoutIsSavedWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::SaveOnEveryDiskWithoutLinks(PrintIn);
}

TEST(PrintFatDisk, APrintoutIsSavedOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    PrintIn(disk.path());
}
