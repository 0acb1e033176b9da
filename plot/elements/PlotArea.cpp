/*
 * Lays out and draws a plot of trace rows, stacked, tiled or slanted into a depth view. DrawImpl
 * builds a Layout from the margins, the axes, the heading column and the magnification reserve. It
 * runs drawTraces once as a measuring pass to size the Y labels, lays out again, and then draws
 * the X axis, the depth axis, the traces, the heading column and the magnification brackets, in
 * that order. The drawing pass records the row geometry in rows_, the X axes in xAxes_ and the hit
 * regions in regions_. DrawImpl clears all of these first, so they describe only the latest draw.
 */
#include "plot/elements/PlotArea.h"
#include "plot/elements/PlotDC.h"

#include "platform/core/Numbers.h"
#include "plot/elements/HeadingColumn.h"

#include <cmath>
#include <tuple>

namespace zar::plot {

namespace {

// Both axes share these settings; drawXAxis later turns the X axis labels away from the left side.
CAxis::Settings plotAxisSettings() {
    CAxis::Settings s;
    s.maxDecimals = 6;
    s.fractionalMinorSteps = true;
    s.labelWidthAllowance = 3.0;
    s.verticalSpacingAllowance = 0.5;
    s.labelsLeft = true;
    s.titleDistance = 4.0;
    s.minorSpacing = 0.04;
    return s;
}
}  // namespace

// The axes start with zero endpoints and range; DrawImpl, drawTraces and drawXAxis set them before
// each draw.
CPlotArea::CPlotArea(std::vector<CTrace*> traces, PlotRegionList* regions,
                     CZoomFactorLabel* magnification, PlotFont* font)
    : traces_(std::move(traces)),
      regions_(regions),
      magnification_(magnification),
      font_(font),
      xAxis_(0, 0, 0, 0, 0.0, 0.0, plotAxisSettings(), font),
      yAxis_(0, 0, 0, 0, 0.0, 0.0, plotAxisSettings(), font) {}

// Negative margins become zero. DrawImpl reads left and right in character widths and top and
// bottom in text heights.
void CPlotArea::SetMargins(double bottom, double left, double top, double right) {
    marginBottom_ = std::max(bottom, 0.0);
    marginLeft_ = std::max(left, 0.0);
    marginTop_ = std::max(top, 0.0);
    marginRight_ = std::max(right, 0.0);
}

// An empty or reversed range is replaced by one around its middle. For example, 500 .. 500 gives
// 495 .. 505, 0 .. 0 gives -0.5 .. 0.5, and the reversed 10 .. 2 gives 5.5 .. 6.5.
std::pair<double, double> CPlotArea::DrawnXRange(double start, double end) {
    if (end > start) return {start, end};
    // A hundredth of the value either side (a mass keeps its neighbourhood in view), and at
    // least half a unit (half a minute about a time).
    constexpr double kShareOfValue = 0.01;
    constexpr double kLeastHalfWidth = 0.5;
    const double middle = (start + end) / 2.0;
    const double half = std::max(std::fabs(middle) * kShareOfValue, kLeastHalfWidth);
    return {middle - half, middle + half};
}

void CPlotArea::SetVisibleXRange(double xStart, double xEnd) {
    std::tie(xStart, xEnd) = DrawnXRange(xStart, xEnd);
    xStart_ = xStart;
    xEnd_ = xEnd;
    xAxis_.SetRange(xStart, xEnd, false);
    // Segmented traces keep each data set at its own full X extent; the data sets of other traces
    // follow the visible range.
    for (CTrace* t : traces_) {
        if (!t) continue;
        const bool segmented = t->GetSegmentedFlag();
        for (int j = 0; j < t->GetDataSetCount(); ++j) {
            CTrace* set = t->GetDataSet(j);
            if (!set) continue;
            if (segmented)
                set->SetRange(set->GetFirstX(), set->GetLastX());
            else
                set->SetRange(xStart, xEnd);
        }
    }
}

// Starts from zero, so a trace with no data sets, or only negative intensities, gives 0; null data
// sets are skipped.
double CPlotArea::TraceMaxValue(CTrace& trace) {
    double m = 0.0;
    for (int j = 0; j < trace.GetDataSetCount(); ++j)
        if (CTrace* set = trace.GetDataSet(j)) m = std::max(m, set->GetMaxIntensity());
    return m;
}

double CPlotArea::GetMaxValue() const {
    double m = 0.0;
    for (CTrace* t : traces_)
        if (t) m = std::max(m, TraceMaxValue(*t));
    return m;
}

// Splits the data width evenly among count segments, and each drawn segment leaves a gap of two
// and a half characters. For example, pixels 0 .. 999, count 4 and charWidth 8 give segmentWidth
// 250 and drawnWidth 230. A count of zero or less is taken as 1.
void CPlotArea::GetSegmentWidth(int dataLeft, int dataRight, int count, int charWidth,
                                int& segmentWidth, int& drawnWidth) {
    segmentWidth = (dataRight - dataLeft + 1) / std::max(count, 1);
    drawnWidth = segmentWidth - (5 * charWidth) / 2;
}

double CPlotArea::SnapToInteger(double value) {
    const double m = std::trunc(value + 0.5);
    if (m != 0.0 && std::fabs(value - m) < 1e-7) return m;
    return value;
}

void CPlotArea::layoutLeftAxis(Layout& l) const {
    const int w = font_->measuredWidth;
    if (l.yAxisShown) {
        // The axis width is the label width in characters plus one character. For example, w = 8
        // and a label width of 5 give 48. With a title and h = 16, the width becomes max(56, 50 +
        // 16) = 66.
        l.Yw = static_cast<int>(w * m_dYLabelWidth) + w;
        // The title stands (label width + 1.3) characters left of the axis and reaches one
        // text height further: it must not leave the plot.
        if (!m_yTitles[0].isEmpty())
            l.Yw = std::max(l.Yw + w,
                            static_cast<int>(w * (m_dYLabelWidth + 1.3)) + font_->measuredHeight);
    } else {
        l.Yw = 0;
    }
    l.Ax = rect_.left + l.Yw;
}

// Each round computes the row pitch P, the data height H, the step s between rows and the total
// offset O for the current mode. It stops once the checked height is at least half a text height,
// or once nothing more can be given up. It returns false only when H is negative.
bool CPlotArea::layoutRows(Layout& l, int h) const {
    const int n = static_cast<int>(traces_.size());
    for (;;) {
        const int A = l.Bl - l.Dt;
        if (m_bDepthView) {
            // In the depth view the back rows climb by O, which grows with the sine of
            // m_dRowAngle, spread evenly over n - 1 steps. For example, U = 300, O = 100 and n = 3
            // give H = 200 and s = 50.
            const int U = A - l.T - l.B;
            if (n > 1) {
                l.O = static_cast<int>(std::sin(m_dRowAngle * kSlantPi / 180) * U);
                l.H = U - l.O;
                l.s = double(l.O) / (n - 1);
            } else {
                l.H = U;
                l.s = 0.0;
                l.O = 0;
            }
            l.P = l.H + l.T + l.B;
        } else if (m_bEqualRows) {
            // Equal rows take the margins once from the whole height and split the rest, so P and
            // H are the same.
            l.s = double(A - l.T - l.B) / n;
            l.P = static_cast<int>(l.s);
            l.H = l.P;
            l.O = static_cast<int>((n - 1) * l.s);
        } else {
            // Otherwise each row gets an n-th of the height and loses its margins inside it. For
            // example, A = 400, n = 4 and T = B = 10 give s = 100, P = 100, H = 80 and O = 300.
            l.s = double(A) / n;
            l.P = static_cast<int>(l.s);
            l.H = l.P - l.T - l.B;
            l.O = static_cast<int>((n - 1) * l.s);
        }
        // Equal rows, and combined rows in the depth view, share the whole height.
        const bool shared = m_bEqualRows || (m_bDepthView && combiner_);
        const int check = shared ? A - l.T - l.B : l.H;
        if (check >= h / 2) break;
        // Not enough room: give up the top margin, then the bottom margin with the X axis.
        if (l.T > h / 2)
            l.T = h / 2;
        else if (l.T != 0)
            l.T = 0;
        else if (l.xAxisShown || l.B != 0) {
            l.B = 0;
            l.xAxisShown = false;
            l.Bl = rect_.bottom - h / 2;
            l.Db = l.Bl - 1;
        } else {
            break;
        }
    }
    return l.H >= 0;
}

// Tries in turn to fit the data columns with the depth shift, without it, without the Y axis, and
// without the heading column. Later steps need less room: 2w, then 2h, then h. It returns false
// when even the last step fails, and the flags it clears stay cleared in l.
bool CPlotArea::layoutColumns(Layout& l, int w, int h) const {
    const int n = static_cast<int>(traces_.size());
    const bool depthShift = m_bDepthView && n >= 2;
    if (depthShift) {
        // The back row shifts right by S, which grows with the tangent of m_dColumnAngle, over the
        // rows' vertical offset O; q is the shift per row.
        l.S = static_cast<int>(std::tan(m_dColumnAngle * kSlantPi / 180) * l.O);
        l.q = double(l.S) / (n - 1);
    } else {
        l.S = 0;
        l.q = 0.0;
    }
    // The depth axis width is truncated to whole characters before it is multiplied, so 2.7 gives
    // 2 characters.
    l.Ra = static_cast<int>(m_dDepthAxisWidth) * w;
    l.Dl = l.Ax + l.L;
    l.Dr = rect_.right - l.S - l.Hw - l.Ra - l.R;
    if (l.Dl < l.Dr - 2 * w) return true;
    l.S = 0;
    l.q = 0.0;
    l.Dr = rect_.right - l.Hw - l.Ra - l.R;
    if (l.Dl < l.Dr - 2 * h) return true;
    if (!l.yAxisShown) return false;
    l.yAxisShown = false;
    l.Dl = rect_.left + l.L;
    if (l.Dl < l.Dr - 2 * h) return true;
    if (!l.headingShown) return false;
    l.headingShown = false;
    l.Hw = 0;
    l.Dr = rect_.right - l.R;
    return l.Dl < l.Dr - h;
}

// Picks a row's Y range. When absolute mode is on and any trace has intensity, a single trace uses
// its last data set's percent range, a common range uses the overall range, and otherwise the row
// uses its own range with an end label, except in heading mode 2. The ends are then snapped to
// integers. An empty range, a == b, becomes 0 .. 100.
void CPlotArea::rowYRange(const TraceRecord& r, double Ymin, double Ymax, double M, double& a,
                          double& b, bool& labelEnd) const {
    const std::size_t n = traces_.size();
    labelEnd = false;
    if (m_bAbsoluteMode && M != 0.0) {
        if (n == 1) {
            a = r.last.percentMin;
            b = r.last.percentMax;
        } else if (m_bCommonRange) {
            a = Ymin;
            b = Ymax;
        } else {
            a = r.yMin;
            b = r.yMax;
            labelEnd = m_nHeadingMode != 2;
        }
        a = SnapToInteger(a);
        b = SnapToInteger(b);
    } else {
        a = m_bCommonRange ? Ymin : r.yMin;
        b = m_bCommonRange ? Ymax : r.yMax;
    }
    if (a == b) {
        a = 0.0;
        b = 100.0;
    }
}

void CPlotArea::drawTraces(PlotDC& dc, const Layout& l, bool measuring, CLabelOccupancyMap& profile,
                           COccupiedRectList& rects) {
    const int n = static_cast<int>(traces_.size());
    const int w = font_->measuredWidth;
    const int h = font_->measuredHeight;
    std::vector<TraceRecord> records;
    double Ymin = 0, Ymax = 0, M = 0;
    // Gathers each trace's Y range over its data sets and its largest intensity, along with the
    // overall Ymin, Ymax and M. r.last starts as the trace's own scaling and ends as its last data
    // set's.
    for (CTrace* t : traces_) {
        TraceRecord r{0.0, 0.0, 0.0, t->Scaling()};
        for (int j = 0; j < t->GetDataSetCount(); ++j) {
            CTrace* set = t->GetDataSet(j);
            if (!set) continue;
            const TraceScaling& sc = set->Scaling();
            r.yMin = j == 0 ? sc.yMin : std::min(r.yMin, sc.yMin);
            r.yMax = j == 0 ? sc.yMax : std::max(r.yMax, sc.yMax);
            r.maxValue = std::max(r.maxValue, set->GetMaxIntensity());
            r.last = sc;
        }
        Ymin = records.empty() ? r.yMin : std::min(Ymin, r.yMin);
        Ymax = records.empty() ? r.yMax : std::max(Ymax, r.yMax);
        M = std::max(M, r.maxValue);
        records.push_back(r);
    }
    const bool depthShift = m_bDepthView && n >= 2 && l.S != 0;
    longestYLabel_ = 0;
    if (!measuring) rows_.clear();
    int belowTop = 0;  // the top of the row below (equal rows)
    // k counts rows from the front, at the bottom, upward; m_bTraceOrder decides whether trace 0
    // or the last trace stands in front.
    for (int k = 0; k < n; ++k) {
        const int t = m_bTraceOrder ? k : n - 1 - k;
        CTrace* trace = traces_[static_cast<std::size_t>(t)];
        const TraceRecord& record = records[static_cast<std::size_t>(t)];
        // The row bottom steps up by s per row, and the depth shift by q. For example, Db = 500, s
        // = 100 and k = 2 give Rb0 = 300.
        const int Rb0 = l.Db - static_cast<int>(k * l.s);
        const int dx = static_cast<int>(k * l.q);
        const int Rb = m_bEqualRows ? Rb0 - l.B : Rb0;
        const int Rt = Rb - l.P;
        int Yt = Rt + l.T;
        int Yb = Rb - l.B;
        if (m_bEqualRows) {
            // Rows tile without gaps: each ends one pixel above the row below.
            Yt = Rt;
            Yb = k == 0 ? Rb : belowTop - 1;
        }
        belowTop = Rt;
        const bool segmented = trace->GetSegmentedFlag();
        const int sets = trace->GetDataSetCount();
        int Sw = 0, Sd = 0;
        if (segmented) GetSegmentWidth(l.Dl, l.Dr, sets, w, Sw, Sd);
        double ya = 0, yb = 100;
        bool labelEnd = false;
        rowYRange(record, Ymin, Ymax, M, ya, yb, labelEnd);
        // The depth view draws the Y axis only for the front row. In the measuring pass the axis
        // measures its labels without drawing, and longestYLabel_ collects the widest.
        if (l.yAxisShown && (!m_bDepthView || k == 0)) {
            yAxis_.SetEndpoints(l.Ax, Yb, l.Ax, Yt);
            yAxis_.SetRange(ya, yb, labelEnd);
            // Only the first eight rows can have titles. A single title stays only on the middle
            // row, n / 2, except in the depth view.
            QString title = k < 8 ? m_yTitles[static_cast<std::size_t>(k)] : QString();
            if (m_bSingleYTitle && k != n / 2 && !m_bDepthView) title.clear();
            yAxis_.SetTitle(title);
            yAxis_.SetTitleDistance(m_dYLabelWidth + 1.3);
            yAxis_.SetTitleShareDivisor(m_bSingleYTitle ? 1 : n);
            yAxis_.SetMeasureOnly(measuring);
            yAxis_.Draw(dc);
            yAxis_.SetMeasureOnly(false);
            longestYLabel_ = std::max(longestYLabel_, yAxis_.LongestLabel());
        }
        // A separator is drawn under each row but the front, only when the data height exceeds
        // half a text height and the view is flat.
        if (!measuring && k != 0 && l.H > h / 2 && m_bRowSeparator && !m_bDepthView)
            dc.Line(l.Dl + dx, Rb + 1, l.Dr + dx, Rb + 1);
        // In the depth view rows that overlap leave regions only at the front row; with a depth
        // axis the front row's regions map heights to the depth axis.
        const bool overlapping = m_bDepthView && l.P >= l.s && k != 0;
        const bool leaveRegions = !measuring && regions_ && (depthAxis_ ? k == 0 : !overlapping);
        for (int j = 0; j < sets; ++j) {
            CTrace* set = trace->GetDataSet(j);
            if (!set) continue;
            ElementRect data{l.Dl + dx, Yt, l.Dr + dx, Yb};
            if (segmented) {
                data.left = l.Dl + j * Sw + dx;
                data.right = data.left + Sd;
            }
            // The label area widens the data area by the side margins and reaches up to the row
            // top.
            const ElementRect label{data.left - l.L + 1, Rt, data.right + l.R + 1, Yb + 1};
            set->SetRect(data);
            set->SetLabelRect(label);
            set->SetCollision(&profile, &rects);
            set->SetMagnification(magnification_);
            set->SetTraceId(t);
            if (measuring) continue;
            rows_.push_back({t, j, data, label, ya, yb, labelEnd});
            // A trace of several data sets that is not segmented leaves one region, at its last.
            if (!leaveRegions || (!segmented && j != sets - 1)) continue;
            ElementRect hit = rect_;
            if (segmented) {
                // A segment's hit area reaches into half the gap toward each neighbour, less two
                // pixels. The first and last segments reach the plot's edges.
                const int g = (Sw - Sd) / 2 - 2;
                hit.left = j == 0 ? rect_.left : data.left - std::max(g, 0);
                hit.right = j == sets - 1 ? rect_.right : data.right + std::max(g, 0);
            } else if (m_bDepthView && n > 1 && l.headingShown &&
                       (m_nHeadingMode == 2 || m_nHeadingMode == 3)) {
                hit.right -= static_cast<int>(w * m_dHeadingWidth);
            }
            // Segmented traces and traces of several sets map their own X extent; a single-set
            // trace maps the visible range.
            const double x0 = segmented || sets > 1 ? set->GetFirstX() : xStart_;
            const double x1 = segmented || sets > 1 ? set->GetLastX() : xEnd_;
            // With a depth axis the region's data rectangle climbs from the front row's bottom by
            // O, plus H when the axis runs over the full row. Its Y values come from the depth
            // axis ends.
            if (depthAxis_) {
                ElementRect depthData = data;
                depthData.bottom = l.Db - l.B;
                depthData.top = depthData.bottom - l.O - (m_bDepthAxisOverFullRow ? l.H : 0);
                regions_->Add(PlotRegion(kValueKindPosition, m_nDepthRegionYKind, hit, depthData,
                                         x0, x1, depthAxis_->StartValue(), depthAxis_->EndValue(),
                                         depthShift ? m_dColumnAngle : 0.0, trace->m_nRegionIndex,
                                         1.0, trace->ScanFilter(), t));
                continue;
            }
            // The hit area starts as the whole plot. Rows above the front give up the space below
            // their data, and rows below the back give up the space above their top.
            if (k != 0) hit.bottom = Yb;
            if (k != n - 1) hit.top = Rt;
            const double yBottom = m_bCommonRange ? Ymin : record.yMin;
            const double yTop = m_bCommonRange ? Ymax : record.yMax;
            // The intensity factor turns values into percent of the largest; for example, M = 2000
            // gives 0.05.
            regions_->Add(PlotRegion(kValueKindPosition, kValueKindIntensity, hit, data, x0, x1,
                                     yBottom, yTop, 0.0, trace->m_nRegionIndex,
                                     M > 0.0 ? 100.0 / M : 1.0, trace->ScanFilter(), t));
        }
    }
    if (measuring) return;
    if (m_bDepthWalls && depthShift) draw3DWalls(dc, l.Ax, l.Db - l.B, l.H, l.S, l.O, l.Dl, l.Dr);
    // Without a combiner each trace draws itself. With one, only CSpecTrace traces are passed:
    // mode 0 draws them together, mode 1 draws them in groups, and other modes draw nothing.
    if (!combiner_) {
        for (CTrace* t : traces_) t->Draw(dc);
        return;
    }
    std::vector<CSpecTrace*> specs;
    for (CTrace* t : traces_)
        if (auto* spec = dynamic_cast<CSpecTrace*>(t)) specs.push_back(spec);
    if (combinerMode_ == 0) {
        combiner_->Draw(dc, specs);
    } else if (combinerMode_ == 1) {
        const double step = m_bEqualRows ? l.s : l.s - (l.B + l.T);
        // The group holds as many rows as fit in combinerGroupHeight_. For example, a height of
        // 300 over a step of 100 gives groups of 3.
        const int g = CombinerGroupSize(combinerGroupHeight_, step);
        for (std::size_t first = 0; g > 0 && first < specs.size();
             first += static_cast<std::size_t>(g)) {
            const auto end =
                specs.begin() + static_cast<std::ptrdiff_t>(
                                    std::min(specs.size(), first + static_cast<std::size_t>(g)));
            combiner_->Draw(dc, std::vector<CSpecTrace*>(
                                    specs.begin() + static_cast<std::ptrdiff_t>(first), end));
        }
    }
}

// Writes a text block per trace in the heading column, from k = n - 1 down to the front row, and
// appends each to headingBlocks_. A block starts at its trace's label top, or lower if the block
// before already reaches further down.
void CPlotArea::drawHeadingColumn(PlotDC& dc, int left, int width, int dataBottom) {
    const int n = static_cast<int>(traces_.size());
    const int h = font_->measuredHeight;
    if (n == 0 || h <= 0) return;
    const QString nl = QStringLiteral("NL:");
    // The text lines available to each trace in the data height at the current font.
    const double per = (double(dataBottom - rect_.top) / h) / n;
    bool split = false;
    // The titles measured in the font in use, before the heading font replaces it.
    const auto titlesTooWide = [&] {
        for (const CTrace* t : traces_)
            if (dc.GetTextExtent(t->Title()).width() > width) return true;
        return false;
    };
    const double scale =
        HeadingFontScale(per, std::max(m_nLinesPerTrace, 1), m_nHeadingMode, m_dHeadingWidth,
                         static_cast<int>(nl.size()), split, titlesTooWide);
    PlotFont headingFont = *font_;
    headingFont.height = static_cast<int>(font_->height * scale);
    if (headingFont.height == 0) headingFont.height = -1;
    const DCFont previousFont = headingFont.CreateFontForDC(dc);
    const int hh = std::max(headingFont.measuredHeight, 1);
    const COLORREF previousColor = dc.GetTextColor();
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    auto measure = [&dc](const QString& text) { return dc.GetTextExtent(text).width(); };
    int y = 0;
    for (int k = n - 1; k >= 0; --k) {
        const int t = m_bTraceOrder ? k : n - 1 - k;
        const CTrace& trace = *traces_[static_cast<std::size_t>(t)];
        HeadingBlockOut block{t, 0, {}};
        y = std::max(y, trace.LabelRect().top);
        block.top = y;
        dc.SetTextColor(trace.LineColor());
        auto write = [&](const QString& text) {
            dc.TextOut(left, y, text);
            block.lines << text;
        };
        // Mode 2 writes the normalisation value after "NL:", on two lines when HeadingFontScale
        // asks for a split; mode 4 writes the scan. Both are followed by a gap of 1.2 lines, then
        // the wrapped title, then a quarter line.
        if (m_nHeadingMode == 2) {
            const QString value = FormatExponent(trace.Scaling().normalisationValue);
            if (split) {
                write(nl);
                y += hh;
                write(value);
            } else {
                write(nl + QLatin1Char(' ') + value);
            }
            y += static_cast<int>(hh * 1.2);
        } else if (m_nHeadingMode == 4) {
            write(QCFormat("Scan: %d", trace.m_nHeadingScan));
            y += static_cast<int>(hh * 1.2);
        }
        for (const QString& line :
             WrapHeadingTitle(trace.Title(), m_breakCharacters, width, measure)) {
            write(line);
            y += hh;
        }
        y += static_cast<int>(hh * 0.25);
        headingBlocks_.push_back(block);
    }
    dc.SetTextColor(previousColor);
    dc.SelectFont(previousFont);
}

void CPlotArea::drawXAxis(PlotDC& dc, const Layout& l) {
    // Each axis span is recorded in xAxes_. A hidden axis still leaves its line just under the
    // data when m_bShowXAxis is set.
    auto axisOver = [&](int x1, int x2, double start, double end) {
        xAxes_.push_back({x1, x2, start, end});
        if (l.xAxisShown) {
            xAxis_.SetEndpoints(x1, l.Bl, x2, l.Bl);
            xAxis_.SetRange(start, end, false);
            xAxis_.SetTitle(m_xTitle);
            xAxis_.SetTitleDistance(4.0);
            xAxis_.SetTitleShareDivisor(1);
            xAxis_.SetLabelsLeft(false);
            xAxis_.Draw(dc);
        } else if (m_bShowXAxis) {
            dc.Line(x1, l.Db + 1, x2, l.Db + 1);  // a dropped axis leaves its line
        }
    };
    if (!segmentedFirst()) {
        if (l.xAxisShown || m_bShowXAxis) axisOver(l.Dl, l.Dr, xStart_, xEnd_);
        return;
    }
    // One axis under each segment, over that segment's own X extent.
    CTrace& first = *traces_[0];
    int Sw = 0, Sd = 0;
    GetSegmentWidth(l.Dl, l.Dr, first.GetDataSetCount(), font_->measuredWidth, Sw, Sd);
    for (int j = 0; j < first.GetDataSetCount(); ++j) {
        const CTrace* set = first.GetDataSet(j);
        if (!set || !(l.xAxisShown || m_bShowXAxis)) continue;
        axisOver(l.Dl + j * Sw, l.Dl + j * Sw + Sd, set->GetFirstX(), set->GetLastX());
    }
}

void CPlotArea::drawDepthAxis(PlotDC& dc, const Layout& l) {
    // The axis climbs from the front row's foot to the back row, along the rows' offset.
    const int Hl = rect_.right - l.Hw;
    // The axis starts at the front row's bottom, S left of the heading column, and ends at the
    // column's left edge, O higher, plus H when it runs over the full row.
    depthFrom_ = {Hl - l.S, l.Db};
    depthTo_ = {Hl, l.Db - l.O - (m_bDepthAxisOverFullRow ? l.H : 0)};
    depthAxis_->SetEndpoints(depthFrom_.x(), depthFrom_.y(), depthTo_.x(), depthTo_.y());
    depthAxis_->SetRange(depthAxis_->StartValue(), depthAxis_->EndValue(), false);
    if (l.S != 0) depthAxis_->SetTitleAngle(true, m_dColumnAngle);
    depthAxis_->SetRect(rect_);
    depthAxis_->Draw(dc);
}

void CPlotArea::draw3DWalls(PlotDC& dc, int x, int y, int height, int dx, int dy, int x1, int x2) {
    const COLORREF wall = 0x02000000 | (m_wallColor & 0xFFFFFF);
    // The side wall along the depth axis, then the back wall behind the last row.
    sideWall_ = QPolygon({QPoint(x, y), QPoint(x, y - height), QPoint(x + dx, y - height - dy),
                          QPoint(x + dx, y - dy)});
    dc.FillPolygon(sideWall_, wall);
    const int top = y - height - dy, bottom = y - dy;
    // The back wall is drawn only when it has both width and height.
    if (x2 > x1 && bottom > top) {
        backWall_ = QPolygon({QPoint(x1 + dx, top), QPoint(x2 + dx - 1, top),
                              QPoint(x2 + dx - 1, bottom - 1), QPoint(x1 + dx, bottom - 1)});
        dc.FillPolygon(backWall_, wall);
    }
}

void CPlotArea::drawMagnification(PlotDC& dc, const Layout& l) {
    auto over = [&](int left, int right, double start, double end) {
        magnification_->SetRect(left, rect_.top, right, rect_.bottom);
        if (l.S != 0) {
            // Brackets lean with the rows and stand on the front row's data top.
            magnification_->SetSlantAngle(m_dColumnAngle);
            // Slanted brackets end at the front row's data top, Db - P + T.
            magnification_->SetRect(left, rect_.top, right, l.Db - l.P + l.T);
        } else {
            magnification_->SetSlantAngle(0.0);
        }
        magnification_->SetAxisRange(start, end);
        magnification_->SetCollision(nullptr, nullptr);
        magnification_->SetFont(font_);
        magnification_->Draw(dc);
    };
    if (!segmentedFirst()) {
        over(l.Dl, l.Dr, xStart_, xEnd_);
        return;
    }
    CTrace& first = *traces_[0];
    int Sw = 0, Sd = 0;
    GetSegmentWidth(l.Dl, l.Dr, first.GetDataSetCount(), font_->measuredWidth, Sw, Sd);
    for (int j = 0; j < first.GetDataSetCount(); ++j)
        if (const CTrace* set = first.GetDataSet(j))
            over(l.Dl + j * Sw, l.Dl + j * Sw + Sd, set->GetFirstX(), set->GetLastX());
}

// A negative step gives 0, and the loop in drawTraces then draws no group. A step of 100 with a
// height of 250 gives 2, and any height below the step gives 1.
int CPlotArea::CombinerGroupSize(int groupHeight, double step) {
    if (step < 0.0) return 0;
    if (step == 0.0) return 1;  // rows on top of each other: one trace a group
    return std::max(1, static_cast<int>(groupHeight / step));
}

void CPlotArea::DrawImpl(PlotDC& dc) {
    // All recorded geometry is reset first, so a failed layout leaves layout_ invalid and no stale
    // rows, axes or walls.
    layout_ = Layout{};
    rows_.clear();
    xAxes_.clear();
    depthFrom_ = depthTo_ = QPoint();
    sideWall_.clear();
    backWall_.clear();
    CLabelOccupancyMap profile(0, 0, 0);
    COccupiedRectList rects;
    if (traces_.empty() || !font_) {
        // With no traces or no font, nothing is drawn and the plot's regions are cleared.
        if (regions_) regions_->ClearRect(rect_);
        return;
    }
    const DCFont previousFont = font_->CreateFontForDC(dc);
    const int w = font_->measuredWidth;
    const int h = font_->measuredHeight;
    yAxis_.SetRange(0.0, 100.0, false);
    xAxis_.SetRect(rect_);
    yAxis_.SetRect(rect_);
    Layout l;
    l.L = static_cast<int>(w * marginLeft_);
    l.R = static_cast<int>(w * marginRight_);
    l.T = static_cast<int>(h * marginTop_);
    l.B = static_cast<int>(h * marginBottom_);
    headingBlocks_.clear();
    l.headingShown = m_nHeadingMode != 0;
    // A heading width of zero is fitted to the titles. A fitted width stays in m_dHeadingWidth for
    // later draws; if the titles don't fit, only this draw hides the column.
    if ((m_nHeadingMode == 2 || m_nHeadingMode == 3) && m_dHeadingWidth == 0.0) {
        int longest = 0;
        for (const CTrace* t : traces_)
            longest = std::max(longest, static_cast<int>(t->Title().size()));
        const HeadingFit fit =
            FitHeadingColumn(rect_.right - rect_.left, rect_.bottom - rect_.top, w, h,
                             static_cast<int>(traces_.size()), m_nHeadingMode, longest,
                             m_dHeadingShare, m_dHeadingWidth);
        m_nLinesPerTrace = fit.linesPerTrace;
        if (fit.fits)
            m_dHeadingWidth = fit.widthChars;
        else
            l.headingShown = false;
    }
    l.Hw = l.headingShown ? static_cast<int>(w * m_dHeadingWidth) : 0;
    // One text height at the top is kept for the magnification brackets.
    const int topReserve = magnification_ && magnification_->HasRanges() ? h : 0;
    l.yAxisShown = m_bShowYAxis;
    l.xAxisShown = m_bShowXAxis;
    layoutLeftAxis(l);
    // The X axis takes two text heights, or three with a title.
    const int xAxisHeight = l.xAxisShown ? 2 * h + (m_xTitle.isEmpty() ? 0 : h) : 0;
    l.Bl = rect_.bottom - xAxisHeight;
    l.Dt = rect_.top + topReserve;
    l.Db = l.Bl - 1;
    if (!layoutRows(l, h) || !layoutColumns(l, w, h)) {
        dc.SelectFont(previousFont);
        return;
    }
    // Measuring pass: the left axis is sized to its longest label, then everything again.
    drawTraces(dc, l, true, profile, rects);
    if (!m_bYLabelWidthFixed) {
        // The second layout starts from the first one's results, so margins, axes and the heading
        // column given up there stay given up.
        m_dYLabelWidth = longestYLabel_ + 0.1;
        const bool yShown = l.yAxisShown;
        layoutLeftAxis(l);
        if (!yShown) l.Ax = rect_.left, l.Yw = 0;
        if (!layoutRows(l, h) || !layoutColumns(l, w, h)) {
            dc.SelectFont(previousFont);
            return;
        }
    }
    // layout_ is set only after both layouts succeed.
    l.valid = true;
    layout_ = l;
    dc.SetPen(0, dc.DevicePenWidth());
    drawXAxis(dc, l);
    if (l.headingShown && m_nHeadingMode == 1 && depthAxis_) drawDepthAxis(dc, l);
    drawTraces(dc, l, false, profile, rects);
    // The heading column follows drawTraces, which sets the label areas that the blocks are
    // aligned to.
    if (l.headingShown && m_nHeadingMode >= 2 && m_nHeadingMode <= 4)
        drawHeadingColumn(dc, rect_.right - l.Hw, l.Hw, l.Db);
    if (topReserve != 0 && magnification_) drawMagnification(dc, l);
    dc.SelectFont(previousFont);
}

}  // namespace zar::plot
