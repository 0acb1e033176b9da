// The parent-ion transform of a profile protein spectrum: what the user waits for after
// Transform. Arguments: points of the spectrum, mass range in u (step 1 u).
//
// The anchor, run in turn with ours in every iteration and in this process as well, is the same
// transform written plainly here: for every grid mass and every charge whose ion M / z + adduct
// lies within the spectrum, the intensity there (linear between the two peaks around it, found
// by std::lower_bound over the m/z values), summed. "max_difference" is the largest gap between
// its sums and ours, relative to the base peak of ours.

#include "interpretation/ZarmassTransform.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A profile spectrum of `points` points over m/z 700-1300 with the ion series of two proteins.
std::vector<zar::PeakRecord> ProteinSpectrum(int points) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> noise(0.0, 5.0);
    const double masses[] = {16951.5, 15400.0};
    std::vector<zar::PeakRecord> peaks(points);
    const double step = 600.0 / points;
    for (int i = 0; i < points; ++i) {
        const double mz = 700.0 + i * step;
        double intensity = noise(random);
        for (double m : masses) {
            for (int z = 12; z <= 25; ++z) {
                const double d = (mz - (m / z + 1.008)) / 0.13;
                if (std::abs(d) < 8.0) intensity += 1000.0 * std::exp(-0.5 * d * d);
            }
        }
        peaks[i] = zar::PeakRecord{mz, intensity, 0.0f, 0};
    }
    return peaks;
}

// The page's settings: every m/z, masses from 15,000 u over `range` u, step 1 u.
zar::ZarmassParams TransformParams(double range) {
    zar::ZarmassParams params;
    params.mzLow = 0.0;
    params.mzHigh = 5000.0;
    params.massLow = 15000.0;
    params.massHigh = 15000.0 + range;
    params.massStep = 1.0;
    params.adduct = 1.008;
    return params;
}

zar::ZarmassTransformJob PreparedJob(int points, double range) {
    zar::CZarmassTransform engine;
    engine.PrepareTransform(TransformParams(range), ProteinSpectrum(points),
                            zar::ZarmassScanInfo());
    return engine.MakeTransformJob();
}

// The anchor's transform of the job's peaks over its grid: the summed intensities.
std::vector<double> PlainTransform(const std::vector<double>& mz,
                                   const std::vector<double>& intensity,
                                   const zar::ZarmassTransformJob& job) {
    std::vector<double> sums(static_cast<std::size_t>(job.gridSize), 0.0);
    const double first = mz.front();
    const double last = mz.back();
    const auto intensityAt = [&](double x) {
        const auto right = std::lower_bound(mz.begin(), mz.end(), x);
        const std::size_t r = static_cast<std::size_t>(right - mz.begin());
        if (r == 0 || *right == x) return intensity[r];
        const double span = mz[r] - mz[r - 1];
        return ((x - mz[r - 1]) * intensity[r] + (mz[r] - x) * intensity[r - 1]) / span;
    };
    for (int s = 0; s < job.gridSize; ++s) {
        const double mass = job.massLow + s * job.massStep;
        // The lowest charge whose ion is not above the last peak.
        int z = std::max(1, static_cast<int>(mass / (last - job.adduct)));
        while (mass / z + job.adduct > last) ++z;
        double sum = 0.0;
        for (double x = mass / z + job.adduct; x >= first && z <= zar::kZarmassMaxChargeState;
             x = mass / ++z + job.adduct)
            sum += intensityAt(x);
        sums[static_cast<std::size_t>(s)] = sum;
    }
    return sums;
}

void BM_ZarmassTransform(benchmark::State& state) {
    const zar::ZarmassTransformJob job =
        PreparedJob(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
    std::vector<double> mz;
    std::vector<double> intensity;
    for (const zar::PeakRecord& p : job.peaks) {
        mz.push_back(p.mass);
        intensity.push_back(p.intensity);
    }
    zar::ZarmassTransformResult result;
    std::vector<double> plain;
    zarbench::RunInterleaved(
        state, "plain", [&] { result = zar::RunZarmassTransform(job); },
        [&] { plain = PlainTransform(mz, intensity, job); });
    double difference = 0.0;
    for (std::size_t s = 0; s < result.points.size() && s < plain.size(); ++s)
        difference = std::max(difference, std::abs(result.points[s].intensity - plain[s]));
    state.counters["max_difference"] =
        result.basePeak.intensity > 0.0 ? difference / result.basePeak.intensity : difference;
    state.counters["in_range_peaks"] = static_cast<double>(job.peaks.size());
    state.counters["grid_points"] = job.gridSize;
    if (result.points.size() != plain.size() || difference > 1e-6 * result.basePeak.intensity)
        state.SkipWithError("the plain transform differs from ours");
}

// The 50,000-point spectrum over 5,000 u, then growth with points (up to the transform's cap of
// kZarmassMaxInRangePeaks in-range peaks, so that every point given is transformed) and with
// range.
BENCHMARK(BM_ZarmassTransform)
    ->Args({50000, 5000})
    ->Args({12500, 5000})
    ->Args({25000, 5000})
    ->Args({50000, 1250})
    ->Args({50000, 2500})
    ->Args({50000, 10000})
    ->Args({50000, 20000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A 100,000-point spectrum: the transform takes its first kZarmassMaxInRangePeaks (50,000)
// in-range points and leaves the rest, as the page does; the counter "in_range_peaks" shows it.
void BM_ZarmassTransformCappedAt50000Of(benchmark::State& state) {
    static_assert(zar::kZarmassMaxInRangePeaks == 50000, "the name states the cap");
    BM_ZarmassTransform(state);
}
BENCHMARK(BM_ZarmassTransformCappedAt50000Of)
    ->Args({100000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Preparation (copy, in-range peaks) and transform together, as the Deconvolution page runs
// them; the anchor copies the peaks into its arrays and transforms them.
void BM_ZarmassPrepareAndTransform(benchmark::State& state) {
    const auto peaks = ProteinSpectrum(static_cast<int>(state.range(0)));
    const zar::ZarmassParams params = TransformParams(5000.0);
    const zar::ZarmassTransformJob grid = PreparedJob(static_cast<int>(state.range(0)), 5000.0);
    zar::CZarmassTransform engine;
    zarbench::RunInterleaved(
        state, "plain",
        [&] {
            engine.PrepareTransform(params, peaks, zar::ZarmassScanInfo());
            benchmark::DoNotOptimize(
                engine.AcceptTransform(zar::RunZarmassTransform(engine.MakeTransformJob())));
        },
        [&] {
            std::vector<double> mz;
            std::vector<double> intensity;
            for (const zar::PeakRecord& p : peaks) {
                mz.push_back(p.mass);
                intensity.push_back(p.intensity);
            }
            benchmark::DoNotOptimize(PlainTransform(mz, intensity, grid).data());
        });
}
BENCHMARK(BM_ZarmassPrepareAndTransform)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
