/*
 * Runs a Pepmap job on a worker thread and turns its progress reports into posted messages.
 * RoutePepmapWorkerMessages installs the receiving handlers on the progress window. The worker
 * owns its request and spectrum source. The final result travels as a shared-pointer payload.
 */
#include "databases/PepmapWorker.h"

namespace zar {
namespace {

// Hands everything the run reports to the progress window's thread.
class PostingProgress : public PepmapProgress {
  public:
    explicit PostingProgress(QObject* window) : window_(window) {}
    void setStatusText(const QString& text) override {
        PostMessage(window_, kPepmapStatusTextMessage, 0, 0, text);
    }
    void setProgress(int position) override {
        PostMessage(window_, kPepmapProgressMessage, static_cast<WPARAM>(position), 0);
    }
    // Posted for the window to show: a box waiting on the user-interface thread while that
    // thread waits for this worker would hang both.
    void showMessage(const QString& text) override {
        PostMessage(window_, PepmapTellUserMessage(), 0, 0, Status::Failed(text));
    }

  private:
    QObject* window_;
};

}  // namespace

unsigned PepmapTellUserMessage() {
    // The function-local static registers the message once; every later call, from any thread,
    // returns the same number.
    static const unsigned number = RegisterWindowMessage(QStringLiteral("ZAR_PEPMAP_TELL_USER"));
    return number;
}

CPepmapWorker::CPepmapWorker(PepmapRunRequest request, std::unique_ptr<PepmapSpectrumSource> source,
                             QObject* progressWindow)
    : request_(std::move(request)), source_(std::move(source)), window_(progressWindow) {}

CPepmapWorker::~CPepmapWorker() {
    // Cancel comes before Wait so that the destructor does not block for a whole run.
    Cancel();
    Wait();
}

void CPepmapWorker::Start() {
    if (worker_.IsStarted()) return;
    PepmapTellUserMessage();  // registered before the thread needs it
    worker_.Start([this](WorkerTask& task) { run(task.CancelFlag()); });
}

void CPepmapWorker::run(const PepmapCancelFlag& cancel) {
    PostingProgress progress(window_);
    if (source_) {
        std::optional<PepmapRunResult> result = RunPepmapJob(request_, *source_, cancel, progress);
        // A cancel that arrives as the run returns still posts nothing, so an abandoned result
        // never reaches the engine.
        if (result && !cancel)
            PostMessage(window_, kMsgPepmapChanged, 0, 0,
                        std::make_shared<PepmapRunResult>(std::move(*result)));
    }
}

void RoutePepmapWorkerMessages(MessageMap& map, CPepmapEngine& engine, QObject* mainWindow,
                               PepmapStatusCallbacks callbacks) {
    map.on(kPepmapStatusTextMessage, [cb = callbacks.setStatusText](const Message& m) {
        // Messages with a missing or mistyped payload, or with no callback set, are dropped.
        if (const QString* text = m.payloadAs<QString>(); text && cb) cb(*text);
        return LRESULT(0);
    });
    map.on(kPepmapProgressMessage, [cb = callbacks.setProgress](const Message& m) {
        if (cb) cb(static_cast<int>(m.wParam));
        return LRESULT(0);
    });
    map.on(PepmapTellUserMessage(), [cb = callbacks.tell](const Message& m) {
        if (const Status* status = m.payloadAs<Status>(); status && cb) cb(*status);
        return LRESULT(0);
    });
    map.on(kMsgPepmapChanged, [&engine, mainWindow](const Message& m) {
        if (const PepmapRunResultPtr* result = m.payloadAs<PepmapRunResultPtr>();
            result && *result) {
            // The engine takes the new list before the main window is told, so the main window's
            // handler reads the updated list.
            engine.AdoptRunResult(std::move(**result));
            PostMessage(mainWindow, kMsgPepmapChanged, 0, 0);
        }
        return LRESULT(0);
    });
}

}  // namespace zar
