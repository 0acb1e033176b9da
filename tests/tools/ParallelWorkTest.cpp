// Work spread over threads: every index once, and blocks opened in order, one at a time, before
// any of their indices is worked on.

#include "tools/common/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

using namespace zar;

TEST(ParallelWork, BlocksOpenInOrderBeforeTheirIndices) {
    struct Case {
        std::size_t count;
        std::size_t block;
    } cases[] = {{1000, 7}, {1000, 128}, {128, 128}, {5, 100}, {1, 1}, {0, 3}, {10, 0}};
    for (const Case& c : cases) {
        // A zero block size is expected to behave as blocks of one: the case {10, 0} expects ten
        // blocks, (0,1) through (9,10).
        const std::size_t block = c.block == 0 ? 1 : c.block;  // no block is empty
        std::vector<std::pair<std::size_t, std::size_t>> opened;
        std::atomic<std::size_t> openedUpTo{0};
        std::atomic<int> opening{0};
        bool overlapped = false;
        // One counter per index, so every index must be worked exactly once.
        std::vector<std::atomic<int>> runs(c.count);
        std::atomic<int> early{0};
        ForEachIndexInBlocks(
            c.count, c.block,
            [&](std::size_t first, std::size_t last) {
                // A nonzero count on entry means another block's opening was still in progress.
                overlapped = overlapped || opening.fetch_add(1) != 0;
                opened.emplace_back(first, last);
                // Any index at or past the end of the latest opened block was worked before its
                // block opened, and counts as early.
                openedUpTo = last;
                opening.fetch_sub(1);
            },
            [&](std::size_t i) {
                if (i >= openedUpTo.load()) ++early;
                ++runs[i];
            });
        std::vector<std::pair<std::size_t, std::size_t>> expected;
        // For 1000 by 128, this gives seven full blocks and then (896,1000); a count of zero
        // expects no blocks.
        for (std::size_t first = 0; first < c.count; first += block)
            expected.emplace_back(first, std::min(c.count, first + block));
        EXPECT_EQ(opened, expected) << c.count << " by " << c.block;
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(early.load(), 0);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
}
