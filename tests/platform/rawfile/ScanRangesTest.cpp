// The spectra of a run shared out among readers that read at once: every spectrum is handed out
// once, in file order within a range, whoever is held up, and a reader that stops leaves the rest
// of its range to no one.

#include "platform/rawfile/ScanRanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using zar::rawfile::ScanRanges;

namespace {

// What reader k is handed until its range is done.
std::vector<std::size_t> ReadRange(ScanRanges& ranges, std::size_t k) {
    std::vector<std::size_t> handed;
    std::size_t index = 0;
    while (ranges.next(k, index)) handed.push_back(index);
    return handed;
}

std::vector<std::size_t> Span(std::size_t first, std::size_t end) {
    std::vector<std::size_t> span;
    for (std::size_t i = first; i < end; ++i) span.push_back(i);
    return span;
}

TEST(ScanRangesTest, EachReaderHasItsShareInFileOrder) {
    ScanRanges ranges(10, 3);
    EXPECT_EQ(ReadRange(ranges, 0), Span(0, 3));
    EXPECT_EQ(ReadRange(ranges, 1), Span(3, 6));
    EXPECT_EQ(ReadRange(ranges, 2), Span(6, 10));
    EXPECT_FALSE(ranges.takeOver(0));

    // More readers than spectra: some have none.
    ScanRanges few(2, 4);
    std::vector<std::size_t> handed;
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t i : ReadRange(few, k)) handed.push_back(i);
    EXPECT_EQ(handed, Span(0, 2));
}

TEST(ScanRangesTest, AReaderDoneTakesOverTheSecondHalfOfTheLargestRangeLeft) {
    ScanRanges ranges(100, 4);  // 0-25, 25-50, 50-75, 75-100
    std::size_t index = 0;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ranges.next(1, index));   // reader 1 is at 30
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(ranges.next(2, index));  // reader 2 at 70
    for (int i = 0; i < 24; ++i) ASSERT_TRUE(ranges.next(3, index));  // reader 3 at 99
    EXPECT_EQ(ReadRange(ranges, 0), Span(0, 25));
    ASSERT_TRUE(ranges.takeOver(0));  // reader 1 has 20 left: 30-40 stay, 40-50 go
    EXPECT_EQ(ReadRange(ranges, 0), Span(40, 50));
    EXPECT_EQ(ReadRange(ranges, 1), Span(30, 40));
    // Left: 70-75 of reader 2 and 99 of reader 3, too few to jump for.
    EXPECT_FALSE(ranges.takeOver(0));
    EXPECT_FALSE(ranges.takeOver(1));
    EXPECT_EQ(ReadRange(ranges, 2), Span(70, 75));
    EXPECT_EQ(ReadRange(ranges, 3), Span(99, 100));
}

TEST(ScanRangesTest, TheRestOfAStoppedRangeGoesToNoOne) {
    ScanRanges ranges(40, 2);  // 0-20, 20-40
    std::size_t index = 0;
    ASSERT_TRUE(ranges.next(0, index));
    ASSERT_TRUE(ranges.next(0, index));
    ranges.stop(0);  // spectrum 1 cannot be read: 2-20 are left unread
    EXPECT_FALSE(ranges.next(0, index));
    EXPECT_EQ(ReadRange(ranges, 1), Span(20, 40));
    EXPECT_FALSE(ranges.takeOver(1));
    EXPECT_FALSE(ranges.takeOver(0));
}

TEST(ScanRangesTest, EverySpectrumIsHandedOutOnceWhoeverIsHeldUp) {
    constexpr std::size_t kCount = 3000;
    constexpr std::size_t kReaders = 8;
    for (int round = 0; round < 4; ++round) {
        ScanRanges ranges(kCount, kReaders);
        std::vector<std::vector<std::size_t>> handed(kReaders);
        std::vector<int> jumps(kReaders, 0);
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < kReaders; ++k) {
            threads.emplace_back([&, k] {
                // Reader `round` starts late, and one of the others is slow.
                if (k == static_cast<std::size_t>(round))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                for (;;) {
                    std::size_t index = 0;
                    while (ranges.next(k, index)) {
                        handed[k].push_back(index);
                        if (k == static_cast<std::size_t>(round + 3))
                            std::this_thread::sleep_for(std::chrono::microseconds(50));
                    }
                    if (!ranges.takeOver(k)) break;
                    ++jumps[k];
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        std::vector<int> times(kCount, 0);
        for (const std::vector<std::size_t>& reader : handed)
            for (std::size_t i : reader) ++times[i];
        for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(times[i], 1) << "spectrum " << i;
        // A reader goes forward but where it jumped to a range it took over.
        for (std::size_t k = 0; k < kReaders; ++k) {
            int backwardsOrAhead = 0;
            for (std::size_t j = 1; j < handed[k].size(); ++j)
                if (handed[k][j] != handed[k][j - 1] + 1) ++backwardsOrAhead;
            EXPECT_LE(backwardsOrAhead, jumps[k]) << "reader " << k;
        }
    }
}

}  // namespace
