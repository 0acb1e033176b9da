#pragma once
// Long work behind a window: the work runs on a thread of its own and reaches its window only by
// posted messages. Its progress and status are kept as the latest values and posted once until
// the window has read them, so a quick worker never floods the window's queue. The window
// cancels the work; ending it never holds the window: a worker that has returned is joined at
// once, one that has not is left to end on its own, posting to no one. What such a worker reads
// must therefore be held by the work itself (shared or copied), never borrowed from the window.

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

  private:
    friend class CWindowWorker;
    void requestReport();

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> returned_{false};
    std::atomic<int> progress_{-1};
    std::atomic<bool> reportPosted_{false};
    std::mutex lock_;
    std::condition_variable ended_;
    QObject* window_ = nullptr;  // the worker's window while it is there, under lock_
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

    // Runs the work on a thread of its own; once only.
    void Start(Work work);
    void Cancel();
    bool IsCancelled() const { return task_->Cancelled(); }
    bool IsStarted() const { return started_; }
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

  signals:
    // The work's latest reports.
    void progressChanged(int percent);
    void statusChanged(const QString& text);
    // The work returned: its thread is joined, and every report it made has been delivered.
    void ended();

  protected:
    bool event(QEvent* e) override;

  private:
    void deliverReports();

    std::shared_ptr<WorkerTask> task_;
    std::thread thread_;
    bool started_ = false;
    bool ended_ = false;
    int shownProgress_ = -1;
    MessageMap messages_;
};

}  // namespace zar
