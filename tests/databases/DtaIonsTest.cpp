/*
 * Checks how ion tables are built and shown. Modification text is parsed into differential masses,
 * terminal masses and residue overrides in a mass table, and peptide text is parsed into residues
 * with mark indices. CalculateDtaIons turns these into per-row a, b and y masses at a chosen
 * charge, and marks which of them match a bin of a prepared spectrum. The CDatabaseSearch lookups
 * collect their failures in Messages() instead of opening boxes. Tables that test peak presence
 * need a CDtaSpectrum that has been read and then prepared first.
 */
#include "databases/DatabaseSearch.h"
#include "databases/DtaIons.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zar;

// Differentials follow the order of the parenthesised groups: M* fills slot 0 and STY# fills slot
// 1. Slot 2 stays zero because no third group is given.
TEST(DtaIons, ModificationTextSetsResiduesTerminiAndDifferentials) {
    SequenceMassTable masses = SequenceMassTable::For(true);
    PeptideModifications mods;
    ParseModifications("(M* +15.995) (STY# +79.966) C=160.03 +Nterm-pep=42.0 +Cterm-pep=0.98",
                       masses, mods);
    EXPECT_DOUBLE_EQ(mods.differential[0], 15.995);
    EXPECT_DOUBLE_EQ(mods.differential[1], 79.966);
    EXPECT_DOUBLE_EQ(mods.differential[2], 0.0);
    // The static C= entry overwrites both the upper-case and lower-case C rows of the table.
    EXPECT_DOUBLE_EQ(masses.residue['C'], 160.03);
    EXPECT_DOUBLE_EQ(masses.residue['c'], 160.03);
    EXPECT_DOUBLE_EQ(mods.nTerminal, 42.0);
    EXPECT_DOUBLE_EQ(mods.cTerminal, 0.98);
    // G is named nowhere in the text, so its mass shows whether parsing empty text rewrites the
    // table.
    const double g = masses.residue['G'];
    ParseModifications("", masses, mods);
    EXPECT_DOUBLE_EQ(masses.residue['G'], g);
}

// A mark is 0 for a plain residue and 1, 2 or 3 for '*', '#' or '@' after it. Text before the
// first dot and after a second dot is dropped, and lower case comes back upper case.
TEST(DtaIons, PeptideTextsAndTheirMarks) {
    const struct {
        const char* text;
        const char* residues;
        std::vector<int> marks;
    } cases[] = {
        {"K.PEP*TIDE", "PEPTIDE", {0, 0, 1, 0, 0, 0, 0}},
        {"K.PEPTIDE.R", "PEPTIDE", {0, 0, 0, 0, 0, 0, 0}},
        {"PE#P@.", "PEP", {0, 2, 3}},
        {"pep", "PEP", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto residues = ParseIonPeptide(c.text);
        std::string letters;
        std::vector<int> marks;
        for (const auto& r : residues) {
            letters.push_back(r.residue);
            marks.push_back(r.modification);
        }
        EXPECT_EQ(letters, c.residues) << c.text;
        EXPECT_EQ(marks, c.marks) << c.text;
    }
    // A 500-residue text is cut to kMaxIonResidues entries rather than growing without bound.
    EXPECT_EQ(ParseIonPeptide(QString(500, 'A')).size(), std::size_t(kMaxIonResidues));
}

TEST(DtaIons, IonMassesLabelsAndPresence) {
    const SequenceMassTable masses = SequenceMassTable::For(true);
    PeptideModifications mods;
    mods.differential[0] = 16.0;
    const double p = masses.residue['P'], e = masses.residue['E'], h = masses.h;
    // A spectrum with one peak at the doubly charged b3 ion of PEP*.
    const double b3 = (p + e + p + 16.0 + h + h) / 2;
    // The peak goes through a real file so that read and then prepare fill the bins the table
    // checks for presence.
    QTemporaryDir dir;
    const QString path =
        dbtest::WriteFile(dir, "s.dta", "900.0 2\n" + QByteArray::number(b3, 'f', 4) + " 1000\n");
    CDtaSpectrum spectrum;
    ASSERT_EQ(spectrum.read(path), CDtaSpectrum::ReadResult::Ok);
    ASSERT_TRUE(spectrum.prepare(kBinWidthMonoisotopic));

    // The flanking K is not counted, so PEPTIDE gives seven rows. cumulative[2] is the running
    // residue sum through the third residue, including the P* differential.
    const DtaIonTable table = CalculateDtaIons(
        "K.PEP*TIDE", 2, kIonSeriesA | kIonSeriesB | kIonSeriesY, masses, mods, spectrum);
    ASSERT_EQ(table.rows.size(), 7u);
    EXPECT_DOUBLE_EQ(table.cumulative[2], p + e + p + 16.0);
    const DtaIonRow& row = table.rows[2];
    // The residue column is three characters: a blank, the letter, then the mark symbol or a
    // blank.
    EXPECT_EQ(row.residue, " P*");
    EXPECT_EQ(table.rows[0].residue, " P ");
    // Row index 2 of seven has y number 7 - 2 = 5, which matches the "y2-5" label below.
    EXPECT_EQ(row.fromCTerminus, 5);
    EXPECT_DOUBLE_EQ(row.b, b3);
    EXPECT_TRUE(row.bPresent);
    // The only peak sits at b3, so b2 in row 1 is absent.
    EXPECT_FALSE(table.rows[1].bPresent);
    EXPECT_DOUBLE_EQ(row.a, (p + e + p + 16.0 - 27.0 + h) / 2);
    // The y ion of row i holds residue i and everything after it.
    EXPECT_DOUBLE_EQ(table.rows[6].y, (masses.residue['E'] + 19.0 + h) / 2);
    // 7 rows × 3 series = 21 labels, laid out row by row as a, b, y. Index 2*3+1 is therefore row
    // 2's b label. Its text gives the charge and then the ion number, and its window is one bin
    // wide.
    ASSERT_EQ(table.labels.size(), 21u);
    const IonLabel& b3Label = table.labels[2 * 3 + 1];
    EXPECT_EQ(b3Label.text, "b2-3");
    EXPECT_EQ(b3Label.style, 3);
    EXPECT_NEAR(b3Label.high - b3Label.low, kBinWidthMonoisotopic, 1e-9);
    EXPECT_EQ(table.labels[2 * 3 + 2].text, "y2-5");
    // Row 0's a ion has no peak, so its style stays 0. The found b3 label has style 3.
    EXPECT_EQ(table.labels[0].style, 0);
}

TEST(DtaIons, SinglyChargedIonsAndSeriesFlags) {
    // G = 499 and H = 1, so the singly charged b1 is 499 + 1 = 500.0.
    SequenceMassTable masses;  // all zero but the residue we set
    masses.residue['G'] = 500.0 - 1.0;
    masses.h = 1.0;
    CDtaSpectrum spectrum;
    // The spectrum was never read, so masses are still computed. Only the B flag was passed, so
    // the a and y columns stay off.
    const DtaIonTable one =
        CalculateDtaIons("G", 1, kIonSeriesB, masses, PeptideModifications{}, spectrum);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(one.rows[0].b, 500.0);
    EXPECT_FALSE(one.rows[0].hasA);
    EXPECT_FALSE(one.rows[0].hasY);
    // For z = 2 the b ion of mass 500.0 is shown at (500.0 + H) / 2.
    const DtaIonTable two =
        CalculateDtaIons("G", 2, kIonSeriesB, masses, PeptideModifications{}, spectrum);
    EXPECT_DOUBLE_EQ(two.rows[0].b, (500.0 + 1.0) / 2);
}

// The fixture points the results directory at the test data and captures message boxes, so each
// test can check that none were opened.
class DtaLookupTest : public ::testing::Test {
  protected:
    void SetUp() override { search.SetResultsDirectory(zartest::DataPath("databases/fasta")); }
    zartest::MessageBoxCapture boxes;
    CDatabaseSearch search;
};

// Covers a missing file, an unreadable header and a precursor that prepare refuses. Each call
// returns no value and leaves exactly one message. For the missing file, the message names the
// full path with .dta added.
TEST_F(DtaLookupTest, ShowDtaIonsReportsEachFailure) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"absent", "Unable to open the dta file. The file \"%1.dta\" does not exist."},
                 {"badheader", "Unable to read the dta file"},
                 {"heavy", "Unable to process the data from the dta file"}};
    for (const auto& c : cases) {
        DtaIonRequest request;
        request.dtaName = zartest::DataPath(QString("databases/fasta/") + c.name);
        request.peptide = "PEPTIDE";
        EXPECT_FALSE(search.ShowDtaIons(request).has_value()) << c.name;
        // A file that cannot be opened is named, with why.
        const QString message = QString(c.message).contains("%1")
                                    ? QString(c.message).arg(request.dtaName)
                                    : QString(c.message);
        EXPECT_EQ(dbtest::Texts(search.Messages()), QStringList{message}) << c.name;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the view that asked shows them";
}

// search.dta has precursor 1000.5, which the text shows with two decimals.
TEST_F(DtaLookupTest, ShowDtaIonsGivesTheTableAndItsTexts) {
    DtaIonRequest request;
    request.dtaName = zartest::DataPath("databases/fasta/search");
    request.peptide = "PEPTIDE";
    request.monoisotopic = true;
    const auto result = search.ShowDtaIons(request);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->precursorText, "Precursor mass:  1000.50");
    EXPECT_EQ(result->massTypeText, "Mass type:  Monoisotopic");
    EXPECT_EQ(result->table.rows.size(), 7u);
}

// Two layouts of the search-information file are read; the second is read through ReadSearchInfo
// with monoisotopic false. peakLines 4 matches the line count the spectrum reader gives for
// search.dta.
TEST_F(DtaLookupTest, SearchInformationOfBothLayouts) {
    auto info = search.ReadSearchInfo2("search", true);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text.search,
              "Search information:  Search: tryptic, 3 missed cleavages, oxidised M");
    EXPECT_EQ(info->text.precursor, "Precursor mass:  1234.568 +/- 1.50");
    EXPECT_EQ(info->text.charge, "Charge:  2");
    EXPECT_EQ(info->text.fragment, "Fragment tolerance:  0.50");
    EXPECT_EQ(info->text.massType, "Mass type:  Monoisotopic");
    EXPECT_EQ(info->text.database, "Database:  human.fasta");
    EXPECT_EQ(info->text.enzyme, "Enzyme:  Trypsin(KR)");
    EXPECT_EQ(info->spectrum.size(), 2u);
    EXPECT_EQ(info->peakLines, 4);

    info = search.ReadSearchInfo("map", false);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text.precursor, "Precursor mass:  900.250 +/- 0.75");
    EXPECT_EQ(info->text.charge, "Charge:  1");
    EXPECT_EQ(info->text.fragment, "Fragment tolerance:  0.80");
    EXPECT_EQ(info->text.massType, "Mass type:  Average");
    EXPECT_EQ(info->text.database, "Database:  second.fasta");
    // The map layout carries no enzyme, so only the label remains.
    EXPECT_EQ(info->text.enzyme, "Enzyme:  ");
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Successful reads add no messages. The one failure then adds exactly one message and still
    // opens no box.
    EXPECT_TRUE(search.Messages().empty());
    EXPECT_FALSE(search.ReadSearchInfo2("absent", true).has_value());
    EXPECT_EQ(dbtest::Texts(search.Messages()), QStringList{"Unable to open the out file"});
    EXPECT_TRUE(boxes.texts().isEmpty());
}
