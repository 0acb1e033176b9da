// Printing on a machine without a printer: the print dialog prints to a PDF file named after
// what is printed, and a printer that cannot be opened is reported.

#include "platform/gui/PrintJob.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zar;

namespace {

QPrinter& PdfPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return printer;
}

bool IsPdf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "%PDF";
}

// Prints so many lines of text into the PDF file, forty a page.
bool PrintLines(const QString& file, int lines) {
    QPrinter printer;
    return PrintOnPrinter(PdfPrinter(printer, file), [&](QPainter& painter, QPrinter& p) {
        for (int i = 0; i < lines; ++i) {
            if (i > 0 && i % 40 == 0) p.newPage();
            painter.drawText(100, 100 + 20 * (i % 40),
                             QStringLiteral("line %1 of the printout").arg(i));
        }
    });
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PrintJob, APdfFileIsNamedAfterThePrintoutInTheFolderChosenBefore) {
    QTemporaryDir dir;
    struct Case {
        QString before;
        QString expected;
    };
    const Case cases[] = {
        {dir.path() + QStringLiteral("/"), dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"))},
        {dir.path(), dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"))},
        {dir.filePath(QStringLiteral("old.pdf")),
         dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"))},
    };
    for (const Case& c : cases) {
        QPrinter printer;
        PrepareOutputFile(PdfPrinter(printer, c.before), QStringLiteral("Run1 - Spectrum"));
        EXPECT_EQ(printer.outputFileName(), c.expected) << c.before.toStdString();
    }
    QPrinter fresh;
    PrepareOutputFile(PdfPrinter(fresh, QString()), QStringLiteral("a/b"));
    EXPECT_TRUE(fresh.outputFileName().endsWith(QStringLiteral("/a_b.pdf")))
        << fresh.outputFileName().toStdString();
}

TEST(PrintJob, ThePrintDialogPrintsToAPdfFileWhenNoFileWasNamed) {
    QTemporaryDir dir;
    QPrinter printer;
    // What Qt's dialog leaves on a machine without printers: a folder for a file name.
    PdfPrinter(printer, dir.path() + QStringLiteral("/"));
    zartest::ModalDialogAnswer accepter("QPrintDialog");
    int drawn = 0;
    ASSERT_TRUE(RunPrintDialog(printer, nullptr, QStringLiteral("Run1 - Chromatogram"), {},
                               [&](QPainter& painter, QPrinter&) {
                                   painter.drawText(100, 100, QStringLiteral("page"));
                                   ++drawn;
                               }));
    EXPECT_TRUE(accepter.seen());
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(IsPdf(dir.filePath(QStringLiteral("Run1 - Chromatogram.pdf"))));
}

TEST(PrintJob, APrinterThatCannotBeOpenedIsReported) {
    zartest::MessageBoxCapture boxes;
    QPrinter printer;
    PdfPrinter(printer, QStringLiteral("/nonexistent-folder/x/out.pdf"));
    bool drawn = false;
    EXPECT_FALSE(PrintOnPrinter(printer, [&](QPainter&, QPrinter&) { drawn = true; }));
    EXPECT_FALSE(drawn);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith(QStringLiteral("Unable to print to \"/nonexistent-folder")));
}

// A printout that does not fit on the disk leaves the file printed before as it was, and the
// user is told; nothing half-written is left beside it.
TEST(PrintJob, APdfFileThatCannotBeWrittenWholeKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"));
    const auto print = [&](int lines) { return PrintLines(file, lines); };
    ASSERT_TRUE(print(10));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    ASSERT_TRUE(IsPdf(file));

    const int status = zartest::RunWithFileSizeLimit(4096, [&] {
        zartest::MessageBoxCapture boxes;
        if (print(2000)) return 1;  // reported as printed
        if (boxes.texts().size() != 1 || !boxes.texts()[0].contains(file)) return 2;
        return 0;
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Run1 - Spectrum.pdf")});

    // With room, the new printout takes the name.
    ASSERT_TRUE(print(100));
    old.close();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_NE(old.readAll(), before);
    EXPECT_TRUE(IsPdf(file));
}

// A PDF file is replaced only by a whole printout: where no file can be made beside it (a
// folder the user cannot add files to), it is not printed over, and the user is told why.
TEST(PrintJob, AFolderThatTakesNoNewFileLeavesTheOldPdfAndSaysWhy) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"));
    ASSERT_TRUE(PrintLines(file, 10));
    const QByteArray before = ReadAll(file);
    zartest::ScopedUnwritableFolder locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
    zartest::MessageBoxCapture boxes;
    EXPECT_FALSE(PrintLines(file, 100)) << "reported as printed";
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Unable to print to \"") + file))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("No file can be made in the folder ") +
                                          dir.path()))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(ReadAll(file), before);
}

// A PDF file gets the permissions the user's file-creation mask gives a new file, or keeps those
// of the file it replaces: a user who keeps his files to himself (umask 077) finds his printout
// his alone.
TEST(PrintJob, APdfFileKeepsTheMasksModeOrTheModeOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"));
    const auto modeOf = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    };
    const mode_t previous = ::umask(077);
    const struct {
        mode_t mask;
        mode_t before;  // 0: no file there before
        mode_t after;
    } cases[] = {
        {077, 0, 0600}, {077, 0600, 0600}, {022, 0, 0644}, {022, 0600, 0600}, {002, 0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::oct << "umask " << c.mask << ", before " << c.before);
        QFile::remove(file);
        if (c.before != 0) {
            ASSERT_TRUE(PrintLines(file, 1));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        }
        ::umask(c.mask);
        ASSERT_TRUE(PrintLines(file, 3));
        EXPECT_EQ(modeOf(), c.after);
    }
    ::umask(previous);
}
