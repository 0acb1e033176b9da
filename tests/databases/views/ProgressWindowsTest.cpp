// The windows of long work share one block (status line, bar over 0..100, Cancel) and keep their
// own captions: the look-up's "Database Status", the Pepmap run's "Pepmap Status" and the
// program's work windows, titled by their work.

#include "databases/DatabaseMessages.h"
#include "databases/views/DatabaseStatusDlg.h"
#include "databases/views/PepmapStatusDlg.h"
#include "platform/gui/ProgressBlock.h"
#include "platform/gui/WorkProgressDlg.h"
#include "platform/messages/Messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;

TEST(ProgressWindows, EachShowsTheSharedBlockUnderItsOwnCaption) {
    CDatabaseStatusDlg database(nullptr);
    CPepmapStatusDlg pepmap(nullptr);
    CWorkProgressDlg work(QStringLiteral("Opening demo.mzML"), nullptr);
    struct Case {
        QDialog* dialog;
        const CProgressBlock* block;
        const char* caption;
    } cases[] = {{&database, &database, "Database Status"},
                 {&pepmap, &pepmap, "Pepmap Status"},
                 {&work, &work, "Opening demo.mzML"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.dialog->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_FALSE(c.dialog->isModal());
        EXPECT_EQ(c.block->StatusText()->window(), c.dialog);
        EXPECT_TRUE(c.block->StatusText()->text().isEmpty());
        EXPECT_EQ(c.block->ProgressBar()->minimum(), 0);
        EXPECT_EQ(c.block->ProgressBar()->maximum(), 100);
        EXPECT_EQ(c.block->ProgressBar()->value(), 0);
        EXPECT_EQ(c.block->CancelButton()->text(), QStringLiteral("&Cancel"));
        // Cancel closes the window (each window also stops its work, tested beside it).
        c.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog));
        QTest::mouseClick(c.block->CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(c.dialog->isVisible());
    }
}

// What the look-up reports reaches the block: its text, and its share done within 0..100.
TEST(ProgressWindows, ReportsBeyondTheBarShowAtItsEnds) {
    CDatabaseStatusDlg dialog(nullptr);
    dialog.Create();
    SendMessage(&dialog, dbmsg::StatusTextMessage(), 0, 0, QStringLiteral("Searching db.fasta"));
    EXPECT_EQ(dialog.StatusText()->text(), QStringLiteral("Searching db.fasta"));
    const struct {
        int reported;
        int shown;
    } cases[] = {{40, 40}, {150, 100}, {-5, 0}, {100, 100}, {0, 0}};
    for (const auto& c : cases) {
        SendMessage(&dialog, dbmsg::ProgressMessage(), static_cast<WPARAM>(c.reported), 0);
        EXPECT_EQ(dialog.ProgressBar()->value(), c.shown) << c.reported;
    }
}
