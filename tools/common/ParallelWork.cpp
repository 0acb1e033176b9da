/*
 * Spreads the indices 0 .. count - 1 over threads. A shared atomic counter gives each index to
 * whichever thread asks next, so faster threads take more of them. OnThreads starts the helper
 * threads, makes the caller work as well, and joins all of them before returning.
 */
#include "tools/common/ParallelWork.h"

#include "platform/core/Cores.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace zar {

namespace {

// Runs `run` on as many threads as the process may keep busy, at most `count`, the calling
// thread one.
void OnThreads(std::size_t count, const std::function<void()>& run) {
    // With count 0 no helper starts, and run finds no index.
    const std::size_t threads = std::min<std::size_t>(count, UsableCores());
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    OnThreads(count, [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    });
}

void ForEachIndexInBlocks(std::size_t count, std::size_t block,
                          const std::function<void(std::size_t, std::size_t)>& opening,
                          const std::function<void(std::size_t)>& work) {
    // Raised to 1, since a block of 0 would never move the opening loop forward.
    block = std::max<std::size_t>(block, 1);
    std::atomic<std::size_t> next{0};
    std::mutex opener;
    std::atomic<std::size_t> opened{0};  // indices of the blocks opened so far
    OnThreads(count, [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            // The acquire load pairs with the release store below, so a thread that skips the lock
            // still sees what opening did.
            if (i >= opened.load(std::memory_order_acquire)) {
                const std::lock_guard<std::mutex> lock(opener);
                // Under the lock, every block up to the one holding i is opened in order. Example:
                // with block 4, opened 4 and i 9, it opens [4, 8) and then [8, 12). A thread that
                // waited for the lock then finds opened past its index and opens nothing.
                for (std::size_t first = opened.load(); first <= i; first += block) {
                    const std::size_t last = std::min(count, first + block);
                    opening(first, last);
                    opened.store(last, std::memory_order_release);
                }
            }
            work(i);
        }
    });
}

}  // namespace zar
