/*
 * Tests the data-file record types (configuration, user trace definitions, spectra, chromatograms,
 * display captions and results) along with the core name lookups and folder paths. Records are
 * checked in pairs: copy_object followed by is_equal, or a field changed and the pair compared
 * again. Lists that grow when an index past their end is read are checked, as are the Empty and
 * Initialize resets. Each test builds its own objects. The path test points XDG_DATA_HOME at a
 * temporary folder while it checks the data path.
 */
#include "platform/fileio/VXConfiguration.h"
#include "platform/fileio/VXCore.h"
#include "platform/fileio/VXResults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

TEST(VXRecordsTest, ConfigurationCopiesAndCompares) {
    CVXConfiguration a;
    CVXConfiguration b;
    EXPECT_TRUE(a.is_equal(b));
    // Touching a record creates it with its initial values: still equal.
    ASSERT_NE(a.GetAxesDefaults(3), nullptr);
    EXPECT_TRUE(a.is_equal(b));
    a.GetAxesDefaults(3)->YAxisAbsolute("Counts");
    EXPECT_FALSE(a.is_equal(b));
    b.copy_object(a);
    EXPECT_TRUE(b.is_equal(a));
    // axesPositions lies outside the axes defaults, yet changing it still breaks equality, so
    // is_equal covers that field too.
    b.axesPositions.leftMode = 1;
    EXPECT_FALSE(b.is_equal(a));
    // Index 3 gives a record while 5 and -1 give null, so the accepted range stops below 5 and
    // excludes negatives.
    EXPECT_EQ(a.GetAxesDefaults(5), nullptr);
    EXPECT_EQ(a.GetAxesDefaults(-1), nullptr);
}

TEST(VXRecordsTest, UserTraceDefinitionsGrowOnAccessAndCount) {
    CVXUserTraceDefWrapper traces;
    EXPECT_EQ(traces.GetSize(), 0);
    // Reading index 2 of an empty list grows it to three entries (0, 1 and 2), each starting
    // empty.
    CVXUserTraceDef* third = traces.GetAt(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(traces.GetSize(), 3);
    EXPECT_TRUE(third->IsEmpty());
    third->detectorType = kVXMSDevice;
    third->enabled = 1;
    // A 70-character title is cut to kMaxTitleLength when set.
    third->Title(QString(70, u'x'));
    EXPECT_EQ(third->Title().size(), CVXUserTraceDef::kMaxTitleLength);
    EXPECT_EQ(traces.CountEnabled(), 1);
    // Shrinking to one entry drops the enabled third one, so the count falls from 1 to 0.
    traces.SetSize(1);
    EXPECT_EQ(traces.CountEnabled(), 0);
    EXPECT_EQ(traces.GetAt(-1), nullptr);
}

TEST(VXRecordsTest, SpectrumListsGrowOnAccess) {
    CVXSpec spec;
    // Index 1 on an empty list adds entries 0 and 1, giving a count of 2.
    spec.GetMassRange(1)->high = 2000.0;
    EXPECT_EQ(spec.GetMassRangeCount(), 2);
    spec.GetPeakAt(0)->dPosition = 445.3;
    EXPECT_EQ(spec.GetPeakCount(), 1);
    spec.header.data.nScanNumber = 12;
    CVXSpec copy;
    copy.copy_object(spec);
    EXPECT_EQ(copy.header.data.nScanNumber, 12);
    // Initialize resets only the header; the copy already took scan number 12.
    spec.header.Initialize();
    EXPECT_EQ(spec.header.data.nScanNumber, 0);
    spec.Empty();
    EXPECT_EQ(spec.GetPeakCount(), 0);
}

TEST(VXRecordsTest, ChromatogramDataRangesFollowThePoints) {
    CVXChro chro;
    chro.UpdateDataRanges();
    EXPECT_EQ(chro.dataTimeEnd, 0.0);
    // Ranges are the minimum and maximum over all points: times 1 to 3 and intensities 0.5 to 50,
    // with the highest intensity at the middle point.
    chro.points = {{1.0, 5.0, 0, 1}, {2.0, 50.0, 0, 2}, {3.0, 0.5, 0, 3}};
    chro.UpdateDataRanges();
    EXPECT_EQ(chro.dataTimeStart, 1.0);
    EXPECT_EQ(chro.dataTimeEnd, 3.0);
    EXPECT_EQ(chro.dataIntensityLow, 0.5);
    EXPECT_EQ(chro.dataIntensityHigh, 50.0);
}

TEST(VXRecordsTest, ChromatogramDisplayKeepsAxisCaptions) {
    CVXChroDisplay display;
    display.XAxisChromatogramLabel("Minutes");
    display.YAxisAbsoluteLabel("Counts");
    CVXChroDisplay copy;
    copy.copy_object(display);
    EXPECT_EQ(copy.XAxisChromatogramLabel(), "Minutes");
    EXPECT_EQ(copy.YAxisAbsoluteLabel(), "Counts");
    // A caption that was never set copies over as kDefaultYAxisRelative.
    EXPECT_EQ(copy.YAxisRelativeLabel(), kDefaultYAxisRelative);
}

TEST(VXRecordsTest, ResultsHolderStartsEmpty) {
    CVXfile file;
    CVXResults* results = file.GetCurrentResults();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->RawFilePath().isEmpty());
    EXPECT_EQ(results->GetCurrentUserResult(), nullptr);
    results->SetRawFilePath("/data/run.mzML");
    // Index 1 grows userResults to two entries; currentUserResult then selects one of them by
    // index.
    results->GetUserResultAt(1)->Name("TIC");
    results->currentUserResult = 1;
    EXPECT_EQ(results->GetCurrentUserResult()->Name(), "TIC");
    results->Empty();
    EXPECT_TRUE(results->RawFilePath().isEmpty());
    EXPECT_TRUE(results->userResults.empty());
}

TEST(VXCoreTest, NamesOfDetectorAndTraceTypes) {
    const char* detectors[] = {"MS", "Analog", "A/D Card", "PDA", "UV"};
    QString name;
    // Detector types 0 to 4 map to the names in order. Type 5 fails and leaves name empty.
    for (int type = 0; type < 5; ++type) {
        ASSERT_TRUE(TranslateDetectorTypeToString(type, name));
        EXPECT_EQ(name, detectors[type]);
    }
    EXPECT_FALSE(TranslateDetectorTypeToString(5, name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(TranslateDetectorTypeToString(-1, name));

    // Trace type numbers are not contiguous: 0 to 3 are trace types, but 5 is not.
    const std::pair<int, const char*> traces[] = {
        {0, "Mass Range"},        {1, "TIC"},
        {2, "Base Peak"},         {3, "Neutral Fragment"},
        {11, "Analog 1"},         {21, "Wavelength Range"},
        {22, "Total Absorbance"}, {23, "Spectrum Maximum"},
        {34, "Channel D"},        {41, "A/D Card Ch. 1"}};
    for (const auto& [type, expected] : traces) {
        ASSERT_TRUE(TranslateTraceTypeToString(type, name)) << type;
        EXPECT_EQ(name, expected);
    }
    EXPECT_FALSE(TranslateTraceTypeToString(5, name));
}

TEST(VXCoreTest, PathsAreTheProgramFolderAndAPerUserDataFolder) {
    QString program;
    ASSERT_TRUE(GetVeltrixCorePath(program));
    EXPECT_TRUE(QFileInfo(program).isDir());

    QTemporaryDir data;
    // The old value is kept so it can be put back afterwards, or unset if it was empty.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QString folder;
    ASSERT_TRUE(GetVeltrixCoreDataPath(folder));
    // The data folder sits below XDG_DATA_HOME, and the call creates it, as the isDir check
    // confirms.
    EXPECT_EQ(folder, data.path() + "/Korvath/Veltrix");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    if (previous.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previous);
    }
    EXPECT_FALSE(GetVeltrixCoreVersionString().isEmpty());
}

}  // namespace
