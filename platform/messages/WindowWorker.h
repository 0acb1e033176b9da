#pragma once
// Long work behind a window: the work runs on a thread of its own and reaches its window only by
// posted messages. Its progress and status are kept as the latest values and posted once until
// the window has read them, so a quick worker never floods the window's queue. The window
// cancels the work; ending it never holds the window: a worker that has returned is joined at
// once, one that has not is left to end on its own, posting to no one. What such a worker reads
// must therefore be held by the work itself (shared or copied), never borrowed from the window;
// an owner whose work borrows from it (or posts to windows it owns) waits for it instead
// (Cancel, then Wait) before it goes. One worker runs one work at a time, and again once that
// has returned.

#include "platform/messages/Messages.h"

#include <QObject>
#include <QString>

#include <any>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zar {

// The work's end: what the work asks (has it been cancelled?) and tells (how far it went).
class WorkerTask {
  public:
    bool Cancelled() const { return cancelled_.load(); }
    // For readers that take a flag of their own.
    const std::atomic<bool>& CancelFlag() const { return cancelled_; }
    // 0 to 100; the window shows the latest.
    void SetProgress(int percent);
    void SetStatus(const QString& text);
    // A message to `target` (a window that outlives the worker's window, such as the main frame),
    // posted only while the worker's window is there.
    void PostTo(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0,
                std::any payload = {});
    // A message to the worker's own window, handled by its map (CWindowWorker::Messages).
    void Post(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0, std::any payload = {});
    // All that is left is posting the result: from now on the window is free to start the next
    // work (Start joins this one first), so the result's handler may start it.
    void Done() { done_.store(true); }

  private:
    friend class CWindowWorker;
    void requestReport();

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> returned_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> progress_{-1};
    std::atomic<bool> reportPosted_{false};
    std::mutex lock_;
    std::condition_variable ended_;
    QObject* window_ = nullptr;  // the worker's window while it is there, under lock_
    // The status has a lock of its own: the window reads it while the worker may hold lock_
    // across a post, and must not wait behind that.
    std::mutex statusLock_;
    QString status_;
    bool statusChanged_ = false;
};

// The window's end: starts the work, delivers its reports as signals on the window's thread, and
// cancels and lets go of it.
class CWindowWorker : public QObject {
    Q_OBJECT
  public:
    using Work = std::function<void(WorkerTask& task)>;

    explicit CWindowWorker(QObject* parent = nullptr);
    // Cancels the work and lets go of it without waiting (Release(0)).
    ~CWindowWorker() override;

    // Runs the work on a thread of its own. False, and nothing runs, while the previous work has
    // not returned or once the worker is released; a previous work that has returned is joined
    // first, and its end, if not yet delivered, is not signalled (its owner has moved on).
    bool Start(Work work);
    // Asks the running work to stop; the next Start runs uncancelled.
    void Cancel();
    // Holds the calling thread until the running work has returned, and joins it; `ended` still
    // comes, from the window's queue.
    void Wait();
    // The latest work's state.
    bool IsCancelled() const { return task_->Cancelled(); }
    bool IsStarted() const { return started_; }
    // Started, and neither returned nor Done.
    bool IsRunning() const { return started_ && !task_->returned_.load() && !task_->done_.load(); }
    // The work has returned (its messages are posted; `ended` may still be on its way).
    bool HasReturned() const { return task_->returned_.load(); }
    // `ended` was emitted: the thread is joined.
    bool HasEnded() const { return ended_; }

    // Cancels the work and forgets the window, so that the work posts to no one from then on.
    // A worker that returns within `waitMs` is joined; one that does not is left to end on its
    // own and logged with `what` ("A run's open"). Waiting holds the window: only a window that
    // goes with the program (whose work reads what the program is about to free) should wait.
    // True when the worker was joined or never started.
    bool Release(int waitMs = 0, const QString& what = QString());

    // Handlers of the messages the work posts with WorkerTask::Post.
    MessageMap& Messages() { return messages_; }

    // For tests: runs on each work's thread after the work has returned and before it counts as
    // returned, so that a test can hold a worker's return back behind the messages it posted (a
    // window must decide from those messages, never from the worker's state). Empty: none.
    using BeforeReturn = std::function<void(const WorkerTask& task)>;
    static void SetBeforeReturnForTests(BeforeReturn hook);

  signals:
    // The work's latest reports.
    void progressChanged(int percent);
    void statusChanged(const QString& text);
    // The work returned: its thread is joined, and every report and message it posted to this
    // thread before it returned has been delivered. Once for each work, on the window's thread.
    void ended();

  protected:
    bool event(QEvent* e) override;

  private:
    void deliverReports();

    std::shared_ptr<WorkerTask> task_;
    std::thread thread_;
    bool started_ = false;
    bool released_ = false;
    bool ended_ = false;
    // Tells the end of the latest work from that of one it replaced.
    WPARAM run_ = 0;
    int shownProgress_ = -1;
    MessageMap messages_;
};

}  // namespace zar
