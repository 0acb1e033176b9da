// De novo sequencing of synthetic spectra: a typical 12-residue peptide, and a dense
// 2048-point noisy spectrum with and without the bound on the growth. The counter "rank" is
// the place of the true sequence in the table (-1 when it is missing).
//
// The anchor, run in turn with ours in every iteration and in this process as well, is the
// textbook spectrum graph written here: every MS2 peak read as a b ion and as a y ion becomes a
// prefix mass, prefixes one residue or two apart (the same residue masses, the same Da
// tolerance) are joined, and the path from 0 to the precursor of most intensity is the
// sequence. It reads the MS2 scan alone (a spectrum graph has no place for MS3 evidence) and
// gives one sequence, not a ranked table; "anchor_right" is 1 when that is the true one.

#include "interpretation/DenovoEngine.h"

#include "tests/interpretation/DenovoSyntheticSpectra.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kPeptide = "ELVLSLGVESKR";  // 12 residues

// I and Q are sequenced as L and K, which have their masses.
QString AsSequenced(const char* peptide) {
    QString text = QString::fromLatin1(peptide);
    text.replace(QLatin1Char('I'), QLatin1Char('L')).replace(QLatin1Char('Q'), QLatin1Char('K'));
    return text;
}

int RankOf(const zar::CDenovoEngine& engine, const char* peptide) {
    const QString wanted = AsSequenced(peptide);
    for (int i = 0; i < engine.CandidateCount(); ++i)
        if (engine.GetCandidate(i)->sequence == wanted) return i;
    return -1;
}

// ---- The anchor: a plain spectrum graph ----

struct GraphStep {
    double mass = 0.0;
    std::string letters;  // one residue, or two whose masses sum to the step
};

// The steps between two prefix masses: every residue, and every pair of residues (a fragment
// missing from both ion series).
const std::vector<GraphStep>& GraphSteps() {
    static const std::vector<GraphStep> steps = [] {
        const std::vector<zar::DenovoResidue> residues = zar::DenovoStandardResidues();
        std::vector<GraphStep> out;
        for (const zar::DenovoResidue& a : residues)
            out.push_back({a.mass, std::string(1, a.letter)});
        for (std::size_t i = 0; i < residues.size(); ++i)
            for (std::size_t j = i; j < residues.size(); ++j)
                out.push_back({residues[i].mass + residues[j].mass,
                               std::string{residues[i].letter, residues[j].letter}});
        return out;
    }();
    return steps;
}

struct GraphNode {
    double prefix = 0.0;  // residue mass from the N terminus
    double score = 0.0;
};

// The sequence of the heaviest path through the spectrum graph of the MS2 scan, over charges 1
// and 2 when the scan states none; empty when no path reaches the precursor.
std::string SpectrumGraphSequence(const zar::DenovoScan& ms2, double tolerance) {
    constexpr double kProton = zartest::kSynthProton;
    constexpr double kWater = zartest::kSynthWater;
    const std::vector<GraphStep>& steps = GraphSteps();
    std::string best;
    double bestScore = -std::numeric_limits<double>::infinity();
    const int lowCharge = ms2.charge > 0 ? ms2.charge : 1;
    const int highCharge = ms2.charge > 0 ? ms2.charge : 2;
    for (int z = lowCharge; z <= highCharge; ++z) {
        const double residues = ms2.precursor * z - (z - 1) * kProton - kWater - kProton;
        std::vector<GraphNode> nodes = {{0.0, 0.0}, {residues, 0.0}};
        for (const zar::DenovoPoint& p : ms2.points) {
            if (std::fabs(p.mz - ms2.precursor) <= tolerance) continue;  // the precursor itself
            const double asB = p.mz - kProton;
            const double asY = residues - (p.mz - kProton - kWater);
            if (asB > tolerance && asB < residues - tolerance) nodes.push_back({asB, p.intensity});
            if (asY > tolerance && asY < residues - tolerance) nodes.push_back({asY, p.intensity});
        }
        std::sort(nodes.begin(), nodes.end(),
                  [](const GraphNode& a, const GraphNode& b) { return a.prefix < b.prefix; });
        // The nodes by bins of the tolerance's width: a step's few candidates without a search.
        const double width = 2.0 * tolerance;
        const std::size_t bins = static_cast<std::size_t>(residues / width) + 2;
        std::vector<std::size_t> firstInBin(bins + 1, nodes.size());
        for (std::size_t i = nodes.size(); i-- > 0;)
            firstInBin[static_cast<std::size_t>(nodes[i].prefix / width)] = i;
        for (std::size_t b = bins; b-- > 0;)
            firstInBin[b] = std::min(firstInBin[b], firstInBin[b + 1]);
        const std::size_t n = nodes.size();
        const double none = -std::numeric_limits<double>::infinity();
        std::vector<double> reach(n, none);
        std::vector<std::size_t> from(n, 0);
        std::vector<const GraphStep*> by(n, nullptr);
        reach[0] = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (reach[i] == none) continue;
            for (const GraphStep& step : steps) {
                const double low = nodes[i].prefix + step.mass - tolerance;
                const double high = low + 2.0 * tolerance;
                const std::size_t bin = static_cast<std::size_t>(std::max(low, 0.0) / width);
                if (bin >= bins) continue;
                for (std::size_t j = firstInBin[bin]; j < n && nodes[j].prefix <= high; ++j) {
                    if (nodes[j].prefix < low) continue;
                    if (reach[i] + nodes[j].score > reach[j]) {
                        reach[j] = reach[i] + nodes[j].score;
                        from[j] = i;
                        by[j] = &step;
                    }
                }
            }
        }
        // The precursor's node is the heaviest: every peak's node lies below it.
        const std::size_t end = n - 1;
        if (reach[end] == none || reach[end] <= bestScore) continue;
        bestScore = reach[end];
        best.clear();
        for (std::size_t i = end; i != 0; i = from[i]) best.insert(0, by[i]->letters);
    }
    return best;
}

void Sequence(benchmark::State& state, const std::vector<zar::DenovoScan>& scans, long long budget,
              const char* peptide = kPeptide) {
    int rank = -1;
    long long work = 0;
    std::string anchored;
    const double tolerance = zar::DenovoParams{}.daTolerance;
    zarbench::RunInterleaved(
        state, "graph",
        [&] {
            zar::CDenovoEngine engine;
            engine.SetWorkBudget(budget);
            engine.LoadSpectra(scans, zar::DenovoParams{});
            benchmark::DoNotOptimize(engine.FormatSequenceTable());
            rank = RankOf(engine, peptide);
            work = engine.WorkDone();
        },
        [&] { anchored = SpectrumGraphSequence(scans.front(), tolerance); });
    state.counters["rank"] = rank;
    state.counters["growth_steps"] = static_cast<double>(work);
    state.counters["anchor_right"] = QString::fromStdString(anchored) == AsSequenced(peptide);
}

// A typical MS2 scan: the b and y ladder with two ions missing and some noise.
void BM_DenovoTypicalMS2(benchmark::State& state) {
    zartest::SyntheticOptions o;
    o.charge = 2;
    o.missingB = {4};
    o.missingY = {7};
    o.noisePoints = 60;
    Sequence(state, zartest::SyntheticScans(kPeptide, o), zar::CDenovoEngine::kDefaultWorkBudget);
}
BENCHMARK(BM_DenovoTypicalMS2)->Unit(benchmark::kMillisecond)->UseManualTime();

// The MS2 scan with MS3 scans of four of its y ions.
void BM_DenovoMS2WithMS3(benchmark::State& state) {
    zartest::SyntheticOptions o;
    o.charge = 2;
    o.noisePoints = 60;
    o.ms3OfY = {11, 8, 5, 2};
    Sequence(state, zartest::SyntheticScans(kPeptide, o), zar::CDenovoEngine::kDefaultWorkBudget);
}
BENCHMARK(BM_DenovoMS2WithMS3)->Unit(benchmark::kMillisecond)->UseManualTime();

// A doubly charged MS2 scan of 2048 points, all but the peptide's ions strong noise.
zartest::SyntheticOptions Noisy2048() {
    zartest::SyntheticOptions o;
    o.charge = 2;
    o.noisePoints = 2048 - 22;
    o.noiseIntensity = 1000.0;
    return o;
}

// 2048 points of strong noise in the MS2 scan and in each of 11 MS3 scans: the MS3 scans keep
// the growth far below the bound (see growth_steps), so only the bounded run is measured.
void BM_DenovoNoisy2048WithMS3(benchmark::State& state) {
    zartest::SyntheticOptions o = Noisy2048();
    o.ms3OfY = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    Sequence(state, zartest::SyntheticScans(kPeptide, o), zar::CDenovoEngine::kDefaultWorkBudget);
}
BENCHMARK(BM_DenovoNoisy2048WithMS3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same noisy MS2 scan alone, whose growth goes well past the bound: argument 0 lifts it,
// and the run checks that it grew further than the bound allows.
void BM_DenovoNoisy2048MS2Only(benchmark::State& state) {
    zartest::SyntheticOptions o = Noisy2048();
    const long long budget = state.range(0);
    const std::vector<zar::DenovoScan> scans = zartest::SyntheticScans(kPeptide, o);
    Sequence(state, scans, budget);
    state.counters["bound"] = static_cast<double>(budget);
    if (budget == 0) {
        zar::CDenovoEngine bounded;
        bounded.LoadSpectra(scans, zar::DenovoParams{});
        if (state.counters["growth_steps"] <= static_cast<double>(bounded.WorkDone()))
            state.SkipWithError("the bound would not have limited this spectrum");
    }
}
BENCHMARK(BM_DenovoNoisy2048MS2Only)
    ->Arg(zar::CDenovoEngine::kDefaultWorkBudget)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A long peptide whose MS2 noise makes the growth explode: unbounded it took about ten
// minutes (2.4e9 growth steps), so only the bounded run is measured.
void BM_DenovoDenseLongPeptide(benchmark::State& state) {
    zartest::SyntheticOptions o;
    o.charge = 2;
    o.noisePoints = 2048 - 46;
    o.noiseIntensity = 1000.0;
    constexpr const char* kLong = "ELVLSLGVESKRELVLSLGVESKR";
    Sequence(state, zartest::SyntheticScans(kLong, o), state.range(0), kLong);
}
BENCHMARK(BM_DenovoDenseLongPeptide)
    ->Arg(zar::CDenovoEngine::kDefaultWorkBudget)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Tryptic peptides of serum albumin, sequenced from synthetic MS2 scans (one b and one y ion
// missing, noise); the counter "top3" is the share whose true sequence ranks in the top 3.
// Argument: the growth bound; argument 2: 1 adds MS3 scans of three y ions. These spectra grow
// far less than the bound ("most_growth_steps"), so lifting it would change nothing.
void BM_DenovoRecovery(benchmark::State& state) {
    static const char* const kPeptides[] = {
        "LVNELTEFAK",    "HLVDEPQNLIK",       "YLYEIAR",      "AEFVEVTK",   "QTALVELLK",
        "LGEYGFQNALIVR", "DAFLGSFLYEYSR",     "TVMENFVAFVDK", "FKDLGEEHFK", "ALKAWSVAR",
        "LVTDLTK",       "VHKECCHGDLLECADDR", "YICDNQDTISSK", "EACFAVEGPK", "DDPHACYSTVFDK",
        "SHCIAEVEK",     "RHPEYAVSVLLR",      "KQTALVELLK",   "LSQKFPK",    "ATEEQLK"};
    std::vector<std::vector<zar::DenovoScan>> spectra;
    for (const char* peptide : kPeptides) {
        zartest::SyntheticOptions o;
        o.charge = 2;
        o.noisePoints = 40;
        const int n = static_cast<int>(std::string(peptide).size());
        o.missingB = {n / 3};
        o.missingY = {n / 2};
        if (state.range(1)) o.ms3OfY = {n - 1, n - 3, n - 5};
        spectra.push_back(zartest::SyntheticScans(peptide, o));
    }
    const int total = static_cast<int>(spectra.size());
    const double tolerance = zar::DenovoParams{}.daTolerance;
    int recovered = 0;
    int anchorRight = 0;
    long long mostSteps = 0;
    zarbench::RunInterleaved(
        state, "graph",
        [&] {
            recovered = 0;
            for (int k = 0; k < total; ++k) {
                zar::CDenovoEngine engine;
                engine.SetWorkBudget(state.range(0));
                engine.LoadSpectra(spectra[static_cast<std::size_t>(k)], zar::DenovoParams{});
                engine.FormatSequenceTable();
                const int rank = RankOf(engine, kPeptides[k]);
                mostSteps = std::max(mostSteps, engine.WorkDone());
                recovered += rank >= 0 && rank < 3;
            }
        },
        [&] {
            anchorRight = 0;
            for (int k = 0; k < total; ++k)
                anchorRight += QString::fromStdString(SpectrumGraphSequence(
                                   spectra[static_cast<std::size_t>(k)].front(), tolerance)) ==
                               AsSequenced(kPeptides[k]);
        });
    state.counters["top3"] = static_cast<double>(recovered) / total;
    state.counters["anchor_right"] = static_cast<double>(anchorRight) / total;
    state.counters["peptides"] = total;
    state.counters["most_growth_steps"] = static_cast<double>(mostSteps);
}
BENCHMARK(BM_DenovoRecovery)
    ->Args({zar::CDenovoEngine::kDefaultWorkBudget, 0})
    ->Args({zar::CDenovoEngine::kDefaultWorkBudget, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
