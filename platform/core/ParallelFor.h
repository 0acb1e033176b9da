#pragma once
// Work spread over threads. A ThreadTeam starts threads of one job together and joins them
// together; ParallelFor hands the indices of a loop out to the calling thread and threads the
// program keeps for loops (started as loops first need them). Both carry the first exception a
// thread threw back to the thread that waits for them, and both go on with fewer threads when
// the system gives no more.

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zar {

class ThreadTeam {
  public:
    ThreadTeam() = default;
    // Starts body(0) .. body(count - 1), each on a thread of its own; when the system has no
    // more threads, the bodies from the first that could not start are left (Started()). Fewer
    // than `atLeast` started: those are joined and std::system_error is thrown.
    ThreadTeam(std::size_t count, std::function<void(std::size_t)> body, std::size_t atLeast = 0);
    // Joins the threads; what one threw and nobody asked for is dropped.
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    // The bodies that started, 0 .. Started() - 1.
    std::size_t Started() const { return threads_.size(); }
    // Waits for every thread; then rethrows the first exception a body threw.
    void Join();

  private:
    std::function<void(std::size_t)> body_;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::exception_ptr error_;  // under lock_
};

struct ParallelForOptions {
    // Threads the loop runs on, the calling one among them; 0: as many as the process may keep
    // busy (UsableCores). Never more than there are indices.
    std::size_t threads = 0;
    // Indices handed out a block at a time, in order; with `opening`, which runs before any
    // index of [first, last) is worked on, once per block, in block order, never alongside
    // another call of it, on whichever thread first reaches the block. Threads go on from one
    // block to the next without waiting for the slowest of a block.
    std::size_t block = 1;
    std::function<void(std::size_t first, std::size_t last)> opening;
    // Once set, no more indices are begun.
    const std::atomic<bool>* cancel = nullptr;
};

// Runs work(0) .. work(count - 1), each index once, handed out in order to the calling thread
// and the team's, and returns when all that were begun are done. work must be safe to run at
// once for different indices. A work that throws ends the loop: no index is begun after it, and
// the first exception is rethrown here once every thread has stopped.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work,
                 const ParallelForOptions& options = {});

}  // namespace zar
