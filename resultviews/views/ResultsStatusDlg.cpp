#include "resultviews/views/ResultsStatusDlg.h"

#include "resultviews/views/ResultsStatusMessages.h"

#include "frame/LoadingResults.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"

#include <QLabel>
#include <QProgressBar>

namespace zar {
namespace {

// The load's messages to its own window.
constexpr unsigned kMsgLoadTold = WM_USER + 3;  // the set holds what the load had to tell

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
    CWindowWorker* worker = &Worker();
    // What the load had to tell is shown by the window's thread, after the frame has taken the
    // load's end: the worker never waits for a box.
    worker->Messages().on(kMsgLoadTold, [this](const Message&) {
        if (set_) ShowResultsStatusesLater(*set_);
        return 0;
    });
    BeginResultsLoad(set_, this, [worker] { return !worker->HasReturned(); });
}

CResultsStatusDlg::~CResultsStatusDlg() {
    if (set_) set_->Cancel();
    Worker().Release(kStuckWorkerWaitMs, QStringLiteral("A results load"));
    EndResultsLoad(this);
}

bool CResultsStatusDlg::IsJobDone() const {
    return Worker().HasReturned();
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
    // The Dta files list follows the folder of one run; the combined folders are not one.
    set_->SetNotifyTarget(job_ == Job::Consensus ? nullptr : owner_);
    Worker().Start([job = job_, set = set_, folder = resultsFolder_,
                    owner = owner_](WorkerTask& task) { Run(task, job, set, folder, owner); });
}

void CResultsStatusDlg::Run(WorkerTask& task, Job job, CSearchResults* set, const QString& folder,
                            QObject* owner) {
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
    task.Post(kMsgLoadTold);
    if (ok && !task.Cancelled()) task.PostTo(owner, success);
    task.PostTo(owner, kMsgResultsLoadEnded);
}

void CResultsStatusDlg::reject() {
    if (set_) set_->Cancel();
    CWorkProgressDlg::reject();  // closes the window; the owner deletes the object on 0x40A1
}

}  // namespace zar
