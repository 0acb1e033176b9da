/*
 * Checks how traces draw on small canvases: chromatogram profiles, spectrum sticks and symbol
 * traces. PrepareTrace maps a 100 x 100 pixel rectangle at (10, 10) onto x 0..100 and y 0..100, so
 * one data unit is one pixel and a point (x, y) lands at pixel (10 + x, 110 - y). The tests read
 * several results: the occupancy profile a trace lends for label collision, its label candidates,
 * its flag and peak-info pens, and its intensity helpers. They compare a cached redraw with a
 * trace that has never drawn, and they compare the filled screen drawing with the lines a
 * recording device receives. The last test compares held and handed points bit for bit.
 */
#include "plot/elements/Trace.h"
#include "tests/plot/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <QPaintEngine>

using namespace zar::plot;
using plottest::Canvas;
using plottest::PointAt;

namespace {

// A trace over a 100 x 100 data rectangle at (10, 10), x 0..100, y 0..100.
template <class T>
void PrepareTrace(T& trace, const std::vector<TracePoint>& points, PlotFont* font) {
    trace.SetPoints(points.data(), points.size());
    trace.SetRange(0.0, 100.0);
    TraceScaling s;
    s.yMin = 0;
    s.yMax = 100;
    trace.SetScaling(s);
    trace.SetRect(10, 10, 110, 110);
    trace.SetLabelRect({0, 0, 120, 111});
    trace.SetFont(font);
    // Position labels are switched off here so they add no ink; the tests that look at candidates
    // switch them back on.
    trace.m_bPositionLabels = false;
}

}  // namespace

TEST(TraceTest, ProfileReducesColumnsToTheirExtremes) {
    std::vector<TracePoint> points;
    // The x step is 0.001, so each one-unit column holds 1000 points and the data spans 0..100.
    for (int i = 0; i < 100000; ++i) {
        const double x = i * 0.001;
        points.push_back(PointAt(x, 50 + 40 * std::sin(x * 0.3) * std::cos(i * 0.7)));
    }
    PlotFont font;
    CChroTrace trace;
    PrepareTrace(trace, points, &font);
    CLabelOccupancyMap profile;
    COccupiedRectList rects;
    // The trace marks into these maps what it draws, which is what the loop below reads back as
    // column values.
    trace.SetCollision(&profile, &rects);
    Canvas c(130, 130);
    font.CreateFontForDC(*c.dc);
    trace.Draw(*c.dc);
    // Every column's profile value is the pixel of the highest intensity of that column (or of
    // the line joining it to the previous column's top).
    for (int col = 1; col < 99; ++col) {
        double hi = 0;
        for (const TracePoint& p : points)
            if (static_cast<int>(p.position) == col) hi = std::max(hi, p.intensity);
        // A pixel row is 110 minus the intensity, so a column whose top is 73.4 expects row 36 or
        // above. The check is LE because the line that joins the column to the previous one may
        // climb higher.
        const int expected = static_cast<int>(hi * -1.0) + 110;
        EXPECT_LE(profile.ValueAt(10 + col), expected) << col;
    }
    // Column 50 (pixel 60) must have been drawn above the baseline row 110.
    EXPECT_LT(profile.ValueAt(60), 110);
}

TEST(TraceTest, EndOfRangeIsInTheProfileAndOutOfTheSticks) {
    const std::vector<TracePoint> points = {PointAt(100.0, 50), PointAt(100.0, 80)};
    PlotFont font;
    CChroTrace profile;
    PrepareTrace(profile, points, &font);
    Canvas a(130, 130);
    // Both points sit at x 100, the range end: the profile draws them, while DrawSticks on the
    // same points leaves the canvas blank.
    profile.DrawProfile(*a.dc, 0);
    EXPECT_FALSE(plottest::InkBounds(a.finish()).isNull());
    CChroTrace sticks;
    PrepareTrace(sticks, points, &font);
    Canvas b(130, 130);
    sticks.DrawSticks(*b.dc, 0, 0, 0, 0);
    EXPECT_TRUE(plottest::InkBounds(b.finish()).isNull());
}

TEST(TraceTest, SticksSkipZeroIntensityButLetItJoinAColumn) {
    // Column 20 opened by a non-zero point, joined by a zero one; column 40 only zeros.
    const std::vector<TracePoint> points = {PointAt(20.1, 30), PointAt(20.5, 0), PointAt(40.2, 0),
                                            PointAt(40.6, 0)};
    PlotFont font;
    CSpecTrace trace;
    PrepareTrace(trace, points, &font);
    CLabelOccupancyMap profile;
    trace.SetCollision(&profile, nullptr);
    Canvas c(130, 130);
    trace.Draw(*c.dc);
    // The zero point joins column 20 without pulling its top down: the profile keeps row 110 - 30
    // at pixel 30.
    EXPECT_EQ(profile.ValueAt(30), 110 - 30);
    // Column 40 holds only zero intensities, so its profile stays on the baseline and its pixel
    // stays white.
    EXPECT_EQ(profile.ValueAt(50), 110);  // nothing drawn
    QImage& img = c.finish();
    EXPECT_NE(img.pixel(30, 100), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, 100), qRgb(255, 255, 255));
}

TEST(TraceTest, SticksWithoutALentProfileStillLabelPeaks) {
    const std::vector<TracePoint> points = {PointAt(20, 30), PointAt(60, 90)};
    PlotFont font;
    font.height = -8;
    CSpecTrace trace;
    PrepareTrace(trace, points, &font);
    // SetCollision is never called, so no profile is lent; both points must still become label
    // candidates and get labels.
    trace.m_bPositionLabels = true;
    Canvas c(130, 130);
    font.CreateFontForDC(*c.dc);
    trace.Draw(*c.dc);
    ASSERT_EQ(trace.LastCandidates().size(), 2u);
    EXPECT_FALSE(trace.LastPeakLabels().empty());
}

TEST(TraceTest, FlagPensAndTags) {
    const std::vector<TracePoint> points = {PointAt(30, 80, kFlagSecond | kFlagThird),
                                            PointAt(60, 80, kFlagThird)};
    PlotFont font;
    font.height = -8;
    CSpecTrace trace;
    PrepareTrace(trace, points, &font);
    trace.m_bFlagTags = true;
    Canvas c(130, 130);
    font.CreateFontForDC(*c.dc);
    trace.Draw(*c.dc);
    QImage& img = c.finish();
    // Pixel 40 is x 30, where the point carries both flags; it must take stick colour 2, not 3.
    EXPECT_EQ(img.pixel(40, 100), ToQColor(trace.m_stickColors[2]).rgb());  // second flag wins
    EXPECT_EQ(img.pixel(70, 100), ToQColor(trace.m_stickColors[3]).rgb());
}

TEST(TraceTest, PlateauIsLabelledAtItsFirstColumn) {
    const std::vector<TracePoint> points = {PointAt(10, 10), PointAt(20, 60), PointAt(30, 60),
                                            PointAt(40, 60), PointAt(50, 5)};
    PlotFont font;
    font.height = -8;
    CChroTrace trace;
    PrepareTrace(trace, points, &font);
    trace.m_bPositionLabels = true;
    Canvas c(130, 130);
    font.CreateFontForDC(*c.dc);
    trace.Draw(*c.dc);
    // The plateau runs over x 20, 30 and 40 at 60 and gives a single candidate, placed at its
    // first point.
    ASSERT_EQ(trace.LastCandidates().size(), 1u);
    EXPECT_EQ(trace.LastCandidates()[0].position, 20.0);
}

TEST(TraceTest, InfiniteLabelValuesDoNotHang) {
    const std::vector<TracePoint> points = {PointAt(10, 10), PointAt(20, 60), PointAt(30, 5)};
    std::vector<TracePoint> odd = points;
    PlotFont font;
    font.height = -8;
    CChroTrace trace;
    PrepareTrace(trace, odd, &font);
    trace.m_bPositionLabels = true;
    trace.m_bDifferenceLabels = true;
    trace.m_nDifferenceMode = 2;
    // With a reference at minus infinity every difference label is infinite; Draw must still
    // return and find the one peak at 20.
    trace.m_dReferencePosition = -std::numeric_limits<double>::infinity();
    Canvas c(130, 130);
    font.CreateFontForDC(*c.dc);
    trace.Draw(*c.dc);  // the difference is infinite: the width estimate is bounded
    EXPECT_EQ(trace.LastCandidates().size(), 1u);
}

TEST(TraceTest, SinglePointChromatogramIsAStick) {
    const std::vector<TracePoint> points = {PointAt(50, 50)};
    PlotFont font;
    CChroTrace trace;
    PrepareTrace(trace, points, &font);
    Canvas c(130, 130);
    trace.Draw(*c.dc);
    const QRect ink = plottest::InkBounds(c.finish());
    // A lone point at (50, 50) is a vertical line from pixel (60, 60) down to the baseline at row
    // 110.
    EXPECT_EQ(ink, QRect(QPoint(60, 60), QPoint(60, 110)));
}

TEST(TraceTest, IntensityExtremes) {
    const std::vector<TracePoint> points = {PointAt(10, 5), PointAt(20, 50), PointAt(150, 500)};
    CChroTrace trace;
    trace.SetPoints(points.data(), points.size());
    trace.SetRange(0, 100);
    // The range 0..100 leaves out the point at 150, so the maximum is 50.
    EXPECT_EQ(trace.GetMaxIntensity(), 50.0);
    TraceScaling all;
    // Normalisation mode 1 counts every point whatever the range: the maximum becomes 500 and the
    // minimum 5.
    all.normalisationMode = 1;
    trace.SetScaling(all);
    EXPECT_EQ(trace.GetMaxIntensity(), 500.0);
    EXPECT_EQ(trace.GetMinIntensity(), 5.0);
    trace.SetRange(150, 150);
    EXPECT_EQ(trace.GetMinIntensity(), 1e50);  // nothing before the end
    // The search returns the first point at or after 15, which is the point at 20; past the last
    // point (151) it returns null.
    EXPECT_EQ(CTrace::FindFirstPointAtOrAfter(points.data(), points.size(), 15)->position, 20.0);
    EXPECT_EQ(CTrace::FindFirstPointAtOrAfter(points.data(), points.size(), 151), nullptr);
    // 14 is 4 from 10 and 6 from 20, so 10 is nearest; 16 is 4 from 20 and 6 from 10, so 20 is
    // nearest.
    EXPECT_EQ(trace.FindNearestPoint(14)->position, 10.0);
    EXPECT_EQ(trace.FindNearestPoint(16)->position, 20.0);
}

TEST(TraceTest, ShadeColoursAndDegenerateScale) {
    CSpecTrace trace;
    TraceScaling s;
    s.yMin = 0;
    s.yMax = 200;
    trace.SetScaling(s);
    // Three intensities, at the bottom of the 0..200 scale, at its middle and beyond its top, each
    // pin one expected shade value.
    EXPECT_EQ(trace.ShadeColor(0), 0x02C8C8C8u);
    EXPECT_EQ(trace.ShadeColor(100), 0x02646464u);
    EXPECT_EQ(trace.ShadeColor(500), 0x02000000u);

    const std::vector<TracePoint> points = {PointAt(10, 5), PointAt(20, 50)};
    PlotFont font;
    CSpecTrace flat;
    PrepareTrace(flat, points, &font);
    TraceScaling zero;
    zero.yMin = zero.yMax = 3.0;  // no intensity span: one empty band, no division
    flat.SetScaling(zero);
    flat.m_nStyle = 2;
    Canvas c(130, 130);
    flat.Draw(*c.dc);
    QImage& img = c.finish();
    // With no span the whole data rectangle, corners (10, 10) to (110, 110) included, takes the
    // shade of intensity 0; one pixel outside stays white.
    EXPECT_EQ(img.pixel(10, 10), ToQColor(0x02C8C8C8).rgb());
    EXPECT_EQ(img.pixel(110, 110), ToQColor(0x02C8C8C8).rgb());
    EXPECT_EQ(img.pixel(111, 111), qRgb(255, 255, 255));
}

TEST(TraceTest, PeakInfoRangesColourTheirPeaks) {
    ZAR_PLOTLib::VXPlot_PeakInfo info[2]{};
    info[0].apex.dMass = 50.0;  // no edges: the default window of 10 around the apex
    info[0].iPenIndex = 2;
    info[1].apex.dMass = 0.0;  // ends the valid records
    info[1].iPenIndex = 1;
    CPeakInfoPens pens(std::array<COLORREF, kPeakInfoPens>{});
    // Init fills the empty edges of the valid record in place: apex 50 gets left 45 and right 55.
    // The zero apex of the second record ends the count at one.
    pens.Init(info, 2, 0.0);
    EXPECT_EQ(pens.ValidCount(), 1);
    EXPECT_DOUBLE_EQ(info[0].left.dMass, 45.0);
    EXPECT_DOUBLE_EQ(info[0].right.dMass, 55.0);

    const std::vector<TracePoint> points = {PointAt(30, 80), PointAt(50, 80), PointAt(70, 80)};
    PlotFont font;
    CSpecTrace trace;
    PrepareTrace(trace, points, &font);
    // The edges are cleared again, so SetPeakInfo works from an apex-only record, just as Init
    // did.
    info[0].left.dMass = info[0].right.dMass = 0.0;
    trace.SetPeakInfo(info, 2);
    Canvas c(130, 130);
    trace.Draw(*c.dc);
    QImage& img = c.finish();
    // Pixel 40 is x 30 and pixel 80 is x 70, both outside the 45..55 window, so they keep the
    // first stick colour.
    EXPECT_EQ(img.pixel(40, 100), ToQColor(trace.m_stickColors[0]).rgb());
    EXPECT_EQ(img.pixel(60, 100), ToQColor(0x0000FF).rgb());  // pen 2 of the colour table
    EXPECT_EQ(img.pixel(80, 100), ToQColor(trace.m_stickColors[0]).rgb());
    // Index 16 is refused while 15 is accepted.
    EXPECT_FALSE(trace.SetPeakInfoColour(16, 0));
    EXPECT_TRUE(trace.SetPeakInfoColour(15, 0x123456));
}

TEST(TraceTest, AColumnHoldingAMatchedPeakShowsTheMatchsColour) {
    // One pixel column per unit: a matched ion and its isotope peak share column 50.
    ZAR_PLOTLib::VXPlot_PeakInfo info[2]{};
    // The window 50.15..50.3 holds the apex 50.2; every point below falls into pixel column 60,
    // which is data column 50.
    info[0].left.dMass = 50.15;
    info[0].apex.dMass = 50.2;
    info[0].right.dMass = 50.3;
    info[0].iPenIndex = 2;
    struct Case {
        const char* name;
        std::vector<TracePoint> points;
        bool matched;
    } cases[] = {
        {"isotope peak after the match", {PointAt(50.2, 80), PointAt(50.7, 30)}, true},
        {"taller peak before the match", {PointAt(50.05, 90), PointAt(50.2, 40)}, true},
        {"match between two others",
         {PointAt(50.0, 20), PointAt(50.2, 60), PointAt(50.9, 95)},
         true},
        {"no peak of the column matched", {PointAt(50.0, 20), PointAt(50.7, 60)}, false},
    };
    for (const Case& c : cases) {
        PlotFont font;
        CSpecTrace trace;
        PrepareTrace(trace, c.points, &font);
        trace.SetPeakInfo(info, 1);
        Canvas canvas(130, 130);
        trace.Draw(*canvas.dc);
        QImage& img = canvas.finish();
        // The column takes the match's colour whenever any of its points falls in the window,
        // whether that point is the tallest or not.
        const QRgb expected = ToQColor(c.matched ? 0x0000FF : trace.m_stickColors[0]).rgb();
        EXPECT_EQ(img.pixel(60, 100), expected) << c.name;
    }
}

TEST(TraceTest, SymbolTraceDrawsAndHitsItsPoints) {
    const std::vector<TracePoint> points = {PointAt(20, 20), PointAt(50, 50), PointAt(100, 90),
                                            PointAt(150, 10)};
    PlotFont font;
    CTraceKind3 symbols;
    PrepareTrace(symbols, points, &font);
    symbols.m_nSymbol = ZAR_PLOTLib::VXPlot_MarkerSymbolType_Box;
    Canvas c(130, 130);
    symbols.Draw(*c.dc);
    double position = 0, intensity = 0;
    std::size_t index = 0;
    // Pixel (62, 58) is two pixels off the point (50, 50), drawn at (60, 60), and still hits it;
    // index reports its place, 1.
    ASSERT_TRUE(symbols.HitTestPoint(*c.dc, 62, 58, 0, 100, position, intensity, index));
    EXPECT_EQ(position, 50.0);
    EXPECT_EQ(index, 1u);
    index = 0;
    // Pixel (90, 10) is data (80, 100), away from every point.
    EXPECT_FALSE(symbols.HitTestPoint(*c.dc, 90, 10, 0, 100, position, intensity, index));
    index = 9;  // beyond the points: nothing is found
    EXPECT_FALSE(symbols.HitTestPoint(*c.dc, 62, 58, 0, 100, position, intensity, index));
    const QRect ink = plottest::InkBounds(c.finish());
    // The point at 100 draws at pixel 110, so its box may reach 114; the point at 20 draws at 30,
    // so the box starts no further left than 26.
    EXPECT_LE(ink.right(), 114);  // the point at 150 is outside the range and not drawn
    EXPECT_GE(ink.left(), 26);
}

namespace {

// A noisy profile of n points over x 0..100.
std::vector<TracePoint> NoisyProfile(int n, double phase) {
    std::vector<TracePoint> points;
    for (int i = 0; i < n; ++i) {
        // The points are evenly spaced from 0 up to, but not including, 100; phase changes the
        // curve without changing the spacing.
        const double x = 100.0 * i / n;
        points.push_back(PointAt(x, 50 + 40 * std::sin(x * 0.2 + phase) * std::cos(i * 0.37)));
    }
    return points;
}

// What a trace that has never drawn draws for the same points, range and rectangle.
QImage FreshProfile(const CChroTrace& shown, PlotFont& font) {
    CChroTrace fresh;
    // The fresh trace copies the shown trace's points, range, scaling and rectangle after the
    // change, so it is the reference for what a cache-free drawing looks like.
    fresh.SetPoints(shown.Points(), shown.PointCount());
    fresh.SetRange(shown.RangeStart(), shown.RangeEnd());
    fresh.SetScaling(shown.Scaling());
    fresh.SetRect(shown.Rect().left, shown.Rect().top, shown.Rect().right, shown.Rect().bottom);
    fresh.SetFont(&font);
    fresh.m_bPositionLabels = false;
    Canvas c(130, 130);
    fresh.Draw(*c.dc);
    return c.finish();
}

// The same trace object draws again into a new canvas, so any columns it kept from the last
// drawing are reused.
QImage Redraw(CChroTrace& trace) {
    Canvas c(130, 130);
    trace.Draw(*c.dc);
    return c.finish();
}

}  // namespace

// A profile keeps its columns between drawings; whatever changes (the points, even in the same
// array, the range, the size or the scale) it draws what a fresh trace draws.
TEST(TraceTest, RedrawAfterAChangeMatchesAFreshDrawing) {
    struct Case {
        const char* change;
        std::function<void(CChroTrace&, std::vector<TracePoint>&)> apply;
    };
    const std::vector<Case> cases = {
        {"nothing", [](CChroTrace&, std::vector<TracePoint>&) {}},
        {"other points in the same array",
         [](CChroTrace& t, std::vector<TracePoint>& points) {
             // The new values are copied into the existing vector, so the pointer and the count
             // handed to SetPoints stay the same and only the contents differ.
             const auto other = NoisyProfile(static_cast<int>(points.size()), 1.3);
             std::copy(other.begin(), other.end(), points.begin());
             t.SetPoints(points.data(), points.size());
         }},
        {"fewer points",
         [](CChroTrace& t, std::vector<TracePoint>& points) {
             t.SetPoints(points.data(), points.size() / 2);
         }},
        {"zoom in", [](CChroTrace& t, std::vector<TracePoint>&) { t.SetRange(20.0, 45.0); }},
        {"zoom past the last point",
         [](CChroTrace& t, std::vector<TracePoint>&) { t.SetRange(50.0, 150.0); }},
        {"narrower", [](CChroTrace& t, std::vector<TracePoint>&) { t.SetRect(10, 10, 70, 110); }},
        {"moved", [](CChroTrace& t, std::vector<TracePoint>&) { t.SetRect(20, 5, 120, 100); }},
        {"intensity scale",
         [](CChroTrace& t, std::vector<TracePoint>&) {
             TraceScaling s = t.Scaling();
             s.yMax = 60;
             t.SetScaling(s);
         }},
    };
    for (const Case& c : cases) {
        std::vector<TracePoint> points = NoisyProfile(20000, 0.0);
        PlotFont font;
        CChroTrace trace;
        PrepareTrace(trace, points, &font);
        const QImage before = Redraw(trace);
        // Drawing twice with nothing changed must already match, before any change is applied.
        EXPECT_EQ(Redraw(trace), before) << c.change << ": a second drawing at the same zoom";
        c.apply(trace, points);
        // After each change the cached trace must match the fresh one pixel for pixel.
        EXPECT_EQ(Redraw(trace), FreshProfile(trace, font)) << c.change;
    }
}

// Under magnified ranges the columns follow the factors, which may change between drawings.
TEST(TraceTest, MagnifiedProfileFollowsAChangedFactor) {
    std::vector<TracePoint> points = NoisyProfile(20000, 0.0);
    PlotFont font;
    CChroTrace trace;
    PrepareTrace(trace, points, &font);
    CZoomFactorLabel magnification;
    trace.SetMagnification(&magnification);
    // The range 30..60 first gets factor 0.5, then factor 0.25 after the ranges are cleared.
    magnification.AddRange(0.5, 30.0, 60.0);
    const QImage halved = Redraw(trace);
    magnification.ClearRanges();
    magnification.AddRange(0.25, 30.0, 60.0);
    const QImage quartered = Redraw(trace);
    EXPECT_NE(halved, quartered);
    CChroTrace fresh;
    PrepareTrace(fresh, points, &font);
    fresh.SetMagnification(&magnification);
    // A trace that first draws with factor 0.25 must match the trace that switched to it, so no
    // column survives from the 0.5 drawing.
    EXPECT_EQ(Redraw(fresh), quartered);
}

namespace {

// One case of the screen-filling comparison: the points, the x range drawn and an optional y
// scale, and whether a matched peak changes the pen partway along.
struct ProfileShape {
    const char* name;
    std::vector<TracePoint> points;
    double start, end;
    double yMin = 0.0, yMax = 100.0;
    bool peakInfo = false;
};

// A profile drawn over the data rectangle (20, 15) .. (680, 285) of a 700 x 300 device.
void DrawProfileShape(QPainter& painter, const ProfileShape& shape) {
    PlotDC dc(painter, PlotDC::Target{});
    CSpecTrace trace;
    trace.m_nStyle = 0;
    trace.m_profileColor = RGBRef(30, 60, 200);
    trace.SetPoints(shape.points.data(), shape.points.size());
    trace.SetRange(shape.start, shape.end);
    TraceScaling s;
    s.yMin = shape.yMin;
    s.yMax = shape.yMax;
    trace.SetScaling(s);
    trace.SetRect(20, 15, 680, 285);
    trace.m_bPositionLabels = false;
    ZAR_PLOTLib::VXPlot_PeakInfo info[2]{};
    if (shape.peakInfo) {
        info[0].apex.dMass = 40.0;
        info[0].left.dMass = 35.0;
        info[0].right.dMass = 47.0;
        // The window 35..47 with pen 2 makes the profile change colour in the middle, so the
        // recorded lines arrive in more than one group.
        info[0].iPenIndex = 2;
        trace.SetPeakInfo(info, 2);
    }
    trace.Draw(dc);
}

// A device that is no raster image: it keeps the lines a drawing hands it, in the groups it
// hands them over, each with its pen colour and the clip then in force, and counts whatever
// else it is asked to draw.
class LineRecorder : public QPaintDevice {
  public:
    struct Group {
        QColor color;
        QRect clip;
        std::vector<QLine> lines;
    };

    // paintEngine is const in QPaintDevice, hence the mutable engine that still records.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Group>& Groups() const { return engine_.groups; }
    int Others() const { return engine_.others; }

  protected:
    // The size 700 x 300 at 96 dpi matches the raster image it is compared with, so both drawings
    // get the same geometry.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 700;
            case PdmHeight:
                return 300;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 1;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override {
            // The pen colour is kept on every pen change, so each later drawLines group carries
            // the colour then in force.
            if (state.state() & DirtyPen) color = state.pen().color();
            if (state.state() & (DirtyClipRegion | DirtyClipEnabled))
                clip = state.isClipEnabled() ? state.clipRegion().boundingRect() : QRect();
        }
        void drawLines(const QLine* lines, int count) override {
            // Each drawLines call becomes one group, so the grouping the trace chose is kept.
            groups.push_back({color, clip, std::vector<QLine>(lines, lines + count)});
        }
        // Rectangles, paths, polygons and pixmaps are only counted; the comparison expects none,
        // so the recorder sees nothing but lines.
        void drawRects(const QRect*, int) override { ++others; }
        void drawPath(const QPainterPath&) override { ++others; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++others; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++others; }

        QColor color;
        QRect clip;
        std::vector<Group> groups;
        int others = 0;
    };
    mutable Engine engine_;
};

// What the screen showed of those lines before their runs were filled together: every line
// along an axis and every steep step to the next column drawn on its own (the painter's own
// pixels for each), the other lines of a group handed to the painter together.
QImage DrawnLineByLine(const std::vector<LineRecorder::Group>& groups) {
    QImage image(700, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const LineRecorder::Group& group : groups) {
        QPen pen(group.color);
        // A cosmetic zero-width pen with flat caps draws one-pixel lines that do not grow past
        // their end points.
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setClipRect(group.clip);
        // An empty stored clip turns clipping off, matching a group recorded without a clip.
        painter.setClipping(!group.clip.isEmpty());
        std::vector<QLine> together;
        for (const QLine& l : group.lines) {
            const int dx = std::abs(l.dx()), dy = std::abs(l.dy());
            // Horizontal and vertical lines, and steps of one column that drop two or more rows,
            // are drawn one by one; all other lines of the group go to a single drawLines call.
            if (dx == 0 || dy == 0 || (dx == 1 && dy >= 2))
                painter.drawLine(l);
            else
                together.push_back(l);
        }
        painter.drawLines(together.data(), static_cast<int>(together.size()));
    }
    painter.end();
    return image;
}

}  // namespace

// On the screen a profile's one-pixel lines are filled as few wide rectangles: the picture is,
// pixel for pixel, the one it was when each line was filled or stroked as a line of its own,
// for every shape of trace; and a device that is no raster image still gets the lines.
TEST(TraceTest, AProfileFilledForTheScreenIsThePictureOfItsLines) {
    const auto curve = [](int n, double x0, double x1,
                          const std::function<double(int, double)>& y) {
        std::vector<TracePoint> points;
        for (int i = 0; i < n; ++i) {
            const double x = x0 + (x1 - x0) * i / n;
            points.push_back(PointAt(x, y(i, x)));
        }
        return points;
    };
    const auto noisy = [](int i, double x) {
        return 50 + 40 * std::sin(x * 0.2) * std::cos(i * 0.37);
    };
    const std::vector<TracePoint> dense = curve(100000, 0, 100, noisy);
    std::vector<TracePoint> gaps;
    for (const TracePoint& p : curve(60000, 0, 100, noisy))
        if (std::fmod(p.position, 25.0) < 14.0 || std::fmod(p.position, 25.0) > 21.0)
            gaps.push_back(p);
    const std::vector<TracePoint> spikes = curve(30000, 0, 100, [](int i, double) {
        // Every 997th point rises to 95 and every 61st to 30; the rest sit on a floor of 0, 0.5 or
        // 1, cycling with i mod 3.
        return i % 997 == 0 ? 95.0 : i % 61 == 0 ? 30.0 : 0.5 * (i % 3);
    });
    const std::vector<ProfileShape> shapes = {
        {"noisy, many points a column", dense, 0, 100},
        {"noisy and long (its columns found in parts at once)", curve(400000, 0, 100, noisy), 0,
         100},
        {"smooth", curve(50000, 0, 100, [](int, double x) { return 50 + 45 * std::sin(x * 0.3); }),
         0, 100},
        {"sparse: fewer points than columns", curve(150, 0, 100, noisy), 0, 100},
        {"about a point a column", curve(700, 0, 100, noisy), 0, 100},
        {"with gaps", gaps, 0, 100},
        {"spikes over a flat floor", spikes, 0, 100},
        {"flat", curve(20000, 0, 100, [](int, double) { return 42.0; }), 0, 100},
        {"zoomed in to a few points", dense, 40.0, 40.3},
        {"zoomed in", dense, 20.0, 45.0},
        {"zoomed out past the last point", dense, -30.0, 150.0},
        {"beyond the intensity scale on both sides", dense, 0, 100, 30.0, 70.0},
        {"pens changing at matched peaks", dense, 0, 100, 0.0, 100.0, true},
    };
    for (const ProfileShape& shape : shapes) {
        QImage filled(700, 300, QImage::Format_RGB32);
        filled.fill(Qt::white);
        QPainter painter(&filled);
        // The first drawing goes into a raster image, which is the filled picture.
        DrawProfileShape(painter, shape);
        painter.end();
        LineRecorder recorder;
        QPainter recording(&recorder);
        // The same shape drawn into the recorder gives the lines that would be drawn on a device
        // that is not a raster image.
        DrawProfileShape(recording, shape);
        recording.end();
        ASSERT_FALSE(recorder.Groups().empty()) << shape.name;
        EXPECT_EQ(recorder.Others(), 0) << shape.name;
        const QImage lineByLine = DrawnLineByLine(recorder.Groups());
        // An empty line-by-line picture would make the equality below pass trivially, so some ink
        // is required first.
        ASSERT_FALSE(plottest::InkBounds(lineByLine).isEmpty()) << shape.name;
        EXPECT_EQ(filled, lineByLine) << shape.name;
    }
}

// Points handed to a control again are told apart from those it holds field by field, bit for
// bit, so that only points that did not change are kept.
TEST(TraceTest, SamePointsAreThoseHeldFieldByField) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<TracePoint> held(3);
    std::vector<ZAR_PLOTLib::VXPlot_DataPeak> handed(3);
    for (int i = 0; i < 3; ++i) {
        held[i].position = handed[i].dPosition = 1.0 + i;
        // The middle intensity is NaN on both sides; the others are 0 and 200.
        held[i].intensity = handed[i].dIntensity = i == 1 ? nan : 100.0 * i;
        held[i].basePeakMass = handed[i].fBasePeakMass = 500.5f + i;
        held[i].scanNumber = handed[i].nScanPosition = 10 + i;
    }
    EXPECT_TRUE(SameTracePoints(held.data(), 3, handed.data(), 3)) << "a NaN is the same NaN";
    EXPECT_FALSE(SameTracePoints(held.data(), 2, handed.data(), 3)) << "fewer points held";
    EXPECT_FALSE(SameTracePoints(nullptr, 0, handed.data(), 3)) << "none held";
    const std::function<void(ZAR_PLOTLib::VXPlot_DataPeak&)> changes[] = {
        [](auto& p) { p.dPosition += 1e-9; },
        [](auto& p) { p.dIntensity = -0.0; },
        [](auto& p) { p.fBasePeakMass = 0.f; },
        [](auto& p) { ++p.nScanPosition; },
    };
    for (const auto& change : changes) {
        std::vector<ZAR_PLOTLib::VXPlot_DataPeak> other = handed;
        change(other[0]);
        EXPECT_FALSE(SameTracePoints(held.data(), 3, other.data(), 3));
    }
}
