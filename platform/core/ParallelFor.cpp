#include "platform/core/ParallelFor.h"

#include "platform/core/Cores.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <utility>

namespace zar {

ThreadTeam::ThreadTeam(std::size_t count, std::function<void(std::size_t)> body,
                       std::size_t atLeast)
    : body_(std::move(body)) {
    threads_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        try {
            threads_.emplace_back([this, k] {
                try {
                    body_(k);
                } catch (...) {
                    const std::lock_guard<std::mutex> guard(lock_);
                    if (!error_) error_ = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the caller sees it in Started()
        }
    }
    if (threads_.size() < std::min(atLeast, count)) {
        for (std::thread& thread : threads_) thread.join();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread to be had");
    }
}

ThreadTeam::~ThreadTeam() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void ThreadTeam::Join() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    std::exception_ptr error;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        error = std::exchange(error_, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

namespace {

// One loop's offer of work to the kept threads: `run` takes indices until there are none. The
// loop's thread closes it when its own taking ends; a seat no thread came to by then is taken
// back, so the loop waits only for the threads that began on it.
struct LoopOffer {
    const std::function<void()>* run = nullptr;
    std::condition_variable done;  // with the kept threads' lock
    int working = 0;
};

// Threads kept for the loops, started as loops first ask for them and kept until the program
// ends: starting and joining a thread for each loop cost ~0.1 ms a thread, more than a loop of a
// window's step takes (a filter of 200,000 hits runs two such loops). A kept thread neither
// allocates nor frees while it waits or takes a seat, so it takes none of the allocator's arenas
// unless a loop's work allocates.
class KeptThreads {
  public:
    static KeptThreads& Get() {
        // Never destroyed: its threads wait on it while the program's statics go.
        static KeptThreads* const kept = new KeptThreads;
        return *kept;
    }

    // Offers `offer` to `wanted` threads, starting threads while fewer wait than there are
    // seats; returns how many were asked (fewer when the system gives no more threads).
    std::size_t Offer(LoopOffer& offer, std::size_t wanted) {
        std::lock_guard<std::mutex> guard(lock_);
        std::size_t asked = 0;
        for (; asked < wanted; ++asked) {
            if (waiting_ <= seats_.size()) {
                try {
                    std::thread([this] { Serve(); }).detach();
                } catch (const std::system_error&) {
                    break;
                }
                ++waiting_;
            }
            seats_.push_back(&offer);
        }
        if (asked == 1)
            wake_.notify_one();
        else if (asked > 1)
            wake_.notify_all();
        return asked;
    }

    // Closes `offer`: takes back the seats no thread came to and waits for those that did.
    void Close(LoopOffer& offer) {
        std::unique_lock<std::mutex> guard(lock_);
        seats_.erase(std::remove(seats_.begin(), seats_.end(), &offer), seats_.end());
        offer.done.wait(guard, [&offer] { return offer.working == 0; });
    }

  private:
    void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return !seats_.empty(); });
            LoopOffer& offer = *seats_.front();
            seats_.erase(seats_.begin());
            ++offer.working;
            --waiting_;
            guard.unlock();
            (*offer.run)();
            guard.lock();
            ++waiting_;
            if (--offer.working == 0) offer.done.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<LoopOffer*> seats_;  // a seat a thread was asked to take, oldest first
    std::size_t waiting_ = 0;        // threads started and not at work
};

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work,
                 const ParallelForOptions& options) {
    const std::size_t block = std::max<std::size_t>(options.block, 1);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex opener;
    std::atomic<std::size_t> opened{0};  // indices of the blocks opened so far
    const auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) || (options.cancel && options.cancel->load());
    };
    const auto take = [&] {
        for (std::size_t i; !stopped() && (i = next.fetch_add(1)) < count;) {
            if (options.opening && i >= opened.load(std::memory_order_acquire)) {
                const std::lock_guard<std::mutex> lock(opener);
                for (std::size_t first = opened.load(); first <= i; first += block) {
                    const std::size_t last = std::min(count, first + block);
                    options.opening(first, last);
                    opened.store(last, std::memory_order_release);
                }
            }
            work(i);
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(count, options.threads > 0 ? options.threads : UsableCores());
    if (threads <= 1) {
        take();
        return;
    }
    // A work that throws stops the others' taking; the first exception is the one told.
    std::mutex errorLock;
    std::exception_ptr error;
    const auto guarded = [&] {
        try {
            take();
        } catch (...) {
            failed.store(true);
            const std::lock_guard<std::mutex> guard(errorLock);
            if (!error) error = std::current_exception();
        }
    };
    const std::function<void()> run = guarded;
    LoopOffer offer;
    offer.run = &run;
    KeptThreads& kept = KeptThreads::Get();
    kept.Offer(offer, threads - 1);
    guarded();
    kept.Close(offer);
    if (error) std::rethrow_exception(error);
}

}  // namespace zar
