/*
 * Holds the current main window in a file-level pointer set through the protected SetCurrent, and
 * sends posted messages and status text to that window's own widget and status bar.
 */
#include "frame/FrameServices.h"

#include <QStatusBar>

namespace zar {
namespace {
CFrameServices* gFrame = nullptr;
}

CFrameServices* CFrameServices::Get() {
    return gFrame;
}

QWidget* CFrameServices::MainWindow() {
    return gFrame ? gFrame->Window() : nullptr;
}

void CFrameServices::SetCurrent(CFrameServices* frame) {
    gFrame = frame;
}

QObject* CFrameServices::MessageTarget() {
    return Window();
}

void CFrameServices::SetStatusText(const QString& text) {
    if (QStatusBar* bar = StatusBar()) bar->showMessage(text);
}

}  // namespace zar
