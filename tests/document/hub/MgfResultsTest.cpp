// A results folder searched from a peak list (MGF) finds each hit's spectrum in that list.

#include "document/OutFileFormat.h"
#include "document/SorvexResults.h"
#include "platform/rawfile/VRawfile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

// Converts between a precursor m/z at charge z and (M+H)+ as m/z·z − (z−1)·proton; at charge 2,
// 750.85 gives 1501.70 − 1.007276 = 1500.6927.
constexpr double kProtonMass = 1.007276;

// One search-engine result file of the run "titled" for a precursor (M+H)+.
bool WriteOut(const QString& folder, const QString& name, double precursorMh) {
    // The precursor fills both the mass line and the single hit row, to four decimals, and the
    // file name fills the first line.
    const QString text =
        QStringLiteral(
            "\n %1\n TurboSORVEX v.27 (rev. 11), (C) 1998-2006\n x\n x\n"
            " 12/10/2026, 01:30 PM, 2 sec. on node01\n"
            " (M+H)+ mass = %2 ~ 1.5000 (+2), fragment tol = 0.50, MONO/MONO\n x\n"
            " # amino acids = 300, # proteins = 3, test.fasta\n"
            " ion series nABYabcdVWXYZ: 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0\n"
            " display top 10/5\n (M* +15.9949)\n\n  #   Rank/Sp\n ---  ----\n"
            "  1.   1 /  1  %2  0.0000  2.5000  200.0   6/10  sp|P1|PROT      "
            "K.PEPTIDEK.R\n\n")
            .arg(name)
            .arg(precursorMh, 0, 'f', 4);
    QFile f(folder + QLatin1Char('/') + name);
    // False when the file cannot be opened or no bytes are written, so the caller's assert catches
    // either failure.
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
}

// Each hit is written as a result file whose name is parsed for first scan, last scan and charge,
// read back through the results folder, and its scan is then looked up in the peak list.
TEST(MgfResults, EachHitOpensTheSpectrumItWasSearchedFrom) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    const QString run = zartest::DataPath(QStringLiteral("rawfile/titled.mgf"));
    // The converter wrote the scans into the titles (a native id, a SCANS= line, plain text).
    const struct {
        const char* out;
        double precursorMz;
    } hits[] = {
        {"titled.0565.0565.2.out", 750.85},
        {"titled.0566.0566.3.out", 500.9},
        {"titled.0570.0570.1.out", 1001.5},
    };
    QTemporaryDir folder;
    for (const auto& h : hits) {
        int first = 0, last = 0, charge = 0;
        ASSERT_TRUE(ParseOutFileName(QString::fromLatin1(h.out), first, last, charge));
        // The charge parsed from the name turns the listed m/z into the (M+H)+ the file states.
        ASSERT_TRUE(
            WriteOut(folder.path(), h.out, h.precursorMz * charge - (charge - 1) * kProtonMass));
    }
    CSorvexResults results;
    results.SetRawFilePath(run);
    ASSERT_TRUE(results.Initialize());
    ASSERT_TRUE(results.ReadResults(folder.path()));
    ASSERT_EQ(results.GetHitCount(), 3);

    VRawfile raw;
    ASSERT_TRUE(raw.open(run)) << raw.lastError().toStdString();
    ASSERT_TRUE(raw.setCurrentController(0, 1));
    for (int i = 0; i < results.GetHitCount(); ++i) {
        const SearchHitRecord* hit = results.GetHit(i);
        int first = 0, last = 0, charge = 0;
        ASSERT_TRUE(ParseOutFileName(QFileInfo(hit->path).fileName(), first, last, charge));
        RawScanHeader header;
        std::vector<CVXDataPeak> peaks;
        ASSERT_TRUE(raw.spectrum(first, peaks, &header)) << "scan " << first;
        EXPECT_EQ(header.scanNumber, first);
        // The header's m/z goes through the same conversion; 1e-3 allows for the four-decimal
        // rounding in WriteOut.
        EXPECT_NEAR(header.precursorMass * charge - (charge - 1) * kProtonMass, hit->precursorMass,
                    1e-3)
            << "scan " << first;
        EXPECT_FALSE(peaks.empty());
    }
    // No message box may appear while the results are read or the peak list is opened.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

}  // namespace
