#include "platform/core/FreedMemory.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zar {

namespace {

#ifdef __GLIBC__
constexpr int kTrimmedFrom = 32 << 20;
// The allocator's own threshold, while no rules are set.
constexpr int kDefaultTrimmedFrom = 128 << 10;
// What the thread that gives memory back trims from while it lets data go.
constexpr int kTrimmedFromWhileGivingBack = 1 << 20;
std::atomic<bool> rulesSet{false};
#endif

}  // namespace

void SetAllocatorRules() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kArenas = 8;
        constexpr int kMappedFrom = 1 << 20;
        mallopt(M_ARENA_MAX, kArenas);
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kTrimmedFrom);
        rulesSet = true;
    });
#endif
}

void GiveFreedMemoryBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

// The allocator keeps small freed blocks in quick lists without joining them to their
// neighbours. A block left so at the end of a thread's heap is joined to the heap's free top
// only when the memory is given back, and the top of a thread's heap then stays resident: a
// large session kept tens of megabytes after File > New. So the quick lists are emptied first,
// and while `letGo` runs the blocks it frees are joined at once, each heap's top given back as
// it grows beyond a megabyte; the quick lists and the usual threshold come back after it. (A
// giving back of everything, malloc_trim, leaves the tops of the worker threads' heaps alone:
// only a free that reaches a top gives it back, and with the usual threshold each kept up to
// 32 MB.)
template <typename LetGo>
void LetGoJoiningFreedBlocks(LetGo letGo) {
#ifdef __GLIBC__
    constexpr int kQuickListLargest = 64 * sizeof(std::size_t) / 4;  // the allocator's default
    malloc_trim(0);
    mallopt(M_MXFAST, 0);
    mallopt(M_TRIM_THRESHOLD, kTrimmedFromWhileGivingBack);
    letGo();
    mallopt(M_TRIM_THRESHOLD, rulesSet ? kTrimmedFrom : kDefaultTrimmedFrom);
    malloc_trim(0);
    mallopt(M_MXFAST, kQuickListLargest);
#else
    letGo();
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

    void Hand(std::shared_ptr<const void> data, bool giveBack) {
        std::unique_lock lock(mutex_);
        if (stop_) {
            lock.unlock();
            data.reset();
            return;
        }
        if (data) letGo_.push_back(std::move(data));
        giveBack_ = giveBack_ || giveBack;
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
            giveBack_ = false;
            pending_ = false;
            working_ = true;
            lock.unlock();
            // In the order handed over: what one piece of data refers to may go with another.
            const auto letAllGo = [&letGo] {
                while (!letGo.empty()) letGo.pop_front();
            };
            if (giveBack)
                LetGoJoiningFreedBlocks(letAllGo);
            else
                letAllGo();
            lock.lock();
            working_ = false;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<const void>> letGo_;
    bool giveBack_ = false;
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
    FreedMemoryGiver::Instance().Hand(std::move(data), true);
}

void LetGoSoon(std::shared_ptr<const void> data) {
    if (!data) return;
    if (giverEnded) {
        data.reset();
        return;
    }
    FreedMemoryGiver::Instance().Hand(std::move(data), false);
}

bool IsGivingFreedMemoryBack() {
    if (giverEnded) return false;
    return FreedMemoryGiver::Instance().Busy();
}

unsigned long long FreedMemoryHandOvers() {
    return handOvers.load();
}

}  // namespace zar
