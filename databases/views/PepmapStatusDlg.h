#pragma once
// The modeless "Pepmap Status" window of one Pepmap run: it starts the run (digest, matching
// and sort of the document's sequence against its run) on a worker thread, shows the worker's
// status text and progress and offers Cancel. A finished run's list goes into the engine and
// the main window is told (0x40B5); a cancelled run leaves the engine's list as it was. The
// Pepmap view owns the window; deleting it cancels the run and waits for the worker.

#include "platform/gui/ProgressBlock.h"
#include "platform/messages/Messages.h"

#include <QDialog>

#include <atomic>
#include <memory>

namespace zar {

class CPepmapWorker;

class CPepmapStatusDlg : public QDialog, public CProgressBlock {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 9140;
    static constexpr int kStatusId = 9141;
    static constexpr int kProgressId = 9142;

    explicit CPepmapStatusDlg(QWidget* parent);
    ~CPepmapStatusDlg() override;

    // Shows the window and starts the run, once. Without a Pepmap engine nothing runs.
    void Create();
    bool IsCancelled() const { return cancelled_; }
    // The run has started and its worker has returned (its messages may still be queued).
    bool IsRunFinished() const;
    // The run has started and neither handed its list over nor ended.
    bool IsRunning() const { return worker_ && !handedOver_ && !IsRunFinished(); }

  public slots:
    void reject() override;  // Cancel

  protected:
    bool event(QEvent* e) override;

  private:
    MessageMap messages_;
    std::unique_ptr<CPepmapWorker> worker_;
    std::atomic<bool> cancelled_{false};
    bool handedOver_ = false;
};

}  // namespace zar
