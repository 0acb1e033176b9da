/*
 * Tests CDtaSpectrum, which reads dta text made of a header line with precursor and charge
 * followed by m/z and intensity lines. read takes a path and readBytes takes bytes in memory; both
 * must agree on the result, the header, the line count and the kept peaks. prepare then spreads
 * the peaks into bins of a given width, keeping at most kTopPeakSlots non-zero bins, and can
 * refuse the spectrum. findPeak looks an m/z up in those bins. ScanNumbers is the number scanner
 * that line parsing relies on.
 */
#include "databases/DtaSpectrum.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

QString Fixture(const char* name) {
    return zartest::DataPath(QString("databases/fasta/") + name);
}

// A spectrum file of isolated peaks on an empty background.
QString WriteSpectrum(const QTemporaryDir& dir, double precursor, int charge,
                      const std::vector<std::pair<double, double>>& peaks) {
    // The precursor is written with four decimals and intensities with one. Every peak is a line
    // of its own, so each is counted once.
    QByteArray text =
        QByteArray::number(precursor, 'f', 4) + " " + QByteArray::number(charge) + "\n";
    for (const auto& [mz, intensity] : peaks)
        text += QByteArray::number(mz, 'f', 4) + " " + QByteArray::number(intensity, 'f', 1) + "\n";
    return dbtest::WriteFile(dir, "s.dta", text);
}

}  // namespace

TEST(DtaSpectrum, ReadsHeaderAndKeepsOnlyPositivePeaks) {
    CDtaSpectrum s;
    ASSERT_EQ(s.read(Fixture("search.dta")), CDtaSpectrum::ReadResult::Ok);
    EXPECT_DOUBLE_EQ(s.precursor(), 1000.5);
    EXPECT_EQ(s.charge(), 2);
    EXPECT_EQ(s.lineCount(), 4);
    // lineCount counts the lines after the header, blank ones included. Four lines are counted
    // here but only two of their peaks are kept.
    ASSERT_EQ(s.peaks().size(), 2u);  // intensity 0 and negative m/z dropped
    EXPECT_DOUBLE_EQ(s.peaks()[1].mz, 300.0);
    EXPECT_DOUBLE_EQ(s.peaks()[1].intensity, 1000.0);
}

TEST(DtaSpectrum, BadFilesAreRefused) {
    const struct {
        const char* name;
        CDtaSpectrum::ReadResult result;
    } cases[] = {
        {"absent.dta", CDtaSpectrum::ReadResult::CannotOpen},
        {"badheader.dta", CDtaSpectrum::ReadResult::CannotRead},
        {"headeronly.dta", CDtaSpectrum::ReadResult::CannotRead},
    };
    for (const auto& c : cases) {
        CDtaSpectrum s;
        EXPECT_EQ(s.read(Fixture(c.name)), c.result) << c.name;
    }
    QTemporaryDir dir;
    CDtaSpectrum s;
    EXPECT_EQ(s.read(dbtest::WriteFile(dir, "empty.dta", "")),
              CDtaSpectrum::ReadResult::CannotRead);
    // Over-long lines are bounded, not overrun, and count once.
    const QString longLine =
        dbtest::WriteFile(dir, "long.dta", "500 1\n100 " + QByteArray(10000, '5') + "\n200 7\n");
    ASSERT_EQ(s.read(longLine), CDtaSpectrum::ReadResult::Ok);
    EXPECT_EQ(s.lineCount(), 2);
}

TEST(DtaSpectrum, ImpossibleHeaderNumbersAreRefusedByTheReader) {
    QTemporaryDir dir;
    // NaN, infinities and charges outside the int range are refused at read, not left for prepare.
    for (const char* head : {"500 nan", "500 inf", "500 -inf", "500 1e308", "500 -1e308",
                             "500 2147483648", "nan 2", "inf 2", "-inf 2"}) {
        CDtaSpectrum s;
        EXPECT_EQ(s.read(dbtest::WriteFile(dir, "h.dta", QByteArray(head) + "\n100 5\n")),
                  CDtaSpectrum::ReadResult::CannotRead)
            << head;
    }
    CDtaSpectrum s;
    // The fraction is dropped, and 2147483647 still fits in an int.
    ASSERT_EQ(s.read(dbtest::WriteFile(dir, "h.dta", "500 2147483647.5\n100 5\n")),
              CDtaSpectrum::ReadResult::Ok);
    EXPECT_EQ(s.charge(), 2147483647);
}

TEST(DtaSpectrum, PrepareRefusesHeavyPrecursorsAndBadCharges) {
    // These files read fine but fail at prepare, which is where precursor mass and charge limits
    // are applied.
    for (const char* name : {"heavy.dta", "charge6.dta"}) {
        CDtaSpectrum s;
        ASSERT_EQ(s.read(Fixture(name)), CDtaSpectrum::ReadResult::Ok) << name;
        EXPECT_FALSE(s.prepare(kBinWidthAverage)) << name;
    }
    QTemporaryDir dir;
    CDtaSpectrum s;
    // Precursor 8191 at charge 5 is still accepted; at the average bin width it gives 8192 bins.
    ASSERT_EQ(s.read(WriteSpectrum(dir, 8191.0, 5, {{100, 10}})), CDtaSpectrum::ReadResult::Ok);
    EXPECT_TRUE(s.prepare(kBinWidthAverage));
    EXPECT_EQ(s.bins().size(), 8192u);
}

TEST(DtaSpectrum, IsolatedPeaksAreAllKeptAndFound) {
    QTemporaryDir dir;
    std::vector<std::pair<double, double>> peaks;
    // Ten peaks at 160, 220, … 1100 with intensities 100 to 1000.
    for (int i = 1; i <= 10; ++i) peaks.push_back({100.0 + 60.0 * i, 100.0 * i});
    peaks.push_back({1150.0, 5000.0});  // above MH+ + 100: left out of the bins
    CDtaSpectrum s;
    ASSERT_EQ(s.read(WriteSpectrum(dir, 1000.0, 2, peaks)), CDtaSpectrum::ReadResult::Ok);
    ASSERT_TRUE(s.prepare(kBinWidthMonoisotopic));
    // Precursor 1000 at the monoisotopic width gives 1024 bins. peaksUsed counts only the ten
    // peaks that land in bins.
    EXPECT_EQ(s.bins().size(), 1024u);
    EXPECT_EQ(s.peaksUsed(), 10);
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(s.findPeak(100.0 + 60.0 * i)) << i;
    // 130 falls between peaks. -1 and 1e300 lie outside the bins and must report no peak rather
    // than index past them.
    EXPECT_FALSE(s.findPeak(130.0));
    EXPECT_FALSE(s.findPeak(-1.0));
    EXPECT_FALSE(s.findPeak(1e300));
    double largest = 0.0;
    int nonZero = 0;
    for (double v : s.bins()) {
        largest = std::max(largest, v);
        nonZero += v > 0.0;
    }
    // The largest intensity read is 1000, yet the largest bin holds 100, so bins are not raw
    // intensities.
    EXPECT_DOUBLE_EQ(largest, 100.0);
    EXPECT_LE(nonZero, kTopPeakSlots);
}

TEST(DtaSpectrum, OnlyTheLargestPeaksSurvive) {
    QTemporaryDir dir;
    std::vector<std::pair<double, double>> peaks;
    // 600 peaks from 50 to 6040, far more than the slots, so only the largest survive.
    for (int i = 0; i < 600; ++i) peaks.push_back({50.0 + 10.0 * i, 10.0 + i});
    CDtaSpectrum s;
    ASSERT_EQ(s.read(WriteSpectrum(dir, 6500.0, 3, peaks)), CDtaSpectrum::ReadResult::Ok);
    ASSERT_TRUE(s.prepare(kBinWidthAverage));
    int nonZero = 0;
    for (double v : s.bins()) nonZero += v > 0.0;
    EXPECT_GT(nonZero, 0);
    EXPECT_LE(nonZero, kTopPeakSlots);
}

TEST(DtaSpectrum, ScanNumbersReadsLikeAFormattedScan) {
    double v[3];
    // Leading blanks, tabs, signs and exponents are taken, as with a formatted scan; the return
    // value is the count parsed.
    EXPECT_EQ(ScanNumbers("  1.5 -2e3\t7", v, 3), 3);
    EXPECT_DOUBLE_EQ(v[1], -2000.0);
    // Scanning stops at the first non-number, so the 4 after x is never read.
    EXPECT_EQ(ScanNumbers("12 x 4", v, 3), 1);
    EXPECT_EQ(ScanNumbers("", v, 3), 0);
}

namespace {

// The raw UTF-16 code units of the text, placed behind the bytes FF FE.
QByteArray Utf16WithMark(const QString& text) {
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

// A file is read as its bytes are: whatever its line ends, length, text or byte-order mark;
// a folder cannot be read as a spectrum.
TEST(DtaSpectrum, AFileReadsAsItsBytes) {
    // Each case is read once from a file and once from memory. The cases cover LF, CRLF and CR
    // line ends, a UTF-8 mark, UTF-16, a 70000-byte line, non-ASCII bytes, blank lines and an
    // empty file.
    const QByteArray cases[] = {
        "500.5 2\n100 5\n200 7\n",
        "500.5 2\r\n100 5\r\n200 7",
        "500.5 2\r100 5\r200 7\r",
        "\xEF\xBB\xBF"
        "500.5 2\n100 5\n",
        Utf16WithMark(QStringLiteral("500 2\n100 5\n")),
        "500.5 2\n100 " + QByteArray(70000, '5') + "\n200 7\n",
        "500.5 2\nk\xc3\xa4se 5\n100 \xe4 5\n300 9\n",
        "500.5 2\n\n\n",
        "",
        // Larger than a file read whole: read line by line.
        "500.5 2\n" + QByteArray("1234.5 6\n").repeated(2'000'000),
    };
    QTemporaryDir dir;
    for (const QByteArray& bytes : cases) {
        CDtaSpectrum fromFile;
        CDtaSpectrum fromBytes;
        const auto result = fromFile.read(dbtest::WriteFile(dir, "case.dta", bytes));
        // Any field that differs means the file path and the in-memory path parse differently.
        EXPECT_EQ(result, fromBytes.readBytes(bytes)) << bytes.left(40).toStdString();
        EXPECT_EQ(fromFile.precursor(), fromBytes.precursor());
        EXPECT_EQ(fromFile.charge(), fromBytes.charge());
        EXPECT_EQ(fromFile.lineCount(), fromBytes.lineCount());
        ASSERT_EQ(fromFile.peaks().size(), fromBytes.peaks().size());
        for (std::size_t i = 0; i < fromFile.peaks().size(); ++i) {
            EXPECT_EQ(fromFile.peaks()[i].mz, fromBytes.peaks()[i].mz);
            EXPECT_EQ(fromFile.peaks()[i].intensity, fromBytes.peaks()[i].intensity);
        }
    }
    CDtaSpectrum folder;
    // A folder opens as no file, so the reader reports CannotOpen rather than CannotRead.
    EXPECT_EQ(folder.read(dir.path()), CDtaSpectrum::ReadResult::CannotOpen);
}

// Plain ASCII is parsed from its bytes in place; behind a UTF-8 byte-order mark the same text
// goes through the line reader. Both must read every file alike: line ends, blanks before a
// line end (a number must never be taken from the next line), odd numbers, NULs, lines at and
// over the longest a line may be.
TEST(DtaSpectrum, PlainBytesReadAsTheLineReaderReadsThem) {
    // sizeof - 1 drops only the final terminator, so the inner NULs stay in the QByteArray.
    static constexpr char kWithNuls[] = "500.5 2\n100\0 5\n200 7\0\n";
    const QByteArray cases[] = {
        "500.5 2\n100 5\n200 7\n",
        "500.5 2\r\n100 5\r\n200 7",
        "500.5 2\r100 5\r\r200 7\r",
        "500.5 2\n\r\n100 5\n\n",
        "500.5\v\n2\n100 5\n",
        "500.5 2\n100\f\n5\n200 \t\v\r7 8\n",
        "500.5 2\n100 5 x\n1e3 2E-1\n0x1p3 5\n+12 .5\n-12 5\ninf 5\nnan 5\n12\n",
        QByteArray(kWithNuls, sizeof kWithNuls - 1),
        "500.5 2\n100 " + QByteArray(kMaxDtaLineLength - 4, '5') + "\n200 7\n",
        "500.5 2\n100 " + QByteArray(kMaxDtaLineLength - 3, '5') + "\n200 7\n",
        "500.5 2",
        "500.5 x\n100 5\n",
        "\n500.5 2\n100 5\n",
        "",
        "\r\n",
    };
    for (const QByteArray& bytes : cases) {
        CDtaSpectrum plain;
        CDtaSpectrum marked;
        const auto result = plain.readBytes(bytes);
        // The UTF-8 mark sends the same bytes through the line reader, and every field must match
        // the in-place parse.
        EXPECT_EQ(result, marked.readBytes("\xEF\xBB\xBF" + bytes)) << bytes.toStdString();
        EXPECT_EQ(plain.precursor(), marked.precursor()) << bytes.toStdString();
        EXPECT_EQ(plain.charge(), marked.charge()) << bytes.toStdString();
        EXPECT_EQ(plain.lineCount(), marked.lineCount()) << bytes.toStdString();
        ASSERT_EQ(plain.peaks().size(), marked.peaks().size()) << bytes.toStdString();
        for (std::size_t i = 0; i < plain.peaks().size(); ++i) {
            EXPECT_EQ(plain.peaks()[i].mz, marked.peaks()[i].mz) << bytes.toStdString();
            EXPECT_EQ(plain.peaks()[i].intensity, marked.peaks()[i].intensity);
        }
    }
    // What the first cases hold, so that both ways cannot be wrong alike.
    CDtaSpectrum s;
    // The lines after the header are "100 5", a blank and "200 7": three lines, two peaks.
    ASSERT_EQ(s.readBytes("500.5 2\r100 5\r\r200 7\r"), CDtaSpectrum::ReadResult::Ok);
    EXPECT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.peaks().size(), 2u);
    // \v does not end a line, so the header holds a single number and is refused.
    EXPECT_EQ(s.readBytes("500.5\v\n2\n100 5\n"), CDtaSpectrum::ReadResult::CannotRead);
    // The lines are "100\f", "5", "200 \t\v" and "7 8". Only the last holds two numbers, so 4
    // lines give 1 peak. This shows that no number is ever taken from the next line.
    ASSERT_EQ(s.readBytes("500.5 2\n100\f\n5\n200 \t\v\r7 8\n"), CDtaSpectrum::ReadResult::Ok);
    EXPECT_EQ(s.lineCount(), 4);
    ASSERT_EQ(s.peaks().size(), 1u);
    EXPECT_EQ(s.peaks()[0].mz, 7.0);
}
