#include "platform/messages/WindowWorker.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zar;

namespace {

TEST(WindowWorkerTest, AWorkerThatReturnsIsJoinedAndForgottenUnderTheLock) {
    auto state = std::make_shared<WindowWorkerState>();
    bool sawCancel = false;
    std::thread thread([state, &sawCancel] {
        while (!state->cancelled.load()) std::this_thread::yield();
        sawCancel = true;
        state->markReturned();
    });
    bool forgotten = false;
    EXPECT_TRUE(EndWindowWorker(
        thread, *state, 600000,
        [&] {
            // Called with the lock held: another locker must wait.
            EXPECT_FALSE(state->lock.try_lock());
            forgotten = true;
        },
        QStringLiteral("A test's work")));
    EXPECT_TRUE(forgotten);
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(thread.joinable());
}

TEST(WindowWorkerTest, AStuckWorkerIsLeftBehindAfterTheWait) {
    auto state = std::make_shared<WindowWorkerState>();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([state, release, finished] {
        while (!release->load()) std::this_thread::yield();
        state->markReturned();
        finished->store(true);
    });
    bool forgotten = false;
    EXPECT_FALSE(EndWindowWorker(
        thread, *state, 50, [&] { forgotten = true; }, QStringLiteral("A test's work")));
    EXPECT_TRUE(forgotten);
    EXPECT_FALSE(thread.joinable()) << "left to end on its own";
    // It ends on its own, with the state it shares still alive.
    release->store(true);
    while (!finished->load()) std::this_thread::yield();
}

TEST(WindowWorkerTest, AWindowWithoutAWorkerEndsAtOnce) {
    WindowWorkerState state;
    std::thread none;
    int forgotten = 0;
    EXPECT_TRUE(EndWindowWorker(
        none, state, 600000, [&] { ++forgotten; }, QString()));
    EXPECT_EQ(forgotten, 1);
    EXPECT_TRUE(state.cancelled.load());
}

}  // namespace
