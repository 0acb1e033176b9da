/*
 * Bisection and linear interpolation over a peak list in ascending mass, with the copy that
 * produces such a list and the search for its most intense peak. IntensityAt chains FindPeakIndex
 * into InterpolateIntensity, so any list given to it must already be ascending, which
 * CopyAscendingPeaks provides.
 */
#include "interpretation/ZarmassPeakSearch.h"

#include <algorithm>
#include <cmath>

namespace zar {

int FindPeakIndex(std::span<const PeakRecord> peaks, int lo, int hi, double x) {
    const int n = static_cast<int>(peaks.size());
    if (n == 0) return -1;
    // Clamping hi first keeps lo at or below it: lo = 20 and hi = 5 on a 10-peak list both become
    // 5, and 5 is returned without a search.
    hi = std::clamp(hi, 0, n - 1);
    lo = std::clamp(lo, 0, hi);
    // Invariant: every peak before lo is below x; peak hi is the answer when none is at or
    // above x.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (peaks[mid].mass < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return hi;
}

double InterpolateIntensity(std::span<const PeakRecord> peaks, int idx, double x) {
    const int n = static_cast<int>(peaks.size());
    if (idx < 0 || idx >= n) return 0.0;
    const PeakRecord& right = peaks[idx];
    if (idx == 0 || x >= right.mass) return right.intensity;
    const PeakRecord& left = peaks[idx - 1];
    if (x <= left.mass) return left.intensity;
    const double span = right.mass - left.mass;
    if (!(span > 0.0)) return right.intensity;
    // Each neighbour is weighted by its nearness to x: peaks at 100 (intensity 10) and 102
    // (intensity 30) with x = 101 give 0.5 × 30 + 0.5 × 10 = 20.
    return ((x - left.mass) / span) * right.intensity + ((right.mass - x) / span) * left.intensity;
}

double IntensityAt(std::span<const PeakRecord> peaks, double x) {
    const int n = static_cast<int>(peaks.size());
    return InterpolateIntensity(peaks, FindPeakIndex(peaks, 0, n - 1, x), x);
}

std::vector<PeakRecord> CopyAscendingPeaks(std::span<const PeakRecord> peaks) {
    std::vector<PeakRecord> out;
    out.reserve(peaks.size());
    for (const PeakRecord& p : peaks)
        if (std::isfinite(p.mass) && std::isfinite(p.intensity)) out.push_back(p);
    const auto byMass = [](const PeakRecord& a, const PeakRecord& b) { return a.mass < b.mass; };
    if (!std::is_sorted(out.begin(), out.end(), byMass))
        std::stable_sort(out.begin(), out.end(), byMass);
    return out;
}

int BasePeakIndex(std::span<const PeakRecord> peaks) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(peaks.size()); ++i)
        if (best < 0 || peaks[i].intensity > peaks[best].intensity) best = i;
    return best;
}

}  // namespace zar
