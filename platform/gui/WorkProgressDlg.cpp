#include "platform/gui/WorkProgressDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace zar {
namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Whether `watched` is the window or lies in it.
bool IsIn(const QObject* watched, const QWidget* window) {
    if (!window) return false;
    if (watched == static_cast<const QObject*>(window->windowHandle())) return true;
    for (const QObject* o = watched; o; o = o->parent())
        if (o == window) return true;
    return false;
}

// While modal work runs, input that reaches the program anyway (what the window system does not
// hold back, sent or posted to a window) is dropped, but for the work's own window and a box
// shown over it: the program takes Cancel, nothing else.
class InputHold : public QObject {
  public:
    explicit InputHold(QWidget& window) : window_(&window) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type())) return false;
        QWidget* modal = QApplication::activeModalWidget();
        return !IsIn(watched, window_) && !(modal && modal != window_ && IsIn(watched, modal));
    }

  private:
    QPointer<QWidget> window_;
};

}  // namespace

CWorkProgressDlg::CWorkProgressDlg(const QString& title, QWidget* parent)
    : QDialog(parent), CProgressBlock(*this, title), worker_(new CWindowWorker(this)) {
    // The work may report every file it reads: the window shows the latest report at most every
    // kShowIntervalMs instead of laying its text out and painting its bar for each.
    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(kShowIntervalMs);
    connect(showTimer_, &QTimer::timeout, this, &CWorkProgressDlg::showReports);
    connect(worker_, &CWindowWorker::statusChanged, this, [this](const QString& text) {
        pendingText_ = text;
        textPending_ = true;
        if (!showTimer_->isActive()) showTimer_->start();
    });
    connect(worker_, &CWindowWorker::progressChanged, this, [this](int percent) {
        pendingProgress_ = percent;
        if (!showTimer_->isActive()) showTimer_->start();
    });
    connect(worker_, &CWindowWorker::ended, this, [this] {
        showTimer_->stop();
        showReports();
    });
}

CWorkProgressDlg::~CWorkProgressDlg() {
    if (loop_) loop_->quit();
}

void CWorkProgressDlg::showReports() {
    if (textPending_ && status_->text() != pendingText_) status_->setText(pendingText_);
    textPending_ = false;
    if (pendingProgress_ >= 0) progress_->setValue(pendingProgress_);
}

bool CWorkProgressDlg::RunModal(CWindowWorker::Work work, int showAfterMs,
                                AfterCancel afterCancel) {
    afterCancel_ = afterCancel;
    setWindowModality(Qt::ApplicationModal);
    QPointer<CWorkProgressDlg> self(this);
    QEventLoop loop;
    loop_ = &loop;
    connect(worker_, &CWindowWorker::ended, &loop, &QEventLoop::quit);
    // The window going (its parent deleted by a message the loop handled) ends the wait too.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    worker_->Start(std::move(work));
    InputHold hold(*this);

    // The first part: the windows repaint and timers and messages go on, while what the user
    // types or clicks waits for the work's end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer shower;
    shower.setSingleShot(true);
    connect(&shower, &QTimer::timeout, &loop, &QEventLoop::quit);
    shower.start(std::max(showAfterMs, 0));
    if (!worker_->HasEnded()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    if (!self) return false;
    // A longer work: the window with the progress and Cancel, the only one that takes input.
    if (!worker_->HasEnded() && !(worker_->IsCancelled() && afterCancel_ == AfterCancel::LetGo)) {
        showReports();
        show();
        loop.exec();
        if (!self) return false;
    }
    loop_ = nullptr;
    hide();
    return !worker_->IsCancelled();
}

void CWorkProgressDlg::reject() {
    worker_->Cancel();
    if (loop_ && afterCancel_ == AfterCancel::WaitEnd && !worker_->HasEnded()) {
        // Still modal until the work has stopped: the program takes nothing meanwhile.
        cancel_->setEnabled(false);
        status_->setText(QStringLiteral("Cancelling..."));
        textPending_ = false;
        return;
    }
    if (loop_) loop_->quit();
    QDialog::reject();
}

}  // namespace zar
