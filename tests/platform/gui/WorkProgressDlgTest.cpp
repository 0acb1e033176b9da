// The window of long work run modally: quick work shows no window, long work shows its progress
// in a window that alone takes input, Cancel stops the work (waiting for it to stop, or letting
// it go), and the window going with its parent ends the wait. Meanwhile the program answers:
// what the window system hands it is taken at once, refused where it is meant for another window.

#include "platform/gui/WorkProgressDlg.h"

#include "tests/support/TestSupport.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace zar;

namespace {

// A work held at a gate until the test opens it.
struct Gate {
    std::atomic<bool> open{false};
    // False when the work was cancelled first.
    bool Wait(const WorkerTask& task) const {
        while (!open.load())
            if (task.Cancelled()) return false;
        return true;
    }
};

// Looks at the shown work window every few milliseconds; `act` may press its buttons.
class WindowWatch {
  public:
    explicit WindowWatch(std::function<void(CWorkProgressDlg&)> act = {}) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<CWorkProgressDlg*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                shown = true;
                active = active || QApplication::activeWindow() == dialog;
                status = dialog->StatusText()->text();
                progress = std::max(progress, dialog->ProgressBar()->value());
                if (act_) act_(*dialog);
            }
        });
        timer_.start(5);
    }
    bool shown = false;
    bool active = false;  // the window the user's input goes to
    QString status;
    int progress = 0;

  private:
    std::function<void(CWorkProgressDlg&)> act_;
    QTimer timer_;
};

TEST(WorkProgressDlgTest, QuickWorkShowsNoWindow) {
    WindowWatch watch;
    QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Quick"));
    int ran = 0;
    EXPECT_TRUE(dialog->RunModal([&ran](WorkerTask&) { ++ran; }, zartest::kWorkWaitMs));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(watch.shown);
    delete dialog.data();
}

TEST(WorkProgressDlgTest, LongWorkShowsItsProgressInTheActiveWindow) {
    auto gate = std::make_shared<Gate>();
    WindowWatch watch([gate](CWorkProgressDlg& dialog) {
        if (dialog.StatusText()->text() == QStringLiteral("Half way") &&
            dialog.ProgressBar()->value() == 50 && QApplication::activeWindow() == &dialog)
            gate->open = true;
    });
    QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Long"));
    EXPECT_TRUE(dialog->RunModal(
        [gate](WorkerTask& task) {
            task.SetStatus(QStringLiteral("Half way"));
            task.SetProgress(50);
            gate->Wait(task);
            task.SetProgress(100);
        },
        0));
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(watch.active);
    EXPECT_EQ(watch.status, QStringLiteral("Half way"));
    EXPECT_FALSE(dialog->isVisible());
    delete dialog.data();
}

// Cancel waits (the window still showing, taking nothing else) until the work has stopped and
// cleaned up; or, where the caller lets it go, returns at once.
TEST(WorkProgressDlgTest, CancelStopsTheWork) {
    for (const auto after :
         {CWorkProgressDlg::AfterCancel::WaitEnd, CWorkProgressDlg::AfterCancel::LetGo}) {
        const bool waits = after == CWorkProgressDlg::AfterCancel::WaitEnd;
        SCOPED_TRACE(waits ? "waits" : "lets go");
        auto gate = std::make_shared<Gate>();
        auto cleanedUp = std::make_shared<std::atomic<bool>>(false);
        auto release = std::make_shared<Gate>();
        QString statusWhileStopping;
        WindowWatch watch([&](CWorkProgressDlg& dialog) {
            if (dialog.CancelButton()->isEnabled()) {
                if (gate->open.exchange(true)) return;
                dialog.CancelButton()->click();
            } else {
                statusWhileStopping = dialog.StatusText()->text();
                release->open = true;
            }
        });
        QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Cancel"));
        const bool done = dialog->RunModal(
            [gate, cleanedUp, release, waits](WorkerTask& task) {
                while (!task.Cancelled()) std::this_thread::yield();
                // Cleaning up takes a while: until the window has shown that it is stopping.
                if (waits)
                    while (!release->open.load()) std::this_thread::yield();
                cleanedUp->store(true);
            },
            0, after);
        EXPECT_FALSE(done);
        EXPECT_TRUE(watch.shown);
        if (waits) {
            EXPECT_TRUE(cleanedUp->load()) << "the work had stopped when the wait ended";
            EXPECT_EQ(statusWhileStopping, QStringLiteral("Cancelling..."));
        }
        delete dialog.data();  // a work let go ends on its own
        QDeadlineTimer deadline(zartest::kWorkWaitMs);
        while (!cleanedUp->load() && !deadline.hasExpired()) std::this_thread::yield();
        EXPECT_TRUE(cleanedUp->load());
    }
}

// A click on another window while the work runs does nothing, shown or not yet shown; once
// the work has ended the program takes clicks again.
TEST(WorkProgressDlgTest, OtherWindowsTakeNoInputWhileTheWorkRuns) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("New"), &window);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    for (const int showAfterMs : {zartest::kWorkWaitMs, 0}) {
        SCOPED_TRACE(showAfterMs == 0 ? "shown" : "before it shows");
        auto gate = std::make_shared<Gate>();
        QPointer<CWorkProgressDlg> dialog;
        bool shownByTheClick = false;
        QTimer::singleShot(20, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            // The refused click brings the work's window up at once, Cancel with it.
            shownByTheClick = dialog && dialog->isVisible();
            QTest::keyClick(button, Qt::Key_Space);
            gate->open = true;
        });
        dialog = new CWorkProgressDlg(QStringLiteral("Hold"));
        EXPECT_TRUE(dialog->RunModal([gate](WorkerTask& task) { gate->Wait(task); }, showAfterMs));
        delete dialog.data();
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(shownByTheClick);
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A widget that counts the moves of the pointer over it.
class MoveCounter : public QWidget {
  public:
    MoveCounter() { setMouseTracking(true); }
    std::atomic<int> moves{0};

  protected:
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

// While the work runs the program's loop takes up what the window system hands it, as any loop
// does: a move of the pointer over another window reaches it at once, whether the work's window
// shows yet or not (none is kept until the work's end, none dropped because of the window).
TEST(WorkProgressDlgTest, TheProgramTakesInputUpWhileTheWorkRuns) {
    MoveCounter window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const int showAfterMs : {zartest::kWorkWaitMs, 0}) {
        SCOPED_TRACE(showAfterMs == 0 ? "shown" : "before it shows");
        window.moves = 0;
        auto movedMeanwhile = std::make_shared<std::atomic<bool>>(false);
        QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Answer"));
        // The move comes as the window system's own input does, queued for the loop; the work
        // waits for it to arrive (and gives up, failing, after a long while).
        // (Each case to a place of its own: a move to where the pointer is already is none.)
        const QPointF at(showAfterMs == 0 ? 60 : 40, 50);
        QTimer::singleShot(20, [&window, at] {
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window.windowHandle(), at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                QEvent::MouseMove);
        });
        EXPECT_TRUE(dialog->RunModal(
            [&window, movedMeanwhile](WorkerTask& task) {
                QDeadlineTimer deadline(60000);
                while (window.moves.load() == 0 && !deadline.hasExpired() && !task.Cancelled())
                    std::this_thread::yield();
                movedMeanwhile->store(window.moves.load() > 0);
            },
            showAfterMs));
        delete dialog.data();
        EXPECT_TRUE(movedMeanwhile->load());
    }
}

// A message that deletes the window's parent while the work runs (the program closing) ends the
// wait: nothing of the window is touched after, and the work, cancelled, ends on its own.
TEST(WorkProgressDlgTest, TheWindowGoingWithItsParentEndsTheWait) {
    auto* parent = new QWidget;
    parent->show();
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(50, [parent] { delete parent; });
    QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Orphan"), parent);
    EXPECT_FALSE(dialog->RunModal(
        [stopped](WorkerTask& task) {
            while (!task.Cancelled()) std::this_thread::yield();
            stopped->store(true);
        },
        0));
    EXPECT_TRUE(dialog.isNull());
    QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (!stopped->load() && !deadline.hasExpired()) std::this_thread::yield();
    EXPECT_TRUE(stopped->load());
}

}  // namespace

namespace {

// Counts the paintings of a widget.
class PaintCount : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

// The bar shows the work's progress as the window paints, never painting at once where the
// report comes in (each such painting waited for the window system and for threads that help
// paint, which a busy machine holds back).
TEST(WorkProgressDlgTest, TheBarPaintsItsProgressWithTheWindow) {
    auto shown = std::make_shared<Gate>();
    auto painted = std::make_shared<Gate>();
    QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Painted"));
    QProgressBar* bar = dialog->ProgressBar();
    PaintCount count;
    bar->installEventFilter(&count);
    int paintsAtChange = -1;
    int paintedAtOnce = -1;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (value != 60) return;
        paintsAtChange = count.paints;
        // Runs once the report has been taken in, before the event loop paints anything.
        QMetaObject::invokeMethod(
            bar, [&] { paintedAtOnce = count.paints - paintsAtChange; }, Qt::QueuedConnection);
    });
    WindowWatch watch([&](CWorkProgressDlg& shownDialog) {
        if (shownDialog.ProgressBar()->value() == 10 && count.paints > 0) shown->open = true;
        if (paintedAtOnce >= 0 && count.paints > paintsAtChange) painted->open = true;
    });
    EXPECT_TRUE(dialog->RunModal(
        [shown, painted](WorkerTask& task) {
            task.SetProgress(10);
            if (!shown->Wait(task)) return;
            task.SetProgress(60);
            painted->Wait(task);
        },
        0));
    EXPECT_EQ(paintedAtOnce, 0) << "the bar painted where its value was set";
    EXPECT_GT(count.paints, paintsAtChange) << "and with the window after";
    bar->removeEventFilter(&count);
    delete dialog.data();
}
