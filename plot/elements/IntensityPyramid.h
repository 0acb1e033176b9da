#pragma once
// The highest and lowest intensity of blocks of a trace's points, at several block sizes, and the
// position each block starts at, built in one pass when a trace is first drawn with its points.
// A profile drawn at a new zoom then finds where a pixel column ends by stepping through the
// blocks' starts (a small array) and reduces the column's points through a few dozen blocks
// instead of every point; what it finds is exactly what a walk over the points finds.

#include "platform/core/UninitializedAllocator.h"

#include <cstddef>
#include <vector>

namespace zar::plot {

struct TracePoint;

// The pixel column a position falls in, counted from the range's start; every part of a profile
// drawing counts columns this way.
inline int PixelColumn(double position, double start, double xScale) {
    return static_cast<int>((position - start) * xScale);
}

// The extremes of a run of points as a walk from its first point finds them: the highest
// intensity and the first point that has it, and the lowest intensity.
struct IntensityExtremes {
    double hi;
    double lo;
    std::size_t highest;
};

// One pixel column of a profile: its points first .. end - 1, their extremes as a walk finds
// them, and whether its last point is higher than its first.
struct ProfileColumn {
    int column;
    std::size_t first, end, highest;
    double hi, lo;
    bool rises;
};

// The pixel columns a profile draws of the points first .. end - 1, counted by PixelColumn from
// `start` at `xScale`.
struct ColumnsWanted {
    std::size_t first, end;
    double start, xScale;
};

class CIntensityPyramid {
  public:
    // Points per block of the first level; each further level joins this many blocks.
    static constexpr std::size_t kFanOut = 16;
    static_assert((kFanOut & (kFanOut - 1)) == 0, "blocks are found by masking");

    // Builds the levels over the points' intensities. A trace with a NaN intensity gets no
    // levels (a walk treats NaN in a way blocks cannot repeat), nor does one too short to need
    // them.
    void Build(const TracePoint* points, std::size_t count);
    // The same, and in the same pass the columns wanted, appended to `columns` (a profile's
    // first drawing passes over its points once): unless the positions fall somewhere or an
    // intensity is NaN, then it appends none and says so.
    bool Build(const TracePoint* points, std::size_t count, const ColumnsWanted& wanted,
               std::vector<ProfileColumn>& columns);
    void Clear();
    bool Built() const { return !levels_.empty(); }
    // Whether the positions never fall (nor are NaN): built, the blocks' starts are kept then.
    bool Rising() const { return !starts_.empty(); }

    // The extremes of points first .. end - 1 (first < end <= the count it was built over), read
    // from the largest whole blocks the run holds; without levels, from every point.
    IntensityExtremes Over(const TracePoint* points, std::size_t first, std::size_t end) const;

    // The same by visiting every point, the reference the blocks must agree with.
    static IntensityExtremes Walk(const TracePoint* points, std::size_t first, std::size_t end);

    // The end of the pixel column that point `inside` lies in: the first point after it and
    // before `limit` in another column, or limit. Column numbers must not fall back as the
    // points go on (rising positions), for the search skips the points between those it reads.
    std::size_t ColumnEnd(const TracePoint* points, std::size_t inside, std::size_t limit,
                          double start, double xScale) const;

  private:
    bool build(const TracePoint* points, std::size_t count, const ColumnsWanted* wanted,
               std::vector<ProfileColumn>& columns);

    struct Block {
        double hi;
        double lo;
        std::size_t highest;
    };
    // Arrays whose elements sizing leaves unset: the build sets every one, in parts at once,
    // where setting them while sizing a long array would pass over it once more alone.
    template <typename T>
    using Array = std::vector<T, UninitializedAllocator<T>>;

    // levels_[k] holds blocks of kFanOut^(k + 1) points; the points after the last whole block
    // have none.
    std::vector<Array<Block>> levels_;
    // The position of every kFanOut-th point; empty unless the positions never fall (nor are NaN).
    Array<double> starts_;
};

}  // namespace zar::plot
