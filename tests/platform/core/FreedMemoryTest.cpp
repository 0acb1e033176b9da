// Freed memory given back on a thread of its own: what the window's thread hands over is let go
// there, never on the caller's thread, in the order handed over, once each, whoever hands it
// over and however much is handed over while the thread works. Giving back acts on the whole
// process only after a New, on that thread (never the window's), and never changes the
// allocator's rules, which are set once.

#include "platform/core/FreedMemory.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace zar;

#ifdef __GLIBC__
// The allocator's calls that act on the whole process, counted: in this test program they take
// the place of the C library's (nothing here needs what they do).
namespace {
std::atomic<int> gTrimsOfEveryHeap{0};
std::atomic<int> gRuleChanges{0};
std::mutex gTrimLock;
std::vector<std::thread::id> gTrimThreads;
}  // namespace

extern "C" int malloc_trim(size_t) noexcept {
    ++gTrimsOfEveryHeap;
    std::lock_guard hold(gTrimLock);
    gTrimThreads.push_back(std::this_thread::get_id());
    return 0;
}

extern "C" int mallopt(int, int) noexcept {
    ++gRuleChanges;
    return 1;
}
#endif

namespace {

// Notes the thread its destructor ran on and its place among the ones let go.
struct Noted {
    struct Log {
        std::mutex lock;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
    };
    Noted(int number, Log& log) : number_(number), log_(log) {}
    ~Noted() {
        std::lock_guard hold(log_.lock);
        log_.order.push_back(number_);
        log_.threads.push_back(std::this_thread::get_id());
    }
    int number_;
    Log& log_;
};

bool WaitUntilGivenBack() {
    return zartest::WaitFor([] { return !IsGivingFreedMemoryBack(); }, 120000);
}

}  // namespace

TEST(FreedMemory, DataHandedOverGoesOnAnotherThreadInItsOrder) {
    Noted::Log log;
    for (int i = 0; i < 100; ++i) GiveFreedMemoryBackSoon(std::make_shared<Noted>(i, log));
    ASSERT_TRUE(WaitUntilGivenBack());
    std::lock_guard hold(log.lock);
    ASSERT_EQ(log.order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
    for (const std::thread::id& id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
}

// Data only let go (its blocks go back as they are freed) goes on that thread too, in its
// place among what is handed over to be given back, and is not counted as memory to give back.
TEST(FreedMemory, DataLetGoSoonGoesOnAnotherThreadInItsPlace) {
    Noted::Log log;
    const unsigned long long handedOver = FreedMemoryHandOvers();
    LetGoSoon(nullptr);
    for (int i = 0; i < 60; ++i) {
        if (i % 3 == 0)
            GiveFreedMemoryBackSoon(std::make_shared<Noted>(i, log));
        else
            LetGoSoon(std::make_shared<Noted>(i, log));
    }
    ASSERT_TRUE(WaitUntilGivenBack());
    EXPECT_EQ(FreedMemoryHandOvers(), handedOver + 20) << "only the ones to give back";
    std::lock_guard hold(log.lock);
    ASSERT_EQ(log.order.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
    for (const std::thread::id& id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(FreedMemory, DataStillHeldElsewhereGoesWithItsLastHolder) {
    Noted::Log log;
    auto kept = std::make_shared<Noted>(7, log);
    GiveFreedMemoryBackSoon(kept);
    ASSERT_TRUE(WaitUntilGivenBack());
    {
        std::lock_guard hold(log.lock);
        EXPECT_TRUE(log.order.empty()) << "still held here";
    }
    kept.reset();
    std::lock_guard hold(log.lock);
    ASSERT_EQ(log.order.size(), 1u);
    EXPECT_EQ(log.threads.front(), std::this_thread::get_id());
}

TEST(FreedMemory, ManyThreadsHandingOverAtOnceLoseNothing) {
    Noted::Log log;
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++started;
            while (started.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                GiveFreedMemoryBackSoon(std::make_shared<Noted>(t * kEach + i, log));
                // A bare giving back between pieces of data, and a look at the state.
                if (i % 50 == 0) GiveFreedMemoryBackSoon();
                (void)IsGivingFreedMemoryBack();
            }
        });
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(WaitUntilGivenBack());
    std::lock_guard hold(log.lock);
    ASSERT_EQ(log.order.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> seen(kThreads * kEach, 0);
    for (const int n : log.order) ++seen[static_cast<size_t>(n)];
    for (const int times : seen) EXPECT_EQ(times, 1);
}

TEST(FreedMemory, WorkHandedOverWhileItWorksIsDoneToo) {
    Noted::Log log;
    // A large piece first, so that the thread is busy letting it go when the rest arrives.
    auto big = std::make_shared<std::vector<std::vector<char>>>(20000, std::vector<char>(256, 'x'));
    GiveFreedMemoryBackSoon(std::move(big));
    for (int i = 0; i < 10; ++i) GiveFreedMemoryBackSoon(std::make_shared<Noted>(i, log));
    ASSERT_TRUE(WaitUntilGivenBack());
    std::lock_guard hold(log.lock);
    EXPECT_EQ(log.order.size(), 10u);
}

// A static destroyed after the giver (made before it) still lets its data go at the program's
// end, on its own thread, instead of handing it to a giver that is gone.
struct SaysWhenLetGo {
    ~SaysWhenLetGo() { std::fputs("let go at the end\n", stderr); }
};

struct HandsOverAtTheEnd {
    ~HandsOverAtTheEnd() { GiveFreedMemoryBackSoon(std::make_shared<SaysWhenLetGo>()); }
};

TEST(FreedMemoryDeathTest, DataHandedOverAfterTheGiverEndedGoesAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static HandsOverAtTheEnd first;
            GiveFreedMemoryBackSoon(std::make_shared<int>(1));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "let go at the end");
}

#ifdef __GLIBC__
TEST(FreedMemory, GivingBackNeverActsOnTheWholeProcess) {
    SetAllocatorRules();
    const int trims = gTrimsOfEveryHeap.load();
    const int changes = gRuleChanges.load();
    Noted::Log log;
    // A worker at its end, the thread that lets data go, and a large piece let go.
    std::thread worker([] {
        std::vector<std::vector<char>> blocks(2000, std::vector<char>(1000, 'x'));
        blocks.clear();
        GiveFreedMemoryBack();
    });
    worker.join();
    for (int i = 0; i < 20; ++i) GiveFreedMemoryBackSoon(std::make_shared<Noted>(i, log));
    GiveFreedMemoryBackSoon(
        std::make_shared<std::vector<std::vector<char>>>(20000, std::vector<char>(256, 'x')));
    LetGoSoon(std::make_shared<Noted>(20, log));
    GiveFreedMemoryBackSoon();
    ASSERT_TRUE(WaitUntilGivenBack());
    GiveFreedMemoryBack();
    EXPECT_EQ(gTrimsOfEveryHeap.load(), trims) << "no heap but the caller's own";
    EXPECT_EQ(gRuleChanges.load(), changes) << "the rules stay as they were set";
    std::lock_guard hold(log.lock);
    EXPECT_EQ(log.order.size(), 21u);
}

// After a New: what was handed over goes first, then the thread that lets data go walks every
// heap, once for all asked meanwhile; the window's thread (the caller's) never does, and goes on
// answering meanwhile.
TEST(FreedMemory, EveryHeapGoesBackOffTheWindowsThreadAfterTheDataHandedOver) {
    ASSERT_TRUE(WaitUntilGivenBack());
    {
        std::lock_guard hold(gTrimLock);
        gTrimThreads.clear();
    }
    const int trims = gTrimsOfEveryHeap.load();
    Noted::Log log;
    GiveFreedMemoryBackSoon(
        std::make_shared<std::vector<std::vector<char>>>(20000, std::vector<char>(256, 'x')));
    for (int i = 0; i < 5; ++i) GiveFreedMemoryBackSoon(std::make_shared<Noted>(i, log));
    GiveEveryHeapBackSoon();
    GiveEveryHeapBackSoon();
    ASSERT_TRUE(WaitUntilGivenBack());
    EXPECT_GE(gTrimsOfEveryHeap.load(), trims + 1);
    EXPECT_LE(gTrimsOfEveryHeap.load(), trims + 2);
    std::thread::id letGoOn;
    {
        std::lock_guard hold(log.lock);
        ASSERT_EQ(log.order.size(), 5u) << "let go before";
        letGoOn = log.threads.front();
    }
    std::lock_guard hold(gTrimLock);
    ASSERT_FALSE(gTrimThreads.empty());
    for (const std::thread::id& id : gTrimThreads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, letGoOn) << "on the thread that let the data go";
    }
}

TEST(FreedMemory, TheRulesAreSetOnce) {
    SetAllocatorRules();
    const int changes = gRuleChanges.load();
    SetAllocatorRules();
    SetAllocatorRules();
    EXPECT_EQ(gRuleChanges.load(), changes);
}
#endif
