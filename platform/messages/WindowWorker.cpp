/*
 * Runs a work on a thread of its own and carries what it reports back to the window by posted
 * messages. The worker side (WorkerTask) keeps its latest progress and status and has at most one
 * report message queued at a time; the window side clears that mark, reads the values and emits
 * signals. Each Start makes a fresh shared task and a run number, and the end message carries that
 * number so only the latest run's end is signalled. The task's lock_ guards window_: the window
 * clears it under that lock and every post reads it under the same lock, so no post lands after
 * the window has let go.
 */
#include "platform/messages/WindowWorker.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace zar {
namespace {

// The worker's posts to its own window.
constexpr unsigned kMsgReport = WM_USER + 0x3F0;
constexpr unsigned kMsgEnded = WM_USER + 0x3F1;

std::mutex gBeforeReturnLock;
CWindowWorker::BeforeReturn gBeforeReturn;

// Copies the hook under the lock and calls it outside it, so a slow hook does not block a thread
// that sets a new one.
void RunBeforeReturn(const WorkerTask& task) {
    CWindowWorker::BeforeReturn hook;
    {
        std::lock_guard<std::mutex> guard(gBeforeReturnLock);
        hook = gBeforeReturn;
    }
    if (hook) hook(task);
}

}  // namespace

void CWindowWorker::SetBeforeReturnForTests(BeforeReturn hook) {
    std::lock_guard<std::mutex> guard(gBeforeReturnLock);
    gBeforeReturn = std::move(hook);
}

void WorkerTask::requestReport() {
    // One report is on its way until the window has read the values: later ones ride with it.
    if (reportPosted_.exchange(true)) return;
    // Posting under lock_ keeps Start or Release from clearing window_ while the post is being
    // made.
    std::lock_guard<std::mutex> guard(lock_);
    if (window_) PostMessage(window_, kMsgReport);
}

void WorkerTask::SetProgress(int percent) {
    // A value outside 0..100 is clamped (150 shows as 100); a value equal to the stored one posts
    // nothing.
    const int p = std::clamp(percent, 0, 100);
    if (progress_.exchange(p) != p) requestReport();
}

void WorkerTask::SetStatus(const QString& text) {
    {
        std::lock_guard<std::mutex> guard(statusLock_);
        // The same text posts nothing unless an earlier change is still unread.
        if (status_ == text && !statusChanged_) return;
        status_ = text;
        statusChanged_ = true;
    }
    requestReport();
}

void WorkerTask::PostTo(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam,
                        std::any payload) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the worker's own window is tested here: a post to `target` stops once that window has
    // let go.
    if (window_) PostMessage(target, message, wParam, lParam, std::move(payload));
}

void WorkerTask::Post(unsigned message, WPARAM wParam, LPARAM lParam, std::any payload) {
    std::lock_guard<std::mutex> guard(lock_);
    if (window_) PostMessage(window_, message, wParam, lParam, std::move(payload));
}

CWindowWorker::CWindowWorker(QObject* parent)
    : QObject(parent), task_(std::make_shared<WorkerTask>()) {
    task_->window_ = this;
}

CWindowWorker::~CWindowWorker() {
    Release(0, QStringLiteral("Work behind a window"));
}

bool CWindowWorker::Start(Work work) {
    // IsRunning is false once the work calls Done, so Start may come while that thread is still
    // posting; the join below waits for it.
    if (released_ || IsRunning()) return false;
    // A previous work has returned: its thread ends at once, and its task posts no more.
    if (thread_.joinable()) thread_.join();
    {
        // The old task can post no more to this window; an end message it already queued is
        // dropped by the run check in event.
        std::lock_guard<std::mutex> guard(task_->lock_);
        task_->window_ = nullptr;
    }
    task_ = std::make_shared<WorkerTask>();
    task_->window_ = this;
    started_ = true;
    ended_ = false;
    shownProgress_ = -1;
    // The run number travels in the end message's wParam: 1 for the first Start, 2 for the next,
    // and so on.
    const WPARAM run = ++run_;
    // The thread holds its own share of the task, so the task outlives a worker that is released
    // or destroyed.
    std::shared_ptr<WorkerTask> task = task_;
    thread_ = std::thread([task, run, work = std::move(work)] {
        try {
            work(*task);
        } catch (const std::exception& e) {
            LogLine(
                QStringLiteral("Work behind a window failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            LogLine(QStringLiteral("Work behind a window failed"));
        }
        RunBeforeReturn(*task);
        // Setting returned_, waking Release and posting the end share lock_ with Release, so
        // Release either sees the return or has cleared window_ before the post.
        std::lock_guard<std::mutex> guard(task->lock_);
        task->returned_.store(true);
        task->ended_.notify_all();
        if (task->window_) PostMessage(task->window_, kMsgEnded, run);
    });
    return true;
}

void CWindowWorker::Cancel() {
    // Only the current task is flagged; Start makes a new one, so the next work runs uncancelled.
    task_->cancelled_.store(true);
}

void CWindowWorker::Wait() {
    if (thread_.joinable()) thread_.join();
}

bool CWindowWorker::Release(int waitMs, const QString& what) {
    // From now on Start refuses.
    released_ = true;
    task_->cancelled_.store(true);
    {
        std::unique_lock<std::mutex> lock(task_->lock_);
        if (thread_.joinable() && waitMs > 0)
            task_->ended_.wait_for(lock, std::chrono::milliseconds(waitMs),
                                   [this] { return task_->returned_.load(); });
        task_->window_ = nullptr;
    }
    // Not joinable: never started, or already joined by Wait, Start or the end message.
    if (!thread_.joinable()) return true;
    // A returned worker has only the unlock and exit left, so this join is brief.
    if (task_->returned_.load()) {
        thread_.join();
        return true;
    }
    LogLine((what.isEmpty() ? QStringLiteral("Work behind a window") : what) +
            QStringLiteral(" did not end when cancelled; it is left behind"));
    thread_.detach();
    return false;
}

void CWindowWorker::deliverReports() {
    // Cleared before the values are read: a value set after this point posts a fresh report, so
    // none is lost.
    task_->reportPosted_.store(false);
    QString status;
    bool newStatus = false;
    {
        std::lock_guard<std::mutex> guard(task_->statusLock_);
        newStatus = std::exchange(task_->statusChanged_, false);
        // A text of the window's own: the worker's is freed in the worker's heap, by the worker
        // as it sets the next.
        if (newStatus) status = QString(task_->status_.constData(), task_->status_.size());
    }
    if (newStatus) emit statusChanged(status);
    const int progress = task_->progress_.load();
    // -1 means no progress yet; shownProgress_ is reset to -1 on each Start so the first value is
    // emitted.
    if (progress >= 0 && progress != shownProgress_) {
        shownProgress_ = progress;
        emit progressChanged(progress);
    }
}

bool CWindowWorker::event(QEvent* e) {
    if (e->type() != MessageEvent::eventType()) return QObject::event(e);
    switch (static_cast<MessageEvent*>(e)->message()) {
        case kMsgReport:
            deliverReports();
            return true;
        case kMsgEnded:
            // A work that a newer one replaced was joined by Start.
            if (static_cast<MessageEvent*>(e)->wParam() != run_) return true;
            // The worker posted this end just before its thread finishes, so the join waits only
            // briefly.
            if (thread_.joinable()) thread_.join();
            // Reports set just before the end are delivered first, so `ended` follows the last
            // values.
            deliverReports();
            ended_ = true;
            emit ended();
            return true;
        default:
            // Messages the work posts with WorkerTask::Post go to the worker's map; anything else
            // goes to QObject.
            return messages_.handleEvent(e) || QObject::event(e);
    }
}

}  // namespace zar
