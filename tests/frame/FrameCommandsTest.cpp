// The commands other subsystems provide to the main window: answered while registered, by the
// latest handler, and by nothing once taken back.

#include "frame/FrameCommands.h"

#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

using namespace zar;

namespace {

// An id no subsystem uses.
constexpr int kCommand = 31999;

}  // namespace

// The handler receives the frame given to RunFrameCommand. frame.RunCommand goes through the same
// registry, so two runs are counted.
TEST(FrameCommands, ARegisteredCommandRunsOnTheWindowItIsGiven) {
    frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
    CFrameServices* ranOn = nullptr;
    int runs = 0;
    RegisterFrameCommand(kCommand, [&](CFrameServices& f) {
        ranOn = &f;
        ++runs;
    });
    EXPECT_TRUE(HasFrameCommand(kCommand));
    EXPECT_TRUE(RunFrameCommand(kCommand, frame));
    EXPECT_EQ(ranOn, &frame);
    // The window's own road to it: its menus run the same handler.
    frame.RunCommand(kCommand);
    EXPECT_EQ(runs, 2);
    // Every test uses the same id, so each one ends by taking it back. The next test's
    // never-registered case depends on this.
    UnregisterFrameCommand(kCommand);
}

TEST(FrameCommands, ACommandWithoutAHandlerIsAnsweredByNothing) {
    frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
    int runs = 0;
    const struct {
        const char* what;
        bool registerEmpty;
        bool unregister;
    } cases[] = {{"never registered", false, false},
                 {"registered with an empty handler", true, false},
                 {"taken back", false, true}};
    // The cases run in turn on one id. The empty handler left by the second case is replaced by
    // the third case's counting handler, which is taken back before any run, so runs stays 0 only
    // if no handler ever ran.
    for (const auto& c : cases) {
        if (c.registerEmpty) RegisterFrameCommand(kCommand, nullptr);
        if (c.unregister) {
            RegisterFrameCommand(kCommand, [&runs](CFrameServices&) { ++runs; });
            UnregisterFrameCommand(kCommand);
        }
        EXPECT_FALSE(HasFrameCommand(kCommand)) << c.what;
        EXPECT_FALSE(RunFrameCommand(kCommand, frame)) << c.what;
    }
    EXPECT_EQ(runs, 0);
    UnregisterFrameCommand(kCommand);
}

// A second registration replaces the first rather than adding to it, so only the second handler
// counts.
TEST(FrameCommands, TheLatestHandlerAnswers) {
    frametest::TestFrame frame(frametest::TestFrame::NoDocument{});
    int first = 0;
    int second = 0;
    RegisterFrameCommand(kCommand, [&first](CFrameServices&) { ++first; });
    RegisterFrameCommand(kCommand, [&second](CFrameServices&) { ++second; });
    EXPECT_TRUE(RunFrameCommand(kCommand, frame));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    UnregisterFrameCommand(kCommand);
}
