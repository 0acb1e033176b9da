// The document's access to the run: spectra at a time, scan headers, the chromatogram request
// made of the user's traces and its read, and the display values the panes ask for.

#include "document/hub/ZarDoc.h"

#include "platform/core/FreedMemory.h"
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace zar;

namespace {

// Nine scans a tenth of a minute apart from 1.0: MS1 scans 1, 4, 7 and MS2 scans between them.
// Every scan has peaks at 500.0 (50) and at 600.5 (25) and one of its own at 400 + scan.
// `precursor` and `name` make another run of the same shape.
QString WriteNineScans(const QTemporaryDir& dir, double precursor = 500.25,
                       const QString& name = QStringLiteral("Nine.mzML")) {
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(WriteRunFile(
        path, 9,
        [precursor](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = 1.0 + i * 0.1 + 0.0000004;
            s.windowLow = 100.0;
            s.windowHigh = 1000.0;
            s.mz = {400.0 + i + 1, 500.0, 600.5};
            s.intensity = {100.0 * (i + 1), 50.0, 25.0};
            if (i % 3 != 0) {
                s.msLevel = 2;
                s.precursors = {{precursor, 2, QStringLiteral("cid"), 35.0}};
            }
            return s;
        },
        error))
        << error.toStdString();
    return path;
}

class ZarDocRawFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(doc.OnOpenDocument(WriteNineScans(dir))); }
    CVXResults& results() { return *doc.GetCurrentResults(); }
    QTemporaryDir dir;
    CZarDoc doc;
};

}  // namespace

TEST_F(ZarDocRawFile, OpeningReadsTheRunsTracesIntoTheUserResults) {
    ASSERT_EQ(results().userResults.size(), 2u);
    EXPECT_EQ(results().userResults[0].Name(), QStringLiteral("TIC"));
    EXPECT_EQ(results().userResults[1].Name(), QStringLiteral("Base Peak"));
    EXPECT_EQ(results().userResults[0].chro.points.size(), 9u);
    EXPECT_EQ(results().displaySlotCount, 2);
    EXPECT_EQ(results().currentTraceNumber, 0);
    EXPECT_EQ(doc.GetCurrentResultType(), 0) << "the mass spectrometer's trace is current";
}

TEST_F(ZarDocRawFile, SpectrumAtATimeIsTheNearestScanTheFilterPasses) {
    CVXSpec spectrum;
    ASSERT_TRUE(doc.ReadSpectrum(0, 1, nullptr, 1.31, &spectrum, &spectrum.filter));
    const CVXSpectrumHeaderData& h = spectrum.header.data;
    EXPECT_EQ(h.nScanNumber, 4);
    EXPECT_DOUBLE_EQ(h.dRT, 1.3) << "six decimals";
    EXPECT_DOUBLE_EQ(h.dBasePeakMass, 404.0);
    EXPECT_DOUBLE_EQ(h.dMinPeakIntensity, 25.0);
    EXPECT_DOUBLE_EQ(h.dMinPeakMass, 600.5);
    ASSERT_EQ(spectrum.peaks.size(), 3u);
    ASSERT_EQ(spectrum.massRanges.size(), 1u);
    EXPECT_DOUBLE_EQ(spectrum.massRanges[0].low, 100.0);
    EXPECT_DOUBLE_EQ(spectrum.massRanges[0].high, 1000.0);
    EXPECT_EQ(spectrum.segmentSizes, std::vector<int>{3});
    EXPECT_TRUE(spectrum.filter.FilterString().contains(QStringLiteral("Full ms ")));

    // An MS/MS filter moves the same time to the nearest MS/MS scan.
    CVXFilter ms2;
    ASSERT_TRUE(ms2.FilterString(QStringLiteral("ms2")));
    ASSERT_TRUE(doc.ReadSpectrum(0, 1, &ms2, 1.29, &spectrum, &spectrum.filter));
    EXPECT_EQ(spectrum.header.data.nScanNumber, 3);
    EXPECT_TRUE(spectrum.filter.FilterString().contains(QStringLiteral("ms2")));
}

TEST_F(ZarDocRawFile, ControllersTheRunDoesNotHoldReadNothing) {
    zartest::MessageBoxCapture boxes;
    CVXSpec spectrum;
    EXPECT_FALSE(doc.ReadSpectrum(3, 1, nullptr, 1.3, &spectrum, nullptr)) << "no detector";
    EXPECT_FALSE(doc.ReadSpectrum(0, 2, nullptr, 1.3, &spectrum, nullptr)) << "one MS only";
    EXPECT_FALSE(doc.ReadSpectrum(0, 0, nullptr, 1.3, &spectrum, nullptr));
    EXPECT_TRUE(spectrum.peaks.empty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ZarDocRawFile, HeadersOfAScanAndOfATime) {
    CVXSpec spectrum;
    CVXFilter filter;
    ASSERT_TRUE(doc.ReadScanHeader(2, &spectrum, &filter));
    EXPECT_EQ(spectrum.header.data.nScanNumber, 2);
    EXPECT_DOUBLE_EQ(spectrum.header.data.dRT, 1.1);
    EXPECT_TRUE(filter.FilterString().contains(QStringLiteral("ms2")));
    ASSERT_TRUE(doc.ReadSpectrumHeader(1.74, &spectrum, nullptr));
    EXPECT_EQ(spectrum.header.data.nScanNumber, 8);
    EXPECT_FALSE(doc.ReadScanHeader(99, &spectrum, nullptr));
}

TEST(ZarDocIntensityExtremes, ADetectorSpectrumStatesItsSmallestAndLargestIntensity) {
    CVXSpectrumHeaderData h;
    h.dBasePeakIntensity = 7.0;
    CZarDoc::TakeIntensityExtremes({}, h);
    EXPECT_EQ(h.dBasePeakIntensity, 7.0) << "no peaks: nothing changes";
    CZarDoc::TakeIntensityExtremes(
        {{210.0, 0.5, 0, 0}, {220.0, 0.9, 0, 0}, {230.0, 0.2, 0, 0}, {240.0, 0.9, 0, 0}}, h);
    EXPECT_EQ(h.dMinPeakIntensity, 0.2);
    EXPECT_EQ(h.dMinPeakMass, 230.0);
    EXPECT_EQ(h.dBasePeakIntensity, 0.9);
    EXPECT_EQ(h.dBasePeakMass, 220.0) << "the first of equal maxima";
}

TEST(ZarDocRequest, SingleMassesAreWidenedByTheTolerance) {
    struct Case {
        double tolerance;
        int unit;
        double low, high;
    };
    const Case cases[] = {
        {0.5, CVXGeneralChroResult::kAmu, 499.5, 500.5},
        {20.0, CVXGeneralChroResult::kMmu, 499.98, 500.02},
        {10.0, CVXGeneralChroResult::kPpm, 499.995, 500.005},
    };
    for (const Case& c : cases) {
        const auto r =
            CZarDoc::WidenedRanges({{500.0, 500.0}, {600.0, 700.0}}, c.tolerance, c.unit);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(r[0].low, c.low, 1e-9) << c.unit;
        EXPECT_NEAR(r[0].high, c.high, 1e-9) << c.unit;
        EXPECT_EQ(r[1], CVX_MassRange(600.0, 700.0)) << "a real range stays";
    }
}

TEST_F(ZarDocRawFile, AUserTraceOfOneMassFindsThePeaksWithinTheTolerance) {
    CVXUserTraceDefWrapper& defs = results().userTraceDefs;
    defs.RemoveAll();
    CVXUserTraceDef* d = defs.GetAt(0);
    d->enabled = 1;
    d->detectorType = kVXMSDevice;
    d->traceType = kVXMassRangeTrace;
    d->ranges = {{500.2, 500.2}};
    d->Title(QStringLiteral("Near 500"));
    CVXUserTraceDef* off = defs.GetAt(1);
    off->detectorType = kVXMSDevice;
    off->traceType = kVXTICTrace;  // not enabled: not read

    ASSERT_TRUE(doc.ReadChromatogram(false, true));
    const CVXGeneralChroResult& general = results().generalChro;
    ASSERT_EQ(general.request.size(), 1u);
    EXPECT_NEAR(general.request[0].ranges[0].low, 499.7, 1e-9);
    EXPECT_NEAR(general.request[0].ranges[0].high, 500.7, 1e-9);
    EXPECT_EQ(defs.GetAt(0)->ranges[0], CVX_MassRange(500.2, 500.2)) << "the user's own stay";
    ASSERT_TRUE(doc.ReadChromatogramsRange(true, true, true));
    ASSERT_TRUE(doc.ReadChromatograms(true, true, true));
    ASSERT_EQ(results().userResults.size(), 1u);
    const CVXUserResult& u = results().userResults[0];
    EXPECT_EQ(u.Name(), QStringLiteral("Near 500"));
    ASSERT_EQ(u.chro.points.size(), 9u);
    for (const CVXDataPeak& p : u.chro.points) EXPECT_DOUBLE_EQ(p.dIntensity, 50.0);
    EXPECT_EQ(results().tracesDefined, 1);
    EXPECT_EQ(results().displaySlotCount, 1);
    EXPECT_EQ(results().slotArray, std::vector<int>{0});
}

// The user's own traces of peaks are read with the run, in its one pass over the file.
TEST_F(ZarDocRawFile, AnOpenReadsTheRunOnceForTracesOfPeaksToo) {
    CVXUserTraceDefWrapper& defs = results().userTraceDefs;
    defs.RemoveAll();
    for (int type : {int(kVXTICTrace), int(kVXMassRangeTrace), int(kVXNeutralFragmentTrace)}) {
        CVXUserTraceDef* d = defs.GetAt(defs.GetSize());
        d->enabled = 1;
        d->detectorType = kVXMSDevice;
        d->traceType = type;
        if (type == kVXMassRangeTrace) d->ranges = {{500.2, 500.2}};
        if (type == kVXNeutralFragmentTrace) d->ranges = {{0.25, 0.25}};
    }
    ASSERT_EQ(doc.RunOpenOptions().traces.size(), 3u);
    ASSERT_TRUE(doc.OnOpenDocument(doc.GetRawFilePath()));
    const VRawfile& raw = *doc.GetRawFile();
    EXPECT_EQ(raw.spectraReadFromDisk(), 9) << "each spectrum once";
    EXPECT_FALSE(raw.peaksInMemory());
    ASSERT_EQ(results().userResults.size(), 3u);
    ASSERT_EQ(results().userResults[1].chro.points.size(), 9u);
    for (const CVXDataPeak& p : results().userResults[1].chro.points)
        EXPECT_DOUBLE_EQ(p.dIntensity, 50.0);
    // 500.25 - 0.25 is the peak at 500.0 of each MS2 scan.
    ASSERT_EQ(results().userResults[2].chro.points.size(), 6u);
    EXPECT_DOUBLE_EQ(results().userResults[2].chro.points[0].dIntensity, 50.0);
}

// A run opened by a reader of its own (on a worker) is taken as the document's own open would
// take it, also the run already open; one that did not open is told the same way, the open run
// staying.
TEST_F(ZarDocRawFile, ARunOpenedElsewhereIsTakenAsTheDocumentsOwn) {
    const QString path = doc.GetRawFilePath();
    const std::size_t traces = results().userResults.size();
    const std::vector<CVXDataPeak> tic = results().userResults[0].chro.points;
    auto reader = std::make_unique<VRawfile>();
    ASSERT_TRUE(reader->open(path, doc.RunOpenOptions()));
    const VRawfile* opened = reader.get();
    ASSERT_TRUE(doc.OnOpenDocument(path, std::move(reader)));
    EXPECT_EQ(doc.GetRawFile(), opened);
    ASSERT_EQ(results().userResults.size(), traces);
    EXPECT_EQ(results().userResults[0].chro.points.size(), tic.size());
    EXPECT_EQ(results().userResults[0].chro.points.back().dIntensity, tic.back().dIntensity);
    ASSERT_NE(doc.GetMSnPrecursorList(), nullptr);

    zartest::MessageBoxCapture boxes;
    auto failed = std::make_unique<VRawfile>();
    const QString missing = dir.filePath(QStringLiteral("missing.mzML"));
    EXPECT_FALSE(failed->open(missing));
    EXPECT_FALSE(doc.OnOpenDocument(missing, std::move(failed)));
    ASSERT_EQ(boxes.texts().size(), 1);
    // The fixed words, then the reader's reason alone.
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Error - failed to open raw file.\nThe file \"%1\" does not exist.")
                  .arg(missing));
    EXPECT_EQ(doc.GetRawFile(), opened) << "the open run stays";
    EXPECT_EQ(doc.GetRawFilePath(), path);
}

// The MSn list of a run read for the document is made on the thread that reads it, and taken
// only for the run it was made of: a reader opened again on another run, or a run read by the
// document itself, gets the list of its own scans.
TEST_F(ZarDocRawFile, TheMSnListIsMadeWhereTheRunIsReadAndKeptToItsRun) {
    const auto precursorOf = [this] {
        const CMSnPrecursorList* list = doc.GetMSnPrecursorList();
        return list && list->Groups().size() == 1 && list->Groups()[0].scans.size() == 6u
                   ? list->Groups()[0].precursors.at(0)
                   : 0.0;
    };
    ASSERT_EQ(precursorOf(), 500.25) << "the document's own open";
    const QString other = WriteNineScans(dir, 700.5, QStringLiteral("Other.mzML"));

    RawOpenOptions options = doc.RunOpenOptions();
    ASSERT_TRUE(options.whenOpen);
    std::thread::id madeOn;
    options.whenOpen = [&madeOn, make = options.whenOpen](VRawfile& run) {
        madeOn = std::this_thread::get_id();
        make(run);
    };
    auto reader = std::make_unique<VRawfile>();
    std::thread worker([&] { ASSERT_TRUE(reader->open(other, options)); });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(madeOn, workerId);
    ASSERT_TRUE(doc.OnOpenDocument(other, std::move(reader)));
    EXPECT_EQ(precursorOf(), 700.5);

    // The list made beside the first run is not that of the run the reader holds at last.
    auto reopened = std::make_unique<VRawfile>();
    ASSERT_TRUE(reopened->open(WriteNineScans(dir, 800.75, QStringLiteral("Third.mzML")),
                               doc.RunOpenOptions()));
    const QString fourth = WriteNineScans(dir, 900.5, QStringLiteral("Fourth.mzML"));
    ASSERT_TRUE(reopened->open(fourth));
    ASSERT_TRUE(doc.OnOpenDocument(fourth, std::move(reopened)));
    EXPECT_EQ(precursorOf(), 900.5);

    // A failed open leaves no list for the next.
    auto failed = std::make_unique<VRawfile>();
    EXPECT_FALSE(failed->open(dir.filePath(QStringLiteral("missing.mzML")), doc.RunOpenOptions()));
    ASSERT_TRUE(doc.OnOpenDocument(other));
    EXPECT_EQ(precursorOf(), 700.5);
}

// File > New starts afresh: the run's traces and MSn list are no longer the document's, and
// they are freed on the thread that gives memory back, after what it was handed before, not on
// the caller's; the next run opens as the first did.
TEST_F(ZarDocRawFile, FileNewHandsTheRunsTracesAndMSnListOver) {
    ASSERT_EQ(results().userResults.size(), 2u);
    ASSERT_NE(doc.GetMSnPrecursorList(), nullptr);
    // A trace named by the user: the name is shared with the old results for as long as they
    // live.
    const QString name = QString::number(1234567) + QStringLiteral(" trace");
    results().userResults[0].Name(name);
    ASSERT_FALSE(name.isDetached());
    // That thread is held on what it was handed first.
    std::atomic<bool> release{false};
    GiveFreedMemoryBackSoon(std::shared_ptr<const void>(&release, [](const std::atomic<bool>* r) {
        while (!r->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    doc.OnNewDocument();
    ASSERT_NE(doc.GetCurrentResults(), nullptr);
    EXPECT_TRUE(results().userResults.empty());
    EXPECT_TRUE(results().scanFilters.isEmpty());
    EXPECT_TRUE(results().RawFilePath().isEmpty());
    EXPECT_EQ(doc.GetMSnPrecursorList(), nullptr);
    EXPECT_FALSE(name.isDetached()) << "the old results were freed on the caller's thread";
    release = true;
    ASSERT_TRUE(zartest::WaitFor([&] { return !IsGivingFreedMemoryBack() && name.isDetached(); }));

    ASSERT_TRUE(doc.OnOpenDocument(WriteNineScans(dir, 650.5, QStringLiteral("Next.mzML"))));
    ASSERT_EQ(results().userResults.size(), 2u);
    EXPECT_EQ(results().userResults[0].chro.points.size(), 9u);
    ASSERT_NE(doc.GetMSnPrecursorList(), nullptr);
    EXPECT_EQ(doc.GetMSnPrecursorList()->Groups().at(0).precursors.at(0), 650.5);
}

TEST_F(ZarDocRawFile, WithNoTraceEnabledOnlyAResetBringsTheRunsTraces) {
    results().userTraceDefs.RemoveAll();
    ASSERT_TRUE(doc.ReadChromatogram(false, true));
    EXPECT_TRUE(results().generalChro.request.empty());
    ASSERT_TRUE(doc.ReadChromatogram(true, true));
    ASSERT_EQ(results().generalChro.request.size(), 2u);
    EXPECT_EQ(results().generalChro.request[1].traceType, kVXBasePeakTrace);
}

TEST(ZarDocRangeValue, TheValueOfTheNearestPoint) {
    const std::vector<CVXDataPeak> list{{1.0, 10.0, 0, 1}, {2.0, 20.0, 0, 2}, {3.0, 30.0, 0, 3}};
    EXPECT_EQ(CZarDoc::GetRangeValue(&list, 2.4), 20.0);
    EXPECT_EQ(CZarDoc::GetRangeValue(&list, 2.6), 30.0);
    EXPECT_EQ(CZarDoc::GetRangeValue(&list, 2.5), 20.0) << "a tie goes to the earlier";
    EXPECT_EQ(CZarDoc::GetRangeValue(nullptr, 2.0), -1.0);
    const std::vector<CVXDataPeak> none;
    EXPECT_EQ(CZarDoc::GetRangeValue(&none, 2.0), -1.0);
}

TEST(ZarDocDisplay, AxesWidthsAreTheCustomSpacingOfEachSide) {
    CZarDoc doc;
    double left = -1, right = -1;
    doc.GetChroTraceInfo(left, right);
    EXPECT_EQ(left, 0.0) << "automatic";
    EXPECT_EQ(right, 0.0);
    doc.GetConfiguration().axesPositions.leftMode = 1;
    doc.GetConfiguration().axesPositions.leftSpacing = 8.5;
    doc.GetChroTraceInfo(left, right);
    EXPECT_EQ(left, 8.5);
    EXPECT_EQ(right, 0.0);
}

TEST_F(ZarDocRawFile, SpectrumDisplayOfAResultOfTheCurrentOneOrOfTheConfiguration) {
    results().userResults[1].specDisplay.yAxisScaleType = kVXScaleAbsolute;
    doc.GetConfiguration().GetAxesDefaults(3)->specYScaleType = kVXScaleAbsolute;
    EXPECT_EQ(doc.GetSpectrumDisplay(1, true, false), kVXScaleAbsolute);
    EXPECT_EQ(doc.GetSpectrumDisplay(0, false, true), kVXScaleRelative) << "trace 0 is current";
    results().currentUserResult = 1;
    EXPECT_EQ(doc.GetSpectrumDisplay(0, false, true), kVXScaleAbsolute);
    EXPECT_EQ(doc.GetSpectrumDisplay(3, false, false), kVXScaleAbsolute);
    EXPECT_EQ(doc.GetSpectrumDisplay(0, false, false), kVXScaleRelative);
}

TEST_F(ZarDocRawFile, DisplaySettingsPutTheAxisTitlesOnEveryTrace) {
    doc.ApplyDisplaySettings(QStringLiteral("min"), QStringLiteral("mass"), QStringLiteral("%"),
                             QStringLiteral("counts"));
    for (const CVXUserResult& u : results().userResults) {
        EXPECT_EQ(u.chroDisplay.XAxisChromatogramLabel(), QStringLiteral("min"));
        EXPECT_EQ(u.chroDisplay.YAxisAbsoluteLabel(), QStringLiteral("counts"));
    }
    doc.GetConfiguration().GetAxesDefaults(0)->YAxisRelative(QStringLiteral("Relative"));
    doc.ApplyDisplaySettings();
    EXPECT_EQ(results().userResults[1].chroDisplay.YAxisRelativeLabel(),
              QStringLiteral("Relative"));
    EXPECT_EQ(results().userResults[1].chroDisplay.XAxisChromatogramLabel(),
              QStringLiteral("Time (min)"));
}

TEST_F(ZarDocRawFile, ResultTypeIsTheDetectorOfTheCurrentTrace) {
    results().userResults[1].chro.detectorType = kVXPDADevice;
    results().currentUserResult = 1;
    EXPECT_EQ(doc.GetCurrentResultType(), kVXPDADevice);
    results().currentUserResult = -1;
    EXPECT_EQ(doc.GetCurrentResultType(), -1);
}

TEST(ZarDocSave, SavingSaysTheDocumentHasNothingToSave) {
    zartest::MessageBoxCapture boxes;
    CZarDoc doc;
    EXPECT_TRUE(doc.OnSaveDocument(QStringLiteral("/tmp/anything")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Code under construction...")});
}
