// Peak lists (MGF): scan numbers from what converters write, impossible precursors.

#include "platform/rawfile/VRawfile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

// A peak list of one spectrum per block of header lines.
QString WritePeakList(const QTemporaryDir& dir, const QStringList& headers) {
    // Each header becomes one BEGIN IONS to END IONS block with charge 2+ and the two peaks 200.1
    // and 300.2, so a list of two headers holds two spectra.
    QByteArray text;
    for (const QString& header : headers)
        text +=
            "BEGIN IONS\n" + header.toUtf8() + "\nCHARGE=2+\n200.1 100.0\n300.2 50.0\nEND IONS\n";
    const QString path = dir.filePath(QStringLiteral("list.mgf"));
    QFile f(path);
    // A failed open or a short write gives an empty path, so the caller's open fails instead of
    // reading part of a list.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return QString();
    return path;
}

// The fixture's three spectra span scans 565 to 570, so scan numbers come from the file and not
// from positions, and a number inside that span may be missing.
TEST(PeakList, ScanNumbersComeFromTheTitlesAndScanLines) {
    VRawfile raw;
    ASSERT_TRUE(raw.open(zartest::DataPath(QStringLiteral("rawfile/titled.mgf"))))
        << raw.lastError().toStdString();
    ASSERT_TRUE(raw.setCurrentController(0, 1));
    EXPECT_EQ(raw.numSpectra(), 3);
    EXPECT_EQ(raw.firstScan(), 565);
    EXPECT_EQ(raw.lastScan(), 570);
    RawScanHeader header;
    ASSERT_TRUE(raw.scanHeader(566, header));
    EXPECT_DOUBLE_EQ(header.precursorMass, 500.9);
    EXPECT_EQ(header.precursorCharge, 3);
    EXPECT_FALSE(raw.scanHeader(567, header)) << "no such scan";
}

TEST(PeakList, WhatCountsAsAScanNumber) {
    // Each case gives the header lines of two spectra and the first and last scan expected; in the
    // third case the SCANS line wins over the title's scan=5, and the range 900-902 gives its
    // start, 900.
    const struct {
        const char* first;
        const char* second;
        int firstScan;
        int lastScan;
    } cases[] = {
        {"TITLE=a scan=12", "TITLE=b scan=15", 12, 15},
        {"TITLE=x NativeID:\"controllerType=0 scan=7\"", "TITLE=y, scan=9,", 7, 9},
        {"SCANS=900-902\nTITLE=a scan=5", "SCANS=910,911", 900, 910},
        {"TITLE=rescan=12", "TITLE=b scan=15", 1, 2},    // not a word of its own: positions
        {"TITLE=a scan=12.5", "TITLE=b scan=15", 1, 2},  // not a whole number
        {"TITLE=a scan=x12", "TITLE=b scan=15", 1, 2},
        {"TITLE=a scan=12", "TITLE=b", 1, 2},          // one without: positions for all
        {"TITLE=a scan=12", "TITLE=b scan=12", 1, 2},  // the same twice: positions
        {"SCANS=0", "SCANS=-4", 1, 2},
    };
    // Each case writes to its own temporary directory, so no list is left over from an earlier
    // case.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        VRawfile raw;
        ASSERT_TRUE(raw.open(WritePeakList(dir, {c.first, c.second})))
            << raw.lastError().toStdString();
        ASSERT_TRUE(raw.setCurrentController(0, 1));
        EXPECT_EQ(raw.firstScan(), c.firstScan) << c.first << " / " << c.second;
        EXPECT_EQ(raw.lastScan(), c.lastScan) << c.first << " / " << c.second;
    }
}

TEST(PeakList, ImpossiblePrecursorsCountAsNotGiven) {
    // Each bad value is tried in turn beside a second spectrum with a valid 445.35, which must
    // keep its value, so one impossible precursor spoils only its own spectrum.
    for (const char* pepmass : {"-5", "0", "1e308", "-1e308", "nan", "inf", "250000"}) {
        QTemporaryDir dir;
        VRawfile raw;
        ASSERT_TRUE(raw.open(WritePeakList(
            dir, {QStringLiteral("TITLE=a\nPEPMASS=%1").arg(pepmass), "TITLE=b\nPEPMASS=445.35"})))
            << pepmass << ": " << raw.lastError().toStdString();
        ASSERT_TRUE(raw.setCurrentController(0, 1));
        RawScanHeader header;
        ASSERT_TRUE(raw.scanHeader(1, header)) << pepmass;
        // An exact compare holds here because a precursor that is not given reads back as 0.0.
        EXPECT_EQ(header.precursorMass, 0.0) << pepmass;
        ASSERT_TRUE(raw.scanHeader(2, header));
        EXPECT_DOUBLE_EQ(header.precursorMass, 445.35);
    }
}

}  // namespace

namespace {

TEST(PeakList, NumbersThatAreNoNumbersAreLeftOut) {
    QTemporaryDir dir;
    VRawfile raw;
    // The first block's extra lines come before the writer's own CHARGE line and two peaks, so its
    // NaN retention time reads as 0.0, and its NaN position and infinite intensity peaks are
    // dropped.
    ASSERT_TRUE(raw.open(
        WritePeakList(dir, {"TITLE=a\nRTINSECONDS=nan\nPEPMASS=445.35\nnan 20.0\n300.0 inf\n",
                            "TITLE=b\nRTINSECONDS=12\nPEPMASS=445.35"})))
        << raw.lastError().toStdString();
    ASSERT_TRUE(raw.setCurrentController(0, 1));
    std::vector<CVXDataPeak> peaks;
    RawScanHeader header;
    ASSERT_TRUE(raw.spectrum(1, peaks, &header));
    ASSERT_EQ(peaks.size(), 2u) << "the block's own two peaks; the two impossible ones are out";
    EXPECT_DOUBLE_EQ(peaks[0].dPosition, 200.1);
    EXPECT_DOUBLE_EQ(header.retentionTime, 0.0);
    // Averaging must carry no NaN or infinite position over from the first spectrum's bad lines.
    ASSERT_TRUE(raw.averageSpectrum({1, 2}, peaks));
    for (const CVXDataPeak& p : peaks) EXPECT_TRUE(std::isfinite(p.dPosition));
}

}  // namespace
