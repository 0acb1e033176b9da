// Renders a spectrum and a chromatogram the way the graphs compose them (heading block, plot
// area, traces, markers, magnified range). With ZAR_TEST_PICTURES set the picture is kept for a
// look.

#include "plot/elements/HeadingBlock.h"
#include "plot/elements/PlotArea.h"
#include "tests/plot/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zar::plot;

namespace {

// Places a heading block above a plot area that holds one trace, and lets CProporPitchFont size
// both inside area before drawing. The heading has the title on the left and "NL:" with the
// trace's maximum intensity on the right. The plot area adds its region to regions when drawn,
// which the test counts. Markers must be handed to the trace before Draw.
void DrawPlot(PlotDC& dc, const ElementRect& area, CTrace& trace, const QString& heading,
              CMarkerList* markers, CZoomFactorLabel& magnification, double xStart, double xEnd,
              PlotRegionList& regions) {
    PlotFont font;
    CHeadingBlock block(60, 2, &font);
    block.AddItem(heading, 0, 0, 0, true);
    block.AddItem(QStringLiteral("NL: ") + FormatExponent(trace.GetMaxIntensity()), kRightAligned,
                  0, 0, false);
    block.SetBottomRule(false);
    CPlotArea plotArea({&trace}, &regions, &magnification, &font);
    plotArea.SetMargins(0.2, 0.0, 0.0, 1.0);
    plotArea.SetVisibleXRange(xStart, xEnd);
    plotArea.m_yTitles[0] = QStringLiteral("Relative Abundance");
    trace.SetMarkerLists(markers, nullptr);
    CProporPitchFont sizer(60, 20, 50, 12, 0.084, 0.133, &font);
    sizer.SetRect(area);
    sizer.SetChildren({&block, 2.0, 0.0}, &plotArea, {});
    sizer.Draw(dc);
}

}  // namespace

TEST(DemoRenderTest, SpectrumAndChromatogram) {
    plottest::Canvas canvas(900, 700, true);
    PlotDC& dc = *canvas.dc;
    PlotRegionList regions;

    std::vector<TracePoint> spectrum;
    std::uint32_t seed = 12345;
    // A linear congruential generator; the top 24 of its 32 bits over 2^24 give a fraction in [0,
    // 1).
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1u << 24);
    };
    // Steps of 0.5 to 6.5 across 200–1400. Raising a fraction to the sixth power leaves most
    // intensities small, and about 3% of points get kFlagFirst, so only some peaks pass the label
    // threshold of 5.
    for (double mz = 200; mz < 1400; mz += 0.5 + 6 * next()) {
        TracePoint p;
        p.position = mz;
        p.intensity = std::pow(next(), 6) * 100;
        if (next() < 0.03) p.flags = kFlagFirst;
        spectrum.push_back(p);
    }
    CSpecTrace spec;
    spec.SetPoints(spectrum.data(), spectrum.size());
    TraceScaling s;
    s.yMin = 0;
    s.yMax = 100;
    spec.SetScaling(s);
    spec.m_nStyle = 1;
    spec.m_bFlagTags = true;
    spec.m_dLabelThreshold = 5;
    CZoomFactorLabel specZoom;
    DrawPlot(dc, {0, 0, 899, 349}, spec,
             QStringLiteral("#1234 RT: 23.45 + c ESI d Full ms2 445.12@35.00 [ 120.00-1500.00]"),
             nullptr, specZoom, 200, 1400, regions);

    std::vector<TracePoint> chro;
    // 20000 points 0.003 apart span 0 to 60, with peaks of 80 at 20 and 45 at 34, plus up to 5 of
    // noise.
    for (int i = 0; i < 20000; ++i) {
        TracePoint p;
        p.position = i * 0.003;
        const double t = p.position;
        p.intensity = 80 * std::exp(-(t - 20) * (t - 20) / 0.5) +
                      45 * std::exp(-(t - 34) * (t - 34) / 2) + 5 * next();
        chro.push_back(p);
    }
    CChroTrace trace;
    trace.SetPoints(chro.data(), chro.size());
    trace.SetScaling(s);
    trace.m_lineColor = RGBRef(0, 0, 180);
    trace.SetDecimals(2);
    trace.m_dLabelThreshold = 30;
    CMarkerList markers;
    MarkerNode baseline;
    // A baseline from 18.5 to 21.5 under the first peak, with drop lines down to 0 at both ends.
    baseline.startPosition = 18.5;
    baseline.endPosition = 21.5;
    baseline.startIntensity = 4;
    baseline.endIntensity = 5;
    baseline.lineColor = RGBRef(200, 0, 0);
    baseline.symbol = ZAR_PLOTLib::VXPlot_MarkerSymbolType_Box;
    baseline.dropLines = true;
    baseline.dropStartIntensity = 0;
    baseline.dropEndIntensity = 0;
    markers.Add(baseline);
    CZoomFactorLabel chroZoom;
    chroZoom.AddRange(5.0, 40, 55);
    DrawPlot(dc, {0, 350, 899, 699}, trace,
             QStringLiteral("TIC  F: + c ESI Full ms [ 400.00-2000.00]"), &markers, chroZoom, 0, 60,
             regions);

    QImage& image = canvas.finish();
    // One region for each DrawPlot call. The point (450, 200) falls in the spectrum's area, rows 0
    // to 349, so it maps to a position inside that plot's 200–1400 range.
    EXPECT_EQ(regions.size(), 2u);
    const PlotRegion* r = regions.Find(450, 200);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->ScreenToX(450, 200), 200.0);
    EXPECT_LT(r->ScreenToX(450, 200), 1400.0);
    // The trace's colour is on the chromatogram.
    bool blue = false;
    // Looks in the lower half only, where the chromatogram is drawn, for the exact trace colour 0,
    // 0, 180.
    for (int y = 350; y < 700 && !blue; ++y)
        for (int x = 0; x < 900 && !blue; ++x) blue = image.pixel(x, y) == qRgb(0, 0, 180);
    EXPECT_TRUE(blue);
    zartest::KeepPicture(image, QStringLiteral("plot-demo"));
}
