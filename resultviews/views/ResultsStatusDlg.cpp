#include "resultviews/views/ResultsStatusDlg.h"

#include "resultviews/views/ResultsStatusMessages.h"

#include "frame/LoadingResults.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "platform/controls/StatusWindow.h"
#include "platform/core/Log.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zar {
namespace {

// The worker's reports to its own window.
constexpr unsigned kMsgStatusText = WM_USER + 1;  // payload QString
constexpr unsigned kMsgProgress = WM_USER + 2;    // wParam percent
constexpr unsigned kMsgLoadTold = WM_USER + 3;    // the set holds what the load had to tell

}  // namespace

CResultsStatusDlg::CResultsStatusDlg(CSorvexResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Sorvex, set, owner, parent) {}
CResultsStatusDlg::CResultsStatusDlg(CMassmapResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Massmap, set, owner, parent) {}
CResultsStatusDlg::CResultsStatusDlg(CMultiConsensusResults* set, QObject* owner, QWidget* parent)
    : CResultsStatusDlg(Job::Consensus, set, owner, parent) {}

CResultsStatusDlg::CResultsStatusDlg(Job job, CSearchResults* set, QObject* owner, QWidget* parent)
    : QDialog(parent),
      job_(job),
      set_(set),
      owner_(owner),
      worker_(std::make_shared<WorkerState>()) {
    worker_->window = this;
    worker_->owner = owner;
    const StatusWindowParts parts =
        BuildStatusWindow(*this, QStringLiteral("TurboSORVEX Results Status"));
    status_ = parts.status;
    progress_ = parts.progress;
    cancel_ = parts.cancel;

    // The worker reports every file it reads: the dialog shows the latest report at most every
    // kShowIntervalMs instead of laying its text out and painting its bar once a file.
    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(kShowIntervalMs);
    connect(showTimer_, &QTimer::timeout, this, [this] {
        if (status_->text() != pendingText_) status_->setText(pendingText_);
        progress_->setValue(pendingProgress_);
    });
    messages_.on(kMsgStatusText, [this](const Message& m) {
        if (const QString* text = m.payloadAs<QString>()) pendingText_ = *text;
        if (!showTimer_->isActive()) showTimer_->start();
        return 0;
    });
    messages_.on(kMsgProgress, [this](const Message& m) {
        pendingProgress_ = std::clamp(static_cast<int>(m.wParam), 0, 100);
        if (!showTimer_->isActive()) showTimer_->start();
        return 0;
    });
    // What the load had to tell is shown by the window's thread, after the frame has taken the
    // load's end: the worker never waits for a box.
    messages_.on(kMsgLoadTold, [this](const Message&) {
        if (set_) ShowResultsStatusesLater(*set_);
        return 0;
    });
    const std::shared_ptr<WorkerState> state = worker_;
    BeginResultsLoad(set_, this, [state] { return !state->done.load(); });
}

CResultsStatusDlg::~CResultsStatusDlg() {
    worker_->cancelled.store(true);
    if (set_) set_->Cancel();
    const bool joined = EndWindowWorker(
        thread_, *worker_, kStuckWorkerWaitMs,
        [this] {
            worker_->window = nullptr;
            worker_->owner = nullptr;
        },
        QStringLiteral("A results load"));
    // A worker left behind has callbacks that hold only the shared state: they may stay.
    if (joined && set_) {
        set_->SetStatusCallback({});
        set_->SetProgressCallback({});
    }
    EndResultsLoad(this);
}

void CResultsStatusDlg::WorkerState::post(bool toWindow, unsigned message, WPARAM wParam,
                                          LPARAM lParam, const QString* text) {
    std::lock_guard<std::mutex> guard(lock);
    QObject* target = toWindow ? window : owner;
    if (!target) return;
    if (text)
        PostMessage(target, message, wParam, lParam, *text);
    else
        PostMessage(target, message, wParam, lParam);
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
    if (thread_.joinable() || !set_) return;
    status_->clear();
    progress_->setValue(0);
    // The set reports through posted messages: the worker never touches a widget.
    const std::shared_ptr<WorkerState> state = worker_;
    // The reader names every file it reads: a file's name is posted at most every
    // kShowIntervalMs (the steps of the load always), since posting each cost the window more
    // than the reading.
    set_->SetStatusCallback([state, sinceFile = QElapsedTimer()](const QString& text) mutable {
        if (text.endsWith(QLatin1String(".out"))) {
            if (sinceFile.isValid() && !sinceFile.hasExpired(kShowIntervalMs)) return;
            sinceFile.start();
        }
        state->post(true, kMsgStatusText, 0, 0, &text);
    });
    set_->SetProgressCallback(
        [state](int percent) { state->post(true, kMsgProgress, static_cast<WPARAM>(percent)); });
    // The Dta files list follows the folder of one run; the combined folders are not one.
    set_->SetNotifyTarget(job_ == Job::Consensus ? nullptr : owner_);
    thread_ = std::thread(&CResultsStatusDlg::Run, state, job_, set_, resultsFolder_);
}

void CResultsStatusDlg::Run(const std::shared_ptr<WorkerState>& state, Job job, CSearchResults* set,
                            const QString& folder) {
    bool ok = set->Initialize();
    // Initialize clears the set's cancel flag: a Cancel pressed before it must still count.
    if (state->cancelled.load()) set->Cancel();
    unsigned success = 0;
    if (ok && !state->cancelled.load()) {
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
    state->post(true, kMsgLoadTold);
    state->done.store(true);
    if (ok && !state->cancelled.load()) state->post(false, success);
    state->post(false, kMsgResultsLoadEnded);
    state->markReturned();
}

void CResultsStatusDlg::reject() {
    worker_->cancelled.store(true);
    if (set_) set_->Cancel();
    QDialog::reject();  // closes the window; the owner deletes the object on 0x40A1
}

bool CResultsStatusDlg::event(QEvent* e) {
    if (messages_.handleEvent(e)) return true;
    return QDialog::event(e);
}

}  // namespace zar
