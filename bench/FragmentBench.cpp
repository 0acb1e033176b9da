// Fragment ions of many peptides, and an XPRESS pass over the hits of a run of light/heavy
// pairs.
//
// The fragment tables run in turn with their anchor in every iteration, both in this process:
// the b and y ions of the same peptides summed here straight from the residue-mass table. Ours
// is timed making the b and y series alone (argument 0, the like-for-like ratio) and all
// sixteen (argument 1, what the select-ions table asks for); "max_by_difference" is the
// largest gap between our b and y ions and the anchor's.

#include "spectrumviews/FragmentIons.h"
#include "spectrumviews/XpressQuant.h"

#include "platform/core/MessageBox.h"
#include "platform/rawfile/RunFileWriter.h"

#include <QTemporaryDir>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace zar;

constexpr int kPeptides = 10000;

QString RandomPeptide(std::mt19937& random, int length) {
    static const char kPool[] = "ACDEFGHIKLMNPQRSTVWY";
    std::uniform_int_distribution<int> pick(0, 19);
    QString s;
    s.reserve(length);
    for (int k = 0; k < length; ++k) s += QChar::fromLatin1(kPool[pick(random)]);
    return s;
}

const std::vector<QString>& Peptides() {
    static const std::vector<QString> peptides = [] {
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> length(6, 30);
        std::vector<QString> out;
        out.reserve(kPeptides);
        for (int k = 0; k < kPeptides; ++k) out.push_back(RandomPeptide(random, length(random)));
        return out;
    }();
    return peptides;
}

// The anchor's table: the b and y ion of every residue, from the residue masses alone.
class PlainBYIons {
  public:
    PlainBYIons() {
        masses_ = ZeroResidueMasses();
        InitAminoAcidMasses(masses_, true, &hydroxyl_, &hydrogen_);
    }
    // ions()[i] = {b of residues 1..i+1, y of residues i+1..n}.
    void compute(const QString& peptide) {
        const qsizetype n = peptide.size();
        ions_.resize(static_cast<std::size_t>(n));
        double total = 0.0;
        for (const QChar c : peptide) total += mass(c);
        double prefix = 0.0;
        for (qsizetype i = 0; i < n; ++i) {
            const double suffix = total - prefix;
            prefix += mass(peptide[i]);
            ions_[static_cast<std::size_t>(i)] = {prefix + hydrogen_,
                                                  suffix + hydroxyl_ + 2.0 * hydrogen_};
        }
    }
    const std::vector<std::array<double, 2>>& ions() const { return ions_; }

  private:
    double mass(QChar c) const { return c.unicode() < masses_.size() ? masses_[c.unicode()] : 0.0; }
    ResidueMassTable masses_;
    double hydroxyl_ = 0.0;
    double hydrogen_ = 0.0;
    std::vector<std::array<double, 2>> ions_;
};

// Our table of the peptides against the plain one, in turn; argument 0 asks for b and y, 1
// for every series.
void CompareWithPlain(benchmark::State& state, const std::vector<QString>& peptides) {
    const FragmentMassModel model(true);
    IonSlotMask wanted{};
    if (state.range(0)) {
        wanted = AllIonSlots();
    } else {
        wanted[kIonB] = true;
        wanted[kIonY] = true;
    }
    FragmentIonTable table;
    PlainBYIons plain;
    double oursSum = 0.0;
    double plainSum = 0.0;
    zarbench::RunInterleaved(
        state, "plain",
        [&] {
            for (const QString& p : peptides) {
                ComputeFragmentIons(p, model, wanted, table);
                oursSum += table.ion(1, kIonY);
            }
        },
        [&] {
            for (const QString& p : peptides) {
                plain.compute(p);
                plainSum += plain.ions().front()[1];
            }
        });
    benchmark::DoNotOptimize(oursSum);
    benchmark::DoNotOptimize(plainSum);
    double difference = 0.0;
    for (const QString& p : peptides) {
        ComputeFragmentIons(p, model, wanted, table);
        plain.compute(p);
        for (int i = 1; i <= table.residueCount; ++i) {
            const std::array<double, 2>& by = plain.ions()[static_cast<std::size_t>(i - 1)];
            difference = std::max({difference, std::fabs(table.ion(i, kIonB) - by[0]),
                                   std::fabs(table.ion(i, kIonY) - by[1])});
        }
    }
    state.counters["max_by_difference"] = difference;
    state.counters["series"] = state.range(0) ? kFragmentSeriesCount : 2;
    if (difference > 1e-6) state.SkipWithError("our b and y ions differ from the plain ones");
}

// 10,000 peptides of 6 to 30 residues.
void BM_FragmentIons10000Peptides(benchmark::State& state) {
    CompareWithPlain(state, Peptides());
    state.counters["time_per_peptide"] = benchmark::Counter(
        kPeptides, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentIons10000Peptides)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One 30-residue peptide, 10,000 times an iteration so that reading the clocks does not count.
void BM_FragmentIons30Residues(benchmark::State& state) {
    std::mt19937 random(7);
    const QString peptide = RandomPeptide(random, 30).replace(3, 1, QStringLiteral("H"));
    CompareWithPlain(state, std::vector<QString>(kPeptides, peptide));
    state.counters["time_per_peptide"] = benchmark::Counter(
        kPeptides, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentIons30Residues)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A run of 4,000 scans (one full-MS scan, then three MS/MS scans) with 100 light/heavy pairs
// eluting one after another; each pair is identified in three scans, so hits share scans.
struct XpressRun {
    QTemporaryDir dir;
    QString path;
    std::vector<SearchHitRecord> hits;
    // For the anchor: every full-MS scan's peaks (ascending m/z) by scan number (empty for
    // MS/MS scans), and each hit's scan.
    std::vector<std::vector<std::pair<double, double>>> fullScanPeaks;
    std::vector<int> hitScans;
};

const XpressRun& Run() {
    static const std::unique_ptr<XpressRun> run = [] {
        auto r = std::make_unique<XpressRun>();
        r->path = r->dir.filePath("pairs.mzML");
        constexpr int kScans = 4000;
        constexpr int kPairs = 100;
        constexpr double kSpacing = kScans / double(kPairs + 1);
        auto lightMH = [](int pair) { return 800.0 + 7.3 * pair; };
        auto apexOf = [&](int pair) { return 1 + 4 * static_cast<int>((pair + 1) * kSpacing / 4); };
        QString error;
        r->fullScanPeaks.resize(kScans + 1);
        WriteRunFile(
            r->path, kScans,
            [&](int index) {
                RunSpectrum s;
                s.scanNumber = index + 1;
                s.retentionTime = 0.01 * (index + 1);
                const bool full = index % 4 == 0;
                s.msLevel = full ? 1 : 2;
                s.filterString = full ? "FTMS + p ESI Full ms [300.00-2000.00]"
                                      : "ITMS + c ESI d Full ms2 500.00@cid35.00 [100.00-2000.00]";
                if (!full) s.precursors.push_back(RunPrecursor{500.0, 2});
                std::vector<std::pair<double, double>> peaks;
                std::mt19937 noise(static_cast<unsigned>(index));
                std::uniform_real_distribution<double> mz(300.0, 2000.0);
                for (int k = 0; k < 200; ++k) peaks.push_back({mz(noise), 1000.0});
                if (full) {
                    for (int p = 0; p < kPairs; ++p) {
                        const double d = (s.scanNumber - apexOf(p)) / 12.0;
                        if (std::fabs(d) > 4.0) continue;
                        const double height = 1e6 * std::exp(-0.5 * d * d);
                        peaks.push_back({(lightMH(p) + 1.008) / 2.0, height});
                        peaks.push_back({(lightMH(p) + 8.0 + 1.008) / 2.0, height * (1 + p % 3)});
                    }
                }
                std::sort(peaks.begin(), peaks.end());
                if (full) r->fullScanPeaks[static_cast<std::size_t>(s.scanNumber)] = peaks;
                for (const auto& [m, i] : peaks) {
                    s.mz.push_back(m);
                    s.intensity.push_back(i);
                }
                return s;
            },
            error);
        for (int p = 0; p < kPairs; ++p) {
            for (int k = 1; k <= 3; ++k) {
                SearchHitRecord hit;
                hit.recordIndex = static_cast<int>(r->hits.size());
                hit.setPeptide(u"K.PEPCTIDEK.R");
                hit.precursorMass = lightMH(p);
                const int scan = apexOf(p) + k;
                hit.setFileInformation(
                    QStringLiteral(" run.%1.%1.2.out").arg(scan, 4, 10, QLatin1Char('0')));
                r->hits.push_back(hit);
                r->hitScans.push_back(scan);
            }
        }
        return r;
    }();
    return *run;
}

// The anchor of quantifying hits on an open run: for every hit, a plain windowed sum of its light
// and heavy traces (the doubly charged m/z of the hit's mass and of that plus the label's 8 Da,
// within 1 m/z) over the full-MS scans 100 scans either side of its scan, from the same peaks in
// memory, found with std::lower_bound.
double PlainWindowedSums(const XpressRun& run) {
    constexpr int kWindow = 100;
    constexpr double kTolerance = 1.0;
    const auto sumAt = [](const std::vector<std::pair<double, double>>& peaks, double mz) {
        double sum = 0.0;
        for (auto p =
                 std::lower_bound(peaks.begin(), peaks.end(), std::make_pair(mz - kTolerance, 0.0));
             p != peaks.end() && p->first <= mz + kTolerance; ++p)
            sum += p->second;
        return sum;
    };
    double ratios = 0.0;
    const int last = static_cast<int>(run.fullScanPeaks.size()) - 1;
    for (std::size_t h = 0; h < run.hits.size(); ++h) {
        const double light = (run.hits[h].precursorMass + 1.008) / 2.0;
        const double heavy = light + 4.0;
        double lightSum = 0.0;
        double heavySum = 0.0;
        const int scan = run.hitScans[h];
        for (int s = std::max(1, scan - kWindow); s <= std::min(last, scan + kWindow); ++s) {
            const auto& peaks = run.fullScanPeaks[static_cast<std::size_t>(s)];
            if (peaks.empty()) continue;
            lightSum += sumAt(peaks, light);
            heavySum += sumAt(peaks, heavy);
        }
        ratios += heavySum > 0.0 ? lightSum / heavySum : 0.0;
    }
    return ratios;
}

// Opening the run and quantifying every hit, as a result load does; the anchor is the run-file
// library's bare read of every peak of the same run, as the XPRESS pass over a demo run is
// compared (a pass needs the full-MS scans around every hit), in turn in this process.
void BM_XpressPass(benchmark::State& state) {
    const XpressRun& run = Run();
    std::vector<SearchHitRecord> hits = run.hits;
    bool opened = true;
    long long peaks = 0;
    zarbench::RunInterleaved(
        state, "library",
        [&] {
            CXpressQuant engine(8.0, "C");
            opened = engine.OpenRawFile(run.path) && opened;
            for (SearchHitRecord& hit : hits) engine.QuantifyHit(hit);
            benchmark::DoNotOptimize(hits.data());
        },
        [&] {
            QString error;
            peaks = ReadEveryPeakWithLibrary(run.path, error);
        });
    state.counters["hits_per_second"] = benchmark::Counter(
        static_cast<double>(hits.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["library_peaks"] = static_cast<double>(peaks);
    if (!opened || peaks <= 0) state.SkipWithError("run not readable");
}
BENCHMARK(BM_XpressPass)->Unit(benchmark::kMillisecond)->UseManualTime();

// The quantification alone, with the run open and its scans read; against the plain windowed
// sums above, in turn.
void BM_XpressHitsOnOpenRun(benchmark::State& state) {
    const XpressRun& run = Run();
    std::vector<SearchHitRecord> hits = run.hits;
    CXpressQuant engine(8.0, "C");
    if (!engine.OpenRawFile(run.path)) {
        state.SkipWithError("run not readable");
        return;
    }
    double plain = 0.0;
    zarbench::RunInterleaved(
        state, "windowed_sum",
        [&] {
            for (SearchHitRecord& hit : hits) engine.QuantifyHit(hit);
            benchmark::DoNotOptimize(hits.data());
        },
        [&] { plain = PlainWindowedSums(run); });
    benchmark::DoNotOptimize(plain);
    state.counters["hits_per_second"] = benchmark::Counter(
        static_cast<double>(hits.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XpressHitsOnOpenRun)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
