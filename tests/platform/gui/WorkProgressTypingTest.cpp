// Keys typed while modal work runs: before its window shows (nothing tells the user yet that the
// program is busy) they wait for the work's end and then reach the program as typed, shortcuts
// included; once the window shows, they are refused like any other input to another window.

#include "platform/gui/WorkProgressDlg.h"

#include "tests/support/TestSupport.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace zar;

namespace {

// A window with a text field that has the keyboard, and a shortcut (F5) of the window.
struct TypingWindow {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    int shortcuts = 0;
    TypingWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), &window);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        window.resize(240, 80);
        window.show();
        window.activateWindow();
        field->setFocus();
    }
    // Types as the window system hands keys over: "ab", then F5.
    void Type() {
        QWindow* handle = window.windowHandle();
        const struct {
            int key;
            const char* text;
        } keys[] = {{Qt::Key_A, "a"}, {Qt::Key_B, "b"}, {Qt::Key_F5, ""}};
        for (const auto& k : keys) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QWindowSystemInterface::handleKeyEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(
                    handle, type, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
        }
        QWindowSystemInterface::flushWindowSystemEvents();
    }
};

// Runs work that waits until the keys were typed (and seen or not by the window) while the
// work's window waits `showAfterMs` to show; what the window held then, and whether the work's
// window showed.
struct TypedDuringWork {
    QString fieldMeanwhile;
    int shortcutsMeanwhile = -1;
    bool shown = false;
};
TypedDuringWork TypeDuringWork(TypingWindow& w, int showAfterMs) {
    TypedDuringWork seen;
    auto typed = std::make_shared<std::atomic<bool>>(false);
    QPointer<CWorkProgressDlg> dialog = new CWorkProgressDlg(QStringLiteral("Typing"));
    QTimer::singleShot(20, [&] {
        w.Type();
        seen.fieldMeanwhile = w.field->text();
        seen.shortcutsMeanwhile = w.shortcuts;
        seen.shown = dialog && dialog->isVisible();
        typed->store(true);
    });
    EXPECT_TRUE(dialog->RunModal(
        [typed](WorkerTask& task) {
            while (!typed->load() && !task.Cancelled()) QThread::yieldCurrentThread();
        },
        showAfterMs));
    delete dialog.data();
    return seen;
}

}  // namespace

TEST(WorkProgressTyping, KeysTypedBeforeTheWindowShowsReachTheProgramAfterTheWork) {
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const TypedDuringWork meanwhile = TypeDuringWork(w, zartest::kWorkWaitMs);
    EXPECT_FALSE(meanwhile.shown) << "typing shows no window: the keys wait";
    EXPECT_EQ(meanwhile.fieldMeanwhile, QString()) << "nothing reaches the field meanwhile";
    EXPECT_EQ(meanwhile.shortcutsMeanwhile, 0);
    EXPECT_TRUE(zartest::WaitFor([&] { return w.field->text() == "ab" && w.shortcuts == 1; }))
        << w.field->text().toStdString() << ", " << w.shortcuts << " shortcuts";
    zartest::FlushPostedEvents();
    EXPECT_EQ(w.field->text(), QStringLiteral("ab")) << "each key once, in its order";
    EXPECT_EQ(w.shortcuts, 1);
}

TEST(WorkProgressTyping, KeysTypedOnceTheWindowShowsAreRefused) {
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const TypedDuringWork meanwhile = TypeDuringWork(w, 0);
    EXPECT_TRUE(meanwhile.shown);
    EXPECT_EQ(meanwhile.fieldMeanwhile, QString());
    zartest::FlushPostedEvents();
    EXPECT_EQ(w.field->text(), QString()) << "refused, never kept for later";
    EXPECT_EQ(w.shortcuts, 0);
    // Once the work has ended the program takes keys again.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.Type();
    EXPECT_EQ(w.field->text(), QStringLiteral("ab"));
    EXPECT_EQ(w.shortcuts, 1);
}
