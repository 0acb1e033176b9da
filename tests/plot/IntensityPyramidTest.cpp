#include "plot/elements/IntensityPyramid.h"
#include "plot/elements/Trace.h"
#include "tests/plot/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using namespace zar::plot;
using plottest::PointAt;

namespace {

// Bit for bit, so that NaN and the sign of zero count too.
bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A noisy profile of n points over x 0..100.
std::vector<TracePoint> Noisy(int n) {
    std::vector<TracePoint> points;
    for (int i = 0; i < n; ++i) {
        const double x = 100.0 * i / n;
        points.push_back(PointAt(x, 50 + 40 * std::sin(x * 0.2) * std::cos(i * 0.37)));
    }
    return points;
}

// A pixel column of a profile as a plain walk over every point finds it.
struct Column {
    int column;
    std::size_t first, end, highest;
    double hi, lo;
};

// Every point from the range's start to its end, in the columns a profile draws: points at
// the range's end each make a column of their own, as the profile draws them.
std::vector<Column> PlainColumns(const std::vector<TracePoint>& points, double start, double end,
                                 int left, int right) {
    std::vector<Column> columns;
    const double xScale = (right - left) / (end - start);
    std::size_t first = 0;
    while (first < points.size() && points[first].position < start) ++first;
    std::size_t inRange = first;
    while (inRange < points.size() && points[inRange].position < end) ++inRange;
    for (std::size_t i = first; i < points.size() && points[i].position <= end;) {
        const int column = PixelColumn(points[i].position, start, xScale);
        std::size_t j = i + 1;
        while (j < inRange && PixelColumn(points[j].position, start, xScale) == column) ++j;
        Column c{column, i, j, i, points[i].intensity, points[i].intensity};
        for (std::size_t k = i + 1; k < j; ++k) {
            if (points[k].intensity > c.hi) {
                c.hi = points[k].intensity;
                c.highest = k;
            }
            c.lo = std::min(c.lo, points[k].intensity);
        }
        columns.push_back(c);
        i = j;
    }
    return columns;
}

// A trace that shows the columns it draws its profile from.
class ColumnsProbe : public CChroTrace {
  public:
    std::vector<Column> Columns() {
        std::size_t first = 0;
        if (!FindFirstPointAtOrAfter(points_, count_, start_, &first)) return {};
        std::size_t inRange = count_, after = 0;
        if (FindFirstPointAtOrAfter(points_ + first, count_ - first, end_, &after))
            inRange = first + after;
        const double xScale = (rect_.right - rect_.left) / (end_ - start_);
        std::vector<Column> columns;
        for (const ProfileColumn& c : profileColumns(first, inRange, xScale))
            columns.push_back({c.column, c.first, c.end, c.highest, c.hi, c.lo});
        return columns;
    }
};

}  // namespace

// The blocks' extremes of any run of points are what a walk over its points finds: runs that
// start and end on, just before and just after block edges of every level.
TEST(IntensityPyramidTest, ExtremesOfARunMatchAWalk) {
    struct Case {
        const char* name;
        std::function<double(int)> intensity;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"noisy", [](int i) { return 50 + 40 * std::sin(i * 0.002) * std::cos(i * 0.37); }},
        {"one level everywhere (ties keep the first point)", [](int) { return 7.0; }},
        {"plateaus of 40 points", [](int i) { return static_cast<double>((i / 40) % 5); }},
        {"zeros of both signs", [](int i) { return i % 3 == 0 ? -0.0 : 0.0; }},
        {"infinities",
         [inf](int i) { return i % 1000 == 7   ? inf
                               : i % 1000 == 9 ? -inf
                                               : i * 0.5; }},
        {"falling", [](int i) { return -static_cast<double>(i); }},
    };
    const int n = 70000;
    std::vector<std::size_t> edges;
    for (std::size_t edge : {std::size_t{0}, std::size_t{16}, std::size_t{256}, std::size_t{4096},
                             std::size_t{65536}, std::size_t{12288}, std::size_t{1000}})
        for (std::size_t d : {std::size_t{0}, std::size_t{1}, std::size_t{15}})
            for (std::size_t e : {edge + d, edge >= d ? edge - d : 0}) edges.push_back(e);
    edges.push_back(n - 1);
    for (const Case& c : cases) {
        std::vector<TracePoint> points;
        for (int i = 0; i < n; ++i) points.push_back(PointAt(i, c.intensity(i)));
        CIntensityPyramid pyramid;
        pyramid.Build(points.data(), points.size());
        ASSERT_TRUE(pyramid.Built()) << c.name;
        for (std::size_t first : edges)
            for (std::size_t end : edges) {
                for (std::size_t last : {end, end + 1, end + 17}) {
                    if (last <= first || last > points.size()) continue;
                    const IntensityExtremes walk =
                        CIntensityPyramid::Walk(points.data(), first, last);
                    const IntensityExtremes blocks = pyramid.Over(points.data(), first, last);
                    EXPECT_TRUE(Same(blocks.hi, walk.hi)) << c.name << " " << first << ".." << last;
                    EXPECT_TRUE(Same(blocks.lo, walk.lo)) << c.name << " " << first << ".." << last;
                    EXPECT_EQ(blocks.highest, walk.highest)
                        << c.name << " " << first << ".." << last;
                }
            }
    }
}

// A long trace is built in parts at once: its blocks are those of one pass, across the parts'
// edges too (runs from every part into every other), its tail after the last whole block
// counts, and a NaN or a falling position anywhere, in any part, is seen.
TEST(IntensityPyramidTest, ALongTraceBuiltInPartsIsBuiltAsInOnePass) {
    const std::size_t n = 300017;  // parts of blocks, and points after the last whole block
    std::vector<TracePoint> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(
            PointAt(static_cast<double>(i), 50 + 40 * std::sin(i * 0.0007) * std::cos(i * 0.37)));
    CIntensityPyramid pyramid;
    pyramid.Build(points.data(), points.size());
    ASSERT_TRUE(pyramid.Built());
    // Every block of the two levels the parts build holds what a walk over its points finds.
    for (const std::size_t size : {std::size_t{16}, std::size_t{256}})
        for (std::size_t first = 0; first + size <= n; first += size) {
            const IntensityExtremes walk =
                CIntensityPyramid::Walk(points.data(), first, first + size);
            const IntensityExtremes block = pyramid.Over(points.data(), first, first + size);
            ASSERT_TRUE(Same(block.hi, walk.hi) && Same(block.lo, walk.lo))
                << first << " +" << size;
            ASSERT_EQ(block.highest, walk.highest) << first << " +" << size;
        }
    std::vector<std::size_t> edges;
    for (std::size_t k = 0; k <= 16; ++k) edges.push_back(n * k / 16);
    for (std::size_t first : edges)
        for (std::size_t end : edges)
            for (std::size_t last : {end - 1, end, end + 1}) {
                if (last <= first || last > n) continue;
                const IntensityExtremes walk = CIntensityPyramid::Walk(points.data(), first, last);
                const IntensityExtremes blocks = pyramid.Over(points.data(), first, last);
                EXPECT_TRUE(Same(blocks.hi, walk.hi) && Same(blocks.lo, walk.lo))
                    << first << ".." << last;
                EXPECT_EQ(blocks.highest, walk.highest) << first << ".." << last;
            }
    // Column ends through the blocks' starts, from every part, are a walk's.
    const double xScale = 1920.0 / static_cast<double>(n);
    for (std::size_t inside : edges) {
        if (inside >= n) continue;
        std::size_t expected = inside + 1;
        while (expected < n && PixelColumn(points[expected].position, 0.0, xScale) ==
                                   PixelColumn(points[inside].position, 0.0, xScale))
            ++expected;
        EXPECT_EQ(pyramid.ColumnEnd(points.data(), inside, n, 0.0, xScale), expected) << inside;
    }
    for (std::size_t at : {std::size_t{5}, n / 2 + 3, n - 1}) {
        std::vector<TracePoint> spoiled = points;
        spoiled[at].intensity = std::numeric_limits<double>::quiet_NaN();
        CIntensityPyramid withNaN;
        withNaN.Build(spoiled.data(), spoiled.size());
        EXPECT_FALSE(withNaN.Built()) << at;
        spoiled = points;
        spoiled[at].position = -1.0;  // falls: the column ends are found without the starts
        CIntensityPyramid falling;
        falling.Build(spoiled.data(), spoiled.size());
        ASSERT_TRUE(falling.Built()) << at;
        const std::size_t inside = at < n / 2 ? n / 4 : n / 8;
        std::size_t expected = inside + 1;
        while (expected < n && PixelColumn(spoiled[expected].position, 0.0, xScale) ==
                                   PixelColumn(spoiled[inside].position, 0.0, xScale))
            ++expected;
        EXPECT_EQ(falling.ColumnEnd(spoiled.data(), inside, n, 0.0, xScale), expected) << at;
    }
}

// A NaN intensity leaves the trace without levels: every run is walked, as before.
TEST(IntensityPyramidTest, NaNIntensityIsWalked) {
    std::vector<TracePoint> points = Noisy(5000);
    points[300].intensity = std::numeric_limits<double>::quiet_NaN();
    CIntensityPyramid pyramid;
    pyramid.Build(points.data(), points.size());
    EXPECT_FALSE(pyramid.Built());
    for (std::size_t first : {0, 299, 300, 301})
        for (std::size_t end : {301, 302, 4000}) {
            const IntensityExtremes walk = CIntensityPyramid::Walk(points.data(), first, end);
            const IntensityExtremes blocks = pyramid.Over(points.data(), first, end);
            EXPECT_TRUE(Same(blocks.hi, walk.hi) && Same(blocks.lo, walk.lo))
                << first << ".." << end;
            EXPECT_EQ(blocks.highest, walk.highest) << first << ".." << end;
        }
}

// A profile's columns at any zoom are what a plain walk over the points finds: the same
// points in each column, the same highest point and the same extremes.
TEST(IntensityPyramidTest, ProfileColumnsMatchAPlainWalk) {
    struct Case {
        const char* name;
        std::vector<TracePoint> points;
        double start, end;
        int left, right;
    };
    const std::vector<TracePoint> dense = Noisy(100000);
    std::vector<TracePoint> sparse;
    for (int i = 0; i < 300; ++i) sparse.push_back(PointAt(i / 3.0, std::fmod(i * 7.3, 100.0)));
    std::vector<TracePoint> repeated;  // four points at every position
    for (int i = 0; i < 40000; ++i)
        repeated.push_back(PointAt((i / 4) * 0.01, std::fmod(i * 1.7, 90.0)));
    std::vector<TracePoint> flat;
    for (int i = 0; i < 20000; ++i) flat.push_back(PointAt(i * 0.005, 25.0));
    std::vector<TracePoint> nanOutside = dense;
    nanOutside[10].intensity = std::numeric_limits<double>::quiet_NaN();
    std::vector<TracePoint> nanInside = dense;
    nanInside[50001].intensity = std::numeric_limits<double>::quiet_NaN();
    std::vector<TracePoint> atTheEnd = dense;
    for (int i = 0; i < 3; ++i) atTheEnd.push_back(PointAt(100.0, 10.0 * i));
    const std::vector<TracePoint> longer = Noisy(400000);
    std::vector<TracePoint> longerAtTheEnd = longer;
    for (int i = 0; i < 3; ++i) longerAtTheEnd.push_back(PointAt(100.0, 10.0 * i));
    const std::vector<Case> cases = {
        {"the whole trace, many points a column", dense, 0.0, 100.0, 0, 1919},
        {"zoom edges on points", dense, dense[1234].position, dense[56789].position, 0, 1919},
        {"zoom edges between points", dense, dense[1234].position + 0.0001,
         dense[56789].position - 0.0001, 10, 510},
        {"points outside the range on both sides", dense, 20.0, 45.0, 10, 110},
        {"past the last point", dense, 50.0, 150.0, 0, 999},
        {"one column", dense, 30.0, 70.0, 5, 6},
        {"a single point a column and empty columns", sparse, 0.0, 100.0, 0, 1919},
        {"a single point a column, zoomed", dense, 40.0, 40.5, 0, 1919},
        {"repeated positions", repeated, 3.0, 97.0, 0, 777},
        {"one intensity everywhere", flat, 0.0, 100.0, 0, 301},
        {"a NaN outside the range", nanOutside, 1.0, 99.0, 0, 1919},
        {"a NaN inside the range", nanInside, 1.0, 99.0, 0, 1919},
        {"points at the range's end", atTheEnd, 60.0, 100.0, 0, 1919},
        {"a long trace, its columns found in parts at once", longer, 0.0, 100.0, 0, 1919},
        {"a long trace zoomed, with points at the range's end", longerAtTheEnd,
         longer[3000].position + 0.00001, 100.0, 3, 1003},
    };
    // Each zoom drawn first (few points a column are walked without blocks) and after a
    // drawing of the whole trace (which builds them).
    for (const Case& c : cases)
        for (const bool wholeFirst : {false, true}) {
            ColumnsProbe trace;
            trace.SetPoints(c.points.data(), c.points.size());
            trace.SetRect(c.left, 0, c.right, 100);
            if (wholeFirst) {
                trace.SetRange(c.points.front().position, c.points.back().position);
                trace.Columns();
            }
            trace.SetRange(c.start, c.end);
            const std::vector<Column> expected =
                PlainColumns(c.points, c.start, c.end, c.left, c.right);
            const std::vector<Column> found = trace.Columns();
            ASSERT_EQ(found.size(), expected.size())
                << c.name << (wholeFirst ? ", after the whole trace" : "");
            for (std::size_t k = 0; k < found.size(); ++k) {
                const Column& f = found[k];
                const Column& e = expected[k];
                EXPECT_EQ(f.column, e.column)
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
                EXPECT_EQ(f.first, e.first)
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
                EXPECT_EQ(f.end, e.end)
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
                EXPECT_EQ(f.highest, e.highest)
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
                EXPECT_TRUE(Same(f.hi, e.hi))
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
                EXPECT_TRUE(Same(f.lo, e.lo))
                    << c.name << (wholeFirst ? ", after the whole trace" : "") << ", column " << k;
            }
        }
}
