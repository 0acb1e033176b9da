#pragma once
// The window of long work (a run's open, a results load, an export, a printout): a status line,
// a progress bar and Cancel over a CWindowWorker. Modeless, it shows beside the program while the
// work runs (the results load). Modal, RunModal waits for the work while the program goes on
// answering (it repaints, the pointer moves): the window shows once the work has taken a while,
// or at once when the user clicks meanwhile; it is the only window that takes input, and only
// its Cancel button does anything. What the user types before the window shows waits for the
// work's end and then reaches the program as typed, as it would reach a program that was busy;
// anything else he sends the other windows meanwhile (a click, a key once the window shows) is
// refused, never kept for later.

#include "platform/gui/ProgressBlock.h"
#include "platform/messages/WindowWorker.h"

#include <QDialog>
#include <QString>

class QEventLoop;
class QTimer;

namespace zar {

class CWorkProgressDlg : public QDialog, public CProgressBlock {
    Q_OBJECT
  public:
    // The window shows the latest report at most this often.
    static constexpr int kShowIntervalMs = 50;

    explicit CWorkProgressDlg(const QString& title, QWidget* parent = nullptr);
    // Cancels the work and lets go of it without waiting.
    ~CWorkProgressDlg() override;

    enum class AfterCancel {
        LetGo,    // RunModal returns at once; the work stops soon and is let go
        WaitEnd,  // RunModal waits (the program repainting) until the work has stopped
    };
    // Starts the work and waits for its end, showing the window after `showAfterMs`. True when
    // the work ran to its end, false when it was cancelled. The dialog may be deleted meanwhile
    // (its parent going): allocate it with new and hold it in a QPointer.
    bool RunModal(CWindowWorker::Work work, int showAfterMs,
                  AfterCancel afterCancel = AfterCancel::WaitEnd);

    CWindowWorker& Worker() { return *worker_; }
    const CWindowWorker& Worker() const { return *worker_; }
    bool IsCancelled() const { return worker_->IsCancelled(); }

  public slots:
    void reject() override;  // Cancel

  protected:
    // What the work reported last, shown now.
    void showReports();
    // Shows the window (when the work still runs) and puts it in front.
    void BringForward();

  private:
    CWindowWorker* worker_;
    QTimer* showTimer_;
    QString pendingText_;
    bool textPending_ = false;
    int pendingProgress_ = -1;
    QEventLoop* loop_ = nullptr;
    AfterCancel afterCancel_ = AfterCancel::WaitEnd;
    bool waitCursor_ = false;
};

}  // namespace zar
