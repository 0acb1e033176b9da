// The print dialog of a results window's report pages (the Coverage page's Ctrl+P, the lookup
// and search information pages): a named pipe typed as the file's name is refused by name at
// once, without opening it, as the main window's Print refuses it; nothing of the window waits
// for a reader.

#include "frame/ResultsFormView.h"

#include "tests/support/TestSupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zar;

TEST(ReportPrintDialog, APipeTypedAsTheFileIsRefusedAtOnceWithoutOpeningIt) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("coverage.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader is held: an open for writing would not wait, and would show as a writer come.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));

    zartest::ModalDialogAnswer noToQt("QMessageBox", false);
    zartest::ModalDialogAnswer typed("QPrintDialog", false, [&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(name && buttons);
        name->setText(fifo);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_FALSE(ChooseReportPrinter(printer, nullptr, QStringLiteral("Coverage")));
    EXPECT_TRUE(typed.seen());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(fifo + QStringLiteral("\" is a named pipe (FIFO)")))
        << boxes.texts()[0].toStdString();
    pollfd p{reader, POLLIN, 0};
    ASSERT_GE(::poll(&p, 1, 0), 0);
    EXPECT_FALSE(p.revents & POLLHUP) << "the pipe was opened for writing";
    ::close(reader);
}
