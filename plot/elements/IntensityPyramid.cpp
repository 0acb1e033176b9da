#include "plot/elements/IntensityPyramid.h"

#include "plot/elements/Trace.h"

#include "plot/elements/PartRunner.h"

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

namespace {

// The columns of a part of the points, found as a walk over their points finds them, points
// one by one or whole blocks within one column at once.
class ColumnDrafts {
  public:
    explicit ColumnDrafts(const ColumnsWanted& wanted) : wanted_(wanted) {}

    void Point(const TracePoint* points, std::size_t k) {
        const double v = points[k].intensity;
        const int column = PixelColumn(points[k].position, wanted_.start, wanted_.xScale);
        if (drafts_.empty() || drafts_.back().column.column != column) {
            drafts_.push_back({{column, k, k + 1, k, v, v, false}, v, v});
            return;
        }
        Draft& d = drafts_.back();
        if (v > d.column.hi) {
            d.column.hi = v;
            d.column.highest = k;
        }
        d.column.lo = std::min(d.column.lo, v);
        d.column.end = k + 1;
        d.lastValue = v;
    }

    // The points first .. end - 1, all in `column`: their extremes, first and last intensity.
    void Run(int column, std::size_t first, std::size_t end, const IntensityExtremes& e,
             double firstValue, double lastValue) {
        Add({{column, first, end, e.highest, e.hi, e.lo, false}, firstValue, lastValue});
    }

    // Joins the next part's columns on: its first to this part's last when it goes on in the
    // same column.
    void Append(const ColumnDrafts& next) {
        for (const Draft& d : next.drafts_) Add(d);
    }
    void AppendTo(std::vector<ProfileColumn>& columns) const {
        for (const Draft& d : drafts_) {
            ProfileColumn c = d.column;
            c.rises = d.lastValue > d.firstValue;
            columns.push_back(c);
        }
    }

    const ColumnsWanted& Wanted() const { return wanted_; }

  private:
    struct Draft {
        ProfileColumn column;
        double firstValue, lastValue;
    };
    void Add(const Draft& next) {
        if (drafts_.empty() || drafts_.back().column.column != next.column.column) {
            drafts_.push_back(next);
            return;
        }
        Draft& d = drafts_.back();
        if (next.column.hi > d.column.hi) {
            d.column.hi = next.column.hi;
            d.column.highest = next.column.highest;
        }
        d.column.lo = std::min(d.column.lo, next.column.lo);
        d.column.end = next.column.end;
        d.lastValue = next.lastValue;
    }

    ColumnsWanted wanted_;
    std::vector<Draft> drafts_;
};

// What one pass over a part of the points found beside its blocks.
struct PartFound {
    bool rising = true;  // positions never fall within the part (nor are NaN)
    bool nan = false;    // an intensity is NaN
};

// The first-level blocks first .. end - 1 of the points, their starts, and what the points of
// those blocks say of the whole; `last` adds the points after the last whole block. The block's
// extremes are taken without a branch a point (the maximum and minimum as a walk keeps them: a
// later point replaces the highest only when strictly higher), and its highest point is the
// first point holding the maximum, which is the one a walk keeps. With drafts, the columns
// wanted of those points too: a block within one column at once (the columns of rising
// positions never fall back, so a block whose first and last point share a column is in it
// whole), the others point by point.
template <typename Block>
PartFound BuildPart(const TracePoint* points, std::size_t count, std::size_t first, std::size_t end,
                    bool last, Block* blocks, double* starts, ColumnDrafts* drafts) {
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
        if (!drafts) continue;
        const ColumnsWanted& wanted = drafts->Wanted();
        const std::size_t from = b * kFanOut, to = from + kFanOut;
        if (to <= wanted.first || from >= wanted.end) continue;
        const int column = PixelColumn(p[0].position, wanted.start, wanted.xScale);
        if (from >= wanted.first && to <= wanted.end &&
            PixelColumn(p[kFanOut - 1].position, wanted.start, wanted.xScale) == column) {
            drafts->Run(column, from, to, {hi, lo, from + highest}, p[0].intensity,
                        p[kFanOut - 1].intensity);
        } else {
            for (std::size_t k = std::max(from, wanted.first); k < std::min(to, wanted.end); ++k)
                drafts->Point(points, k);
        }
    }
    if (last) {
        // The points after the last whole block (a whole block comes before them).
        const std::size_t tail = end * kFanOut;
        if (tail < count) starts[end] = points[tail].position;
        for (std::size_t k = tail; k < count; ++k) {
            found.rising &= points[k].position >= points[k - 1].position;
            nan |= points[k].intensity != points[k].intensity;
            if (drafts && k >= drafts->Wanted().first && k < drafts->Wanted().end)
                drafts->Point(points, k);
        }
    }
    found.nan = nan;
    return found;
}

// Blocks above..(end - 1) of the level above `below`, each joining kFanOut blocks below it as a
// walk over their points would: a later block replaces the highest only when strictly higher.
template <typename Block>
void JoinBlocks(const Block* below, std::size_t first, std::size_t end, Block* above) {
    constexpr std::size_t kFanOut = CIntensityPyramid::kFanOut;
    for (std::size_t b = first; b < end; ++b) {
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
}

// Points a part of the build holds at least.
constexpr std::size_t kPointsAPart = std::size_t{1} << 15;

}  // namespace

void CIntensityPyramid::Build(const TracePoint* points, std::size_t count) {
    std::vector<ProfileColumn> none;
    build(points, count, nullptr, none);
}

bool CIntensityPyramid::Build(const TracePoint* points, std::size_t count,
                              const ColumnsWanted& wanted, std::vector<ProfileColumn>& columns) {
    return build(points, count, &wanted, columns);
}

bool CIntensityPyramid::build(const TracePoint* points, std::size_t count,
                              const ColumnsWanted* wanted, std::vector<ProfileColumn>& columns) {
    Clear();
    if (!points || count < kLeastPoints) return false;
    // One pass over the points makes the first level's blocks, the blocks' starts, and tells
    // whether the positions rise and an intensity is NaN. A long trace is built in parts at
    // once: it is the only pass over every point that its first drawing makes.
    const std::size_t blockCount = count / kFanOut;
    Array<Block> blocks(blockCount);
    Array<Block> second(blockCount / kFanOut);
    Array<double> starts((count + kFanOut - 1) / kFanOut);
    // Each part holds whole blocks of the second level, and builds them too.
    const std::size_t groups = (blockCount + kFanOut - 1) / kFanOut;
    const std::size_t threads = PartThreads(count);
    const std::size_t parts = std::min(PartCount(count, threads, kPointsAPart), groups);
    std::vector<PartFound> found(parts);
    std::vector<ColumnDrafts> drafts(wanted ? parts : 0,
                                     ColumnDrafts(wanted ? *wanted : ColumnsWanted{}));
    RunParts(parts, threads, [&](std::size_t part) {
        const std::size_t first = groups * part / parts * kFanOut;
        const std::size_t end = std::min(groups * (part + 1) / parts * kFanOut, blockCount);
        found[part] = BuildPart(points, count, first, end, part + 1 == parts, blocks.data(),
                                starts.data(), wanted ? &drafts[part] : nullptr);
        JoinBlocks(blocks.data(), first / kFanOut, end / kFanOut, second.data());
    });
    bool rising = true;
    bool nan = false;
    for (const PartFound& f : found) {
        rising &= f.rising;
        nan |= f.nan;
    }
    if (rising) starts_ = std::move(starts);
    if (nan) return false;
    levels_.push_back(std::move(blocks));
    levels_.push_back(std::move(second));
    while (levels_.back().size() >= kFanOut) {
        const Array<Block>& below = levels_.back();
        Array<Block> above(below.size() / kFanOut);
        JoinBlocks(below.data(), 0, above.size(), above.data());
        levels_.push_back(std::move(above));
    }
    if (!wanted || !rising) return false;
    for (std::size_t part = 1; part < drafts.size(); ++part) drafts.front().Append(drafts[part]);
    if (!drafts.empty()) drafts.front().AppendTo(columns);
    return true;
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
