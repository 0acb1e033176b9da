// Printing on a machine without a printer: the print dialog prints to a PDF file named after
// what is printed, and a printer that cannot be opened is reported.

#include "platform/gui/PrintJob.h"

#include "platform/core/FileSave.h"
#include "platform/core/MessageBox.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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

// File > Print to a symbolic link: the file it points at gets the pages, the link stays.
TEST(PrintJob, APrintoutToALinkIsWrittenThrough) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.pdf"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(PrintLines(shared, 1));
    const QByteArray before = ReadAll(shared);
    ASSERT_TRUE(QFile::link(QStringLiteral("shared.pdf"), link));
    QPrinter printer;
    PdfPrinter(printer, link);
    zartest::ModalDialogAnswer accepter("QPrintDialog", true, [&](QWidget*) {
        printer.setOutputFileName(link);  // the name the user typed
    });
    ASSERT_TRUE(ShowPrintDialog(printer, nullptr, QStringLiteral("link"), {}));
    printer.setOutputFileName(link);
    ASSERT_TRUE(PrintOnPrinter(printer, [](QPainter& painter, QPrinter& p) {
        for (int page = 0; page < 3; ++page) {
            if (page > 0) p.newPage();
            painter.drawText(100, 100, QStringLiteral("page %1").arg(page));
        }
    }));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_NE(ReadAll(shared), before);
    EXPECT_EQ(zartest::PdfPageCount(shared), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.pdf", "shared.pdf"}));
}

// The temporary file beside a printout has a short name of its own: a name as long as the
// system allows prints.
TEST(PrintJob, APdfNameAsLongAsTheSystemAllowsPrints) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath(QString(246, QLatin1Char('r')) + QStringLiteral(".pdf"));
    ASSERT_EQ(QFileInfo(file).fileName().size(), 250);
    EXPECT_TRUE(PrintLines(file, 3)) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(IsPdf(file));
}

// A name the printout did not agree to replace, taken while it printed (another instance, another
// program): left as it is, and the printout takes the next name, which the user is told.
TEST(PrintJob, ANameTakenWhileItPrintsIsLeftAndTheNextOneTaken) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Run1 - Summary.pdf"));
    QPrinter printer;
    ASSERT_TRUE(PrintOnPrinter(PdfPrinter(printer, file), [&](QPainter& painter, QPrinter&) {
        painter.drawText(100, 100, QStringLiteral("ours"));
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's");
    }));
    EXPECT_EQ(ReadAll(file), QByteArray("another program's"));
    const QString next = dir.filePath(QStringLiteral("Run1 - Summary_2.pdf"));
    EXPECT_TRUE(IsPdf(next));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(next)) << boxes.texts()[0].toStdString();
}

// Two instances printing a table to the same PDF name at once, each in a process of its own:
// both printouts are kept.
TEST(PrintJob, TwoInstancesPrintingAtOnceKeepBothPrintouts) {
    QTemporaryDir dir;
    QProcess children[2];
    for (int k = 0; k < 2; ++k) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAR_PRINT_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("ZAR_PRINT_CHILD_PAGES"), QString::number(k + 1));
        children[k].setProcessEnvironment(env);
        children[k].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children[k].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=PrintJobChild.PrintsWhenBothAreReady")});
    }
    for (QProcess& child : children) {
        ASSERT_TRUE(child.waitForFinished(zartest::kWorkWaitMs * 4));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    const QStringList printed = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(printed, (QStringList{"table.pdf", "table_2.pdf"}));
    QList<int> pages{zartest::PdfPageCount(dir.filePath(printed[0])),
                     zartest::PdfPageCount(dir.filePath(printed[1]))};
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (QList<int>{1, 2})) << "one printout of each";
}

// One of the two instances above.
TEST(PrintJobChild, PrintsWhenBothAreReady) {
    const QString dir = qEnvironmentVariable("ZAR_PRINT_CHILD_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "run by TwoInstancesPrintingAtOnceKeepBothPrintouts";
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    const int pages = qEnvironmentVariable("ZAR_PRINT_CHILD_PAGES").toInt();
    QPrinter printer;
    PdfPrinter(printer, dir);
    PrepareOutputFile(printer, QStringLiteral("table"));
    const QString ready = dir + QStringLiteral("/ready-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(PrintOnPrinter(printer, [&](QPainter& painter, QPrinter& p) {
        for (int page = 0; page < pages; ++page) {
            if (page > 0) p.newPage();
            painter.drawText(100, 100, QStringLiteral("page %1").arg(page));
        }
        QFile(ready).open(QIODevice::WriteOnly);
        ASSERT_TRUE(zartest::WaitFor([&] {
            return QDir(dir).entryList({QStringLiteral("ready-*")}, QDir::Files).size() == 2;
        }));
    }));
}

namespace {

constexpr uid_t kPrintLinker = 54321;

// The second user's link at `at` to `to` (a link given to another uid: only root may).
bool PlantPrintLink(const QString& at, const QString& to) {
    ::unlink(QFile::encodeName(at).constData());
    return ::geteuid() == 0 && QFile::link(to, at) &&
           ::lchown(QFile::encodeName(at).constData(), kPrintLinker, kPrintLinker) == 0;
}

// Types `name` into the print dialog's file box and presses its Print button, as a user does.
void TypeAndPressPrint(QWidget* dialog, const QString& name) {
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box && buttons);
    box->setText(name);
    buttons->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

// A named pipe at the printout's name: the name offered is the next one, and the pipe typed into
// the dialog is refused by name when Print is pressed, without opening it (an open for writing
// waits for a reader that may never come; here one is held, and sees no writer).
TEST(PrintJob, ANamedPipeAtThePrintoutsNameIsRefusedByNameWithoutOpeningIt) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QPrinter printer;
    PrepareOutputFile(PdfPrinter(printer, dir.path()), QStringLiteral("Run1 - Spectrum"));
    EXPECT_EQ(printer.outputFileName(), dir.filePath(QStringLiteral("Run1 - Spectrum_2.pdf")));

    // Any box of the dialog's own (its question before it prints over a file) is answered No.
    zartest::ModalDialogAnswer noToQt("QMessageBox", false);
    zartest::ModalDialogAnswer typed("QPrintDialog", false,
                                     [&](QWidget* dialog) { TypeAndPressPrint(dialog, fifo); });
    EXPECT_FALSE(ShowPrintDialog(printer, nullptr, QStringLiteral("Run1 - Spectrum"), {}));
    EXPECT_TRUE(typed.seen());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Unable to print to \"") + fifo))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("is a named pipe (FIFO), not a file")))
        << boxes.texts()[0].toStdString();
    pollfd p{reader, POLLIN, 0};
    ASSERT_GE(::poll(&p, 1, 0), 0);
    EXPECT_FALSE(p.revents & POLLHUP) << "the pipe was opened for writing";
    ::close(reader);
}

// The user's own link typed into the dialog: Print asks before it replaces the file the link
// points at, and the printout goes through the link; the link stays.
TEST(PrintJob, TheUsersOwnLinkTypedIntoTheDialogIsPrintedThrough) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.pdf"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(PrintLines(shared, 1));
    ASSERT_TRUE(QFile::link(QStringLiteral("shared.pdf"), link));
    QPrinter printer;
    PdfPrinter(printer, dir.path());
    boxes.answerNext(IDYES);
    bool printPressed = false;
    zartest::ModalDialogAnswer typed("QPrintDialog", true, [&](QWidget* dialog) {
        TypeAndPressPrint(dialog, link);
        printPressed = !dialog->isVisible();
    });
    ASSERT_TRUE(ShowPrintDialog(printer, nullptr, QStringLiteral("link"), {}));
    EXPECT_TRUE(printPressed) << "Print closed the dialog";
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("already exists")))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(printer.outputFileName(), link);
    ASSERT_TRUE(PrintOnPrinter(printer, [](QPainter& painter, QPrinter& p) {
        painter.drawText(100, 100, QStringLiteral("page 1"));
        p.newPage();
        painter.drawText(100, 100, QStringLiteral("page 2"));
    }));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(zartest::PdfPageCount(shared), 2);
}

// File > Print in a folder a group writes together (2775, no sticky bit) where a second user put
// links: a link of theirs at the printout's name is refused by name, in the dialog and when the
// printout begins, and one put at the temporary name the moment it is made is not written
// through; the user's files stay as they were, and the reason given is the true one.
TEST(PrintJob, NothingIsPrintedThroughALinkOfAnotherUser) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    const QString thesis = dir.filePath(QStringLiteral("thesis.txt"));
    {
        QFile f(thesis);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("chapter 1");
    }
    const QString planted = folder + QStringLiteral("/Run1 - Summary.pdf");
    if (!PlantPrintLink(planted, thesis))
        GTEST_SKIP() << "giving a link to a second user needs root";
    const QString refusal =
        planted + QStringLiteral(" is a symbolic link of another user (uid 54321)");

    QPrinter printer;
    zartest::ModalDialogAnswer typed("QPrintDialog", false,
                                     [&](QWidget* dialog) { TypeAndPressPrint(dialog, planted); });
    EXPECT_FALSE(ShowPrintDialog(printer, nullptr, QStringLiteral("Run1 - Summary"), {}));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(refusal)) << boxes.texts()[0].toStdString();
    EXPECT_NE(printer.outputFileName(), planted) << "not offered either";

    boxes.clear();
    EXPECT_FALSE(PrintLines(planted, 2));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(refusal)) << boxes.texts()[0].toStdString();

    // The user agreed to print over his own printout; the second user swaps the temporary name.
    const QString own = folder + QStringLiteral("/Run1 - Spectrum.pdf");
    ASSERT_TRUE(PrintLines(own, 1));
    const QByteArray before = ReadAll(own);
    QString swapped;
    const FileSaveNameHook previous = SetFileSaveNameHook([&](const QString& temporary) {
        swapped = temporary;
        PlantPrintLink(temporary, thesis);
    });
    zartest::ModalDialogAnswer agreed("QPrintDialog", true,
                                      [&](QWidget*) { printer.setOutputFileName(own); });
    PdfPrinter(printer, own);
    ASSERT_TRUE(ShowPrintDialog(printer, nullptr, QStringLiteral("Run1 - Spectrum"), {}));
    printer.setOutputFileName(own);
    boxes.clear();
    EXPECT_FALSE(PrintOnPrinter(printer, [](QPainter& painter, QPrinter&) {
        painter.drawText(100, 100, QStringLiteral("new pages"));
    }));
    SetFileSaveNameHook(previous);
    ASSERT_FALSE(swapped.isEmpty());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(swapped)) << boxes.texts()[0].toStdString();
    EXPECT_FALSE(boxes.texts()[0].contains(QStringLiteral("disk"))) << "no false reason";
    EXPECT_EQ(ReadAll(own), before);
    EXPECT_EQ(ReadAll(thesis), QByteArray("chapter 1"));
}

// The program's one printer keeps its print dialog: the second Print shows the dialog made for
// the first, with the new printout's name; a printer of a moment gets a dialog of its own.
TEST(PrintJob, AKeptPrintersDialogIsMadeOnce) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    // As the program's printer: made once, never destroyed.
    static QPrinter* const keptPrinter = new QPrinter;
    QPrinter& kept = *keptPrinter;
    KeepPrintDialogFor(kept);
    QWidget window;
    QList<QWidget*> shown;
    QStringList names;
    for (const char* document : {"Run1 - Summary", "Run1 - Spectrum"}) {
        PdfPrinter(kept, dir.path());
        zartest::ModalDialogAnswer answer("QPrintDialog", false, [&](QWidget* dialog) {
            shown << dialog;
            names << dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        });
        EXPECT_FALSE(ShowPrintDialog(kept, &window, QString::fromLatin1(document), {}));
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(names, (QStringList{dir.filePath(QStringLiteral("Run1 - Summary.pdf")),
                                  dir.filePath(QStringLiteral("Run1 - Spectrum.pdf"))}));

    QPrinter moment;
    PdfPrinter(moment, dir.path());
    QPointer<QWidget> own;
    zartest::ModalDialogAnswer answer("QPrintDialog", false,
                                      [&](QWidget* dialog) { own = dialog; });
    EXPECT_FALSE(ShowPrintDialog(moment, &window, QStringLiteral("table"), {}));
    EXPECT_TRUE(answer.seen());
    EXPECT_TRUE(own.isNull()) << "gone with the printout";
}
