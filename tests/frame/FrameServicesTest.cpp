// How everything above the frame reaches the main window: the one window that registered itself
// while it lives, its window as the parent and message target, and its status bar.

#include "frame/FrameServices.h"

#include "tests/frame/FrameTestSupport.h"

#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;

TEST(FrameServices, TheMainWindowIsThereOnlyWhileItLives) {
    {
        frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
        EXPECT_EQ(CFrameServices::Get(), &frame);
        EXPECT_EQ(CFrameServices::MainWindow(), &frame);
        // The document's workers post to the same window.
        EXPECT_EQ(frame.MessageTarget(), &frame);
    }
    EXPECT_EQ(CFrameServices::Get(), nullptr) << "nor after it went";
    EXPECT_EQ(CFrameServices::MainWindow(), nullptr);
}

TEST(FrameServices, TheLatestWindowIsTheMainWindowUntilItGoes) {
    auto first = std::make_unique<frametest::TestFrame>(frametest::TestFrame::NoDocument{});
    {
        frametest::TestFrame second(frametest::TestFrame::NoDocument{});
        EXPECT_EQ(CFrameServices::Get(), &second);
    }
    // The window that went was the current one: none is left registered, never a freed one.
    EXPECT_EQ(CFrameServices::Get(), nullptr);
    first.reset();
    EXPECT_EQ(CFrameServices::Get(), nullptr);
}

TEST(FrameServices, StatusTextGoesToTheStatusBar) {
    frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
    frame.SetStatusText(QStringLiteral("Reading results ..."));
    EXPECT_EQ(frame.StatusBar()->currentMessage(), QStringLiteral("Reading results ..."));
    frame.SetStatusText(QString());
    EXPECT_TRUE(frame.StatusBar()->currentMessage().isEmpty());
}
