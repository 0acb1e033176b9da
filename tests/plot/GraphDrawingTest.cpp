/*
 * Tests for the graph drawing and its handler. They cover font settings read from the per-user
 * "Global" registry section, colour choice for screen and paper, and splitting the X range into
 * requested rows. They also cover depth angle limits, zoom, scroll and Y limits through the
 * handler, labels, markers and magnification, and how a label's vertical anchor code is stored.
 * The fixture clears the registry cache and the cached font settings both before and after each
 * test, so settings read in one test never carry into the next.
 */
#include "plot/graph/GraphDrawing.h"
#include "plot/graph/GraphHandler.h"
#include "plot/graph/RegSetting.h"
#include "tests/plot/EngineTestSupport.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zar;
using namespace zar::plot;

namespace {

class GraphDrawingTest : public ::testing::Test {
  protected:
    // The registry cache is cleared before the font settings are reset, so the settings cannot be
    // rebuilt from stale cached registry values.
    void SetUp() override {
        ResetRegistryCache();
        ResetPlotFontSettings();
    }
    void TearDown() override {
        ResetPlotFontSettings();
        ResetRegistryCache();
    }
    zartest::ScopedConfigDir config_;
};

// Writes both bounds into the "Global" section so that the next reset of the font settings reads
// them back.
void WriteFontSizes(double minimum, double maximum) {
    CRegSetting key(RegRoot::CurrentUser, QStringLiteral("Global"), true);
    key.WriteDouble(QStringLiteral("KorPlt_ProporPitchFontMinSize"), minimum);
    key.WriteDouble(QStringLiteral("KorPlt_ProporPitchFontMaxSize"), maximum);
}

}  // namespace

TEST_F(GraphDrawingTest, FontSettingsDefaultsAndOutOfRangeValues) {
    struct Case {
        double minimum, maximum;
        double expectedMin, expectedMax;
    };
    // Only the first pair lies inside the allowed range and is kept. In the second case 0.6
    // exceeds 5/9 (about 0.556); in the third 0.05 is under 1/18 (about 0.0556). In each rejected
    // case both bounds fall back to the defaults, not just the bad one.
    const Case cases[] = {
        {0.1, 0.2, 0.1, 0.2},
        {0.084, 0.6, kDefaultFontMinSize, kDefaultFontMaxSize},   // maximum above 5/9
        {0.05, 0.133, kDefaultFontMinSize, kDefaultFontMaxSize},  // minimum below 1/18
        {0.2, 0.1, kDefaultFontMinSize, kDefaultFontMaxSize},     // maximum below minimum
    };
    for (const Case& c : cases) {
        WriteFontSizes(c.minimum, c.maximum);
        // Without this reset, GetPlotFontSettings could return the values cached from the previous
        // case instead of reading the ones just written.
        ResetPlotFontSettings();
        const PlotFontSettings& s = GetPlotFontSettings();
        EXPECT_EQ(s.minSize, c.expectedMin) << c.minimum << " " << c.maximum;
        EXPECT_EQ(s.maxSize, c.expectedMax);
        // Reading the maximum back from the registry checks that a rejected pair is replaced in
        // storage as well as in memory.
        double written = 0;
        CRegSetting(RegRoot::CurrentUser, QStringLiteral("Global"), false)
            .ReadDouble(QStringLiteral("KorPlt_ProporPitchFontMaxSize"), written);
        EXPECT_EQ(written, c.expectedMax);  // corrected values are written back
    }
    CRegSetting(RegRoot::CurrentUser, QString(), false);
    // With the section deleted there is no stored font name, so the reset falls back to Arial and
    // is expected to write the name back, which ReadString then finds.
    RegKey::deleteKey(RegRoot::CurrentUser, QStringLiteral("Software\\Korvath\\Veltrix\\Global"));
    ResetPlotFontSettings();
    EXPECT_EQ(GetPlotFontSettings().name, QStringLiteral("Arial"));
    QString name;
    EXPECT_TRUE(CRegSetting(RegRoot::CurrentUser, QStringLiteral("Global"), false)
                    .ReadString(QStringLiteral("KorPlt_ProporPitchFontName"), name));
}

TEST_F(GraphDrawingTest, ColourModes) {
    plottest::Canvas screen;
    // On screen, modes 0 and 1 both yield black (0) and mode 2 passes the given colour through. On
    // a printing target, mode 1 passes the colour through instead.
    EXPECT_EQ(ColorForOutput(*screen.dc, 0, 0xFF), 0u);
    EXPECT_EQ(ColorForOutput(*screen.dc, 1, 0xFF), 0u);  // black on the screen
    EXPECT_EQ(ColorForOutput(*screen.dc, 2, 0xFF), 0xFFu);
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    PlotDC::Target paper;
    paper.printing = true;
    PlotDC printer(painter, paper);
    EXPECT_EQ(ColorForOutput(printer, 1, 0xFF), 0xFFu);  // in colour on paper
}

// 301 points at positions 0..300 split into three requested rows give strips 0..100, 100..200 and
// 200..300, each with its own hit region.
TEST_F(GraphDrawingTest, RequestedRowsSplitTheXRange) {
    std::vector<TracePoint> points(301);
    for (int i = 0; i <= 300; ++i) {
        points[i].position = i;
        points[i].intensity = 10 + i % 7;
    }
    CChroTrace trace;
    trace.SetPoints(points.data(), points.size());
    CGraphDrawing graph;
    PlotRegionList regions;
    graph.SetRegions(&regions);
    graph.SetTraces({&trace});
    graph.m_dXLow = 0;
    graph.m_dXHigh = 300;
    graph.m_YLimits = {0, 100, 0, 20, 0};
    graph.m_bRowsRequested = true;
    graph.m_nRequestedRows = 3;
    graph.SetRect(0, 0, 600, 600);
    plottest::Canvas c(620, 620);
    graph.Draw(*c.dc);
    ASSERT_EQ(graph.LastStrips().size(), 3u);
    EXPECT_EQ(graph.LastStrips()[0], std::make_pair(0.0, 100.0));
    EXPECT_EQ(graph.LastStrips()[2], std::make_pair(200.0, 300.0));
    EXPECT_EQ(regions.size(), 3u);  // one hit region per strip
    // With drawing suspended, the strips of the previous drawing are still reported, so the count
    // stays at 3.
    graph.m_bSuspendDrawing = true;
    graph.Draw(*c.dc);
    EXPECT_EQ(graph.LastStrips().size(), 3u);  // nothing drawn while suspended
}

TEST_F(GraphDrawingTest, DepthAnglesAreLimited) {
    CGraphDrawing graph;
    // 120 is clamped to 90 for the row angle and -5 to 0 for the column angle.
    graph.SetDepthView(true, 120.0, -5.0);
    EXPECT_EQ(graph.PlotArea().m_dRowAngle, 90.0);
    EXPECT_EQ(graph.PlotArea().m_dColumnAngle, 0.0);
}

TEST_F(GraphDrawingTest, HandlerZoomScrollAndLimits) {
    CGraphDrawing graph;
    CGraphHandler spec(graph, GraphFamily::Spectrum);
    graph.m_dXLow = graph.m_dXHigh = 5.0;
    // Zooming a range of width 0 leaves both ends at 5 but still reports a change.
    EXPECT_TRUE(spec.ZoomIn());  // width 0 stays 0, still true
    EXPECT_EQ(graph.m_dXLow, 5.0);
    EXPECT_EQ(graph.m_dXHigh, 5.0);
    EXPECT_TRUE(spec.ZoomFull());
    // The first ZoomFull returns true and the second returns false, since nothing is left to
    // change; scrolling right is then refused as well.
    EXPECT_FALSE(spec.ZoomFull());  // both ends already follow the data
    EXPECT_FALSE(spec.ScrollRight());

    CGraphHandler chro(graph, GraphFamily::Chromatogram);
    graph.m_dXLow = 10;
    graph.m_dXHigh = 20;
    // No data range has been given yet, so ZoomFull leaves the view at 10..20.
    EXPECT_FALSE(chro.ZoomFull());  // no data range: nothing changes
    EXPECT_EQ(graph.m_dXLow, 10.0);
    double a = 0, b = 0;
    chro.GetDataXRange(a, b);
    EXPECT_EQ(b, 200.0);
    chro.SetDataRange(std::make_pair(0.0, 25.0));
    // With data over 0..25 and a view of 10..20, one step right moves the high end from 20 to 21.
    EXPECT_TRUE(chro.ScrollRight());
    EXPECT_DOUBLE_EQ(graph.m_dXHigh, 21.0);
    graph.m_dXLow = graph.m_dXHigh = 25.0;
    EXPECT_FALSE(chro.ScrollRight());  // zero range: no step
    // Zooming out the zero-width view at 25 widens it while the high end stays at the data's end
    // of 25.
    EXPECT_TRUE(chro.ZoomOut());       // widened within the data range
    EXPECT_EQ(graph.m_dXHigh, 25.0);
    EXPECT_TRUE(chro.ZoomFull());
    EXPECT_EQ(graph.m_dXLow, 0.0);
    EXPECT_EQ(graph.m_dXHigh, 25.0);

    chro.SetYAxisLimits(1, 2, 3, 4, 5);
    double relMax = 0, norm = 0;
    // Null pointers skip the limits not wanted; the second output is the relative maximum and the
    // fifth the normalisation.
    chro.GetYAxisLimits(nullptr, &relMax, nullptr, nullptr, &norm);
    EXPECT_EQ(relMax, 2.0);
    EXPECT_EQ(norm, 5.0);
    chro.ResetYScale();
    chro.GetYAxisLimits(nullptr, &relMax, nullptr, nullptr, &norm);
    EXPECT_EQ(relMax, 100.0);
    EXPECT_EQ(norm, 0.0);
}

TEST_F(GraphDrawingTest, HandlerLabelsMarkersAndMagnification) {
    CGraphDrawing graph;
    CGraphHandler chro(graph, GraphFamily::Chromatogram);
    HandlerLabel label;
    QStringList lines;
    for (int i = 0; i < 25; ++i) lines << QString::number(i);
    // 25 lines joined with CRLF, more than a label keeps, so the stored node is cut to
    // kMaxLabelLines.
    label.text = lines.join(QStringLiteral("\r\n"));
    EXPECT_FALSE(chro.AddTextLabelMass(label, 1, 1, 0, 0, false));  // the other family's slot
    ASSERT_TRUE(chro.AddTextLabelTime(label, 12, 1, 0, 0, false));
    EXPECT_EQ(graph.UserLabels().labels().front().lines.size(), kMaxLabelLines);
    HandlerMarker marker;
    marker.kind = 5;
    // Kind 5 is rejected, while kind 4 is accepted and stored filled.
    EXPECT_FALSE(chro.AddMarkerTime(marker, 1, 0, 2, 1, 0, 1));
    marker.kind = 4;
    ASSERT_TRUE(chro.AddMarkerTime(marker, 10, 0, 14, 1, 0, 1));
    EXPECT_TRUE(graph.Markers().markers().front().fill);
    // The x range 9..15 covers both the label at 12 and the marker over 10..14, so both are
    // removed.
    chro.RemoveTextLabel(9, 15, -1);
    EXPECT_EQ(graph.UserLabels().size(), 0u);
    EXPECT_EQ(graph.Markers().size(), 0u);
    // A chromatogram handler takes the time variant and refuses the mass variant. The factor 10
    // then applies at 1.5, inside 1..2.
    EXPECT_TRUE(chro.AddMagnifiedRangeTime(10, 1, 2));
    EXPECT_FALSE(chro.AddMagnifiedRangeMass(10, 1, 2));
    EXPECT_EQ(graph.Magnification().FactorAt(1.5), 10.0);

    std::vector<TracePoint> points(3);
    points[0] = {100, 5, 0, 0, 0, 0};
    points[1] = {150, 9, 0, 0, 0, 0};
    points[2] = {300, 50, 0, 0, 0, 0};
    CSpecTrace trace;
    trace.SetPoints(points.data(), points.size());
    graph.SetTraces({&trace});
    CGraphHandler spec(graph, GraphFamily::Spectrum);
    double at = 0;
    // Between 90 and 200 the peaks are 5 at 100 and 9 at 150, so the tallest is at 150. The range
    // 400..500 holds no point, so nothing is found.
    ASSERT_TRUE(spec.FindTallestPeak(90, 200, at));
    EXPECT_EQ(at, 150.0);
    EXPECT_FALSE(spec.FindTallestPeak(400, 500, at));
}

TEST_F(GraphDrawingTest, HandlerPlacesALabelByItsVerticalAnchorCode) {
    struct Case {
        int code;
        QString text;
        int yAnchor;
        bool aboveGraph;
    };
    const Case cases[] = {
        {0, QStringLiteral("a"), 2, true},
        {1, QStringLiteral("a"), 2, false},
        {2, QStringLiteral("a"), 0, false},
        {7, QStringLiteral("a\rb\rc"), 3, true},
    };
    // A fresh graph for each case ensures front() is that case's label; each code is checked
    // against the anchor and above-graph flag stored on the node.
    for (const Case& c : cases) {
        CGraphDrawing graph;
        CGraphHandler spec(graph, GraphFamily::Spectrum);
        HandlerLabel label;
        label.yAnchor = c.code;
        label.text = c.text;
        ASSERT_TRUE(spec.AddTextLabelMass(label, 400.0, 10.0, 0.0, 0.0, false));
        const TextLabelNode& node = graph.UserLabels().labels().front();
        EXPECT_EQ(node.yAnchor, c.yAnchor) << c.code;
        EXPECT_EQ(node.aboveGraph, c.aboveGraph) << c.code;
    }
}
