/*
 * Carries out the view operations of one graph by changing the drawing's X range, auto-range
 * switches, Y limits, label list, marker list and magnified ranges directly, and reports whether
 * anything changed. Each family-specific operation first checks the family given at construction
 * and returns false for the other family, with nothing changed. Scrolling, ZoomOut and the
 * chromatogram branch of ZoomFull are bounded by the data range that SetDataRange supplies, read
 * through dataRange(), so that range has to be set before they can succeed. Labels and markers are
 * built here into nodes for the drawing's lists, and removal and clearing go straight to those
 * lists.
 */
#include "plot/graph/GraphHandler.h"

namespace zar::plot {

QStringList LabelLines(const QString& text) {
    QString joined = text;
    // CR LF pairs become a single CR first, so a Windows line end splits once and leaves no empty
    // line between; a lone line feed stays inside its line. For example "a\r\nb\rc" gives three
    // lines, and an empty text gives one empty line. Lines past kMaxLabelLines are dropped from
    // the end.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList lines = joined.split(QLatin1Char('\r'));
    while (lines.size() > kMaxLabelLines) lines.removeLast();
    return lines;
}

// Clamps the stored range to non-negative values: a start of zero or below becomes 0, and so does
// a negative end, so (-5, 30) comes back as (0, 30). With no stored range the result is nullopt.
std::optional<std::pair<double, double>> CGraphHandler::dataRange() const {
    if (!dataRange_) return std::nullopt;
    return std::make_pair(dataRange_->first > 0 ? dataRange_->first : 0.0,
                          dataRange_->second >= 0 ? dataRange_->second : 0.0);
}

bool CGraphHandler::ScrollRight() {
    if (family_ != GraphFamily::Chromatogram) return false;
    const auto data = dataRange();
    if (!data) return false;
    CGraphDrawing& g = graph_;
    // The view moves a tenth of its width, but its high edge stops at the data end: with a view of
    // 10..20 and data ending at 20.5, the step shrinks from 1 to 0.5.
    double step = (g.m_dXHigh - g.m_dXLow) * 0.1;
    if (g.m_dXHigh + step > data->second) step = data->second - g.m_dXHigh;
    if (step == 0.0) return false;  // also a range of zero width: nothing to scroll
    // The scrolled range is a manual one, so both auto switches are cleared before the move.
    g.m_bLowAuto = g.m_bHighAuto = false;
    g.m_dXLow += step;
    g.m_dXHigh += step;
    return true;
}

bool CGraphHandler::ScrollLeft() {
    if (family_ != GraphFamily::Chromatogram) return false;
    const auto data = dataRange();
    if (!data) return false;
    CGraphDrawing& g = graph_;
    double step = (g.m_dXHigh - g.m_dXLow) * 0.1;
    // Mirror of ScrollRight: the step is clamped so the low edge stops at the data start, and a
    // view already at the start gives step 0 and false.
    if (g.m_dXLow - step < data->first) step = g.m_dXLow - data->first;
    if (step == 0.0) return false;
    g.m_bLowAuto = g.m_bHighAuto = false;
    g.m_dXLow -= step;
    g.m_dXHigh -= step;
    return true;
}

bool CGraphHandler::ZoomFull() {
    CGraphDrawing& g = graph_;
    // Spectrum graphs only switch both bounds to automatic, reporting a change only when at least
    // one was manual; no data range is needed for them.
    if (family_ == GraphFamily::Spectrum) {
        const bool changed = !(g.m_bLowAuto && g.m_bHighAuto);
        g.m_bLowAuto = g.m_bHighAuto = true;
        return changed;
    }
    const auto data = dataRange();
    if (!data) return false;
    // The comparison is exact, so a view that differs from the clamped data range by any amount
    // counts as a change.
    if (g.m_dXLow == data->first && g.m_dXHigh == data->second) return false;
    g.m_dXLow = data->first;
    g.m_dXHigh = data->second;
    g.m_bLowAuto = g.m_bHighAuto = true;
    return true;
}

bool CGraphHandler::ZoomOut() {
    if (family_ != GraphFamily::Chromatogram) return false;
    const auto data = dataRange();
    if (!data) return false;
    CGraphDrawing& g = graph_;
    // The half width is added on each side, doubling the view before clamping: 10..20 becomes
    // 5..25, then each edge is limited to the data range.
    const double half = (g.m_dXHigh - g.m_dXLow) * 0.5;
    if (g.m_dXLow == data->first && g.m_dXHigh == data->second) return false;
    g.m_dXLow = std::max(g.m_dXLow - half, data->first);
    g.m_dXHigh = std::min(g.m_dXHigh + half, data->second);
    g.m_bLowAuto = g.m_bHighAuto = false;
    return true;
}

// Narrows the view to its middle half for either family, with no data range needed and no lower
// limit on the width: 10..20 becomes 12.5..17.5.
bool CGraphHandler::ZoomIn() {
    CGraphDrawing& g = graph_;
    const double quarter = (g.m_dXHigh - g.m_dXLow) * 0.25;
    g.m_dXLow += quarter;
    g.m_dXHigh -= quarter;
    g.m_bLowAuto = g.m_bHighAuto = false;
    return true;
}

bool CGraphHandler::ResetYScale() {
    graph_.m_bYRange = false;
    // Relative limits return to 0..100, and the absolute bounds and normalization to zero, in the
    // order SetYAxisLimits writes them.
    graph_.m_YLimits = {0.0, 100.0, 0.0, 0.0, 0.0};
    return true;
}

bool CGraphHandler::SetYAxisLimits(double relMin, double relMax, double absMin, double absMax,
                                   double norm) {
    // All five values are stored as given, with no check of their order or range, and m_bYRange is
    // left as it is.
    graph_.m_YLimits = {relMin, relMax, absMin, absMax, norm};
    return true;
}

void CGraphHandler::GetYAxisLimits(double* relMin, double* relMax, double* absMin, double* absMax,
                                   double* norm) const {
    const auto& y = graph_.m_YLimits;
    // Any output pointer may be null; that value is then skipped.
    if (relMin) *relMin = y[kRelativeMin];
    if (relMax) *relMax = y[kRelativeMax];
    if (absMin) *absMin = y[kAbsoluteMin];
    if (absMax) *absMax = y[kAbsoluteMax];
    if (norm) *norm = y[kNormalization];
}

void CGraphHandler::GetDataXRange(double& start, double& end) const {
    // Spectrum graphs, and chromatogram graphs with no data range, report the fixed span 0..200;
    // otherwise the clamped data range is returned.
    const auto data = family_ == GraphFamily::Chromatogram ? dataRange() : std::nullopt;
    start = data ? data->first : 0.0;
    end = data ? data->second : 200.0;
}

bool CGraphHandler::addTextLabel(const HandlerLabel& label, double x, double y, double endX,
                                 double endY, bool pointer) {
    // Shared by both family wrappers: copies the record into a node together with the data point
    // and, when pointer is set, the end point of the pointer line.
    TextLabelNode node;
    node.lines = LabelLines(label.text);
    // The vertical anchor code gives the label list two placement numbers: the edge of the box
    // that sits at the point, and whether the label is lifted above the data.
    const int lines = static_cast<int>(node.lines.size());
    // The line count is only the default, kept for a code other than 0, 1 or 2; the switch
    // replaces it for those three codes.
    std::pair<int, int> placement{lines, lines};
    switch (label.yAnchor) {
        case 0:
            placement = {2, 1};
            break;
        case 1:
            placement = {2, 0};
            break;
        case 2:
            placement = {0, 0};
            break;
        default:
            break;
    }
    node.xAnchor = label.xAnchor;
    node.yAnchor = placement.first;
    // Any nonzero second placement number lifts the label above the data, so with the default only
    // a one-line-or-more count does so.
    node.aboveGraph = placement.second != 0;
    node.alignment = label.alignment;
    node.boxed = label.boxed;
    node.rotated = label.rotated;
    node.priority = label.priority;
    node.dataX = x;
    node.dataY = y;
    node.pointer = pointer;
    node.pointerDataX = endX;
    node.pointerDataY = endY;
    graph_.UserLabels().AddLabel(node);
    return true;
}

bool CGraphHandler::AddTextLabelMass(const HandlerLabel& label, double x, double y, double endX,
                                     double endY, bool pointer) {
    if (family_ != GraphFamily::Spectrum) return false;
    return addTextLabel(label, x, y, endX, endY, pointer);
}

bool CGraphHandler::AddTextLabelTime(const HandlerLabel& label, double x, double y, double endX,
                                     double endY, bool pointer) {
    if (family_ != GraphFamily::Chromatogram) return false;
    return addTextLabel(label, x, y, endX, endY, pointer);
}

void CGraphHandler::RemoveTextLabel(double start, double end, int index) {
    // Spectrum removals pass -1 in place of the trace index; chromatogram removals pass the given
    // index. Markers in the same range are removed together with the labels.
    const int trace = family_ == GraphFamily::Spectrum ? -1 : index;
    graph_.UserLabels().RemoveLabelsInRange(start, end, trace);
    graph_.Markers().RemoveInRange(start, end, trace);
}

void CGraphHandler::ClearTextLabels() {
    graph_.UserLabels().Clear();
    graph_.Markers().Clear();
}

bool CGraphHandler::addMarker(const HandlerMarker& m, double startPos, double startInt,
                              double endPos, double endInt, int traceId, int markerId) {
    // Kinds outside 0..4 are rejected and no marker is added.
    if (m.kind < 0 || m.kind > 4) return false;
    MarkerNode node;
    // Kinds 0, 1 and 2 all become a line and kinds 3 and 4 a rectangle; the outline is always on
    // and only kind 4 is filled.
    node.style = m.kind <= 2 ? ZAR_PLOTLib::VXPlot_MarkerStyle_Line
                             : ZAR_PLOTLib::VXPlot_MarkerStyle_Rectangle;
    // The scale and symbol codes are cast to the library enums without any range check.
    node.intensityScale = static_cast<ZAR_PLOTLib::VXPlot_MarkerScale>(m.intensityScale);
    node.behind = m.behind;
    node.startIntensity = startInt;
    node.endIntensity = endInt;
    node.startPosition = startPos;
    node.endPosition = endPos;
    node.traceId = traceId;
    node.outline = true;
    node.fill = m.kind == 4;
    node.lineColor = m.lineColor;
    node.fillColor = m.fillColor;
    node.symbol = static_cast<ZAR_PLOTLib::VXPlot_MarkerSymbolType>(m.symbol);
    node.markerId = markerId;
    graph_.Markers().Add(node);
    return true;
}

bool CGraphHandler::AddMarkerTime(const HandlerMarker& m, double startPos, double startInt,
                                  double endPos, double endInt, int traceId, int markerId) {
    if (family_ != GraphFamily::Chromatogram) return false;
    return addMarker(m, startPos, startInt, endPos, endInt, traceId, markerId);
}

bool CGraphHandler::AddMarkerMass(const HandlerMarker& m, double startPos, double startInt,
                                  double endPos, double endInt, int traceId) {
    if (family_ != GraphFamily::Spectrum) return false;
    // Mass markers always carry marker id 0.
    return addMarker(m, startPos, startInt, endPos, endInt, traceId, 0);
}

bool CGraphHandler::AddMagnifiedRangeMass(double factor, double start, double end) {
    if (family_ != GraphFamily::Spectrum) return false;
    // Both families add to the same magnification list; only the family check differs between the
    // two variants.
    graph_.Magnification().AddRange(factor, start, end);
    return true;
}

bool CGraphHandler::AddMagnifiedRangeTime(double factor, double start, double end) {
    if (family_ != GraphFamily::Chromatogram) return false;
    graph_.Magnification().AddRange(factor, start, end);
    return true;
}

bool CGraphHandler::RemoveMagnifiedRangeMass(double start, double end) {
    if (family_ != GraphFamily::Spectrum) return false;
    graph_.Magnification().RemoveRange(start, end);
    return true;
}

bool CGraphHandler::RemoveMagnifiedRangeTime(double start, double end) {
    if (family_ != GraphFamily::Chromatogram) return false;
    graph_.Magnification().RemoveRange(start, end);
    return true;
}

// Scans every point of every trace for the highest intensity inside start..end, both ends
// included. Only intensities above zero count, and on a tie the first point found keeps the
// position; when nothing qualifies, position is left unchanged and the result is false.
bool CGraphHandler::FindTallestPeak(double start, double end, double& position) const {
    if (family_ != GraphFamily::Spectrum) return false;
    double best = 0.0;
    bool found = false;
    for (const CTrace* t : graph_.Traces()) {
        for (std::size_t i = 0; i < t->PointCount(); ++i) {
            const TracePoint& p = t->Points()[i];
            if (p.position >= start && p.position <= end && p.intensity > best) {
                best = p.intensity;
                position = p.position;
                found = true;
            }
        }
    }
    return found;
}

}  // namespace zar::plot
