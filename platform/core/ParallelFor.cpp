#include "platform/core/ParallelFor.h"

#include "platform/core/Cores.h"

#include <algorithm>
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
    ThreadTeam team(threads - 1, [&](std::size_t) { guarded(); });
    guarded();
    team.Join();
    if (error) std::rethrow_exception(error);
}

}  // namespace zar
