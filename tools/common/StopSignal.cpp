/*
 * Turns SIGTERM, SIGINT and SIGHUP into a process-wide flag that work loops poll through
 * StopRequested; until CatchStopSignals has run, those signals keep their default action and end
 * the process.
 */
#include "tools/common/StopSignal.h"

#include <atomic>
#include <csignal>

namespace zar {

namespace {

std::atomic<bool> gStop{false};
// A signal handler may only touch lock-free atomics; this stops the build where the flag would
// need a lock.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    gStop.store(true, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits are resumed; the work loops look at the request themselves.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopRequested() {
    return gStop.load(std::memory_order_relaxed);
}

void RequestStop() {
    gStop.store(true, std::memory_order_relaxed);
}

void ClearStopRequest() {
    gStop.store(false, std::memory_order_relaxed);
}

}  // namespace zar
