/*
 * Keeps the magnified X ranges as a list sorted by start with no overlaps, and draws a labelled
 * bracket over each one. AddRange first removes whatever the new range covers, inserts it in
 * order, and joins touching neighbours that share a factor. GetFactorAt walks a shared cursor
 * forward and FactorAt scans the list; both return 1.0 outside every range. Every edit rewinds the
 * cursor because erasing can invalidate it. DrawImpl maps each range onto the axis set by
 * SetAxisRange and needs a font.
 */
#include "plot/elements/ZoomFactorLabel.h"

#include "platform/core/Numbers.h"

#include <cmath>

namespace zar::plot {

void CZoomFactorLabel::RemoveRange(double a, double b) {
    // Because the list is sorted, the walk stops at the first range that starts at or after b.
    for (auto it = ranges_.begin(); it != ranges_.end() && it->start < b;) {
        if (it->end > a) {
            // A range starting inside the removed span keeps only its part after b. For example,
            // removing 2..6 from 3..5 leaves start 6 past end 5, so the range is erased.
            if (it->start >= a) {
                it->start = b;
                if (b >= it->end) {
                    it = ranges_.erase(it);
                    continue;
                }
            } else if (it->end < b) {
                // A range that starts before a and ends inside the span is cut back to end at a.
                it->end = a;
            } else {
                // A range that covers the whole span is split. For example, removing 4..6 from
                // 1..10 inserts 1..4 before it and leaves 6..10.
                ranges_.insert(it, MagnifiedRange{it->factor, it->start, a});
                it->start = b;
            }
        }
        ++it;
    }
    Rewind();
}

void CZoomFactorLabel::AddRange(double factor, double start, double end) {
    RemoveRange(start, end);
    auto it = ranges_.begin();
    while (it != ranges_.end() && it->start < start) ++it;
    ranges_.insert(it, MagnifiedRange{factor, start, end});
    merge();
    Rewind();
}

// Each pass joins one pair and restarts, because the erase invalidates the iterators it held. Ends
// must match exactly: factor 2 ranges 1..3 and 3..5 become 1..5.
void CZoomFactorLabel::merge() {
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto it = ranges_.begin(); it != ranges_.end(); ++it) {
            auto next = std::next(it);
            if (next != ranges_.end() && next->factor == it->factor && it->end == next->start) {
                it->end = next->end;
                ranges_.erase(next);
                merged = true;
                break;
            }
        }
    }
}

double CZoomFactorLabel::GetFactorAt(double x) {
    while (cursor_ != ranges_.end() && x > cursor_->end) ++cursor_;
    if (cursor_ == ranges_.end()) return 1.0;
    // An x in a gap before the cursor's range is unmagnified.
    return x >= cursor_->start ? cursor_->factor : 1.0;
}

double CZoomFactorLabel::FactorAt(double x) const {
    for (const MagnifiedRange& r : ranges_) {
        if (x > r.end) continue;
        return x >= r.start ? r.factor : 1.0;
    }
    return 1.0;
}

QString CZoomFactorLabel::LabelFor(double factor) {
    // The bound keeps the int cast within range; larger whole factors use the one-decimal form.
    if (factor == std::floor(factor) && std::fabs(factor) < 2e9)
        return QCFormat("x%d", static_cast<int>(factor));
    return QCFormat("x%.1f", factor);
}

void CZoomFactorLabel::DrawImpl(PlotDC& dc) {
    if (ranges_.empty() || !font_) return;
    const double span = end_ - start_;
    if (span <= 0.0) return;  // no scale over an empty axis range
    // The font is selected for the whole loop, and the previous one is restored at the end.
    const DCFont previousFont = font_->CreateFontForDC(dc);
    const int w = font_->measuredWidth;
    const int h = font_->measuredHeight;
    // Spacing comes from the font size. For example, h = 20 and w = 25 give gap 8, half 10 and
    // side 5.
    const int gap = 2 * h / 5;
    const int half = h / 2;
    const int side = w / 5;
    const double scale = (rect_.right - rect_.left) / span;
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    for (const MagnifiedRange& r : ranges_) {
        if (r.end <= start_) continue;
        // Ranges are sorted, so once one starts past the axis end none later can show. Ends are
        // clipped to the axis.
        if (r.start >= end_) break;
        const int x1 = rect_.left + static_cast<int>((std::max(r.start, start_) - start_) * scale);
        const int x2 = rect_.left + static_cast<int>((std::min(r.end, end_) - start_) * scale);
        const int width = x2 - x1;
        int labelTop = rect_.top;
        int shift = 0;
        if (angle_ == 0.0) {
            // With collision data, the label sits h above the lower of the profile clearance and
            // the lowest occupied top over its columns.
            if (profile_ && rects_) {
                int y = profile_->GetClearance(x1, x2);
                int top = 0;
                if (rects_->GetLowestTopOver(x1, x2, top) && top < y) y = top;
                labelTop = y - h;
            }
            dc.Line(x1, labelTop + gap + half, x1, labelTop + gap);
            dc.Line(x2, labelTop + gap + half, x2, labelTop + gap);
        } else {
            // On a slanted axis, the bracket legs lean by shift and end in a short vertical
            // segment of height half at the bottom.
            shift = static_cast<int>(std::tan(angle_ * 0.017453292519444445) *
                                     (rect_.bottom - half - (rect_.top + gap)));
            dc.Line(x1 + shift, rect_.top + gap, x1, rect_.bottom - half);
            dc.Line(x2 + shift, rect_.top + gap, x2, rect_.bottom - half);
            dc.Line(x1, rect_.bottom - half, x1, rect_.bottom);
            dc.Line(x2, rect_.bottom - half, x2, rect_.bottom);
        }
        const int lineY = labelTop + gap;
        const QString label = LabelFor(r.factor);
        const int textWidth = dc.GetTextExtent(label).width();
        const int a = x1 + shift;
        const int b = x2 + shift;
        // The label goes in the middle only if it fits with side pixels on each side. For example,
        // text width 30 with side 5 needs a width over 40; otherwise a plain line is drawn.
        if (textWidth + 2 * side < width) {
            const int mid = (a + b) / 2;
            dc.TextOut(mid, labelTop, label);
            dc.Line(a, lineY, mid - textWidth / 2 - side, lineY);
            dc.Line(mid + textWidth / 2 + side, lineY, b, lineY);
        } else {
            dc.Line(a, lineY, b, lineY);
        }
    }
    dc.SelectFont(previousFont);
}

}  // namespace zar::plot
