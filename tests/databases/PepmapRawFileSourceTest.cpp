// A Pepmap run against a run file written to disk and read through the run-file reader.

#include "databases/PepmapRawFileSource.h"
#include "databases/PepmapWorker.h"
#include "tests/databases/PepmapTestSupport.h"

#include "platform/rawfile/RunFileWriter.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;
using namespace pepmaptest;

namespace {

// 30 MS scans, one every 0.2 min; TITLEVEPSDTIENVK (piece 3) shows in scans 10-14 at charges
// 1 to 3, EGIPPDQQR (piece 6) only in scans 20-21.
bool WriteUbiquitinRun(const QString& path, double present, double brief) {
    // The writer's error text is not used here.
    QString error;
    return WriteRunFile(
        path, 30,
        [&](int index) {
            RunSpectrum s;
            s.scanNumber = index + 1;
            // Scan n is at 0.2 * n min, so scan 14 is at 2.8.
            s.retentionTime = 0.2 * (index + 1);
            std::vector<std::pair<double, double>> peaks = {{250.0, 5.0}, {1900.0, 5.0}};
            // The present peptide is placed at charges 1 to 3 with the average hydrogen, the
            // average masses the engine's digest gives; each peak is 1000 * scan.
            if (s.scanNumber >= 10 && s.scanNumber <= 14)
                for (int z = 1; z <= 3; ++z)
                    peaks.push_back({MzOf(present, z, kHydrogenAverage), 1000.0 * s.scanNumber});
            if (s.scanNumber >= 20 && s.scanNumber <= 21)
                peaks.push_back({MzOf(brief, 2, kHydrogenAverage), 5e5});
            // Pairs sort by m/z, leaving peaks in the ascending order the matcher's search relies
            // on.
            std::sort(peaks.begin(), peaks.end());
            for (const auto& [mz, intensity] : peaks) {
                s.mz.push_back(mz);
                s.intensity.push_back(intensity);
            }
            return s;
        },
        error);
}

}  // namespace

TEST(PepmapRawFileSourceTest, MatchesAPeptideOfTheRunFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CPepmapEngine engine;
    CEnzymeTable table;
    table.ResetToDefaults();
    // The rules must be built before the sequence is digested.
    engine.BuildEnzymeRules(table.GetRecords());
    engine.SetSequence(kUbiquitin);
    engine.Digest();
    // Index 2 is the row labelled "3" and index 5 the row labelled "6", checked below.
    const double present = engine.Peptides().averageMass(engine.Peptides()[2]);
    const double brief = engine.Peptides().averageMass(engine.Peptides()[5]);
    const QString path = dir.filePath("ubiquitin.mzML");
    ASSERT_TRUE(WriteUbiquitinRun(path, present, brief));

    // Collects any message boxes, so a failing run shows its text in the check below.
    zartest::MessageBoxCapture boxes;
    MessageReceiver status, main;
    int finished = 0;
    RoutePepmapWorkerMessages(status.messageMap(), engine, &main, {});
    // Counts the notices that the digest list has changed; a finished run must send exactly one.
    main.messageMap().on(kMsgPepmapChanged, [&](const Message&) {
        ++finished;
        return LRESULT(0);
    });
    CPepmapWorker worker(engine.MakeRunRequest(kUbiquitin, path),
                         std::make_unique<PepmapRawFileSource>(), &status);
    worker.Start();
    worker.Wait();
    // Delivered twice, so messages posted while the first batch is handled also arrive.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("; ").toStdString();
    ASSERT_EQ(finished, 1);
    ASSERT_EQ(engine.PeptideCount(), 12);
    const CPepmapPeptide& found = engine.Peptides()[2];
    EXPECT_EQ(found.label(), "3");
    EXPECT_EQ(found.matchedScan, 14);
    EXPECT_NEAR(found.matchedTime, 2.8, 1e-9);
    // Three charges of 1000 * 14 each at scan 14.
    EXPECT_DOUBLE_EQ(found.matchedIntensity, 3 * 14000.0);
    EXPECT_EQ(engine.Peptides()[5].matchedScan, 0);
}

TEST(PepmapRawFileSourceTest, FileThatCannotBeOpened) {
    PepmapRawFileSource source;
    // A missing file fails to open, and reading from the unopened source returns false.
    EXPECT_EQ(source.open(QDir::temp().filePath("no-such-run-pepmap.mzML")),
              PepmapSpectrumSource::OpenResult::kOpenFailed);
    PepmapScan scan;
    EXPECT_FALSE(source.readScan(1, &scan));
}

TEST(PepmapRawFileSourceTest, RunSummaryTakesTheMeanTicOfTheFullScans) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ubiquitin.mzML");
    // Scans 10-14 carry three peaks of 1000 * scan; scans 20-21 one of 5e5; all two of 5.
    ASSERT_TRUE(WriteUbiquitinRun(path, 1000.0, 2000.0));
    VRawfile raw;
    PepmapRunSummary summary;
    EXPECT_EQ(ReadPepmapRunSummary(raw, path, &summary), PepmapSpectrumSource::OpenResult::kOpened);
    EXPECT_EQ(summary.firstScan, 1);
    EXPECT_EQ(summary.lastScan, 30);
    // Sum of all intensities over 30 scans: two noise peaks of 5 in each, three peaks of 1000 *
    // scan in scans 10 to 14, and two scans with a 5e5 peak.
    EXPECT_DOUBLE_EQ(summary.tic,
                     (30 * 10.0 + 3 * 1000.0 * (10 + 11 + 12 + 13 + 14) + 2 * 5e5) / 30);
    // A reader that holds the run already answers without opening it again.
    ASSERT_TRUE(raw.isOpen());
    PepmapRunSummary again;
    EXPECT_EQ(ReadPepmapRunSummary(raw, path, &again), PepmapSpectrumSource::OpenResult::kOpened);
    EXPECT_DOUBLE_EQ(again.tic, summary.tic);
    // A closed reader with a missing path reports the open failure.
    VRawfile closed;
    EXPECT_EQ(ReadPepmapRunSummary(closed, dir.filePath("missing.mzML"), &summary),
              PepmapSpectrumSource::OpenResult::kOpenFailed);
}

TEST(PepmapRawFileSourceTest, MsMsScansAreNamedAndLeftOutOfTheTic) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("levels.mzML");
    QString error;
    // Full scans (odd numbers) hold 100 + scan; MS/MS scans 1e6.
    ASSERT_TRUE(WriteRunFile(
        path, 6,
        [](int index) {
            RunSpectrum s;
            s.scanNumber = index + 1;
            s.retentionTime = 0.1 * (index + 1);
            // Odd scans are full scans and even scans are MS/MS with one precursor.
            s.msLevel = s.scanNumber % 2 == 1 ? 1 : 2;
            if (s.msLevel == 2) s.precursors.push_back(RunPrecursor{500.0, 2});
            s.mz = {500.0};
            s.intensity = {s.msLevel == 1 ? 100.0 + s.scanNumber : 1e6};
            return s;
        },
        error))
        << error.toStdString();
    VRawfile raw;
    PepmapRunSummary summary;
    ASSERT_EQ(ReadPepmapRunSummary(raw, path, &summary), PepmapSpectrumSource::OpenResult::kOpened);
    // The 1e6 MS/MS peaks are left out: the mean is over full scans 1, 3 and 5 only, which gives
    // 103.
    EXPECT_DOUBLE_EQ(summary.tic, (101.0 + 103.0 + 105.0) / 3);
    PepmapRawFileSource source;
    ASSERT_EQ(source.open(path), PepmapSpectrumSource::OpenResult::kOpened);
    PepmapScan scan;
    ASSERT_TRUE(source.readScan(2, &scan));
    EXPECT_EQ(scan.msLevel, 2);
    // The MS/MS scan comes back with its level and time but no peaks, though the file holds one.
    EXPECT_TRUE(scan.peaks.empty());
    EXPECT_NEAR(scan.retentionTime, 0.2, 1e-9);
    ASSERT_TRUE(source.readScan(3, &scan));
    EXPECT_EQ(scan.msLevel, 1);
    ASSERT_EQ(scan.peaks.size(), 1u);
    EXPECT_DOUBLE_EQ(scan.peaks[0].intensity, 103.0);
}

// A run the reader cannot open is told with the reader's reason, naming the file, before the
// fixed words.
TEST(PepmapRawFileSourceTest, ARunThatCannotBeOpenedIsToldWithTheReadersReason) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.mzML");
    PepmapRawFileSource source;
    RecordingProgress progress;
    EXPECT_FALSE(OpenPepmapSource(source, missing, progress));
    ASSERT_EQ(progress.messages.size(), 1);
    // The message must name the file and start with the fixed words, without the text about a
    // newer revision.
    EXPECT_TRUE(progress.messages[0].contains("missing.mzML")) << qPrintable(progress.messages[0]);
    EXPECT_TRUE(progress.messages[0].startsWith("Error - failed to open raw file.\n"))
        << qPrintable(progress.messages[0]);
    EXPECT_FALSE(progress.messages[0].contains("newer revision"));
}
