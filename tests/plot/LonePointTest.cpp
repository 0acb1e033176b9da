// A run of one scan and a spectrum of one peak are drawn as any other: the point stands as a
// line from the baseline to its height, in the middle of an axis with labels, not on a range of
// no width that draws nothing.

#include "plot/graph/ChroGraph.h"
#include "plot/graph/SpecGraph.h"
#include "tests/plot/EngineTestSupport.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zar;
using namespace zar::plot;
using namespace ZAR_PLOTLib;

namespace {

constexpr double kIntensity = 2.31e7;

// What a drawing shows of its one point: the X axis's range and labels, and the tallest run of
// dark pixels in one column of the data area.
struct Drawn {
    double axisStart = 0.0;
    double axisEnd = 0.0;
    int labels = 0;
    int tallestInk = 0;
    int dataHeight = 0;
};

Drawn Draw(CGraphDrawing& graph) {
    constexpr int kWidth = 900;
    constexpr int kHeight = 400;
    graph.SetRect(0, 0, kWidth, kHeight);
    plottest::Canvas canvas(kWidth, kHeight, true);
    graph.Draw(*canvas.dc);
    Drawn d;
    if (graph.PlotArea().LastXAxes().empty() || graph.PlotArea().LastRows().empty()) return d;
    d.axisStart = graph.PlotArea().LastXAxes()[0].start;
    d.axisEnd = graph.PlotArea().LastXAxes()[0].end;
    for (const CAxis::Tick& tick : graph.PlotArea().XAxis().Ticks())
        if (!tick.label.isEmpty()) ++d.labels;
    const ElementRect data = graph.PlotArea().LastRows()[0].data;
    d.dataHeight = data.bottom - data.top;
    const QImage& image = canvas.finish();
    for (int x = data.left + 1; x < data.right - 1; ++x) {
        int ink = 0;
        for (int y = data.top; y < data.bottom - 1; ++y)
            if (qGray(image.pixel(x, y)) < 128) ++ink;
        d.tallestInk = std::max(d.tallestInk, ink);
    }
    return d;
}

class LonePointTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistryCache(); }
    zartest::ScopedConfigDir config_;
};

void ExpectDrawnAround(const Drawn& d, double value, const char* what) {
    EXPECT_LT(d.axisStart, value) << what;
    EXPECT_GT(d.axisEnd, value) << what;
    EXPECT_GE(d.labels, 2) << what;
    // From the baseline to the full height of a relative scale.
    EXPECT_GT(d.tallestInk, d.dataHeight * 3 / 4) << what;
}

}  // namespace

TEST_F(LonePointTest, ARunOfOneScanDrawsItsPointOnATimeAxis) {
    TracePoint point;
    point.position = 12.5;
    point.intensity = kIntensity;
    point.scanNumber = 7;
    CChroGraph graph;
    graph.SetTrace(&point, 1);
    graph.m_dXLow = graph.m_dXHigh = 12.5;  // the run starts and ends with its one scan
    graph.m_bYRange = true;
    ExpectDrawnAround(Draw(graph), 12.5, "one scan");
    // The view keeps the range it was given.
    EXPECT_EQ(graph.m_dXLow, 12.5);
    EXPECT_EQ(graph.m_dXHigh, 12.5);
}

TEST_F(LonePointTest, ASpectrumOfOnePeakDrawsItOnAMassAxis) {
    for (const int style :
         {0, int(VXPlot_SpecStyle_StickStyle), int(VXPlot_SpecStyle_ProfileStyle)}) {
        CSpecSegmentData data;
        data.Reset(1);
        data.SetSegment(0, {{785.8426, kIntensity, 7}});
        data.SetRange(0, 785.8426, 785.8426);
        CSpecGraph graph;
        graph.SetData(&data, nullptr);
        graph.m_nPlotStyle = style;
        graph.m_dXLow = graph.m_dXHigh = 785.8426;  // the scan's mass range is its one peak
        graph.m_bYRange = true;
        ExpectDrawnAround(Draw(graph), 785.8426, style == 0 ? "default style" : "given style");
    }
}

// A range of no width at zero is widened too, and a range of some width is left as it is.
TEST_F(LonePointTest, OnlyARangeOfNoWidthIsWidened) {
    const struct {
        double start, end;
        bool widened;
    } cases[] = {{0.0, 0.0, true}, {12.5, 12.5, true}, {12.0, 13.0, false}, {0.001, 0.002, false}};
    for (const auto& c : cases) {
        const auto [start, end] = CPlotArea::DrawnXRange(c.start, c.end);
        if (c.widened) {
            EXPECT_LT(start, c.start);
            EXPECT_GT(end, c.end);
            EXPECT_DOUBLE_EQ((start + end) / 2, c.start);
        } else {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
}
