#include "IntensityPyramid.h"

#include "Trace.h"

#include <algorithm>
#include <cmath>

namespace zar::plot {

namespace {
// Too few points for a block of the second level: a walk is as quick.
constexpr std::size_t kLeastPoints = CIntensityPyramid::kFanOut * CIntensityPyramid::kFanOut;
}  // namespace

void CIntensityPyramid::Clear() {
    levels_.clear();
    starts_.clear();
}

void CIntensityPyramid::Build(const TracePoint* points, std::size_t count) {
    Clear();
    if (!points || count < kLeastPoints) return;
    bool rising = true;
    for (std::size_t k = 1; k < count && rising; ++k)
        rising = points[k].position >= points[k - 1].position;
    if (rising) {
        starts_.resize((count + kFanOut - 1) / kFanOut);
        for (std::size_t b = 0; b < starts_.size(); ++b) starts_[b] = points[b * kFanOut].position;
    }
    std::vector<Block> blocks(count / kFanOut);
    bool nan = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const TracePoint* p = points + b * kFanOut;
        Block block{p[0].intensity, p[0].intensity, b * kFanOut};
        nan |= std::isnan(p[0].intensity);
        for (std::size_t k = 1; k < kFanOut; ++k) {
            const double v = p[k].intensity;
            nan |= std::isnan(v);
            if (v > block.hi) {
                block.hi = v;
                block.highest = b * kFanOut + k;
            }
            if (v < block.lo) block.lo = v;
        }
        blocks[b] = block;
    }
    for (std::size_t k = blocks.size() * kFanOut; k < count; ++k)
        nan |= std::isnan(points[k].intensity);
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
