#pragma once
// A worker thread that reports to a window by posted messages, and the window's end of it. What
// the two share is held by the worker (a shared pointer), not the window, so that a worker left
// behind never reaches a window that has gone: it posts only while the window is named in the
// shared state, under its lock. A window that goes waits a while for its worker and then leaves
// it to end on its own, reporting to no one: a worker stuck in the system (a file that never
// answers) must not hold the window.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zar {

struct WindowWorkerState {
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    std::condition_variable ended;
    bool returned = false;  // the thread has nothing left to do

    // The worker's last step: it has nothing left to do.
    void markReturned() {
        std::lock_guard<std::mutex> guard(lock);
        returned = true;
        ended.notify_all();
    }
};

// The window's end of its worker: cancels it, waits up to `waitMs` for it to return, and calls
// `forget` under the state's lock (the window's names are cleared there, so that the worker
// posts to no one from then on). A worker that returned is joined; one that did not is detached
// and logged with `what` ("A run's open"). True when the worker was joined (or never started).
bool EndWindowWorker(std::thread& thread, WindowWorkerState& state, int waitMs,
                     const std::function<void()>& forget, const QString& what);

}  // namespace zar
