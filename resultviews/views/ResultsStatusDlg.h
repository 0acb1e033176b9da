#pragma once
// The modeless "TurboSORVEX Results Status" dialog: loads one result set on a worker thread,
// shows the worker's status text and progress, and offers Cancel. When the window's thread has
// taken the worker's last message, the dialog posts the success message (0x4097, 0x4098 or
// 0x40B8) and then, always last, 0x40A1 to the owner, which deletes the dialog.

#include "platform/gui/WorkProgressDlg.h"

#include "document/ResultsDisplayOptions.h"
#include "document/ViewKinds.h"

#include <QString>

namespace zar {

class CSearchResults;
class CSorvexResults;
class CMassmapResults;
class CMultiConsensusResults;

class CResultsStatusDlg : public CWorkProgressDlg {
    Q_OBJECT
  public:
    CResultsStatusDlg(CSorvexResults* set, QObject* owner, QWidget* parent = nullptr);
    CResultsStatusDlg(CMassmapResults* set, QObject* owner, QWidget* parent = nullptr);
    CResultsStatusDlg(CMultiConsensusResults* set, QObject* owner, QWidget* parent = nullptr);
    // Cancels the worker. The dialog goes before its worker has ended only when the program
    // ends (the frame deletes it otherwise on 0x40A1), and the worker reads a set of the
    // document, which goes next: the worker is waited for, kStuckWorkerWaitMs at most (one stuck
    // in the system, a file that never answers, is then left to end on its own, reporting to no
    // one), so that closing the program never hangs on it.
    ~CResultsStatusDlg() override;
    static constexpr int kStuckWorkerWaitMs = 2000;

    // The folder of the search-engine job; empty reads the set's own folder.
    void SetResultsFolder(const QString& folder) { resultsFolder_ = folder; }
    QString GetResultsFolder() const { return resultsFolder_; }

    // Shows the window and starts the worker (once).
    void Create();
    // The window's thread has taken the load's end: the set is no longer the load's, and the
    // owner's messages are posted.
    bool IsLoadOver() const;

    // Whether a live dialog is still loading the set: views leave such a set alone.
    static bool IsLoading(const CSearchResults* set);

  public slots:
    void reject() override;  // Cancel

  private:
    enum class Job { Sorvex, Massmap, Consensus };
    CResultsStatusDlg(Job job, CSearchResults* set, QObject* owner, QWidget* parent);

    static void Run(WorkerTask& task, Job job, CSearchResults* set, const QString& folder,
                    const ResultsDisplayOptions& options);
    // The load's last message: the set is free, the owner is told.
    void TakeLoadEnd(unsigned success);

    Job job_;
    CSearchResults* set_;
    // The owner outlives the dialog (the frame deletes the dialog before it goes).
    QObject* owner_;
    QString resultsFolder_;
    bool loadOver_ = false;
};

// The document's set of a result-set kind, unless a live dialog is still loading it; null
// otherwise.
CSearchResults* ReadyResultsOfKind(ResultKind kind);

}  // namespace zar
