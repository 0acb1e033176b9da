// Work spread over threads: every index once, blocks opened in order, one at a time, before any
// of their indices is worked on; a thrown exception and a cancel stop the handing out, and the
// exception reaches the caller once every thread has stopped.

#include "platform/core/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
