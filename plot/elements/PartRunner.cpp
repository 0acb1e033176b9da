#include "plot/elements/PartRunner.h"

#include "platform/core/Cores.h"
#include "platform/core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zar::plot {

namespace {

constexpr std::size_t kPartsAThread = 4;

// Threads started once and kept until the process ends, so that a drawing does not wait for
// threads to start or end. Waking a sleeping thread costs the waker some ten microseconds: the
// caller wakes one, the lead, which wakes the others while the caller is at work.
class KeptThreads {
  public:
    KeptThreads() : count_(std::max(1u, UsableCores())) {}
    KeptThreads(const KeptThreads&) = delete;
    KeptThreads& operator=(const KeptThreads&) = delete;

    // The threads a job may run on, the caller's own among them.
    std::size_t Count() const { return count_; }

    bool Started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }

    // Has every kept thread run the job once (a thread still busy with an earlier job may run
    // this one later, or a later one instead); starts them the first time.
    void Wake(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            if (!started_) {
                started_ = true;
                const std::uint32_t leadSeen = leadGeneration_.load();
                const std::uint32_t seen = generation_.load();
                // Fewer threads when the system has no more: the callers take the parts that
                // none takes.
                threads_.emplace(count_ - 1, [this, leadSeen, seen](std::size_t k) {
                    if (k == 0)
                        Serve(leadGeneration_, leadSeen);
                    else
                        Serve(generation_, seen);
                });
            }
            job_ = std::move(job);
        }
        leadGeneration_.fetch_add(1);
        leadGeneration_.notify_one();
    }

  private:
    void Serve(std::atomic<std::uint32_t>& generation, std::uint32_t seen) {
        const bool lead = &generation == &leadGeneration_;
        for (;;) {
            generation.wait(seen);
            seen = generation.load();
            if (lead) {
                generation_.fetch_add(1);
                generation_.notify_all();
            }
            std::function<void()> job;
            {
                const std::lock_guard lock(mutex_);
                job = job_;
            }
            if (job) job();
        }
    }

    const std::size_t count_;
    std::mutex mutex_;
    std::optional<ThreadTeam> threads_;
    bool started_ = false;
    std::function<void()> job_;
    std::atomic<std::uint32_t> leadGeneration_{0};  // the lead waits for it to change
    std::atomic<std::uint32_t> generation_{0};      // the others wait for this one
};

// Never destroyed: its threads sleep until the process ends. (Ending them on the way out would
// wait, in a child forked from a process that drew, for threads only the parent has.)
std::atomic<KeptThreads*> gKept{nullptr};

KeptThreads& Kept() {
    static KeptThreads* const threads = [] {
        auto* made = new KeptThreads;
        gKept.store(made);
        return made;
    }();
    return *threads;
}

}  // namespace

std::size_t PartThreads(std::size_t points) {
    return points < kPointsRunInParts ? 1 : Kept().Count();
}

std::size_t PartCount(std::size_t points, std::size_t threads, std::size_t least) {
    if (threads <= 1) return 1;
    return std::clamp<std::size_t>(points / std::max<std::size_t>(least, 1), 1,
                                   threads * kPartsAThread);
}

void RunParts(std::size_t parts, std::size_t threads,
              const std::function<void(std::size_t)>& work) {
    if (parts <= 1 || threads <= 1) {
        for (std::size_t part = 0; part < parts; ++part) work(part);
        return;
    }
    // Kept threads may come to the job after every part was taken, even after this returned:
    // then they touch nothing but the count of parts taken, which they keep alive.
    struct Shared {
        std::size_t parts;
        const std::function<void(std::size_t)>* work;
        std::atomic<std::size_t> next{0};
        std::atomic<std::uint32_t> done{0};  // the width a wait sleeps on directly
    };
    const auto shared = std::make_shared<Shared>();
    shared->parts = parts;
    shared->work = &work;
    const auto take = [](Shared& s) {
        for (std::size_t part; (part = s.next.fetch_add(1)) < s.parts;) {
            (*s.work)(part);
            if (s.done.fetch_add(1) + 1 == s.parts) s.done.notify_all();
        }
    };
    Kept().Wake([shared, take] { take(*shared); });
    take(*shared);
    for (std::uint32_t done; (done = shared->done.load()) < parts;) shared->done.wait(done);
}

bool PartThreadsStarted() {
    KeptThreads* const threads = gKept.load();
    return threads && threads->Started();
}

}  // namespace zar::plot
