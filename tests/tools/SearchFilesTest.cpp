// The files the search programs read and write: the parameter file as they take it, Comet's
// parameters and results, the list of spectra, and the ".out" text read back by the result
// readers.

#include "tests/tools/ToolTestSupport.h"

#include "tools/common/OutFileText.h"
#include "tools/common/SearchParamsFile.h"
#include "tools/common/SpectrumFiles.h"
#include "tools/massmap/MassmapSearch.h"
#include "tools/sorvex/CometParams.h"
#include "tools/sorvex/CometResults.h"

#include "databases/SearchInfoReader.h"
#include "document/MassmapResults.h"
#include "document/SorvexResults.h"
#include "platform/core/Numbers.h"
#include "platform/core/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace zar;

namespace {

// Each test gets its own temporary folder, removed by QTemporaryDir along with the fixture. It
// also gets a ScopedConfigDir and a MessageBoxCapture, whose texts() the tests read to check that
// no box was raised, or to print the boxes when a read fails.
class SearchFilesTest : public ::testing::Test {
  protected:
    // Writes the bytes to a file of that name in the test's folder and returns the full path, so
    // the result can go straight to a reader. A failed open is reported as a test failure, but the
    // path is still returned. The file is closed when f leaves scope, which is before any reader
    // opens it.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir_;
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
};

TEST_F(SearchFilesTest, DefaultParameterFileReadsAsTheSheetsWriteIt) {
    // With no overrides the file holds the sheets' defaults. The database is given as a
    // drive-letter path with backslashes to show what the reader makes of such a path.
    const QString path = zartest::WriteSearchParams(dir_.path(), false, "C:\\db\\horse.fasta");
    SearchParamsFile p;
    QString error;
    ASSERT_TRUE(ReadSearchParamsFile(path, ParamFileType::Sorvex, p, error)) << error.toStdString();
    // The drive letter is dropped and the backslashes become slashes, so "C:\db\horse.fasta" reads
    // as "/db/horse.fasta".
    EXPECT_EQ(p.database, "/db/horse.fasta");
    EXPECT_DOUBLE_EQ(p.peptideTolerance, 1.0);
    EXPECT_EQ(p.ionBoxes, (std::array<int, 3>{0, 1, 1}));
    // IonSeriesText rebuilds the twelve numbers of ion_series from the three boxes and the nine
    // weights, so this string is the default series as the file holds it.
    EXPECT_EQ(p.IonSeriesText(), "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0");
    EXPECT_EQ(p.outputLines, 12);
    EXPECT_EQ(p.numResults, 500);
    EXPECT_EQ(p.enzymeNumber, 0);
    EXPECT_TRUE(p.differential.empty());
    EXPECT_FALSE(p.monoParent);
    EXPECT_EQ(p.cleavageSites, 2);
    // staticResidue has one entry per letter, indexed from 'A', and every entry is zero by
    // default.
    for (double add : p.staticResidue) EXPECT_EQ(add, 0.0);
}

TEST_F(SearchFilesTest, EditedParameterFileGivesEnzymeModificationsAndMassTypes) {
    const QString path =
        zartest::WriteSearchParams(dir_.path(), false, "/data/bsa.fasta",
                                   {{"enzyme_number", "1"},
                                    {"diff_search_options", "15.9949 M 79.9663 sty 0.0 X"},
                                    {"add_C_Cysteine", "57.021464"},
                                    {"add_Nterm_peptide", "42.0106"},
                                    {"mass_type_parent", "1"},
                                    {"mass_type_fragment", "1"},
                                    {"fragment_ion_tolerance", "0.5"},
                                    {"print_duplicate_references", "1"}});
    SearchParamsFile p;
    QString error;
    ASSERT_TRUE(ReadSearchParamsFile(path, ParamFileType::Sorvex, p, error)) << error.toStdString();
    // enzyme_number 1 is looked up in the file's enzyme list, which supplies the name, the sense
    // and the cleavage residues together.
    EXPECT_EQ(p.enzyme.name, "Trypsin");
    EXPECT_EQ(p.enzyme.sense, 1);
    EXPECT_EQ(p.enzyme.cleavage, "KR");
    // Of the three mass and residue pairs, only those with a nonzero mass are kept, so "0.0 X"
    // gives no entry. The lowercase "sty" comes back upper-case. The symbols follow the order of
    // the pairs: '*' for the first and '#' for the second.
    ASSERT_EQ(p.differential.size(), 2u);
    EXPECT_EQ(p.differential[0].residues, "M");
    EXPECT_EQ(p.differential[0].symbol, QChar('*'));
    EXPECT_EQ(p.differential[1].residues, "STY");
    EXPECT_EQ(p.differential[1].symbol, QChar('#'));
    EXPECT_DOUBLE_EQ(p.differential[1].mass, 79.9663);
    // As written, to the last digit: the sheets' four decimals are theirs alone.
    EXPECT_DOUBLE_EQ(p.staticResidue['C' - 'A'], 57.021464);
    EXPECT_DOUBLE_EQ(p.nTermPeptide, 42.0106);
    EXPECT_TRUE(p.monoParent);
    EXPECT_TRUE(p.monoFragment);
    EXPECT_TRUE(p.printDuplicateReferences);
    EXPECT_NEAR(p.fragmentTolerance, 0.5, 1e-9);
}

// One refused file. Its name labels the test, its entries override the default file, and its
// message is a piece of text that the reader's error must contain.
struct BadParams {
    const char* name;
    std::vector<std::pair<QString, QString>> entries;
    const char* message;
};

// Test names and failure reports show the case by its name.
void PrintTo(const BadParams& c, std::ostream* os) {
    *os << c.name;
}

// Inheriting SearchFilesTest gives each case its own folder, config and message-box capture.
class BadParamFiles : public SearchFilesTest, public ::testing::WithParamInterface<BadParams> {};

TEST_P(BadParamFiles, AreRefusedWithAReason) {
    const BadParams& c = GetParam();
    // The case's entries are written over the defaults, so each file differs from a good one only
    // by those keys.
    const QString path = zartest::WriteSearchParams(dir_.path(), false, "/db/x.fasta", c.entries);
    SearchParamsFile p;
    QString error;
    EXPECT_FALSE(ReadSearchParamsFile(path, ParamFileType::Sorvex, p, error));
    // The error is matched as a substring, so a case may name only the part it cares about. The
    // ion_series and protein-filter cases start their expected text at ": " and leave the key and
    // value before it unchecked.
    EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
}

// The cases try ranges with numbers that a simple check could let through. 1e-300 is above zero
// but below the 0.0001 floor. 2147483647 is the largest int. 2.5 is in range but not whole. Enzyme
// 20 lies inside 0 to 24 yet is absent from the file's list, which draws a different message than
// 30 does. The lambda turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadParamFiles,
    ::testing::Values(
        BadParams{"noDatabase", {{"first_database_name", ""}}, "names no database"},
        BadParams{"notANumber",
                  {{"peptide_mass_tolerance", "wide"}},
                  "peptide_mass_tolerance = wide is not a number"},
        BadParams{
            "badIonSeries", {{"ion_series", "0 1"}}, "ion_series = 0 1 has 2 numbers, not 12"},
        BadParams{"badModification",
                  {{"diff_search_options", "heavy M"}},
                  "diff_search_options = heavy M: the mass of M, heavy, is not a number"},
        BadParams{"noTolerance",
                  {{"peptide_mass_tolerance", "0.0"}},
                  "peptide_mass_tolerance = 0.0 is out of range (from 0.0001 to 10)"},
        BadParams{"vanishingTolerance",
                  {{"peptide_mass_tolerance", "1e-300"}},
                  "peptide_mass_tolerance = 1e-300 is out of range (from 0.0001 to 10)"},
        BadParams{"hugeFragmentTolerance",
                  {{"fragment_ion_tolerance", "1e300"}},
                  "fragment_ion_tolerance = 1e300 is out of range (from 0 to 10)"},
        BadParams{"negativeFragmentTolerance",
                  {{"fragment_ion_tolerance", "-0.5"}},
                  "fragment_ion_tolerance = -0.5 is out of range"},
        BadParams{"countlessResults",
                  {{"num_results", "2147483647"}},
                  "num_results = 2147483647 is out of range (from 1 to 5000)"},
        BadParams{
            "halfAResult", {{"num_results", "2.5"}}, "num_results = 2.5 is not a whole number"},
        BadParams{"tooManyLines",
                  {{"num_output_lines", "100000"}},
                  "num_output_lines = 100000 is out of range"},
        BadParams{"tooManyCleavages",
                  {{"max_num_internal_cleavage_sites", "99"}},
                  "max_num_internal_cleavage_sites = 99 is out of range"},
        BadParams{"absurdStatic",
                  {{"add_C_Cysteine", "1e200"}},
                  "add_C_Cysteine = 1e200 is out of range (from -57 to 1500)"},
        BadParams{"absurdDifferential",
                  {{"diff_search_options", "5e9 M 0.0 X 0.0 X"}},
                  "diff_search_options = 5e9 M 0.0 X 0.0 X: the mass of M, 5e9, is "
                  "out of range (from -57 to 1500)"},
        BadParams{"enzymeOutOfTheTable",
                  {{"enzyme_number", "30"}},
                  "enzyme_number = 30 is out of range (from 0 to 24)"},
        BadParams{"negativeEnzyme",
                  {{"enzyme_number", "-3"}},
                  "enzyme_number = -3 is out of range (from 0 to 24)"},
        BadParams{"unlistedEnzyme",
                  {{"enzyme_number", "20"}},
                  "enzyme_number = 20 names no enzyme of the file's enzyme list"},
        BadParams{"oddMassType",
                  {{"mass_type_parent", "7"}},
                  "mass_type_parent = 7 is out of range (from 0 to 1)"},
        BadParams{"oddFragmentMassType",
                  {{"mass_type_fragment", "-1"}},
                  "mass_type_fragment = -1 is out of range (from 0 to 1)"},
        BadParams{"hugeIonWeight",
                  {{"ion_series", "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1e300 0.0"}},
                  ": the weight of y ions, 1e300, is out of range (from 0 to 1)"},
        BadParams{"oddNeutralLoss",
                  {{"ion_series", "0 2 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0"}},
                  ": the neutral-loss switch 2, 2, is out of range (from 0 to 1)"},
        BadParams{"invertedProteinFilter",
                  {{"protein_mass_filter", "50000 1000"}},
                  "protein_mass_filter = 50000 1000 is no range: the low mass is "
                  "above the high mass"},
        BadParams{"negativeProteinFilter",
                  {{"protein_mass_filter", "-5 1000"}},
                  ": the low mass, -5, is out of range (0 or more)"}),
    [](const ::testing::TestParamInfo<BadParams>& info) { return std::string(info.param.name); });

TEST_F(SearchFilesTest, MissingParameterFileIsNamed) {
    SearchParamsFile p;
    QString error;
    EXPECT_FALSE(
        ReadSearchParamsFile(dir_.filePath("sorvex.params"), ParamFileType::Sorvex, p, error));
    // The reader reports a missing file only through its error text: the capture must hold no
    // message box.
    EXPECT_TRUE(error.contains("does not exist"));
    EXPECT_TRUE(boxes_.texts().isEmpty());
}

// A FIFO named as the parameter file or the list is refused at once with what it is, never
// waited for in open().
TEST_F(SearchFilesTest, AParameterFileOrListThatIsAFifoIsRefusedAtOnce) {
    const QString fifo = dir_.filePath("sorvex.params");
    // mkfifo returns 0 on success. Without the pipe the cases would test nothing, so the test
    // stops here if it fails.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each case pairs a label for the failure report with a reader call. The call returns the
    // reader's error, or an empty string when the reader accepts the pipe as a file.
    const struct {
        const char* file;
        std::function<QString()> error;
    } cases[] = {
        {"parameters",
         [&] {
             SearchParamsFile p;
             QString error;
             // An empty string on success makes the contains check below fail, so accepting the
             // pipe counts against the case just as a wrong message does.
             return ReadSearchParamsFile(fifo, ParamFileType::Sorvex, p, error) ? QString() : error;
         }},
        {"list",
         [&] {
             QStringList names;
             QString error;
             return ReadSpectrumList(fifo, names, error) ? QString() : error;
         }},
    };
    for (const auto& c : cases) {
        // Opening a FIFO for reading blocks until a writer opens it, so each reader runs in a
        // child process. The child exits with 0 when the error names the pipe and with 1
        // otherwise. A child that never finishes comes back as kChildHung instead of stalling the
        // test run.
        const int result = zartest::RunInChildProcess(
            [&] { return c.error().contains("is a named pipe (FIFO), not a file") ? 0 : 1; });
        EXPECT_EQ(result, 0) << c.file << (result == zartest::kChildHung ? ": it waited" : "");
    }
}

TEST_F(SearchFilesTest, CometParametersTakeOurValuesAndKeepTheTemplatesComments) {
    // The template is in Comet's key = value form, with trailing # comments, only two variable_mod
    // slots, a user-residue line, and an enzyme table of three entries at its end.
    const QString templateText =
        "# comet_version 2019.01 rev. 5\n"
        "database_name = /some/path/db.fasta\n"
        "peptide_mass_tolerance = 20.00\n"
        "peptide_mass_units = 2                 # 0=amu, 1=mmu, 2=ppm\n"
        "mass_type_parent = 1                   # 0=average masses, 1=monoisotopic masses\n"
        "variable_mod01 = 15.9949 M 0 3 -1 0 0 0.0\n"
        "variable_mod02 = 0.0 X 0 3 -1 0 0 0.0\n"
        "fragment_bin_tol = 1.0005\n"
        "use_A_ions = 0\n"
        "add_C_cysteine = 57.021464             # added to C - avg. 103.1429, mono. 103.00918\n"
        "add_B_user_amino_acid = 0.0000\n"
        "\n"
        "[COMET_ENZYME_INFO]\n"
        "0.  No_enzyme              0      -           -\n"
        "1.  Trypsin                1      KR          P\n"
        "2.  Trypsin/P              1      KR          -\n";
    SearchParamsFile p;
    // 0.00015 must come out exactly as written, with no rounding to a fixed count of decimals.
    p.peptideTolerance = 0.00015;  // to its last digit
    // With average parent masses, the template's ppm units are replaced as well.
    // peptide_mass_units becomes 0 and mass_type_parent becomes 0, and each keeps the template's
    // comment.
    p.monoParent = false;
    // Comet never sees the enzyme number 13. Its file gets search_enzyme_number = 1, and its
    // enzyme table is rewritten from p.enzyme.
    p.enzymeNumber = 13;
    p.enzyme = {1, "LysC", "K", "-"};
    // One differential on S, T and Y takes the place of the template's methionine line in
    // variable_mod01.
    p.differential.push_back({"STY", 79.9663, '*'});
    // Seven decimals here check that add_C_cysteine keeps every digit instead of the template's
    // six.
    p.staticResidue['C' - 'A'] = 57.0214637;
    p.staticResidue['B' - 'A'] = 12.0;  // our B is N or D: not Comet's user residue
    p.ionBoxes[0] = 1;                  // the a ion box
    // fragment_bin_tol takes the fragment tolerance. fragment_bin_offset, which the template
    // lacks, is added as 0.0.
    p.fragmentTolerance = 0.02;
    // numResults is 500, so num_results = 12 below can only come from the run's values handed to
    // CometParamsText.
    p.numResults = 500;
    const QStringList lines =
        CometParamsText(templateText, p, {600.5, 2400.25, 12, 12}).split('\n');
    EXPECT_EQ(lines[0], "# comet_version 2019.01 rev. 5");
    EXPECT_TRUE(lines.contains("peptide_mass_tolerance = 0.00015"));
    EXPECT_TRUE(lines.contains("peptide_mass_units = 0   # 0=amu, 1=mmu, 2=ppm"));
    EXPECT_TRUE(lines.contains("mass_type_parent = 0   # 0=average masses, 1=monoisotopic masses"));
    EXPECT_TRUE(lines.contains("variable_mod01 = 79.9663 STY 0 4 -1 0 0 0.0"));
    EXPECT_TRUE(lines.contains("variable_mod02 = 0.0 X 0 3 -1 0 0 0.0"));
    EXPECT_TRUE(lines.contains("variable_mod09 = 0.0 X 0 3 -1 0 0 0.0"));  // added
    EXPECT_TRUE(lines.contains("fragment_bin_tol = 0.02"));
    EXPECT_TRUE(lines.contains("fragment_bin_offset = 0.0"));
    EXPECT_TRUE(lines.contains("use_A_ions = 1"));
    EXPECT_TRUE(lines.contains(
        "add_C_cysteine = 57.0214637   # added to C - avg. 103.1429, mono. 103.00918"));
    // The template's user residue is set to 0, so p's B addition of 12.0 does not reach Comet's B.
    EXPECT_TRUE(lines.contains("add_B_user_amino_acid = 0"));
    // The hits Comet keeps are those the run asks for, not the file's num_results.
    EXPECT_TRUE(lines.contains("num_results = 12"));
    EXPECT_TRUE(lines.contains("search_enzyme_number = 1"));
    // output_txtfile = 1 asks Comet for the tab-separated results text that CCometResults reads.
    EXPECT_TRUE(lines.contains("output_txtfile = 1"));
    EXPECT_TRUE(
        lines.contains("database_name = /some/path/db.fasta"));  // given on the command line
    // The enzyme section is the last: no enzyme, then ours as number 1.
    const qsizetype section = lines.indexOf("[COMET_ENZYME_INFO]");
    // indexOf returns -1 when the section is missing, and this check refuses that too.
    ASSERT_GT(section, 0);
    // The template's Trypsin and Trypsin/P entries are gone. p.enzyme is written as entry 1, with
    // single spaces between its columns.
    EXPECT_EQ(
        lines.mid(section + 1, 3),
        (QStringList{"0.  No_enzyme              0      -           -", "1.  LysC  1  K  -", ""}));
    // Only the empty string that split leaves after the final newline follows the table. So the
    // text ends with one newline, and no key is written after the enzyme section.
    EXPECT_EQ(lines.size(), section + 4);
}

// The ion boxes (the first three numbers of ion_series) decide the a, b and y ions, the weights
// the c, x and z ions; what Comet cannot do as written is said with the value, never dropped.
TEST_F(SearchFilesTest, CometScoresTheIonSeriesAsWrittenAndSaysWhatItCannot) {
    // Each case holds one ion_series line, the six use_*_ions digits Comet should get, and the
    // note the reader is expected to give, if any.
    const struct Case {
        const char* ionSeries;
        const char* scored;  // use_A, B, C, X, Y, Z
        const char* note;    // after "ion_series = <value>: "; empty: nothing to say
    } cases[] = {
        {"0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "010010", ""},
        {"1 1 1 1.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "110010", ""},
        // The a box ticked on the sheet, which writes the weights as they were: its weight left
        // at 0, the box decides.
        {"1 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "110010", ""},
        {"1 1 1 0.5 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "110010",
         "a ions are scored at full weight, not 0.5 (Comet scores a series fully or not at all)"},
        // The b box cleared: its weight stays 1 in the file.
        {"0 0 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "000010",
         "b ions are not scored: their box (number 2) is 0, their weight 1 is not used"},
        {"0 1 1 0.0 1.0 1.0 0.0 0.0 0.0 1.0 1.0 1.0", "011111", ""},
        {"0 1 0 0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0", "010000", ""},
        {"0 0 0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0", "000000", ""},
        {"0 1 1 0.0 0.5 0.0 0.0 0.0 0.0 0.0 1.0 0.0", "010010",
         "b ions are scored at full weight, not 0.5 (Comet scores a series fully or not at all)"},
        {"0 1 1 0.0 1.0 0.0 1.0 0.0 0.75 0.25 1.0 0.0", "010110",
         "d ions (weight 1) are not scored: Comet has no such series; w ions (weight 0.75) are "
         "not scored: Comet has no such series; x ions are scored at full weight, not 0.25 "
         "(Comet scores a series fully or not at all)"},
    };
    // The keys follow the order of the scored string: A, B, C, X, Y and Z.
    const char* const keys[] = {"use_A_ions", "use_B_ions", "use_C_ions",
                                "use_X_ions", "use_Y_ions", "use_Z_ions"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ionSeries);
        QDir().mkpath(dir_.filePath("ions"));
        const QString path = zartest::WriteSearchParams(dir_.filePath("ions"), false, "/db.fasta",
                                                        {{"ion_series", c.ionSeries}});
        SearchParamsFile p;
        QString error;
        // Every case must read without error: each is a valid ion_series that Comet can score only
        // in part.
        ASSERT_TRUE(ReadSearchParamsFile(path, ParamFileType::Sorvex, p, error))
            << error.toStdString();
        // No template is given, so the use_*_ions and use_NL_ions lines exist only because
        // CometParamsText adds every key it sets.
        const QStringList lines = CometParamsText({}, p, {600.0, 2400.0, 10, 10}).split('\n');
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(lines.contains(QStringLiteral("%1 = %2").arg(keys[i]).arg(c.scored[i])))
                << keys[i];
        // No neutral-loss switch is in the file: Comet is not asked for such peaks.
        EXPECT_TRUE(lines.contains("use_NL_ions = 0"));
        // CometIonSeriesNote is empty when Comet scores the series as written. Otherwise it is
        // "ion_series = ", then the file's series, then the reasons joined by semicolons.
        const QString note = CometIonSeriesNote(p);
        // An empty note is a C string whose first character is zero. Example: "0 0 1 ..." clears
        // the b box, so use_B_ions is 0 and the note says that the weight of 1 is not used.
        if (*c.note == 0)
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        else
            EXPECT_EQ(note, QStringLiteral("ion_series = %1: %2").arg(p.IonSeriesText(), c.note));
    }
}

// The peptide-mapping program names each value of its settings it does not use that asks for
// something; the sheet's own defaults ask for nothing it leaves out.
TEST_F(SearchFilesTest, MassmapNamesTheValuesItDoesNotUse) {
    // Each case's entries are written over the peptide-mapping defaults. unused is the exact text
    // MassmapUnusedValues must return, with the values joined by ", " in the order shown.
    const struct Case {
        std::vector<std::pair<QString, QString>> entries;
        const char* unused;
    } cases[] = {
        {{}, ""},
        // What it uses: tolerance, enzyme, cleavages, mass type, statics, peptide termini,
        // protein mass filter, output and description lines.
        {{{"peptide_mass_tolerance", "0.02"},
          {"enzyme_number", "1"},
          {"max_num_internal_cleavage_sites", "3"},
          {"mass_type_parent", "1"},
          {"mass_type_fragment", "1"},
          {"add_C_Cysteine", "57.021464"},
          {"add_Nterm_peptide", "42.0"},
          {"protein_mass_filter", "1000 90000"},
          {"num_output_lines", "5"},
          {"num_description_lines", "1"}},
         ""},
        {{{"num_results", "500"}}, "num_results = 500"},
        {{{"fragment_ion_tolerance", "0.5"}}, "fragment_ion_tolerance = 0.5"},
        {{{"mass_type_parent", "1"}, {"mass_type_fragment", "0"}}, "mass_type_fragment = 0"},
        {{{"ion_series", "1 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0"}},
         "ion_series = 1 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0"},
        {{{"show_fragment_ions", "1"}, {"print_duplicate_references", "1"}},
         "show_fragment_ions = 1, print_duplicate_references = 1"},
        {{{"diff_search_options", "15.9949 M 79.9663 STY 0.0 C"}},
         "diff_search_options = 15.9949 M 79.9663 STY"},
        {{{"nucleotide_reading_frame", "2"}, {"remove_precursor_peak", "1"}},
         "nucleotide_reading_frame = 2, remove_precursor_peak = 1"},
        {{{"ion_cutoff_percentage", "0.25"},
          {"partial_sequence", "WWWWW"},
          {"sequence_header_filter", "HUMAN"},
          {"match_peak_count", "4"}},
         "ion_cutoff_percentage = 0.25, partial_sequence = WWWWW, sequence_header_filter = HUMAN, "
         "match_peak_count = 4"},
        {{{"add_Nterm_protein", "42.0106"}, {"add_Cterm_protein", "-0.98"}},
         "add_Nterm_protein = 42.0106, add_Cterm_protein = -0.98"},
    };
    QDir().mkpath(dir_.filePath("massmap"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unused);
        const QString path =
            zartest::WriteSearchParams(dir_.filePath("massmap"), true, "/db.fasta", c.entries);
        SearchParamsFile p;
        QString error;
        // All these values pass the reader's checks first, so MassmapUnusedValues only judges
        // files that are valid.
        ASSERT_TRUE(ReadSearchParamsFile(path, ParamFileType::Massmap, p, error))
            << error.toStdString();
        // From the cases: "15.9949 M 79.9663 STY 0.0 C" is named without its zero-mass pair.
        // mass_type_fragment is named when it is 0 beside a parent of 1, but not when both are 1.
        EXPECT_EQ(MassmapUnusedValues(p), QString::fromLatin1(c.unused));
    }
}

TEST_F(SearchFilesTest, CometResultsAreReadByColumnName) {
    // This is Comet's text output: a version line, a header of column names, then one row per hit.
    // The second row has no modifications and two proteins.
    const QString path = write(
        "comet.txt",
        "CometVersion 2019.01 rev. 5\tcomet\t12/10/2026, 06:31:30 PM\t/db.fasta\n"
        "scan\tnum\tcharge\texp_neutral_mass\tcalc_neutral_mass\te-value\txcorr\tdelta_cn\t"
        "sp_score\tions_matched\tions_total\tplain_peptide\tmodified_peptide\tprev_aa\tnext_aa\t"
        "protein\tprotein_count\tmodifications\n"
        "2\t2\t2\t905.5\t906.4\t1.0E+01\t0.5690\t0.0252\t59.7\t4\t14\tIASMAKDR\t"
        "R.IASM[15.9949]AKDR.F\tR\tF\ttr|A9G227|X\t1\t4_V_15.994900\t\n"
        "2\t1\t2\t905.5\t906.5\t1.0E+01\t0.6102\t0.0674\t42.9\t4\t14\tEYGLGRGR\tR.EYGLGRGR.I\t"
        "R\tI\ttr|A|B,tr|C|D\t2\t-\t\n");
    CCometResults results;
    QString error;
    // read finds each column by its name in the header row, not by its position.
    ASSERT_TRUE(results.read(path, error)) << error.toStdString();
    // version() is the whole first line, tabs removed up to the program name.
    EXPECT_EQ(results.version(), "CometVersion 2019.01 rev. 5");
    // hits takes a scan and a charge. The rows arrive as num 2 and then num 1, and the list comes
    // back sorted by rank.
    const std::vector<CometHit>& hits = results.hits(2, 2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].peptide, "EYGLGRGR");  // by rank
    // The protein column splits at commas, so "tr|A|B,tr|C|D" gives two proteins.
    EXPECT_EQ(hits[0].proteins, (QStringList{"tr|A|B", "tr|C|D"}));
    EXPECT_EQ(hits[0].proteinCount, 2);
    // A "-" in the modifications column means no modifications.
    EXPECT_TRUE(hits[0].modifications.isEmpty());
    EXPECT_DOUBLE_EQ(hits[1].xcorr, 0.569);
    EXPECT_DOUBLE_EQ(hits[1].calculatedMass, 906.4);
    EXPECT_EQ(hits[1].modifications, QStringList{"4_V_15.994900"});
    EXPECT_EQ(hits[1].ionsMatched, 4);
    EXPECT_EQ(hits[1].ionsTotal, 14);
    // No row has charge 3 for scan 2, so that key gives an empty list rather than an error.
    EXPECT_TRUE(results.hits(2, 3).empty());

    // The header has scan and num but no charge, so the read fails and the error names the missing
    // column.
    const QString broken = write("broken.txt", "CometVersion\nscan\tnum\n1\t1\n");
    EXPECT_FALSE(results.read(broken, error));
    EXPECT_TRUE(error.contains("no column \"charge\"")) << error.toStdString();
}

// Lines as a hand-edited or cut results file may have them: CRLF ends, blank lines, no
// modifications column, an empty protein between commas, a character beyond Latin-1 in a
// number, a line cut short, no final newline.
TEST_F(SearchFilesTest, CometResultsTakeOddLinesAsTheyCome) {
    const QString path = write(
        "odd.txt",
        "CometVersion 2019.01 rev. 5\r\n"
        "scan\tnum\tcharge\texp_neutral_mass\tcalc_neutral_mass\txcorr\tdelta_cn\tsp_score\t"
        "ions_matched\tions_total\tplain_peptide\tprev_aa\tnext_aa\tprotein\tprotein_count\r\n"
        "\r\n"
        "   \n"
        "3\t1\t2\t905.5\t906.4\t0.5\t0.1\t40.0\t4\t14\tPEPTIDE\tK\tR\tp1,,p2\t2\r\n"
        "3\t2\t2\t905.5\t\xd9\xa3"
        "06.4\t0.4\t0.1\t30.0\t3\t14\tPEPTIDES\tK\tR\tp3\t1\r\n"
        "4\t1\t3\t1.5e3\n"
        "5\t1\t2\t100\t101\t0.25\t0\t10\t1\t2\tAK\t-\t-\tp4\t1");
    CCometResults results;
    QString error;
    ASSERT_TRUE(results.read(path, error)) << error.toStdString();
    const std::vector<CometHit>& three = results.hits(3, 2);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].peptide, "PEPTIDE");
    // "p1,,p2" gives two proteins, because the empty name between the commas is left out.
    EXPECT_EQ(three[0].proteins, (QStringList{"p1", "p2"}));
    EXPECT_EQ(three[0].proteinCount, 2);
    // This file has no modifications column at all, and that reads as no modifications.
    EXPECT_TRUE(three[0].modifications.isEmpty());
    EXPECT_DOUBLE_EQ(three[0].calculatedMass, 906.4);
    EXPECT_DOUBLE_EQ(three[1].calculatedMass, 0.0);  // no number where a digit is not one
    EXPECT_EQ(three[1].ionsMatched, 3);
    EXPECT_TRUE(results.hits(4, 3).empty());  // cut short: no peptide
    const std::vector<CometHit>& five = results.hits(5, 2);
    // The last row has no newline after it and still gives its hit.
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0].previousResidue, "-");
    EXPECT_DOUBLE_EQ(five[0].xcorr, 0.25);
    EXPECT_EQ(five[0].proteins, QStringList{"p4"});
    EXPECT_EQ(five[0].proteinCount, 1);
    // scanCount counts the scans with hits, 3 and 5. It counts neither the cut-short scan 4 nor
    // the blank lines.
    EXPECT_EQ(results.scanCount(), 2);
}

// A results file of a long search is read in pieces at once: the hits are those of a reading
// line after line, in file order, whatever line a piece begins with (a CRLF or a lone CR end, a
// blank line, UTF-8 and Latin-1 text, a line that starts with the bytes of a byte-order mark).
TEST_F(SearchFilesTest, ALongCometResultsFileReadsAsLineAfterLine) {
    QByteArray text =
        "CometVersion 2019.01 rev. 5\n"
        "scan\tnum\tcharge\texp_neutral_mass\tcalc_neutral_mass\txcorr\tdelta_cn\tsp_score\t"
        "ions_matched\tions_total\tplain_peptide\tprev_aa\tnext_aa\tprotein\tprotein_count\n";
    // 3000 scans of three lines each make a file several pieces long.
    constexpr int kScans = 3000;
    for (int scan = 1; scan <= kScans; ++scan) {
        // The ranks are written in the order 3, 1, 2 for each scan, and the reader returns them
        // sorted.
        for (int rank : {3, 1, 2}) {
            // The line end cycles with scan plus rank, so every kind of end follows every rank.
            const QByteArray ends[] = {"\n", "\r\n", "\r"};
            // Scan 35 is a multiple of both five and seven, and the UTF-8 test comes first.
            const QByteArray protein = scan % 5 == 0   ? QByteArray("pr\xc3\xb6tein")  // UTF-8
                                       : scan % 7 == 0 ? QByteArray("pr\xf6tein")      // Latin-1
                                                       : QByteArray("protein");
            if (rank == 2 && scan % 3 == 0) text += "\xFF\xFE";  // no scan number then
            // Every fourth scan's rank-3 line begins with the three bytes of a UTF-8 byte-order
            // mark.
            if (rank == 3 && scan % 4 == 0) text += "\xEF\xBB\xBF";
            text += QByteArray::number(scan) + '\t' + QByteArray::number(rank) + "\t2\t905.5\t" +
                    QByteArray::number(900 + rank) + "\t0." + QByteArray::number(rank) +
                    "\t0.1\t40.0\t4\t14\tPEPTIDE" + QByteArray::number(rank) + "\tK\tR\t" +
                    protein + ',' + QByteArray::number(scan) + "\t2" + ends[(scan + rank) % 3];
            // Every eleventh scan adds a blank CRLF line after each of its lines.
            if (scan % 11 == 0) text += "\r\n";
        }
    }
    // 4 << 17 is 524288 bytes.
    ASSERT_GT(text.size(), 4 << 17);  // several pieces
    CCometResults results;
    QString error;
    ASSERT_TRUE(results.read(write("long.txt", text), error)) << error.toStdString();
    // Every scan keeps its rank-1 line, so all 3000 scans are counted.
    EXPECT_EQ(results.scanCount(), kScans);
    for (int scan = 1; scan <= kScans; ++scan) {
        const std::vector<CometHit>& hits = results.hits(scan, 2);
        std::vector<int> ranks{1};
        // Rank 2 is lost on every third scan, because its line starts with the two bytes that
        // leave it no scan number.
        if (scan % 3 != 0) ranks.push_back(2);
        // A UTF-8 mark is left out of a UTF-8 line; in a Latin-1 line it is three letters.
        const bool latin1 = scan % 7 == 0 && scan % 5 != 0;
        // Example: scan 20 is UTF-8 and a multiple of four, so its rank 3 stays. Scan 28 is
        // Latin-1 and a multiple of four, so its marked line has no scan number and rank 3 is
        // gone.
        if (scan % 4 != 0 || !latin1) ranks.push_back(3);
        ASSERT_EQ(hits.size(), ranks.size()) << scan;
        // Both encodings must decode to the same QString.
        const QString protein = scan % 5 == 0   ? QStringLiteral("pr\u00f6tein")
                                : scan % 7 == 0 ? QStringLiteral("pr\u00f6tein")
                                                : QStringLiteral("protein");
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].rank, ranks[i]) << scan;
            EXPECT_EQ(hits[i].peptide, QStringLiteral("PEPTIDE%1").arg(ranks[i])) << scan;
            EXPECT_DOUBLE_EQ(hits[i].calculatedMass, 900 + ranks[i]) << scan;
            // The protein column splits at its comma into the protein and the scan number, which
            // also ties each hit to its own scan.
            EXPECT_EQ(hits[i].proteins, (QStringList{protein, QString::number(scan)})) << scan;
        }
    }
}

TEST_F(SearchFilesTest, ListFilesInUtf16AndUtf8ReadTheSame) {
    QStringList names;
    QString error;
    // Names written by WriteSpectrumList, one of them with a space inside, come back whole.
    const QString wide = zartest::WriteSpectrumList(
        dir_.filePath("SorvexList"), {"run.0001.0001.2.dta", "run 2.0003.0003.3.dta"});
    ASSERT_TRUE(ReadSpectrumList(wide, names, error));
    EXPECT_EQ(names, (QStringList{"run.0001.0001.2.dta", "run 2.0003.0003.3.dta"}));
    // This is a hand-made list with blanks around a name, CRLF and LF ends, and a blank line.
    const QString narrow = write("list.txt", "  a.1.1.2.dta \r\n\r\nb.2.2.3.dta\n");
    // names is reused here. The exact comparison below shows that the second read replaces its
    // contents rather than appending to them.
    ASSERT_TRUE(ReadSpectrumList(narrow, names, error));
    EXPECT_EQ(names, (QStringList{"a.1.1.2.dta", "b.2.2.3.dta"}));
    // A missing list fails, with the message checked below.
    EXPECT_FALSE(ReadSpectrumList(dir_.filePath("none"), names, error));
    EXPECT_TRUE(error.contains("Cannot read the list file"));
}

// A file as the search program writes it, read back by the search-engine result set.
TEST_F(SearchFilesTest, SearchOutTextReadsBackThroughTheResultSet) {
    OutFileHeader h;
    h.fileName = "run.0100.0100.2.out";
    // The "(rev. 11)" in the program line is the source of the revision 11 read back below.
    h.program = "TurboSORVEX v.27 (rev. 11), scores by Comet 2019.01 rev. 5";
    h.line4 = "spectrum 1 of 1";
    h.line5 = "database /db/x.fasta";
    h.date = "12/10/2026, 06:43 PM";
    h.seconds = 7;
    h.host = "node";
    h.precursorMH = 1234.5678;
    h.precursorTolerance = 1.5;
    h.charge = 2;
    h.fragmentTolerance = 1.0005;
    h.monoPrecursor = true;
    h.monoFragments = false;
    h.aminoAcids = 1000;
    h.proteins = 3;
    h.database = "/db/x.fasta";
    OutModifications mods;
    mods.differential = {{"M", '*', 15.9949}, {"STY", '#', 79.9663}};
    mods.residues = {{'C', 160.0307}};
    mods.nTermPeptide = 42.0106;
    // OutModificationsLine writes each differential as "(residues symbol +mass)", then each
    // residue's full mass as "C=160.0307", then the N-terminal peptide addition.
    h.modifications = OutModificationsLine(mods);
    EXPECT_EQ(h.modifications, "(M* +15.9949) (STY# +79.9663) C=160.0307 +Nterm-pep=42.0106");

    // The fields, in the order the read-back bears out, are: reference, count of further
    // references, their names, peptide, mass, delta Cn, correlation, preliminary score,
    // preliminary rank, ions matched and ions total.
    std::vector<OutFileHit> hits(3);
    hits[0] = {
        "sp|P1|ONE", 2, {"sp|P2|TWO", "sp|P3|THREE"}, "K.PEPM*TIDEK.R", 1234.6, 0.0, 3.2, 812.3, 2,
        14,          18};
    hits[1] = {"sp|P2|TWO", 0, {}, "K.PEPM*TLDEK.R", 1218.6, 0.05, 3.04, 900.1, 1, 12, 18};
    hits[2] = {"sp|P3|THREE", 0, {}, "R.AAAAGGGGK.-", 1234.1, 0.5, 1.6, 100.0, 3, 5, 16};
    // DescriptionLines is given a description for P1 only.
    const QString text = SearchOutText(
        h, hits, DescriptionLines(hits, {{"sp|P1|ONE", "sp|P1|ONE first protein"}}, 3));
    ASSERT_TRUE(WriteTextFileAtomically(dir_.filePath("run.0100.0100.2.out"), text));

    // The set is tied to a raw file in the same folder, then reads every .out it finds there.
    CSorvexResults set;
    set.SetRawFilePath(dir_.filePath("run.mzML"));
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(dir_.path())) << boxes_.texts().join("|").toStdString();
    // One .out file gives one hit, taken from its top line.
    ASSERT_EQ(set.GetHitCount(), 1);
    const SearchHitRecord* r = set.GetHit(0);
    EXPECT_EQ(r->peptide, "K.PEPM*TIDEK.R");
    EXPECT_EQ(r->reference, "sp|P1|ONE");
    // furtherReferences comes from the count field, which is 2 and matches the two extra names.
    EXPECT_EQ(r->furtherReferences, 2);
    EXPECT_DOUBLE_EQ(r->correlation, 3.2);
    EXPECT_DOUBLE_EQ(r->preliminaryScore, 812.3);
    EXPECT_DOUBLE_EQ(r->hitMass, 1234.6);
    EXPECT_DOUBLE_EQ(r->precursorMass, 1234.5678);
    EXPECT_EQ(r->ionsMatched, 14);
    EXPECT_EQ(r->ionsTotal, 18);
    // correlationRank is the line's place, 1. preliminaryRank is the value written in the line, 2.
    EXPECT_EQ(r->correlationRank, 1);
    EXPECT_EQ(r->preliminaryRank, 2);
    // The second line is similar (I/L), the third is not: its delta Cn counts.
    EXPECT_DOUBLE_EQ(r->deltaCorrelation, 0.5);
    // fileInformation is the .out name with a leading space.
    EXPECT_EQ(r->fileInformation, " run.0100.0100.2.out");
    const SearchParameters& p = set.Parameters();
    EXPECT_EQ(p.revision, 11);
    EXPECT_EQ(p.databaseName, "/db/x.fasta");
    EXPECT_DOUBLE_EQ(p.precursorTolerance, 1.5);
    EXPECT_DOUBLE_EQ(p.fragmentTolerance, 1.0005);
    // The monoisotopic flags come back as the ints 1 and 0.
    EXPECT_EQ(p.monoisotopicPrecursor, 1);
    EXPECT_EQ(p.monoisotopicFragments, 0);
    EXPECT_DOUBLE_EQ(p.differentialMasses[0], 15.9949);
    EXPECT_EQ(p.differentialSymbols[0], QChar('*'));
    EXPECT_DOUBLE_EQ(p.differentialMasses[1], 79.9663);
    EXPECT_EQ(p.differentialSymbols[1], QChar('#'));
    // residueMasses is indexed by the residue character.
    EXPECT_DOUBLE_EQ(p.residueMasses['C'], 160.0307);
    EXPECT_DOUBLE_EQ(p.nTermPeptide, 42.0106);

    // ParseOutFileForDisplay reads every line of one .out as display records, indexed from 0.
    set.ParseOutFileForDisplay(dir_.filePath("run.0100.0100.2.out"));
    ASSERT_EQ(set.GetDisplayCount(), 3);
    EXPECT_EQ(set.GetDisplayRecord(1)->peptide, "K.PEPM*TLDEK.R");
    EXPECT_EQ(set.GetDisplayRecord(2)->reference, "sp|P3|THREE");
    // The third line is third by correlation and keeps its written preliminary rank of 3.
    EXPECT_EQ(set.GetDisplayRecord(2)->correlationRank, 3);
    EXPECT_EQ(set.GetDisplayRecord(2)->preliminaryRank, 3);
    EXPECT_EQ(set.GetDisplayRecord(2)->ionsTotal, 16);
}

TEST_F(SearchFilesTest, MassmapOutTextReadsBackThroughThePeptideMappingSet) {
    OutFileHeader h;
    h.fileName = "run.0005.0005.1.out";
    h.program = "MassMap v.1 (rev. 1), Pepmap digest and matching";
    h.date = "12/10/2026, 06:43 PM";
    h.host = "node";
    h.precursorMH = 950.5;
    h.charge = 1;
    h.database = "/db/x.fasta";
    std::vector<OutFileHit> hits(3);
    // P1 has two lines at the same score, 42.5, and P9 follows with a lower score.
    hits[0] = {"sp|P1|ONE", 0, {}, "K.AAAK.R", 400.2, 0, 0, 42.5, 0, 2, 30};
    hits[1] = {"sp|P1|ONE", 0, {}, "R.GGGGR.A", 402.2, 0, 0, 42.5, 0, 2, 30};
    hits[2] = {"sp|P9|NINE", 1, {}, "K.WWK.-", 500.3, 0, 0, 7.25, 0, 1, 12};
    ASSERT_TRUE(
        WriteTextFileAtomically(dir_.filePath("run.0005.0005.1.out"), MassmapOutText(h, hits)));
    CMassmapResults set;
    set.SetRawFilePath(dir_.filePath("run.mzML"));
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(dir_.path())) << boxes_.texts().join("|").toStdString();
    // Again there is one hit per .out, taken from its first line.
    ASSERT_EQ(set.GetHitCount(), 1);
    const SearchHitRecord* r = set.GetHit(0);
    EXPECT_EQ(r->peptide, "K.AAAK.R");
    EXPECT_EQ(r->reference, "sp|P1|ONE");
    EXPECT_DOUBLE_EQ(r->preliminaryScore, 42.5);
    EXPECT_DOUBLE_EQ(r->hitMass, 400.2);
    EXPECT_EQ(r->ionsMatched, 2);
    EXPECT_EQ(r->ionsTotal, 30);
    EXPECT_EQ(r->correlationRank, 1);
    // Revision 1 comes from the "(rev. 1)" in the program line.
    EXPECT_EQ(set.Parameters().revision, 1);
    // Both lines of the first protein share rank 1; the third line ranks 2.
    int rows = 0;
    // GetProteins may hold null entries, and these are skipped.
    for (const auto& protein : set.GetProteins()) {
        if (!protein) continue;
        if (protein->reference == "sp|P1|ONE") {
            EXPECT_EQ(protein->peptides, (QStringList{"AAAK", "GGGGR"}));
            // rows adds up the lines each protein accounts for, so all three lines must appear
            // under their proteins.
            rows += 2;
        }
        if (protein->reference == "sp|P9|NINE") {
            EXPECT_EQ(protein->rank, 2);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 3);
}

// The enzyme of a search ends the modifications line, where the search information finds it,
// and leaves the modifications as they read.
struct EnzymeCase {
    const char* name;
    // A null QString leaves the header's own enzyme in place, while an empty one is written. Both
    // must show as No_Enzyme.
    QString enzyme;
    bool massmap;
    const char* shown;
};

class OutFileEnzyme : public SearchFilesTest, public ::testing::WithParamInterface<EnzymeCase> {};

TEST_P(OutFileEnzyme, IsShownByTheSearchInformation) {
    const EnzymeCase& c = GetParam();
    OutFileHeader h;
    h.fileName = "run.0100.0100.2.out";
    h.program = c.massmap ? "MassMap v.1 (rev. 1), Pepmap digest and matching"
                          : "TurboSORVEX v.27 (rev. 11), scores by Comet 2019.01 rev. 5";
    h.date = "12/10/2026, 06:43 PM";
    h.host = "node";
    h.precursorMH = 1234.5678;
    h.charge = 2;
    h.database = "/db/x.fasta";
    OutModifications mods;
    mods.differential = {{"M", '*', 15.9949}};
    mods.residues = {{'C', 160.0307}};
    h.modifications = OutModificationsLine(mods);
    // Only a non-null enzyme is set, which is what separates the "none" case from the "emptyName"
    // case.
    if (!c.enzyme.isNull()) h.enzyme = c.enzyme;
    const QString path = dir_.filePath("run.0100.0100.2.out");
    ASSERT_TRUE(
        WriteTextFileAtomically(path, c.massmap ? MassmapOutText(h, {}) : SearchOutText(h, {})));
    SearchInfoText info;
    // The layout passed must match the writer used, or the header lines would be looked for in the
    // wrong places.
    ASSERT_TRUE(ReadSearchInfoText(
        path, c.massmap ? OutHeaderLayout::PeptideMapping : OutHeaderLayout::SearchEngine, info));
    // Blanks become underscores and brackets are removed, so "Lys C (K)" shows as "Lys_C_K".
    EXPECT_EQ(info.enzyme.toStdString(), c.shown);
    // Only the database's file name is shown, without its folder.
    EXPECT_EQ(info.database.toStdString(), "Database:  x.fasta");

    // The peptide-mapping case checks only the search information.
    if (c.massmap) return;
    CSorvexResults set;
    set.SetRawFilePath(dir_.filePath("run.mzML"));
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(dir_.path())) << boxes_.texts().join("|").toStdString();
    // The enzyme at the end of the modifications line must not be read as a modification. There is
    // still one differential, the second slot stays 0, and C keeps its full mass.
    EXPECT_DOUBLE_EQ(set.Parameters().differentialMasses[0], 15.9949);
    EXPECT_EQ(set.Parameters().differentialSymbols[0], QChar('*'));
    EXPECT_DOUBLE_EQ(set.Parameters().differentialMasses[1], 0.0);
    EXPECT_DOUBLE_EQ(set.Parameters().residueMasses['C'], 160.0307);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, OutFileEnzyme,
    ::testing::Values(EnzymeCase{"trypsin", "Trypsin", false, "Enzyme:  Trypsin"},
                      EnzymeCase{"none", QString(), false, "Enzyme:  No_Enzyme"},
                      EnzymeCase{"emptyName", "", false, "Enzyme:  No_Enzyme"},
                      EnzymeCase{"blanksAndBrackets", "Lys C (K)", false, "Enzyme:  Lys_C_K"},
                      EnzymeCase{"massmap", "Trypsin", true, "Enzyme:  Trypsin"}),
    [](const ::testing::TestParamInfo<EnzymeCase>& info) { return std::string(info.param.name); });

// A ".dta" keeps m/z to four decimals and six significant digits of each intensity, so that
// the weak peaks of a normalised spectrum survive.
TEST_F(SearchFilesTest, DtaTextKeepsSixSignificantDigitsOfIntensity) {
    // DtaText takes the precursor mass, the charge, and then the m/z values and intensities in
    // matching order.
    const QString text = DtaText(1234.56789, 2, {100.12345, 200.5, 300.0, 400.25},
                                 {0.0412345, 1234567.8, 12.3456789, 5.0});
    // The first line is the precursor mass to four decimals and the charge. Each peak line has its
    // m/z to four decimals and its intensity to six significant digits: 1234567.8 becomes
    // 1.23457e+06, 12.3456789 becomes 12.3457, and 5.0 becomes 5.
    EXPECT_EQ(text.toStdString(),
              "1234.5679 2\n100.1235 0.0412345\n200.5000 1.23457e+06\n300.0000 12.3457\n"
              "400.2500 5\n");
    ASSERT_TRUE(WriteTextFileAtomically(dir_.filePath("x.0001.0001.2.dta"), text));
    CDtaSpectrum spectrum;
    ASSERT_EQ(spectrum.read(dir_.filePath("x.0001.0001.2.dta")), CDtaSpectrum::ReadResult::Ok);
    ASSERT_EQ(spectrum.peaks().size(), 4u);
    EXPECT_DOUBLE_EQ(spectrum.peaks()[0].intensity, 0.0412345);
    // The written 1.23457e+06 reads back as 1234570, so the digits after the sixth are lost, while
    // 0.0412345 comes back whole.
    EXPECT_DOUBLE_EQ(spectrum.peaks()[1].intensity, 1234570.0);
}

}  // namespace
