#pragma once
// What the Pepmap digest and matching report while they run: status text, progress (0-100)
// and messages for the user. A worker posts them to its window; a run on the calling thread
// keeps the messages for the window that started it to show.

#include "platform/core/Status.h"

#include <QString>

#include <atomic>
#include <vector>

namespace zar {

class PepmapProgress {
  public:
    virtual ~PepmapProgress() = default;
    virtual void setStatusText(const QString& /*text*/) {}
    virtual void setProgress(int /*position*/) {}
    // A message for the user: why a step could not be done.
    virtual void showMessage(const QString& text) = 0;
};

// Keeps the messages and drops status and progress: for runs on the calling thread without a
// status window, whose caller shows what was kept.
class PepmapKeptMessages : public PepmapProgress {
  public:
    void showMessage(const QString& text) override;
    const std::vector<Status>& messages() const { return messages_; }
    // The first message, or done when there was none.
    Status first() const;

  private:
    std::vector<Status> messages_;
};

// The flag a run polls between steps.
using PepmapCancelFlag = std::atomic<bool>;

}  // namespace zar
