// Work spread over threads: every index once, blocks opened in order, one at a time, before any
// of their indices is worked on; a thrown exception and a cancel stop the handing out, and the
// exception reaches the caller once every thread has stopped.

#include "platform/core/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace zar;

TEST(ParallelFor, BlocksOpenInOrderBeforeTheirIndices) {
    struct Case {
        std::size_t count;
        std::size_t block;
        std::size_t threads;
    } cases[] = {{1000, 7, 0}, {1000, 128, 4}, {128, 128, 0}, {5, 100, 3},
                 {1, 1, 0},    {0, 3, 0},      {10, 0, 2},    {1000, 1, 1}};
    for (const Case& c : cases) {
        const std::size_t block = c.block == 0 ? 1 : c.block;  // no block is empty
        std::vector<std::pair<std::size_t, std::size_t>> opened;
        std::atomic<std::size_t> openedUpTo{0};
        std::atomic<int> opening{0};
        bool overlapped = false;
        std::vector<std::atomic<int>> runs(c.count);
        std::atomic<int> early{0};
        ParallelForOptions options;
        options.threads = c.threads;
        options.block = c.block;
        options.opening = [&](std::size_t first, std::size_t last) {
            overlapped = overlapped || opening.fetch_add(1) != 0;
            opened.emplace_back(first, last);
            openedUpTo = last;
            opening.fetch_sub(1);
        };
        ParallelFor(
            c.count,
            [&](std::size_t i) {
                if (i >= openedUpTo.load()) ++early;
                ++runs[i];
            },
            options);
        std::vector<std::pair<std::size_t, std::size_t>> expected;
        for (std::size_t first = 0; first < c.count; first += block)
            expected.emplace_back(first, std::min(c.count, first + block));
        EXPECT_EQ(opened, expected) << c.count << " by " << c.block;
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(early.load(), 0);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

// The work of one index throws: the exception reaches the caller, after every thread has
// stopped, and the handing out ends there (indices already begun finish).
TEST(ParallelFor, TheFirstExceptionReachesTheCallerAndStopsTheLoop) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        constexpr std::size_t kCount = 100000;
        constexpr std::size_t kBroken = 50;
        std::atomic<std::size_t> running{0};
        std::atomic<std::size_t> ran{0};
        ParallelForOptions options;
        options.threads = threads;
        try {
            ParallelFor(
                kCount,
                [&](std::size_t i) {
                    ++running;
                    if (i == kBroken) {
                        --running;
                        throw std::runtime_error("index " + std::to_string(i));
                    }
                    ++ran;
                    --running;
                },
                options);
            ADD_FAILURE() << "no exception with " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "index 50");
        }
        EXPECT_EQ(running.load(), 0u) << "every thread stopped first";
        EXPECT_GE(ran.load(), kBroken) << "the indices before it were all handed out";
        EXPECT_LT(ran.load(), kCount - 1) << "the handing out stopped";
    }
}

TEST(ParallelFor, ACancelStopsTheHandingOut) {
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> ran{0};
    ParallelForOptions options;
    options.threads = 3;
    options.cancel = &cancel;
    ParallelFor(
        1000000,
        [&](std::size_t i) {
            ++ran;
            if (i == 10) cancel = true;
        },
        options);
    EXPECT_GE(ran.load(), 11u);
    EXPECT_LT(ran.load(), 1000000u);
}

TEST(ThreadTeam, RunsEachBodyOnceAndCarriesTheFirstErrorToJoin) {
    std::vector<std::atomic<int>> runs(6);
    ThreadTeam team(runs.size(), [&](std::size_t k) {
        ++runs[k];
        if (k == 3) throw std::runtime_error("body 3");
    });
    EXPECT_EQ(team.Started(), runs.size());
    EXPECT_THROW(team.Join(), std::runtime_error);
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << k;
    EXPECT_NO_THROW(team.Join()) << "told once";

    ThreadTeam none;
    EXPECT_EQ(none.Started(), 0u);
    EXPECT_NO_THROW(none.Join());
}

namespace {

// Runs a loop of `threads` indices, each on a thread of its own: every index waits until all
// have begun, so no thread can take two. Returns the threads (the kernel's numbers, never used
// again by another thread while the test runs) that ran them, the caller's aside.
std::set<pid_t> ThreadsOfALoop(std::size_t threads) {
    std::mutex lock;
    std::condition_variable allBegun;
    std::size_t begun = 0;
    std::set<pid_t> ran;
    ParallelForOptions options;
    options.threads = threads;
    ParallelFor(
        threads,
        [&](std::size_t) {
            std::unique_lock<std::mutex> guard(lock);
            ran.insert(gettid());
            if (++begun == threads) allBegun.notify_all();
            // A guard against a hang only: the indices are begun at once.
            if (!allBegun.wait_for(guard, std::chrono::minutes(2),
                                   [&] { return begun == threads; }))
                ADD_FAILURE() << "an index of the loop never began";
        },
        options);
    ran.erase(gettid());
    return ran;
}

// The threads of this process now.
std::set<pid_t> ThreadsOfTheProcess() {
    std::set<pid_t> tids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        tids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return tids;
}

}  // namespace

// The threads that helped a loop help the next ones: none is started for a loop again.
TEST(ParallelFor, ALoopRunsOnTheThreadsKeptFromTheLoopBefore) {
    ASSERT_EQ(ThreadsOfALoop(4).size(), 3u) << "three threads helped the caller";
    const std::set<pid_t> before = ThreadsOfTheProcess();
    for (int round = 0; round < 20; ++round) {
        const std::set<pid_t> helped = ThreadsOfALoop(4);
        EXPECT_EQ(helped.size(), 3u);
        for (const pid_t tid : helped)
            EXPECT_TRUE(before.count(tid))
                << "round " << round << ": thread " << tid << " was started for the loop";
    }
}

// Loops inside loops, and loops of several threads at once, share the kept threads: each ends
// with every index run once, though more loops want threads than are kept.
TEST(ParallelFor, LoopsInsideLoopsAndSideBySideEachRunEveryIndexOnce) {
    constexpr std::size_t kOuter = 6;
    constexpr std::size_t kInner = 500;
    const auto nested = [&] {
        std::vector<std::atomic<int>> runs(kOuter * kInner);
        ParallelForOptions outer;
        outer.threads = 4;
        ParallelFor(
            kOuter,
            [&](std::size_t o) {
                ParallelForOptions inner;
                inner.threads = 3;
                ParallelFor(
                    kInner, [&](std::size_t i) { ++runs[o * kInner + i]; }, inner);
            },
            outer);
        int wrong = 0;
        for (const auto& n : runs) wrong += n.load() != 1;
        return wrong;
    };
    EXPECT_EQ(nested(), 0);
    std::vector<int> wrong(4, -1);
    {
        std::vector<std::thread> callers;
        for (std::size_t k = 0; k < wrong.size(); ++k)
            callers.emplace_back([&, k] {
                int sum = 0;
                for (int round = 0; round < 25; ++round) sum += nested();
                wrong[k] = sum;
            });
        for (std::thread& t : callers) t.join();
    }
    for (std::size_t k = 0; k < wrong.size(); ++k) EXPECT_EQ(wrong[k], 0) << "caller " << k;
}
