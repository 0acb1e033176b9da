#include "app/RunOpenDlg.h"

#include "platform/controls/StatusWindow.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace zar {
namespace {

// The worker's reports to its window.
constexpr unsigned kMsgProgress = WM_USER + 1;  // wParam percent
constexpr unsigned kMsgEnded = WM_USER + 2;     // the reader waits in the worker's state

}  // namespace

CRunOpenDlg::CRunOpenDlg(const QString& path, QWidget* parent)
    : QDialog(parent), worker_(std::make_shared<WorkerState>()) {
    worker_->window = this;
    const StatusWindowParts parts = BuildStatusWindow(*this, QStringLiteral("Opening Raw File"));
    status_ = parts.status;
    progress_ = parts.progress;
    cancel_ = parts.cancel;
    status_->setText(QStringLiteral("Reading %1").arg(FileNameOf(path)));
    // While it shows, the run being read is the only thing the user can act on.
    setWindowModality(Qt::ApplicationModal);
    messages_.on(kMsgProgress, [this](const Message& m) {
        progress_->setValue(std::clamp(static_cast<int>(m.wParam), 0, 100));
        return 0;
    });
    messages_.on(kMsgEnded, [this](const Message&) {
        ended_ = true;
        if (loop_) loop_->quit();
        return 0;
    });
}

CRunOpenDlg::~CRunOpenDlg() {
    EndWindowWorker(
        thread_, *worker_, kStuckWorkerWaitMs, [this] { worker_->window = nullptr; },
        QStringLiteral("A run's open"));
}

void CRunOpenDlg::WorkerState::post(unsigned message, WPARAM wParam) {
    std::lock_guard<std::mutex> guard(lock);
    if (window) PostMessage(window, message, wParam, 0);
}

void CRunOpenDlg::Run(const std::shared_ptr<WorkerState>& state, const QString& path,
                      RawOpenOptions options) {
    // The window's flag stops the reading; the reader tells its progress as it reads.
    options.cancel = &state->cancelled;
    options.progress = [state](int percent) {
        state->post(kMsgProgress, static_cast<WPARAM>(percent));
    };
    auto reader = std::make_unique<VRawfile>();
    reader->open(path, options);
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->reader = std::move(reader);
    }
    state->post(kMsgEnded);
    state->markReturned();
}

namespace {
int gShowAfterMs = -1;
}  // namespace

int CRunOpenDlg::ShowAfterMs() {
    return gShowAfterMs < 0 ? kShowAfterMs : gShowAfterMs;
}

void CRunOpenDlg::SetShowAfterMs(int ms) {
    gShowAfterMs = ms;
}

std::unique_ptr<VRawfile> CRunOpenDlg::Open(const QString& path, RawOpenOptions options,
                                            QWidget* parent) {
    CRunOpenDlg dialog(path, parent);
    return dialog.wait(path, std::move(options));
}

std::unique_ptr<VRawfile> CRunOpenDlg::wait(const QString& path, RawOpenOptions options) {
    thread_ = std::thread(&CRunOpenDlg::Run, worker_, path, std::move(options));
    QEventLoop loop;
    loop_ = &loop;
    // The first part: the windows repaint and timers and messages go on, while what the user
    // types or clicks waits for the open to end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer shower;
    shower.setSingleShot(true);
    connect(&shower, &QTimer::timeout, &loop, &QEventLoop::quit);
    shower.start(ShowAfterMs());
    if (!ended_) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    // A longer open: the window with the progress and Cancel, which takes the user's input.
    if (!ended_ && !worker_->cancelled.load()) {
        show();
        loop.exec();
    }
    loop_ = nullptr;
    hide();
    if (worker_->cancelled.load()) return nullptr;
    std::lock_guard<std::mutex> guard(worker_->lock);
    return std::move(worker_->reader);
}

void CRunOpenDlg::reject() {
    worker_->cancelled.store(true);
    // The open ends without waiting for the worker, which stops soon and is let go.
    if (loop_) loop_->quit();
    QDialog::reject();
}

bool CRunOpenDlg::event(QEvent* e) {
    if (messages_.handleEvent(e)) return true;
    return QDialog::event(e);
}

}  // namespace zar
