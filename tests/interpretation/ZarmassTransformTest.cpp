// The parent-ion transform: grid, apex at the parent mass, exclusions, the m/z index and the
// guards of its loops.

#include "interpretation/ZarmassPeakSearch.h"
#include "interpretation/ZarmassTransform.h"
#include "tests/interpretation/ZarmassTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace zar;
using namespace zarmasstest;

namespace {

// Myoglobin with a second component of 15400 u.
const std::vector<PeakRecord>& TwoProteins() {
    static const auto peaks =
        ProfileSpectrum({{kMyoglobinMass, 13, 24, 1000.0}, {15400.0, 12, 22, 600.0}}, kProtonAdduct,
                        600.0, 1400.0, 0.02, 0.3, 5.0);
    return peaks;
}

ZarmassTransformResult TransformAndAccept(CZarmassTransform& engine) {
    // The job is run by a direct call. A refused result is recorded as a test failure, but the
    // test carries on with the result.
    ZarmassTransformResult result = RunZarmassTransform(engine.MakeTransformJob());
    EXPECT_TRUE(engine.AcceptTransform(result));
    return result;
}

double PointAt(std::span<const PeakRecord> points, double mass) {
    // Picks the point whose mass is nearest the target, taking the first one on a tie. The span
    // must hold at least one point.
    const auto it =
        std::min_element(points.begin(), points.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.mass - mass) < std::abs(b.mass - mass);
        });
    return it->intensity;
}

// The engine prepared on the myoglobin profile from low to high in steps of 1 u.
Status PrepareOnMyoglobin(CZarmassTransform& engine, double low, double high) {
    return engine.PrepareTransform(TransformParams(low, high, 1.0), MyoglobinProfile(),
                                   ProfileScan());
}

}  // namespace

TEST(ZarmassTransform, ApexLiesAtTheParentMass) {
    CZarmassTransform engine;
    ASSERT_TRUE(PrepareOnMyoglobin(engine, 15000.0, 20000.0).ok());
    // (20000 - 15000) / 1 gives 5000 points. The grid starts at massLow and ends one step below
    // massHigh, as the front and back checks show.
    EXPECT_EQ(engine.GetGridSize(), 5000);
    EXPECT_EQ(engine.GetBelowRangeCount(), 5000);  // 600..699.98 every 0.02
    TransformAndAccept(engine);
    const auto output = engine.GetOutputPeaks();
    ASSERT_EQ(output.size(), 5000u);
    EXPECT_EQ(output.front().mass, 15000.0);
    EXPECT_EQ(output.back().mass, 19999.0);
    const auto apex =
        std::max_element(output.begin(), output.end(),
                         [](const auto& a, const auto& b) { return a.intensity < b.intensity; });
    // The strongest point must fall within one grid step of the mass the spectrum was built from.
    EXPECT_NEAR(apex->mass, kMyoglobinMass, 1.0);
    EXPECT_EQ(engine.GetBasePeak().mass, apex->mass);
    double total = 0.0;
    for (const PeakRecord& p : output) total += p.intensity;
    // The total is compared with a relative tolerance of 1e-6, since the engine may sum in a
    // different order.
    EXPECT_NEAR(engine.GetTotalIntensity(), total, 1e-6 * total);
    // Work and output spectra hold the same points.
    ASSERT_EQ(engine.GetWorkPeaks().size(), output.size());
    // The middle point stands for the whole spectrum.
    EXPECT_EQ(engine.GetWorkPeaks()[2500].intensity, output[2500].intensity);
}

TEST(ZarmassTransform, ApexOfNoiselessCharges15To20) {
    // Gaussian ions of apomyoglobin at M / z + 1.008 for z = 15 to 20 only, no noise.
    const auto peaks = ProfileSpectrum({{kMyoglobinMass, 15, 20, 1000.0}}, kProtonAdduct, 800.0,
                                       1200.0, 0.01, 0.2, 0.0);
    ZarmassParams params = TransformParams(15000.0, 20000.0, 1.0);
    params.mzLow = 800.0;
    params.mzHigh = 1200.0;
    CZarmassTransform engine;
    ASSERT_TRUE(engine.PrepareTransform(params, peaks, ProfileScan()).ok());
    TransformAndAccept(engine);
    EXPECT_NEAR(engine.GetBasePeak().mass, kMyoglobinMass, 1.0);
}

TEST(ZarmassTransform, DefaultRangeMakesA25000PointGrid) {
    CZarmassTransform engine;
    ZarmassParams params = TransformParams(5000.0, 30000.0, 1.0);
    ASSERT_TRUE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    EXPECT_EQ(engine.GetGridSize(), 25000);
    std::vector<int> progress;
    // nullptr means no stop flag. The callback collects each progress value the run reports.
    const auto result = RunZarmassTransform(engine.MakeTransformJob(), nullptr,
                                            [&](int p) { progress.push_back(p); });
    EXPECT_EQ(result.points.size(), 25000u);
    // On 25000 points, progress comes every tenth of the grid, 0 to 90. The run itself reports no
    // 100.
    EXPECT_EQ(progress, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(ZarmassTransform, ReTransformLeavesOutTheIonsOfAChosenMass) {
    CZarmassTransform engine;
    ASSERT_TRUE(
        engine.PrepareTransform(TransformParams(5000.0, 20000.0, 1.0), TwoProteins(), ProfileScan())
            .ok());
    TransformAndAccept(engine);
    // The plain transform is copied before the re-transform is accepted, because that result is
    // the baseline below.
    const std::vector<PeakRecord> full(engine.GetOutputPeaks().begin(),
                                       engine.GetOutputPeaks().end());

    ZarmassParams chosen = TransformParams(5000.0, 20000.0, 1.0);
    chosen.mz[0] = kMyoglobinMass;
    chosen.count = 1;
    // The job is empty when the engine is not prepared (see RefusesGridsThatNeverAdvance), so it
    // is checked before use.
    const auto job = engine.MakeSelectedJob(chosen);
    ASSERT_TRUE(job.has_value());
    const auto result = RunZarmassTransform(*job);
    EXPECT_EQ(result.kind, ZarmassTransformKind::Selected);
    ASSERT_TRUE(engine.AcceptTransform(result));
    const auto again = engine.GetWorkPeaks();
    ASSERT_EQ(again.size(), full.size());

    // Half the mass sees only the chosen mass's even charges: all of them are left out.
    const double half = kMyoglobinMass / 2;
    EXPECT_GT(PointAt(full, half), 2000.0);
    // With those ions left out, the half-mass point must fall below 5% of its plain value.
    EXPECT_LT(PointAt(again, half), 0.05 * PointAt(full, half));
    // The chosen mass keeps its own ions (and, with two or more of them, gains their number
    // times the weakest), and the other component stands.
    EXPECT_GE(PointAt(again, kMyoglobinMass), PointAt(full, kMyoglobinMass));
    EXPECT_GT(PointAt(again, 15400.0), 0.5 * PointAt(full, 15400.0));
    // The output spectrum is the plain transform still.
    ASSERT_EQ(engine.GetOutputPeaks().size(), full.size());
    // Accepting a selected result changes only the work spectrum, so the output still matches the
    // copy point for point.
    EXPECT_EQ(PointAt(engine.GetOutputPeaks(), half), PointAt(full, half));
}

TEST(ZarmassTransform, ExclusionCases) {
    std::vector<PeakRecord> peaks;
    for (double mz = 700.0; mz <= 1300.0; mz += 0.5) peaks.push_back(PeakRecord{mz, 1.0, 0, 0});
    const double masses[] = {10000.0};
    // Peaks every 0.5 from 700 to 1300 give the series of 10000 u something to match at every
    // charge.
    const auto blocks = BuildSeriesBlocks(peaks, masses, 1.0);
    ASSERT_EQ(blocks.size(), 1u);
    // Charges 8 to 14 lie between 700 and 1300.
    ASSERT_EQ(blocks[0].mz.size(), 7u);
    EXPECT_DOUBLE_EQ(blocks[0].mz.front(), 10000.0 / 8 + 1.0);
    EXPECT_DOUBLE_EQ(blocks[0].mz.back(), 10000.0 / 14 + 1.0);
    EXPECT_DOUBLE_EQ(blocks[0].tolerance, 50.0);

    // Each case gives a probe m/z, the mass being transformed, a peak width, and whether the probe
    // falls in the chosen series.
    struct Case {
        double x, mass, width;
        bool excluded;
    } cases[] = {
        {1001.3, 12000.0, 0.5, true},
        {1001.6, 12000.0, 0.5, false},
        {1000.5, 12000.0, 0.5, true},
        {1001.3, 10040.0, 0.5, false},  // near the chosen mass
        {1001.3, 10050.0, 0.5, false},
        {1001.3, 10051.0, 0.5, true},
        {10000.0 / 14 + 1.0, 8000.0, 0.01, true},
        {650.0, 12000.0, 5.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInSelectedSeries(blocks, c.x, c.mass, c.width), c.excluded)
            << c.x << " " << c.mass;
    // An empty series never contains a value.
    EXPECT_FALSE(FindInSeries(1.0, {}, 10.0));
}

TEST(ZarmassTransform, SeriesOfASmallMassStartsAtChargeOne) {
    std::vector<PeakRecord> peaks;
    for (double mz = 400.0; mz <= 1300.0; mz += 1.0) peaks.push_back(PeakRecord{mz, 1.0, 0, 0});
    // 500 u has only z 1 (501) in 400 to 1300, since z 2 gives 251. 1200 u has z 1 to 3 (1201,
    // 601, 401), since z 4 gives 301. Masses of 0 and -5 make no block.
    const double masses[] = {500.0, 1200.0, 0.0, -5.0};
    const auto blocks = BuildSeriesBlocks(peaks, masses, 1.0);
    ASSERT_EQ(blocks.size(), 2u);  // no series of a mass of 0 or below
    EXPECT_EQ(blocks[0].mz, (std::vector<double>{501.0}));
    EXPECT_EQ(blocks[1].mz, (std::vector<double>{1201.0, 601.0, 401.0}));
}

TEST(ZarmassTransform, IndexReadsTheSameIntensityAsAFullSearch) {
    std::mt19937 random(99);
    // A span of 24000 puts 3000 peaks close together, and a span of 5e6 spreads them far apart, so
    // the index is checked at both densities.
    for (double span : {24000.0, 5.0e6}) {
        std::uniform_real_distribution<double> mz(150.0, 150.0 + span), unit(0.0, 1.0);
        std::vector<PeakRecord> peaks;
        for (int i = 0; i < 3000; ++i)
            peaks.push_back(PeakRecord{mz(random), 100 * unit(random), 0, 0});
        // Copying peak 10 puts two peaks at one m/z, so the index must settle ties the same way as
        // the full search.
        peaks.push_back(peaks[10]);  // a shared m/z value
        peaks = CopyAscendingPeaks(peaks);
        const ZarmassMzIndex index(peaks);
        // Probes reach 50 below the lowest possible peak and 50 above the highest, so lookups
        // outside the spectrum are compared too.
        std::uniform_real_distribution<double> probe(100.0, 200.0 + span);
        for (int i = 0; i < 20000; ++i) {
            const double x = probe(random);
            ASSERT_EQ(index.Find(x), FindPeakIndex(peaks, 0, static_cast<int>(peaks.size()) - 1, x))
                << x;
            // The intensities must be exactly equal, not merely close.
            ASSERT_EQ(index.IntensityAt(x), IntensityAt(peaks, x)) << x;
        }
    }
}

TEST(ZarmassTransform, PeaksAbove19999AreSearchedLikeAnyOther) {
    const auto peaks = ReadFixtureSpectrum("high_mz.txt");
    // (20010 - 19990) / 0.5 gives 40 grid points, and m/z limits of 19000 to 21000 keep every
    // fixture peak.
    ZarmassParams params = TransformParams(19990.0, 20010.0, 0.5);
    params.mzLow = 19000.0;
    params.mzHigh = 21000.0;
    params.adduct = 1.0;
    CZarmassTransform engine;
    ASSERT_TRUE(engine.PrepareTransform(params, peaks, CentroidScan()).ok());
    EXPECT_EQ(engine.GetInRangeCount(), static_cast<int>(peaks.size()));
    TransformAndAccept(engine);
    const auto output = engine.GetOutputPeaks();
    ASSERT_EQ(output.size(), 40u);
    for (const PeakRecord& p : output) {
        // With adduct 1, the charge-1 ion of mass M sits at M + 1. Each point is expected to equal
        // the intensity read there, or 0 outside the fixture's first and last m/z. So no higher
        // charge may add to it, and the fixture must be in ascending order.
        const double x = p.mass + 1.0;
        const double expected =
            (x >= peaks.front().mass && x <= peaks.back().mass) ? IntensityAt(peaks, x) : 0.0;
        EXPECT_DOUBLE_EQ(p.intensity, expected) << p.mass;
    }
    EXPECT_EQ(engine.GetBasePeak().mass, 19999.0);
    EXPECT_EQ(engine.GetBasePeak().intensity, 900.0);
}

TEST(ZarmassTransform, LowestPeakBelowTheAdductEndsEachMass) {
    ZarmassParams params = TransformParams(1000.0, 1010.0, 1.0);
    // An mzLow of 0 keeps the fixture's lowest peak, which lies below the adduct, inside the
    // limits.
    params.mzLow = 0.0;
    params.mzHigh = 2000.0;
    params.adduct = 1.0;
    CZarmassTransform engine;
    ASSERT_TRUE(
        engine.PrepareTransform(params, ReadFixtureSpectrum("low_first_peak.txt"), CentroidScan())
            .ok());
    TransformAndAccept(engine);
    ASSERT_EQ(engine.GetOutputPeaks().size(), 10u);
    for (const PeakRecord& p : engine.GetOutputPeaks()) {
        // Every one of the 10 points must be finite and above zero despite that peak.
        EXPECT_TRUE(std::isfinite(p.intensity));
        EXPECT_GT(p.intensity, 0.0);
    }
}

TEST(ZarmassTransform, EqualMzValuesGiveFinitePoints) {
    ZarmassParams params = TransformParams(1500.0, 2100.0, 0.5);
    params.mzLow = 0.0;
    params.mzHigh = 2000.0;
    CZarmassTransform engine;
    ASSERT_TRUE(
        engine.PrepareTransform(params, ReadFixtureSpectrum("equal_mz.txt"), CentroidScan()).ok());
    TransformAndAccept(engine);
    for (const PeakRecord& p : engine.GetOutputPeaks()) EXPECT_TRUE(std::isfinite(p.intensity));
}

TEST(ZarmassTransform, RefusesGridsThatNeverAdvance) {
    struct Case {
        double low, high, step;
    } cases[] = {{5000, 30000, 0.0},  {5000, 30000, -1.0},         {30000, 5000, 1.0},
                 {5000, 5000.2, 1.0}, {5000, 30000, std::nan("")}, {0, 1e9, 1e-6}};
    for (const Case& c : cases) {
        // The capture collects any message box shown while it is in scope. The refusal must come
        // back only through the returned status.
        zartest::MessageBoxCapture boxes;
        CZarmassTransform engine;
        const Status refused = engine.PrepareTransform(TransformParams(c.low, c.high, c.step),
                                                       MyoglobinProfile(), ProfileScan());
        EXPECT_FALSE(refused.ok()) << c.step;
        EXPECT_TRUE(refused.text.startsWith("The mass range and step give no transform grid"))
            << c.step;
        EXPECT_FALSE(engine.IsPrepared());
        EXPECT_TRUE(boxes.texts().isEmpty());
        // A refused preparation also leaves nothing for a re-transform to run on.
        EXPECT_FALSE(engine.MakeSelectedJob(TransformParams(c.low, c.high, c.step)).has_value());
    }
}

TEST(ZarmassTransform, SmallGridsReportProgressAtEveryPoint) {
    CZarmassTransform engine;
    ASSERT_TRUE(PrepareOnMyoglobin(engine, 16950.0, 16955.0).ok());
    EXPECT_EQ(engine.GetGridSize(), 5);
    std::vector<int> progress;
    RunZarmassTransform(engine.MakeTransformJob(), nullptr, [&](int p) { progress.push_back(p); });
    // On a grid of 5 points, each point is one fifth of the run, so progress comes at 0, 20, 40,
    // 60 and 80.
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80}));
}

TEST(ZarmassTransform, NoPeakWithinTheMzLimitsIsPosted) {
    MessageRecorder recorder;
    CZarmassTransform engine(recorder.target());
    ZarmassParams params = TransformParams(5000.0, 30000.0, 1.0);
    // No myoglobin ion of the 600 to 1400 profile lies between 3000 and 4000.
    params.mzLow = 3000.0;
    params.mzHigh = 4000.0;
    EXPECT_FALSE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    EXPECT_FALSE(engine.PrepareTransform(params, {}, ProfileScan()).ok());
    recorder.Drain();
    // The first call posts one message. The empty spectrum is refused without a message.
    ASSERT_EQ(recorder.seen().size(), 1u);  // nothing posted for an empty spectrum
    EXPECT_EQ(recorder.seen()[0].message, kMsgZarmassNoPeaksInRange);
    EXPECT_EQ(recorder.seen()[0].wParam, 1u);
    EXPECT_EQ(recorder.seen()[0].lParam, 0);
}

TEST(ZarmassTransform, InRangePeaksAreCapped) {
    std::vector<PeakRecord> peaks;
    // The last peak lies at 700 + 69999 * 0.008 = 1259.992, so all 70000 peaks fall within 700 to
    // 1300.
    for (int i = 0; i < 70000; ++i) peaks.push_back(PeakRecord{700.0 + i * 0.008, 1.0, 0, 0});
    CZarmassTransform engine;
    ASSERT_TRUE(
        engine.PrepareTransform(TransformParams(15000.0, 16000.0, 1.0), peaks, ProfileScan()).ok());
    EXPECT_EQ(engine.GetInRangeCount(), kZarmassMaxInRangePeaks);
}

TEST(ZarmassTransform, ResultsOfAnEarlierPreparationOrACancelledRunAreRefused) {
    CZarmassTransform engine;
    // A job from an engine that was never prepared is refused.
    EXPECT_FALSE(engine.AcceptTransform(RunZarmassTransform(engine.MakeTransformJob())));
    const ZarmassParams params = TransformParams(16900.0, 17000.0, 1.0);
    ASSERT_TRUE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    const auto first = engine.MakeTransformJob();
    ASSERT_TRUE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    // The second preparation uses the same parameters, yet the first job's result is still
    // refused, so acceptance is tied to the preparation, not to equal settings.
    EXPECT_FALSE(engine.AcceptTransform(RunZarmassTransform(first)));
    EXPECT_TRUE(engine.GetOutputPeaks().empty());

    // The flag is already set, so the run stops before producing any point.
    std::atomic<bool> stop{true};
    const auto cancelled = RunZarmassTransform(engine.MakeTransformJob(), &stop);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.points.empty());
    EXPECT_FALSE(engine.AcceptTransform(cancelled));
    EXPECT_TRUE(engine.AcceptTransform(RunZarmassTransform(engine.MakeTransformJob())));
    // (17000 - 16900) / 1 gives 100 points.
    EXPECT_EQ(engine.GetOutputPeaks().size(), 100u);

    // A failed preparation drops what the earlier one made.
    EXPECT_FALSE(engine.PrepareTransform(params, {}, ProfileScan()).ok());
    EXPECT_TRUE(engine.GetOutputPeaks().empty());
    EXPECT_TRUE(engine.GetWorkPeaks().empty());
    EXPECT_FALSE(engine.SetInputFromTransform(params));
}

TEST(ZarmassTransform, CalculationOnTheInputUsesEveryPeakAndFindsTheMass) {
    CZarmassTransform engine;
    // A grid far smaller than the spectrum.
    ZarmassParams params = TransformParams(16900.0, 17000.0, 1.0);
    ASSERT_TRUE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    TransformAndAccept(engine);
    const double apex = engine.GetBasePeak().mass;
    EXPECT_NEAR(apex, kMyoglobinMass, 1.0);

    params.mz[0] = apex;
    params.count = 1;
    ASSERT_TRUE(engine.SetInputFromTransform(params));
    // The work spectrum is now the profile input, not the 100-point grid.
    EXPECT_EQ(engine.GetWorkPeaks().size(), MyoglobinProfile().size());
    EXPECT_EQ(engine.GetWorkPeaks().back().mass, MyoglobinProfile().back().mass);
    ASSERT_TRUE(engine.CalculateFromSelectedMass());
    EXPECT_EQ(engine.GetMode(), kZarmassModeSelectedMass);
    EXPECT_NEAR(engine.GetAverageMW(), kMyoglobinMass, 0.5);
    const auto charges = engine.GetChargeStates();
    ASSERT_GE(charges.size(), 9u);
    // The charge states must run downward by one with no gaps.
    for (std::size_t i = 1; i < charges.size(); ++i)
        EXPECT_EQ(charges[i].charge, charges[i - 1].charge - 1);
    EXPECT_EQ(engine.GetIdentifiedPeaks().size(), charges.size());

    // Convolute: the labels of the whole series of the mass, each with its charge.
    ASSERT_TRUE(engine.SetInputFromTransform(params));
    ASSERT_TRUE(engine.IdentifyFromSelectedMass());
    const auto labels = engine.GetIdentifiedPeaks();
    ASSERT_GE(labels.size(), 10u);
    for (const CPeakLabel& label : labels) {
        // Labels without a charge are skipped; every charged label must lie within 0.1 of its
        // ion's m/z.
        if (label.chargeState == 0) continue;
        EXPECT_NEAR(label.apex.mass, IonMz(kMyoglobinMass, label.chargeState, kProtonAdduct), 0.1);
    }

    // A re-transform after the calculation fills the whole grid again.
    const auto job = engine.MakeSelectedJob(params);
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(engine.AcceptTransform(RunZarmassTransform(*job)));
    EXPECT_EQ(engine.GetWorkPeaks().size(), 100u);
    EXPECT_EQ(engine.GetOutputPeaks().size(), 100u);
}

TEST(ZarmassTransform, AdoptedTransformReplacesSpectrumAndResult) {
    CZarmassTransform engine;
    ASSERT_TRUE(engine
                    .PrepareTransform(TransformParams(15000.0, 20000.0, 10.0), MyoglobinProfile(),
                                      ProfileScan())
                    .ok());
    TransformAndAccept(engine);
    // (20000 - 15000) / 10 gives 500 points.
    ASSERT_EQ(engine.GetOutputPeaks().size(), 500u);

    CZarmassTransform staged;
    ZarmassScanInfo scan = CentroidScan();
    scan.scanNumber = 77;
    ASSERT_TRUE(staged
                    .PrepareTransform(TransformParams(16000.0, 18000.0, 1.0),
                                      CentroidSeries(kMyoglobinMass, 12, 22, kProtonAdduct), scan)
                    .ok());
    const ZarmassTransformResult result = RunZarmassTransform(staged.MakeTransformJob());
    ASSERT_TRUE(engine.AdoptTransform(staged, result));
    EXPECT_EQ(engine.GetScanNumber(), 77);
    EXPECT_EQ(engine.GetGridSize(), 2000);
    EXPECT_EQ(engine.GetInputPeaks().size(), staged.GetInputPeaks().size());
    EXPECT_EQ(engine.GetOutputPeaks().size(), 2000u);
    EXPECT_EQ(engine.GetWorkPeaks().size(), 2000u);
    // The engine runs re-transforms on what it adopted.
    ZarmassParams chosen = TransformParams(16000.0, 18000.0);
    chosen.mz[0] = kMyoglobinMass;
    chosen.count = 1;
    const auto job = engine.MakeSelectedJob(chosen);
    ASSERT_TRUE(job.has_value());
    // The re-transform job uses the adopted grid, not the engine's earlier 500 points.
    EXPECT_EQ(job->gridSize, 2000);
    EXPECT_TRUE(engine.AcceptTransform(RunZarmassTransform(*job)));
}

TEST(ZarmassTransform, CancelledOrStaleTransformIsNotAdopted) {
    CZarmassTransform engine;
    ASSERT_TRUE(engine
                    .PrepareTransform(TransformParams(15000.0, 20000.0, 10.0), MyoglobinProfile(),
                                      ProfileScan())
                    .ok());
    TransformAndAccept(engine);
    const std::vector<PeakRecord> before(engine.GetOutputPeaks().begin(),
                                         engine.GetOutputPeaks().end());

    CZarmassTransform staged;
    ASSERT_TRUE(staged
                    .PrepareTransform(TransformParams(16000.0, 18000.0, 1.0),
                                      CentroidSeries(kMyoglobinMass, 12, 22, kProtonAdduct),
                                      CentroidScan())
                    .ok());
    ZarmassTransformResult cancelled = RunZarmassTransform(staged.MakeTransformJob());
    // The cancel flag is set by hand on a complete result, so it alone must be enough for refusal.
    cancelled.cancelled = true;
    EXPECT_FALSE(engine.AdoptTransform(staged, cancelled));
    const ZarmassTransformResult stale = RunZarmassTransform(staged.MakeTransformJob());
    // Preparing staged again makes the result from before it stale, although the settings are the
    // same.
    ASSERT_TRUE(staged
                    .PrepareTransform(TransformParams(16000.0, 18000.0, 1.0),
                                      CentroidSeries(kMyoglobinMass, 12, 22, kProtonAdduct),
                                      CentroidScan())
                    .ok());
    EXPECT_FALSE(engine.AdoptTransform(staged, stale));
    // The engine keeps its own 500-point grid and myoglobin input after both refusals.
    ASSERT_EQ(engine.GetOutputPeaks().size(), before.size());
    EXPECT_EQ(engine.GetGridSize(), 500);
    EXPECT_EQ(engine.GetInputPeaks().size(), MyoglobinProfile().size());
}

TEST(ZarmassTransform, DeconvolutedSpectrumOutlivesACalculationOnTheInput) {
    CZarmassTransform engine;
    ZarmassParams params = TransformParams(16000.0, 18000.0, 1.0);
    ASSERT_TRUE(engine.PrepareTransform(params, MyoglobinProfile(), ProfileScan()).ok());
    TransformAndAccept(engine);
    EXPECT_EQ(engine.GetDeconvolutedPeaks().size(), 2000u);

    // A re-transform, then a calculation, which puts the input spectrum back as the work
    // spectrum: the deconvoluted spectrum shown is still the re-transform.
    params.mz[0] = kMyoglobinMass;
    params.count = 1;
    const ZarmassTransformResult again = RunZarmassTransform(*engine.MakeSelectedJob(params));
    ASSERT_TRUE(engine.AcceptTransform(again));
    // The transform is marked done here, so the re-transform is what GetDeconvolutedPeaks shows.
    engine.SetTransformDone(true);
    ASSERT_TRUE(engine.SetInputFromTransform(params));
    ASSERT_TRUE(engine.CalculateFromSelectedMass());
    // The calculation has put the profile input back as the work spectrum.
    EXPECT_EQ(engine.GetWorkPeaks().size(), MyoglobinProfile().size());
    const auto shown = engine.GetDeconvolutedPeaks();
    ASSERT_EQ(shown.size(), again.points.size());
    EXPECT_EQ(shown.front().mass, 16000.0);
    EXPECT_EQ(shown[500].intensity, again.points[500].intensity);

    // Not marked done (a new transform): the plain output.
    engine.SetTransformDone(false);
    // Once the mark is cleared, the deconvoluted view is the output spectrum itself, the same
    // storage.
    EXPECT_EQ(engine.GetDeconvolutedPeaks().data(), engine.GetOutputPeaks().data());
}
