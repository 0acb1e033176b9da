#include "plot/elements/PartRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zar::plot;

// Every part runs once, whatever the number of parts and threads; the caller gets back only
// when all are done.
TEST(PartRunnerTest, EveryPartRunsOnceBeforeTheCallerGoesOn) {
    const std::size_t kept = PartThreads(kPointsRunInParts);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, kept, kept + 3})
        for (const std::size_t parts :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{500}}) {
            std::vector<std::atomic<int>> runs(parts);
            RunParts(parts, threads, [&](std::size_t part) {
                if (part % 3 == 0) std::this_thread::yield();
                ++runs[part];
            });
            for (std::size_t part = 0; part < parts; ++part)
                EXPECT_EQ(runs[part].load(), 1)
                    << threads << " threads, part " << part << " of " << parts;
        }
}

// Callers on several threads at once, many times over (kept threads coming late to a job that
// is long done), each get all their parts run.
TEST(PartRunnerTest, CallersAtOnceEachGetAllTheirParts) {
    const std::size_t threads = PartThreads(kPointsRunInParts);
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                std::vector<int> runs(16, 0);
                RunParts(runs.size(), threads, [&](std::size_t part) { ++runs[part]; });
                for (int r : runs)
                    if (r != 1) ++wrong;
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Short passes stay on the caller's thread; long ones are split into several parts a thread,
// none shorter than asked.
TEST(PartRunnerTest, PartsFollowTheLengthOfThePass) {
    EXPECT_EQ(PartThreads(kPointsRunInParts - 1), 1u);
    EXPECT_GE(PartThreads(kPointsRunInParts), 1u);
    EXPECT_EQ(PartCount(10'000'000, 1, 1000), 1u);
    EXPECT_EQ(PartCount(100, 8, 1000), 1u);
    EXPECT_EQ(PartCount(5000, 8, 1000), 5u);
    const std::size_t many = PartCount(100'000'000, 8, 1000);
    EXPECT_GT(many, 8u);
    EXPECT_LE(many, 64u);
}

// Once a pass has woken the kept threads, they run this library's code until the process ends:
// the plotting library says it may no longer be unloaded.
TEST(PartRunnerTest, KeptThreadsOnceStartedAreKnown) {
    RunParts(4, 2, [](std::size_t) {});
    EXPECT_TRUE(PartThreadsStarted());
}
