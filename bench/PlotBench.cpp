// Drawing a profile trace into a full-HD image: the cost must follow the pixel width (columns),
// not the number of points beyond one pass over them at a new zoom; a repaint at the same zoom
// does not pass over the points at all, and neither does the first drawing of new points much.

#include "bench/BenchSupport.h"
#include "plot/elements/PlotArea.h"
#include "plot/elements/Trace.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zar::plot;

namespace {

std::vector<TracePoint> MakeTrace(std::size_t n) {
    std::vector<TracePoint> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 60.0 * static_cast<double>(i) / static_cast<double>(n);
        points[i].position = x;
        points[i].intensity = 50 +
                              40 * std::sin(x * 3.1) * std::cos(static_cast<double>(i) * 0.37) +
                              60 * std::exp(-(x - 20) * (x - 20));
    }
    return points;
}

// The trace over the whole image, the range 0 to 60 and intensities 0 to 160, without labels.
void SetUpTrace(CChroTrace& trace, const std::vector<TracePoint>& points) {
    trace.SetPoints(points.data(), points.size());
    trace.SetRange(0, 60);
    TraceScaling s;
    s.yMin = 0;
    s.yMax = 160;
    trace.SetScaling(s);
    trace.SetRect(0, 0, 1919, 1079);
    trace.m_bPositionLabels = false;
}

// The plain way to draw a profile with QPainter, the anchor: one pass over the points for each
// pixel column's lowest and highest intensity, then the columns' spans and the steps between
// them in one drawLines.
void DrawMinMaxColumns(QPainter& painter, const std::vector<TracePoint>& points, double start,
                       double end, double yMin, double yMax, const QRect& rect) {
    const int width = rect.width();
    std::vector<double> lo(static_cast<std::size_t>(width), 0.0), hi = lo;
    std::vector<char> used(static_cast<std::size_t>(width), 0);
    const double xScale = (width - 1) / (end - start);
    for (const TracePoint& p : points) {
        if (p.position < start || p.position > end) continue;
        const auto c = static_cast<std::size_t>((p.position - start) * xScale);
        if (!used[c]) {
            used[c] = 1;
            lo[c] = hi[c] = p.intensity;
        } else {
            lo[c] = std::min(lo[c], p.intensity);
            hi[c] = std::max(hi[c], p.intensity);
        }
    }
    const double yScale = (rect.top() - rect.bottom()) / (yMax - yMin);
    const auto py = [&](double y) { return static_cast<int>((y - yMin) * yScale) + rect.bottom(); };
    std::vector<QLine> lines;
    lines.reserve(2 * static_cast<std::size_t>(width));
    int previous = -1;
    for (int c = 0; c < width; ++c) {
        if (!used[static_cast<std::size_t>(c)]) continue;
        const int x = rect.left() + c;
        const int top = py(hi[static_cast<std::size_t>(c)]);
        if (previous >= 0)
            lines.emplace_back(rect.left() + previous, py(hi[static_cast<std::size_t>(previous)]),
                               x, top);
        lines.emplace_back(x, top, x, py(lo[static_cast<std::size_t>(c)]));
        previous = c;
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Our trace, every drawing at a zoom of its own (the pass over the points is timed each time),
// against the anchor's min/max drawing of the same points at the same zoom, in turn.
void BM_DrawProfileTrace(benchmark::State& state) {
    const auto points = MakeTrace(static_cast<std::size_t>(state.range(0)));
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    CChroTrace trace;
    SetUpTrace(trace, points);
    double end = 60.0;
    zarbench::RunInterleaved(
        state, "minmax",
        [&] {
            end = end == 60.0 ? 59.5 : 60.0;
            trace.SetRange(0, end);
            QPainter painter(&image);
            PlotDC dc(painter, PlotDC::Target{});
            trace.Draw(dc);
        },
        [&] {
            QPainter painter(&image);
            DrawMinMaxColumns(painter, points, 0, end, 0, 160, QRect(0, 0, 1920, 1080));
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawProfileTrace)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Our trace against the anchor, in turn in every iteration, into the same image. With drawing
// kRepaint the zoom stays (ours draws from the columns it kept); with kNewZoom every drawing is
// at a zoom of its own (ours works its columns out again); with kFirstDrawing every drawing is
// the first of newly loaded points, as when a run is opened (ours has nothing of them yet), for
// both sides alike. Counters: both wall times, their ratio, both processor times and the load.
enum Drawing { kNewZoom = 0, kRepaint = 1, kFirstDrawing = 2 };

void BM_DrawProfileVsMinMaxAnchor(benchmark::State& state) {
    const auto points = MakeTrace(static_cast<std::size_t>(state.range(0)));
    const auto drawing = static_cast<Drawing>(state.range(1));
    QImage image(1920, 1080, QImage::Format_RGB32);
    CChroTrace trace;
    SetUpTrace(trace, points);
    image.fill(Qt::white);
    double end = 60.0;
    const auto next = [&] {
        if (drawing == kNewZoom) {
            end = end == 60.0 ? 59.5 : 60.0;
            trace.SetRange(0, end);
        } else if (drawing == kFirstDrawing) {
            trace.SetPoints(points.data(), points.size());
        }
    };
    {  // the first drawing at this zoom is no repaint
        QPainter painter(&image);
        PlotDC dc(painter, PlotDC::Target{});
        trace.Draw(dc);
    }
    double oursCpu = 0.0;
    double anchorCpu = 0.0;
    zarbench::RunInterleaved(
        state, "minmax",
        [&] {
            zarbench::AddCpuSeconds(oursCpu, [&] {
                next();
                QPainter painter(&image);
                PlotDC dc(painter, PlotDC::Target{});
                trace.Draw(dc);
            });
        },
        [&] {
            zarbench::AddCpuSeconds(anchorCpu, [&] {
                QPainter painter(&image);
                DrawMinMaxColumns(painter, points, 0, end, 0, 160, QRect(0, 0, 1920, 1080));
            });
        });
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_cpu_ms"] = 1e3 * oursCpu / n;
    state.counters["minmax_cpu_ms"] = 1e3 * anchorCpu / n;
}
BENCHMARK(BM_DrawProfileVsMinMaxAnchor)
    ->ArgNames({"points", "drawing"})
    ->Args({1000000, kRepaint})
    ->Args({1000000, kNewZoom})
    ->Args({1000000, kFirstDrawing})
    ->Args({100000, kFirstDrawing})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The whole plot body: axes, measuring pass, layout, the trace with its peak labels; the anchor
// is the min/max drawing of the same points alone (no axes, no labels), in turn.
void BM_DrawPlotArea(benchmark::State& state) {
    const auto points = MakeTrace(static_cast<std::size_t>(state.range(0)));
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    PlotFont font;
    font.height = -14;
    CChroTrace trace;
    trace.SetPoints(points.data(), points.size());
    TraceScaling s;
    s.yMin = 0;
    s.yMax = 160;
    trace.SetScaling(s);
    trace.m_dLabelThreshold = 100;
    PlotRegionList regions;
    CZoomFactorLabel magnification;
    CPlotArea area({&trace}, &regions, &magnification, &font);
    area.SetVisibleXRange(0, 60);
    area.SetRect(0, 0, 1919, 1079);
    zarbench::RunInterleaved(
        state, "minmax",
        [&] {
            QPainter painter(&image);
            PlotDC dc(painter, PlotDC::Target{});
            area.Draw(dc);
        },
        [&] {
            QPainter painter(&image);
            DrawMinMaxColumns(painter, points, 0, 60, 0, 160, QRect(0, 0, 1920, 1080));
        });
}
BENCHMARK(BM_DrawPlotArea)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zarbench::RunBenchmarks(argc, argv);
}
