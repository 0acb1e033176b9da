/*
 * Draws a square dot map from the stored header data: each row's parent mass gives the vertical
 * position, and each mass of that row whose intensity passes a threshold becomes a dot.
 * DenovoDotRadius turns an intensity into a radius. SetNumScans must run before SetIntensities,
 * because only rows below numScans are copied. DrawImpl derives the threshold, the largest radius
 * and the pixel scale from the stored data, and records the dot count, the largest radius and the
 * plot rectangle for later queries.
 */
#include "plot/graph/DenovoGraph.h"

#include "plot/elements/Axis.h"

#include "platform/core/Numbers.h"

#include <cmath>

namespace zar::plot {

namespace {

constexpr char kNoData[] = "No denovo data available";
constexpr char kTitle[] = "Denovo Plot";
// The plot inside the drawing rectangle: room for the axes at the left and bottom.
constexpr int kInsetLeft = 15, kInsetTop = 5, kInsetRight = 5, kInsetBottom = 15;

}  // namespace

// Each doubling of z over t adds one to the radius. For t = 100: z = 150 gives 0 + 1 = 1, z = 800
// gives 3 + 1 = 4, and any z at or below t gives 0, so no dot.
int DenovoDotRadius(std::int32_t z, std::int32_t t, int maxRadius) {
    if (t <= 0 || z <= t) return 0;
    const int r = static_cast<int>(std::floor(std::log(double(z) / t) / std::log(2.0))) + 1;
    return std::min(r, maxRadius);
}

CDenovoGraph::CDenovoGraph() = default;

bool CDenovoGraph::SetNumScans(int count) {
    if (count < 0 || count > kMaxDenovoScans) return false;
    data_.numScans = count;
    return true;
}

void CDenovoGraph::SetIntensities(const std::int32_t* const* rows,
                                  const std::int32_t* parentMasses) {
    // The first parent mass sets the row length. A negative first mass or a null array gives 0, so
    // each copied row then holds one value.
    const int n = parentMasses ? std::max(parentMasses[0], 0) : 0;
    for (int r = 0; r < kMaxDenovoScans; ++r) {
        // Every slot is cleared, so rows beyond the new scan count do not keep old data.
        data_.rows[r].clear();
        // Only the rows in use are read: a caller passes one array per scan.
        if (!rows || r >= data_.numScans || !rows[r]) continue;
        data_.rows[r].assign(rows[r], rows[r] + n + 1);
    }
}

void CDenovoGraph::DrawImpl(PlotDC& dc) {
    dots_ = 0;
    largest_ = 0;
    // The previous font is kept so it can be selected again on every return path.
    const DCFont previous = font_.CreateFontForDC(dc);
    const int h = font_.measuredHeight;
    ElementRect plot{rect_.left + kInsetLeft, rect_.top + kInsetTop, rect_.right - kInsetRight,
                     rect_.bottom - kInsetBottom};
    const CDenovoHeaderInfo& d = data_;
    // A single scan shows the centred no-data text; zero scans draw nothing.
    if (d.numScans == 1) {
        const QSize extent = dc.GetTextExtent(QString::fromLatin1(kNoData));
        dc.SetTextAlign(TA_LEFT | TA_BASELINE);
        dc.SetTextColor(0);
        dc.TextOut(rect_.left + rect_.width() / 2 - extent.width() / 2,
                   rect_.top + rect_.height() / 2, QString::fromLatin1(kNoData));
        dc.SelectFont(previous);
        return;
    }
    if (d.numScans < 2) {
        dc.SelectFont(previous);
        return;
    }
    // Room for the labels: the widest value at the left, two text lines under the plot.
    const int labelWidth = std::max(dc.GetTextExtent(QCFormat("%d", d.xEnd)).width(),
                                    dc.GetTextExtent(QStringLiteral("m/z")).width());
    plot.left += labelWidth + h / 2;
    plot.bottom -= 2 * h;
    if (dc.IsPrinting()) {
        dc.SetPen(0, dc.DevicePenWidth());
        dc.SetNullBrush();
        dc.Rectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
    }
    // A square map: the shorter side sets both.
    const int side = std::max(std::min(plot.width(), plot.height()), 1);
    plot.right = plot.left + side;
    plot.top = plot.bottom - side;
    plot_ = plot;

    CAxis::Settings settings;
    settings.maxDecimals = 0;
    CAxis xAxis(plot.left, plot.bottom, plot.right, plot.bottom, d.xStart, d.xEnd, settings,
                &font_);
    xAxis.SetTitle(QString::fromLatin1(kTitle));
    xAxis.SetLabelsAbove(false);
    dc.SetPen(0, dc.DevicePenWidth());
    xAxis.Draw(dc);
    // The vertical axis is reversed: the start mass at the top, growing downwards.
    CAxis yAxis(plot.left, plot.top, plot.left, plot.bottom, d.xStart, d.xEnd, settings, &font_);
    yAxis.SetLabelsLeft(true);
    yAxis.Draw(dc);

    const int span = d.xEnd - d.xStart;
    // A display range of 0 (or a negative one) gives no threshold: the axes and no dots.
    if (span <= 0 || d.displayRange <= 0 || d.maxIntensity <= 0) {
        dc.SelectFont(previous);
        return;
    }
    // Integer division: a maximum of 10000 and a display range of 50 give 200. A display range
    // above the maximum gives 0, and then every radius is 0.
    const std::int32_t t = d.maxIntensity / d.displayRange;
    // A span of 1500 allows radii up to 15. A span under 100 gives 0, which caps every radius at
    // 0.
    const int maxRadius = span / 100;
    const double scale = double(side) / span;
    auto px = [&](double mass) { return plot.left + static_cast<int>((mass - d.xStart) * scale); };
    auto py = [&](double mass) { return plot.top + static_cast<int>((mass - d.xStart) * scale); };
    // The first parent mass is the last column read from each row. Row 0 itself is not drawn,
    // because the loop starts at 1.
    const int lastMass = d.parentMasses[0];
    dc.SaveState();
    // The clip is one pixel wider and taller so dots on the right and bottom edges stay visible.
    // RestoreState below removes it.
    dc.IntersectClipRect(plot.left, plot.top, plot.right + 1, plot.bottom + 1);
    for (int r = 1; r < d.numScans; ++r) {
        const int p = d.parentMasses[r];
        // Rows whose parent mass lies on or outside the axis ends are skipped.
        if (p <= d.xStart || p >= d.xEnd) continue;
        const std::vector<std::int32_t>& row = d.rows[r];
        // The row's sign picks the pen and brush colours: 1, -1 and any other value each have
        // their own pair.
        switch (d.signs[r]) {
            case 1:
                dc.SetPen(0x0000FF);
                dc.SetBrush(0x0000FF);
                break;
            case -1:
                dc.SetPen(0xFF0000);
                dc.SetBrush(0xFFBFBF);
                break;
            default:
                dc.SetPen(0);
                dc.SetBrush(0xFFBFBF);
                break;
        }
        for (int x = d.xStart; x <= lastMass; ++x) {
            if (x < 0 || static_cast<std::size_t>(x) >= row.size()) continue;
            const int radius = DenovoDotRadius(row[x], t, maxRadius);
            if (radius == 0) continue;
            // The radius is in mass units, scaled to pixels, with at least one pixel. For example,
            // radius 4 at scale 0.4 gives 1.
            const int rx = std::max(static_cast<int>(radius * scale), 1);
            // The +1 on the right and bottom gives a box 2*rx+1 pixels across, centred on the
            // point.
            dc.Ellipse(px(x) - rx, py(p) - rx, px(x) + rx + 1, py(p) + rx + 1);
            ++dots_;
            largest_ = std::max(largest_, radius);
        }
    }
    dc.RestoreState();
    dc.SelectFont(previous);
}

}  // namespace zar::plot
