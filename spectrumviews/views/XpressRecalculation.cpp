/*
 * Runs an XPRESS ratio recalculation on a worker and shows it as a label, a progress bar and a
 * Cancel button inside the status bar. Of finds the status bar's instance by object name or
 * creates it. Start checks CanStart, builds a job from the document's search results and settings,
 * shows the widget and starts the progress timer. The worker's result arrives through the
 * receiver, and takeResult writes the ratios back and posts kMsgXpressUpdated to the main window.
 * A static Current pointer serves IsRunning, and an optional hit observer can cancel the pass on
 * any hit.
 */
#include "spectrumviews/views/XpressRecalculation.h"

#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/LoadingResults.h"
#include "frame/ResultsFormView.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"
#include "platform/messages/Messages.h"
#include "platform/messages/WindowWorker.h"
#include "spectrumviews/XpressQuant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace zar {

namespace {

// The worker's result, posted to the recalculation's own receiver.
constexpr unsigned kMsgRecalculationDone = WM_USER + 0x301;

// Of uses this object name to find an instance already among the status bar's children.
const char* const kObjectName = "XpressRecalculation";

// A function-local static that holds the instance IsRunning asks about, or null.
CXpressRecalculation*& Current() {
    static CXpressRecalculation* current = nullptr;
    return current;
}

// Set through SetHitObserver and copied into each job Start builds. An empty observer adds no
// per-hit callback.
CXpressRecalculation::HitObserver& Observer() {
    static CXpressRecalculation::HitObserver observer;
    return observer;
}

}  // namespace

void CXpressRecalculation::SetHitObserver(HitObserver observer) {
    Observer() = std::move(observer);
}

CXpressRecalculation& CXpressRecalculation::Of(CFrameServices& frame) {
    QStatusBar* bar = frame.StatusBar();
    // Reusing the found child keeps a single widget, and so a single worker, per status bar.
    if (auto* existing = bar->findChild<CXpressRecalculation*>(QLatin1String(kObjectName)))
        return *existing;
    // The new widget is parented to the status bar, which owns it.
    return *new CXpressRecalculation(*bar, frame.Window());
}

bool CXpressRecalculation::IsRunning() {
    // True from a successful Start until takeResult clears busy_.
    return Current() && Current()->busy_;
}

bool CXpressRecalculation::CanStart(const CZarDoc& doc) {
    if (IsRunning()) {
        // Each refusal shows an information box and returns false, so a caller only has to stop.
        ZarMessageBox(QStringLiteral("The XPRESS ratios are already being recalculated.\n"
                                     "Wait until the recalculation ends, or cancel it in the "
                                     "status bar."),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (IsResultsLoading(doc.GetSorvexResults())) {
        ZarMessageBox(QStringLiteral("The XPRESS ratios cannot be recalculated while the search "
                                     "results are being read."),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

CXpressRecalculation::CXpressRecalculation(QStatusBar& bar, QWidget* window)
    : QWidget(&bar),
      bar_(bar),
      window_(window),
      text_(new QLabel(QStringLiteral("Calculating Xpress ratios..."), this)),
      progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      timer_(new QTimer(this)),
      receiver_(new MessageReceiver(this)) {
    setObjectName(QLatin1String(kObjectName));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    layout->addWidget(progress_);
    layout->addWidget(cancel_);
    progress_->setRange(0, 100);
    progress_->setFixedWidth(160);
    cancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cancel_->setToolTip(QStringLiteral("Stop recalculating the XPRESS ratios"));
    bar.addPermanentWidget(this);
    // The widget is added permanently but stays hidden until Start shows it.
    hide();
    connect(cancel_, &QPushButton::clicked, this, &CXpressRecalculation::Cancel);
    timer_->setInterval(kProgressIntervalMs);
    connect(timer_, &QTimer::timeout, this, &CXpressRecalculation::showProgress);
    receiver_->messageMap().on(kMsgRecalculationDone, [this](const Message& m) -> LRESULT {
        // A message whose payload is not an XpressJobResult is ignored; the handler returns 0
        // either way.
        if (const auto* result = m.payloadAs<XpressJobResult>()) takeResult(*result);
        return 0;
    });
    // The pass's end comes after its result was taken.
    connect(&worker_.Worker(), &CWindowWorker::ended, this, [this] {
        // workEnded is emitted only if IsWorking is false when the worker reports its end.
        if (!IsWorking()) emit workEnded();
    });
    // The first instance becomes current; after that, Start makes the instance that started last
    // current.
    if (!Current()) Current() = this;
}

CXpressRecalculation::~CXpressRecalculation() {
    // Cancelling and then waiting stops any running pass before this widget and its receiver are
    // destroyed.
    worker_.Cancel();
    worker_.Wait();
    if (Current() == this) Current() = nullptr;
}

bool CXpressRecalculation::Start(CZarDoc& doc) {
    if (!CanStart(doc)) return false;
    CSorvexResults* set = doc.GetSorvexResults();
    if (!set) return false;
    XpressJob job = MakeRatioPassJob(*set, doc.GetXpressSettings(), receiver_);
    // This message id routes the worker's result to this instance's receiver and its takeResult
    // handler.
    job.message = kMsgRecalculationDone;
    if (HitObserver observer = Observer()) {
        job.onHit = [this, observer](int processed, int count) {
            // The observer gets the processed and total hit counts; returning false cancels the
            // pass.
            if (!observer(processed, count)) worker_.Cancel();
        };
    }
    // A refused start leaves the widget hidden and not busy.
    if (!worker_.Start(std::move(job))) return false;
    Current() = this;
    busy_ = true;
    progress_->setValue(0);
    cancel_->setEnabled(true);
    show();
    timer_->start();
    return true;
}

void CXpressRecalculation::Cancel() {
    if (!busy_) return;
    worker_.Cancel();
    cancel_->setEnabled(false);
}

void CXpressRecalculation::showProgress() {
    // Runs every kProgressIntervalMs. The label shows the reading text while the worker reads the
    // run.
    text_->setText(worker_.ReadingRun() ? QStringLiteral("Reading the run...")
                                        : QStringLiteral("Calculating Xpress ratios..."));
    progress_->setValue(worker_.Progress());
}

void CXpressRecalculation::takeResult(const XpressJobResult& result) {
    // Wait is called before the timer stops and busy_ is cleared.
    worker_.Wait();
    timer_->stop();
    busy_ = false;
    hide();
    CZarDoc* doc = CZarDoc::GetDoc();
    CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    // Ratios already computed stay when the pass was cancelled; the others keep their values.
    if (set && !IsResultsLoading(set)) {
        const int written = ApplyXpressResult(result, *set);
        LogLine(QStringLiteral("XPRESS ratios recalculated for %1 of %2 hits%3")
                    .arg(written)
                    .arg(result.hits.size())
                    .arg(result.cancelled ? QStringLiteral(" (cancelled)") : QString()));
    }
    // "Finished!" appears only for a pass that ran to its end and opened the run; the status text
    // is shown in every case.
    if (result.finished && result.opened)
        bar_.showMessage(QStringLiteral("Finished!"), kFinishedMessageMs);
    ShowStatus(result.status);
    // The summary table shows the new ratios.
    PostMessage(window_, kMsgXpressUpdated, 0, 0);
}

}  // namespace zar
