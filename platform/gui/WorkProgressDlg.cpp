#include "platform/gui/WorkProgressDlg.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Input the user means as a request (not the release that ends one): it brings the work's
// window forward.
bool IsRequest(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Close:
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

// A key the user typed, as the window system handed it over.
struct HeldKey {
    QPointer<QWindow> window;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 nativeScanCode;
    quint32 nativeVirtualKey;
    quint32 nativeModifiers;
    QString text;
    bool autoRepeat;
    ushort count;
    ulong timestamp;
};

// While modal work runs, the program's event loop goes on as usual (windows repaint, the pointer
// moves, the work's window answers), and the user's input to any other window is refused here,
// but for a box shown over the work's window: the program takes Cancel, nothing else. A refused
// request, and the user closing a window, bring the work's window forward (shown at once when it
// was still waiting to show), so that the user sees why nothing else answers and where Cancel is.
// What the user types before the work's window shows (nothing tells him yet that the program is
// busy) is kept instead, as the window system hands it over, and handed over again in its order
// once the work has ended, as to a program that was busy: a key typed right after the command
// that started the work reaches the window that has the keyboard then.
class InputHold : public QObject {
  public:
    InputHold(QWidget& window, std::function<void()> bringForward)
        : window_(&window), bringForward_(std::move(bringForward)) {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

    // The keys kept, in the order they were typed; none are kept after this.
    std::vector<HeldKey> TakeKeys() {
        holding_ = false;
        return std::exchange(keys_, {});
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool closing = event->type() == QEvent::Close && event->spontaneous();
        if (!closing && !IsUserInput(event->type())) return false;
        QWidget* modal = QApplication::activeModalWidget();
        if (IsIn(watched, window_) || (modal && modal != window_ && IsIn(watched, modal)))
            return false;
        if (keep(watched, event)) return true;
        if (IsRequest(event->type()) && bringForward_) bringForward_();
        event->ignore();  // a window asked to close stays
        return true;
    }

  private:
    // Keeps a key the window system hands a window before the work's window shows. Its check
    // for a shortcut is answered as taken by the window, so that the key itself comes (to be
    // kept) and its shortcut is looked for when it is handed over again. A key's release is kept
    // with its press only.
    bool keep(QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (!holding_ || !event->spontaneous() || (window_ && window_->isVisible()) ||
            (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
             type != QEvent::ShortcutOverride))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        if (!watched->isWindowType()) return false;
        if (type == QEvent::KeyRelease &&
            std::find(pressed_.begin(), pressed_.end(), key->key()) == pressed_.end())
            return false;
        if (type == QEvent::KeyPress) pressed_.push_back(key->key());
        keys_.push_back({static_cast<QWindow*>(watched), type, key->key(), key->modifiers(),
                         key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers(),
                         key->text(), key->isAutoRepeat(), static_cast<ushort>(key->count()),
                         static_cast<ulong>(key->timestamp())});
        return true;
    }

    QPointer<QWidget> window_;
    std::function<void()> bringForward_;
    bool holding_ = true;
    std::vector<HeldKey> keys_;
    std::vector<int> pressed_;
};

// Hands the kept keys over again, behind whatever the window system has handed over already,
// to the window each was typed to (or, when that window has gone, the one that has the keyboard
// then), shortcuts looked for as for any key typed.
void HandOver(const std::vector<HeldKey>& keys) {
    for (const HeldKey& k : keys)
        QWindowSystemInterface::handleExtendedKeyEvent(
            k.window.data(), k.timestamp, k.type, k.key, k.modifiers, k.nativeScanCode,
            k.nativeVirtualKey, k.nativeModifiers, k.text, k.autoRepeat, k.count);
}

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
    if (pendingProgress_ >= 0 && pendingProgress_ != progress_->value()) {
        // The bar paints with the rest of the window when the event loop comes to it: left to
        // itself it paints at once whenever its value moves far enough, and each such painting
        // waits for the window system to take the last one, and for the threads that help paint
        // it, on a machine that may have no processor free for them.
        progress_->setUpdatesEnabled(false);
        progress_->setValue(pendingProgress_);
        progress_->setUpdatesEnabled(true);
    }
}

bool CWorkProgressDlg::RunModal(CWindowWorker::Work work, int showAfterMs,
                                AfterCancel afterCancel) {
    afterCancel_ = afterCancel;
    // Not modal to the window system: it would drop what the user sent to the other windows
    // before this one showed, and whatever the pointer does over them. InputHold refuses that
    // input itself, while the loop below goes on as any other.
    setWindowModality(Qt::NonModal);
    QPointer<CWorkProgressDlg> self(this);
    QEventLoop loop;
    loop_ = &loop;
    connect(worker_, &CWindowWorker::ended, &loop, &QEventLoop::quit);
    // The window going (its parent deleted by a message the loop handled) ends the wait too.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    worker_->Start(std::move(work));
    // Until the window shows (quick work shows none), the pointer says that the program is busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    std::vector<HeldKey> typed;
    {
        InputHold hold(*this, [this] { BringForward(); });
        QTimer shower;
        shower.setSingleShot(true);
        connect(&shower, &QTimer::timeout, this, &CWorkProgressDlg::BringForward);
        shower.start(std::max(showAfterMs, 0));
        if (!worker_->HasEnded()) loop.exec();
        typed = hold.TakeKeys();
    }
    // What the user typed meanwhile reaches the program now, whatever became of this window.
    HandOver(typed);
    if (!self) return false;
    loop_ = nullptr;
    if (waitCursor_) QApplication::restoreOverrideCursor();
    waitCursor_ = false;
    hide();
    return !worker_->IsCancelled();
}

void CWorkProgressDlg::BringForward() {
    if (!loop_ || worker_->HasEnded() ||
        (worker_->IsCancelled() && afterCancel_ == AfterCancel::LetGo))
        return;
    if (!isVisible()) {
        if (waitCursor_) QApplication::restoreOverrideCursor();
        waitCursor_ = false;
        showReports();
        show();
    }
    raise();
    activateWindow();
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
