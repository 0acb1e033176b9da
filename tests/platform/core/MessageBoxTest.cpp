#include "platform/core/MessageBox.h"
#include "platform/gui/GuiMessageBox.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace zar;

TEST(MessageBox, CaptureRecordsTextAndAnswers) {
    zartest::MessageBoxCapture capture;
    capture.answerNext(IDNO);
    EXPECT_EQ(ZarMessageBox(QStringLiteral("Overwrite?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ZarMessageBox(QStringLiteral("Unable to open the indexed database")), IDOK);
    EXPECT_EQ(capture.texts(),
              QStringList({QStringLiteral("Overwrite?"),
                           QStringLiteral("Unable to open the indexed database")}));
    EXPECT_EQ(capture.shown()[0].style & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
}

TEST(MessageBox, DefaultAnswersFollowTheButtonSet) {
    EXPECT_EQ(DefaultAnswer(MB_OK), IDOK);
    EXPECT_EQ(DefaultAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(DefaultAnswer(MB_OKCANCEL), IDOK);
    EXPECT_EQ(DefaultAnswer(MB_RETRYCANCEL), IDRETRY);
}

TEST(MessageBox, CaptureWorksFromAWorkerThread) {
    zartest::MessageBoxCapture capture;
    std::thread worker([] { ZarMessageBox(QStringLiteral("from the worker")); });
    worker.join();
    EXPECT_EQ(capture.texts(), QStringList{QStringLiteral("from the worker")});
}

namespace {
// Presses the given button of the message box that is open, once it is.
void pressWhenShown(QMessageBox::StandardButton which) {
    QTimer::singleShot(0, [which] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box->button(which)->click();
                return;
            }
        }
        pressWhenShown(which);
    });
}
}  // namespace

TEST(MessageBox, WorkerReportsDoNotWaitForTheUser) {
    MessageBoxHandler previous = SetMessageBoxHandler({});
    InstallGuiMessageBox();
    int answer = 0;
    std::thread worker([&answer] {
        answer = ZarMessageBox(QStringLiteral("Unable to open the indexed database"));
    });
    worker.join();  // would wait forever if the worker waited for the box
    EXPECT_EQ(answer, IDOK);
    pressWhenShown(QMessageBox::Ok);
    QCoreApplication::processEvents();  // the box is shown on this thread and closed
    SetMessageBoxHandler(previous);
}

TEST(MessageBox, GuiHandlerShowsAWindowAndReturnsTheButton) {
    MessageBoxHandler previous = SetMessageBoxHandler({});
    InstallGuiMessageBox();
    pressWhenShown(QMessageBox::No);
    EXPECT_EQ(ZarMessageBox(QStringLiteral("Delete the file?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    pressWhenShown(QMessageBox::Ok);
    EXPECT_EQ(ZarMessageBox(QStringLiteral("Done")), IDOK);
    SetMessageBoxHandler(previous);
}

// A box that comes while no window of the program is active (a worker's report after the web
// browser took the focus) belongs to the window the user last worked in and comes in front of
// it; under a window manager a box without an owner may come up behind the main window.
TEST(MessageBox, ABoxBelongsToTheWindowLastWorkedInAndComesInFront) {
    MessageBoxHandler previous = SetMessageBoxHandler({});
    InstallGuiMessageBox();
    QMainWindow main;
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    struct Case {
        const char* what;
        QWidget* worked;  // the window the user worked in last; null: none
        QWidget* owner;
    } cases[] = {{"the window last worked in", &other, &other},
                 {"no window worked in yet: the main window", nullptr, &main}};
    for (const Case& c : cases) {
        if (c.worked) {
            QApplication::setActiveWindow(c.worked);
            edit->setFocus();
            QCoreApplication::processEvents();
        }
        QApplication::setActiveWindow(nullptr);  // the focus went to another program
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        if (!c.worked) other.hide();
        QWidget* owner = nullptr;
        bool active = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            owner = box->parentWidget();
            active = zartest::WaitFor([box] { return QApplication::activeWindow() == box; },
                                      zartest::kWorkWaitMs);
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(ZarMessageBox(QStringLiteral("The sheet was exported")), IDOK) << c.what;
        EXPECT_EQ(owner, c.owner) << c.what;
        EXPECT_TRUE(active) << c.what;
    }
    SetMessageBoxHandler(previous);
}

namespace {

// What a shown box's text label held: its text, its widest unbreakable piece and its width.
struct ShownLabel {
    QString text;
    int longest = -1;
    int width = 0;
};

ShownLabel ShowInBox(const QString& text) {
    MessageBoxHandler previous = SetMessageBoxHandler({});
    InstallGuiMessageBox();
    ShownLabel shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown = {label->text(), label->minimumSizeHint().width(), label->width()};
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ZarMessageBox(text), IDOK);
    SetMessageBoxHandler(previous);
    return shown;
}

}  // namespace

// A web address wider than any box: the box breaks it rather than cutting it at its edge.
TEST(MessageBox, ALongAddressIsShownWhole) {
    const QString address = QStringLiteral(
        "https://blast.ncbi.nlm.nih.gov/Blast.cgi?SEQUENCE=LVNELTEFAK&PROGRAM=blastp&DATALIB=nr"
        "&EXPECT=1000&ALIGNMENTS=30&DESCRIPTIONS=30&MATRIX=BLOSUM62&OVERVIEW=isset"
        "&NCBI_GI=is_set&FILTER=none");
    const ShownLabel shown = ShowInBox(
        QStringLiteral("No web browser could be started to open this address:\n") + address);
    EXPECT_GT(shown.longest, 0);
    EXPECT_LE(shown.longest, shown.width) << "the address runs past the box";
}

// A file's path is shown as it is, so that a path copied from the box names the file: a long one
// breaks after its slashes, and nothing is put into it.
TEST(MessageBox, APathIsShownAsItIsAndStillWithinTheBox) {
    const QString path = QStringLiteral(
        "/home/lab/shared/proteomics/2026/december/serum_albumin_digest_orbitrap_runs/"
        "BSA2_sorvex27_results_second_search_wider_window/BSA2_Summary_table_export.xlsx");
    const QString text = QStringLiteral("The table was exported to %1.").arg(path);
    const ShownLabel shown = ShowInBox(text);
    EXPECT_EQ(shown.text, text);
    EXPECT_FALSE(shown.text.contains(QChar(0x200B)));
    EXPECT_GT(shown.longest, 0);
    EXPECT_LE(shown.longest, shown.width) << "the path runs past the box";
}
