#include "databases/views/PepmapStatusDlg.h"

#include "databases/PepmapRawFileSource.h"
#include "databases/PepmapWorker.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "platform/core/Status.h"

namespace zar {

CPepmapStatusDlg::CPepmapStatusDlg(QWidget* parent)
    : QDialog(parent), CProgressBlock(*this, QStringLiteral("Pepmap Status")) {}

CPepmapStatusDlg::~CPepmapStatusDlg() {
    cancelled_ = true;
    worker_.reset();  // cancels the run and waits for its thread
}

bool CPepmapStatusDlg::IsRunFinished() const {
    return worker_ && worker_->IsFinished();
}

void CPepmapStatusDlg::Create() {
    show();
    if (worker_) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    CPepmapEngine* engine = doc ? doc->GetPepmapEngine() : nullptr;
    if (!engine) return;
    ResetProgress();
    cancelled_ = false;
    RoutePepmapWorkerMessages(messages_, *engine, CFrameServices::MainWindow(),
                              {[this](const QString& text) { ShowStatusText(text); },
                               [this](int position) { ShowProgress(position); },
                               [](const Status& told) { ShowStatus(told); }});
    // The worker reads the run through a reader of its own and works on copies of the sequence
    // and the engine's options; the engine's list is replaced only on this thread.
    worker_ = std::make_unique<CPepmapWorker>(
        engine->MakeRunRequest(doc->GetSequence(), doc->GetRawFilePath()),
        std::make_unique<PepmapRawFileSource>(), this);
    worker_->Start();
}

void CPepmapStatusDlg::reject() {
    cancelled_ = true;
    if (worker_) worker_->Cancel();
    QDialog::reject();
}

bool CPepmapStatusDlg::event(QEvent* e) {
    if (e->type() == MessageEvent::eventType() &&
        static_cast<MessageEvent*>(e)->message() == kMsgPepmapChanged) {
        // A run finished just before Cancel still leaves the engine's list alone.
        if (cancelled_) return true;
        handedOver_ = true;
    }
    if (messages_.handleEvent(e)) return true;
    return QDialog::event(e);
}

}  // namespace zar
