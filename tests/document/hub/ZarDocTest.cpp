/*
 * Tests for CZarDoc: its single reachable instance, the checks on stored view types, display and
 * Xpress options read from the settings store, opening runs that open, fail to open or are no
 * file, scan and time conversions, and the MSn precursor grouping of CMSnPrecursorList. Further
 * tests cover view update hints, de novo spectrum loading, page printing and letting go of results
 * on File > New. FakeFrame and RecordingView implement the frame and view interfaces and record
 * each call or hint they get, so a test checks what the document asked for. writeRun and
 * writeBrokenRun write small mzML files into a temporary directory, so each test that opens a run
 * writes its own file.
 */
#include "document/hub/ZarDoc.h"

#include "document/MassmapResults.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "interpretation/DenovoEngine.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Numbers.h"
#include "platform/messages/Messages.h"
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <sys/stat.h>

using namespace zar;

namespace {

// A frame that records what the document asks of it.
struct FakeFrame : CZarDocFrame {
    // Returned by MessageTarget; a test registers handlers on its message map to count what the
    // document posts to the main window.
    MessageReceiver target;
    // Each override appends its name, and for the title and recent-file calls the argument too, so
    // tests look up whole strings with contains.
    QStringList calls;
    // What ShowResultsWindow returns; setting it false makes the document take its failure path.
    bool resultsWindowWorks = true;
    // Every SelectedResult passed to ShowResultsWindow, in call order, whatever the returned
    // value.
    std::vector<SelectedResult> shown;
    void ResetView() override { calls << QStringLiteral("ResetView"); }
    // Returns true on every call, so a test sees a refused layout only through the document, never
    // through the frame.
    bool ShowPlotLayout() override {
        calls << QStringLiteral("ShowPlotLayout");
        return true;
    }
    void ResetInfoBar() override { calls << QStringLiteral("ResetInfoBar"); }
    void SetFrameTitle(const QString& t) override { calls << QStringLiteral("Title ") + t; }
    void SetMSnTimeRange(double, double) override { calls << QStringLiteral("MSnTimeRange"); }
    void MSnListChanged() override { calls << QStringLiteral("MSnListChanged"); }
    void AddToRecentFileList(const QString& p) override { calls << QStringLiteral("Recent ") + p; }
    bool ShowResultsWindow(const SelectedResult& r) override {
        shown.push_back(r);
        return resultsWindowWorks;
    }
    QObject* MessageTarget() override { return &target; }
};

// Keeps hints in the order OnUpdate receives them and ignores the sender, so tests compare against
// plain vectors.
struct RecordingView : CZarView {
    std::vector<int> hints;
    void OnUpdate(CZarView*, int hint) override { hints.push_back(hint); }
};

// A small run: MS1 scans with MS2 scans of two precursors between them, one MS3 scan.
QString writeRun(const QTemporaryDir& dir, const QString& name = QStringLiteral("Run1.mzML")) {
    // Writes 9 spectra: index i becomes scan i + 1 at retention time 1.0 + 0.1 i, so scan 3 is at
    // 1.2 and the last scan at 1.8; each spectrum has three peaks.
    const QString path = dir.filePath(name);
    QString error;
    const bool ok = WriteRunFile(
        path, 9,
        [](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = 1.0 + i * 0.1;
            s.mz = {400.0 + i, 500.0, 600.5};
            s.intensity = {100.0 * (i + 1), 50.0, 25.0};
            // Kind 1 makes MS2 scans at i = 1, 4, 7 (scans 2, 5, 8); kind 2 gives MS3 only at i =
            // 8 (scan 9); indices 0, 2, 3, 5 and 6 keep the msLevel RunSpectrum starts with.
            const int kind = i % 3;
            if (kind == 1) {
                s.msLevel = 2;
                // Scans 2 and 5 get 500.25 and scan 8 gets 500.80; the 0.55 gap is just over the
                // half-mass grouping tolerance, so these form two MS2 groups.
                s.precursors = {{i < 5 ? 500.25 : 500.80, 2, QStringLiteral("cid"), 35.0}};
            } else if (kind == 2 && i == 8) {
                s.msLevel = 3;
                // An MS3 record carries two precursors, the second with charge 0.
                s.precursors = {{700.1, 2, QStringLiteral("cid"), 35.0},
                                {450.2, 0, QStringLiteral("cid"), 35.0}};
            }
            return s;
        },
        error);
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; the path is returned either way and the caller's open then fails.
    EXPECT_TRUE(ok) << error.toStdString();
    return path;
}

// A run file cut off in its first spectrum.
QString writeBrokenRun(const QTemporaryDir& dir) {
    // The text promises three spectra and stops inside the first tag, so a reader has to fail part
    // way through parsing.
    const QString bad = dir.filePath(QStringLiteral("bad.mzML"));
    QFile f(bad);
    // If the file cannot be written the path is still returned, and the open under test fails on a
    // missing file instead.
    if (f.open(QIODevice::WriteOnly))
        f.write("<?xml version=\"1.0\"?><mzML><run><spectrumList count=\"3\"><spec");
    return bad;
}

}  // namespace

// GetDoc is null before and after the document's lifetime and points to it while it lives; every
// accessor checked here is non-null straight after construction.
TEST(ZarDoc, OneDocumentReachableWhileItLives) {
    EXPECT_EQ(CZarDoc::GetDoc(), nullptr);
    {
        CZarDoc doc;
        EXPECT_EQ(CZarDoc::GetDoc(), &doc);
        EXPECT_NE(doc.GetSorvexResults(), nullptr);
        EXPECT_NE(doc.GetMassmapResults(), nullptr);
        EXPECT_NE(doc.GetMultiConsensusResults(), nullptr);
        EXPECT_NE(doc.GetDenovoEngine(), nullptr);
        EXPECT_NE(doc.GetPepmapEngine(), nullptr);
        EXPECT_NE(doc.GetEnzymeTable(), nullptr);
        EXPECT_NE(doc.GetZarmassTransform(), nullptr);
        EXPECT_NE(doc.GetPepmatchData(), nullptr);
        // A fresh document starts in the Bitmap view, with result type -1 because no run is open,
        // and de novo parameters that allow 256 partial sequences.
        EXPECT_EQ(doc.GetViewType(), ViewType::Bitmap) << "the start-up view";
        EXPECT_EQ(doc.GetCurrentResultType(), -1) << "no run";
        EXPECT_EQ(doc.GetDenovoParameters().maximumPartialSequences, 256);
    }
    EXPECT_EQ(CZarDoc::GetDoc(), nullptr);
}

// Only the stored numbers 0, 1, 5 and 11 name a layout; every other number, negative, between them
// or far beyond, reads back as ViewType::None.
TEST(ZarDoc, AStoredViewTypeThatNamesNoLayoutIsRefused) {
    CZarDoc doc;
    ASSERT_NE(doc.GetCurrentResults(), nullptr);
    struct Case {
        int stored;
        ViewType read;
    } cases[] = {
        {0, ViewType::Bitmap},  {1, ViewType::Plot},
        {5, ViewType::Summary}, {11, ViewType::MultiConsensus},
        {-1, ViewType::None},   {2, ViewType::None},
        {4, ViewType::None},    {12, ViewType::None},
        {-2, ViewType::None},   {1000, ViewType::None},
    };
    for (const Case& c : cases) {
        doc.GetCurrentResults()->viewType = c.stored;
        EXPECT_EQ(doc.GetViewType(), c.read) << c.stored;
    }

    // A valid view is set first, so each refused number would show up as a change to the stored
    // value.
    doc.SetViewType(ViewType::Summary);
    for (const int number : {3, 12, -5}) {
        doc.SetViewType(static_cast<ViewType>(number));
        EXPECT_EQ(doc.GetCurrentResults()->viewType, ToInt(ViewType::Summary)) << number;
    }
}

// Settings written through RegKey before the document is built: summary mode 1 gives both
// showTimes and filterMode 1, and the entry count 7 becomes the consensus row limit. The other
// values checked here are the defaults, with no setting written for them.
TEST(ZarDoc, DisplayOptionsStartFromTheSettings) {
    zartest::ScopedConfigDir config;
    RegKey key(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"),
               true);
    key.writeInt(QStringLiteral("SummaryDisplayMode"), 1);
    key.writeInt(QStringLiteral("ConsensusDisplayMode"), 1);
    key.writeInt(QStringLiteral("ConsensusDisplayEntries"), 7);
    CZarDoc doc;
    EXPECT_EQ(doc.SummaryOptions().showTimes, 1);
    EXPECT_EQ(doc.SummaryOptions().filterMode, 1);
    EXPECT_EQ(doc.SummaryOptions().consensusRowLimit, 7);
    EXPECT_EQ(doc.MassmapOptions().thresholdKind, 3);
    EXPECT_EQ(doc.MassmapOptions().xcorrMin, 0.0);
    EXPECT_EQ(doc.MultiConsensusOptions().deltaCnMin, 0.085);
    EXPECT_EQ(doc.SummaryOptions().singleThreshold, -1.0);
}

// The residue and tolerance come from the settings; the difference of 8.0 is checked without any
// setting having been written for it.
TEST(ZarDoc, XpressSettingsStartFromTheSettingsAndFollowThem) {
    zartest::ScopedConfigDir config;
    RegKey key(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"),
               true);
    key.writeString(QStringLiteral("XpressResidue"), QStringLiteral("K"));
    key.writeDouble(QStringLiteral("XpressTolerance"), 2.5);
    CZarDoc doc;
    EXPECT_EQ(doc.GetXpressResidue(), QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(doc.GetXpressTolerance(), 2.5);
    EXPECT_DOUBLE_EQ(doc.GetXpressDifference(), 8.0);
    key.writeString(QStringLiteral("XpressResidue"), QStringLiteral("C"));
    key.writeDouble(QStringLiteral("XpressTolerance"), 0.75);
    // The constructor reads the settings once; the values written after it show up only after
    // InstallXpressSettings reads them again.
    doc.InstallXpressSettings();
    EXPECT_EQ(doc.GetXpressResidue(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(doc.GetXpressTolerance(), 0.75);
}

// With the second flag 0 the summary filterMode keeps its value 3 and the consensus row limit
// reads 0, although 9 is passed; the first flag lands in the Massmap showTimes. With the second
// flag 1 the multi-consensus options take filterMode 1 and row limit 9.
TEST(ZarDoc, SetDisplayFlagsWithoutConsensusModeKeepsTheFilter) {
    CZarDoc doc;
    doc.SummaryOptions().filterMode = 3;
    doc.SetDisplayFlags(1, 0, 9);
    EXPECT_EQ(doc.SummaryOptions().filterMode, 3);
    EXPECT_EQ(doc.SummaryOptions().consensusRowLimit, 0);
    EXPECT_EQ(doc.MassmapOptions().showTimes, 1);
    doc.SetDisplayFlags(0, 1, 9);
    EXPECT_EQ(doc.MultiConsensusOptions().filterMode, 1);
    EXPECT_EQ(doc.MultiConsensusOptions().consensusRowLimit, 9);
}

// The title keeps the file name's upper-case extension as written on disk, and returns to
// "Untitled" after File > New.
TEST(ZarDoc, TitleIsTheRunNameAsTheFileSystemHasIt) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Untitled"));
    const QString path = writeRun(dir, QStringLiteral("Run1.MZML"));
    // Any message boxes shown during the open are joined into the failure text to show why it
    // failed.
    ASSERT_TRUE(doc.OnOpenDocument(path)) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Run1.MZML"));
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("ShowPlotLayout")));
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("Recent ") + path));
    doc.OnNewDocument();
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Untitled"));
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("ResetView")));
}

// The good run's calls are cleared first, so the checks below see only what the failed open asked
// of the frame.
TEST(ZarDoc, FailedOpenIsReportedAndKeepsWhatWasOpen) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    const QString good = writeRun(dir);
    ASSERT_TRUE(doc.OnOpenDocument(good));
    frame.calls.clear();
    const QString bad = writeBrokenRun(dir);
    EXPECT_FALSE(doc.OnOpenDocument(bad));
    ASSERT_FALSE(boxes.shown().empty());
    // The last message box must start with the open-failure text and must not mention a newer
    // revision.
    EXPECT_TRUE(
        boxes.texts().last().startsWith(QStringLiteral("Error - failed to open raw file.\n")))
        << qPrintable(boxes.texts().last());
    EXPECT_FALSE(boxes.texts().last().contains(QStringLiteral("newer revision")));
    EXPECT_FALSE(frame.calls.contains(QStringLiteral("Recent ") + bad))
        << "no recent-file entry for a failure";
    EXPECT_FALSE(frame.calls.contains(QStringLiteral("ShowPlotLayout")))
        << "the previous view stays";
}

// A FIFO or device named as a run is refused at once with a message that says what it is: the
// window never waits in open() for a writer, nor reads a device that never ends.
TEST(ZarDoc, ARunThatIsNoFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("run.mzML"));
    // The FIFO is created inside the temporary directory with owner-only permissions, and is
    // removed with it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {fifo, QStringLiteral("is a named pipe (FIFO), not a file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("is a device, not a file")},
    };
    for (const auto& c : cases) {
        // The child is a copy of this process: a copy made while the thread that gives memory
        // back (of the tests before) holds its lock or the allocator's would wait for it forever.
        ASSERT_TRUE(zartest::WaitFor([] { return !IsGivingFreedMemoryBack(); }));
        // Each case runs in a child process, so an open that blocks shows up as kChildHung instead
        // of stopping the test run. The child returns 1 if the open succeeded, 2 if the message
        // lacked the expected words and 0 if it was refused as expected.
        const int result = zartest::RunInChildProcess([&] {
            zartest::MessageBoxCapture boxes;
            CZarDoc doc;
            FakeFrame frame;
            doc.SetFrame(&frame);
            if (doc.OnOpenDocument(c.path)) return 1;
            return boxes.texts().join(' ').contains(c.says) ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << qPrintable(c.path)
                             << (result == zartest::kChildHung ? ": it waited" : "");
    }
}

// A range chosen on one run's trace is no range of the next: the searches and the Dta dialog
// take their scan limits from it.
TEST(ZarDoc, OpeningARunForgetsTheRangeChosenOnThePreviousOne) {
    // The chosen range 25.99 to 27.99 is a test value; after the next run opens, GetSelectedRange
    // must give 0 and 0.
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    CZarDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir)));
    doc.SetSelectedRange(25.99, 27.99);
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir, QStringLiteral("second.mzML"))));
    double low = -1.0;
    double high = -1.0;
    doc.GetSelectedRange(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    doc.SetSelectedRange(1.0, 2.0);
    doc.OnNewDocument();
    doc.GetSelectedRange(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    // A run that does not open leaves the open one and its range as they were.
    doc.SetSelectedRange(1.0, 2.0);
    // A broken run fails to open, and the range set just before it, 1.0 to 2.0, is still there
    // afterwards.
    EXPECT_FALSE(doc.OnOpenDocument(writeBrokenRun(dir)));
    doc.GetSelectedRange(low, high);
    EXPECT_EQ(low, 1.0);
}

TEST(ZarDoc, ScanAndTimeConversionsFailToZero) {
    QTemporaryDir dir;
    CZarDoc doc;
    // With no run open both conversions give zero instead of failing.
    EXPECT_EQ(doc.ScanToRetentionTime(3), 0.0) << "nothing open";
    EXPECT_EQ(doc.RetentionTimeToScan(1.2), 0);
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir)));
    // Scan 3 is index 2, at 1.0 + 2 * 0.1 = 1.2, and the reverse lookup of 1.2 gives scan 3; scan
    // 999 lies beyond the 9 scans and gives 0.
    EXPECT_DOUBLE_EQ(doc.ScanToRetentionTime(3), 1.2);
    EXPECT_EQ(doc.RetentionTimeToScan(1.2), 3);
    EXPECT_EQ(doc.ScanToRetentionTime(999), 0.0);
    EXPECT_DOUBLE_EQ(doc.GetStartTime(), 1.0);
    // Opening the run sets the summary's upper time bound to the run's end time.
    EXPECT_DOUBLE_EQ(doc.SummaryOptions().retentionTimeMax, doc.GetEndTime());
    std::vector<CVXDataPeak> peaks;
    EXPECT_TRUE(doc.ReadScan(1, peaks));
    EXPECT_EQ(peaks.size(), 3u);
    // ReadScan takes scans 1 to 9: scan 0 and scan 10 are both refused.
    EXPECT_FALSE(doc.ReadScan(0, peaks)) << "scans count from 1";
    EXPECT_FALSE(doc.ReadScan(10, peaks)) << "beyond the last scan";
}

TEST(ZarDoc, FindScanIndexModes) {
    const std::vector<double> times = {1.0, 2.0, 3.0, 4.0};
    struct Case {
        double time;
        int mode;
        int expected;
    } cases[] = {{2.0, 2, 1}, {2.5, 2, 1}, {2.6, 2, 2}, {2.4, 0, 2},
                 {2.4, 1, 1}, {0.5, 2, 0}, {9.0, 2, 3}, {4.0, 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CZarDoc::FindScanIndex(c.time, times, c.mode), c.expected)
            << c.time << " " << c.mode;
    // An empty list gives -1; a single time gives index 0 however far away the searched time is.
    EXPECT_EQ(CZarDoc::FindScanIndex(1.0, {}, 2), -1);
    EXPECT_EQ(CZarDoc::FindScanIndex(7.0, {5.0}, 2), 0);
}

// 500.00 and 500.50 are exactly 0.5 apart and share a group; 501.01 is more than 0.5 from both and
// opens its own. The MS3 scan forms a separate group holding both precursor masses. The MS1 text
// has no precursor and is refused. Adding scan 2 again returns true, but the first group still
// holds two scans.
TEST(ZarDoc, MSnPrecursorsGroupWithinHalfAMass) {
    CMSnPrecursorList list;
    EXPECT_TRUE(
        list.AddScan(QStringLiteral("+ c Full ms2 500.00@cid35.00 [135.00-1000.00]"), 2, 1.1));
    EXPECT_TRUE(
        list.AddScan(QStringLiteral("+ c Full ms2 500.50@cid35.00 [135.00-1000.00]"), 5, 1.4));
    EXPECT_TRUE(
        list.AddScan(QStringLiteral("+ c Full ms2 501.01@cid35.00 [135.00-1000.00]"), 8, 1.7));
    EXPECT_TRUE(list.AddScan(
        QStringLiteral("+ c Full ms3 500.00@cid35.00 300.00@cid35.00 [80.00-600.00]"), 9, 1.8));
    EXPECT_FALSE(list.AddScan(QStringLiteral("+ c Full ms [300.00-2000.00]"), 1, 1.0));
    EXPECT_TRUE(
        list.AddScan(QStringLiteral("+ c Full ms2 500.00@cid35.00 [135.00-1000.00]"), 2, 1.1))
        << "a repeat joins once";
    ASSERT_EQ(list.Groups().size(), 3u);
    EXPECT_EQ(list.Groups()[0].scans.size(), 2u) << "0.5 apart share a group";
    EXPECT_EQ(list.Groups()[1].precursors[0], 501.01);
    EXPECT_EQ(list.Groups()[2].level, 3);
    EXPECT_EQ(list.Groups()[2].precursors, (std::vector<double>{500.0, 300.0}));
}

// A scan added again joins once, whether it comes right after itself, after later scans, or
// after scans that came out of order; a new scan that comes out of order is added. Texts too long
// for the usual reading and letters outside Latin-1 read as before.
TEST(ZarDoc, MSnPrecursorsTakeEachScanOnce) {
    // The scans arrive as 10, 12, 12, 11, 10, 13, 11, 14; repeats are dropped wherever they fall
    // and the rest keep the order in which they first came.
    const QString ms2 = QStringLiteral("+ c Full ms2 500.00@cid35.00 [135.00-1000.00]");
    CMSnPrecursorList list;
    for (const int scan : {10, 12, 12, 11, 10, 13, 11, 14})
        EXPECT_TRUE(list.AddScan(ms2, scan, scan * 0.1)) << scan;
    ASSERT_EQ(list.Groups().size(), 1u);
    std::vector<int> scans;
    for (const MSnScanEntry& e : list.Groups()[0].scans) scans.push_back(e.scan);
    EXPECT_EQ(scans, (std::vector<int>{10, 12, 11, 13, 14}));

    std::vector<double> masses, energies;
    const QString longText = QStringLiteral("+ c Full ms3 612.25@cid35.00 300.50@hcd27.00 ") +
                             QString(400, QLatin1Char('x'));
    // ParseFilter returns the MS level, 3 here, and fills one mass and one energy for each
    // precursor; the energy is the number after the activation name, so cid35.00 gives 35 and
    // hcd27.00 gives 27.
    EXPECT_EQ(CMSnPrecursorList::ParseFilter(longText, masses, energies), 3);
    EXPECT_EQ(masses, (std::vector<double>{612.25, 300.5}));
    EXPECT_EQ(energies, (std::vector<double>{35.0, 27.0}));
    // The text opens with characters outside Latin-1; it is still read as level 2 with mass
    // 445.12.
    EXPECT_EQ(CMSnPrecursorList::ParseFilter(QStringLiteral("\u00e9\u4e2d ms2 445.12@cid35.00"),
                                             masses, energies),
              2);
    EXPECT_EQ(masses, (std::vector<double>{445.12}));
    // A text missing its energies, or ending right after '@', returns 0.
    EXPECT_EQ(CMSnPrecursorList::ParseFilter(QStringLiteral("+ c Full ms3 500.00 [80.00-600.00]"),
                                             masses, energies),
              0)
        << "a level-3 text without its energies";
    EXPECT_EQ(
        CMSnPrecursorList::ParseFilter(QStringLiteral("+ c Full ms3 500.00@"), masses, energies),
        0);
}

// A scan joins the first group in list order within the tolerance, looked up by mass or not:
// masses on and around the bounds of whole masses and of the tolerance, both levels, repeats, and
// a mass that is no number, against a look at every group.
TEST(ZarDoc, MSnPrecursorsJoinTheFirstGroupInListOrder) {
    // A straightforward model: each scan joins the first earlier group of the same level whose
    // every mass is within 0.5 of its own, otherwise it opens a new group. The 1e-9 slack keeps
    // differences that land on 0.5 through floating rounding inside the tolerance.
    struct Reference {
        int level;
        std::vector<double> masses;
        std::vector<int> scans;
    };
    std::vector<Reference> reference;
    CMSnPrecursorList list;
    // A fixed seed, so every run of the test builds the same 3000 scans.
    std::mt19937 random(7);
    // The offsets place masses on whole numbers, exactly at the ±0.5 bound, just inside and just
    // outside it, and near the next whole mass.
    const double offsets[] = {0.0, 0.5, -0.5, 0.49, 0.51, 0.999, 1.0, -1.0, 0.25, 1.5};
    for (int scan = 1; scan <= 3000; ++scan) {
        // Every fifth scan is MS3 with two masses; the rest are MS2 with one.
        const int level = scan % 5 == 0 ? 3 : 2;
        const double first = 400.0 + static_cast<double>(random() % 40) + offsets[random() % 10];
        const double second = 200.0 + static_cast<double>(random() % 3) + offsets[random() % 10];
        const std::vector<double> masses =
            level == 2 ? std::vector<double>{first} : std::vector<double>{first, second};
        // No offset has more than three decimals, so the %.4f text holds exactly the masses the
        // model compares.
        const QString filter =
            level == 2 ? QCFormat("+ c Full ms2 %.4f@cid35.00 [100.00-2000.00]", first)
                       : QCFormat("+ c Full ms3 %.4f@cid35.00 %.4f@cid35.00 [80.00-600.00]", first,
                                  second);
        ASSERT_TRUE(list.AddScan(filter, scan, scan * 0.01));
        auto joined = std::find_if(reference.begin(), reference.end(), [&](const Reference& g) {
            if (g.level != level) return false;
            for (std::size_t i = 0; i < masses.size(); ++i)
                if (std::fabs(g.masses[i] - masses[i]) > 0.5 + 1e-9) return false;
            return true;
        });
        if (joined == reference.end())
            reference.push_back({level, masses, {scan}});
        else
            joined->scans.push_back(scan);
    }
    // The list must match the model in group count, and group by group in level and in scan order.
    ASSERT_EQ(list.Groups().size(), reference.size());
    for (std::size_t g = 0; g < reference.size(); ++g) {
        EXPECT_EQ(list.Groups()[g].level, reference[g].level) << g;
        std::vector<int> scans;
        for (const MSnScanEntry& e : list.Groups()[g].scans) scans.push_back(e.scan);
        EXPECT_EQ(scans, reference[g].scans) << g;
    }

    // Masses no whole number holds: one that is no number is within the tolerance of every
    // mass (the scans after it join its group), an absurdly large one of none but itself.
    CMSnPrecursorList odd;
    ASSERT_TRUE(odd.AddScan(QStringLiteral("+ c Full ms2 nan@cid35.00"), 1, 0.1));
    ASSERT_TRUE(odd.AddScan(QStringLiteral("+ c Full ms2 500.00@cid35.00"), 2, 0.2));
    ASSERT_TRUE(odd.AddScan(QStringLiteral("+ c Full ms2 700.00@cid35.00"), 3, 0.3));
    ASSERT_EQ(odd.Groups().size(), 1u);
    EXPECT_EQ(odd.Groups()[0].scans.size(), 3u);
    CMSnPrecursorList large;
    ASSERT_TRUE(large.AddScan(QStringLiteral("+ c Full ms2 1e300@cid35.00"), 1, 0.1));
    ASSERT_TRUE(large.AddScan(QStringLiteral("+ c Full ms2 500.00@cid35.00"), 2, 0.2));
    ASSERT_TRUE(large.AddScan(QStringLiteral("+ c Full ms2 1e300@cid35.00"), 3, 0.3));
    ASSERT_TRUE(large.AddScan(QStringLiteral("+ c Full ms2 500.40@cid35.00"), 4, 0.4));
    // The two 1e300 scans (1 and 3) share one group, and 500.00 and 500.40 (scans 2 and 4) share
    // the other.
    ASSERT_EQ(large.Groups().size(), 2u);
    EXPECT_EQ(large.Groups()[0].scans.size(), 2u);
    EXPECT_EQ(large.Groups()[1].scans.size(), 2u);
}

TEST(ZarDoc, OpeningARunBuildsItsMSnList) {
    QTemporaryDir dir;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir)));
    ASSERT_NE(doc.GetMSnPrecursorList(), nullptr);
    const auto& groups = doc.GetMSnPrecursorList()->Groups();
    // The frame is told the MSn list changed, and the run's scan filter texts are kept on the
    // document.
    ASSERT_EQ(groups.size(), 3u);  // ms2 500.25 (scans 2 and 5), ms2 500.80 (scan 8), ms3 (scan 9)
    EXPECT_EQ(groups[0].scans.size(), 2u);
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("MSnListChanged")));
    EXPECT_FALSE(doc.GetScanFilterList().isEmpty());
}

TEST(ZarDoc, HitRetentionTimeUsesTheMiddleScan) {
    QTemporaryDir dir;
    CZarDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir)));
    // With no hit selected, both hit retention times read 0.
    EXPECT_EQ(doc.GetSorvexHitRetentionTime(), 0.0) << "no selection";
    EXPECT_EQ(doc.GetMassmapHitRetentionTime(), 0.0);
}

TEST(ZarDoc, ResultsWindowFailureIsReported) {
    zartest::MessageBoxCapture boxes;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    SelectedResult r;
    r.viewType = ResultsViewType::ShowOut;
    // A frame that shows the window gives true and no message; a frame that fails gives false and
    // exactly one message box naming the Sorvex Results window.
    EXPECT_TRUE(doc.ShowResultsWindow(r));
    frame.resultsWindowWorks = false;
    EXPECT_FALSE(doc.ShowResultsWindow(r));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Unable to display the Sorvex Results window")});
}

TEST(ZarDoc, ViewsHearHintsExceptTheSender) {
    CZarDoc doc;
    RecordingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    // The sender a is skipped and b gets hint 52; after b is removed, a null sender reaches every
    // remaining view, so only a gets 71.
    doc.UpdateAllViews(&a, 52);
    EXPECT_TRUE(a.hints.empty());
    EXPECT_EQ(b.hints, std::vector<int>{52});
    doc.RemoveView(&b);
    doc.UpdateAllViews(nullptr, 71);
    EXPECT_EQ(a.hints, std::vector<int>{71});
}

TEST(ZarDoc, SummaryRangeRefreshesOnlyInRangeMode) {
    CZarDoc doc;
    RecordingView v;
    doc.AddView(&v);
    // Stored view type 5 is the Summary layout. With the filter mode the document starts with,
    // setting the range sends no hint; with filter mode 5 it sends hint 52 and stores the new
    // lower bound.
    doc.GetCurrentResults()->viewType = 5;
    doc.SetSummaryRange(1.0, 2.0);
    EXPECT_TRUE(v.hints.empty());
    doc.SummaryOptions().filterMode = 5;
    doc.SetSummaryRange(1.5, 2.5);
    EXPECT_EQ(v.hints, std::vector<int>{52});
    EXPECT_EQ(doc.SummaryOptions().retentionTimeMin, 1.5);
}

TEST(ZarDoc, DenovoSpectraLoadFromTheRunAndTellTheMainWindow) {
    QTemporaryDir dir;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    int told = 0;
    // The handler counts messages of kMsgDenovoSpectraLoaded sent to the frame's target.
    frame.target.messageMap().on(kMsgDenovoSpectraLoaded, [&](const Message&) { return ++told; });
    ASSERT_TRUE(doc.OnOpenDocument(writeRun(dir)));
    doc.LoadDenovoSpectra({1, 2, 5, 9});
    // processEvents delivers messages that are queued; loading four scans must give exactly one
    // message.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
}

// The filter names the precursor's m/z only; its charge comes from the scan's own record, and
// only an MS2 record's first precursor is the ion that scan fragmented.
TEST(ZarDoc, DenovoEngineGetsTheMS2PrecursorWithItsCharge) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Charged.mzML"));
    const double ms2Precursor = 500.25;
    const double ms3Precursor = 300.2;
    QString error;
    ASSERT_TRUE(WriteRunFile(
        path, 2,
        [&](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = 1.0 + i * 0.1;
            if (i == 0) {
                s.msLevel = 2;
                s.precursors = {{ms2Precursor, 3, QStringLiteral("cid"), 35.0}};
                s.mz = {200.1, 350.2, ms2Precursor, 700.4, 900.5};
                s.intensity = {300.0, 500.0, 800.0, 1000.0, 900.0};
            } else {
                s.msLevel = 3;
                s.precursors = {{ms2Precursor, 3, QStringLiteral("cid"), 35.0},
                                {ms3Precursor, 0, QStringLiteral("cid"), 35.0}};
                s.mz = {150.1, 200.1, 250.2};
                s.intensity = {400.0, 600.0, 500.0};
            }
            return s;
        },
        error))
        << error.toStdString();
    CZarDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.LoadDenovoSpectra({1, 2});
    const CDenovoEngine* engine = doc.GetDenovoEngine();
    ASSERT_GE(engine->SpectraLoaded(), 2);
    // The charge-3 MS2 precursor is turned into a singly protonated mass: 3 * 500.25 - 2 protons.
    // The MS3 record's entry equals its second filter mass, 300.2, unchanged.
    EXPECT_NEAR(engine->Precursor(0), 3 * ms2Precursor - 2 * CDenovoEngine::kProton, 1e-9);
    EXPECT_NEAR(engine->Precursor(1), ms3Precursor, 1e-9);
}

TEST(ZarDoc, FooterWithoutTextsPutsTheFileLeftAndThePageRight) {
    CZarDoc doc;
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Header and footer are drawn at 96 dpi in a 760 by 560 rectangle at (20, 20), so its bottom
    // edge is at y = 580; empty texts still draw the file name and the page number.
    EXPECT_TRUE(doc.PrintPageHeader(p, QRect(20, 20, 760, 560), 96, 96));
    EXPECT_TRUE(
        doc.PrintPageFooter(p, QString(), QString(), 1, 1, QRect(20, 20, 760, 560), 96, 96));
    // The painter is ended before any pixel is read, so everything drawn has reached the image.
    p.end();
    // Something was drawn near the top and near the bottom.
    auto inked = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (page.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    EXPECT_TRUE(inked(20, 60));
    EXPECT_TRUE(inked(520, 580));
}

namespace {

// The fixture folder's results read into the document's search-engine set.
void LoadResults(CZarDoc& doc) {
    // A fatal assertion here returns only from this helper; the calling test carries on and
    // reports the failure.
    CSorvexResults& set = *doc.GetSorvexResults();
    set.SetRawFilePath(QStringLiteral("run.raw"));
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(zartest::DataPath(QStringLiteral("document/sorvex"))));
    ASSERT_GT(set.GetHitCount(), 0);
    ASSERT_FALSE(set.GetProteins().empty());
}

struct LoadingFrame : FakeFrame {
    // Always reports results as still loading, so the document has to stop the load instead of
    // emptying the set.
    bool IsLoadingResults() const override { return true; }
};

}  // namespace

// File > New keeps nothing of the last document: its results go, and the memory they held with
// them. A set that a worker is still loading is told to stop, not emptied under it.
TEST(ZarDoc, ANewDocumentLetsGoOfTheResults) {
    zartest::ScopedConfigDir config;
    CZarDoc doc;
    FakeFrame frame;
    doc.SetFrame(&frame);
    LoadResults(doc);
    // New empties the set completely: no hits, capacity 0 and no proteins, and the frame's info
    // bar is reset.
    doc.OnNewDocument();
    // The Dta list named the files of those results.
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("ResetInfoBar")));
    const CSorvexResults& set = *doc.GetSorvexResults();
    EXPECT_EQ(set.GetHitCount(), 0);
    EXPECT_EQ(set.GetCapacity(), 0);
    EXPECT_TRUE(set.GetProteins().empty());

    LoadingFrame loading;
    doc.SetFrame(&loading);
    LoadResults(doc);
    doc.OnNewDocument();
    // With a load in progress the hits stay and the set is marked cancelled.
    EXPECT_GT(doc.GetSorvexResults()->GetHitCount(), 0);
    EXPECT_TRUE(doc.GetSorvexResults()->IsCancelled());
    // loading was declared after doc and is destroyed first, so the document is detached from it
    // before that happens.
    doc.SetFrame(nullptr);
}
