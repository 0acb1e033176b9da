// XPRESS quantitation on a written run with light/heavy pairs at known ratios.

#include "spectrumviews/XpressQuant.h"
#include "spectrumviews/XpressWorker.h"
#include "tests/spectrumviews/SpectrumTestRuns.h"

#include "platform/messages/Messages.h"
#include "platform/rawfile/VRawfile.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace zar;
using namespace spectrumtest;

namespace {

// One labelled peptide of the run: its light (M+H)+, charge, label count, the full-MS scan of
// its elution apex and the light and heavy heights there.
struct RunPeptide {
    // The text between the dots is the peptide and the letters outside them are its flanking
    // residues. A '*' after a label residue marks the heavy form, and HitOf looks for it to choose
    // which precursor mass to give the hit.
    const char* peptide;  // as the search engine writes it; the form it was identified in
    // The light form's singly protonated mass; the heavy form's is lightMH + labels * kDifference,
    // so 1200.0 with two labels gives 1216.0.
    double lightMH;
    int charge;
    int labels;
    // Every apex is an odd scan at or below 151, or 201, so IsFullScan holds for it, and the scan
    // after it is an MS/MS scan.
    int apex;
    // Both heights scale the same Gaussian, so in each full-MS scan light / heavy equals
    // lightHeight / heavyHeight; a heavyHeight of 0 writes no heavy peak at all.
    double lightHeight;
    double heavyHeight;
};

// Mass shift per label; the heavy m/z lies labels * 8 / charge above the light one, e.g. 8 m/z for
// the second peptide (two labels, charge 2) and about 2.67 for the third (one label, charge 3).
constexpr double kDifference = 8.0;
// Scans are numbered 1..kScans, and the traces the engine keeps are indexed by scan number, which
// is why the tests build vectors of kScans + 1.
constexpr int kScans = 220;
// Peaks are written only within 14 scans of the apex. The apexes are at least 30 scans apart, so
// no two elutions overlap.
constexpr int kHalfWidth = 14;
// Gaussian width in scans; at the edge of the window (14 scans out) a peak is exp(-0.5 *
// (14/6)^2), about 0.066 of its apex height.
constexpr double kSigma = 6.0;

// The fourth peptide has no heavy peak, so its ratio comes out zero. The fifth peaks at scan 151,
// after which scans 152..190 are MS/MS only, so the falling side of its elution has no full-MS
// points.
const RunPeptide kPeptides[] = {
    {"K.PEPCTIDEK.R", 1000.5, 2, 1, 21, 1.0, 1.0},     // 1 : 1, light identified
    {"R.AC*DC*EFK.G", 1200.0, 2, 2, 51, 2.0, 1.0},     // 2 : 1, heavy identified
    {"K.LVNC*ELTEFAK.T", 1400.0, 3, 1, 81, 1.0, 3.0},  // 1 : 3, heavy identified
    {"K.GGCAK.R", 800.0, 2, 1, 111, 1.0, 0.0},         // no heavy partner
    {"K.PEPCK.R", 900.0, 2, 1, 151, 1.0, 1.0},         // last full-MS scan before a long gap
    {"K.MCK.R", 600.0, 1, 1, 201, 1.0, 1.0},           // charge 1
};

// Scans 1..150 alternate full MS (odd) and MS/MS; 151 is full MS, 152..190 are MS/MS only,
// then the alternation resumes.
bool IsFullScan(int scan) {
    // Up to 150, odd scans are full MS: 149 is full MS and 150 is MS/MS.
    if (scan <= 150) return scan % 2 == 1;
    // Scan 151 is the fifth peptide's apex and the last full-MS scan before the MS/MS stretch.
    if (scan == 151) return true;
    // From 191 on, odd scans are full MS again: 191 is full MS and 192 is MS/MS.
    if (scan < 191) return false;
    return scan % 2 == 1;
}

// Adds one proton mass per charge beyond the first and divides by the charge; at charge 1 the
// value is the (M+H)+ itself.
double MzOf(double mh, int charge) {
    return (mh + (charge - 1) * kXpressProtonMass) / charge;
}

// The extra peak at 1500 m/z goes into every scan, so no spectrum is written empty.
Peaks ScanPeaks(int scan) {
    Peaks peaks = {{1500.0, 100.0}};
    // MS/MS scans carry only that peak, so the traces are zero there.
    if (!IsFullScan(scan)) return peaks;
    for (const RunPeptide& p : kPeptides) {
        const int distance = scan - p.apex;
        // Skips peptides whose apex is outside the window; at most one peptide is near any scan.
        if (std::abs(distance) > kHalfWidth) continue;
        // A Gaussian 1e6 high at the apex: 1e6 at distance 0, about 0.61e6 at distance 6.
        const double base = 1.0e6 * std::exp(-0.5 * (distance / kSigma) * (distance / kSigma));
        const double heavyMH = p.lightMH + p.labels * kDifference;
        peaks.push_back({MzOf(p.lightMH, p.charge), p.lightHeight * base});
        // Because the light and heavy peaks share one base, their ratio in every scan is exactly
        // the ratio of the two heights.
        if (p.heavyHeight > 0.0) peaks.push_back({MzOf(heavyMH, p.charge), p.heavyHeight * base});
    }
    return peaks;
}

// A hit on the peptide, identified in the MS/MS scan after its apex.
SearchHitRecord HitOf(const RunPeptide& p, int index, int first = 0, int last = 0) {
    SearchHitRecord hit;
    hit.recordIndex = index;
    hit.setPeptide(QString::fromLatin1(p.peptide));
    // A '*' anywhere in the peptide text means the hit was identified in the heavy form, so its
    // precursor mass is the heavy one.
    const bool heavy = QString::fromLatin1(p.peptide).contains(QLatin1Char('*'));
    hit.precursorMass = heavy ? p.lightMH + p.labels * kDifference : p.lightMH;
    // With no scans given, the hit covers only apex + 1, which is an MS/MS scan right after the
    // apex.
    if (first == 0) first = last = p.apex + 1;
    // Builds names like " run.0022.0022.2.out": first and last scan padded to four digits, then
    // the charge, the form ParseSpectrumScans reads.
    hit.setFileInformation(QStringLiteral(" run.%1.%2.%3.out")
                               .arg(first, 4, 10, QLatin1Char('0'))
                               .arg(last, 4, 10, QLatin1Char('0'))
                               .arg(p.charge));
    return hit;
}

class XpressQuantTest : public ::testing::Test {
  protected:
    // The run is written once for the whole suite and shared by every test through path_.
    static void SetUpTestSuite() {
        // The directory is held by pointer so it outlives single tests; deleting it in
        // TearDownTestSuite removes the directory and the files tests wrote into it.
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        path_ = dir_->filePath("pairs.mzML");
        // A failed write stops the set-up here, and the tests then run against a missing file.
        ASSERT_TRUE(WriteRun(path_, kScans, IsFullScan, ScanPeaks));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // One hit per peptide, in kPeptides order, with recordIndex equal to its position, so hits[i]
    // belongs to kPeptides[i].
    std::vector<SearchHitRecord> AllHits() const {
        std::vector<SearchHitRecord> hits;
        for (const RunPeptide& p : kPeptides)
            hits.push_back(HitOf(p, static_cast<int>(hits.size())));
        return hits;
    }

    static QTemporaryDir* dir_;
    static QString path_;
    // Collects the texts of message boxes shown during a test; several tests require it to stay
    // empty, meaning failures come back as statuses.
    zartest::MessageBoxCapture boxes_;
};

QTemporaryDir* XpressQuantTest::dir_ = nullptr;
QString XpressQuantTest::path_;

}  // namespace

// Positive ratios mean light is larger and hold heavy / light; negative ones mean heavy is at
// least as large and hold -light / heavy. For example 100 and 300 give -1/3, shown as "0.33 : 1".
// A zero on either side gives a zero ratio and no text.
TEST(XpressTextsTest, RatioSignAndText) {
    struct Case {
        double light;
        double heavy;
        double ratio;
        const char* text;
    };
    const Case cases[] = {
        {200.0, 100.0, 0.5, "1 : 0.50"},
        {100.0, 200.0, -0.5, "0.50 : 1"},
        {100.0, 100.0, -1.0, "1.00 : 1"},
        {0.0, 100.0, -0.0, ""},
        {100.0, 0.0, 0.0, ""},
        {0.0, 0.0, 0.0, ""},
        {100.0, 300.0, -1.0 / 3.0, "0.33 : 1"},
    };
    for (const Case& c : cases) {
        const double r = XpressRatio(c.light, c.heavy);
        EXPECT_DOUBLE_EQ(r, c.ratio) << c.light << "/" << c.heavy;
        EXPECT_EQ(XpressRatioText(r), QString::fromLatin1(c.text)) << c.light << "/" << c.heavy;
    }
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign of the zero for a missing light
    // form is checked on its own.
    EXPECT_TRUE(std::signbit(XpressRatio(0.0, 100.0)));
}

// A peptide is heavy only when every label residue carries '*' or '#', light when none does, and
// neither when they are mixed. The count is the number of label residues, and the flanking letters
// outside the dots are not part of it.
TEST(XpressTextsTest, LabelFormIsReadWithTheSymbolsKept) {
    struct Case {
        const char* peptide;
        XpressForm form;
        int labels;
    };
    const Case cases[] = {
        {"K.LVNC*ELTEFAK.T", XpressForm::kHeavy, 1},
        {"PEPC#TIDE", XpressForm::kHeavy, 1},
        {"PC#PCK", XpressForm::kNone, 0},
        {"K.PEPCTIDECK.R", XpressForm::kLight, 2},
        {"K.AC*DC*EFK.G", XpressForm::kHeavy, 2},
        {"K.AC*DCEFK.G", XpressForm::kNone, 0},
        {"K.PEPTIDEK.R", XpressForm::kNone, 0},
        {"R.PEPTIDEC.-", XpressForm::kLight, 1},
        {"R.PEPTIDEC*.-", XpressForm::kHeavy, 1},
        {"", XpressForm::kNone, 0},
    };
    for (const Case& c : cases) {
        const XpressLabelling l =
            ClassifyXpressLabel(QString::fromLatin1(c.peptide), QLatin1Char('C'));
        EXPECT_EQ(l.form, c.form) << c.peptide;
        EXPECT_EQ(l.labelCount, c.labels) << c.peptide;
    }
    // A null residue can label nothing, so every peptide reads as unlabelled.
    EXPECT_EQ(ClassifyXpressLabel("K.PEPCTIDEK.R", QChar()).form, XpressForm::kNone);
}

// The tests read the scans and charge from the last three dot-separated numbers, ignoring a
// trailing extension.
TEST(XpressTextsTest, SpectrumNamesAndMz) {
    int first = 0, last = 0, charge = 0;
    ASSERT_TRUE(ParseSpectrumScans(" run.0100.0102.2.out", first, last, charge));
    EXPECT_EQ(std::make_tuple(first, last, charge), std::make_tuple(100, 102, 2));
    // A base name with dots of its own.
    ASSERT_TRUE(ParseSpectrumScans("my.run.v2.0007.0007.3.dta", first, last, charge));
    EXPECT_EQ(std::make_tuple(first, last, charge), std::make_tuple(7, 7, 3));
    // Names without an extension and with unpadded numbers are read too.
    ASSERT_TRUE(ParseSpectrumScans("run.5.6.1", first, last, charge));
    EXPECT_EQ(std::make_tuple(first, last, charge), std::make_tuple(5, 6, 1));
    EXPECT_FALSE(ParseSpectrumScans("run.out", first, last, charge));
    EXPECT_FALSE(ParseSpectrumScans("", first, last, charge));

    double mz = 0.0;
    // The expected values amount to adding 1.008 per extra charge: (1000 + 1.008) / 2 = 500.504
    // and (1008 + 1.008) / 2 = 504.504.
    ASSERT_TRUE(XpressMassToMz(1000.0, 2, mz));
    EXPECT_NEAR(mz, 500.504, 1e-9);
    ASSERT_TRUE(XpressMassToMz(1008.0, 2, mz));
    EXPECT_NEAR(mz, 504.504, 1e-9);
    ASSERT_TRUE(XpressMassToMz(1000.0, 3, mz));
    EXPECT_NEAR(mz, (1000.0 + 2.016) / 3.0, 1e-9);
    // At charge 1 the mass is returned unchanged.
    ASSERT_TRUE(XpressMassToMz(1000.0, 1, mz));
    EXPECT_EQ(mz, 1000.0);
    // Only charges 1 to 3 are converted; 4 and 0 fail.
    EXPECT_FALSE(XpressMassToMz(1000.0, 4, mz));
    EXPECT_FALSE(XpressMassToMz(1000.0, 0, mz));
}

TEST(XpressTextsTest, SettingsDefaults) {
    // An empty configuration directory for this test, so FromSettings falls back to its defaults.
    zartest::ScopedConfigDir config;
    const XpressSettings s = XpressSettings::FromSettings();
    EXPECT_EQ(s.residue, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(s.tolerance, 1.5);
    EXPECT_DOUBLE_EQ(s.massDifference, 8.0);
    EXPECT_EQ(s.scanWindow, 6);
}

TEST_F(XpressQuantTest, KnownRatiosOfLightHeavyPairs) {
    // Mass difference and label residues; only the first residue of the string is used, as the
    // configured-residue test shows.
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    EXPECT_EQ(engine.GetFirstScan(), 1);
    EXPECT_EQ(engine.GetLastScan(), kScans);
    struct Expected {
        double ratio;
        const char* text;
    };
    // In kPeptides order: 1 : 1, 2 : 1, 1 : 3, no partner, skipped, 1 : 1 at charge 1.
    const Expected expected[] = {
        {-1.0, "1.00 : 1"}, {0.5, "1 : 0.50"},  {-1.0 / 3.0, "0.33 : 1"},
        {0.0, ""},          {-1.0, "1.00 : 1"}, {-1.0, "1.00 : 1"},
    };
    std::vector<SearchHitRecord> hits = AllHits();
    for (size_t i = 0; i < hits.size(); ++i) {
        // Scans 152..190 hold no full-MS data, so the fifth peptide is covered by the
        // nearest-full-scan test instead.
        if (i == 4) continue;  // identified far from its apex: see the full-scan test
        SearchHitRecord& hit = hits[i];
        // A stale value, so the test sees that QuantifyHit writes the ratio even when it is zero.
        hit.quantitationRatio = 0.77;
        EXPECT_EQ(engine.QuantifyHit(hit), 1) << hit.peptide.toStdString();
        // Allows 2 % of the expected ratio; for the unpaired peptide that leaves a margin of zero,
        // so its ratio must be exactly 0.
        EXPECT_NEAR(hit.quantitationRatio, expected[i].ratio, 0.02 * std::fabs(expected[i].ratio))
            << hit.peptide.toStdString();
        EXPECT_EQ(XpressRatioText(hit.quantitationRatio), expected[i].text)
            << hit.peptide.toStdString();
        const RunPeptide& p = kPeptides[i];
        // The light and heavy masses are stored the same way whichever form was identified, so for
        // heavy hits the engine takes the label mass off again.
        EXPECT_DOUBLE_EQ(hit.lightMass, p.lightMH);
        EXPECT_DOUBLE_EQ(hit.heavyMass, p.lightMH + p.labels * kDifference);
        EXPECT_GT(hit.lightArea, 0.0);
        // The found peak must reach back to the identified scan and forward to the apex, i.e.
        // cover the elution around the hit.
        EXPECT_LE(hit.lightPeakStart, p.apex + 1);
        EXPECT_GE(hit.lightPeakEnd, p.apex);
    }
    // Exactly proportional traces: exactly the scale.
    EXPECT_EQ(hits[1].quantitationRatio, 0.5);
    EXPECT_EQ(hits[1].lightArea, 2.0 * hits[1].heavyArea);
    EXPECT_EQ(hits[1].lightPeakStart, hits[1].heavyPeakStart);
    // No partner: the heavy trace is empty and the ratio shows as none.
    EXPECT_EQ(hits[3].heavyArea, 0.0);
    EXPECT_EQ(XpressRatioText(hits[3].quantitationRatio), "");
    EXPECT_TRUE(boxes_.texts().isEmpty());
}

// Scan 151 is the only full-MS scan near this peptide. The cases show that the first identified
// scan may be up to 10 scans past it and the last up to 15.
TEST_F(XpressQuantTest, TheNearestFullScanMustBeCloseToTheIdentifiedScans) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    const RunPeptide& p = kPeptides[4];  // full-MS scan 151, then MS/MS up to 190
    struct Case {
        int first;
        int last;
        bool accepted;
    };
    // Each case pairs a scan range with whether a peak is expected.
    const Case cases[] = {
        {161, 161, true},   // 10 scans after the full-MS scan
        {162, 162, false},  // 11
        {161, 166, true},   // last scan 15 after it
        {161, 167, false},  // 16
    };
    for (const Case& c : cases) {
        SearchHitRecord hit = HitOf(p, 0, c.first, c.last);
        EXPECT_EQ(engine.QuantifyHit(hit), 1);
        // An accepted hit gets peak limits; a rejected one keeps a start of 0, and QuantifyHit
        // still returns 1.
        EXPECT_EQ(hit.lightPeakStart != 0, c.accepted) << c.first << "-" << c.last;
        // A rejected hit is cleared: no ratio and no heavy limits.
        if (!c.accepted) {
            EXPECT_EQ(hit.quantitationRatio, 0.0);
            EXPECT_EQ(hit.heavyPeakEnd, 0);
        }
    }
}

// A result of 0 means the peptide cannot be read as labelled in one form; 1 means it is labelled
// but nothing could be measured. In both cases the XPRESS fields are cleared.
TEST_F(XpressQuantTest, HitsThatCannotBeQuantifiedKeepNoRatio) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    struct Case {
        const char* peptide;
        const char* file;
        int result;
    };
    // The last three cases: no full-MS scan beyond the run's 220 scans, no scan numbers to parse,
    // and a scan number at the int limit.
    const Case cases[] = {
        {"", " run.0022.0022.2.out", 0},                           // no peptide
        {"K.PEPTIDEK.R", " run.0022.0022.2.out", 0},               // unlabelled
        {"K.PEPCTIDEC*K.R", " run.0022.0022.2.out", 0},            // labelled both ways
        {"K.PEPCTIDEK.R", " run.0022.0022.4.out", 1},              // charge 4
        {"K.PEPCTIDEK.R", " run.0500.0500.2.out", 1},              // beyond the run
        {"K.PEPCTIDEK.R", "garbage", 1},                           // no scans, no charge
        {"K.PEPCTIDEK.R", " run.2147483647.2147483647.2.out", 1},  // the largest scan number
    };
    for (const Case& c : cases) {
        SearchHitRecord hit;
        hit.setPeptide(QString::fromLatin1(c.peptide));
        hit.setFileInformation(QString::fromLatin1(c.file));
        // Stale values are set first, so the test sees that every case clears them.
        hit.precursorMass = 1000.5;
        hit.quantitationRatio = 0.7;
        hit.lightArea = 5.0;
        EXPECT_EQ(engine.QuantifyHit(hit), c.result) << c.peptide << c.file;
        EXPECT_EQ(hit.quantitationRatio, 0.0) << c.peptide << c.file;
        EXPECT_EQ(hit.lightArea, 0.0);
    }
}

// "K.PEPCTIDEK.R" holds one K between the dots and no marked residue, so it is light with one
// label. Its heavy mass is 1000.5 + 4 = 1004.5.
TEST_F(XpressQuantTest, TheConfiguredResidueAndDifferenceAreUsed) {
    // With K as the label the first peptide is light with one label; with a difference of 4
    // the heavy partner is looked for 2 m/z units above, where there is nothing.
    CXpressQuant engine(4.0, "KR");
    // Only the first letter of "KR" is taken as the label residue.
    EXPECT_EQ(engine.GetLabelResidue(), QLatin1Char('K'));
    ASSERT_TRUE(engine.OpenRawFile(path_));
    SearchHitRecord hit = HitOf(kPeptides[0], 0);
    EXPECT_EQ(engine.QuantifyHit(hit), 1);
    // The heavy m/z at charge 2 is 2 above the light one, where the run has no peak, so the heavy
    // area is zero.
    EXPECT_DOUBLE_EQ(hit.heavyMass, 1004.5);
    EXPECT_EQ(hit.heavyArea, 0.0);
    // With no label residue the peptide is not labelled at all, so QuantifyHit returns 0.
    engine.SetLabelResidue(QString());
    EXPECT_EQ(engine.QuantifyHit(hit), 0);
}

// On a flat zero trace there is no slope to walk down, so the limits stay where they were put.
TEST_F(XpressQuantTest, PeakLimitsWalkToTheValleys) {
    CXpressQuant engine;
    ASSERT_TRUE(engine.OpenRawFile(path_));
    // Sized kScans + 1 so the trace can be indexed by scan number.
    std::vector<double> zero(kScans + 1, 0.0);
    int start = 40, end = 44;
    engine.FindPeakLimits(zero, start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(40, 44));

    // A triangle: zeros, 1..6 at scans 10..15, 5..1 at 16..20, zeros again.
    std::vector<double> y(kScans + 1, 0.0);
    // Rising side: scan 10 holds 1 and scan 15 holds 6.
    for (int s = 10; s <= 15; ++s) y[static_cast<size_t>(s)] = s - 9;
    // Falling side: scan 16 holds 5 and scan 20 holds 1; scans 9 and 21 are the zero valleys.
    for (int s = 16; s <= 20; ++s) y[static_cast<size_t>(s)] = 21 - s;
    struct Case {
        int start;
        int end;
        const char* what;
    };
    // Wherever the limits start on the peak, the start walks down to scan 9 and the end to scan
    // 21, the first zeros.
    const Case cases[] = {
        {13, 13, "rising into the start, no fall after the end"},
        {17, 17, "on the falling side"},
        {12, 18, "rising into the start and falling after the end"},
    };
    for (const Case& c : cases) {
        start = c.start;
        end = c.end;
        engine.FindPeakLimits(y, start, end);
        EXPECT_EQ(start, 9) << c.what;
        EXPECT_EQ(end, 21) << c.what;
    }
    // Limits at the very ends of the run stay inside it.
    start = 0;
    // Limits beyond the trace must come back within 1..kScans.
    end = kScans + 50;
    engine.FindPeakLimits(y, start, end);
    EXPECT_GE(start, 1);
    EXPECT_LE(end, kScans);
}

// The output is expected at the same indices as the input.
TEST_F(XpressQuantTest, SmoothingKeepsTheLevelAndThePhase) {
    CXpressQuant engine;
    // A constant trace of 10 must come out at 10 away from the ends.
    std::vector<double> flat(400, 10.0), out;
    engine.SmoothTrace(flat, out);
    EXPECT_NEAR(out[200], 10.0, 0.05);  // unit gain at zero frequency
    std::vector<double> pulse(401, 0.0);
    // A parabola peaking at 100 at index 200 and falling to 0 at 190 and 210.
    for (int s = 190; s <= 210; ++s) pulse[static_cast<size_t>(s)] = 100.0 - (s - 200) * (s - 200);
    engine.SmoothTrace(pulse, out);
    const auto apex = std::max_element(out.begin(), out.end()) - out.begin();
    EXPECT_NEAR(static_cast<double>(apex), 200.0, 1.0);  // forward-backward: no shift
}

// Smoothing each trace alone with a fresh engine must give exactly the engine's own smoothed
// traces, so the two traces are smoothed independently of each other.
TEST_F(XpressQuantTest, BothTracesAreSmoothedAsOneWouldBe) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    SearchHitRecord hit = HitOf(kPeptides[2], 0);
    ASSERT_EQ(engine.QuantifyPeptide(hit), 1);
    std::vector<double> light, heavy;
    CXpressQuant single;
    // A default engine with no run open is enough to call SmoothTrace.
    single.SmoothTrace(engine.LightTrace(), light);
    single.SmoothTrace(engine.HeavyTrace(), heavy);
    EXPECT_EQ(light, engine.LightSmoothed());  // bit for bit
    EXPECT_EQ(heavy, engine.HeavySmoothed());
}

namespace {

// A long run of pairs eluting at scattered scans over noisy traces, with stretches of MS/MS
// scans only, and hits around the pairs, on noise and at both ends of the run. The first
// kLongScans scans are the same whatever the count.
constexpr int kLongScans = 6000;
// kLongPairs pairs, 17.3 m/z apart, so each pair's noise and heavy form (4 m/z up) stay clear of
// the next pair.
constexpr int kLongPairs = 40;

// From 450.0 for pair 0 up to 1124.7 for pair 39.
double LongPairMz(int pair) {
    return 450.0 + 17.3 * pair;
}
int LongPairApex(int pair) {
    // Spreads apexes evenly, 147 scans apart, plus a jitter of 0..49: pair 0 at 60, pair 1 at 244,
    // pair 39 at 5836. That keeps each elution window of ±30 scans inside the first kLongScans
    // scans.
    return 60 + pair * (kLongScans - 120) / kLongPairs + (pair * 37) % 50;
}
bool LongRunFullScan(int scan) {
    // Scans 901..999 of every thousand are MS/MS only; elsewhere scans 1, 4, 7, ... are full MS.
    if (scan % 1000 > 900) return false;  // a stretch of MS/MS scans only
    return scan % 3 == 1;
}
Peaks LongRunPeaks(int scan) {
    Peaks peaks;
    // MS/MS scans get a single fixed peak.
    if (!LongRunFullScan(scan)) return {{700.0, 50.0}};
    // Seeded by the scan number, so a scan's noise does not depend on the run's length or on the
    // order in which scans are written.
    std::mt19937 random(static_cast<unsigned>(scan));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The noise draws come before the distance check and in a fixed order (a braced list is
    // evaluated left to right), so every full-MS scan uses the same sequence.
    for (int p = 0; p < kLongPairs; ++p) {
        const double mz = LongPairMz(p);
        // Noise near both forms in some scans.
        if (unit(random) < 0.3) peaks.push_back({mz + 0.5 * unit(random), 2.0e3 * unit(random)});
        // Heavy-side noise falls 0.5 m/z below the heavy form, up to 2000 high.
        if (unit(random) < 0.3)
            peaks.push_back({mz + 4.0 - 0.5 * unit(random), 2.0e3 * unit(random)});
        // Only scans within 30 of the apex get the pair's peaks.
        const int distance = scan - LongPairApex(p);
        if (std::abs(distance) > 30) continue;
        // Five apex heights, 1e7 to 5e7, repeat over the pairs; the Gaussian has sigma 8 scans (64
        // = 8^2).
        const double base = 1.0e7 * (1 + p % 5) * std::exp(-0.5 * distance * distance / 64.0);
        peaks.push_back({mz, base});
        // Pairs 3, 10, 17, 24, 31 and 38 have no heavy form; the others have heavy at 0.2 to 1.0
        // of the light height.
        if (p % 7 != 3) peaks.push_back({mz + 4.0, base * (0.2 + 0.1 * (p % 9))});
    }
    return peaks;
}

// One hit on pair p (charge 2: the heavy form 4 m/z units above) identified in scans first..last.
SearchHitRecord LongRunHit(int p, int first, int last, bool heavy, int index) {
    SearchHitRecord hit;
    hit.recordIndex = index;
    hit.setPeptide(heavy ? u"K.PEPC*TIDEK.R" : u"K.PEPCTIDEK.R");
    // The inverse of MzOf at charge 2: (M+H)+ = 2 * m/z - one proton.
    const double lightMH = 2.0 * LongPairMz(p) - kXpressProtonMass;
    hit.precursorMass = heavy ? lightMH + kDifference : lightMH;
    hit.setFileInformation(QStringLiteral(" long.%1.%2.2.out").arg(first).arg(last));
    return hit;
}

// 40 pairs times 6 hits, 80 random hits and 6 hits near the ends make 326 hits. The fixed seed
// gives the same list on every run.
std::vector<SearchHitRecord> LongRunHits() {
    std::vector<SearchHitRecord> hits;
    std::mt19937 random(5);
    const auto add = [&hits](int p, int first, int last, bool heavy) {
        hits.push_back(LongRunHit(p, first, last, heavy, static_cast<int>(hits.size())));
    };
    for (int p = 0; p < kLongPairs; ++p) {
        const int apex = LongPairApex(p);
        // Five single-scan hits before and after the apex; odd pairs are identified in the heavy
        // form.
        for (int offset : {-9, -3, 1, 5, 12}) add(p, apex + offset, apex + offset, p % 2 == 1);
        // One hit spanning apex - 2 to apex + 4, always light.
        add(p, apex - 2, apex + 4, false);
    }
    for (int k = 0; k < 80; ++k) {  // on noise, anywhere
        // Scans 2 to kLongScans - 1, with a random pair, so most of these hits fall on noise.
        const int scan = 2 + static_cast<int>(random() % (kLongScans - 2));
        add(static_cast<int>(random() % kLongPairs), scan, scan, k % 3 == 0);
    }
    // Hits on the first scans and the last ones, down to scan kLongScans itself, test the edges of
    // the smoothing window.
    for (int scan : {2, 3, 8, kLongScans - 4, kLongScans - 1, kLongScans})
        add(scan % kLongPairs, scan, scan, false);
    return hits;
}

// Exact comparison of every XPRESS field; any difference in rounding fails.
void ExpectSameXpressBlock(const SearchHitRecord& a, const SearchHitRecord& b) {
    const std::string what = b.fileInformation.toStdString();
    EXPECT_EQ(a.quantitationRatio, b.quantitationRatio) << what;
    EXPECT_EQ(a.lightArea, b.lightArea) << what;
    EXPECT_EQ(a.heavyArea, b.heavyArea) << what;
    EXPECT_EQ(a.lightPeakStart, b.lightPeakStart) << what;
    EXPECT_EQ(a.lightPeakEnd, b.lightPeakEnd) << what;
    EXPECT_EQ(a.heavyPeakStart, b.heavyPeakStart) << what;
    EXPECT_EQ(a.heavyPeakEnd, b.heavyPeakEnd) << what;
}

// Quantifies every hit around its scans and over the whole run; both must agree bit for bit.
// Returns the hits with a peak of either form.
int CompareWithWholeRun(const QString& run, const std::vector<SearchHitRecord>& hits) {
    CXpressQuant around(kDifference, "C");
    CXpressQuant whole(kDifference, "C");
    // Only this engine smooths the whole run; the other smooths around each hit.
    whole.SetWholeRunSmoothing(true);
    // -1 also fails the caller's count check.
    if (!around.OpenRawFile(run) || !whole.OpenRawFile(run)) return -1;
    int measured = 0;
    for (const SearchHitRecord& hit : hits) {
        SearchHitRecord a = hit;
        SearchHitRecord b = hit;
        // Each engine quantifies its own copy, so neither sees the other's results.
        EXPECT_EQ(around.QuantifyHit(a), whole.QuantifyHit(b));
        ExpectSameXpressBlock(a, b);
        // Counts from the whole-run result so the measure does not depend on the pass being
        // tested.
        if (b.lightArea != 0.0 || b.heavyArea != 0.0) ++measured;
    }
    return measured;
}

}  // namespace

// Compares the two smoothing modes on the long synthetic run.
TEST_F(XpressQuantTest, ThePassAroundEachHitGivesTheWholeRunsResultsBitForBit) {
    const QString run = dir_->filePath("long.mzML");
    ASSERT_TRUE(WriteRun(run, kLongScans, LongRunFullScan, LongRunPeaks));
    const std::vector<SearchHitRecord> hits = LongRunHits();
    // At least 217 of the 326 hits must find a peak, so the comparison is not only over empty
    // results.
    EXPECT_GE(CompareWithWholeRun(run, hits), static_cast<int>(hits.size()) * 2 / 3);
}

TEST_F(XpressQuantTest, ThePassGivesTheWholeRunsResultsOnARealRun) {
    const QString real = zartest::RealDataPath("BSA2.mzML");
    // The test is skipped where the real file is not present.
    if (real.isEmpty()) GTEST_SKIP() << "real data not fetched";
    // The file holds its full-MS scans first and its MS/MS scans after them: written again in
    // the order of their times, they are numbered as the instrument took them.
    VRawfile reader;
    ASSERT_TRUE(reader.open(real));
    std::vector<RunSpectrum> spectra;
    // Each spectrum is copied with its header, peaks and filter text; any scan that cannot be read
    // stops the test.
    for (int scan = 1; scan <= reader.numSpectra(); ++scan) {
        RawScanHeader header;
        std::vector<CVXDataPeak> peaks;
        RunSpectrum s;
        ASSERT_TRUE(reader.scanHeader(scan, header) && reader.spectrum(scan, peaks) &&
                    reader.filterForScan(scan, s.filterString));
        s.msLevel = header.msLevel;
        s.retentionTime = header.retentionTime;
        // MS/MS scans carry the header's precursor m/z and charge.
        if (header.msLevel > 1)
            s.precursors.push_back(
                RunPrecursor{header.precursorMass, header.precursorCharge, "hcd", 30.0});
        for (const CVXDataPeak& p : peaks) {
            s.mz.push_back(p.dPosition);
            s.intensity.push_back(p.dIntensity);
        }
        spectra.push_back(std::move(s));
    }
    // stable_sort keeps the file's order for scans with equal times.
    std::stable_sort(spectra.begin(), spectra.end(),
                     [](const RunSpectrum& a, const RunSpectrum& b) {
                         return a.retentionTime < b.retentionTime;
                     });
    const QString run = dir_->filePath("BSA2-in-time-order.mzML");
    QString error;
    ASSERT_TRUE(WriteRunFile(
        run, static_cast<int>(spectra.size()),
        [&](int i) {
            // Renumbers from 1 in time order, the numbers the hits below use.
            RunSpectrum s = spectra[static_cast<size_t>(i)];
            s.scanNumber = i + 1;
            return s;
        },
        error))
        << error.toStdString();
    // A hit on the precursor of every MS/MS scan, as a light peptide of its charge.
    std::vector<SearchHitRecord> hits;
    for (size_t i = 0; i < spectra.size(); ++i) {
        const RunSpectrum& s = spectra[i];
        if (s.msLevel != 2 || s.precursors.empty()) continue;
        // Charges outside 1..3 are clamped, since only 1 to 3 convert to m/z; a charge of 0
        // becomes 1.
        const int charge = std::clamp(s.precursors.front().charge, 1, 3);
        SearchHitRecord hit;
        hit.recordIndex = static_cast<int>(hits.size());
        hit.setPeptide(u"K.LVNCELTEFAK.T");
        // The inverse of the m/z formula: m/z * z less (z - 1) protons, e.g. 500.504 at charge 2
        // gives back 1000.
        hit.precursorMass = s.precursors.front().mz * charge - (charge - 1) * kXpressProtonMass;
        // The scan number appears twice through %1, giving a single-scan range.
        hit.setFileInformation(QStringLiteral(" BSA2.%1.%1.%2.out").arg(i + 1).arg(charge));
        hits.push_back(hit);
    }
    // The run must give enough hits for the comparison to mean something.
    ASSERT_GT(hits.size(), 1000u);
    EXPECT_GE(CompareWithWholeRun(run, hits), static_cast<int>(hits.size()) / 2);
}

// Both runs share their first kLongScans scans. The longer one adds only scans without pair peaks,
// and all apexes lie in the first part.
TEST_F(XpressQuantTest, AHitCostsAsMuchInALongRunAsInAShortOne) {
    // The same first scans, and twice as many in the second run.
    const QString shorter = dir_->filePath("shorter.mzML");
    const QString longer = dir_->filePath("longer.mzML");
    ASSERT_TRUE(WriteRun(shorter, kLongScans, LongRunFullScan, LongRunPeaks));
    ASSERT_TRUE(WriteRun(longer, 2 * kLongScans, LongRunFullScan, LongRunPeaks));
    // Pair 20 peaks at scan 3040, well inside both runs.
    const int apex = LongPairApex(kLongPairs / 2);
    long long smoothed[2] = {0, 0};
    SearchHitRecord results[2];
    for (int k = 0; k < 2; ++k) {
        CXpressQuant engine(kDifference, "C");
        ASSERT_TRUE(engine.OpenRawFile(k == 0 ? shorter : longer));
        results[k] = LongRunHit(kLongPairs / 2, apex + 1, apex + 1, false, 0);
        EXPECT_EQ(engine.QuantifyHit(results[k]), 1);
        // The number of trace values the engine smoothed for this hit.
        smoothed[k] = engine.SmoothedValues();
    }
    EXPECT_NE(results[0].quantitationRatio, 0.0);
    ExpectSameXpressBlock(results[0], results[1]);
    // The same hit smooths the same number of values in either run, and fewer than the run has
    // scans.
    EXPECT_EQ(smoothed[0], smoothed[1]);
    EXPECT_LT(smoothed[0], kLongScans);
}

// QuantifyPeptide fills the traces shown in a pane but stores no ratio; QuantifyInRanges measures
// over limits the user has set.
TEST_F(XpressQuantTest, TracesForThePaneAndRatiosInUserRanges) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    SearchHitRecord hit = HitOf(kPeptides[1], 0);
    EXPECT_EQ(engine.QuantifyPeptide(hit), 1);
    const RunPeptide& p = kPeptides[1];
    // The traces hold raw heights at the apex: light exactly twice heavy.
    EXPECT_GT(engine.LightTrace()[static_cast<size_t>(p.apex)], 0.0);
    EXPECT_EQ(engine.LightTrace()[static_cast<size_t>(p.apex)],
              2.0 * engine.HeavyTrace()[static_cast<size_t>(p.apex)]);
    // Traces are indexed by scan number and are zero at MS/MS scans.
    EXPECT_EQ(engine.LightTrace()[static_cast<size_t>(p.apex + 1)], 0.0);  // an MS/MS scan
    EXPECT_EQ(hit.quantitationRatio, 0.0);                                 // nothing stored

    // User limits of apex ± 4 on both forms.
    hit.lightPeakStart = hit.heavyPeakStart = p.apex - 4;
    hit.lightPeakEnd = hit.heavyPeakEnd = p.apex + 4;
    // Over equal ranges of exactly proportional traces the ratio is exact.
    EXPECT_EQ(engine.QuantifyInRanges(hit), 1);
    EXPECT_EQ(hit.quantitationRatio, 0.5);
    EXPECT_EQ(hit.lightPeakStart, p.apex - 4);  // the user's scans stay

    // A record with no peptide gives 0 and has its stale ratio cleared.
    SearchHitRecord empty;
    empty.quantitationRatio = 0.3;
    EXPECT_EQ(engine.QuantifyPeptide(empty), 0);
    EXPECT_EQ(empty.quantitationRatio, 0.0);
    // Charge 4 makes QuantifyPeptide return 0, whereas QuantifyHit returns 1 for it.
    SearchHitRecord charge4 = HitOf(kPeptides[1], 0);
    charge4.setFileInformation(u" run.0052.0052.4.out");
    EXPECT_EQ(engine.QuantifyPeptide(charge4), 0);
}

// Requantifying over the limits QuantifyHit stored must give its results again exactly.
TEST_F(XpressQuantTest, AnUnchangedRangeGivesTheStoredRatioAgain) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    int measured = 0;
    // A copy per iteration, so each hit starts from AllHits' values.
    for (SearchHitRecord hit : AllHits()) {
        if (engine.QuantifyHit(hit) != 1 || hit.quantitationRatio == 0.0) continue;
        ++measured;
        const SearchHitRecord stored = hit;
        EXPECT_EQ(engine.QuantifyInRanges(hit), 1) << hit.peptide.toStdString();
        EXPECT_EQ(hit.quantitationRatio, stored.quantitationRatio) << hit.peptide.toStdString();
        EXPECT_EQ(hit.lightArea, stored.lightArea);
        EXPECT_EQ(hit.heavyArea, stored.heavyArea);
        EXPECT_EQ(hit.lightPeakStart, stored.lightPeakStart);
        EXPECT_EQ(hit.heavyPeakEnd, stored.heavyPeakEnd);
        // A narrower heavy range takes less of the heavy peak: the light form's share grows.
        hit.heavyPeakStart = hit.heavyPeakEnd;
        // A one-scan heavy range takes less of the heavy peak, while the light range and area stay
        // the same.
        EXPECT_EQ(engine.QuantifyInRanges(hit), 1);
        EXPECT_LT(hit.heavyArea, stored.heavyArea);
        EXPECT_EQ(hit.lightArea, stored.lightArea);
        // A range beyond the run adds nothing and reads nothing out of bounds.
        hit.heavyPeakStart = -50;
        // The range runs past both ends of the run and covers the whole heavy peak, so the area is
        // at least the stored one.
        hit.heavyPeakEnd = kScans + 50;
        EXPECT_EQ(engine.QuantifyInRanges(hit), 1);
        EXPECT_GE(hit.heavyArea, stored.heavyArea);
    }
    // Peptides 1, 2, 3 and 6 have non-zero ratios; the unpaired one has none.
    EXPECT_GE(measured, 4);
}

// A second hit on the same scans must not make the engine read any peak list or filter text again,
// and it must get the same ratio.
TEST_F(XpressQuantTest, HitsSharingScansReadThemOnce) {
    CXpressQuant engine(kDifference, "C");
    ASSERT_TRUE(engine.OpenRawFile(path_));
    SearchHitRecord hit = HitOf(kPeptides[0], 0);
    engine.QuantifyHit(hit);
    // Counters of how many peak lists and filter texts the engine has read so far.
    const long long peaks = engine.PeakListsRead();
    const long long filters = engine.FilterTextsRead();
    EXPECT_GT(peaks, 0);
    SearchHitRecord again = HitOf(kPeptides[0], 1);
    engine.QuantifyHit(again);
    EXPECT_EQ(engine.PeakListsRead(), peaks);
    EXPECT_EQ(engine.FilterTextsRead(), filters);
    EXPECT_EQ(again.quantitationRatio, hit.quantitationRatio);
}

// Run k = 0 keeps the full-MS scans at the open; run k = 1 reads them per hit.
TEST_F(XpressQuantTest, APassOverManyHitsDecodesEachScanOnce) {
    // Kept at the open, the full-MS scans are not decoded from the file again for the hits;
    // the ratios are the same either way.
    std::vector<SearchHitRecord> kept = AllHits();
    std::vector<SearchHitRecord> read = AllHits();
    long long spectraAfterOpen[2] = {0, 0};
    long long spectraAfterPass[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        CXpressQuant engine(kDifference, "C");
        // Set before OpenRawFile, since the scans are kept while the run is opened.
        engine.SetKeepFullScans(k == 0);
        ASSERT_TRUE(engine.OpenRawFile(path_));
        spectraAfterOpen[k] = engine.SpectraReadFromFile();
        for (SearchHitRecord& hit : k == 0 ? kept : read) engine.QuantifyHit(hit);
        spectraAfterPass[k] = engine.SpectraReadFromFile();
    }
    // With the scans kept, the pass reads nothing more from the file; without them it does.
    EXPECT_EQ(spectraAfterPass[0], spectraAfterOpen[0]);
    EXPECT_GT(spectraAfterPass[1], spectraAfterOpen[1]);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].quantitationRatio, read[i].quantitationRatio) << i;
        EXPECT_EQ(kept[i].lightArea, read[i].lightArea) << i;
    }
}

// A missing file fails the open with a status, not a box, and the hits that follow measure
// nothing.
TEST_F(XpressQuantTest, AnUnreadableRunIsReported) {
    CXpressQuant engine;
    // The status text begins with the open error.
    EXPECT_FALSE(engine.OpenRawFile(dir_->filePath("missing.mzML")));
    EXPECT_TRUE(engine.OpenStatus().text.startsWith("Error - failed to open raw file.\n"))
        << qPrintable(engine.OpenStatus().text);
    EXPECT_FALSE(engine.OpenStatus().text.contains("newer revision"));
    EXPECT_TRUE(boxes_.texts().isEmpty());
    SearchHitRecord hit = HitOf(kPeptides[0], 0);
    // 1 because the peptide is labelled; the ratio stays zero since there is no data.
    EXPECT_EQ(engine.QuantifyHit(hit), 1);  // labelled, but nothing to read
    EXPECT_EQ(hit.quantitationRatio, 0.0);
}

// A run written with no scans opens as a file but is refused for having no MS data.
TEST_F(XpressQuantTest, ARunWithoutSpectraHasNoMSData) {
    const QString empty = dir_->filePath("empty.mzML");
    // A count of 0 writes a run with no spectra.
    ASSERT_TRUE(WriteRun(empty, 0, IsFullScan, ScanPeaks));
    CXpressQuant engine;
    EXPECT_FALSE(engine.OpenRawFile(empty));
    EXPECT_TRUE(boxes_.texts().isEmpty());
    // The whole status text must match, both sentences.
    EXPECT_EQ(engine.OpenStatus().text,
              "Error - this raw file does not contain any MS data.\n\nRaw files used within "
              "Zarvik Browser must contain MS/MS data.");
    SearchHitRecord hit = HitOf(kPeptides[0], 0);
    EXPECT_EQ(engine.QuantifyHit(hit), 1);
    EXPECT_EQ(hit.quantitationRatio, 0.0);
}

// The hook opens a run and gives back a callable that quantifies one hit; when the run cannot be
// opened it gives back an empty callable and a reason.
TEST_F(XpressQuantTest, TheResultSetsHookQuantifiesEveryHit) {
    const XpressEngineHook hook = MakeXpressEngineHook(kDifference, 6);
    QString why;
    // Residue and tolerance are passed here, the mass difference when the hook is made.
    const XpressQuantifier quantify = hook(path_, "C", 1.5, &why);
    ASSERT_TRUE(quantify);
    std::vector<SearchHitRecord> hits = AllHits();
    for (SearchHitRecord& hit : hits) quantify(hit);
    EXPECT_EQ(hits[1].quantitationRatio, 0.5);
    EXPECT_NEAR(hits[2].quantitationRatio, -1.0 / 3.0, 0.02 / 3.0);

    EXPECT_TRUE(why.isEmpty());
    // The reason must name the missing file and must not claim that a newer revision is needed.
    EXPECT_FALSE(hook(dir_->filePath("missing.mzML"), "C", 1.5, &why));
    EXPECT_TRUE(why.contains("missing.mzML")) << qPrintable(why);
    EXPECT_FALSE(why.contains("newer revision")) << qPrintable(why);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << "the loading thread shows no box";
}

// InstallXpressEngine gives the set its engine and copies the settings' residue and tolerance into
// the set's options, keeping the options set before.
TEST_F(XpressQuantTest, TheResultSetGetsTheEngineWithOneSettingsSnapshot) {
    // An empty configuration directory for this test, so the settings read here are the defaults.
    zartest::ScopedConfigDir config;
    CSorvexResults set;
    XpressOptions options = set.GetXpressOptions();
    options.autoCalculate = true;
    set.SetXpressOptions(options);
    XpressSettings settings;
    settings.residue = "K";
    settings.tolerance = 0.75;
    settings.massDifference = 6.0;
    // The settings here differ from the defaults, so the options below can show which were taken.
    InstallXpressEngine(set, settings);
    EXPECT_TRUE(set.HasXpressEngine());
    EXPECT_TRUE(set.GetXpressOptions().autoCalculate);
    EXPECT_EQ(set.GetXpressOptions().residue, "K");
    EXPECT_DOUBLE_EQ(set.GetXpressOptions().tolerance, 0.75);
    set.SetRawFilePath(path_);
    // With the run readable the pass succeeds.
    EXPECT_TRUE(set.CalculateXpressRatios(false));
    set.SetRawFilePath(dir_->filePath("missing.mzML"));
    // A missing run fails the pass and leaves one status with the file's name instead of a box.
    EXPECT_FALSE(set.CalculateXpressRatios(false));
    EXPECT_TRUE(boxes_.texts().isEmpty());
    // TakeStatuses hands over the statuses queued so far.
    const std::vector<Status> told = set.TakeStatuses();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.contains("missing.mzML")) << told[0].text.toStdString();
}

// The worker works on its own copy of the hits and posts a single message whose payload is the
// result; the caller's records change only when it applies that result.
TEST_F(XpressQuantTest, TheWorkerPostsItsResultsAsACopy) {
    MessageReceiver main;
    std::vector<XpressJobResult> received;
    // The handler copies the payload, since the message does not outlive the call.
    main.messageMap().on(kMsgXpressUpdated, [&](const Message& m) {
        EXPECT_EQ(m.wParam, 0u);
        EXPECT_EQ(m.lParam, 0);
        if (const XpressJobResult* r = m.payloadAs<XpressJobResult>()) received.push_back(*r);
        return LRESULT(0);
    });
    std::vector<SearchHitRecord> records = AllHits();
    XpressJob job;
    job.rawFilePath = path_;
    // job.hits is a copy, so the worker never touches records.
    job.hits = records;
    job.target = &main;
    CXpressWorker worker;
    ASSERT_TRUE(worker.Start(job));
    // A second Start while a pass is running is refused.
    EXPECT_FALSE(worker.Start(job));  // one pass at a time
    worker.Wait();
    // Posted messages are delivered on this thread only when the queue is processed, so this call
    // is what runs the handler.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(received.size(), 1u);
    const XpressJobResult& r = received[0];
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.processed, static_cast<int>(records.size()));
    EXPECT_EQ(worker.Progress(), 100);
    EXPECT_EQ(records[1].quantitationRatio, 0.0);  // the caller's records are untouched...
    ApplyXpressResult(r, records);                 // ...until it applies the result
    EXPECT_EQ(records[1].quantitationRatio, 0.5);
    // Once the pass has ended, Start accepts a job again.
    EXPECT_TRUE(worker.Start(job));  // free again
}

// Builds a job from a result set read from test data, runs it on this thread and applies only the
// part of the result marked as processed.
TEST_F(XpressQuantTest, ARatioPassOverALoadedResultSet) {
    zartest::ScopedConfigDir config;
    CSorvexResults set;
    // The set is read with the raw-file path its result files were written with, then pointed at
    // the synthetic run for the pass.
    set.SetRawFilePath("/data/run.raw");  // the run the fixture's files name
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(zartest::DataPath("document/sorvex")));
    ASSERT_GT(set.GetHitCount(), 1);
    set.SetRawFilePath(path_);
    // The job takes the set's raw-file path and a copy of every hit.
    const XpressJob job = MakeRatioPassJob(set, XpressSettings(), nullptr);
    EXPECT_EQ(job.rawFilePath, path_);
    ASSERT_EQ(static_cast<int>(job.hits.size()), set.GetHitCount());

    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    // The static Run works on this thread and reports through cancel and progress.
    XpressJobResult r = CXpressWorker::Run(job, cancel, progress);
    ASSERT_TRUE(r.finished);
    // Give each copy a ratio of its own to see it land in the right record.
    for (SearchHitRecord& hit : r.hits) hit.quantitationRatio = -1.0 / hit.hitNumber().value();
    // Only the first processed hit counts, so the second record must stay at 0.
    r.processed = 1;  // only what was processed is written
    EXPECT_EQ(ApplyXpressResult(r, set), 1);
    EXPECT_EQ(set.FindHit(r.hits[0].hitNumber())->quantitationRatio,
              -1.0 / r.hits[0].hitNumber().value());
    EXPECT_EQ(set.FindHit(r.hits[1].hitNumber())->quantitationRatio, 0.0);
}

// A result is written only into a record whose hit number and spectrum both still match; otherwise
// the record is left as it is.
TEST_F(XpressQuantTest, AResultIsNotWrittenIntoResultsReadAgainMeanwhile) {
    zartest::ScopedConfigDir config;
    CSorvexResults set;
    set.SetRawFilePath("/data/run.raw");
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(zartest::DataPath("document/sorvex")));
    ASSERT_GT(set.GetHitCount(), 1);
    XpressJobResult r;
    r.processed = 2;
    r.hits = {*set.GetHit(0), *set.GetHit(1)};
    for (SearchHitRecord& hit : r.hits) hit.quantitationRatio = -0.25;
    // The second hit's number now names another spectrum.
    r.hits[1].setFileInformation(QStringLiteral(" other.0001.0001.2.out"));
    // The second hit's spectrum name no longer matches, so only the first is written.
    EXPECT_EQ(ApplyXpressResult(r, set), 1);
    EXPECT_EQ(set.FindHit(r.hits[0].hitNumber())->quantitationRatio, -0.25);
    EXPECT_EQ(set.FindHit(r.hits[1].hitNumber())->quantitationRatio, 0.0);
}

// A cancel set after the 40th hit stops the pass there. The result holds the 40 quantified hits
// first, and applying it leaves the other records unchanged.
TEST_F(XpressQuantTest, CancelStopsBeforeTheNextHit) {
    std::vector<SearchHitRecord> records;
    for (int i = 0; i < 100; ++i) {
        // The first four peptides in turn, with the fifth and sixth left out; each record is
        // preset to 0.77.
        records.push_back(HitOf(kPeptides[static_cast<size_t>(i % 4)], i));
        records.back().quantitationRatio = 0.77;
    }
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    XpressJob job;
    job.rawFilePath = path_;
    job.hits = records;
    // Called after each hit with the count processed so far.
    job.onHit = [&](int processed, int) {
        if (processed == 40) cancel.store(true);
    };
    const XpressJobResult r = CXpressWorker::Run(job, cancel, progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.processed, 40);
    // Only the processed hits are applied; the others keep 0.77.
    ApplyXpressResult(r, records);
    // The hits quantified come first in the result; the others keep their ratios.
    std::set<int> quantified;
    // The pass reorders hits by scan, so the quantified records are found by recordIndex rather
    // than by position.
    for (int i = 0; i < r.processed; ++i)
        quantified.insert(r.hits[static_cast<size_t>(i)].recordIndex);
    EXPECT_EQ(quantified.size(), 40u);
    for (const SearchHitRecord& hit : records) {
        // Even the unpaired peptide's ratio changes, from 0.77 to 0.
        if (quantified.count(hit.recordIndex))
            EXPECT_NE(hit.quantitationRatio, 0.77) << hit.recordIndex;
        else
            EXPECT_EQ(hit.quantitationRatio, 0.77) << hit.recordIndex;
    }
}

// Reading a large run is as long as quantifying its hits: a cancel stops the reading itself,
// without a message, and the reading's progress is told while it lasts.
TEST_F(XpressQuantTest, ARatioPassCanBeCancelledWhileItReadsTheRun) {
    // Four hits are enough, since the first run is cancelled while the file is read.
    std::vector<SearchHitRecord> records;
    for (int i = 0; i < 4; ++i) records.push_back(HitOf(kPeptides[static_cast<size_t>(i)], i));
    XpressJob job;
    job.rawFilePath = path_;
    job.hits = records;
    // Cancelled before the pass starts, so reading of the run is interrupted.
    std::atomic<bool> cancel{true};
    std::atomic<int> progress{0};
    std::atomic<bool> reading{false};
    // reading is true while the run is being read and false once reading ends, including when it
    // is cancelled.
    const XpressJobResult stopped = CXpressWorker::Run(job, cancel, progress, &reading);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.finished);
    EXPECT_FALSE(stopped.opened) << "the run was read whole before the cancel was looked at";
    EXPECT_EQ(stopped.processed, 0);
    EXPECT_FALSE(reading.load());
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();

    cancel.store(false);
    // Starts true, so the check below fails if onHit is never called.
    bool readingAtFirstHit = true;
    // At the first hit the run must already be read.
    job.onHit = [&](int processed, int) {
        if (processed == 1) readingAtFirstHit = reading.load();
    };
    const XpressJobResult done = CXpressWorker::Run(job, cancel, progress, &reading);
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.processed, 4);
    // Progress ends at 100 once every hit is done.
    EXPECT_FALSE(readingAtFirstHit);
    EXPECT_EQ(progress.load(), 100);
}

// The pass sorts hits by their first scan, puts hits with no scans first, and writes each ratio
// back by record number.
TEST_F(XpressQuantTest, ARatioPassGoesInTheOrderOfTheScans) {
    std::vector<SearchHitRecord> records;
    // (7 * i) % 4 gives peptides 0, 3, 2, 1, 0, ... so the scans arrive out of order.
    for (int i = 0; i < 12; ++i)
        records.push_back(HitOf(kPeptides[static_cast<size_t>((7 * i) % 4)], i));
    // The last record has no scans and must come first in the result.
    records.back().setFileInformation(u"garbage");  // no scans: first
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    XpressJob job;
    job.rawFilePath = path_;
    job.hits = records;
    const XpressJobResult r = CXpressWorker::Run(job, cancel, progress);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.hits.size(), records.size());
    // Record 11 is the one with the unparsable name.
    EXPECT_EQ(r.hits.front().recordIndex, 11);
    int previous = 0;
    std::set<int> seen;
    // From the second hit on, first scans must not decrease, and no record may appear twice.
    for (size_t i = 1; i < r.hits.size(); ++i) {
        int first = 0, last = 0, charge = 0;
        ASSERT_TRUE(ParseSpectrumScans(r.hits[i].fileInformation, first, last, charge));
        EXPECT_LE(previous, first);
        previous = first;
        seen.insert(r.hits[i].recordIndex);
    }
    EXPECT_EQ(seen.size(), records.size() - 1);
    ApplyXpressResult(r, records);
    // Record 0, peptide 1 at 1 : 1, gets its ratio back even though the pass reordered the hits.
    EXPECT_NEAR(records[0].quantitationRatio, -1.0, 0.02);  // 1 : 1, written by its number
}

// Destroying a worker that is still running cancels it and waits for its thread, so nothing is
// left running after its owner is gone.
TEST_F(XpressQuantTest, AWorkerIsCancelledAndJoinedWhenItsOwnerGoes) {
    MessageReceiver main;
    XpressJob job;
    job.rawFilePath = path_;
    // 2000 hits keep the pass running long enough for the cancel to find it busy.
    for (int i = 0; i < 2000; ++i) job.hits.push_back(HitOf(kPeptides[0], i));
    job.target = &main;
    {
        CXpressWorker worker;
        ASSERT_TRUE(worker.Start(job));
        // The block closes right after the cancel, so the destructor does the joining.
        worker.Cancel();
    }  // joins here
    // Delivers anything the worker posted to main while main still exists.
    QCoreApplication::sendPostedEvents();
    // The test passes by returning without hanging or crashing.
    SUCCEED();
}

// A run the pass cannot read comes back as a status for the window, the reader's reason first:
// the worker shows nothing and waits for no answer.
TEST_F(XpressQuantTest, ARunThatCannotBeReadIsToldByTheWindowNotTheWorker) {
    // A copy of the run holding only the first half of its bytes, which the reader must refuse.
    const QString cut = dir_->filePath("cut.mzML");
    QFile whole(path_);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // whole.size() / 2 bytes, cut mid-file.
    part.write(whole.read(whole.size() / 2));
    part.close();
    // Both a missing run and a cut one must fail in the same way.
    for (const QString& run : {dir_->filePath("missing.mzML"), cut}) {
        XpressJob job;
        job.rawFilePath = run;
        job.hits = AllHits();
        std::atomic<bool> cancel{false};
        std::atomic<int> progress{0};
        // Runs on this thread; the outcome is checked only through the result's status.
        const XpressJobResult result = CXpressWorker::Run(job, cancel, progress);
        EXPECT_FALSE(result.opened) << run.toStdString();
        EXPECT_FALSE(result.cancelled);
        EXPECT_FALSE(result.status.ok());
        EXPECT_TRUE(result.status.text.contains(QFileInfo(run).fileName()))
            << result.status.text.toStdString();
        EXPECT_FALSE(result.status.text.contains("newer revision"))
            << qPrintable(result.status.text);
    }
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
}
