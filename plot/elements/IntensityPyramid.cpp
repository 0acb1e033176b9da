#include "IntensityPyramid.h"

#include "Trace.h"

#include "core/Cores.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace zar::plot {

namespace {
// Too few points for a block of the second level: a walk is as quick.
constexpr std::size_t kLeastPoints = CIntensityPyramid::kFanOut * CIntensityPyramid::kFanOut;
}  // namespace

void CIntensityPyramid::Clear() {
    levels_.clear();
    starts_.clear();
}

namespace {

// What one pass over a part of the points found beside its blocks.
struct PartFound {
    bool rising = true;  // positions never fall within the part (nor are NaN)
    bool nan = false;    // an intensity is NaN
};

// The first-level blocks first .. end - 1 of the points, their starts, and what the points of
// those blocks say of the whole; `last` adds the points after the last whole block. The block's
// extremes are taken without a branch a point (the maximum and minimum as a walk keeps them: a
// later point replaces the highest only when strictly higher), and its highest point is the
// first point holding the maximum, which is the one a walk keeps.
template <typename Block>
PartFound BuildPart(const TracePoint* points, std::size_t count, std::size_t first, std::size_t end,
                    bool last, Block* blocks, double* starts) {
    constexpr std::size_t kFanOut = CIntensityPyramid::kFanOut;
    PartFound found;
    bool nan = false;
    for (std::size_t b = first; b < end; ++b) {
        const TracePoint* p = points + b * kFanOut;
        starts[b] = p[0].position;
        double hi = p[0].intensity;
        double lo = hi;
        bool rising = b == 0 || p[0].position >= p[-1].position;
        nan |= hi != hi;
        for (std::size_t k = 1; k < kFanOut; ++k) {
            const double v = p[k].intensity;
            hi = hi < v ? v : hi;
            lo = v < lo ? v : lo;
            nan |= v != v;
            rising &= p[k].position >= p[k - 1].position;
        }
        found.rising &= rising;
        std::size_t highest = 0;
        while (highest + 1 < kFanOut && !(p[highest].intensity == hi)) ++highest;
        blocks[b] = Block{hi, lo, b * kFanOut + highest};
    }
    if (last) {
        // The points after the last whole block (a whole block comes before them).
        const std::size_t tail = end * kFanOut;
        if (tail < count) starts[end] = points[tail].position;
        for (std::size_t k = tail; k < count; ++k) {
            found.rising &= points[k].position >= points[k - 1].position;
            nan |= points[k].intensity != points[k].intensity;
        }
    }
    found.nan = nan;
    return found;
}

// Points from which the first level is built in parts at once: fewer are built as fast alone.
constexpr std::size_t kPointsBuiltInParts = std::size_t{1} << 18;
constexpr std::size_t kMostParts = 8;

}  // namespace

void CIntensityPyramid::Build(const TracePoint* points, std::size_t count) {
    Clear();
    if (!points || count < kLeastPoints) return;
    // One pass over the points makes the first level's blocks, the blocks' starts, and tells
    // whether the positions rise and an intensity is NaN. A long trace is built in parts at
    // once: it is the only pass over every point that its first drawing makes.
    std::vector<Block> blocks(count / kFanOut);
    std::vector<double> starts((count + kFanOut - 1) / kFanOut);
    const std::size_t parts =
        count < kPointsBuiltInParts ? 1 : std::clamp<std::size_t>(UsableCores(), 1, kMostParts);
    std::vector<PartFound> found(parts);
    const auto build = [&](std::size_t part) {
        const std::size_t first = blocks.size() * part / parts;
        const std::size_t end = blocks.size() * (part + 1) / parts;
        found[part] =
            BuildPart(points, count, first, end, part + 1 == parts, blocks.data(), starts.data());
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(build, part);
        } catch (const std::system_error&) {
            build(part);  // no thread to be had: this one builds the part
        }
    }
    build(0);
    for (std::thread& thread : threads) thread.join();
    bool rising = true;
    bool nan = false;
    for (const PartFound& f : found) {
        rising &= f.rising;
        nan |= f.nan;
    }
    if (rising) starts_ = std::move(starts);
    if (nan) return;
    levels_.push_back(std::move(blocks));
    while (levels_.back().size() >= kFanOut) {
        const std::vector<Block>& below = levels_.back();
        std::vector<Block> above(below.size() / kFanOut);
        for (std::size_t b = 0; b < above.size(); ++b) {
            Block block = below[b * kFanOut];
            for (std::size_t k = 1; k < kFanOut; ++k) {
                const Block& part = below[b * kFanOut + k];
                if (part.hi > block.hi) {
                    block.hi = part.hi;
                    block.highest = part.highest;
                }
                if (part.lo < block.lo) block.lo = part.lo;
            }
            above[b] = block;
        }
        levels_.push_back(std::move(above));
    }
}

IntensityExtremes CIntensityPyramid::Walk(const TracePoint* points, std::size_t first,
                                          std::size_t end) {
    IntensityExtremes e{points[first].intensity, points[first].intensity, first};
    for (std::size_t k = first + 1; k < end; ++k) {
        const double v = points[k].intensity;
        if (v > e.hi) {
            e.hi = v;
            e.highest = k;
        }
        e.lo = std::min(e.lo, v);
    }
    return e;
}

IntensityExtremes CIntensityPyramid::Over(const TracePoint* points, std::size_t first,
                                          std::size_t end) const {
    if (levels_.empty()) return Walk(points, first, end);
    // Blocks and points are taken in order, each as the walk would take its points: a later
    // one replaces the highest only when strictly higher, so ties keep the first point.
    IntensityExtremes e{points[first].intensity, points[first].intensity, first};
    std::size_t i = first + 1;
    while (i < end) {
        // The largest whole block that starts at i and ends by the run's end.
        std::size_t size = 1;
        std::size_t level = 0;
        while (level < levels_.size()) {
            const std::size_t next = size * kFanOut;
            if ((i & (next - 1)) != 0 || end - i < next) break;
            size = next;
            ++level;
        }
        if (level == 0) {
            const double v = points[i].intensity;
            if (v > e.hi) {
                e.hi = v;
                e.highest = i;
            }
            e.lo = std::min(e.lo, v);
        } else {
            const Block& block = levels_[level - 1][i / size];
            if (block.hi > e.hi) {
                e.hi = block.hi;
                e.highest = block.highest;
            }
            e.lo = std::min(e.lo, block.lo);
        }
        i += size;
    }
    return e;
}

std::size_t CIntensityPyramid::ColumnEnd(const TracePoint* points, std::size_t inside,
                                         std::size_t limit, double start, double xScale) const {
    const int column = PixelColumn(points[inside].position, start, xScale);
    const auto differs = [&](double position) {
        return PixelColumn(position, start, xScale) != column;
    };
    std::size_t outside = limit;
    if (!starts_.empty()) {
        // Through the blocks' starts to the first in another column: the column ends in the
        // block before it.
        for (std::size_t b = inside / kFanOut + 1; b < starts_.size() && b * kFanOut < limit; ++b) {
            if (differs(starts_[b])) {
                outside = b * kFanOut;
                break;
            }
            inside = b * kFanOut;
        }
        // At most two blocks' points are left: read in turn, they are fetched together, where
        // halving would wait for each point before it knows the next.
        for (std::size_t k = inside + 1; k < outside; ++k)
            if (differs(points[k].position)) return k;
        return outside;
    } else {
        // Doubling steps from `inside`, so that a wide column costs a few probes.
        std::size_t step = 1;
        while (inside + step < limit && !differs(points[inside + step].position)) {
            inside += step;
            step *= 2;
        }
        outside = std::min(inside + step, limit);
    }
    // Halving between the last point known in the column and the first known past it.
    while (outside - inside > 1) {
        const std::size_t middle = inside + (outside - inside) / 2;
        if (differs(points[middle].position))
            outside = middle;
        else
            inside = middle;
    }
    return outside;
}

}  // namespace zar::plot
