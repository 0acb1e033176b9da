#pragma once
// Runs the FASTA index build or a FASTA selection on a worker thread for its dialog. The worker
// posts its status text, progress, message-list lines and its result (owned copies) to the
// dialog and stops between entries when cancelled; its Worker() signals the end on the dialog's
// thread. Destroying it cancels and joins it.

#include "databases/DatabaseMessages.h"
#include "databases/FastaIndexBuilder.h"
#include "databases/FastaSelection.h"

#include "platform/messages/WindowWorker.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace zar {

class CDatabaseToolWorker {
  public:
    explicit CDatabaseToolWorker(QObject* statusTarget);
    ~CDatabaseToolWorker();
    CDatabaseToolWorker(const CDatabaseToolWorker&) = delete;
    CDatabaseToolWorker& operator=(const CDatabaseToolWorker&) = delete;

    // Indexes the FASTA file into its ".idx"; ends with a FastaIndexBuildResult.
    bool startIndexBuild(const QString& fastaPath, bool nucleotide, bool monoisotopic);
    // Runs the selection; ends with a SelectResult.
    bool startSelection(const SelectRequest& request);

    void cancel() { worker_.Cancel(); }
    bool isBusy() const { return worker_.IsRunning(); }
    void wait() { worker_.Wait(); }
    CWindowWorker& Worker() { return worker_; }

  private:
    WorkProgress progress(const std::atomic<bool>& cancel) const;

    QObject* target_;
    CWindowWorker worker_;
};

}  // namespace zar
