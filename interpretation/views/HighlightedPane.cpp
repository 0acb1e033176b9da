/*
 * Draws a pane's marking frame and keeps it in step with the main window's active view. Each focus
 * change in the application compares the pane's active state with the state it last painted, and
 * repaints only when the two differ; paintEvent records the state it draws.
 */
#include "interpretation/views/HighlightedPane.h"

#include "frame/FrameServices.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace zar {

void DrawHighlightFrame(bool on, QWidget* window, QPainter& painter) {
    const QColor colour = on ? QColor(Qt::yellow) : window->palette().color(QPalette::Button);
    const QRect r = window->rect();
    const int w = CHighlightedPane::kFrameInset;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
    // QRect::bottom() is inclusive, so a 100-pixel-high pane has bottom 99 and the strip covers
    // rows 98 and 99; the right strip is placed the same way.
    painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
    painter.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
    painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
}

CHighlightedPane::CHighlightedPane(QWidget* parent) : CZarViewWidget(parent) {
    // The main window changes its active view as the focus moves (it listens first).
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // Repaints only when the state differs from the one last painted, so most focus changes
        // cost nothing.
        if (IsActivePane() != shownActive_) update();
    });
}

bool CHighlightedPane::IsActivePane() const {
    const CFrameServices* frame = CFrameServices::Get();
    return frame && frame->ActiveView() == this;
}

void CHighlightedPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    shownActive_ = IsActivePane();
    DrawHighlightFrame(shownActive_, this, painter);
}

}  // namespace zar
