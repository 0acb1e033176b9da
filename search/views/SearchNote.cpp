#include "search/views/SearchNote.h"

#include "frame/FrameServices.h"

#include <QStatusBar>

#include <utility>

namespace zar {

namespace {

// The note the status bar was given last, to be cleared only while it is shown.
QString& ShownNote() {
    static QString note;
    return note;
}

}  // namespace

void ShowSearchNote(const QString& text) {
    CFrameServices* frame = CFrameServices::Get();
    if (!frame) return;
    frame->SetStatusText(text);
    ShownNote() = text;
}

void ClearSearchNote() {
    const QString note = std::exchange(ShownNote(), QString());
    CFrameServices* frame = CFrameServices::Get();
    QStatusBar* bar = frame ? frame->StatusBar() : nullptr;
    if (bar && !note.isEmpty() && bar->currentMessage() == note) bar->clearMessage();
}

}  // namespace zar
