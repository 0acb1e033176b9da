// "sorvex.params" through the Sorvex sheet: what is read comes back out unchanged but for what
// the user edited; values the programs do not take are named and, where the user agrees, only
// they are mended; a file that cannot be written is reported and the old one stays.

#include "search/views/InvalidParamsDlg.h"
#include "search/views/ModificationGrid.h"
#include "search/views/ModificationGrids.h"
#include "search/views/SearchAdvancedPage.h"
#include "search/views/SorvexModificationPage.h"
#include "search/views/SorvexParameterPage.h"
#include "search/views/TerminalModificationGrid.h"

#include "search/DefaultParamTexts.h"
#include "tests/search/views/SheetTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace zar;
using namespace sheettest;

namespace {

QByteArray DefaultSorvexText() {
    QByteArray text;
    for (int id = kSorvexDefaultsFirst; id < kSorvexDefaultsEnd; ++id)
        text += ParamDefaultText(id).toLatin1();
    return text;
}

// Every entry of after equals before (numbers as the engine reads them, comments as they
// were) except the keys named in changed, which must hold their new values; every other line
// is as it was.
void ExpectSameExcept(const ParsedFile& before, const ParsedFile& after,
                      const std::map<QString, QString>& changed) {
    EXPECT_EQ(after.lineCount, before.lineCount);
    EXPECT_EQ(after.otherLines, before.otherLines);
    ASSERT_EQ(after.entries.size(), before.entries.size());
    for (const auto& [key, entry] : before.entries) {
        const auto found = after.entries.find(key);
        ASSERT_NE(found, after.entries.end()) << qPrintable(key);
        EXPECT_EQ(found->second.comment, entry.comment) << qPrintable(key);
        const auto edit = changed.find(key);
        const QString expected = edit != changed.end() ? edit->second : entry.value;
        EXPECT_EQ(NormalValue(found->second.value), NormalValue(expected)) << qPrintable(key);
    }
}

}  // namespace

TEST_F(SheetFixture, DefaultTextComesBackUnchanged) {
    auto sheet = OpenSorvex();
    // No file yet: the defaults are used without a word.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    ASSERT_TRUE(QFile::exists(SorvexFile()));
    const QByteArray first = ReadBytes(SorvexFile());
    // A differential row without a mass is no modification; it is written with the row's own
    // placeholder residues. The database is the one of this machine's database folder.
    ExpectSameExcept(ParseParamFile(DefaultSorvexText()), ParseParamFile(first),
                     {{"diff_search_options", "0.0 M 0.0 C 0.0 S"},
                      {"first_database_name", databases + "horse.fasta"}});

    // Saving again changes nothing at all.
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    EXPECT_EQ(ReadBytes(SorvexFile()), first);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(SheetFixture, HandEditedFileKeepsEverythingButTheEditedFields) {
    QByteArray text = DefaultSorvexText();
    const auto replace = [&text](const char* from, const QByteArray& to) {
        ASSERT_TRUE(text.contains(from)) << from;
        text.replace(from, to);
    };
    replace("[SORVEX]\n", "[SORVEX]\n; edited by hand for the BSA runs\n");
    replace("first_database_name = C:\\veltrix\\database\\horse.fasta",
            "first_database_name = " + databases.toLatin1() + "horse.fasta");
    replace("peptide_mass_tolerance = 1.000",
            "peptide_mass_tolerance = 2.5   ; wide, old instrument");
    replace("enzyme_number = 0", "enzyme_number = 1");
    replace("diff_search_options = 0.0 S 0.0 C 0.0 X",
            "diff_search_options = 15.9949 M 0.0 C 0.0 X");
    replace("ion_series = 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0",
            "ion_series = 0 1 1 0.0 1.0 0.0 0.0 0.0 0.5 0.0 1.0 0.0");
    replace("add_C_Cysteine = 0.0000", "add_C_Cysteine = 57.021");
    replace("num_output_lines = 12", "num_output_lines = 15");
    text.replace("\n", "\r\n");
    WriteBytes(SorvexFile(), text);
    const ParsedFile before = ParseParamFile(text);

    auto sheet = OpenSorvex();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(Ctl<QLineEdit>(sheet->GetPage(0), 8752)->text(), "horse.fasta");
    sheet->SetActivePage(1);
    auto* params = sheet->GetPage(1);
    Ctl<QLineEdit>(params, CSearchAdvancedPage::kFragmentId)->setText("0.5000");
    Click(params, CSearchAdvancedPage::kShowFragmentIonsId);
    sheet->SetActivePage(2);
    CModificationGrids* grids = sheet->Grids();
    ASSERT_TRUE(grids->StaticGrid()->StoreEditedText(5, 2, "1.5"));  // G_Glycine
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));

    ExpectSameExcept(before, ParseParamFile(ReadBytes(SorvexFile())),
                     {{"diff_search_options", "15.9949 M 0.0 C 0.0 S"},
                      {"fragment_ion_tolerance", "0.5"},
                      {"show_fragment_ions", "1"},
                      {"add_G_Glycine", "1.5"}});
}

TEST_F(SheetFixture, StaticMassesOfAGridNeverShownAreSavedAsRead) {
    CParamFile file;
    file.LoadDefaults(ParamFileType::Sorvex);
    ASSERT_TRUE(file.SetEntryDouble("add_C_Cysteine", 57.021));
    ASSERT_TRUE(file.SaveAs(SorvexFile()));
    auto sheet = OpenSorvex();
    ASSERT_FALSE(sheet->Grids()->IsSetUp());
    EXPECT_DOUBLE_EQ(sheet->Grids()->GetStaticModification(10), 57.021);
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    CParamFile saved;
    ASSERT_TRUE(saved.Open(SorvexFile()));
    double mass = 0.0;
    ASSERT_TRUE(saved.GetEntryDouble("add_C_Cysteine", mass));
    EXPECT_DOUBLE_EQ(mass, 57.021);
}

TEST_F(SheetFixture, SaveIntoAReadOnlyFolderReportsItAndKeepsTheOldFile) {
    CParamFile file;
    file.LoadDefaults(ParamFileType::Sorvex);
    ASSERT_TRUE(file.SetEntryString("first_database_name", databases + "horse.fasta"));
    ASSERT_TRUE(file.SaveAs(SorvexFile()));
    const QByteArray old = ReadBytes(SorvexFile());
    auto sheet = OpenSorvex();
    sheet->SetActivePage(1);
    Ctl<QLineEdit>(sheet->GetPage(1), CSearchAdvancedPage::kPeptideId)->setText("2.0000");

    zartest::ScopedUnwritableFolder locked(results);
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    boxes.clear();
    EXPECT_FALSE(sheet->SaveParamFile(false));
    EXPECT_EQ(sheet->LastSaveFailure(), SearchParamsModel::SaveFailure::WriteFailed);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Couldn't create the parameter file:\n" + SorvexFile() +
                                            "\n\n"));
    EXPECT_EQ(ReadBytes(SorvexFile()), old);

    // Starting fails the same way: the sheet stays open and idle, the launcher is not told.
    boxes.clear();
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Couldn't create the parameter file:\n" + SorvexFile() +
                                            "\n\n"));
    EXPECT_EQ(ReadBytes(SorvexFile()), old);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->IsSearchRunning());
    EXPECT_EQ(sheet->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
    EXPECT_TRUE(sheet->Button(CSearchPropertySheet::kCloseId)->isEnabled());
    EXPECT_FALSE(launcher.calls.contains("EndStep(0)"));
    EXPECT_FALSE(launcher.calls.contains("DeleteOldResultFiles"));
}

TEST_F(SheetFixture, ResultsFolderThatCannotBeMadeStopsTheSave) {
    const QString deep = dir.filePath("missing/results");
    SetSorvexResultsDirectory(deep);
    auto sheet = OpenSorvex();
    boxes.clear();
    boxes.answerNext(IDYES);
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    ASSERT_EQ(boxes.texts().size(), 3);
    EXPECT_TRUE(boxes.texts()[0].startsWith("The results directory \n\n"));
    EXPECT_EQ(boxes.texts()[1], "Unable to create the results directory \n\n" + deep);
    EXPECT_EQ(boxes.texts()[2], "Unable to create the sorvex.params file!");
    EXPECT_FALSE(QFile::exists(deep + "/sorvex.params"));
}

// A file holding values the programs do not take is named as it opens, each as written; where the
// user agrees only those take their defaults, and the rest of the file (a peptide tolerance of 12,
// which the old check of +-10 refused) stays as it was.
TEST_F(SheetFixture, FaultyValuesAreNamedAndOnlyTheyAreMended) {
    CParamFile file;
    file.LoadDefaults(ParamFileType::Sorvex);
    ASSERT_TRUE(file.SetEntryString("peptide_mass_tolerance", "12"));
    ASSERT_TRUE(file.SetEntryString("diff_search_options", "1600.0 M 0.0 C 0.0 X"));
    ASSERT_TRUE(file.SetEntryString("enzyme_number", "99"));
    ASSERT_TRUE(file.SetEntryString("match_peak_tolerance", "1.25"));
    ASSERT_TRUE(file.SaveAs(SorvexFile()));
    const ParsedFile before = ParseParamFile(ReadBytes(SorvexFile()));

    boxes.answerNext(IDYES);
    auto sheet = OpenSorvex();
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString asked = boxes.texts()[0];
    EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(SorvexFile()))) << asked.toStdString();
    EXPECT_TRUE(asked.contains("enzyme_number = 99 is out of range (from 0 to 24)"))
        << asked.toStdString();
    EXPECT_TRUE(
        asked.contains("diff_search_options = 1600.0 M 0.0 C 0.0 X: the mass of M, "
                       "1600.0, is out of range (from -57 to 1500)"))
        << asked.toStdString();
    // A peptide tolerance above 10 is out of range.
    EXPECT_TRUE(
        asked.contains("peptide_mass_tolerance = 12 is out of range (from 0.0001 to 10); "
                       "its default is 1.000"))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains("Set only these to the values given?")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("match_peak_tolerance")) << asked.toStdString();
    EXPECT_TRUE(sheet->ReadResult().mended);

    // The sheet shows the file's own values but for the three named.
    sheet->SetActivePage(1);
    EXPECT_EQ(Ctl<QLineEdit>(sheet->GetPage(1), CSearchAdvancedPage::kPeptideId)->text(), "1.0000");
    sheet->SetActivePage(2);
    EXPECT_EQ(sheet->Grids()->DifferentialGrid()->GetValueRowCol(1, 1), "");
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    // Saved, the file differs from the user's only in the three values named.
    ExpectSameExcept(before, ParseParamFile(ReadBytes(SorvexFile())),
                     {{"enzyme_number", "0"},
                      {"peptide_mass_tolerance", "1.0000"},
                      {"diff_search_options", "0.0000 M 0.0000 C 0.0000 S"}});
}

TEST_F(SheetFixture, FaultyValuesLeftAsTheyAreKeepTheFileAndTheSheetShut) {
    WriteBytes(SorvexFile(), "[SORVEX]\npeptide_mass_tolerance = 1.0\n");  // no database entry
    boxes.answerNext(IDNO);
    auto sheet = OpenSorvex();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("first_database_name is missing"));
    EXPECT_TRUE(sheet->ReadResult().refused);
    EXPECT_EQ(ReadBytes(SorvexFile()), "[SORVEX]\npeptide_mass_tolerance = 1.0\n");
    EXPECT_FALSE(QFile::exists(programs + "/sorvex.params")) << "nothing was copied over it";
}

TEST_F(SheetFixture, EntryMissingWhenStartingLeavesTheSheetAndTheFile) {
    WriteBytes(databases + "horse.fasta", ">P1 horse protein\nMKWVTFISLL\n");
    auto sheet = OpenSorvex();
    sheet->Button(CSearchPropertySheet::kSaveId)->click();
    const QByteArray saved = ReadBytes(SorvexFile());
    // A store that lost an entry behind the pages' back.
    sheet->Model().Store().LoadBytes("[SORVEX]\nfirst_database_name = horse.fasta\n");
    boxes.clear();
    sheet->Button(CSearchPropertySheet::kStartId)->click();
    EXPECT_EQ(sheet->LastSaveFailure(), SearchParamsModel::SaveFailure::MissingEntry);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.texts().last().contains("Invalid/missing entry : peptide_mass_tolerance"));
    // No step of the run: the launcher only gives back the folder it took for it.
    EXPECT_EQ(launcher.calls, QStringList{"AbandonStart"});
    EXPECT_FALSE(sheet->IsSearchRunning());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(ReadBytes(SorvexFile()), saved);
}
