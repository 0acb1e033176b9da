#include "platform/messages/WindowWorker.h"

#include "platform/core/Log.h"

namespace zar {

bool EndWindowWorker(std::thread& thread, WindowWorkerState& state, int waitMs,
                     const std::function<void()>& forget, const QString& what) {
    state.cancelled.store(true);
    bool returned = true;
    {
        std::unique_lock<std::mutex> lock(state.lock);
        if (thread.joinable())
            returned = state.ended.wait_for(lock, std::chrono::milliseconds(waitMs),
                                            [&state] { return state.returned; });
        if (forget) forget();
    }
    if (returned) {
        if (thread.joinable()) thread.join();
        return true;
    }
    LogLine(what + QStringLiteral(" did not end when cancelled; it is left behind"));
    thread.detach();
    return false;
}

}  // namespace zar
