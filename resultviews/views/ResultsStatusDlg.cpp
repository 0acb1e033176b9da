#include "resultviews/views/ResultsStatusDlg.h"

#include "resultviews/views/ResultsStatusMessages.h"
#include "resultviews/views/SummaryRows.h"

#include "frame/LoadingResults.h"
#include "resultviews/ConsensusFilter.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "platform/messages/Messages.h"

#include <QLabel>
#include <QProgressBar>

namespace zar {
namespace {

// The load's one message to its own window, its last act: the set is the load's to read from
// now on. wParam: the owner's success message, 0 for a load that failed or was cancelled.
constexpr unsigned kMsgLoadOver = WM_USER + 3;

}  // namespace

CResultsStatusDlg::CResultsStatusDlg(CSorvexResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Sorvex, set, owner, parent) {}
CResultsStatusDlg::CResultsStatusDlg(CMassmapResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Massmap, set, owner, parent) {}
CResultsStatusDlg::CResultsStatusDlg(CMultiConsensusResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Consensus, set, owner, parent) {}

CResultsStatusDlg::CResultsStatusDlg(Job job, CSearchResults* set, QObject* owner, QWidget* parent)
    : CWorkProgressDlg(QStringLiteral("TurboSORVEX Results Status"), parent),
      job_(job),
      set_(set),
      owner_(owner) {
    Worker().Messages().on(kMsgLoadOver, [this](const Message& m) {
        TakeLoadEnd(static_cast<unsigned>(m.wParam));
        return 0;
    });
    // The set is the load's from the dialog's start until the window's thread has taken the
    // load's last message: never by the worker's own state, which its messages may overtake.
    BeginResultsLoad(set_, this, [this] { return !loadOver_; });
}

CResultsStatusDlg::~CResultsStatusDlg() {
    if (set_) set_->Cancel();
    const bool joined = Worker().Release(kStuckWorkerWaitMs, QStringLiteral("A results load"));
    EndResultsLoad(this);
    // A load whose last message went with its window still ends for the owner; one left behind
    // reports to no one.
    if (!loadOver_ && joined && Worker().IsStarted()) {
        loadOver_ = true;
        PostMessage(owner_, kMsgResultsLoadEnded);
    }
}

void CResultsStatusDlg::TakeLoadEnd(unsigned success) {
    if (loadOver_) return;
    loadOver_ = true;
    // What the load had to tell is shown after the frame has taken the load's end: the worker
    // never waits for a box.
    if (set_) ShowResultsStatusesLater(*set_);
    // The owner hears of the load only now, so that whatever it does on these messages finds the
    // set the load made, and no longer a load in progress.
    if (success != 0 && !IsCancelled()) PostMessage(owner_, success);
    PostMessage(owner_, kMsgResultsLoadEnded);
}

bool CResultsStatusDlg::IsLoadOver() const {
    return loadOver_;
}

CSearchResults* ReadyResultsOfKind(ResultKind kind) {
    CZarDoc* doc = CZarDoc::GetDoc();
    CSearchResults* set = doc ? doc->GetResultsOfKind(kind) : nullptr;
    return CResultsStatusDlg::IsLoading(set) ? nullptr : set;
}

bool CResultsStatusDlg::IsLoading(const CSearchResults* set) {
    return IsResultsLoading(set);
}

void CResultsStatusDlg::Create() {
    show();
    if (Worker().IsStarted() || !set_) return;
    StatusText()->clear();
    ProgressBar()->setValue(0);
    // The Dta files list follows the load, whatever its kind: it shows the files of the set the
    // tables will show (each folder of combined results replacing the list with its own).
    set_->SetNotifyTarget(owner_);
    // The protein table's options as the load begins: the worker works out what the table will
    // show under them.
    CZarDoc* doc = CZarDoc::GetDoc();
    const ResultsDisplayOptions options = doc ? doc->SummaryOptions() : ResultsDisplayOptions();
    Worker().Start([job = job_, set = set_, folder = resultsFolder_, options](WorkerTask& task) {
        Run(task, job, set, folder, options);
    });
}

void CResultsStatusDlg::Run(WorkerTask& task, Job job, CSearchResults* set, const QString& folder,
                            const ResultsDisplayOptions& options) {
    // The set reports through the task: the worker never touches a widget.
    set->SetStatusCallback([&task](const QString& text) { task.SetStatus(text); });
    set->SetProgressCallback([&task](int percent) { task.SetProgress(percent); });
    bool ok = set->Initialize();
    // Initialize clears the set's cancel flag: a Cancel pressed before it must still count.
    if (task.Cancelled()) set->Cancel();
    unsigned success = 0;
    if (ok && !task.Cancelled()) {
        switch (job) {
            case Job::Sorvex:
                ok = static_cast<CSorvexResults*>(set)->ReadResults(folder);
                // What both tables take of a large set is worked out here, not where the window
                // waits for it.
                if (ok && !task.Cancelled()) {
                    PrepareConsensus(*set, options);
                    PrepareSummaryHits(*set);
                    set->PrepareTextOrders();
                }
                success = kMsgSorvexResultsLoaded;
                break;
            case Job::Massmap:
                ok = static_cast<CMassmapResults*>(set)->ReadResults(QString());
                success = kMsgMassmapResultsLoaded;
                break;
            case Job::Consensus:
                ok = static_cast<CMultiConsensusResults*>(set)->CalculateConsensusScores();
                success = kMsgMultipleResultsLoaded;
                break;
        }
    } else {
        ok = false;
    }
    // The task goes with the worker: the set keeps no callback into it.
    set->SetStatusCallback({});
    set->SetProgressCallback({});
    task.Post(kMsgLoadOver, ok && !task.Cancelled() ? success : 0);
}

void CResultsStatusDlg::reject() {
    if (set_) set_->Cancel();
    CWorkProgressDlg::reject();  // closes the window; the owner deletes the object on 0x40A1
}

}  // namespace zar
