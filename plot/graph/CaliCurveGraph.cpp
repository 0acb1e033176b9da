/*
 * Sets up the calibration-curve graph on top of the common graph drawing. It holds a curve trace
 * and two marker traces for points included in and excluded from the fit. Setters store the axis
 * ranges, left axis width, texts and a pair of marker lines at a calculated amount. FirstHit and
 * NextHit step through the calibration points under a pixel, included points before excluded ones,
 * using the region found at that pixel. DrawImpl rebuilds the two-line heading and margins before
 * each base drawing.
 */
#include "plot/graph/CaliCurveGraph.h"

namespace zar::plot {

using namespace ZAR_PLOTLib;

CCaliCurveGraph::CCaliCurveGraph() {
    curve_.SetFont(&font_);
    curve_.m_bPositionLabels = false;
    included_.m_bPositionLabels = false;
    excluded_.m_bPositionLabels = false;
    included_.m_nSymbol = VXPlot_MarkerSymbolType_Circle;
    included_.m_color = RGBRef(0, 0, 200);
    excluded_.m_nSymbol = VXPlot_MarkerSymbolType_Cross;
    excluded_.m_color = RGBRef(200, 0, 0);
    // Trace order is curve, included, excluded; the trace indexes used by regions follow this
    // order.
    SetTraces({&curve_, &included_, &excluded_});
    SetDepthView(true, 0.0, 0.0);
    m_bScaleToLargest = false;
    m_bAbsoluteMode = false;
    m_bYRange = true;
    m_bLeftMargin = true;
    m_dLeftMargin = 1.0;
    PlotArea().m_bCommonRange = true;
    SetLeftAxisWidth(4.0);
    SetXRange(0.0, 10.0);
    SetYRange(0.0, 100.0);
}

void CCaliCurveGraph::SetTraceData(int traceId, const TracePoint* points, std::size_t count) {
    switch (traceId) {
        case 0:
            curve_.SetPoints(points, count);
            // A new curve re-registers all three traces and clears absolute mode. New included or
            // excluded points only replace that trace's points.
            SetTraces({&curve_, &included_, &excluded_});
            m_bAbsoluteMode = false;
            break;
        case 1:
            included_.SetPoints(points, count);
            break;
        case 2:
            excluded_.SetPoints(points, count);
            break;
        default:
            break;
    }
}

void CCaliCurveGraph::SetLeftAxisWidth(double value) {
    CPlotArea& area = PlotArea();
    // A width under 0.5 switches to automatic width. Otherwise the width is fixed and at least
    // 1.0, so 0.7 becomes 1.0.
    if (value < 0.5) {
        area.m_bYLabelWidthFixed = false;
        area.m_dYLabelWidth = 1.0;
    } else {
        area.m_bYLabelWidthFixed = true;
        area.m_dYLabelWidth = std::max(value, 1.0);
    }
}

void CCaliCurveGraph::SetXRange(double start, double end) {
    m_dXLow = start;
    m_dXHigh = end;
    // Both ends become fixed, turning off automatic limits.
    m_bLowAuto = m_bHighAuto = false;
}

void CCaliCurveGraph::SetYRange(double start, double end) {
    m_bYRange = true;
    m_YLimits[kAbsoluteMin] = start;
    m_YLimits[kAbsoluteMax] = end;
}

void CCaliCurveGraph::SetCalculatedAmountMarker(bool show, double x, double y) {
    // The negated comparisons also reject NaN. Any non-positive or NaN coordinate, or show set to
    // false, clears every marker.
    if (!show || !(x > 0.0) || !(y > 0.0)) {
        markers_.Clear();
        return;
    }
    // The vertical line rises from intensity 0 to y at position x. The horizontal line copies its
    // colour and group and runs from position 0 to x at height y.
    MarkerNode vertical;
    vertical.lineColor = 0x02000000;
    vertical.markerId = kAmountMarkerGroup;
    vertical.startPosition = vertical.endPosition = x;
    vertical.startIntensity = 0.0;
    vertical.endIntensity = y;
    markers_.Add(vertical);
    MarkerNode horizontal = vertical;
    horizontal.startPosition = 0.0;
    horizontal.endPosition = x;
    horizontal.startIntensity = horizontal.endIntensity = y;
    markers_.Add(horizontal);
}

void CCaliCurveGraph::SetTexts(const QString& line1, const QString& line2, const QString& xTitle,
                               const QString& yTitle) {
    line1_ = line1;
    line2_ = line2;
    PlotArea().m_xTitle = xTitle;
    PlotArea().m_yTitles[0] = yTitle;
}

bool CCaliCurveGraph::search(const PlotDC& dc, int x, int y, int trace, std::size_t from,
                             Hit& hit) {
    if (!regions_) return false;
    const PlotRegion* region = regions_->Find(x, y);
    if (!region) return false;
    // Trace 0 searches the included points; any other value searches the excluded ones.
    CTraceKind3& t = trace == 0 ? included_ : excluded_;
    std::size_t index = from;
    double position = 0.0, intensity = 0.0;
    // The search starts at index from, and on success index holds the point that was found.
    if (!t.HitTestPoint(dc, x, y, region->yBottom(), region->yTop(), position, intensity, index))
        return false;
    hit = {trace, position, intensity, index};
    return true;
}

bool CCaliCurveGraph::FirstHit(const PlotDC& dc, int x, int y, Hit& hit) {
    // Excluded points are searched only when no included point lies under the pixel.
    return search(dc, x, y, 0, 0, hit) || search(dc, x, y, 1, 0, hit);
}

bool CCaliCurveGraph::NextHit(const PlotDC& dc, int x, int y, Hit& hit) {
    // After an included hit, later included points are tried first, then the excluded ones from
    // the start. After an excluded hit, the search continues in that trace and fails at its end.
    if (hit.trace == 0 && search(dc, x, y, 0, hit.index + 1, hit)) return true;
    if (hit.trace == 0) return search(dc, x, y, 1, 0, hit);
    return search(dc, x, y, 1, hit.index + 1, hit);
}

void CCaliCurveGraph::DrawImpl(PlotDC& dc) {
    // The heading is rebuilt from line1_ and line2_ on every draw, so SetTexts takes effect at the
    // next drawing.
    heading_.Reset(60, 2);
    heading_.AddItem(line1_, kCentred, 0, 255, true);
    heading_.AddItem(line2_, kCentred, 1, 0, true);
    sizer_.SetChildren({&heading_, 2.0, 0.0}, &splitter_, {});
    // The margins are set here because the base drawing reads them.
    m_dTopMargin = 0.6;
    m_dRightMargin = 1.0;
    CGraphDrawing::DrawImpl(dc);
}

}  // namespace zar::plot
