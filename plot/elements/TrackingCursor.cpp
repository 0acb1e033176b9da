/*
 * Moves and draws a crosshair that follows the mouse over plot regions. Track first erases the old
 * cursor by drawing it again, then finds the region under the mouse and computes the line end
 * points with the region's slant applied. It then draws the cursor and optionally reports the data
 * values and scan filter under the mouse. Draw uses raster operations that restore the pixels when
 * the same lines are drawn a second time, and it toggles drawn_. Every draw must therefore be
 * paired with a later erase at the same stored points.
 */
#include "plot/elements/TrackingCursor.h"
#include "plot/elements/PlotDC.h"

#include <cmath>

namespace zar::plot {

bool TrackingCursor::Track(PlotDC& dc, const PlotRegionList& regions, QPoint mouse,
                           Values* values) {
    // While disabled, the stored points are left untouched and the current drawn state is
    // returned.
    if (!m_bEnabled) return drawn_;
    // The old cursor is erased before the region test, so moving outside every region leaves the
    // cursor hidden and Track returns false.
    if (drawn_) Draw(dc);
    const PlotRegion* region = regions.Find(mouse.x(), mouse.y());
    if (!region) return drawn_;
    const ElementRect& d = region->dataRect();
    const int x = mouse.x(), y = mouse.y();
    const double t = std::tan(region->slantAngle() * kSlantPi / 180);
    // Horizontal offset of the slanted vertical line at the bottom. For example, with a tangent of
    // 0.5 and the mouse 40 pixels above the bottom, s is 20.
    const int s = static_cast<int>((d.bottom - y) * t);
    // The bounds test uses the point projected along the slant to the bottom edge, not the raw
    // mouse x.
    if (x - s < d.left || x - s > d.right || y < d.top || y > d.bottom) return drawn_;
    mouse_ = mouse;
    // The top end leans right in proportion to the distance from the top, so the line stays
    // parallel to the slanted axis.
    vTop_ = {x + static_cast<int>((y - d.top) * t), d.top};
    vBottom_ = {x - s, d.bottom};
    hLeft_ = {x - m_nHalfLength, y};
    hRight_ = {x + m_nHalfLength, y};
    diagA_ = diagB_ = QPoint();
    // In regions of trace index 1, the horizontal line spans the whole data width, shifted by the
    // slant at this height.
    if (region->traceIndex() == 1) {
        hLeft_ = {d.left + s, y};
        hRight_ = {d.right + s, y};
        const double valueSlope = region->yTop() - region->yBottom();
        const double pixelSlope = double(d.left - d.right);
        // A diagonal needs both value spans and a slope; a flat one is left out.
        if (m_bDiagonal && valueSlope != 0.0 && pixelSlope != 0.0) {
            // Pixel slope of the diagonal: the ratio of the region's X and Y value spans, scaled
            // by its pixel height over its pixel width.
            const double k = ((region->xStart() - region->xEnd()) / valueSlope) *
                             (d.top - d.bottom) / pixelSlope;
            if (k != 0.0 && std::isfinite(k)) {
                // The intercept makes the line pass through the mouse point with the slant
                // removed.
                const int c = y - static_cast<int>((x - s) * k);
                QPoint a{d.left, static_cast<int>(d.left * k + c)};
                // Clips each end to the bottom or top edge when the line would leave the rectangle
                // there.
                if (a.y() > d.bottom) a = {static_cast<int>((d.bottom - c) / k), d.bottom};
                QPoint b{d.right, static_cast<int>(d.right * k) + c};
                if (b.y() < d.top) b = {static_cast<int>((d.top - c) / k), d.top};
                // Re-applies the slant to each end according to its height above the bottom.
                a.rx() += static_cast<int>((d.bottom - a.y()) * t);
                b.rx() += static_cast<int>((d.bottom - b.y()) * t);
                diagA_ = a;
                diagB_ = b;
            }
        }
    }
    Draw(dc);
    if (values) {
        values->x = region->ScreenToX(x, y, &values->xKind);
        values->y = region->ScreenToY(y, &values->yKind);
        CScanFilter filter;
        values->filterFound = region->GetFilter(&filter);
        if (values->filterFound)
            values->filter = filter;
        else
            values->filter.reset();
    }
    return drawn_;
}

void TrackingCursor::Draw(PlotDC& dc) {
    const RasterOp previous = dc.GetROP2();
    if (m_bDiagonal && diagA_ != diagB_) {
        dc.SetROP2(R2_NOTXORPEN);
        dc.SetPen(0, 1, PS_DOT);
        dc.Line(diagA_.x(), diagA_.y(), diagB_.x(), diagB_.y());
    }
    dc.SetROP2(R2_NOT);
    dc.SetPen(0, 0);
    dc.Line(vTop_.x(), vTop_.y(), vBottom_.x(), vBottom_.y());
    dc.Line(hLeft_.x(), hLeft_.y(), mouse_.x(), mouse_.y());
    dc.Line(hRight_.x(), hRight_.y(), mouse_.x(), mouse_.y());
    dc.SetROP2(previous);
    // Every call flips the state, so an unpaired Draw leaves drawn_ out of step with the screen.
    drawn_ = !drawn_;
}

}  // namespace zar::plot
