#include "platform/core/FreedMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zar {

void SetAllocatorRules() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kArenas = 8;
        constexpr int kMappedFrom = 1 << 20;
        mallopt(M_ARENA_MAX, kArenas);
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kTrimmedFrom);
        mallopt(M_MXFAST, 0);
    });
#endif
}

void GiveFreedMemoryBack() {
#ifdef __GLIBC__
    // The allocator looks at a heap's free end, and gives it back beyond the threshold, when a
    // block of 64 KB or more is freed into that heap: this one, taken from the calling thread's
    // own heap, and only that heap's lock taken.
    constexpr std::size_t kLooksAtTheEnd = std::size_t{128} << 10;
    void* volatile block = std::malloc(kLooksAtTheEnd);
    std::free(block);
#endif
}

namespace {

// Every heap's free memory, the middle of each heap too, which only a walk of every heap finds.
void GiveEveryHeapBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Set when the giver ends with the program: data let go by objects that outlive it (statics
// destroyed after it) goes at once on the caller's thread.
std::atomic<bool> giverEnded{false};

// The thread that lets data go and gives the memory back, made on first use and ended (after
// the work handed to it) when the program ends.
class FreedMemoryGiver {
  public:
    static FreedMemoryGiver& Instance() {
        static FreedMemoryGiver giver;
        return giver;
    }

    enum class Back { None, Own, EveryHeap };

    void Hand(std::shared_ptr<const void> data, Back back) {
        std::unique_lock lock(mutex_);
        if (stop_) {
            lock.unlock();
            data.reset();
            return;
        }
        if (data) letGo_.push_back(std::move(data));
        giveBack_ = giveBack_ || back != Back::None;
        everyHeap_ = everyHeap_ || back == Back::EveryHeap;
        pending_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

    bool Busy() {
        std::lock_guard lock(mutex_);
        return pending_ || working_;
    }

    ~FreedMemoryGiver() {
        giverEnded = true;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    FreedMemoryGiver() = default;

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (!pending_) return;
            std::deque<std::shared_ptr<const void>> letGo;
            letGo.swap(letGo_);
            const bool giveBack = giveBack_;
            const bool everyHeap = everyHeap_;
            giveBack_ = false;
            everyHeap_ = false;
            pending_ = false;
            working_ = true;
            lock.unlock();
            // In the order handed over: what one piece of data refers to may go with another.
            const auto letAllGo = [&letGo] {
                while (!letGo.empty()) letGo.pop_front();
            };
            letAllGo();
            if (everyHeap)
                GiveEveryHeapBack();
            else if (giveBack)
                GiveFreedMemoryBack();
            lock.lock();
            working_ = false;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<const void>> letGo_;
    bool giveBack_ = false;
    bool everyHeap_ = false;
    bool pending_ = false;
    bool working_ = false;
    bool stop_ = false;
    std::thread thread_;
};

std::atomic<unsigned long long> handOvers{0};

}  // namespace

void GiveFreedMemoryBackSoon(std::shared_ptr<const void> data) {
    ++handOvers;
    if (giverEnded) return;
    FreedMemoryGiver::Instance().Hand(std::move(data), FreedMemoryGiver::Back::Own);
}

namespace {

std::mutex keptLock;
std::vector<std::function<void()>>& KeptMemoryLetGoers() {
    static auto* letGoers = new std::vector<std::function<void()>>;  // outlives every static
    return *letGoers;
}

}  // namespace

void LetGoOfKeptMemoryWithEveryHeap(std::function<void()> letGo) {
    std::lock_guard<std::mutex> hold(keptLock);
    KeptMemoryLetGoers().push_back(std::move(letGo));
}

void GiveEveryHeapBackSoon() {
    {
        std::lock_guard<std::mutex> hold(keptLock);
        for (const auto& letGo : KeptMemoryLetGoers()) letGo();
    }
    ++handOvers;
    if (giverEnded) return;
    FreedMemoryGiver::Instance().Hand(nullptr, FreedMemoryGiver::Back::EveryHeap);
}

void LetGoSoon(std::shared_ptr<const void> data) {
    if (!data) return;
    if (giverEnded) {
        data.reset();
        return;
    }
    FreedMemoryGiver::Instance().Hand(std::move(data), FreedMemoryGiver::Back::None);
}

bool IsGivingFreedMemoryBack() {
    if (giverEnded) return false;
    return FreedMemoryGiver::Instance().Busy();
}

unsigned long long FreedMemoryHandOvers() {
    return handOvers.load();
}

}  // namespace zar
