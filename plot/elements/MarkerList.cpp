/*
 * Edits, draws and hit-tests a trace's markers. MarkerIsVisible both rejects markers outside the
 * displayed ranges and multiplies their intensities by the magnification factor at each end. Draw
 * and HitTest then turn those magnified values into pixels. Draw renders lines, with optional drop
 * lines and end symbols, or filled or outlined rectangles. DrawMarkerSymbol draws each symbol in a
 * square around a point, using the current pen.
 */
#include "plot/elements/MarkerList.h"

#include "plot/elements/PlotRegion.h"

#include <algorithm>
#include <cmath>

namespace zar::plot {

using namespace ZAR_PLOTLib;

// A marker goes only when both of its ends lie within [start, end], bounds included. A negative
// traceId matches every trace. The result says whether anything was removed.
bool CMarkerList::RemoveInRange(double start, double end, std::int32_t traceId) {
    const auto before = markers_.size();
    markers_.remove_if([&](const MarkerNode& m) {
        return m.startPosition >= start && m.startPosition <= end && m.endPosition >= start &&
               m.endPosition <= end && (traceId < 0 || m.traceId == traceId);
    });
    return markers_.size() != before;
}

bool CMarkerList::RemoveBySymbol(VXPlot_MarkerSymbolType symbol, std::int32_t traceId) {
    const auto before = markers_.size();
    markers_.remove_if([&](const MarkerNode& m) {
        return m.symbol == symbol && (traceId < 0 || m.traceId == traceId);
    });
    return markers_.size() != before;
}

bool CMarkerList::RemoveById(std::int32_t markerId) {
    const auto before = markers_.size();
    markers_.remove_if([&](const MarkerNode& m) { return m.markerId == markerId; });
    return markers_.size() != before;
}

bool MarkerIsVisible(double startPosition, double endPosition, double& startIntensity,
                     double& endIntensity, double xStart, double xEnd, double yMin, double yMax,
                     const CZoomFactorLabel* magnification) {
    // A marker stays when its position span meets [xStart, xEnd]. For example, positions 5..8
    // against xStart 9 are hidden.
    if (startPosition > xEnd || endPosition < xStart) return false;
    // This writes back to the caller's intensities, so the magnified values are also the ones
    // later drawn or tested.
    if (magnification && magnification->HasRanges()) {
        startIntensity *= magnification->FactorAt(startPosition);
        endIntensity *= magnification->FactorAt(endPosition);
    }
    // The ends are ordered first, and the marker is visible when the span between them meets
    // [yMin, yMax]. For example, 2..10 against 0..5 is visible, and 10..2 is handled the same way.
    if (startIntensity <= endIntensity) return !(startIntensity > yMax || endIntensity < yMin);
    return !(startIntensity < yMin || endIntensity > yMax);
}

void CMarkerList::Draw(PlotDC& dc, bool behindPass, const MarkerScales& s,
                       const CZoomFactorLabel* magnification, std::int32_t traceId) const {
    if (markers_.empty()) return;
    dc.SaveState();
    // The clip is the scales' extent widened by 2 pixels on every side, so symbols and pens at the
    // edges are not cut flush.
    dc.IntersectClipRect(s.left - 2, s.PixelY(s.yMax) - 2, s.PixelX(s.xEnd) + 2, s.bottom + 2);
    // The symbol size scales with vertical resolution; at 96 pixels per inch it is 7 pixels.
    const int symbolSize = static_cast<int>(dc.LogPixelsY() * 0.0787);
    const int penWidth = dc.DevicePenWidth();
    for (const MarkerNode& m : markers_) {
        double startIntensity = m.startIntensity;
        double endIntensity = m.endIntensity;
        // Percent intensities are shares of yMax; for example, 50 with yMax 200 becomes 100.
        if (m.intensityScale == VXPlot_MarkerScale_Percent) {
            startIntensity *= s.yMax * 0.01;
            endIntensity *= s.yMax * 0.01;
        }
        // Only this trace's markers, and only those for the pass being drawn (behind or in front),
        // are drawn.
        if (m.traceId != traceId || m.behind != behindPass) continue;
        if (!MarkerIsVisible(m.startPosition, m.endPosition, startIntensity, endIntensity, s.xStart,
                             s.xEnd, s.yMin, s.yMax, magnification))
            continue;
        const int x1 = s.PixelX(m.startPosition);
        const int x2 = s.PixelX(m.endPosition);
        const int y1 = s.PixelY(startIntensity);
        const int y2 = s.PixelY(endIntensity);
        if (m.style == VXPlot_MarkerStyle_Line) {
            dc.SetPen(m.lineColor, penWidth);
            // With drop lines the path starts at the clamped drop intensity, rises vertically to
            // the start point, crosses to the end point, then drops to the clamped drop end. The
            // drop intensities are clamped but never magnified.
            if (m.dropLines) {
                dc.MoveTo(x1, s.PixelY(std::clamp(m.dropStartIntensity, s.yMin, s.yMax)));
                dc.LineTo(x1, y1);
            } else {
                dc.MoveTo(x1, y1);
            }
            dc.LineTo(x2, y2);
            if (m.dropLines)
                dc.LineTo(x2, s.PixelY(std::clamp(m.dropEndIntensity, s.yMin, s.yMax)));
            if (m.symbol != VXPlot_MarkerSymbolType_None) {
                DrawMarkerSymbol(m.symbol, dc, x1, y1, symbolSize);
                DrawMarkerSymbol(m.symbol, dc, x2, y2, symbolSize);
            }
        } else if (m.fill) {
            // Without an outline, a null pen leaves only the fill.
            dc.SetPen(m.lineColor, penWidth, m.outline ? PS_SOLID : PS_NULL);
            dc.SetBrush(m.fillColor);
            dc.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
            // The brush is reset so that later shapes are not filled with this marker's colour.
            dc.SetNullBrush();
        } else {
            dc.SetPen(m.lineColor, 0);
            dc.MoveTo(x1, y1);
            dc.LineTo(x1, y2);
            dc.LineTo(x2, y2);
            dc.LineTo(x2, y1);
            dc.LineTo(x1, y1);
        }
    }
    dc.RestoreState();
}

bool CMarkerList::HitTest(const PlotDC& dc, int x, int y, const CZoomFactorLabel* magnification,
                          const PlotRegion& region, MarkerNode& hit, int& end,
                          std::int32_t traceId) const {
    const ElementRect& data = region.dataRect();
    // Points outside the data rectangle hit nothing.
    if (x < data.left || x > data.right || y < data.top || y > data.bottom) return false;
    // 100 HIMETRIC units are 1 mm.
    const int nearX = std::max(1, static_cast<int>(dc.LogPixelsX() / 25.4));
    const int nearY = std::max(1, static_cast<int>(dc.LogPixelsY() / 25.4));
    for (const MarkerNode& m : markers_) {
        // Markers without a symbol cannot be hit. A negative traceId tests every trace.
        if (m.symbol == VXPlot_MarkerSymbolType_None) continue;
        if (traceId >= 0 && m.traceId != traceId) continue;
        double si = m.startIntensity, ei = m.endIntensity;
        if (!MarkerIsVisible(m.startPosition, m.endPosition, si, ei, region.xStart(), region.xEnd(),
                             region.yBottom(), region.yTop(), magnification))
            continue;
        const int sx = region.XToScreen(m.startPosition), sy = region.YToScreen(si);
        const int ex = region.XToScreen(m.endPosition), ey = region.YToScreen(ei);
        // The start is tested first, so when both ends are near, end is 1. The first match in list
        // order wins; since Add pushes to the front, that is the most recently added marker.
        if (std::abs(x - sx) < nearX && std::abs(y - sy) < nearY) {
            hit = m;
            end = 1;
            return true;
        }
        if (std::abs(x - ex) < nearX && std::abs(y - ey) < nearY) {
            hit = m;
            end = 2;
            return true;
        }
    }
    return false;
}

void DrawMarkerSymbol(int symbol, PlotDC& dc, int x, int y, int size) {
    const int h = size / 2;
    // For odd sizes the square leans right and down: size 7 gives h = 3, left = x - 3 and right =
    // x + 4.
    const int left = x - h, top = y - h, right = left + size, bottom = top + size;
    switch (symbol) {
        case VXPlot_MarkerSymbolType_Asterisk: {
            const int t = size / 3;
            dc.Line(left, y, right, y);
            dc.Line(x - t, y + t, x + t + 1, y - t - 1);
            dc.Line(x - t, y - t, x + t + 1, y + t + 1);
            break;
        }
        case VXPlot_MarkerSymbolType_Box:
            dc.MoveTo(left, top);
            dc.LineTo(left, bottom);
            dc.LineTo(right, bottom);
            dc.LineTo(right, top);
            dc.LineTo(left, top);
            break;
        case VXPlot_MarkerSymbolType_FilledBox:
            // The filled box is drawn in the pen's colour and only when a pen is set, covering
            // through right and bottom.
            if (dc.HasPen()) dc.FillRect(left, top, right + 1, bottom + 1, dc.PenColor());
            break;
        case VXPlot_MarkerSymbolType_Circle: {
            // The radius rounds up; size 7 gives r = 4. The null brush keeps the circle hollow,
            // and it stays selected afterwards.
            const int r = (size + 1) / 2;
            dc.SetNullBrush();
            dc.Ellipse(x - r, y - r, x + r, y + r);
            break;
        }
        case VXPlot_MarkerSymbolType_Cross:
            dc.Line(left, y, right + 1, y);
            dc.Line(x, top, x, bottom + 1);
            break;
        case VXPlot_MarkerSymbolType_Diamond:
            dc.MoveTo(x, top);
            dc.LineTo(right, y);
            dc.LineTo(x, bottom);
            dc.LineTo(left, y);
            dc.LineTo(x, top);
            break;
        case VXPlot_MarkerSymbolType_Ex:
            dc.Line(left, bottom, right + 1, top - 1);
            dc.Line(left, top, right + 1, bottom + 1);
            break;
        case VXPlot_MarkerSymbolType_Hash: {
            const int q = size / 4;
            // The two vertical strokes at x ± q run from y + h to one pixel above top. The two
            // horizontal strokes at y ± q follow.
            dc.Line(x - q, y + h, x - q, top - 1);
            dc.Line(x + q, y + h, x + q, top - 1);
            dc.Line(left, y + q, x + h + 1, y + q);
            dc.Line(left, y - q, x + h + 1, y - q);
            break;
        }
        case VXPlot_MarkerSymbolType_Triangle:
            dc.MoveTo(x, top);
            dc.LineTo(left, bottom);
            dc.LineTo(right, bottom);
            dc.LineTo(x, top);
            break;
        default:
            break;  // Line, None and unknown values draw nothing
    }
}

}  // namespace zar::plot
