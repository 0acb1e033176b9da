#include "platform/core/FreedMemory.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zar {

void GiveFreedMemoryBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

// The thread that lets data go and gives the memory back, made on first use and ended (after
// the work handed to it) when the program ends.
class FreedMemoryGiver {
  public:
    static FreedMemoryGiver& Instance() {
        static FreedMemoryGiver giver;
        return giver;
    }

    void Hand(std::shared_ptr<const void> data) {
        std::lock_guard lock(mutex_);
        if (data) letGo_.push_back(std::move(data));
        giveBack_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

    bool Busy() {
        std::lock_guard lock(mutex_);
        return giveBack_ || working_;
    }

    ~FreedMemoryGiver() {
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
            wake_.wait(lock, [this] { return giveBack_ || stop_; });
            if (!giveBack_) return;
            std::deque<std::shared_ptr<const void>> letGo;
            letGo.swap(letGo_);
            giveBack_ = false;
            working_ = true;
            lock.unlock();
            // In the order handed over: what one piece of data refers to may go with another.
            while (!letGo.empty()) letGo.pop_front();
            GiveFreedMemoryBack();
            lock.lock();
            working_ = false;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<const void>> letGo_;
    bool giveBack_ = false;
    bool working_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

void GiveFreedMemoryBackSoon(std::shared_ptr<const void> data) {
    FreedMemoryGiver::Instance().Hand(std::move(data));
}

bool IsGivingFreedMemoryBack() {
    return FreedMemoryGiver::Instance().Busy();
}

}  // namespace zar
