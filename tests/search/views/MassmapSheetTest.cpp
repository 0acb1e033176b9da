// The Massmap sheet: two pages, "massmap.params" without "num_results", the supplied protein
// mass in the option text, enabling through one set of flags across both pages, and Save that
// keeps what was typed into the grids.

#include "search/views/MassmapAdvancedPage.h"
#include "search/views/MassmapBasicPage.h"
#include "search/views/ModificationGrid.h"
#include "search/views/ModificationGrids.h"
#include "search/views/TerminalModificationGrid.h"

#include "document/ZarMessages.h"
#include "tests/search/views/SheetTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

using namespace zar;
using namespace sheettest;

namespace {
using Basic = CSearchBasicPage;
using Advanced = CSearchAdvancedPage;
}  // namespace

// The Massmap sheet opens on its basic page and lacks the results-count edit, the indexed-range
// control and the scored-results field, since each lookup returns null; with no saved file yet,
// opening shows no message box.
TEST_F(SheetFixture, MassmapSheetHasTwoPagesAndItsOwnFile) {
    auto sheet = OpenMassmap();
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetPage(0)->windowTitle(), "Basic Parameters");
    EXPECT_EQ(sheet->GetPage(1)->windowTitle(), "Advanced Parameters");
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(Ctl<QWidget>(sheet->GetPage(0), Basic::kResultsEditId), nullptr);
    EXPECT_EQ(Ctl<QWidget>(sheet->GetPage(0), Basic::kIndexedRangeId), nullptr);
    EXPECT_EQ(Ctl<QWidget>(sheet->GetPage(1), Advanced::kResultsScoredId), nullptr);
    // No file yet: the defaults are used without a word.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    sheet->SetActivePage(1);
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    CParamFile saved;
    ASSERT_TRUE(saved.Open(MassmapFile()));
    EXPECT_EQ(saved.GetLineCount(), 74);
    QString text;
    EXPECT_FALSE(saved.GetEntryString("num_results", text));
    EXPECT_EQ(saved.GetLine(0), "[MASSMAP]\n");
}

// Text stored into grid cells as an editor would leave it must reach the file on Save: row 1 of
// the differential grid gets residues "sty" and mass 79.9663, and row 11, column 2 of the static
// grid gets 57.021.
TEST_F(SheetFixture, MassmapSaveKeepsWhatWasTypedIntoTheGrids) {
    auto sheet = OpenMassmap();
    sheet->SetActivePage(1);
    CModificationGrids* grids = sheet->Grids();
    ASSERT_TRUE(grids->DifferentialGrid()->StoreEditedText(1, 1, "sty"));
    ASSERT_TRUE(grids->DifferentialGrid()->StoreEditedText(1, 2, "79.9663"));
    ASSERT_TRUE(grids->StaticGrid()->StoreEditedText(11, 2, "57.021"));
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    CParamFile saved;
    ASSERT_TRUE(saved.Open(MassmapFile()));
    QString text;
    ASSERT_TRUE(saved.GetEntryString("diff_search_options", text));
    // The residues come out upper-cased after the mass, followed by the grid's two other
    // differential rows at 0.0000 for C and S.
    EXPECT_EQ(text, "79.9663 STY 0.0000 C 0.0000 S");
    double mass = 0.0;
    ASSERT_TRUE(saved.GetEntryDouble("add_C_Cysteine", mass));
    EXPECT_DOUBLE_EQ(mass, 57.021);
}

// Scan limits 1..400 are set first, so the extraction options can be built.
TEST_F(SheetFixture, SuppliedProteinMassLeadsTheOptions) {
    auto sheet = OpenMassmap();
    sheet->SetScanLimits(1, 400, 1, 400);
    CSearchPageBase* page = sheet->GetPage(0);
    auto* supplied = Ctl<QLineEdit>(page, Basic::kSuppliedMassId);
    EXPECT_TRUE(supplied->isHidden());
    // The supplied-mass edit is hidden until the selected-peak option is clicked; the typed
    // 1500.25 then leads the options as "-P1500.25 ", and neither "-G" nor "-S" appears.
    Click(page, Basic::kSelectedPeakId);
    EXPECT_FALSE(supplied->isHidden());
    supplied->setText("1500.25");
    EXPECT_TRUE(sheet->BuildExtractionOptions().startsWith("-P1500.25 "));
    EXPECT_FALSE(sheet->ExtractionOptions().contains("-G"));
    EXPECT_FALSE(sheet->ExtractionOptions().contains("-S"));
    // Going back to base peak hides the edit again and drops "-P" from the rebuilt options.
    Click(page, Basic::kBasePeakId);
    EXPECT_TRUE(supplied->isHidden());
    EXPECT_FALSE(sheet->BuildExtractionOptions().contains("-P"));
    // Building the options writes no sorvex_options.params into either the peptide or the results
    // folder.
    EXPECT_FALSE(QFile::exists(peptide + "/sorvex_options.params"));
    EXPECT_FALSE(QFile::exists(results + "/sorvex_options.params"));
}

// One set of flags drives controls on both pages, so a click on the basic page must change the
// advanced page and the grids too.
TEST_F(SheetFixture, MassmapFlagsEnableBothPages) {
    auto sheet = OpenMassmap();
    sheet->SetActivePage(1);
    CSearchPageBase* basic = sheet->GetPage(0);
    CSearchPageBase* advanced = sheet->GetPage(1);
    // An indexed database turns off the sequence type, mass type and enzyme on the basic page and
    // the cleavage sites and grids on the advanced page, but the peptide tolerance stays on; FASTA
    // turns the advanced ones back on.
    Click(basic, Basic::kIndexedId);
    for (int id : {Basic::kProteinId, Basic::kNucleotideId, Basic::kAverageId,
                   Basic::kMonoisotopicId, Basic::kEnzymeId})
        EXPECT_FALSE(Ctl<QWidget>(basic, id)->isEnabled()) << id;
    EXPECT_FALSE(Ctl<QWidget>(advanced, Advanced::kCleavageSitesId)->isEnabled());
    EXPECT_FALSE(sheet->Grids()->AreGridsEnabled());
    EXPECT_TRUE(Ctl<QWidget>(advanced, Advanced::kPeptideId)->isEnabled());
    Click(basic, Basic::kFastaId);
    EXPECT_TRUE(Ctl<QWidget>(advanced, Advanced::kCleavageSitesId)->isEnabled());
    EXPECT_TRUE(sheet->Grids()->AreGridsEnabled());

    // Both checks start ticked, so this click turns generation off, which disables the extraction
    // controls on both pages; turning search off next disables the search controls and the grids.
    Click(basic, Basic::kGenerationCheckId);
    for (int id :
         {Basic::kBasePeakId, Basic::kSelectedPeakId, Basic::kChargeId, Basic::kScanLimitsId,
          Basic::kTrackId, Basic::kFastaRangeId, Basic::kThresholdId, Basic::kRemoveDtaId})
        EXPECT_FALSE(Ctl<QWidget>(basic, id)->isEnabled()) << id;
    for (int id : {Advanced::kPrecursorId, Advanced::kMinIonCountId, Advanced::kSubsequenceId})
        EXPECT_FALSE(Ctl<QWidget>(advanced, id)->isEnabled()) << id;
    Click(basic, Basic::kSearchCheckId);
    for (int id : {Advanced::kPeptideId, Advanced::kFragmentId, Advanced::kOutputLinesId,
                   Advanced::kPrintDuplicatesId, Advanced::kCleavageSitesId})
        EXPECT_FALSE(Ctl<QWidget>(advanced, id)->isEnabled()) << id;
    EXPECT_FALSE(sheet->Grids()->AreGridsEnabled());
}

// The indexed header's values land on both pages: the LysC enzyme, the range shown with two
// decimals as "800.00-2500.00", 4 cleavage sites on the advanced page, and C=57.021 in static grid
// row 11, column 2.
TEST_F(SheetFixture, MassmapIndexedHeaderGoesToBothPages) {
    WriteBytes(databases + "bsa.fasta.hdr",
               "SORVEX_INDEXED_DATABASE - HEADER\nEnzymeName: LysC\nNumIntCleavageSites: 4\n"
               "MinimumMass: 800\nMaximumMass: 2500\nStaticModifications: C=57.021\n");
    auto sheet = OpenMassmap();
    sheet->SetActivePage(1);
    CSearchPageBase* basic = sheet->GetPage(0);
    Click(basic, Basic::kIndexedId);
    sheet->BasicPage()->OnDatabaseChosen(databases + "bsa.fasta.hdr");
    EXPECT_EQ(Ctl<QComboBox>(basic, Basic::kEnzymeId)->currentText(), "LysC");
    EXPECT_EQ(Ctl<QLineEdit>(basic, Basic::kFastaRangeId)->text(), "800.00-2500.00");
    EXPECT_EQ(Ctl<QLineEdit>(sheet->GetPage(1), Advanced::kCleavageSitesId)->text(), "4");
    EXPECT_EQ(sheet->Grids()->StaticGrid()->GetValueRowCol(11, 2), "57.021");
}

TEST_F(SheetFixture, MassmapStartAndStop) {
    // The trap catches the two sheet messages posted to the owner, so the test can count them
    // after Start.
    zartest::MessageTrap trap(&owner, {kMsgSheetIgnored, kMsgMassmapReshowSheet});
    auto sheet = OpenMassmap();
    CSearchPageBase* basic = sheet->GetPage(0);
    // With both checks off, Start only warns and does nothing else.
    Click(basic, Basic::kGenerationCheckId);
    Click(basic, Basic::kSearchCheckId);
    boxes.clear();
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{"Neither the Dta Generation or Dta Search check boxes are active!"});
    Click(basic, Basic::kGenerationCheckId);
    Ctl<QLineEdit>(basic, Basic::kDatabaseEditId)->setText("horse.fasta");
    boxes.clear();
    // With generation back on and a database named, Start raises no box and calls the launcher's
    // DeleteOldResultFiles and then StartDtaGeneration, in that order.
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(launcher.calls, (QStringList{"DeleteOldResultFiles", "StartDtaGeneration"}));
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    QApplication::processEvents();
    // After a second Start, two messages are caught, the second being the reshow request, and the
    // Massmap file has been saved.
    ASSERT_EQ(trap.caught().size(), 2u);
    EXPECT_EQ(trap.caught()[1].message, kMsgMassmapReshowSheet);
    EXPECT_TRUE(QFile::exists(MassmapFile()));

    // An unusable database keeps its name on the Massmap page.
    Ctl<QLineEdit>(basic, Basic::kDatabaseEditId)->setText("missing.fasta");
    boxes.clear();
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{InvalidDatabaseText(databases + "missing.fasta", "does not exist.")});
    EXPECT_EQ(Ctl<QLineEdit>(basic, Basic::kDatabaseEditId)->text(), "missing.fasta");

    // The cast relies on OpenMassmap giving a Massmap sheet, whose Start and Defaults buttons can
    // be switched on and off directly.
    auto* massmap = static_cast<CMassmapPropertySheet*>(sheet.get());
    massmap->EnableStartButton(false);
    EXPECT_FALSE(sheet->Button(CSearchPropertySheet::kStartId)->isEnabled());
    massmap->EnableDefaultsButton(true);
    EXPECT_TRUE(sheet->Button(CSearchPropertySheet::kDefaultsId)->isEnabled());
}
