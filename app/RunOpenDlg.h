#pragma once
// The "Opening Raw File" window: a run is read on a worker while the program's windows go on
// repainting. The first second goes without a window (most runs open in less; what the user
// types meanwhile waits for the open, as it would for a frozen window); a longer open shows the
// reader's progress and a Cancel button, and holds the user's input to the other windows. The
// worker reports only by posted messages: its progress to the window, and its end, after which
// the window hands the reader (open, failed or cancelled) to whoever asked.

#include "platform/messages/Messages.h"
#include "platform/messages/WindowWorker.h"
#include "platform/rawfile/VRawfile.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zar {

class CRunOpenDlg : public QDialog {
    Q_OBJECT
  public:
    // How long an open goes on before the window shows.
    static constexpr int kShowAfterMs = 1000;
    // A worker stuck in the system (a file that never answers) is waited for this long when the
    // window goes, and then left to end on its own, reporting to no one.
    static constexpr int kStuckWorkerWaitMs = 2000;

    // Reads the run at `path` with `options` (its cancel flag and progress are the window's)
    // and waits for it, showing the window after ShowAfterMs(). The reader holding the run, or
    // failed with its error; nullptr when the user cancelled, nothing of the run being kept.
    static std::unique_ptr<VRawfile> Open(const QString& path, RawOpenOptions options,
                                          QWidget* parent);
    // kShowAfterMs unless a test asks for another wait (negative: kShowAfterMs again).
    static int ShowAfterMs();
    static void SetShowAfterMs(int ms);

    ~CRunOpenDlg() override;

    QLabel* StatusText() const { return status_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* CancelButton() const { return cancel_; }

  public slots:
    void reject() override;  // Cancel

  protected:
    bool event(QEvent* e) override;

  private:
    CRunOpenDlg(const QString& path, QWidget* parent);

    // What the worker shares with its window: the window it posts to while it is named, and
    // the reader it made, waiting here for the window to take it.
    struct WorkerState : WindowWorkerState {
        QObject* window = nullptr;
        std::unique_ptr<VRawfile> reader;
        void post(unsigned message, WPARAM wParam = 0);
    };
    static void Run(const std::shared_ptr<WorkerState>& state, const QString& path,
                    RawOpenOptions options);

    std::unique_ptr<VRawfile> wait(const QString& path, RawOpenOptions options);

    std::shared_ptr<WorkerState> worker_;
    std::thread thread_;
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    MessageMap messages_;
};

}  // namespace zar
