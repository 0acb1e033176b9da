/*
 * Hosts a plotting-server control in a Qt widget. CreateControl makes the COM object by ProgID,
 * asks it for IControlWindow and has it create a child window that resizeEvent keeps filling this
 * widget; DestroyControl undoes all of it and runs before every creation and in the destructor.
 * Event handlers are collected in a sink that is connected to the control once it exists. A failed
 * creation is put into words and logged every time, but shown in a message box only until the
 * shared flag is set, which ResetCreateFailureNotice clears.
 */
#include "frame/plotwrappers/PlotControlWnd.h"

#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"

#include <QResizeEvent>

namespace zar {
namespace {

// A function-local static, so the flag is shared by every host and made on first use.
bool& failureNoticeGiven() {
    static bool given = false;
    return given;
}

}  // namespace

QString CPlotControlWnd::CreateFailureText(const QString& progId, HRESULT result) {
    QString why;
    CLSID clsid;
    // Both results mean the ProgID has no usable registration; the CLSID is looked up only for the
    // missing-library case, so the message can name the library's path.
    if (result == CO_E_CLASSSTRING || result == REGDB_E_CLASSNOTREG) {
        why = QStringLiteral("The plotting server is not registered for this user.");
    } else if (result == CO_E_DLLNOTFOUND && SUCCEEDED(CLSIDFromProgID(progId, &clsid))) {
        why = QStringLiteral("The plotting server library \"%1\" could not be loaded.")
                  .arg(InprocServerPath(clsid));
    } else {
        why = HResultText(result);
    }
    return QStringLiteral(
               "The plots cannot be shown: the plotting control \"%1\" could not be "
               "created.\n\n%2")
        .arg(progId, why);
}

void CPlotControlWnd::ResetCreateFailureNotice() {
    failureNoticeGiven() = false;
}

CPlotControlWnd::CPlotControlWnd(QWidget* parent) : QWidget(parent) {}

CPlotControlWnd::~CPlotControlWnd() {
    DestroyControl();
}

bool CPlotControlWnd::CreateControl(const QString& progId, QWidget* parent, const QRect& rect,
                                    int id, bool visible) {
    // Any earlier control, its window and its event sink are released first, so a host holds at
    // most one control.
    DestroyControl();
    if (parent && parentWidget() != parent) setParent(parent);
    setGeometry(rect);
    id_ = id;
    // Reads createResult_ when it runs, so the text describes whichever step failed last.
    const auto failed = [&] {
        const QString text = CreateFailureText(progId, createResult_);
        LogLine(text);
        if (!failureNoticeGiven()) {
            failureNoticeGiven() = true;
            ZarMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    };
    ComPtr<IUnknown> unknown;
    createResult_ = CreateInstanceByProgID(progId, IID_IUnknown, unknown.put());
    if (FAILED(createResult_)) return failed();
    ComPtr<IControlWindow> site;
    createResult_ = unknown->QueryInterface(IID_IControlWindow, site.put());
    if (FAILED(createResult_)) return failed();
    QWidget* window = nullptr;
    createResult_ = site->CreateControlWindow(this, &window);
    if (FAILED(createResult_) || !window) {
        // A success that returns no window still counts as a failure, recorded as E_FAIL so the
        // message has a reason to give.
        if (SUCCEEDED(createResult_)) createResult_ = E_FAIL;
        return failed();
    }
    // The object and window are kept only after every step succeeded, so HasControl stays false
    // after any failure.
    unknown_ = std::move(unknown);
    window_ = window;
    window_->setGeometry(0, 0, width(), height());
    window_->show();
    setVisible(visible);
    return true;
}

void CPlotControlWnd::DestroyControl() {
    // The sink is disconnected and dropped before the object it listens to is released.
    connection_.disconnect();
    sink_.reset();
    // The window is ours (a child); the control forgets it when it goes.
    delete window_;
    window_ = nullptr;
    unknown_.reset();
}

void CPlotControlWnd::OnEvent(DISPID id, EventSink::Handler handler) {
    // A handler registered while no control exists is only stored, and CreateControl drops the
    // sink through DestroyControl, so handlers must be registered after a successful creation to
    // be connected.
    if (!sink_) sink_ = EventSink::Create(EventInterface());
    sink_->on(id, std::move(handler));
    if (!connection_.isConnected() && unknown_)
        connection_.connect(unknown_.get(), EventInterface(), sink_.get());
}

void CPlotControlWnd::RedrawControl() {
    update();
    if (window_) window_->update();
}

void CPlotControlWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the control's window filling the host at every size.
    if (window_) window_->setGeometry(0, 0, width(), height());
}

}  // namespace zar
