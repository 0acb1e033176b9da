// Segmented spectrum traces, the depth axis with its walls and hit regions, and the scan filter
// that hit regions and the tracking cursor hand back.
#include "plot/elements/PlotArea.h"
#include "plot/elements/TrackingCursor.h"
#include "tests/plot/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zar::plot;
using plottest::Canvas;

namespace {

// Samples every 5 units from `from` to `to` inclusive, with intensities between 0 and `height`
// following sin(x); for example Peaks(100, 200, 50) gives 21 points at 100, 105, …, 200.
// Whole-number starts and steps of 5.0 add up exactly, so the end point is always included.
std::vector<TracePoint> Peaks(double from, double to, double height) {
    std::vector<TracePoint> points;
    for (double x = from; x <= to; x += 5.0) {
        TracePoint p;
        p.position = x;
        p.intensity = height * (0.5 + 0.5 * std::sin(x));
        points.push_back(p);
    }
    return points;
}

// Only yMin and yMax are set, so each trace's own maximum decides how tall its peaks are drawn.
TraceScaling Scaling(double yMax) {
    TraceScaling s;
    s.yMin = 0.0;
    s.yMax = yMax;
    return s;
}

// A spectrum of three segments, 100-200, 300-400 and 600-700.
struct SegmentedPlot {
    // The first segment lives on the trace itself, through SetPoints and SetXExtent, and the other
    // two are added as data sets with their own extents. All three get the same 0..100 scaling,
    // while the visible range of 0..1000 covers all of them.
    SegmentedPlot() {
        font.height = -12;  // 8 x 12 pixel characters
        segments = {Peaks(100, 200, 50), Peaks(300, 400, 80), Peaks(600, 700, 20)};
        trace.SetPoints(segments[0].data(), segments[0].size());
        trace.SetXExtent(100, 200);
        trace.AddDataSet(segments[1].data(), segments[1].size(), 300, 400);
        trace.AddDataSet(segments[2].data(), segments[2].size(), 600, 700);
        // The flag only counts once there is more than one data set, as the data set test below
        // shows.
        trace.m_bSegmented = true;
        trace.m_bPositionLabels = false;
        // GetDataSet(0) is the trace itself, so this loop scales the base segment as well as the
        // two added ones.
        for (int j = 0; j < 3; ++j) trace.GetDataSet(j)->SetScaling(Scaling(100));
        area = std::make_unique<CPlotArea>(std::vector<CTrace*>{&trace}, &regions, &magnification,
                                           &font);
        area->m_bShowYAxis = false;
        area->SetVisibleXRange(0, 1000);
        // Data columns 0 .. 299: 300 pixels.
        area->SetRect(0, 0, 299, 200);
    }
    PlotFont font;
    // Kept as a member so the point arrays stay alive for as long as the trace that was handed
    // pointers into them.
    std::vector<std::vector<TracePoint>> segments;
    CSpecTrace trace;
    PlotRegionList regions;
    CZoomFactorLabel magnification;
    // Declared last, so it is destroyed before the trace, region list, label and font it holds
    // pointers to.
    std::unique_ptr<CPlotArea> area;
};

// Four chromatograms one behind the other along a slanted depth axis.
struct DepthPlot {
    // Four chromatograms with peak heights 10, 20, 30 and 40, each scaled to its own maximum. They
    // are laid out along a depth axis whose range of 1..4 gives one step per trace. The heading
    // and depth axis widths are counted in character widths: the axis test expects Hw to be 6 × w
    // and Ra to be 2 × w.
    DepthPlot() {
        font.height = -14;
        for (int t = 0; t < 4; ++t) {
            points.push_back(Peaks(0, 100, 10.0 * (t + 1)));
            auto trace = std::make_unique<CChroTrace>();
            trace->SetPoints(points.back().data(), points.back().size());
            trace->SetScaling(Scaling(10.0 * (t + 1)));
            trace->m_bPositionLabels = false;
            trace->m_lineColor = RGBRef(0, 0, 160);
            traces.push_back(std::move(trace));
        }
        std::vector<CTrace*> raw;
        for (auto& t : traces) raw.push_back(t.get());
        area = std::make_unique<CPlotArea>(raw, &regions, &magnification, &font);
        area->SetVisibleXRange(0, 100);
        area->m_bDepthView = true;
        area->m_dRowAngle = 30.0;
        area->m_dColumnAngle = 20.0;
        area->m_nHeadingMode = 1;
        area->m_dHeadingWidth = 6.0;
        area->m_dDepthAxisWidth = 2.0;
        // The front row's region reports this kind back through ScreenToY, as the axis test
        // checks.
        area->m_nDepthRegionYKind = 2;
        depthAxis.SetRange(1.0, 4.0, false);
        area->SetDepthAxis(&depthAxis);
        area->SetRect(0, 0, 600, 400);
    }
    // A static function, so the member initializer of depthAxis below can call it.
    static CAxis::Settings DepthSettings() {
        CAxis::Settings s;
        s.maxDecimals = 0;
        s.labelsLeft = false;
        s.labelWidthAllowance = 1.0;
        s.verticalSpacingAllowance = 0.5;
        return s;
    }
    PlotFont font;
    std::vector<std::vector<TracePoint>> points;
    std::vector<std::unique_ptr<CChroTrace>> traces;
    PlotRegionList regions;
    CZoomFactorLabel magnification;
    // The font is declared above, so the pointer given here refers to a member that is constructed
    // before this one.
    CAxis depthAxis{0, 0, 0, 0, 1.0, 4.0, DepthSettings(), &font};
    std::unique_ptr<CPlotArea> area;
};

}  // namespace

TEST(SpecTraceDataSetTest, DataSetsAreCountedAndBounded) {
    std::vector<TracePoint> a = Peaks(100, 200, 10), b = Peaks(300, 400, 10);
    CSpecTrace trace;
    trace.SetPoints(a.data(), a.size());
    EXPECT_EQ(trace.GetDataSetCount(), 1);
    trace.m_bSegmented = true;
    // Extra sets can be added with or without an explicit extent.
    EXPECT_FALSE(trace.GetSegmentedFlag());  // one data set is no segmentation
    CSpecAddedTrace& added = trace.AddDataSet(b.data(), b.size(), 290, 410);
    EXPECT_EQ(trace.GetDataSetCount(), 2);
    EXPECT_TRUE(trace.GetSegmentedFlag());
    EXPECT_EQ(trace.GetDataSet(0), &trace);
    EXPECT_EQ(trace.GetDataSet(1), &added);
    // Indices out of range on either side give null rather than a data set.
    EXPECT_EQ(trace.GetDataSet(2), nullptr);
    EXPECT_EQ(trace.GetDataSet(-1), nullptr);
    // A given segment range is the extent; without one the points give it.
    EXPECT_DOUBLE_EQ(added.GetFirstX(), 290);
    EXPECT_DOUBLE_EQ(added.GetLastX(), 410);
    EXPECT_DOUBLE_EQ(trace.GetFirstX(), 100);
    EXPECT_DOUBLE_EQ(trace.GetLastX(), 200);
    CSpecTrace empty;
    // A trace with no points reports 0 as its first X.
    EXPECT_DOUBLE_EQ(empty.GetFirstX(), 0.0);
    // Only the added sets are dropped; set 0 is the trace itself and stays.
    trace.ClearAddedDataSets();
    EXPECT_EQ(trace.GetDataSetCount(), 1);
}

// Both data sets share one 0..100 rect and range, so positions 20 and 80 land on pixel columns 20
// and 80. With a scale maximum of 1, intensity 1 reaches full height, which means row 50 is
// crossed by both sticks.
TEST(SpecTraceDataSetTest, EveryDataSetIsDrawnInTheTracesStyle) {
    std::vector<TracePoint> a(1), b(1);
    a[0].position = 20;
    a[0].intensity = 1.0;
    b[0].position = 80;
    b[0].intensity = 1.0;
    CSpecTrace trace;
    trace.SetPoints(a.data(), a.size());
    trace.AddDataSet(b.data(), b.size());
    trace.m_bPositionLabels = false;
    for (int j = 0; j < 2; ++j) {
        CTrace* set = trace.GetDataSet(j);
        set->SetRect({0, 0, 100, 100});
        set->SetRange(0, 100);
        set->SetScaling(Scaling(1.0));
    }
    // The test expects this style to draw each point in m_stickColors[0], and it checks the red
    // channel at both columns.
    trace.m_nStyle = 1;
    trace.m_stickColors[0] = RGBRef(200, 0, 0);
    Canvas c(110, 110);
    trace.Draw(*c.dc);
    const QImage& img = c.finish();
    EXPECT_EQ(qRed(img.pixel(20, 50)), 200);
    EXPECT_EQ(qRed(img.pixel(80, 50)), 200);  // the added set, in the trace's stick colour
}

TEST(PlotAreaSegmentTest, ThreeSegmentsShareTheWidthWithTheirOwnAxesAndRegions) {
    SegmentedPlot plot;
    Canvas c(320, 220);
    plot.area->Draw(*c.dc);
    const CPlotArea::Layout& l = plot.area->LastLayout();
    ASSERT_TRUE(l.valid);
    ASSERT_EQ(l.Dr - l.Dl + 1, 300);
    int Sw = 0, Sd = 0;
    // With 300 data columns and 3 segments, each segment gets 100 columns and draws its data in
    // the first 80 of them.
    CPlotArea::GetSegmentWidth(l.Dl, l.Dr, 3, 8, Sw, Sd);
    EXPECT_EQ(Sw, 100);
    EXPECT_EQ(Sd, 80);
    // Each segment shows its own range and has its own X axis.
    const auto& axes = plot.area->LastXAxes();
    ASSERT_EQ(axes.size(), 3u);
    const double extents[3][2] = {{100, 200}, {300, 400}, {600, 700}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(axes[j].x1, l.Dl + j * 100);
        EXPECT_EQ(axes[j].x2, l.Dl + j * 100 + 80);
        EXPECT_DOUBLE_EQ(axes[j].start, extents[j][0]);
        EXPECT_DOUBLE_EQ(axes[j].end, extents[j][1]);
        EXPECT_DOUBLE_EQ(plot.trace.GetDataSet(j)->RangeStart(), extents[j][0]);
        EXPECT_EQ(plot.trace.GetDataSet(j)->Rect().left, l.Dl + j * 100);
    }
    // Three regions; the three pixel columns between neighbours belong to none, the outer ones
    // reach the plot's edges.
    ASSERT_EQ(plot.regions.size(), 3u);
    // A row inside the data area, used for every hit test below.
    const int midY = 60;
    for (int j = 0; j < 3; ++j) {
        const PlotRegion* r = plot.regions.Find(l.Dl + j * 100 + 40, midY);
        ASSERT_NE(r, nullptr);
        // One pixel is 100 units over 80 columns, or 1.25 units, so pixel 40 of a segment maps to
        // about its start + 50. The tolerance allows for that one pixel.
        EXPECT_NEAR(r->ScreenToX(l.Dl + j * 100 + 40, midY), extents[j][0] + 50, 1.3);
        for (double v : {extents[j][0], extents[j][0] + 33.3, extents[j][1] - 1})
            EXPECT_NEAR(r->ScreenToX(r->XToScreen(v), midY), v, 100.0 / 80);
    }
    EXPECT_NE(plot.regions.Find(0, midY), nullptr);
    EXPECT_NE(plot.regions.Find(299, midY), nullptr);
    // The first region stops at 88, past its 80 data columns, and the second starts at 92 although
    // its data starts at 100.
    for (int x = 89; x <= 91; ++x) EXPECT_EQ(plot.regions.Find(x, midY), nullptr) << x;
    EXPECT_NE(plot.regions.Find(88, midY), nullptr);
    EXPECT_NE(plot.regions.Find(92, midY), nullptr);
    // Data is drawn inside each segment and nowhere between them.
    QImage& img = c.finish();
    zartest::KeepPicture(img, QStringLiteral("graph2-segments"));
    for (int j = 0; j < 3; ++j) {
        bool ink = false;
        // Scans the data columns of segment j, above the axis area, for any pixel darker than
        // mid-grey.
        for (int x = j * 100 + 1; x < j * 100 + 80 && !ink; ++x)
            for (int y = 0; y < l.Db - 2 && !ink; ++y) ink = qGray(img.pixel(x, y)) < 128;
        EXPECT_TRUE(ink) << "segment " << j;
    }
    // Column 90 lies in the gap between the first two segments and must stay white.
    for (int y = 0; y < l.Db - 2; ++y) EXPECT_EQ(img.pixel(90, y), qRgb(255, 255, 255));
}

// Sw and Sd start at -1 to show that the call writes them. Zero segments are handled as one
// segment of the full 300 columns.
TEST(PlotAreaSegmentTest, ZeroSegmentsDoNotDivideByZero) {
    int Sw = -1, Sd = -1;
    CPlotArea::GetSegmentWidth(0, 299, 0, 8, Sw, Sd);
    EXPECT_EQ(Sw, 300);
    EXPECT_EQ(Sd, 280);
}

TEST(PlotAreaDepthTest, DepthAxisClimbsAlongTheRowsAndMapsHeightsToIt) {
    DepthPlot plot;
    Canvas c(620, 420);
    plot.area->Draw(*c.dc);
    const CPlotArea::Layout& l = plot.area->LastLayout();
    ASSERT_TRUE(l.valid);
    // With this font the measured character width is 10, from the (int)(14 × 5/7) rule checked in
    // PlotDCTest.
    const int w = plot.font.measuredWidth;
    EXPECT_EQ(l.Hw, 6 * w);
    EXPECT_EQ(l.Ra, 2 * w);
    ASSERT_GT(l.S, 0);
    // S is expected to be O times tan 20°, truncated; for example, O = 100 gives 36.
    EXPECT_EQ(l.S, static_cast<int>(std::tan(20.0 * 3.1415926535 / 180) * l.O));
    EXPECT_EQ(l.Dr, 600 - l.S - l.Hw - l.Ra - l.R);
    // The depth axis leans by S over a rise of O, starting S left of Hl and ending at Hl.
    const int Hl = 600 - l.Hw;
    EXPECT_EQ(plot.area->LastDepthAxisStart(), QPoint(Hl - l.S, l.Db));
    EXPECT_EQ(plot.area->LastDepthAxisEnd(), QPoint(Hl, l.Db - l.O));
    // Only the front row leaves a region: heights map onto the depth axis, X leans with it.
    ASSERT_EQ(plot.regions.size(), 1u);
    const PlotRegion& r = plot.regions.regions().front();
    EXPECT_EQ(r.traceId(), 0);
    EXPECT_EQ(r.dataRect().bottom, l.Db - l.B);
    EXPECT_EQ(r.dataRect().top, l.Db - l.B - l.O);
    EXPECT_DOUBLE_EQ(r.slantAngle(), 20.0);
    int yKind = 0;
    // The top and bottom of the region map to the two ends of the depth axis range, 4 and 1.
    EXPECT_DOUBLE_EQ(r.ScreenToY(r.dataRect().top, &yKind), 4.0);
    EXPECT_EQ(yKind, 2);
    EXPECT_DOUBLE_EQ(r.ScreenToY(r.dataRect().bottom), 1.0);
    // At the top of the region a point maps to the X of the point moved back along the slant.
    const int x = (r.dataRect().left + r.dataRect().right) / 2;
    const int height = r.dataRect().bottom - r.dataRect().top;
    const int shift = static_cast<int>(std::tan(20.0 * 3.1415926535 / 180) * height);
    EXPECT_DOUBLE_EQ(r.ScreenToX(x + shift, r.dataRect().top), r.ScreenToX(x, r.dataRect().bottom));
    // Over the full row the axis and the region reach one row height higher.
    plot.area->m_bDepthAxisOverFullRow = true;
    // Clears the first draw's region so the count below comes only from the second draw.
    plot.regions.Reset();
    plot.area->Draw(*c.dc);
    EXPECT_EQ(plot.area->LastDepthAxisEnd(), QPoint(Hl, l.Db - l.O - l.H));
    ASSERT_EQ(plot.regions.size(), 1u);
    EXPECT_EQ(plot.regions.regions().front().dataRect().top, l.Db - l.B - l.O - l.H);
    zartest::KeepPicture(c.finish(), QStringLiteral("graph2-depth-axis"));
}

TEST(PlotAreaDepthTest, WallsStandBehindTheRows) {
    DepthPlot plot;
    plot.area->m_bDepthWalls = true;
    plot.area->m_wallColor = RGBRef(0xC0, 0xE0, 0xFF);
    Canvas c(620, 420);
    plot.area->Draw(*c.dc);
    const CPlotArea::Layout& l = plot.area->LastLayout();
    ASSERT_TRUE(l.valid);
    // The expected wall corners are built from this row, which lies B above Db.
    const int y = l.Db - l.B;
    const QPolygon side = plot.area->LastSideWall();
    ASSERT_EQ(side.size(), 4);
    // The side wall rises H from Ax and is then offset by S to the right and O upward, like the
    // depth axis.
    EXPECT_EQ(side[0], QPoint(l.Ax, y));
    EXPECT_EQ(side[1], QPoint(l.Ax, y - l.H));
    EXPECT_EQ(side[2], QPoint(l.Ax + l.S, y - l.H - l.O));
    EXPECT_EQ(side[3], QPoint(l.Ax + l.S, y - l.O));
    const QPolygon back = plot.area->LastBackWall();
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[0], QPoint(l.Dl + l.S, y - l.H - l.O));
    // The back wall fills the back row's frame in the wall colour (data is drawn over it).
    const QImage& img = c.finish();
    zartest::KeepPicture(img, QStringLiteral("graph2-depth-walls"));
    // A point 3 pixels inside the back wall's top-left corner, where the test expects no data ink.
    const QRgb inside = img.pixel(l.Dl + l.S + 3, y - l.H - l.O + 3);
    EXPECT_EQ(qRed(inside), 0xC0);
    EXPECT_EQ(qGreen(inside), 0xE0);
    EXPECT_EQ(qBlue(inside), 0xFF);
    // Without a depth shift there are no walls.
    DepthPlot flat;
    flat.area->m_bDepthWalls = true;
    // A column angle of 0 gives no shift, so no side wall polygon is made.
    flat.area->m_dColumnAngle = 0.0;
    Canvas c2(620, 420);
    flat.area->Draw(*c2.dc);
    EXPECT_TRUE(flat.area->LastSideWall().isEmpty());
}

TEST(PlotAreaDepthTest, FlatDepthViewOverlaysTheRowsWithOneAxisAndRegion) {
    DepthPlot plot;
    plot.area->SetDepthAxis(nullptr);
    plot.area->m_nHeadingMode = 0;
    // With both angles at zero, O and S come out as 0 and all rows share one top. The overlapping
    // rows then leave a single region.
    plot.area->m_dRowAngle = 0.0;
    plot.area->m_dColumnAngle = 0.0;
    Canvas c(620, 420);
    plot.area->Draw(*c.dc);
    const CPlotArea::Layout& l = plot.area->LastLayout();
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.O, 0);
    EXPECT_EQ(l.S, 0);
    const auto& rows = plot.area->LastRows();
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) EXPECT_EQ(row.data.top, rows[0].data.top);
    EXPECT_EQ(plot.regions.size(), 1u);
    // With no depth axis set, the reported start point is the null point.
    EXPECT_TRUE(plot.area->LastDepthAxisStart().isNull());
}

TEST(PlotAreaDepthTest, RegionsCarryTheTracesFilterAndIndexToTheCursor) {
    DepthPlot plot;
    plot.area->SetDepthAxis(nullptr);
    plot.area->m_bDepthView = false;
    plot.area->m_nHeadingMode = 0;
    CScanFilter filter;
    // A filter with one 400..1600 mass range, compared later through Equals against what the
    // cursor returns.
    filter.ResizeMassRanges(1);
    filter.SetMassRange(0, 400.0, 1600.0);
    plot.traces[0]->SetScanFilter(&filter);
    // The region hands this index back as traceIndex rather than the trace's position.
    plot.traces[0]->m_nRegionIndex = 3;
    Canvas c(620, 420);
    plot.area->Draw(*c.dc);
    const auto& rows = plot.area->LastRows();
    ASSERT_EQ(rows.size(), 4u);
    const ElementRect& front = rows[0].data;
    const ElementRect& second = rows[1].data;
    const QPoint inFront((front.left + front.right) / 2, (front.top + front.bottom) / 2);
    const QPoint inSecond((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    const PlotRegion* r = plot.regions.Find(inFront.x(), inFront.y());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->traceIndex(), 3);
    EXPECT_TRUE(r->flags() & PlotRegion::kHasFilter);

    TrackingCursor cursor;
    TrackingCursor::Values values;
    cursor.Track(*c.dc, plot.regions, inFront, &values);
    EXPECT_TRUE(values.filterFound);
    ASSERT_TRUE(values.filter.has_value());
    EXPECT_TRUE(values.filter->Equals(filter));
    // A region without a filter clears what an earlier one returned.
    cursor.Track(*c.dc, plot.regions, inSecond, &values);
    EXPECT_FALSE(values.filterFound);
    EXPECT_FALSE(values.filter.has_value());
    // The rows' regions do not overlap and stretch over the plot's width.
    EXPECT_EQ(plot.regions.size(), 4u);
    // Column 1 is still inside a region, so the regions reach the plot's left edge.
    EXPECT_NE(plot.regions.Find(1, inFront.y()), nullptr);
}

TEST(PlotAreaDepthTest, EqualRowsTileWithoutGaps) {
    DepthPlot plot;
    plot.area->SetDepthAxis(nullptr);
    plot.area->m_bDepthView = false;
    plot.area->m_nHeadingMode = 0;
    plot.area->m_bEqualRows = true;
    // With the depth view off and equal rows, each row's bottom is expected one pixel above the
    // top of the row before it.
    plot.area->SetMargins(0.5, 0.0, 0.5, 0.0);
    Canvas c(620, 420);
    plot.area->Draw(*c.dc);
    const auto& rows = plot.area->LastRows();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].data.bottom, rows[k - 1].data.top - 1) << k;
    EXPECT_EQ(plot.regions.size(), 4u);  // the rows' regions do not overlap
}
