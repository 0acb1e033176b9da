/*
 * Draws a horizontal strip of labelled boxes, one per segment, placed between the low and high
 * ends of a value range. Callers set the count first (which resets every segment), then the range,
 * then each segment by index. Painting maps each segment's start and end linearly onto the widget
 * width. SetSegmentCount, SetRange and SetSegment do not call update, so their changes appear at
 * the next repaint; only Initialize requests one.
 */
#include "spectrumviews/views/SegmentCtrl.h"

#include <QPainter>

namespace zar {

CSegmentCtrl::CSegmentCtrl(QWidget* parent)
    : QWidget(parent), background_(palette().color(QPalette::Button)), boxes_(255, 255, 128) {}

void CSegmentCtrl::Initialize(QColor background, QColor boxes, double boxHeightPercent) {
    background_ = background;
    boxes_ = boxes;
    boxHeight_ = boxHeightPercent;
    update();
}

void CSegmentCtrl::SetSegmentCount(int count) {
    // A negative count becomes zero, and every slot is reset to a default Segment, so segments set
    // earlier are lost.
    segments_.assign(static_cast<std::size_t>(std::max(0, count)), Segment());
}

void CSegmentCtrl::SetRange(double low, double high) {
    low_ = low;
    high_ = high;
}

// The second argument is ignored. A number outside 0 to count-1 is dropped silently.
void CSegmentCtrl::SetSegment(int number, int, double start, double end, const QString& text) {
    if (number < 0 || number >= static_cast<int>(segments_.size())) return;
    segments_[number] = {number, start, end, text};
}

void CSegmentCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    const double span = high_ - low_;
    // An empty or reversed range paints the background alone.
    if (span <= 0.0) return;
    // The height percentage is clamped to 10–100. For example, a 40 px widget at 50 % gives h = 20
    // and top = 10, which centres the boxes vertically.
    const int h =
        std::max(1, static_cast<int>(height() * std::clamp(boxHeight_, 10.0, 100.0) / 100.0));
    const int top = (height() - h) / 2;
    for (const Segment& s : segments_) {
        // For example, with low 0, high 100 and width 200, a segment from 25 to 50 gets x0 = 50
        // and x1 = 100.
        const int x0 = static_cast<int>((s.start - low_) / span * width());
        const int x1 = static_cast<int>((s.end - low_) / span * width());
        // Each box is at least 1 px wide, so a zero-length or reversed segment still shows. The
        // height of h - 1 keeps the outline drawn by drawRect inside the widget.
        const QRect box(x0, top, std::max(1, x1 - x0), h - 1);
        p.fillRect(box, boxes_);
        p.setPen(Qt::black);
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, s.text);
    }
}

}  // namespace zar
