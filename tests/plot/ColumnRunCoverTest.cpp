/*
 * Checks that CColumnRunCover, given vertical pixel runs through AddRun(x, top, bottom) with the
 * bottom row excluded, returns from Cover a list of rectangles that paint exactly those pixels.
 * Each case builds its runs, feeds them to a new cover, and compares the set of pixels the
 * rectangles cover with the set the runs cover. The rectangles must come ordered by top row and
 * none may be empty. A second Cover on the same object shows that each Cover starts over from only
 * the runs added since. A last test bounds how many rectangles and rows a wandering band needs.
 */
#include "plot/elements/ColumnRunCover.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace zar::plot;

namespace {

// One run down column x, covering rows top up to bottom - 1; a run with bottom at or above top
// holds no pixels.
struct ColumnRun {
    int x, top, bottom;
};

using Pixels = std::set<std::pair<int, int>>;

// Expands runs into (x, y) pairs with the bottom row excluded, so empty and inverted runs add
// nothing and overlapping runs count once.
Pixels PixelsOf(const std::vector<ColumnRun>& runs) {
    Pixels pixels;
    for (const ColumnRun& r : runs)
        for (int y = r.top; y < r.bottom; ++y) pixels.insert({r.x, y});
    return pixels;
}

// QRect's right() and bottom() are the last pixel inside, not one past it, so these loops use <=
// where the run loop uses <.
Pixels PixelsOf(const std::vector<QRect>& rects) {
    Pixels pixels;
    for (const QRect& r : rects)
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) pixels.insert({x, y});
    return pixels;
}

// Runs down columns first .. first + columns - 1 whose tops and bottoms wander by up to
// `step` rows from column to column.
std::vector<ColumnRun> Band(int first, int columns, int step, std::uint32_t seed) {
    // A fixed seed makes every band repeatable, so a failing case fails the same way each run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> move(-step, step);
    std::vector<ColumnRun> runs;
    // Both edges start at rows 200 and 260, move by a random amount in [-step, step] each column,
    // and stay clamped to 0..400.
    int top = 200, bottom = 260;
    for (int c = 0; c < columns; ++c) {
        top = std::clamp(top + move(random), 0, 400);
        bottom = std::clamp(bottom + move(random), 0, 400);
        // The edges can cross after moving, so min and max put them back in order, and the + 1
        // keeps at least one pixel in every column.
        runs.push_back({first + c, std::min(top, bottom), std::max(top, bottom) + 1});
    }
    return runs;
}

}  // namespace

// The rectangles cover exactly the pixels of the runs given, whatever their shape, and come
// ordered by their top row.
TEST(ColumnRunCoverTest, RectanglesCoverExactlyThePixelsOfTheRuns) {
    struct Case {
        const char* name;
        std::function<std::vector<ColumnRun>()> runs;
    };
    const std::vector<Case> cases = {
        {"a band wandering a little", [] { return Band(10, 500, 3, 1); }},
        {"a band wandering a lot", [] { return Band(-40, 900, 60, 2); }},
        {"neighbours that do not meet",
         [] {
             std::vector<ColumnRun> runs;
             // Odd columns start at row 0 and end by row 16, even ones start at row 30, so no run
             // shares a row with its neighbour and nothing can be merged across columns.
             for (int x = 0; x < 200; ++x)
                 runs.push_back(x % 2 ? ColumnRun{x, 0, 10 + x % 7} : ColumnRun{x, 30, 45 + x % 5});
             return runs;
         }},
        {"several runs a column, apart, touching, inside each other, repeated",
         [] {
             std::vector<ColumnRun> runs = Band(0, 300, 5, 3);
             // On every third column these add runs that touch (5–9 and 9–12), one inside another
             // (7–8), and one that may overlap the band near row 210, before a shuffle takes away
             // any column order.
             for (int x = 0; x < 300; x += 3) {
                 runs.push_back({x, 5, 9});
                 runs.push_back({x, 9, 12});
                 runs.push_back({x, 210, 215});
                 runs.push_back({x, 7, 8});
             }
             std::mt19937 random(4);
             std::shuffle(runs.begin(), runs.end(), random);
             return runs;
         }},
        {"columns without runs between",
         [] {
             std::vector<ColumnRun> runs = Band(0, 400, 8, 5);
             // Removes columns whose x % 50 is below 20, leaving gaps 20 columns wide every 50
             // columns.
             std::erase_if(runs, [](const ColumnRun& r) { return r.x % 50 < 20; });
             return runs;
         }},
        {"single pixels and empty runs",
         [] {
             std::vector<ColumnRun> runs;
             for (int x = 0; x < 100; ++x) {
                 // Each column gets one single pixel, then an empty run (80, 80) and an inverted
                 // run (90, 85); the cover must give no pixels for the last two.
                 runs.push_back({x, 50 + x % 3, 51 + x % 3});
                 runs.push_back({x, 80, 80});
                 runs.push_back({x, 90, 85});
             }
             return runs;
         }},
        {"runs far apart",
         [] {
             std::vector<ColumnRun> runs;
             // Columns 5000 apart from -100000 to 100000; for negative x the remainder x % 7 is
             // zero or negative in C++, so tops range from 4 to 16.
             for (int x = -100000; x <= 100000; x += 5000) runs.push_back({x, x % 7 + 10, 30});
             return runs;
         }},
        {"one column",
         [] {
             // Two runs overlapping in rows 500–999 of one column; the cover must give their
             // union, rows 0 to 1199, with no pixel twice.
             return std::vector<ColumnRun>{{7, 0, 1000}, {7, 500, 1200}};
         }},
    };
    for (const Case& c : cases) {
        const std::vector<ColumnRun> runs = c.runs();
        CColumnRunCover cover;
        for (const ColumnRun& r : runs) cover.AddRun(r.x, r.top, r.bottom);
        std::vector<QRect> rects;
        cover.Cover(rects);
        EXPECT_EQ(PixelsOf(rects), PixelsOf(runs)) << c.name;
        // Only the top rows are compared, so rectangles sharing a top may come in any order.
        EXPECT_TRUE(std::is_sorted(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
            return a.top() < b.top();
        })) << c.name;
        EXPECT_TRUE(std::all_of(rects.begin(), rects.end(), [](const QRect& r) {
            return !r.isEmpty();
        })) << c.name;
        // Given again, the cover has forgotten the first runs.
        cover.AddRun(-5, 0, 2);
        std::vector<QRect> again;
        cover.Cover(again);
        // Only the single run added after the first Cover may show up here.
        EXPECT_EQ(PixelsOf(again), PixelsOf(std::vector<ColumnRun>{{-5, 0, 2}})) << c.name;
    }
}

// Neighbouring columns share their rows: a band is filled with a few rectangles a column and
// far fewer rows than it has pixels, which is what makes it quick to fill.
TEST(ColumnRunCoverTest, ABandTakesFewRectanglesAndRows) {
    // A band across 1920 columns whose edges move by at most 4 rows a column, seeded for
    // repeatability.
    const std::vector<ColumnRun> runs = Band(0, 1920, 4, 6);
    CColumnRunCover cover;
    for (const ColumnRun& r : runs) cover.AddRun(r.x, r.top, r.bottom);
    std::vector<QRect> rects;
    cover.Cover(rects);
    std::int64_t rows = 0, pixels = 0;
    for (const QRect& r : rects) rows += r.height();
    for (const ColumnRun& r : runs) pixels += r.bottom - r.top;
    // A run may be split into a few rectangles, but never into more than four.
    EXPECT_LE(rects.size(), 4 * runs.size());
    // The summed rectangle heights must be under a quarter of the pixel count, which only holds if
    // rectangles stretch across many columns rather than one rectangle per run.
    EXPECT_LT(rows * 4, pixels);
}
