/*
 * Tests for VRawfile, a reader of mzML, mzXML and MGF runs, using fixture files and runs written
 * on the fly by WriteRunFile. Each test opens a run, from a path or from bytes and with or without
 * RawOpenOptions, then queries scans, times, filters, spectra, averages or chromatograms. Results
 * are checked against hand-computed numbers or against a second reader opened another way. The
 * reader's counters (spectraReadFromDisk, chromatogramsComputed, peaksInMemory, readersAtOpen) let
 * tests check how much work was done as well as the result. Some tests change the process's CPU
 * affinity or read /proc/self/io, so they rely on Linux interfaces.
 */
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"

#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <tuple>

#include <gtest/gtest.h>

#include <sched.h>

using namespace zar;

namespace {

// Builds the path under the rawfile data folder the same way on every call, because tests compare
// fileName() after an open against a fresh call of this helper.
QString Fixture(const char* name) {
    return zartest::DataPath(QStringLiteral("rawfile/") + name);
}

// The fixture run (make_fixtures.py): six scans, MS1 MS2 MS3 MS1 MS2 MS1, at 0.5 0.6 0.7 1.0
// 1.1 1.5 minutes.
void OpenOrFail(VRawfile& raw, const char* name) {
    // An ASSERT in a void helper only leaves the helper, so the calling test goes on after a
    // failed open; the streamed lastError shows why the open failed.
    ASSERT_TRUE(raw.open(Fixture(name))) << raw.lastError().toStdString();
}

// Keeps only (time, intensity) of each point so a whole trace can be compared in one EXPECT_EQ;
// scan positions and base peak masses are dropped here, unlike in Exactly.
std::vector<std::pair<double, double>> Points(const CVXChro& trace) {
    std::vector<std::pair<double, double>> points;
    for (const CVXDataPeak& p : trace.points) points.emplace_back(p.dPosition, p.dIntensity);
    return points;
}

// The same mzML run without its index, as many converters write runs: the bare <mzML> element.
QByteArray WithoutIndex(const QByteArray& indexed) {
    // Keeps the bytes from the first "<mzML" through the end of the first "</mzML>" and puts a new
    // XML declaration in front, so the wrapper and its index list are gone.
    const qsizetype start = indexed.indexOf("<mzML");
    const QByteArray end = "</mzML>";
    const qsizetype stop = indexed.indexOf(end);
    // A missing tag gives an empty array; the damage cases check for an empty array before they
    // write, so a helper that found nothing cannot pass unseen.
    if (start < 0 || stop < 0) return {};
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" +
           indexed.mid(start, stop + end.size() - start) + '\n';
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    // True only if the open succeeds, every byte is written and the flush succeeds; the file is
    // closed when out leaves scope.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

// Spectrum `index` of a run of a few peaks each, MS1 and MS2 in turn.
RunSpectrum SmallSpectrum(int index) {
    RunSpectrum s;
    s.scanNumber = index + 1;
    // Every third index is MS1: index 0 gives scan 1 as MS1 at time 0, indices 1 and 2 give MS2
    // scans 2 and 3, and index 3 is MS1 again.
    s.msLevel = index % 3 == 0 ? 1 : 2;
    s.retentionTime = index * 0.01;
    // The precursor m/z wraps every 400 spectra: index 2 gives 502.0 and index 402 also gives
    // 502.0.
    if (s.msLevel == 2) s.precursors = {{500.0 + index % 400, 2, "cid", 35.0}};
    for (int k = 0; k < 20; ++k) {
        // Twenty peaks 41.5 apart, shifted by index % 7, so neighbouring spectra differ slightly
        // in m/z; e.g. index 1 starts at 201.0 and ends at 989.5.
        s.mz.push_back(200.0 + k * 41.5 + index % 7);
        // The intensities stay between 100 and 196, so no peak is zero and the totals depend on
        // every peak.
        s.intensity.push_back(100.0 + (index * 7 + k * 13) % 97);
    }
    return s;
}

// Each case gives the spectrum count, the first and last scan numbers, and the first and last
// retention times in minutes that the open must report.
TEST(VRawfileTest, OpensEveryFormatWithScansAndTimes) {
    struct Case {
        const char* file;
        int count;
        int first;
        int last;
        double start;
        double end;
    };
    const Case cases[] = {
        {"run_filters.mzML", 6, 1, 6, 0.5, 1.5},
        {"run_composed.mzML", 6, 1, 6, 0.5, 1.5},
        {"run.mzXML", 6, 1, 6, 0.5, 1.5},
        {"run.mgf", 2, 1, 2, 0.6, 1.1},  // MGF has no scan numbers: index + 1
    };
    for (const Case& c : cases) {
        VRawfile raw;
        OpenOrFail(raw, c.file);
        EXPECT_TRUE(raw.isOpen());
        EXPECT_EQ(raw.fileName(), Fixture(c.file));
        // A finished file is never acquiring, so isAcquiring is expected to be 0 for every format.
        EXPECT_EQ(raw.isAcquiring(), 0);
        // Only controller type 0 (the mass spectrometer) has a controller; type 3 has none, and
        // number 1 is the one to select.
        EXPECT_EQ(raw.controllerCount(0), 1) << c.file;
        EXPECT_EQ(raw.controllerCount(3), 0) << c.file;
        EXPECT_TRUE(raw.setCurrentController(0, 1)) << c.file;
        EXPECT_EQ(raw.numSpectra(), c.count) << c.file;
        EXPECT_EQ(raw.firstScan(), c.first) << c.file;
        EXPECT_EQ(raw.lastScan(), c.last) << c.file;
        EXPECT_DOUBLE_EQ(raw.startTime(), c.start) << c.file;
        EXPECT_DOUBLE_EQ(raw.endTime(), c.end) << c.file;
    }
}

// Filters written in the file come back as written; other runs get a filter built from the scan,
// with "+ c", a space after '[', and masses to two decimals. MGF gives only the precursor and no
// mass range.
TEST(VRawfileTest, FilterTextsAreTheFilesOwnOrComposed) {
    struct Case {
        const char* file;
        int scan;
        const char* filter;
    };
    const Case cases[] = {
        {"run_filters.mzML", 1, "FTMS + c NSI Full ms [400.00-2000.00]"},
        {"run_filters.mzML", 2, "ITMS + c NSI d Full ms2 445.35@cid35.00 [110.00-905.00]"},
        {"run_filters.mzML", 3,
         "ITMS + c NSI d Full ms3 445.35@cid35.00 300.20@cid35.00 [80.00-610.00]"},
        {"run_composed.mzML", 1, "+ c NSI Full ms [ 400.00-2000.00]"},
        {"run_composed.mzML", 2, "+ c NSI Full ms2 445.35@cid35.00 [ 110.00-905.00]"},
        {"run_composed.mzML", 3,
         "+ c NSI Full ms3 445.35@cid35.00 300.20@cid35.00 [ 80.00-610.00]"},
        {"run_composed.mzML", 5, "+ c NSI Full ms2 600.30@hcd28.00 [ 150.00-1210.00]"},
        {"run.mzXML", 2, "+ c NSI Full ms2 445.35@cid35.00 [ 110.00-905.00]"},
        {"run.mzXML", 4, "+ c NSI Full ms [ 400.00-2000.00]"},
        {"run.mgf", 1, "+ c Full ms2 445.35"},
        {"run.mgf", 2, "+ c Full ms2 600.30"},
    };
    for (const Case& c : cases) {
        VRawfile raw;
        OpenOrFail(raw, c.file);
        QString filter;
        ASSERT_TRUE(raw.filterForScan(c.scan, filter)) << c.file << " " << c.scan;
        EXPECT_EQ(filter.toStdString(), c.filter) << c.file << " " << c.scan;
        // Every filter text reads as a scan filter.
        CVX_FilterStruct check(9, 2, 2);
        EXPECT_TRUE(check.FilterInRng(filter)) << filter.toStdString();
    }
}

TEST(VRawfileTest, ComposedMSnFiltersCarryThePrecursorAfterTheOrder) {
    // Readers of MSn lists take the precursor four characters after "ms2".
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    QString filter;
    ASSERT_TRUE(raw.filterForScan(2, filter));
    // "ms2" is three characters and is followed by one space, so at + 4 is the first digit of the
    // precursor; LeadingDouble must stop at '@' to give 445.35.
    const int at = filter.indexOf("ms2");
    ASSERT_GE(at, 0);
    EXPECT_DOUBLE_EQ(LeadingDouble(filter.mid(at + 4)), 445.35);
}

TEST(VRawfileTest, ListsEachFilterTextOnceInOrder) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // Scans 4 and 6 repeat scan 1's filter, so the six scans give four texts, listed in order of
    // first appearance; the hcd one from scan 5 comes last.
    EXPECT_EQ(raw.filters(),
              (QStringList{"+ c NSI Full ms [ 400.00-2000.00]",
                           "+ c NSI Full ms2 445.35@cid35.00 [ 110.00-905.00]",
                           "+ c NSI Full ms3 445.35@cid35.00 300.20@cid35.00 [ 80.00-610.00]",
                           "+ c NSI Full ms2 600.30@hcd28.00 [ 150.00-1210.00]"}));
}

TEST(VRawfileTest, ConvertsBetweenTimesAndScans) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // Times map to the nearest scan, clamped at both ends: 1.2 lies 0.1 from scan 5 (1.1) and 0.2
    // from scan 4 (1.0), and 1.3 lies halfway between 1.1 and 1.5, so it goes to scan 5.
    const std::pair<double, int> toScan[] = {
        {-1.0, 1}, {0.0, 1}, {0.5, 1}, {0.55, 1},  // halfway: the earlier scan
        {0.56, 2}, {0.7, 3}, {1.2, 5}, {1.3, 5},  {1.31, 6}, {99.0, 6},
    };
    for (const auto& [time, expected] : toScan) {
        int scan = 0;
        ASSERT_TRUE(raw.retentionTimeToScan(time, scan));
        EXPECT_EQ(scan, expected) << time;
    }
    const std::pair<int, double> toTime[] = {{1, 0.5}, {2, 0.6}, {3, 0.7}, {6, 1.5}};
    for (const auto& [scan, expected] : toTime) {
        double time = 0.0;
        ASSERT_TRUE(raw.scanToRetentionTime(scan, time));
        EXPECT_DOUBLE_EQ(time, expected) << scan;
    }
    // A failed lookup must leave the output as it was; the -5.0 sentinel shows that neither call
    // wrote to time, and scan 0 is refused like scan 7.
    double time = -5.0;
    EXPECT_FALSE(raw.scanToRetentionTime(0, time));
    EXPECT_FALSE(raw.scanToRetentionTime(7, time));
    EXPECT_EQ(time, -5.0);
    // The message names the run's first and last scans, so a caller can tell what range is valid.
    EXPECT_EQ(raw.lastError(), "Scan 7 is not in the run (scans 1 to 6).");
}

// gaps.mzML holds scans 10, 20 and 35: the count is 3 while the range spans 26 numbers, and scan
// 11 inside that range is refused.
TEST(VRawfileTest, KeepsScanNumbersWithGaps) {
    VRawfile raw;
    OpenOrFail(raw, "gaps.mzML");
    EXPECT_EQ(raw.numSpectra(), 3);
    EXPECT_EQ(raw.firstScan(), 10);
    EXPECT_EQ(raw.lastScan(), 35);
    double time = 0.0;
    EXPECT_TRUE(raw.scanToRetentionTime(20, time));
    EXPECT_DOUBLE_EQ(time, 0.6);
    EXPECT_FALSE(raw.scanToRetentionTime(11, time));
    int scan = 0;
    ASSERT_TRUE(raw.retentionTimeToScan(0.7, scan));
    EXPECT_EQ(scan, 35);
    // hasMSMS includes its last scan: 11-19 holds no scan of the run and is still a successful
    // query, while 11-20 reaches scan 20 and reports MS/MS.
    bool msms = false;
    ASSERT_TRUE(raw.hasMSMS(11, 19, msms));
    EXPECT_FALSE(msms);
    ASSERT_TRUE(raw.hasMSMS(11, 20, msms));
    EXPECT_TRUE(msms);
}

TEST(VRawfileTest, ReadsSpectraAndHeaders) {
    VRawfile raw;
    OpenOrFail(raw, "run_filters.mzML");
    std::vector<CVXDataPeak> peaks;
    RawScanHeader header;
    // Peaks and header come from one call; the header pointer is optional, as the later
    // spectrum(9, peaks) call shows.
    ASSERT_TRUE(raw.spectrum(2, peaks, &header));
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_DOUBLE_EQ(peaks[0].dPosition, 200.10);
    EXPECT_DOUBLE_EQ(peaks[1].dIntensity, 300.0);
    // Each peak carries its scan number in nScanPosition, so peaks from several scans can still be
    // told apart after they are merged.
    EXPECT_EQ(peaks[2].nScanPosition, 2);
    EXPECT_EQ(header.scanNumber, 2);
    EXPECT_EQ(header.isCentroid, 1);
    EXPECT_DOUBLE_EQ(header.retentionTime, 0.6);
    EXPECT_DOUBLE_EQ(header.lowMass, 110.0);
    EXPECT_DOUBLE_EQ(header.highMass, 905.0);
    // The header TIC is the sum of the three peak intensities, and the base peak is the tallest of
    // them: 300.20 at 300.
    EXPECT_DOUBLE_EQ(header.totalIonCurrent, 450.0);
    EXPECT_DOUBLE_EQ(header.basePeakMass, 300.20);
    EXPECT_DOUBLE_EQ(header.basePeakIntensity, 300.0);
    EXPECT_EQ(header.peakCount, 3);
    EXPECT_EQ(header.msLevel, 2);
    EXPECT_DOUBLE_EQ(header.precursorMass, 445.35);
    EXPECT_EQ(header.precursorCharge, 2);

    RawScanHeader header3;
    ASSERT_TRUE(raw.scanHeader(3, header3));
    EXPECT_EQ(header3.msLevel, 3);
    // A failed read leaves the vector as the previous successful call filled it, which is why size
    // 3 is expected after asking for the absent scan 9.
    EXPECT_FALSE(raw.spectrum(9, peaks));
    EXPECT_EQ(peaks.size(), 3u);  // untouched on failure

    // The run-wide mass range is the lowest low and the highest high over all scans: 80 from the
    // MS3 window [80-610] and 2000 from the MS1 window [400-2000].
    EXPECT_DOUBLE_EQ(raw.lowMass(), 80.0);
    EXPECT_DOUBLE_EQ(raw.highMass(), 2000.0);
    // The run's TIC is the sum of the six scan TICs listed in the same order as the scans, 5790 in
    // all.
    EXPECT_DOUBLE_EQ(raw.totalIonCurrent(), 1700 + 450 + 60 + 2100 + 80 + 1400);
}

// spectrumAtTime first keeps the scans that pass the filter and then takes the one nearest in
// time. A null filter passes every scan.
TEST(VRawfileTest, SpectrumAtATimeTakesTheNearestScanThatPassesTheFilter) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    struct Case {
        double time;
        const char* filter;
        int scan;
    };
    // "ms" passes only the MS1 scans 1, 4 and 6 (0.5, 1.0, 1.5): 0.76 is nearer 1.0 than 0.5, so
    // it gives scan 4. "ms2 445.35" passes only scan 2, even at 1.0 where scan 5 is nearer.
    const Case cases[] = {
        {0.6, "", 2},    {0.6, "ms", 1},  {0.75, "ms", 1},  // halfway: the earlier
        {0.76, "ms", 4}, {1.0, "ms2", 5}, {0.0, "ms3", 3}, {1.0, "ms2 445.35", 2},
    };
    for (const Case& c : cases) {
        CVXFilter filter;
        // FilterString must accept every text, including the empty one, before the filter is used.
        ASSERT_TRUE(filter.FilterString(c.filter));
        std::vector<CVXDataPeak> peaks;
        RawScanHeader header;
        ASSERT_TRUE(raw.spectrumAtTime(c.time, &filter, peaks, &header)) << c.filter;
        EXPECT_EQ(header.scanNumber, c.scan) << c.time << " " << c.filter;
        ASSERT_FALSE(peaks.empty());
        EXPECT_EQ(peaks.front().nScanPosition, c.scan);
    }
    std::vector<CVXDataPeak> peaks;
    ASSERT_TRUE(raw.spectrumAtTime(1.45, nullptr, peaks));
    EXPECT_EQ(peaks.front().nScanPosition, 6);
    CVXFilter negative;
    ASSERT_TRUE(negative.FilterString("- Full ms"));
    // "- Full ms" asks for negative polarity and no scan of this run passes it, so the call fails
    // and the filter text is quoted in the error.
    EXPECT_FALSE(raw.spectrumAtTime(1.0, &negative, peaks));
    EXPECT_EQ(raw.lastError(), "No scan of the run passes the filter \"- Full ms\".");
}

// The nearest scan that passes, ties to the earlier in time (and among scans of one time to the
// one stored first), whatever the run: scans of one time in threes, some out of order, levels in
// turn, times before, between, on and after the scans, against a look at every scan.
TEST(VRawfileTest, SpectrumAtATimeIsTheNearestPassingScanOfAll) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ties.mzML"));
    // The lambda is called twice per index, once by the writer and once to build the expected
    // list, so it must give the same spectrum for the same index.
    const auto make = [](int index) {
        RunSpectrum s = SmallSpectrum(index);
        // (index * 7) % 5 runs through 0, 2, 4, 1, 3, and % 3 turns that into 0, 2, 1, 1, 0, so
        // levels 1, 3, 2, 2, 1 repeat every five indices and all three levels occur.
        s.msLevel = 1 + (index * 7) % 5 % 3;
        // SmallSpectrum's own precursor is cleared so that only the level chosen here decides the
        // precursors; an MS3 scan gets a second precursor.
        s.precursors.clear();
        if (s.msLevel >= 2) s.precursors = {{500.0 + index, 2, "cid", 35.0}};
        if (s.msLevel == 3) s.precursors.push_back({300.0 + index, 1, "cid", 35.0});
        // Indices come in threes sharing a time, 0.02 min apart; every index divisible by 17 is
        // 0.005 later. Index 51, at 0.345, is stored before 52 and 53 at 0.34, so the stored order
        // is not the time order.
        s.retentionTime = (index / 3) * 0.02 + (index % 17 == 0 ? 0.005 : 0.0);
        return s;
    };
    QString error;
    ASSERT_TRUE(WriteRunFile(path, 240, make, error)) << error.toStdString();
    VRawfile raw;
    ASSERT_TRUE(raw.open(path)) << raw.lastError().toStdString();
    std::vector<RunSpectrum> byTime;
    for (int i = 0; i < 240; ++i) byTime.push_back(make(i));
    // stable_sort keeps storage order among scans with equal times, so the first scan the
    // brute-force search meets at a tie is the one stored first.
    std::stable_sort(byTime.begin(), byTime.end(), [](const RunSpectrum& a, const RunSpectrum& b) {
        return a.retentionTime < b.retentionTime;
    });
    for (const char* text : {"", "ms", "ms2", "ms3"}) {
        CVXFilter filter;
        ASSERT_TRUE(filter.FilterString(text));
        // The steps start before the first scan (0) and end after the last (1.585, index 238), and
        // a step of 0.0013 does not match the 0.02 grid, so times fall before, between and near
        // the scans.
        for (double time = -0.1; time < 1.8; time += 0.0013) {
            int expected = 0;
            double nearest = 0.0;
            for (const RunSpectrum& s : byTime) {
                // An empty text passes every level; otherwise the third character gives the level
                // ('2' gives 2), and "ms" has '\0' there, so it means level 1. Precursors are not
                // compared, matching filters that name none.
                if (*text && s.msLevel != (text[2] ? text[2] - '0' : 1)) continue;
                const double distance = std::fabs(s.retentionTime - time);
                // A scan replaces the best one only when it is nearer by more than 1e-9, so at
                // equal distance the earlier time wins, and at equal time the earlier stored scan
                // wins.
                if (expected == 0 || distance < nearest - 1e-9) {
                    expected = s.scanNumber;
                    nearest = distance;
                }
            }
            std::vector<CVXDataPeak> peaks;
            RawScanHeader header;
            ASSERT_TRUE(raw.spectrumAtTime(time, &filter, peaks, &header));
            EXPECT_EQ(header.scanNumber, expected) << text << " at " << time;
        }
    }
}

TEST(VRawfileTest, AveragesTheSpectraOfSeveralScans) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    std::vector<CVXDataPeak> peaks;
    RawAverageInfo info;
    // The scans are listed out of order: the info still reports the lowest and highest scans and
    // their times, and three scans were averaged.
    ASSERT_TRUE(raw.averageSpectrum({4, 1, 6}, peaks, &info));
    EXPECT_EQ(info.firstScan, 1);
    EXPECT_EQ(info.lastScan, 6);
    EXPECT_DOUBLE_EQ(info.firstTime, 0.5);
    EXPECT_DOUBLE_EQ(info.lastTime, 1.5);
    EXPECT_EQ(info.scansAveraged, 3);
    // 445.35 (1000, 2000) merge; 445.36 is 0.01 away and stays apart.
    const std::vector<std::pair<double, double>> expected = {
        {445.35, 1000.0}, {445.36, 500.0 / 3}, {600.30, 200.0}, {800.0, 200.0 / 3}, {900.0, 300.0}};
    ASSERT_EQ(peaks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(peaks[i].dPosition, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(peaks[i].dIntensity, expected[i].second, 1e-9) << i;
    }
    // An empty list and a list with an absent scan both fail, and the peaks from the previous call
    // stay in the vector.
    EXPECT_FALSE(raw.averageSpectrum({}, peaks));
    EXPECT_FALSE(raw.averageSpectrum({1, 7}, peaks));
    EXPECT_EQ(peaks.size(), expected.size());
}

TEST(VRawfileTest, ComputesSeveralChromatogramsAtOnce) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // Six requests of four trace types are computed in one call; an empty filter passes every
    // scan, and an empty range list fits TIC and base peak traces.
    std::vector<RawChroRequest> requests(6);
    requests[0] = {kVXTICTrace, "", {}};
    requests[1] = {kVXTICTrace, "+ Full ms", {}};
    requests[2] = {kVXMassRangeTrace, "ms", {{445.0, 446.0}, {899.5, 900.5}}};
    requests[3] = {kVXBasePeakTrace, "ms", {{400.0, 700.0}}};
    requests[4] = {kVXBasePeakTrace, "ms2", {}};
    // A neutral fragment trace reads, in each passing scan, the intensity at precursor m/z minus
    // the given mass; both ends of the pair are the same mass.
    requests[5] = {kVXNeutralFragmentTrace, "ms2", {{18.01, 18.01}}};
    std::vector<CVXChro> traces;
    // Start and end times of 0.0 and 0.0 give the whole run, as the six points of the TIC show; a
    // real range is given further on.
    ASSERT_TRUE(raw.chromatograms(requests, 0.0, 0.0, traces)) << raw.lastError().toStdString();
    ASSERT_EQ(traces.size(), 6u);

    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Points(traces[0]),
              (P{{0.5, 1700}, {0.6, 450}, {0.7, 60}, {1.0, 2100}, {1.1, 80}, {1.5, 1400}}));
    EXPECT_EQ(Points(traces[1]), (P{{0.5, 1700}, {1.0, 2100}, {1.5, 1400}}));
    // Two mass ranges add up in each scan: in scan 6 the peaks at 445.36 (500) and 900 (900) give
    // 1400.
    EXPECT_EQ(Points(traces[2]), (P{{0.5, 1000}, {1.0, 2000}, {1.5, 1400}}));
    // The base peak trace looks only inside 400-700, so scan 6 gives 500 from 445.36 and not its
    // whole-scan base peak.
    EXPECT_EQ(Points(traces[3]), (P{{0.5, 1000}, {1.0, 2000}, {1.5, 500}}));
    EXPECT_EQ(Points(traces[4]), (P{{0.6, 300}, {1.1, 70}}));
    EXPECT_EQ(Points(traces[5]), (P{{0.6, 50}, {1.1, 70}}));  // 445.35 - 18.01, 600.30 - 18.01

    // fBasePeakMass is a float, hence EXPECT_FLOAT_EQ; it is the m/z of the base peak inside the
    // range and lets 445.36 be told apart from 445.35.
    EXPECT_FLOAT_EQ(traces[3].points[2].fBasePeakMass, 445.36f);
    // In the MS1-only TIC the second point comes from scan 4, because scans 2 and 3 did not pass
    // the filter.
    EXPECT_EQ(traces[1].points[1].nScanPosition, 4);
    EXPECT_EQ(traces[0].traceType, kVXTICTrace);
    EXPECT_EQ(traces[2].massRanges.size(), 2u);
    EXPECT_DOUBLE_EQ(traces[0].dataTimeStart, 0.5);
    EXPECT_DOUBLE_EQ(traces[0].dataTimeEnd, 1.5);
    // The trace records its time span and its highest intensity, 2100 at 1.0 min.
    EXPECT_DOUBLE_EQ(traces[0].dataIntensityHigh, 2100.0);

    // A time range keeps the scans inside it.
    ASSERT_TRUE(raw.chromatograms({requests[0]}, 0.55, 1.05, traces));
    EXPECT_EQ(Points(traces[0]), (P{{0.6, 450}, {0.7, 60}, {1.0, 2100}}));
}

TEST(VRawfileTest, ChromatogramsAreComputedOncePerFileAndReadPeaksOnce) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // The open reads each of the six spectra once to build the scan table, but does not keep the
    // peaks.
    EXPECT_FALSE(raw.peaksInMemory());  // opening keeps only the scan table
    const long long readsAfterOpen = raw.spectraReadFromDisk();
    EXPECT_EQ(readsAfterOpen, 6);

    std::vector<CVXChro> first;
    std::vector<CVXChro> second;
    const std::vector<RawChroRequest> tic = {{kVXTICTrace, "", {}}};
    // A TIC comes from the per-scan totals in the scan table, so it reads nothing from disk;
    // asking again gives the cached trace, and the computed count stays at 1.
    ASSERT_TRUE(raw.chromatograms(tic, 0, 0, first));
    EXPECT_EQ(raw.chromatogramsComputed(), 1);
    ASSERT_TRUE(raw.chromatograms(tic, 0, 0, second));
    EXPECT_EQ(raw.chromatogramsComputed(), 1);
    EXPECT_EQ(Points(first[0]), Points(second[0]));
    EXPECT_EQ(raw.spectraReadFromDisk(), readsAfterOpen);
    EXPECT_FALSE(raw.peaksInMemory());

    // The first mass range reads every scan's peaks once; further ones come from memory.
    ASSERT_TRUE(raw.chromatograms({{kVXMassRangeTrace, "", {{300.0, 301.0}}}}, 0, 0, second));
    EXPECT_EQ(raw.chromatogramsComputed(), 2);
    EXPECT_TRUE(raw.peaksInMemory());
    // Filling the cache reads each spectrum a second time, 12 reads in all; the next mass range,
    // with a different filter, is computed from memory without any read.
    EXPECT_EQ(raw.spectraReadFromDisk(), 2 * readsAfterOpen);
    ASSERT_TRUE(raw.chromatograms({{kVXMassRangeTrace, "ms", {{445.0, 446.0}}}}, 0, 0, second));
    EXPECT_EQ(raw.chromatogramsComputed(), 3);
    EXPECT_EQ(raw.spectraReadFromDisk(), 2 * readsAfterOpen);
    EXPECT_EQ(Points(second[0]),
              (std::vector<std::pair<double, double>>{{0.5, 1000}, {1.0, 2000}, {1.5, 500}}));

    // Reopening starts a new cache.
    OpenOrFail(raw, "run_composed.mzML");
    ASSERT_TRUE(raw.chromatograms(tic, 0, 0, second));
    EXPECT_EQ(raw.chromatogramsComputed(), 1);
}

// Every point of a trace, to the last bit.
std::vector<std::tuple<double, double, float, int>> Exactly(const CVXChro& trace) {
    std::vector<std::tuple<double, double, float, int>> points;
    for (const CVXDataPeak& p : trace.points)
        points.emplace_back(p.dPosition, p.dIntensity, p.fBasePeakMass, p.nScanPosition);
    return points;
}

// Traces of peaks named at the open are made as it reads the peaks: they need no second pass
// over the file and no peak cache, and they are those the peak cache makes, filters and time
// ranges included, in a short run and in one read in parts.
TEST(VRawfileTest, TracesNamedAtTheOpenNeedNoSecondPass) {
    QTemporaryDir folder;
    const QString longRun = folder.filePath(QStringLiteral("long.mzML"));
    QString error;
    // 900 spectra make a run long enough to be read in parts, while the fixture is short enough to
    // be read in one pass; both kinds of reading are checked.
    ASSERT_TRUE(WriteRunFile(longRun, 900, SmallSpectrum, error)) << error.toStdString();
    const std::vector<RawChroRequest> named = {
        {kVXTICTrace, "", {}},
        {kVXMassRangeTrace, "", {{445.0, 446.0}, {899.5, 900.5}}},
        {kVXMassRangeTrace, "", {{240.0, 260.0}, {400.0, 700.0}}},
        {kVXBasePeakTrace, "", {{400.0, 700.0}}},
        {kVXNeutralFragmentTrace, "", {{18.01, 18.01}}},
    };
    for (const QString& path : {Fixture("run_composed.mzML"), longRun}) {
        VRawfile cached;
        ASSERT_TRUE(cached.open(path)) << cached.lastError().toStdString();
        RawOpenOptions options;
        // The traces are named in the options before the open; the second reader, opened plainly,
        // makes the same traces later from its peak cache.
        options.traces = named;
        VRawfile atOpen;
        ASSERT_TRUE(atOpen.open(path, options)) << atOpen.lastError().toStdString();
        const long long readsAfterOpen = atOpen.spectraReadFromDisk();
        // One read per spectrum during the open: making the named traces adds no second read of
        // any spectrum.
        EXPECT_EQ(readsAfterOpen, atOpen.numSpectra());
        for (const char* filter : {"", "ms", "ms2"}) {
            for (const auto& [start, end] : {std::pair{0.0, 0.0}, std::pair{0.55, 1.05}}) {
                std::vector<RawChroRequest> requests = named;
                // Only the filter changes, so each trace is a named one narrowed to some scans;
                // these too must come out without reading the file again and equal to the cached
                // reader's.
                for (RawChroRequest& r : requests) r.filter = QLatin1String(filter);
                std::vector<CVXChro> fromOpen;
                std::vector<CVXChro> fromCache;
                ASSERT_TRUE(atOpen.chromatograms(requests, start, end, fromOpen));
                ASSERT_TRUE(cached.chromatograms(requests, start, end, fromCache));
                for (std::size_t t = 0; t < requests.size(); ++t)
                    EXPECT_EQ(Exactly(fromOpen[t]), Exactly(fromCache[t])) << t << " " << filter;
            }
        }
        EXPECT_EQ(atOpen.spectraReadFromDisk(), readsAfterOpen) << "no second pass";
        EXPECT_FALSE(atOpen.peaksInMemory());
        EXPECT_TRUE(cached.peaksInMemory());

        // A trace not named reads the peaks as before.
        std::vector<CVXChro> other;
        ASSERT_TRUE(atOpen.chromatograms({{kVXMassRangeTrace, "", {{600.0, 610.0}}}}, 0, 0, other));
        EXPECT_TRUE(atOpen.peaksInMemory());
        // A mass range that was not named needs the peaks, so the reader fills its cache as a
        // plain reader does, reading every spectrum a second time.
        EXPECT_EQ(atOpen.spectraReadFromDisk(), 2 * readsAfterOpen);
    }
}

// The traces named at the open are made by the thread that opens the run (the window's thread
// only takes them): asked for over the whole run, they are computed no more, the first ask
// takes them as made and later asks get the same from the cache.
TEST(VRawfileTest, TracesNamedAtTheOpenAreMadeByTheOpeningThread) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("run.mzML"));
    QString error;
    ASSERT_TRUE(WriteRunFile(path, 600, SmallSpectrum, error)) << error.toStdString();
    const std::vector<RawChroRequest> named = {
        {kVXTICTrace, "", {}},
        {kVXBasePeakTrace, "", {}},
        {kVXMassRangeTrace, "ms", {{445.0, 446.0}}},
    };
    RawOpenOptions options;
    options.traces = named;
    VRawfile atOpen;
    ASSERT_TRUE(atOpen.open(path, options)) << atOpen.lastError().toStdString();
    // The named traces are already counted as computed when open returns, one per named request,
    // three in all.
    const long long computedAtOpen = atOpen.chromatogramsComputed();
    EXPECT_EQ(computedAtOpen, static_cast<long long>(named.size()));
    VRawfile plain;
    ASSERT_TRUE(plain.open(path)) << plain.lastError().toStdString();
    std::vector<CVXChro> expected;
    ASSERT_TRUE(plain.chromatograms(named, 0.0, 0.0, expected));
    // Two asks: the first takes the traces made at open, the second gets them from the cache, and
    // both must equal what the plain reader computes.
    for (int ask = 0; ask < 2; ++ask) {
        std::vector<CVXChro> traces;
        ASSERT_TRUE(atOpen.chromatograms(named, 0.0, 0.0, traces));
        ASSERT_EQ(traces.size(), expected.size());
        for (std::size_t t = 0; t < traces.size(); ++t) {
            EXPECT_FALSE(traces[t].points.empty()) << t;
            EXPECT_EQ(Exactly(traces[t]), Exactly(expected[t])) << "ask " << ask << " trace " << t;
        }
    }
    EXPECT_EQ(atOpen.chromatogramsComputed(), computedAtOpen) << "none computed again";
    // A part of the run is another trace, computed when asked for.
    std::vector<CVXChro> part;
    // Only a request over the whole run reuses the named traces; 0.2-0.4 is a new trace and adds
    // one to the count.
    ASSERT_TRUE(atOpen.chromatograms({named[0]}, 0.2, 0.4, part));
    EXPECT_EQ(atOpen.chromatogramsComputed(), computedAtOpen + 1);
    // Closed, the reader opens again as new.
    atOpen.close();
    EXPECT_FALSE(atOpen.isOpen());
    // close() drops the traces made at open, and an open without options starts the count at zero.
    ASSERT_TRUE(atOpen.open(path)) << atOpen.lastError().toStdString();
    EXPECT_EQ(atOpen.chromatogramsComputed(), 0);
}

// An open tells how far it has read and stops when asked to, leaving nothing open.
TEST(VRawfileTest, AnOpenTellsItsProgressAndCanBeCancelled) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.mzML"));
    QString error;
    // 2000 spectra make the open last long enough for several progress reports and for a cancel in
    // the middle.
    ASSERT_TRUE(WriteRunFile(path, 2000, SmallSpectrum, error)) << error.toStdString();

    std::mutex lock;
    std::vector<int> told;
    RawOpenOptions options;
    // The list is guarded by a mutex so it stays consistent if the reader reports from more than
    // one thread.
    options.progress = [&](int percent) {
        std::lock_guard<std::mutex> guard(lock);
        told.push_back(percent);
    };
    VRawfile raw;
    ASSERT_TRUE(raw.open(path, options)) << raw.lastError().toStdString();
    ASSERT_FALSE(told.empty());
    // The reports must rise, must never repeat a percentage, and must end at 100.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()) << "each share once";
    EXPECT_EQ(told.back(), 100);

    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    // The flag is set from inside the progress report once 30 percent is reached, so the open is
    // stopped partway through the file.
    options.progress = [&cancel](int percent) {
        if (percent >= 30) cancel = true;
    };
    EXPECT_FALSE(raw.open(path, options));
    EXPECT_EQ(raw.lastError(), QStringLiteral("The opening of \"%1\" was cancelled.").arg(path));
    // A cancelled open closes the reader and leaves no spectra behind.
    EXPECT_FALSE(raw.isOpen());
    EXPECT_EQ(raw.numSpectra(), 0);

    // Cancelled before it starts, and a short run read in one pass.
    options.progress = nullptr;
    // With the flag still set and no progress callback, both the long run and the short fixture
    // fail, so the flag is checked even when a run is read in one pass; cleared, the same open
    // succeeds.
    EXPECT_FALSE(raw.open(path, options));
    EXPECT_FALSE(raw.open(Fixture("run_composed.mzML"), options));
    EXPECT_FALSE(raw.isOpen());
    cancel = false;
    EXPECT_TRUE(raw.open(path, options));
}

TEST(VRawfileTest, WithoutRoomForPeaksMassRangesAreReadFromTheFile) {
    VRawfile raw;
    // The limit is set before the open. Later in this file a limit of peaks * 2 * sizeof(double)
    // holds exactly one scan's peaks; on that scale this run's 14 peaks need 224, more than 100.
    raw.setPeakCacheLimit(100);  // less than the run's peaks
    OpenOrFail(raw, "run_composed.mzML");
    EXPECT_FALSE(raw.peaksInMemory());
    const long long readsAfterOpen = raw.spectraReadFromDisk();
    std::vector<CVXChro> traces;
    ASSERT_TRUE(raw.chromatograms({{kVXTICTrace, "", {}}}, 0, 0, traces));
    // The TIC needs no peaks, so it reads nothing even without a cache.
    EXPECT_EQ(raw.spectraReadFromDisk(), readsAfterOpen);  // from the scan table
    ASSERT_TRUE(raw.chromatograms({{kVXMassRangeTrace, "ms", {{445.0, 446.0}}}}, 0, 0, traces));
    EXPECT_FALSE(raw.peaksInMemory());
    // Without a cache only the scans that pass "ms" are read again: the three MS1 scans, so three
    // reads.
    EXPECT_EQ(raw.spectraReadFromDisk(), readsAfterOpen + 3);
    EXPECT_EQ(Points(traces[0]),
              (std::vector<std::pair<double, double>>{{0.5, 1000}, {1.0, 2000}, {1.5, 500}}));

    // The log says why, once.
    ASSERT_TRUE(raw.chromatograms({{kVXMassRangeTrace, "ms", {{446.0, 447.0}}}}, 0, 0, traces));
    // After two mass ranges the log holds the reason once, with the file name and the run's peak
    // count.
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("more than the peak cache may take")), 1)
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("run_composed.mzML\" holds 14 peaks")))
        << text.toStdString();
}

TEST(VRawfileTest, PeakCacheLimitFollowsTheMachine) {
    // A quarter of the memory: room for any ordinary run, never all of it.
    const std::size_t limit = VRawfile::AutomaticPeakCacheLimit();
    // The automatic limit is at least 64 MiB (64 << 20 bytes), whatever the machine; with it the
    // small fixture's peaks are kept in memory.
    EXPECT_GE(limit, std::size_t{64} << 20);
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    std::vector<CVXChro> traces;
    ASSERT_TRUE(raw.chromatograms({{kVXMassRangeTrace, "", {{445.0, 446.0}}}}, 0, 0, traces));
    EXPECT_TRUE(raw.peaksInMemory());
}

TEST(VRawfileTest, RefusesBadChromatogramRequests) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // traceType 99 is a marker: if any refused request wrote to the output, the marker would be
    // gone.
    std::vector<CVXChro> traces(1);
    traces[0].traceType = 99;
    struct Case {
        RawChroRequest request;
        const char* error;
    };
    const Case cases[] = {
        {{kVXTICTrace, "+ c Fulll ms", {}},
         "The scan filter \"+ c Fulll ms\" of trace 1 is invalid."},
        {{kVXMassRangeTrace, "", {}}, "A mass range trace needs at least one mass range."},
        {{kVXNeutralFragmentTrace, "", {}}, "A neutral fragment trace needs at least one mass."},
        {{kVXWavelengthRangeTrace, "", {{200, 300}}},
         "Trace type 21 is not available in a run file; only mass range, TIC, base peak and "
         "neutral fragment traces are."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(raw.chromatograms({c.request}, 0, 0, traces));
        EXPECT_EQ(raw.lastError().toStdString(), c.error);
        EXPECT_EQ(traces[0].traceType, 99);  // output untouched
    }
}

TEST(VRawfileTest, BadFilesFailWithAClearText) {
    QTemporaryDir folder;
    struct Case {
        QString path;
        const char* startOfError;
    };
    const Case cases[] = {
        {"", "No file name was given."},
        {Fixture("missing.mzML"), "The file \""},
        {folder.path(), "\""},
        {Fixture("not_a_run.mzML"), "The file \""},
        {Fixture("truncated.mzML"), "The file \""},
        {Fixture("bad_peaks.mzML"), "The file \""},
    };
    // Matched to cases by index: the truncated and damaged files check only the start of the
    // message, because an empty end matches any text.
    const char* endsOfError[] = {
        "No file name was given.",
        "\" does not exist.",
        "\" is a folder, not a file.",
        "(mzML, mzXML or MGF): unsupported file format.",
        "",
        "",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        VRawfile raw;
        EXPECT_FALSE(raw.open(cases[i].path)) << cases[i].path.toStdString();
        EXPECT_FALSE(raw.isOpen());
        // A failed open leaves no file name behind, even for a path that names an existing file.
        EXPECT_TRUE(raw.fileName().isEmpty());
        EXPECT_TRUE(raw.lastError().startsWith(cases[i].startOfError))
            << raw.lastError().toStdString();
        EXPECT_TRUE(raw.lastError().endsWith(endsOfError[i])) << raw.lastError().toStdString();
    }
    // A damaged file reports the 1-based number of the first spectrum it cannot read and the total
    // number of spectra.
    VRawfile raw;
    EXPECT_FALSE(raw.open(Fixture("bad_peaks.mzML")));
    EXPECT_TRUE(raw.lastError().contains("is damaged: spectrum 4 of 6 cannot be read"))
        << raw.lastError().toStdString();
}

// An empty file (0 bytes) of any of the formats is refused as empty, not opened as a run that
// holds no spectra (which a window would tell as a run without MS data).
TEST(VRawfileTest, AnEmptyFileIsRefusedAsEmpty) {
    QTemporaryDir folder;
    // The extensions are also tried in upper case, so the empty check does not depend on the
    // letter case of the extension.
    for (const char* name : {"empty.mgf", "empty.mzML", "empty.mzXML", "EMPTY.MGF"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        VRawfile raw;
        EXPECT_FALSE(raw.open(path)) << name;
        EXPECT_FALSE(raw.isOpen());
        EXPECT_EQ(raw.lastError(),
                  QStringLiteral("The file \"%1\" cannot be read as a run (mzML, mzXML or MGF): "
                                 "it is empty (0 bytes), so it holds no spectra.")
                      .arg(path));
    }
    // One byte is no longer empty: it is read for what it is.
    const QString blank = folder.filePath(QStringLiteral("blank.mgf"));
    QFile file(blank);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\n");
    file.close();
    VRawfile raw;
    // The result of the open is left unchecked; the test only checks that a one-byte file is not
    // reported as empty.
    raw.open(blank);
    EXPECT_FALSE(raw.lastError().contains(QStringLiteral("empty (0 bytes)")));
}

// Everything the reader gives of an open run, scan by scan.
QStringList Described(VRawfile& raw) {
    // The first line sums up the run; the filters joined with '|' make any change in the filter
    // list visible.
    QStringList lines{QStringLiteral("%1 spectra, scans %2-%3, %4")
                          .arg(raw.numSpectra())
                          .arg(raw.firstScan())
                          .arg(raw.lastScan())
                          .arg(raw.filters().join(QLatin1Char('|')))};
    // Walks every scan number from first to last; numbers absent in a gapped run fail spectrum()
    // and are skipped. scan > 0 keeps the loop from running when firstScan is not a positive
    // number.
    for (int scan = raw.firstScan(); scan > 0 && scan <= raw.lastScan(); ++scan) {
        RawScanHeader header;
        std::vector<CVXDataPeak> peaks;
        if (!raw.spectrum(scan, peaks, &header)) continue;
        // Doubles go through arg's default formatting; the long-run test adds its own lines at 17
        // significant digits where exact values matter.
        QString line = QStringLiteral("scan %1 ms%2 at %3, precursor %4 (%5+), %6 peaks:")
                           .arg(header.scanNumber)
                           .arg(header.msLevel)
                           .arg(header.retentionTime)
                           .arg(header.precursorMass)
                           .arg(header.precursorCharge)
                           .arg(peaks.size());
        for (const CVXDataPeak& peak : peaks)
            line += QStringLiteral(" %1/%2").arg(peak.dPosition).arg(peak.dIntensity);
        lines << line;
    }
    return lines;
}

TEST(VRawfileTest, TheBytesOfARunAreReadAsTheFileIs) {
    QTemporaryDir folder;
    // Runs with and without their index, of every format, and files that are no runs.
    const auto written = [&folder](const char* name) {
        const QString path = folder.filePath(QLatin1String(name));
        QString error;
        const bool made = WriteRunFile(
            path, 3,
            [](int index) {
                RunSpectrum s;
                s.scanNumber = 201 + 2 * index;
                s.msLevel = index == 1 ? 2 : 1;
                s.retentionTime = 2.0 + index;
                if (index == 1) s.precursors = {{650.5, 2, "hcd", 30.0}};
                s.mz = {150.0 + index, 250.5};
                s.intensity = {10.0, 20.0 + index};
                return s;
            },
            error);
        EXPECT_TRUE(made) << error.toStdString();
        return path;
    };
    const QString renamed = folder.filePath(QStringLiteral("peaks.txt"));
    // The same MGF bytes under a .txt name must fail both from the file and from bytes, while as
    // run.mgf they open, so the format follows the name given to the reader.
    ASSERT_TRUE(QFile::copy(Fixture("run.mgf"), renamed));
    struct Case {
        QString path;
        bool opens;
    };
    const Case cases[] = {
        {Fixture("run_filters.mzML"), true}, {Fixture("run_composed.mzML"), true},
        {Fixture("gaps.mzML"), true},        {Fixture("empty_run.mzML"), true},
        {Fixture("run.mzXML"), true},        {Fixture("run.mgf"), true},
        {Fixture("titled.mgf"), true},       {written("indexed.mzML"), true},
        {written("indexed.mzXML"), true},    {written("written.mgf"), true},
        {Fixture("not_a_run.mzML"), false},  {Fixture("truncated.mzML"), false},
        {Fixture("bad_peaks.mzML"), false},  {renamed, false},
    };
    for (const Case& c : cases) {
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.path.toStdString();
        const QByteArray bytes = file.readAll();
        VRawfile fromFile;
        VRawfile fromBytes;
        EXPECT_EQ(fromFile.open(c.path), c.opens) << fromFile.lastError().toStdString();
        // openBytes gets only the file name, not the path; the file and byte readers must agree on
        // success and, when both open, on every described line.
        EXPECT_EQ(fromBytes.openBytes(bytes, QFileInfo(c.path).fileName()), c.opens)
            << fromBytes.lastError().toStdString();
        if (!c.opens) continue;
        const QStringList described = Described(fromFile);
        // The run without scans gives only the summary line; every other run gives at least one
        // scan line.
        EXPECT_GT(described.size(), c.path.endsWith(QLatin1String("empty_run.mzML")) ? 0 : 1)
            << c.path.toStdString();
        EXPECT_EQ(Described(fromBytes), described) << c.path.toStdString();
    }
}

// Peaks kept at the open are the file's own: every run reads the same, scan by scan and
// averaged, whichever level keeps its peaks; a bad run is refused with the same words.
TEST(VRawfileTest, PeaksKeptAtTheOpenAreThoseOfTheFile) {
    const char* const runs[] = {"run_filters.mzML", "run_composed.mzML", "gaps.mzML",
                                "empty_run.mzML",   "run.mzXML",         "run.mgf",
                                "titled.mgf",       "not_a_run.mzML",    "truncated.mzML",
                                "bad_peaks.mzML"};
    for (const char* name : runs) {
        VRawfile plain;
        // The plain reader sets the standard: with each keep level the reader must describe the
        // run line for line the same, or fail with the same error.
        const bool opens = plain.open(Fixture(name));
        const QStringList described = opens ? Described(plain) : QStringList();
        for (int level : {1, 2, 3}) {
            VRawfile kept;
            kept.keepPeaksAtOpen(level);
            ASSERT_EQ(kept.open(Fixture(name)), opens) << name;
            if (!opens) {
                EXPECT_EQ(kept.lastError(), plain.lastError()) << name;
                continue;
            }
            EXPECT_EQ(Described(kept), described) << name << " level " << level;
        }
    }

    // Scans 2 and 5 are the MS2 scans of the run: their peaks come from memory, the others'
    // from the file, and an average of both kinds is the same.
    VRawfile plain;
    VRawfile kept;
    kept.keepPeaksAtOpen(2);
    OpenOrFail(plain, "run_composed.mzML");
    OpenOrFail(kept, "run_composed.mzML");
    const long long readsAfterOpen = kept.spectraReadFromDisk();
    // The open still reads all six spectra once; keeping the MS2 peaks adds no read at open.
    EXPECT_EQ(readsAfterOpen, 6);
    std::vector<CVXDataPeak> fromFile;
    std::vector<CVXDataPeak> fromMemory;
    RawScanHeader header;
    // Scan 2 is asked for twice; scans 2 and 5 come from memory, with no read from disk at all.
    for (int scan : {2, 5, 2}) {
        ASSERT_TRUE(kept.spectrum(scan, fromMemory, &header));
        EXPECT_EQ(header.msLevel, 2);
    }
    EXPECT_EQ(kept.spectraReadFromDisk(), readsAfterOpen);
    // Scan 1 is MS1, which level 2 does not keep, so it costs one read.
    ASSERT_TRUE(kept.spectrum(1, fromMemory));
    EXPECT_EQ(kept.spectraReadFromDisk(), readsAfterOpen + 1);
    ASSERT_TRUE(plain.averageSpectrum({2, 5, 4}, fromFile));
    // The average mixes kept peaks (2, 5) with peaks read from the file (4) and must equal the
    // plain average exactly, compared with ==.
    ASSERT_TRUE(kept.averageSpectrum({2, 5, 4}, fromMemory));
    ASSERT_EQ(fromMemory.size(), fromFile.size());
    for (std::size_t i = 0; i < fromFile.size(); ++i) {
        EXPECT_EQ(fromMemory[i].dPosition, fromFile[i].dPosition) << i;
        EXPECT_EQ(fromMemory[i].dIntensity, fromFile[i].dIntensity) << i;
    }

    // The level holds for the runs opened after; without room, nothing is kept.
    OpenOrFail(kept, "run_composed.mzML");
    ASSERT_TRUE(kept.spectrum(5, fromMemory));
    EXPECT_EQ(kept.spectraReadFromDisk(), readsAfterOpen);
    // A limit of 0 leaves no room, so nothing is kept and scan 5 is read from the file.
    kept.setPeakCacheLimit(0);
    OpenOrFail(kept, "run_composed.mzML");
    ASSERT_TRUE(kept.spectrum(5, fromMemory));
    EXPECT_EQ(kept.spectraReadFromDisk(), readsAfterOpen + 1);

    // With room for scan 2's peaks alone, scan 5's come from the file, and both are the file's.
    std::vector<CVXDataPeak> second;
    std::vector<CVXDataPeak> fifth;
    ASSERT_TRUE(plain.spectrum(2, second));
    ASSERT_TRUE(plain.spectrum(5, fifth));
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(fifth.empty());
    // Room for exactly scan 2's peaks at two doubles per peak: scan 2 is kept, and scan 5 no
    // longer fits.
    kept.setPeakCacheLimit(second.size() * 2 * sizeof(double));
    OpenOrFail(kept, "run_composed.mzML");
    const long long readsAtOpen = kept.spectraReadFromDisk();
    for (const auto& [scan, expected, reads] :
         {std::tuple{2, &second, 0}, std::tuple{5, &fifth, 1}}) {
        ASSERT_TRUE(kept.spectrum(scan, fromMemory));
        EXPECT_EQ(kept.spectraReadFromDisk(), readsAtOpen + reads) << "scan " << scan;
        ASSERT_EQ(fromMemory.size(), expected->size()) << "scan " << scan;
        for (std::size_t i = 0; i < fromMemory.size(); ++i) {
            EXPECT_EQ(fromMemory[i].dPosition, (*expected)[i].dPosition) << scan << " " << i;
            EXPECT_EQ(fromMemory[i].dIntensity, (*expected)[i].dIntensity) << scan << " " << i;
        }
    }
}

// A long run is read in parts at once; the bytes of a run are read in one pass: both give
// the same scans, figures, filters and peaks, and the same words for a damaged or cut run,
// wherever the damage lies.
TEST(VRawfileTest, ALongRunReadInPartsIsReadAsInOnePass) {
    QTemporaryDir folder;
    constexpr int kSpectra = 700;
    const auto make = [](int index) {
        RunSpectrum s;
        // Scans start at 1000, so error texts, which number spectra from 1, cannot be mistaken for
        // scan numbers.
        s.scanNumber = 1000 + index;
        // Every fourth spectrum is MS1 with a window whose top varies with index % 7; the other
        // 525 are MS2 with charges 1 to 3.
        s.msLevel = index % 4 == 0 ? 1 : 2;
        s.retentionTime = 10.0 + index * 0.01;
        if (s.msLevel == 1) {
            s.windowLow = 300.0;
            s.windowHigh = 1800.0 + index % 7;
        } else {
            s.precursors = {{400.0 + index, index % 3 + 1, "cid", 35.0}};
        }
        // Filters of the file's own (one it cannot parse among them) and composed ones, first
        // seen in different parts of the run.
        if (index % 50 == 7)
            s.filterString =
                QStringLiteral(" ITMS + c NSI d Full ms2 %1@cid35.00 ").arg(400 + index);
        if (index == 333) s.filterString = QStringLiteral("not a filter");
        // Between 5 and 13 peaks per spectrum, so spectra differ in size and in where their data
        // falls in the file.
        for (int k = 0; k < 5 + index % 9; ++k) {
            s.mz.push_back(150.0 + index * 0.5 + k * 37.25);
            s.intensity.push_back(10.0 + (index * 13 + k * 7) % 101);
        }
        return s;
    };
    // Adds the run-wide figures and each scan's header at 17 significant digits, so sums made part
    // by part must equal those of one pass to the last bit.
    const auto described = [](VRawfile& raw) {
        QStringList lines = Described(raw);
        lines << QStringLiteral("run %1-%2 %3 tic %4")
                     .arg(raw.lowMass())
                     .arg(raw.highMass())
                     .arg(raw.startTime())
                     .arg(raw.totalIonCurrent(), 0, 'g', 17);
        for (int scan = raw.firstScan(); scan > 0 && scan <= raw.lastScan(); ++scan) {
            RawScanHeader h;
            QString filter;
            if (!raw.scanHeader(scan, h) || !raw.filterForScan(scan, filter)) continue;
            lines << QStringLiteral("%1: %2-%3 tic %4 base %5/%6, %7 peaks, %8")
                         .arg(scan)
                         .arg(h.lowMass)
                         .arg(h.highMass)
                         .arg(h.totalIonCurrent, 0, 'g', 17)
                         .arg(h.basePeakMass, 0, 'g', 17)
                         .arg(h.basePeakIntensity, 0, 'g', 17)
                         .arg(h.peakCount)
                         .arg(filter);
        }
        return lines;
    };
    {
        QString error;
        ASSERT_TRUE(
            WriteRunFile(folder.filePath(QStringLiteral("indexed.mzML")), kSpectra, make, error))
            << error.toStdString();
        // The index-free copy is made from the indexed write; the loop below writes the other
        // files only when they do not exist yet.
        QFile indexed(folder.filePath(QStringLiteral("indexed.mzML")));
        ASSERT_TRUE(indexed.open(QIODevice::ReadOnly));
        ASSERT_TRUE(WriteBytes(folder.filePath(QStringLiteral("long_without_index.mzML")),
                               WithoutIndex(indexed.readAll())));
    }
    for (const char* name : {"long.mzML", "long_without_index.mzML", "long.mzXML", "long.mgf"}) {
        const QString path = folder.filePath(QLatin1String(name));
        QString error;
        if (!QFile::exists(path)) {
            ASSERT_TRUE(WriteRunFile(path, kSpectra, make, error)) << error.toStdString();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Level 0 keeps no peaks and level 2 keeps the MS2 peaks; neither may change what is read
        // or how often.
        for (int level : {0, 2}) {
            VRawfile fromFile;
            VRawfile fromBytes;
            fromFile.keepPeaksAtOpen(level);
            ASSERT_TRUE(fromFile.open(path)) << fromFile.lastError().toStdString();
            ASSERT_TRUE(fromBytes.openBytes(bytes, path)) << fromBytes.lastError().toStdString();
            // A peak list holds the MS/MS spectra only.
            EXPECT_EQ(fromFile.numSpectra(),
                      QString(name).endsWith(".mgf") ? kSpectra * 3 / 4 : kSpectra)
                << name;
            // The open reads each spectrum exactly once, whether the run is read in parts or in
            // one pass.
            EXPECT_EQ(fromFile.spectraReadFromDisk(), fromFile.numSpectra()) << name;
            EXPECT_EQ(described(fromFile), described(fromBytes)) << name;
        }
    }

    QFile file(folder.filePath(QStringLiteral("long.mzML")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The peaks of spectrum `index` (0-based) made no base64.
    const auto peaksSpoiled = [](QByteArray bytes, int index) {
        // The quoted index attribute finds the spectrum's tag, and its first <binary> element gets
        // text that does not decode as base64; the +8 skips the eight-character "<binary>" tag.
        const qsizetype spectrum =
            bytes.indexOf("<spectrum index=\"" + QByteArray::number(index) + '"');
        const qsizetype at = bytes.indexOf("<binary>", spectrum);
        if (spectrum < 0 || at < 0) return QByteArray();
        bytes.replace(at + 8, bytes.indexOf("</binary>", at) - at - 8, "@@@@not*base64@@@@");
        return bytes;
    };
    // A '<' in place of the last byte of `text`, the start of an attribute, first found from
    // `from`: markup no parser may be given, at the same length, so the index still points right.
    const auto markupBroken = [](QByteArray bytes, const QByteArray& text, qsizetype from = 0) {
        const qsizetype at = bytes.indexOf(text, from);
        if (at < 0) return QByteArray();
        bytes[at + text.size() - 1] = '<';
        return bytes;
    };
    // The index list's offset lets the next break be placed inside the index rather than in the
    // spectrum of the same id.
    const qsizetype indexList = whole.indexOf("<indexList");
    ASSERT_GT(indexList, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* words;
    };
    // "spectrum 501" is index 500 counted from 1. When two spectra are damaged the lower one is
    // reported, and a markup fault is reported before any peaks that cannot be read.
    const Case cases[] = {
        {"damaged.mzML", peaksSpoiled(whole, 500),
         "is damaged: spectrum 501 of 700 cannot be read"},
        {"first_damaged.mzML", peaksSpoiled(whole, 0),
         "is damaged: spectrum 1 of 700 cannot be read"},
        {"last_damaged.mzML", peaksSpoiled(whole, 699),
         "is damaged: spectrum 700 of 700 cannot be read"},
        // The first spectrum that cannot be read is told, whichever part is read first.
        {"twice_damaged.mzML", peaksSpoiled(peaksSpoiled(whole, 620), 100),
         "is damaged: spectrum 101 of 700 cannot be read"},
        // A fault of the markup is told wherever it lies, before spectra that cannot be read.
        {"early_markup.mzML", markupBroken(whole, "id=\"scan=1001"),
         "the markup is broken at byte"},
        {"late_markup.mzML", markupBroken(peaksSpoiled(whole, 50), "id=\"scan=1650"),
         "the markup is broken at byte"},
        {"index_markup.mzML", markupBroken(whole, "idRef=\"scan=1690", indexList),
         "the markup is broken at byte"},
        // Cut in the middle of spectrum 601.
        {"cut.mzML", whole.left(whole.indexOf("<binary>", whole.indexOf("index=\"600\"")) + 20),
         "it is cut short: it ends at byte"},
        // Runs without an index, whose readers read where the first one found the spectra.
        {"damaged_without_index.mzML", WithoutIndex(peaksSpoiled(whole, 500)),
         "is damaged: spectrum 501 of 700 cannot be read"},
        {"twice_damaged_without_index.mzML",
         WithoutIndex(peaksSpoiled(peaksSpoiled(whole, 620), 100)),
         "is damaged: spectrum 101 of 700 cannot be read"},
        {"late_markup_without_index.mzML",
         WithoutIndex(markupBroken(peaksSpoiled(whole, 50), "id=\"scan=1650")),
         "the markup is broken at byte"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = folder.filePath(QLatin1String(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(c.bytes), c.bytes.size());
        out.close();
        VRawfile fromFile;
        VRawfile fromBytes;
        // The file and the bytes must both fail with the same text, so reading in parts and in one
        // pass report the same fault.
        EXPECT_FALSE(fromFile.open(path));
        EXPECT_FALSE(fromBytes.openBytes(c.bytes, path));
        EXPECT_TRUE(fromFile.lastError().contains(QLatin1String(c.words)))
            << fromFile.lastError().toStdString();
        EXPECT_EQ(fromFile.lastError(), fromBytes.lastError()) << c.name;
        EXPECT_FALSE(fromFile.isOpen());
    }
}

// Bytes this process has read from files so far.
long long BytesReadSoFar() {
    // rchar counts every byte this process has read through read calls, from disk or from cache;
    // -1 means the figure is unavailable, and the caller skips.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The readers of a run without an index read the spectra where the first reader found them:
// the file is read a few times at most (once for the index, once in parts, and what the markup
// check of each part catches up on before it), not once more for each reader making the index
// again (eight readers: more than ten times).
TEST(VRawfileTest, ReadersOfARunWithoutAnIndexShareWhereItsSpectraLie) {
    QTemporaryDir folder;
    const QString indexed = folder.filePath(QStringLiteral("indexed.mzML"));
    QString error;
    ASSERT_TRUE(WriteRunFile(indexed, 3000, SmallSpectrum, error)) << error.toStdString();
    QFile file(indexed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString bare = folder.filePath(QStringLiteral("bare.mzML"));
    const QByteArray bytes = WithoutIndex(file.readAll());
    ASSERT_TRUE(WriteBytes(bare, bytes));
    // The skip comes after the files are written, so writing them costs nothing in the
    // measurement.
    if (BytesReadSoFar() < 0) GTEST_SKIP() << "no /proc/self/io";

    VRawfile withIndex;
    VRawfile withoutIndex;
    // The indexed run is opened before the count starts, so its reads are left out of the
    // measurement.
    ASSERT_TRUE(withIndex.open(indexed));
    const long long before = BytesReadSoFar();
    ASSERT_TRUE(withoutIndex.open(bare)) << withoutIndex.lastError().toStdString();
    // Bytes read during the open of the index-free run, divided by the file size, count how many
    // times the file was read.
    const double timesRead = static_cast<double>(BytesReadSoFar() - before) / bytes.size();
    // The describing is done after the measurement, so its reads do not count.
    EXPECT_EQ(Described(withoutIndex), Described(withIndex));
    if (withoutIndex.readersAtOpen() < 2) GTEST_SKIP() << "one reader on this machine";
    EXPECT_LT(timesRead, 4.0) << withoutIndex.readersAtOpen() << " readers";
}

// A process held to one core (taskset, a container) reads a long run with one reader, not one
// for each core of the machine.
TEST(VRawfileTest, ReadersFollowTheCoresTheProcessMayUse) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("run.mzML"));
    QString error;
    ASSERT_TRUE(WriteRunFile(path, 1000, SmallSpectrum, error)) << error.toStdString();
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    // Builds a set holding only the first CPU the process may use.
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        CPU_SET(cpu, &one);
        break;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    VRawfile raw;
    const bool opened = raw.open(path);
    // The old affinity is restored before the open's result is checked, so a failed ASSERT cannot
    // leave the process bound to one core.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    ASSERT_TRUE(opened) << raw.lastError().toStdString();
    EXPECT_EQ(raw.readersAtOpen(), 1u);
    EXPECT_EQ(raw.numSpectra(), 1000);
    VRawfile unbound;
    ASSERT_TRUE(unbound.open(path));
    // Without binding, the reader uses one reader per allowed core, up to eight.
    EXPECT_EQ(unbound.readersAtOpen(),
              std::min<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&all)), 8));
}

TEST(VRawfileTest, AFailedOpenLeavesNothingOpen) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    // A failed open also closes the run that was open before, so later calls fail with the
    // not-open message.
    EXPECT_FALSE(raw.open(Fixture("truncated.mzML")));
    EXPECT_FALSE(raw.isOpen());
    EXPECT_EQ(raw.numSpectra(), 0);
    int scan = 0;
    EXPECT_FALSE(raw.retentionTimeToScan(1.0, scan));
    EXPECT_EQ(raw.lastError(), "No run file is open.");
}

TEST(VRawfileTest, ARunWithoutScansHasNoMassSpectrometer) {
    VRawfile raw;
    OpenOrFail(raw, "empty_run.mzML");
    EXPECT_EQ(raw.numSpectra(), 0);
    // The run opens, but with no scans it has no mass spectrometer controller to select.
    EXPECT_EQ(raw.controllerCount(0), 0);
    EXPECT_FALSE(raw.setCurrentController(0, 1));
    EXPECT_TRUE(raw.lastError().endsWith("holds no mass spectra."));
    int scan = 0;
    EXPECT_FALSE(raw.retentionTimeToScan(0.0, scan));
    EXPECT_EQ(raw.lastError(), "The run holds no scans.");
    std::vector<CVXChro> traces;
    // Chromatograms of a run without scans succeed and give empty traces, unlike the scan lookups,
    // which fail.
    ASSERT_TRUE(raw.chromatograms({{kVXTICTrace, "", {}}}, 0, 0, traces));
    EXPECT_TRUE(traces[0].points.empty());
    EXPECT_TRUE(raw.filters().isEmpty());
}

TEST(VRawfileTest, EveryCallFailsCleanlyWhenNothingIsOpen) {
    VRawfile raw;
    double time = 0;
    int scan = 0;
    QString text;
    RawScanHeader header;
    std::vector<CVXDataPeak> peaks;
    std::vector<CVXChro> traces;
    bool msms = false;
    EXPECT_FALSE(raw.setCurrentController(0, 1));
    EXPECT_FALSE(raw.scanToRetentionTime(1, time));
    EXPECT_FALSE(raw.retentionTimeToScan(1.0, scan));
    EXPECT_FALSE(raw.filterForScan(1, text));
    EXPECT_FALSE(raw.scanHeader(1, header));
    EXPECT_FALSE(raw.spectrum(1, peaks));
    EXPECT_FALSE(raw.spectrumAtTime(1.0, nullptr, peaks));
    // {{}} is one value-initialized request; the call fails on the closed reader before any check
    // of the request.
    EXPECT_FALSE(raw.chromatograms({{}}, 0, 0, traces));
    EXPECT_FALSE(raw.hasMSMS(1, 2, msms));
    // Each failing call sets the same message, so the last one leaves it.
    EXPECT_EQ(raw.lastError(), "No run file is open.");
    EXPECT_EQ(raw.numSpectra(), 0);
    EXPECT_EQ(raw.controllerCount(0), 0);
    EXPECT_EQ(raw.startTime(), 0.0);
}

TEST(VRawfileTest, TellsWhetherAScanRangeHoldsMSMS) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    struct Case {
        int first;
        int last;
        bool msms;
    };
    // MS3 scan 3 counts as MS/MS; 6-99 runs past the last scan and checks only scan 6, which is
    // MS1.
    const Case cases[] = {{1, 1, false}, {1, 2, true}, {3, 3, true}, {4, 4, false}, {6, 99, false}};
    for (const Case& c : cases) {
        // Starts with the opposite of the expected value, so a call that did not write the flag
        // would fail.
        bool msms = !c.msms;
        ASSERT_TRUE(raw.hasMSMS(c.first, c.last, msms));
        EXPECT_EQ(msms, c.msms) << c.first << "-" << c.last;
    }
    bool msms = false;
    // A range whose first scan is after its last fails.
    EXPECT_FALSE(raw.hasMSMS(5, 4, msms));
}

TEST(VRawfileTest, ControllersOtherThanTheMassSpectrometerAreRefused) {
    VRawfile raw;
    OpenOrFail(raw, "run_composed.mzML");
    EXPECT_FALSE(raw.setCurrentController(3, 1));
    // Only controller type 0 with number 1 is accepted.
    EXPECT_FALSE(raw.setCurrentController(0, 2));
    EXPECT_TRUE(raw.setCurrentController(0, 1));
}

}  // namespace

namespace {

// A run that stores all its MS1 scans (1-10, one a minute from 10 min) before its MS/MS scans
// (11-30, two after each MS1 scan, 0.3 and 0.6 min later), as some instruments' exports do.
QString WriteMs1FirstRun(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("ms1-first.mzML"));
    QString error;
    const bool written = WriteRunFile(
        path, 30,
        [](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            if (i < 10) {
                s.retentionTime = 10.0 + i;
            } else {
                const int k = i - 10;
                s.msLevel = 2;
                // k counts the MS/MS scans; k / 2 picks the MS1 minute and k % 2 picks +0.3 or
                // +0.6. Scan 15 (k 4) is at 12.3, scan 18 (k 7) at 13.6.
                s.retentionTime = 10.0 + k / 2 + (k % 2 == 0 ? 0.3 : 0.6);
                s.precursors.push_back(RunPrecursor{500.0 + k, 2});
            }
            // Every scan has the same two peaks; only the times and levels matter to the tests
            // that use this run.
            s.mz = {200.0, 300.0};
            s.intensity = {10.0, 20.0};
            return s;
        },
        error);
    EXPECT_TRUE(written) << error.toStdString();
    return path;
}

}  // namespace

TEST(VRawfileTest, ATimeRangeGivesTheScansOfEachLevelThatLieInIt) {
    QTemporaryDir folder;
    VRawfile raw;
    ASSERT_TRUE(raw.open(WriteMs1FirstRun(folder))) << raw.lastError().toStdString();
    const struct {
        double start, end;
        int level;
        int first, last;
    } cases[] = {
        {12.0, 14.0, 1, 3, 5},    // MS1 scans at 12, 13 and 14 min
        {12.0, 14.0, 2, 15, 18},  // MS/MS at 12.3, 12.6, 13.3, 13.6
        {14.0, 12.0, 1, 3, 5},    // the ends in either order
        {12.1, 12.2, 1, 3, 3},    // between two scans: the nearest one of the level
        {12.1, 12.2, 2, 15, 15},
        {0.0, 5.0, 1, 1, 1},      // before the run: its first scan of the level
        {40.0, 50.0, 2, 30, 30},  // after it: the last
    };
    for (const auto& c : cases) {
        int first = -1;
        int last = -1;
        ASSERT_TRUE(raw.scanRangeForTimes(c.start, c.end, c.level, first, last));
        EXPECT_EQ(first, c.first) << c.start << "-" << c.end << " level " << c.level;
        EXPECT_EQ(last, c.last) << c.start << "-" << c.end << " level " << c.level;
    }
    int first = 0;
    int last = 0;
    // A level with no scans fails instead of giving an empty range.
    EXPECT_FALSE(raw.scanRangeForTimes(12.0, 14.0, 3, first, last)) << "no MS3 scans";
}

TEST(VRawfileTest, TimeRangesOfARealRunStoredMs1FirstStayInTheirTimes) {
    // The real run is optional; without the data the test skips instead of failing.
    const QString run = zartest::RealDataPath(QStringLiteral("BSA2.mzML"));
    if (run.isEmpty()) GTEST_SKIP() << "real data not fetched";
    VRawfile raw;
    ASSERT_TRUE(raw.open(run)) << raw.lastError().toStdString();
    const double start = 29.98;
    const double end = 31.99;
    for (int level : {1, 2}) {
        int first = 0;
        int last = 0;
        ASSERT_TRUE(raw.scanRangeForTimes(start, end, level, first, last));
        ASSERT_LE(first, last);
        // Every scan of the level the range holds lies in the times asked for.
        int inRange = 0;
        // The scan range can hold scans of other levels stored in between; those are skipped, and
        // each scan of the asked level must lie in the times within 1e-6.
        for (int scan = first; scan <= last; ++scan) {
            RawScanHeader h;
            if (!raw.scanHeader(scan, h) || h.msLevel != level) continue;
            EXPECT_GE(h.retentionTime, start - 1e-6) << "scan " << scan;
            EXPECT_LE(h.retentionTime, end + 1e-6) << "scan " << scan;
            ++inRange;
        }
        // More than five scans of each level must fall in the two minutes, so an almost empty
        // range cannot pass.
        EXPECT_GT(inRange, 5) << "level " << level;
    }
}
