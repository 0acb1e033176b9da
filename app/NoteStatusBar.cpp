/*
 * A status bar that wraps its current message over several lines and sets its own minimum height
 * to fit it. Each message change copies the whole text into the tool tip, refits the height and
 * repaints. A resize refits only when the width differs from the one last fitted. MessageRect
 * gives the space left of the visible child widgets, and Fit uses it to measure while paintEvent
 * uses it to draw, so the two agree on where the text wraps.
 */
#include "app/NoteStatusBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zar {

namespace {

constexpr int kMargin = 4;

constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

CNoteStatusBar::CNoteStatusBar(QWidget* parent) : QStatusBar(parent) {
    // The tool tip keeps the whole message, so text cut off at kMostLines lines can still be read
    // there.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        setToolTip(text);
        Fit();
        update();
    });
}

QRect CNoteStatusBar::MessageRect() const {
    int right = width() - kMargin;
    // The size grip and the widgets a view puts on the bar (a progress bar) keep their place.
    for (const QObject* child : children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisible() && !widget->isWindow())
            right = std::min(right, widget->geometry().left() - kMargin);
    }
    // std::max keeps the right edge at kMargin or beyond, so a bar crowded by children yields a
    // rect of zero width rather than an inverted one.
    return QRect(QPoint(kMargin, 0), QPoint(std::max(kMargin, right), height() - 1));
}

void CNoteStatusBar::Fit() {
    const QString text = currentMessage();
    const QFontMetrics metrics(font());
    const int oneLine = metrics.height();
    int lines = 1;
    if (!text.isEmpty()) {
        // The box is 1000 lines tall so that only the width limits boundingRect, which then
        // reports the full wrapped height.
        const QRect room(0, 0, MessageRect().width(), oneLine * 1000);
        const int needed = metrics.boundingRect(room, kWrapFlags, text).height();
        // Rounds up to whole lines: needed 40 with oneLine 16 gives (40 + 15) / 16 = 3 lines, then
        // clamped to 1..kMostLines. An empty message keeps one line.
        lines = std::clamp((needed + oneLine - 1) / oneLine, 1, kMostLines);
    }
    fittedWidth_ = width();
    // Three lines of 16 px give 3 * 16 + 2 * 4 = 56 px.
    const int height = lines * oneLine + 2 * kMargin;
    // Setting the height only when it changes avoids a relayout for every message of the same
    // height.
    if (minimumHeight() != height) setMinimumHeight(height);
}

void CNoteStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The needed height depends only on the width, so a change of height alone does not refit.
    // fittedWidth_ starts at -1, so the first resize always fits.
    if (event->size().width() != fittedWidth_) Fit();
}

void CNoteStatusBar::paintEvent(QPaintEvent* event) {
    const QString text = currentMessage();
    if (text.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // The bar's own painting elides a message to one line; this one wraps it.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    painter.setPen(palette().windowText().color());
    const QRect room = MessageRect();
    const QFontMetrics metrics(font());
    const int most = kMostLines * metrics.height();
    // The measuring box is twice the tallest allowed, so text that overflows shows up as a height
    // greater than the room.
    if (metrics.boundingRect(QRect(0, 0, room.width(), most * 2), kWrapFlags, text).height() <=
        room.height()) {
        painter.drawText(room, kWrapFlags, text);
        return;
    }
    // Longer than the bar may grow: as much as fits, the rest in the tool tip.
    const QString shown =
        metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                           Qt::ElideRight, room.width() * kMostLines);
    // Newlines become spaces and the text is elided to kMostLines widths of the room, so the
    // wrapped result takes about kMostLines lines.
    painter.drawText(room, kWrapFlags, shown);
}

}  // namespace zar
