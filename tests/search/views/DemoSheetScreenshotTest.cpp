// Both search sheets on the demo data set, every page as a user first sees it; pictures go to
// /tmp. Runs only when ZAR_DEMO_DIR names a folder written by zar-make-demo.

#include "search/views/MassmapPropertySheet.h"
#include "search/views/SearchBasicPage.h"
#include "search/views/SorvexPropertySheet.h"

#include "tests/search/views/SheetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QMainWindow>
#include <QPushButton>

#include <cstdio>

using namespace zar;

namespace {

// Makes each page active in turn from the first and pictures it; picture names count pages from 1,
// so a sheet of three pages gives prefix-page1 to prefix-page3.
void GrabPages(CSearchPropertySheet& sheet, const QString& prefix) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        sheet.SetActivePage(i);
        // Lets the newly active page be laid out and painted before the picture is taken, so the
        // picture does not show the page shown before.
        QApplication::processEvents();
        zartest::KeepPicture(sheet, QStringLiteral("%1-page%2").arg(prefix).arg(i + 1));
    }
}

}  // namespace

TEST(DemoSheetScreenshotTest, BothSheetsOnTheDemoData) {
    const QString demo = qEnvironmentVariable("ZAR_DEMO_DIR");
    // An unset or empty ZAR_DEMO_DIR skips the test instead of failing it.
    if (demo.isEmpty()) GTEST_SKIP() << "ZAR_DEMO_DIR not set";
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    // The results folder is set twice, here and as the PeptideResultsDirectory value under the
    // program key, both to demo/results.
    SetSorvexResultsDirectory(demo + QStringLiteral("/results"));
    SetDatabaseDirectory(demo + QStringLiteral("/"));
    RegKey(RegRoot::LocalMachine, kProgramKey, true)
        .writeString(QStringLiteral("PeptideResultsDirectory"), demo + QStringLiteral("/results"));
    CEnzymeTable enzymes;
    sheettest::FakeLauncher launcher;
    // The fake launcher is given the demo run as its raw file, and its calls list is printed after
    // Start.
    launcher.rawFile = demo + QStringLiteral("/demo.mzML");

    QMainWindow owner;
    owner.resize(700, 500);
    owner.move(0, 0);
    owner.show();

    CSorvexPropertySheet sorvex(QStringLiteral("TurboSORVEX Search Parameters"), &owner, &launcher);
    sorvex.SetEnzymeTable(enzymes.GetRecords());
    sorvex.SetScanLimits(1, 400, 1, 400);
    sorvex.SetFastaMassRange(300.0, 2000.0, 300.0, 2000.0);
    // Pages are pictured only after Create, and with the scan limits and mass range set above.
    sorvex.Create();
    GrabPages(sorvex, QStringLiteral("search-demo-sorvex"));

    // The demo database chosen, then an indexed database, as a user would; then started.
    sorvex.SetActivePage(0);
    // The FASTA database is chosen first, so the indexed choice below replaces it as a user would.
    sorvex.BasicPage()->OnDatabaseChosen(demo + QStringLiteral("/demo.fasta"));
    QTemporaryDir indexDir;
    const QString header = indexDir.filePath(QStringLiteral("demo.fasta.hdr"));
    // The header lives in a temporary folder that is removed when indexDir goes out of scope at
    // the end of the test.
    sheettest::WriteBytes(header,
                          "SORVEX_INDEXED_DATABASE - HEADER\nEnzymeName: Trypsin\n"
                          "MassType: monoisotopic\nNumIntCleavageSites: 1\n"
                          "StaticModifications: C=57.021\nMinimumMass: 600\nMaximumMass: 4000\n"
                          "DifferentialModifications: (M* 15.9949)\n");
    static_cast<QAbstractButton*>(sorvex.GetPage(0)->GetDlgItem(CSearchBasicPage::kIndexedId))
        ->click();
    sorvex.BasicPage()->OnDatabaseChosen(header);
    QApplication::processEvents();
    zartest::KeepPicture(sorvex, QStringLiteral("search-demo-sorvex-indexed"));
    sorvex.SetActivePage(2);
    QApplication::processEvents();
    zartest::KeepPicture(sorvex, QStringLiteral("search-demo-sorvex-indexed-mods"));
    // The sheet goes back to the FASTA choice and the demo database before Start, so the search
    // starts on the FASTA file and not on the header.
    sorvex.SetActivePage(0);
    static_cast<QAbstractButton*>(sorvex.GetPage(0)->GetDlgItem(CSearchBasicPage::kFastaId))
        ->click();
    sorvex.BasicPage()->OnDatabaseChosen(demo + QStringLiteral("/demo.fasta"));
    sorvex.Button(CSearchPropertySheet::kStartId)->click();
    QApplication::processEvents();
    zartest::KeepPicture(sorvex, QStringLiteral("search-demo-sorvex-running"));
    std::printf("[ demo     ] launcher: %s\n",
                qPrintable(launcher.calls.join(QStringLiteral(", "))));

    // The second sheet shares the owner window, the launcher and the enzyme records with the
    // first.
    CMassmapPropertySheet massmap(QStringLiteral("Peptide Mapping Search Parameters"), &owner,
                                  &launcher);
    massmap.SetEnzymeTable(enzymes.GetRecords());
    massmap.SetScanLimits(1, 400, 1, 400);
    massmap.SetFastaMassRange(300.0, 2000.0, 300.0, 2000.0);
    massmap.Create();
    GrabPages(massmap, QStringLiteral("search-demo-massmap"));
    massmap.SetActivePage(0);
    static_cast<QAbstractButton*>(massmap.GetPage(0)->GetDlgItem(CSearchBasicPage::kSelectedPeakId))
        ->click();
    QApplication::processEvents();
    zartest::KeepPicture(massmap, QStringLiteral("search-demo-massmap-selected"));
    // The printed texts are every message box captured from both sheets, joined by " | ".
    std::printf("[ demo     ] messages: %s\n",
                qPrintable(boxes.texts().join(QStringLiteral(" | "))));
}
