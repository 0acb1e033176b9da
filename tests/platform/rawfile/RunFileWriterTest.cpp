/*
 * Tests WriteRunFile, which builds a run file from a spectrum count and a callback that makes
 * spectrum i, by writing small runs and reopening them with VRawfile. MakeScan supplies a
 * four-scan run, and the tests check the scan range, end time, precursor filter text and peaks of
 * what was read back. They also check that a run of MS1 scans alone reports no MS/MS, that an
 * unwritable path fails with an error, and that the callback is never entered by two threads at
 * once.
 */
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Scans 101..104: MS1, MS2 of 500.25 (cid), MS2 of 600.5 (hcd), MS1; 0.2 min apart.
RunSpectrum MakeScan(int index) {
    RunSpectrum s;
    s.scanNumber = 101 + index;
    s.retentionTime = 1.0 + 0.2 * index;
    // Indices 1 and 2 become MS2 and take the precursors set below, while 0 and 3 stay MS1.
    s.msLevel = index == 1 || index == 2 ? 2 : 1;
    s.windowLow = s.msLevel == 1 ? 300.0 : 100.0;
    s.windowHigh = 2000.0;
    if (index == 1) s.precursors = {{500.25, 2, "cid", 35.0}};
    if (index == 2) s.precursors = {{600.5, 3, "hcd", 28.0}};
    if (index == 3) s.filterString = "FTMS + p NSI Full ms [300.00-2000.00]";
    for (int k = 0; k < 5; ++k) {
        // Each index shifts every m/z by its own value, so scans can be told apart. For example,
        // index 3 with k 4 gives 310 + 400 + 3 = 713 and intensity 5000, the values checked for
        // scan 104.
        s.mz.push_back(310.0 + 100.0 * k + index);
        s.intensity.push_back(1000.0 * (k + 1));
    }
    return s;
}

TEST(RunFileWriterTest, WrittenRunsReadBack) {
    QTemporaryDir folder;
    for (const char* name : {"run.mzML", "run.mzXML"}) {
        const QString path = folder.filePath(name);
        QString error;
        ASSERT_TRUE(WriteRunFile(path, 4, MakeScan, error)) << error.toStdString();
        VRawfile raw;
        ASSERT_TRUE(raw.open(path)) << raw.lastError().toStdString();
        EXPECT_EQ(raw.numSpectra(), 4) << name;
        EXPECT_EQ(raw.firstScan(), 101) << name;
        EXPECT_EQ(raw.lastScan(), 104) << name;
        // The last scan is index 3, at 1.0 + 0.2 * 3 = 1.6 minutes.
        EXPECT_NEAR(raw.endTime(), 1.6, 1e-9) << name;
        QString filter;
        ASSERT_TRUE(raw.filterForScan(102, filter));
        EXPECT_TRUE(filter.contains("ms2 500.25@cid35.00")) << filter.toStdString();
        ASSERT_TRUE(raw.filterForScan(103, filter));
        // The filter text gives precursor m/z and energy with two decimals, so 600.5 reads back as
        // 600.50.
        EXPECT_TRUE(filter.contains("ms2 600.50@hcd28.00")) << filter.toStdString();
        std::vector<CVXDataPeak> peaks;
        ASSERT_TRUE(raw.spectrum(104, peaks));
        ASSERT_EQ(peaks.size(), 5u);
        EXPECT_DOUBLE_EQ(peaks[4].dPosition, 713.0);
        EXPECT_DOUBLE_EQ(peaks[4].dIntensity, 5000.0);
        // Four spectra of five peaks each give 20 peaks.
        EXPECT_EQ(ReadEveryPeakWithLibrary(path, error), 20) << name;
    }
    // mzML keeps the instrument's own filter text.
    VRawfile raw;
    ASSERT_TRUE(raw.open(folder.filePath("run.mzML")));
    QString filter;
    ASSERT_TRUE(raw.filterForScan(104, filter));
    EXPECT_EQ(filter, "FTMS + p NSI Full ms [300.00-2000.00]");
}

TEST(RunFileWriterTest, AnMS1OnlyRunHasNoMSMS) {
    QTemporaryDir folder;
    const QString path = folder.filePath("ms1.mzML");
    QString error;
    ASSERT_TRUE(WriteRunFile(
        path, 3,
        [](int i) {
            RunSpectrum s = MakeScan(0);
            // Every scan copies scan 0, an MS1, and only its number and time change, so the run
            // has no MS2 at all.
            s.scanNumber = i + 1;
            s.retentionTime = i;
            return s;
        },
        error));
    VRawfile raw;
    ASSERT_TRUE(raw.open(path)) << raw.lastError().toStdString();
    bool msms = true;
    ASSERT_TRUE(raw.hasMSMS(raw.firstScan(), raw.lastScan(), msms));
    EXPECT_FALSE(msms);
    EXPECT_EQ(raw.filters(), QStringList{"+ c NSI Full ms [ 300.00-2000.00]"});
    std::vector<CVXChro> traces;
    ASSERT_TRUE(raw.chromatograms({{kVXTICTrace, "ms2", {}}}, 0, 0, traces));
    // With no MS2 scans, the ms2 TIC trace has no points.
    EXPECT_TRUE(traces[0].points.empty());
}

TEST(RunFileWriterTest, ReportsAFolderThatCannotBeWritten) {
    QString error;
    EXPECT_FALSE(WriteRunFile("/nonexistent-folder/run.mzML", 1, MakeScan, error));
    EXPECT_FALSE(error.isEmpty());
    // For a file it cannot read, ReadEveryPeakWithLibrary gives -1 rather than a peak count.
    EXPECT_EQ(ReadEveryPeakWithLibrary("/nonexistent-folder/run.mzML", error), -1);
}

}  // namespace

// The library's writer asks for spectra from threads of its own: a maker that reads another run
// (one reader, one thread at a time) is asked one spectrum at a time all the same.
TEST(RunFileWriterTest, TheMakerIsAskedOneSpectrumAtATime) {
    QTemporaryDir folder;
    // The mgf format is included here, unlike the read-back test.
    for (const char* name : {"run.mzML", "run.mzXML", "run.mgf"}) {
        std::atomic<int> inside{0};
        std::atomic<bool> together{false};
        QString error;
        ASSERT_TRUE(WriteRunFile(
            folder.filePath(name), 400,
            [&](int index) {
                // fetch_add returns the count before this call, so a non-zero value means another
                // call is still inside.
                if (inside.fetch_add(1) != 0) together = true;
                RunSpectrum s = MakeScan(index % 4);
                s.scanNumber = index + 1;
                // The pause lengthens each call, so an overlap between threads would be caught.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                inside.fetch_sub(1);
                return s;
            },
            error))
            << error.toStdString();
        EXPECT_FALSE(together) << name;
    }
}
