#pragma once
// The highest and lowest intensity of blocks of a trace's points, at several block sizes, and the
// position each block starts at, built in one pass when a trace is first drawn with its points.
// A profile drawn at a new zoom then finds where a pixel column ends by stepping through the
// blocks' starts (a small array) and reduces the column's points through a few dozen blocks
// instead of every point; what it finds is exactly what a walk over the points finds.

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

class CIntensityPyramid {
  public:
    // Points per block of the first level; each further level joins this many blocks.
    static constexpr std::size_t kFanOut = 16;
    static_assert((kFanOut & (kFanOut - 1)) == 0, "blocks are found by masking");

    // Builds the levels over the points' intensities. A trace with a NaN intensity gets no
    // levels (a walk treats NaN in a way blocks cannot repeat), nor does one too short to need
    // them.
    void Build(const TracePoint* points, std::size_t count);
    void Clear();
    bool Built() const { return !levels_.empty(); }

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
    struct Block {
        double hi;
        double lo;
        std::size_t highest;
    };
    // levels_[k] holds blocks of kFanOut^(k + 1) points; the points after the last whole block
    // have none.
    std::vector<std::vector<Block>> levels_;
    // The position of every kFanOut-th point; empty unless the positions never fall (nor are NaN).
    std::vector<double> starts_;
};

}  // namespace zar::plot
