/*
 * Exercises SearchParamsModel, which reads a program's parameter file from the results folder,
 * checks it against the programs' table of limits, asks through a captured message box whether to
 * mend what is refused, loads the values into its page structs (basic, advanced, held,
 * modifications) and writes them back with SaveParamFile. Every test goes the same way: settings
 * point at a temporary results folder and database folder, a file is written or left absent,
 * ReadParamFile runs, then LoadPages, and only then are page fields read or changed before a save.
 * Boxes are never shown: MessageBoxCapture records their texts and answerNext answers the next one
 * in advance. Further tests cover the extraction option string, the option summary file, the
 * enzyme section, indexed database headers, the database size records and making the results
 * folder.
 */
#include "search/SearchParamsModel.h"

#include "document/Settings.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/search/BoxPrompt.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Counts every ChooseOption call and returns a fixed option, LeaveFile unless a test sets another.
// Several tests expect the count to stay 0, which shows the model never asks to replace the whole
// file.
class FakePrompt : public searchtest::BoxPrompt {
  public:
    InvalidParamsOption ChooseOption(const QString&, const QString&) override {
        ++calls;
        return option;
    }
    int calls = 0;
    InvalidParamsOption option = InvalidParamsOption::LeaveFile;
};

// Each test gets fresh temporary folders, a scoped config folder and a box capture. The members
// live as long as the test.
class ModelTest : public ::testing::Test {
  protected:
    // The database folder gets a trailing "/", so tests build a path by appending a bare name, as
    // in databases + "horse.fasta".
    void SetUp() override {
        results = dir.filePath("results");
        databases = dir.filePath("db") + "/";
        QDir().mkpath(results);
        QDir().mkpath(databases);
        // Every model built from these settings reads and writes in the test's own folders.
        settings.resultsDirectory = results;
        settings.databaseDirectory = databases;
    }
    // A model whose parameter file holds the default text with some lines replaced.
    SearchParamsModel ModelWithFile(SearchKind kind,
                                    const QList<QPair<QString, QString>>& entries) {
        // Loads the kind's default text and replaces the given entries. EXPECT reports an unknown
        // key but carries on. The file is saved at the model's ParamFilePath before return, so a
        // later ReadParamFile finds it. The model itself has read nothing yet.
        CParamFile file;
        file.LoadDefaults(kind == SearchKind::Sorvex ? ParamFileType::Sorvex
                                                     : ParamFileType::Massmap);
        for (const auto& e : entries) EXPECT_TRUE(file.SetEntryString(e.first, e.second));
        SearchParamsModel model(kind, settings);
        EXPECT_TRUE(file.SaveAs(model.ParamFilePath()));
        return model;
    }

    // The config folder and box capture are members, so they are set up before any model and stay
    // until the test ends.
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    QString results;
    QString databases;
    SearchSettings settings;
    FakePrompt prompt;
};

TEST_F(ModelTest, MissingFileLoadsTheDefaultsWithoutChecks) {
    zartest::WriteBytes(databases + "horse.fasta", ">h\nPEPTIDE\n");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    // No file exists in the results folder, so nothing is opened, nothing is checked and the
    // prompt is never asked.
    const auto read = model.ReadParamFile(prompt);
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.faults.empty());
    EXPECT_FALSE(read.status.tells());
    EXPECT_EQ(prompt.calls, 0);
    // A folder never searched is no fault: nothing is said.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    // Even with nothing opened, the store holds the 75-line Sorvex default text.
    EXPECT_EQ(model.Store().GetLineCount(), 75);
    // Page fields are only filled by LoadPages. Reading them before it would show construction
    // values.
    model.LoadPages();
    // The database is one of this machine's database folder, not a path of another system.
    EXPECT_EQ(model.basic.databaseName, "horse.fasta");
    EXPECT_EQ(model.held.numDescriptionLines, 5);
    EXPECT_EQ(model.advanced.outputLines, 12);
    EXPECT_FALSE(model.advanced.aIons);
    EXPECT_TRUE(model.advanced.bIons);

    // The page must name the results folder, or the save writes nothing (see
    // EmptyResultsFolderWritesNothing).
    model.basic.resultsDirectory = results;
    ASSERT_TRUE(model.SaveParamFile());
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    EXPECT_EQ(saved.GetLineCount(), 75);
    // The saved num_results line keeps the default line's trailing comment, not just the value.
    EXPECT_TRUE(saved.GetLine(saved.FindLine("num_results", 11)).contains("; # results to store"));
    QString value;
    ASSERT_TRUE(saved.GetEntryString("first_database_name", value));
    // The page holds the bare name, while the file holds the database folder joined with it.
    EXPECT_EQ(value, databases + "horse.fasta");
}

// With no database in the database folder, none is proposed (the default file's horse.fasta is
// no database of this machine), and a search says where to put one.
TEST_F(ModelTest, AnEmptyDatabaseFolderProposesNoneAndSaysWhereOneGoes) {
    // Both kinds behave alike when the database folder is empty.
    for (SearchKind kind : {SearchKind::Sorvex, SearchKind::Massmap}) {
        SearchParamsModel model(kind, settings);
        model.ReadParamFile(prompt);
        model.LoadPages();
        EXPECT_EQ(model.basic.databaseName, "");
        // DatabaseStatus gives the reason as text rather than showing a box. It names the folder
        // where a database should go.
        const Status why = model.DatabaseStatus();
        EXPECT_TRUE(
            why.text.startsWith("Can't find that database or database is invalid!\n\n"
                                "No database is chosen. Put a FASTA database"))
            << why.text.toStdString();
        // The folder appears with the platform's native separators, so this compares against
        // QDir::toNativeSeparators of it.
        EXPECT_TRUE(why.text.contains(QDir::toNativeSeparators(databases)))
            << why.text.toStdString();
    }
}

TEST_F(ModelTest, MissingFileNamesADatabaseOfTheDatabaseFolder) {
    zartest::WriteBytes(databases + "zebra.fasta", ">z\nPEPTIDE\n");
    zartest::WriteBytes(databases + "proteins.fasta", ">p\nPEPTIDE\n");
    // Of two databases, the one expected is proteins.fasta, the name that sorts first, not the one
    // written first.
    SearchParamsModel model(SearchKind::Massmap, settings);
    model.ReadParamFile(prompt);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    model.LoadPages();
    EXPECT_EQ(model.basic.databaseName, "proteins.fasta");
}

TEST_F(ModelTest, AFileThatCannotBeReadIsStillTold) {
    // A folder at the file's path makes the open fail while the path still exists.
    ASSERT_TRUE(QDir().mkpath(results + "/sorvex.params"));  // a folder where the file should be
    SearchParamsModel model(SearchKind::Sorvex, settings);
    const auto read = model.ReadParamFile(prompt);
    // The failure comes back in read.status. The caller decides how to show it.
    EXPECT_TRUE(read.status.text.startsWith("Couldn't open the parameter file"))
        << read.status.text.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the model shows no box: the sheet does";
}

// A search in a folder other than the configured one: the next sheet opens there, with what
// the search used, and the option summary lies beside the parameter file.
TEST_F(ModelTest, TheNextSheetComesBackAsTheLastSearchLeftIt) {
    // The results folder is stored in the config, and SearchSettings::FromStore reads it back.
    SetSorvexResultsDirectory(results);
    SearchParamsModel model(SearchKind::Sorvex, SearchSettings::FromStore(SearchKind::Sorvex));
    model.ReadParamFile(prompt);
    model.LoadPages();
    const QString searched = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(searched));
    // The search runs in a folder other than the stored one. The save and the summary must both
    // follow it.
    model.basic.resultsDirectory = searched;
    model.basic.databaseName = "horse.fasta";
    model.basic.threshold = 5000.0;
    model.basic.enzymeIndex = 1;
    model.basic.massType = 1;
    model.advanced.printAdvancedParameters = true;
    ASSERT_TRUE(model.SaveParamFile());
    ASSERT_FALSE(model.WriteOptionSummary().tells());
    EXPECT_TRUE(QFile::exists(searched + "/sorvex.params"));
    EXPECT_TRUE(QFile::exists(searched + "/sorvex_options.params"));
    // The summary is written next to the saved parameter file, not in the configured folder.
    EXPECT_FALSE(QFile::exists(results + "/sorvex_options.params"));

    // A fresh model from the store must point at the folder last searched. So saving also recorded
    // that folder.
    SearchParamsModel again(SearchKind::Sorvex, SearchSettings::FromStore(SearchKind::Sorvex));
    EXPECT_EQ(again.ParamFilePath(), searched + "/sorvex.params");
    again.ReadParamFile(prompt);
    again.LoadPages();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(again.basic.resultsDirectory, searched);
    EXPECT_EQ(again.basic.enzymeIndex, 1);
    EXPECT_EQ(again.basic.massType, 1);
    EXPECT_EQ(again.basic.databaseName, "horse.fasta");
    EXPECT_DOUBLE_EQ(again.basic.threshold, 5000.0);
}

TEST_F(ModelTest, AFailedWriteSaysWhatFailed) {
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.ReadParamFile(prompt);
    model.LoadPages();
    // Two missing levels make the create fail, since the save does not make folders.
    model.basic.resultsDirectory = dir.filePath("no/such/folder");
    EXPECT_FALSE(model.SaveParamFile());
    EXPECT_TRUE(boxes.texts().isEmpty());
    // The failure is kept for SaveStatus instead of shown, and it names the folder.
    const QString told = model.SaveStatus().text;
    EXPECT_TRUE(told.startsWith("Couldn't create the parameter file:")) << told.toStdString();
    EXPECT_TRUE(told.contains("no/such/folder")) << told.toStdString();
}

// One table, the programs': a value of the file they do not take, or an entry the file lacks, is
// named as written when the sheet opens. A tolerance above 10 is one of them, as the fields stop
// at 10 too.
struct FaultCase {
    // name labels the test, entries replace default lines, and named lists the expected refusal
    // texts in the order the read reports them.
    const char* name;
    QList<QPair<QString, QString>> entries;
    QStringList named;
};

// Combines the fixture's folders and box capture with one FaultCase parameter per instance.
class FaultCases : public ModelTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultCases, TheFileIsCheckedByTheProgramsTable) {
    const FaultCase& c = GetParam();
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, c.entries);
    // The bytes are captured before the read to prove later that a refused mend leaves the file
    // untouched.
    const QByteArray before = zartest::ReadBytes(model.ParamFilePath());
    // Clears any earlier box texts and answers the next box No, refusing to mend.
    boxes.clear();
    boxes.answerNext(IDNO);
    const auto read = model.ReadParamFile(prompt);
    QStringList named;
    // Faults are gathered in the order the read reports them and compared as one list.
    for (const ProgramRefusal& fault : read.faults) named << fault.Text();
    EXPECT_EQ(named, c.named);
    // A file without faults shows no box and is not counted as refused.
    if (c.named.isEmpty()) {
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_FALSE(read.refused);
        return;
    }
    // All faults are listed together in a single box, not one box per fault.
    ASSERT_EQ(boxes.texts().size(), 1);
    for (const QString& line : c.named) EXPECT_TRUE(boxes.texts()[0].contains(line)) << c.name;
    // Refused: nothing is changed on disk.
    EXPECT_TRUE(read.refused);
    EXPECT_FALSE(read.mended);
    EXPECT_EQ(zartest::ReadBytes(model.ParamFilePath()), before);
}

// Each case becomes its own named test. edgesTaken shows the limits are inclusive: 1500, -57 and
// 10 are all taken.
INSTANTIATE_TEST_SUITE_P(
    Files, FaultCases,
    ::testing::Values(
        FaultCase{"defaults", {}, {}},
        FaultCase{"edgesTaken",
                  {{"add_C_Cysteine", "1500.0"},
                   {"add_G_Glycine", "-57.0"},
                   {"peptide_mass_tolerance", "10"},
                   {"fragment_ion_tolerance", "10.0"},
                   {"diff_search_options", "1500.0 M -57.0 C 0.0 X"}},
                  {}},
        FaultCase{"peptideAboveTen",
                  {{"peptide_mass_tolerance", "12"}},
                  {"peptide_mass_tolerance = 12 is out of range (from 0.0001 to 10)"}},
        FaultCase{"fragmentAboveTen",
                  {{"fragment_ion_tolerance", "12"}},
                  {"fragment_ion_tolerance = 12 is out of range (from 0 to 10)"}},
        FaultCase{"enzymeBeyondTheList",
                  {{"enzyme_number", "99"}},
                  {"enzyme_number = 99 is out of range (from 0 to 24)"}},
        FaultCase{"negativeEnzyme",
                  {{"enzyme_number", "-3"}},
                  {"enzyme_number = -3 is out of range (from 0 to 24)"}},
        FaultCase{"massType",
                  {{"mass_type_parent", "7"}},
                  {"mass_type_parent = 7 is out of range (from 0 to 1)"}},
        FaultCase{"exponentInAWholeNumber",
                  {{"num_description_lines", "1e300"}},
                  {"num_description_lines = 1e300 is not a whole number"}},
        FaultCase{"staticTooLarge",
                  {{"add_K_Lysine", "2000"}},
                  {"add_K_Lysine = 2000 is out of range (from -57 to 1500)"}},
        FaultCase{"invertedProteinFilter",
                  {{"protein_mass_filter", "50000 1000"}},
                  {"protein_mass_filter = 50000 1000 is no range: the low mass is above the high "
                   "mass"}},
        FaultCase{"peptideZero",
                  {{"peptide_mass_tolerance", "0"}},
                  {"peptide_mass_tolerance = 0 is out of range (from 0.0001 to 10)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the user agrees, only the named values take their defaults: every other line of the
// file stays as it was, comments and all, and a missing entry is added with its default's
// comment.
TEST_F(ModelTest, AgreeingMendsOnlyTheNamedValues) {
    // Only enzyme_number = 99 is a fault. The 7.5 tolerance lies within 0.0001 to 10 and must
    // survive the mend.
    SearchParamsModel model = ModelWithFile(
        SearchKind::Sorvex, {{"enzyme_number", "99"}, {"peptide_mass_tolerance", "7.5"}});
    CParamFile original;
    ASSERT_TRUE(original.Open(model.ParamFilePath()));
    // Yes to the box: the named values are mended.
    boxes.answerNext(IDYES);
    const auto read = model.ReadParamFile(prompt);
    ASSERT_TRUE(read.mended);
    // The line count is unchanged, so mended values replace their lines in place and no line is
    // added or dropped.
    ASSERT_EQ(model.Store().GetLineCount(), original.GetLineCount());
    for (int i = 0; i < original.GetLineCount(); ++i) {
        if (original.GetLine(i).startsWith("enzyme_number")) {
            // The mended line is the bare default value: the whole line, newline included, is
            // compared.
            EXPECT_EQ(model.Store().GetLine(i), "enzyme_number = 0\n");
            continue;
        }
        EXPECT_EQ(model.Store().GetLine(i), original.GetLine(i)) << i;
    }
    model.LoadPages();
    EXPECT_DOUBLE_EQ(model.advanced.peptideTolerance, 7.5);
    EXPECT_EQ(model.basic.enzymeIndex, 0);

    // An entry the file lacks is no fault: it is filled in, with the default line's comment,
    // and said so without a question.
    CParamFile defaults;
    // A file lacking only num_results is made by removing that line from the default text.
    defaults.LoadDefaults(ParamFileType::Sorvex);
    QString without = defaults.Text();
    without.remove(QRegularExpression("num_results[^\n]*\n"));
    zartest::WriteBytes(results + "/sorvex.params", without.toLatin1());
    SearchParamsModel lacking(SearchKind::Sorvex, settings);
    // A lacking entry is filled, not counted as a fault. The read reports it in filled and as an
    // information status, with no box.
    const auto lacked = lacking.ReadParamFile(prompt);
    EXPECT_TRUE(lacked.faults.empty());
    EXPECT_FALSE(lacked.refused);
    EXPECT_EQ(lacked.filled, QStringList{"num_results = 500"});
    EXPECT_EQ(lacked.status.kind, StatusKind::Information);
    EXPECT_TRUE(lacked.status.text.contains("num_results = 500")) << qPrintable(lacked.status.text);
    QString value;
    ASSERT_TRUE(lacking.Store().GetEntryString("num_results", value));
    EXPECT_EQ(value, "500");
    // The filled line carries the default line's comment, as the mend does.
    EXPECT_TRUE(lacking.Store()
                    .GetLine(lacking.Store().FindLine("num_results", 11))
                    .contains("; # results to store"));
}

// The page shows one mass type for both: a mass type mended beside a sound other one takes the
// other's value, so that what the page shows is what is searched; both unsound take their
// defaults.
TEST_F(ModelTest, AMendedMassTypeTakesTheOtherOnesValue) {
    // Each case gives both mass types as written, the text the box must hold, both values after
    // the mend, and the one mass type the page then shows.
    const struct {
        const char* parent;
        const char* fragment;
        const char* told;
        int parentAfter;
        int fragmentAfter;
        int shown;
    } cases[] = {
        {"7", "1",
         "mass_type_parent = 7 is out of range (from 0 to 1); it becomes 1, as "
         "mass_type_fragment holds",
         1, 1, 1},
        {"0", "mono",
         "mass_type_fragment = mono is not a number; it becomes 0, as "
         "mass_type_parent holds",
         0, 0, 0},
        {"7", "9", "mass_type_parent = 7 is out of range (from 0 to 1); its default is 0", 0, 0, 0},
    };
    // Case one: only parent unsound, so it takes the fragment's 1. Case two: only fragment
    // unsound, so it takes the parent's 0. Case three: both unsound, so both fall back to 0.
    for (const auto& c : cases) {
        SearchParamsModel model =
            ModelWithFile(SearchKind::Sorvex,
                          {{"mass_type_parent", c.parent}, {"mass_type_fragment", c.fragment}});
        // Each case starts with no box texts and answers its single box Yes.
        boxes.clear();
        boxes.answerNext(IDYES);
        ASSERT_TRUE(model.ReadParamFile(prompt).mended) << c.parent << " " << c.fragment;
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].contains(c.told)) << boxes.texts()[0].toStdString();
        int parent = -1, fragment = -1;
        ASSERT_TRUE(model.Store().GetEntryInt("mass_type_parent", parent));
        ASSERT_TRUE(model.Store().GetEntryInt("mass_type_fragment", fragment));
        EXPECT_EQ(parent, c.parentAfter) << c.parent << " " << c.fragment;
        EXPECT_EQ(fragment, c.fragmentAfter) << c.parent << " " << c.fragment;
        // The file holds the mended values at once, while the sheet is open.
        CParamFile written;
        // The file is read again from disk, not from the model's store.
        ASSERT_TRUE(written.Open(results + "/sorvex.params"));
        ASSERT_TRUE(written.GetEntryInt("mass_type_parent", parent));
        EXPECT_EQ(parent, c.parentAfter) << c.parent << " " << c.fragment;
        model.LoadPages();
        EXPECT_EQ(model.basic.massType, c.shown) << c.parent << " " << c.fragment;
    }
}

TEST_F(ModelTest, FileWithoutDatabaseEntryNamesItAndIsLeftWhenRefused) {
    // The file holds a section header and one tolerance, with no database entry.
    zartest::WriteBytes(results + "/sorvex.params", "[SORVEX]\npeptide_mass_tolerance = 1.0\n");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    // The mend is refused, so the file must stay byte for byte.
    boxes.answerNext(IDNO);
    const auto read = model.ReadParamFile(prompt);
    EXPECT_TRUE(read.refused);
    ASSERT_FALSE(read.faults.empty());
    // The missing database is reported first, as "first_database_name is missing".
    EXPECT_EQ(read.faults.front().Text(), "first_database_name is missing");
    EXPECT_EQ(prompt.calls, 0) << "the file is never replaced as a whole";
    EXPECT_EQ(zartest::ReadBytes(results + "/sorvex.params"),
              "[SORVEX]\npeptide_mass_tolerance = 1.0\n");
}

// What no page shows is written back as the file holds it; the two mass types too while the
// user leaves the mass type as it was read.
TEST_F(ModelTest, ValuesNoPageShowsStayAsTheFileHoldsThem) {
    // Entries no page shows, plus mass types that differ from each other (1 and 0).
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {{"match_peak_tolerance", "1.25"},
                                                                 {"match_peak_count", "3"},
                                                                 {"mass_type_parent", "1"},
                                                                 {"mass_type_fragment", "0"}});
    model.ReadParamFile(prompt);
    model.LoadPages();
    // The page shows 0 here, yet the save below must still write 1 and 0 back, because the user
    // left the mass type untouched.
    EXPECT_EQ(model.basic.massType, 0);
    model.basic.resultsDirectory = results;
    ASSERT_TRUE(model.SaveParamFile());
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    QString text;
    for (const auto& [key, value] :
         {std::pair{"match_peak_tolerance", "1.25"}, std::pair{"match_peak_count", "3"},
          std::pair{"mass_type_parent", "1"}, std::pair{"mass_type_fragment", "0"}}) {
        ASSERT_TRUE(saved.GetEntryString(key, text));
        EXPECT_EQ(text, value) << key;
    }
    // A mass type the user chooses is written to both.
    model.basic.massType = 1;
    ASSERT_TRUE(model.SaveParamFile());
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    ASSERT_TRUE(saved.GetEntryString("mass_type_fragment", text));
    EXPECT_EQ(text, "1");
    // Defaults sets them all back: then they are written.
    model.ApplyDefaults();
    ASSERT_TRUE(model.SaveParamFile());
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    ASSERT_TRUE(saved.GetEntryString("match_peak_tolerance", text));
    EXPECT_EQ(text, "1.0000");
}

// Keys the file lacks are no fault of it: the sheet opens without a question, each filled in with
// the sheet's default (what a page shows stays as the page holds it), and says which.
TEST_F(ModelTest, MissingKeysAreFilledInWithTheSheetsDefaults) {
    // A hand-made file holding only a few keys. Every other key is missing.
    zartest::WriteBytes(
        results + "/sorvex.params",
        "[SORVEX]\nfirst_database_name = human.fasta\nnum_output_lines = 20\n"
        "max_num_internal_cleavage_sites = 4\nnucleotide_reading_frame = 3\n"
        "mass_type_parent = 1\nmass_type_fragment = 1\nion_series = 1 0 1 0 1 0 0 0 0 0 1 0\n");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    // Held values are set before the read, to show that filled keys replace them: 9 becomes 3 and
    // 4.
    model.held.numDescriptionLines = 9;
    model.held.maxDifferentialPerMod = 9;
    const auto read = model.ReadParamFile(prompt);
    EXPECT_FALSE(read.refused);
    EXPECT_FALSE(read.mended);
    EXPECT_TRUE(read.faults.empty());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(read.filled.contains("num_description_lines = 3"))
        << qPrintable(read.filled.join('|'));
    EXPECT_TRUE(read.filled.contains("peptide_mass_tolerance = 1.0000"));
    // A key the file holds is not listed as filled.
    EXPECT_FALSE(read.filled.contains("num_output_lines = 20"));
    EXPECT_TRUE(read.status.text.contains("num_description_lines = 3"));
    model.LoadPages();
    EXPECT_EQ(model.held.numDescriptionLines, 3);
    EXPECT_EQ(model.held.maxDifferentialPerMod, 4);
    EXPECT_EQ(model.held.proteinMassFilter, "0 0");
    // Values the file held win over the defaults: 20 output lines, 4 cleavage sites, reading frame
    // 3.
    EXPECT_EQ(model.advanced.outputLines, 20);
    EXPECT_EQ(model.advanced.numResults, 500);  // kept
    EXPECT_EQ(model.basic.cleavageSites, 4);
    EXPECT_EQ(model.basic.readingFrame, 3);
    EXPECT_EQ(model.basic.sequenceType, 1);
    EXPECT_EQ(model.basic.massType, 1);
    // The first three numbers of ion_series, 1 0 1, map to the a, b and y flags.
    EXPECT_TRUE(model.advanced.aIons);
    EXPECT_FALSE(model.advanced.bIons);
    EXPECT_TRUE(model.advanced.yIons);
    EXPECT_EQ(model.basic.databaseName, "human.fasta");
    // Saved, the file holds what was filled in.
    model.basic.resultsDirectory = results;
    // The save passes because every filled key is now in the store.
    ASSERT_TRUE(model.SaveParamFile()) << qPrintable(model.SaveStatus().text);
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    int lines = 0;
    ASSERT_TRUE(saved.GetEntryInt("num_description_lines", lines));
    EXPECT_EQ(lines, 3);
}

TEST_F(ModelTest, SavingWritesEveryKeyAndKeepsTheComments) {
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.ReadParamFile(prompt);
    model.LoadPages();
    model.basic.resultsDirectory = results;
    model.basic.databaseName = "horse.fasta";
    model.advanced.peptideTolerance = 2.5;
    model.advanced.fragmentTolerance = 0.35;
    model.advanced.numResults = 250;
    model.advanced.aIons = true;
    model.basic.enzymeIndex = 1;
    model.basic.massType = 1;
    // Static index 10 is written as add_C_Cysteine, rounded to four decimals: 57.021464 is saved
    // as 57.0215.
    model.modifications.SetStaticModification(10, 57.021464);
    model.modifications.SetDifferentialModification(0, "STY", 79.9663);
    ASSERT_TRUE(model.SaveParamFile());

    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    QString text;
    ASSERT_TRUE(saved.GetEntryString("first_database_name", text));
    EXPECT_EQ(text, databases + "horse.fasta");
    // The tolerance is written with four decimals, so 2.5 becomes "2.5000".
    EXPECT_EQ(saved.GetLine(saved.FindLine("peptide_mass_tolerance", 22)),
              "peptide_mass_tolerance = 2.5000\n");
    // The default line's padding of ten spaces and its comment stay after the new value.
    EXPECT_EQ(saved.GetLine(saved.FindLine("fragment_ion_tolerance", 22)),
              "fragment_ion_tolerance = 0.3500" + QString(10, ' ') +
                  "; leave at 0.0 unless you have real poor data\n");
    ASSERT_TRUE(saved.GetEntryString("ion_series", text));
    // aIons is now true, so the first flag turns from 0 to 1. The weights after the flags are
    // untouched.
    EXPECT_EQ(text, "1 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0");
    ASSERT_TRUE(saved.GetEntryString("diff_search_options", text));
    // Group 0 holds the new STY mass. The other groups keep their default masses and residues,
    // written with four decimals.
    EXPECT_EQ(text, "79.9663 STY 0.0000 C 0.0000 S");
    int i = 0;
    ASSERT_TRUE(saved.GetEntryInt("num_results", i));
    EXPECT_EQ(i, 250);
    ASSERT_TRUE(saved.GetEntryInt("mass_type_fragment", i));
    EXPECT_EQ(i, 1);
    ASSERT_TRUE(saved.GetEntryInt("enzyme_number", i));
    EXPECT_EQ(i, 1);
    double d = 0;
    ASSERT_TRUE(saved.GetEntryDouble("add_C_Cysteine", d));
    EXPECT_DOUBLE_EQ(d, 57.0215);

    // Read back into a new model: the same values.
    SearchParamsModel again(SearchKind::Sorvex, settings);
    again.ReadParamFile(prompt);
    again.LoadPages();
    EXPECT_DOUBLE_EQ(again.advanced.peptideTolerance, 2.5);
    EXPECT_EQ(again.advanced.numResults, 250);
    EXPECT_EQ(again.basic.databaseName, "horse.fasta");
    EXPECT_EQ(again.basic.massType, 1);
    QString residues;
    double mass = 0;
    again.modifications.GetDifferentialModification(0, residues, mass);
    EXPECT_EQ(residues, "STY");
    EXPECT_DOUBLE_EQ(mass, 79.9663);
}

TEST_F(ModelTest, EntryMissingWhenSavingWritesNothingAndSaysWhich) {
    zartest::WriteBytes(results + "/sorvex.params", "[SORVEX]\nfirst_database_name = x.fasta\n");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    // The store without the file's lines: what a file read with its faults left would hold.
    model.Store().LoadBytes("[SORVEX]\nfirst_database_name = x.fasta\n");
    model.basic.resultsDirectory = results;
    SearchParamsModel::SaveFailure why = SearchParamsModel::SaveFailure::None;
    // With a pointer given, the save also reports why it failed: here a missing entry, not a
    // failed write.
    EXPECT_FALSE(model.SaveParamFile(&why));
    EXPECT_EQ(why, SearchParamsModel::SaveFailure::MissingEntry);
    EXPECT_EQ(prompt.calls, 0) << "the file is never replaced as a whole";
    // The first missing entry is named in the save status.
    EXPECT_TRUE(model.SaveStatus().text.contains("Invalid/missing entry : peptide_mass_tolerance"));
    // Nothing is written: the file on disk keeps its one-entry text.
    EXPECT_EQ(zartest::ReadBytes(results + "/sorvex.params"),
              "[SORVEX]\nfirst_database_name = x.fasta\n");
}

TEST_F(ModelTest, FailedWriteIsReported) {
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.ReadParamFile(prompt);
    // An unmade folder two levels deep makes the save return false.
    model.basic.resultsDirectory = dir.filePath("no/such/folder");
    EXPECT_FALSE(model.SaveParamFile());
}

// A Massmap file saves as 74 lines, one fewer than Sorvex's 75, and never has a num_results entry.
TEST_F(ModelTest, MassmapFileNeverGainsNumResults) {
    SearchParamsModel model(SearchKind::Massmap, settings);
    model.ReadParamFile(prompt);
    model.LoadPages();
    ASSERT_TRUE(model.SaveParamFile());
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/massmap.params"));
    EXPECT_EQ(saved.GetLineCount(), 74);
    QString text;
    EXPECT_FALSE(saved.GetEntryString("num_results", text));
}

TEST_F(ModelTest, DatabasePathIsCheckedAndWrittenTheSameWay) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    // A bare name is joined to the database folder. Whole paths in Windows or Unix form are
    // returned as given.
    EXPECT_EQ(model.ResolveDatabasePath("horse.fasta"), databases + "horse.fasta");
    EXPECT_EQ(model.ResolveDatabasePath("C:\\db\\x.fasta"), "C:\\db\\x.fasta");
    EXPECT_EQ(model.ResolveDatabasePath("/srv/db/x.fasta"), "/srv/db/x.fasta");
    model.basic.databaseDirectory = "C:\\Veltrix\\Database";
    // The joining separator follows the folder's own style: a backslash folder gets a backslash.
    EXPECT_EQ(model.ResolveDatabasePath("horse.fasta"), "C:\\Veltrix\\Database\\horse.fasta");
    model.basic.databaseDirectory = "/db";
    EXPECT_EQ(model.ResolveDatabasePath("horse.fasta"), "/db/horse.fasta");
}

// name labels the test, change edits a model set up for the case, and expected is the whole option
// string.
struct OptionCase {
    const char* name;
    SearchKind kind;
    std::function<void(SearchParamsModel&)> change;
    const char* expected;
};

// Runs the same build for every OptionCase, with the fixture's folders.
class OptionCases : public ModelTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionCases, BuildTheExtractionOptions) {
    const OptionCase& c = GetParam();
    SearchParamsModel model(c.kind, settings);
    // The full scan range is both the limit and the choice, so the scans add no option by
    // themselves.
    model.SetScanLimits(1, 2000, 1, 2000);
    model.ApplyDefaults();
    // Threshold, ion count and mass range are cleared, so the defaults add nothing and each
    // expected string lists only what the case changes. Each option ends with one space.
    model.basic.threshold = 0.0;
    model.advanced.minIonCount = 0;
    model.basic.fastaRange.value = {0.0, 0.0};
    c.change(model);
    EXPECT_EQ(model.BuildExtractionOptions(), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionCases,
    ::testing::Values(
        OptionCase{"nothingDiffers", SearchKind::Sorvex, [](SearchParamsModel&) {}, ""},
        OptionCase{"allSorvex", SearchKind::Sorvex,
                   [](SearchParamsModel& m) {
                       // Scans map to -F and -L, threshold to -E, tolerance to -M, group scan to
                       // -S, ion count to -I, group count to -G, mass range to -B and -T, charge
                       // to -C and subsequence to -Y.
                       m.basic.scanRange = {100, 900};
                       m.basic.threshold = 100000.0;
                       m.advanced.precursorTolerance = 2.0;
                       m.advanced.groupScan = 3;
                       m.advanced.minIonCount = 35;
                       m.advanced.minGroupCount = 4;
                       m.basic.fastaRange.value = {700.0, 3500.0};
                       m.advanced.charge = 2;
                       m.advanced.subsequence = "PEP";
                   },
                   "-F100 -L900 -E100000 -M2.00 -S3 -I35 -G4 -B700.00 -T3500.00 -C2 -YPEP "},
        OptionCase{"oneScanGroupsOne", SearchKind::Sorvex,
                   [](SearchParamsModel& m) {
                       // A single scan also adds -G1, a group count of one.
                       m.basic.scanRange = {500, 500};
                   },
                   "-F500 -L500 -G1 "},
        OptionCase{"indexedRange", SearchKind::Sorvex,
                   [](SearchParamsModel& m) {
                       // With database type 1, -B and -T come from the indexed range instead of
                       // the FASTA range.
                       m.basic.databaseType = 1;
                       m.basic.indexedRange.value = {600.0, 4200.0};
                   },
                   "-B600.00 -T4200.00 "},
        OptionCase{"massmapSuppliedMass", SearchKind::Massmap,
                   [](SearchParamsModel& m) {
                       // For Massmap the supplied mass comes first as -P. Group scan 3 gives no
                       // -S, so Massmap emits no group option here.
                       m.basic.proteinMassChoice = 1;
                       m.basic.suppliedMass = 1500.25;
                       m.basic.scanRange = {500, 500};
                       m.advanced.groupScan = 3;
                   },
                   "-P1500.25 -F500 -L500 "},
        OptionCase{"massmapBasePeakIgnoresMass", SearchKind::Massmap,
                   [](SearchParamsModel& m) { m.basic.suppliedMass = 1500.25; }, ""},
        // A value the fields hold is passed as it is held, whatever its decimals.
        OptionCase{"valuesAsHeld", SearchKind::Sorvex,
                   [](SearchParamsModel& m) {
                       // Values appear with as many decimals as they hold: -E0.5, -M0.004,
                       // -T11996.0625. Two-decimal values still show two, as 2.00 and 700.00 above
                       // do.
                       m.basic.threshold = 0.5;
                       m.advanced.precursorTolerance = 0.004;
                       m.basic.fastaRange.value = {600.125, 11996.0625};
                   },
                   "-E0.5 -M0.004 -B600.125 -T11996.0625 "},
        OptionCase{"massmapMassAsHeld", SearchKind::Massmap,
                   [](SearchParamsModel& m) {
                       m.basic.proteinMassChoice = 1;
                       m.basic.suppliedMass = 1500.125;
                   },
                   "-P1500.125 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, DefaultsAreRecognised) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.ApplyDefaults();
    EXPECT_TRUE(model.IsAtDefaults());
    // The default database name is a wildcard pattern inside the database folder.
    EXPECT_EQ(model.basic.databaseName, databases + "*.fasta");
    const std::vector<std::function<void(SearchParamsModel&)>> changes = {
        [](SearchParamsModel& m) { m.basic.cleavageSites = 3; },
        [](SearchParamsModel& m) { m.basic.threshold = 5.0; },
        [](SearchParamsModel& m) { m.advanced.aIons = true; },
        [](SearchParamsModel& m) { m.advanced.subsequence = "K"; },
        [](SearchParamsModel& m) { m.held.matchPeakTolerance = 2.0; },
        [](SearchParamsModel& m) { m.modifications.SetStaticModification(27, 1.0); },
        [](SearchParamsModel& m) { m.modifications.SetDifferentialModification(2, "M", 16.0); },
    };
    for (const auto& change : changes) {
        // Each change is made on a copy of the defaults model, so it is tested alone and then
        // reset.
        SearchParamsModel changed = model;
        change(changed);
        EXPECT_FALSE(changed.IsAtDefaults());
        changed.ApplyDefaults();
        EXPECT_TRUE(changed.IsAtDefaults());
    }
    // Not compared: the held texts, create_output_files and the extraction values.
    SearchParamsModel other = model;
    other.held.proteinMassFilter = "1 2";
    other.held.createOutputFiles = 0;
    other.advanced.precursorTolerance = 3.0;
    EXPECT_TRUE(other.IsAtDefaults());
}

TEST_F(ModelTest, DefaultsUseReferenceValuesNotSettings) {
    // Settings set the values a model is built with, so 20 appears at construction.
    settings.dtaMinIonCount = 20;
    SearchParamsModel model(SearchKind::Sorvex, settings);
    EXPECT_EQ(model.advanced.minIonCount, 20);
    model.ApplyDefaults();
    // ApplyDefaults uses the program's reference values, so 35 replaces the settings' 20.
    EXPECT_EQ(model.advanced.minIonCount, 35);
    SearchParamsModel massmap(SearchKind::Massmap, settings);
    massmap.ApplyDefaults();
    // Massmap's default threshold differs from Sorvex's and is 500000 here.
    EXPECT_EQ(massmap.basic.threshold, 500000.0);
    EXPECT_TRUE(massmap.IsAtDefaults());
}

TEST_F(ModelTest, OptionSummaryFile) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.ApplyDefaults();
    // The chosen scan range is 10 to 10 inside limits of 1 to 2000. The summary records only the
    // chosen range.
    model.SetScanLimits(1, 2000, 10, 10);
    model.advanced.subsequence = "PEP";
    ASSERT_FALSE(model.WriteOptionSummary().tells());
    // Lines end with CR LF, and the mass and tolerance values are written with two decimals unless
    // they hold more.
    EXPECT_EQ(zartest::ReadBytes(results + "/sorvex_options.params"),
              "Database type = Peptide\r\nStart_scan=10; End_scan=10; Precursor_mass_tol =1.40; "
              "Group_scan_tol =1; Min_group_count =1;\r\nMin_ion_count =35; Low_mass_limit "
              "=700.00; High_mass_limit =3500.00; Use_charge_state =0; Subsequence =[PEP];\r\n");
    // The values the extraction was run with, whatever their decimals.
    model.advanced.precursorTolerance = 0.004;
    model.basic.fastaRange.value = {600.125, 11996.0};
    ASSERT_FALSE(model.WriteOptionSummary().tells());
    EXPECT_TRUE(zartest::ReadBytes(results + "/sorvex_options.params")
                    .contains("Precursor_mass_tol =0.004; Group_scan_tol =1; Min_group_count =1;"
                              "\r\nMin_ion_count =35; Low_mass_limit =600.125; High_mass_limit "
                              "=11996.00;"));
    // With printAdvancedParameters false, the summary is still written, but empty, and no failure
    // is told.
    model.advanced.printAdvancedParameters = false;
    ASSERT_FALSE(model.WriteOptionSummary().tells());
    EXPECT_EQ(zartest::ReadBytes(results + "/sorvex_options.params"), "");
    model.basic.resultsDirectory = dir.filePath("no/such/folder");
    // A missing folder is reported in the returned status, not by a box.
    EXPECT_TRUE(model.WriteOptionSummary().text.startsWith("Couldn't open option output file:"));
}

TEST_F(ModelTest, EnzymeRowsAreWrittenIntoTheSection) {
    // Only rows 0, 1 and 20 are filled. The rows between are left unparsed.
    CEnzymeTable::Records records;
    ParseEnzymeRecord("No_Enzyme 0 - -", records[0]);
    ParseEnzymeRecord("Trypsin 1 KR P", records[1]);
    ParseEnzymeRecord("My_Enzyme 0 DE -", records[20]);
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.SetEnzymeTable(&records);
    model.ReadParamFile(prompt);
    model.LoadPages();
    model.basic.resultsDirectory = results;
    ASSERT_TRUE(model.SaveParamFile());
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    // The enzyme section is found by its header line, which must come after at least one other
    // line.
    const int header = saved.IndexOfLineStartingWith("[SORVEX_ENZYME_INFO]");
    ASSERT_GT(header, 0);
    // A row is its index with a dot, a tab, the name, four tabs, a number, a tab, the residues,
    // two tabs and the last field.
    EXPECT_EQ(saved.GetLine(header + 1), "0.\tNo_Enzyme\t\t\t\t0\t-\t\t-\n");
    EXPECT_EQ(saved.GetLine(header + 2), "1.\tTrypsin\t\t\t\t1\tKR\t\tP\n");
    // Unfilled rows are written as empty lines, so row 20 lands 21 lines after the header.
    EXPECT_EQ(saved.GetLine(header + 3), "\n");
    EXPECT_EQ(saved.GetLine(header + 21), "20.\tMy_Enzyme\t\t\t\t0\tDE\t\t-\n");
    // The file ends after row 20: nothing is written after the last filled row.
    EXPECT_EQ(saved.GetLineCount(), header + 22);
    // Only filled rows give names, in index order.
    EXPECT_EQ(model.EnzymeListNames(), QStringList({"No_Enzyme", "Trypsin", "My_Enzyme"}));
}

TEST_F(ModelTest, IndexedDatabaseHeaderSetsTheSearch) {
    CEnzymeTable::Records records;
    ParseEnzymeRecord("No_Enzyme 0 - -", records[0]);
    ParseEnzymeRecord("Trypsin 1 KR -", records[1]);
    settings.databaseDirectory = zartest::DataPath("search") + "/";
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.SetEnzymeTable(&records);
    model.basic.databaseName = "indexed.fasta.hdr";
    // With database type 0 (FASTA), no header is read, even for a .hdr name.
    EXPECT_FALSE(model.ReadIndexedDatabaseHeader().ok());  // a FASTA search reads no header
    model.basic.databaseType = 1;
    // A static modification set before the read is still 3.0 after it.
    model.modifications.SetStaticModification(5, 3.0);
    ASSERT_TRUE(model.ReadIndexedDatabaseHeader().ok());
    EXPECT_EQ(model.basic.enzymeIndex, 1);
    EXPECT_EQ(model.basic.cleavageSites, 3);
    EXPECT_EQ(model.basic.massType, 1);
    EXPECT_EQ(model.basic.sequenceType, 0);
    EXPECT_EQ(model.basic.indexedRange.value, (MassPair{600.0, 4200.0}));
    EXPECT_EQ(model.basic.indexedRange.defaultPair, (MassPair{600.0, 4200.0}));
    EXPECT_DOUBLE_EQ(model.modifications.GetStaticModification(10), 57.021);
    EXPECT_DOUBLE_EQ(model.modifications.GetStaticModification(2), 42.0106);
    EXPECT_DOUBLE_EQ(model.modifications.GetStaticModification(5), 3.0);
    EXPECT_EQ(model.modifications.DifferentialEntries()[0].residues, "M");
    EXPECT_EQ(model.modifications.DifferentialEntries()[1].residues, "STY");
    EXPECT_TRUE(model.modifications.DifferentialEntries()[2].residues.isEmpty());

    model.basic.databaseName = "no_final_line_end.fasta.hdr";
    ASSERT_TRUE(model.ReadIndexedDatabaseHeader().ok());
    // An enzyme the header names but the table lacks gives index -1.
    EXPECT_EQ(model.basic.enzymeIndex, -1);  // not in the list
    EXPECT_EQ(model.basic.sequenceType, 1);
    EXPECT_EQ(model.basic.massType, 0);
    // This header leaves the modifications at their defaults.
    EXPECT_TRUE(model.modifications.IsAtDefaults());  // empty statics, four groups clear all

    // A header that is not there changes nothing and says which and why, for the page to keep.
    model.basic.databaseName = "missing.fasta.hdr";
    const Status missing = model.ReadIndexedDatabaseHeader();
    EXPECT_FALSE(missing.ok());
    // The missing header's message starts with "Database file " and ends with the name and the
    // system's reason.
    EXPECT_TRUE(missing.text.startsWith("Database file ")) << missing.text.toStdString();
    EXPECT_TRUE(missing.text.endsWith("missing.fasta.hdr not open: No such file or directory."))
        << missing.text.toStdString();
    // The failed read keeps what the previous header set, here sequence type 1.
    EXPECT_EQ(model.basic.sequenceType, 1);
}

TEST_F(ModelTest, DatabaseSizeRecords) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    const QString fasta = zartest::DataPath("search/small.fasta");
    const qint64 size = QFile(fasta).size();
    // Nothing recorded yet: the name is recorded with no size.
    EXPECT_FALSE(model.PrepareDatabaseSize(fasta, "small.fasta"));
    int fileSize = -1;
    int proteins = -1;
    GetDatabaseInfo("small.fasta", fileSize, proteins);
    EXPECT_EQ(fileSize, 0);
    // Another database, not recorded: its size less one, proteins estimated at 450 bytes each.
    EXPECT_FALSE(model.PrepareDatabaseSize(fasta, "other.fasta"));
    GetDatabaseInfo("other.fasta", fileSize, proteins);
    EXPECT_EQ(fileSize, size - 1);
    EXPECT_EQ(proteins, (size - 1) / 450 + 1);
    EXPECT_EQ(model.basic.databaseFileSize, size);
    // Recorded: the estimate follows the file size.
    EXPECT_TRUE(model.PrepareDatabaseSize(fasta, "small.fasta"));
    EXPECT_EQ(model.basic.proteinEstimate, size / 1000);
    // The tally reports the real count.
    model.basic.databaseName = "small.fasta";
    // The real protein count replaces the estimate, and the size becomes the full file size, no
    // longer less one.
    EXPECT_TRUE(model.SetDatabaseSize(1234));
    GetDatabaseInfo("small.fasta", fileSize, proteins);
    EXPECT_EQ(proteins, 1234);
    EXPECT_EQ(fileSize, size);
    // 3000 proteins give an estimate of 3000 / 1000 = 3.
    EXPECT_TRUE(model.UpdateDatabaseSize("big.fasta.hdr", 3000, 0));
    EXPECT_EQ(model.basic.proteinEstimate, 3);
}

TEST_F(ModelTest, TracedRangesFollowTheTrackBox) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.SetScanLimits(1, 3000, 1, 3000);
    model.TrackScanRange(200, 400);
    EXPECT_EQ(model.basic.scanRange, (ScanPair{200, 400}));
    // With trackTrace off, the chosen range stays put and only scanBounds follow the traced range.
    model.basic.trackTrace = false;
    model.TrackScanRange(500, 600);
    EXPECT_EQ(model.basic.scanRange, (ScanPair{200, 400}));
    EXPECT_EQ(model.basic.scanBounds, (ScanPair{500, 600}));
    // The default mass range is rounded to two decimals: 800.456 becomes 800.46 and 2999.994
    // becomes 2999.99.
    model.SetFastaMassRangeAndRefresh(800.456, 0.0, 2999.994, 0.0);
    EXPECT_DOUBLE_EQ(model.basic.fastaRange.defaultPair.low, 800.46);
    EXPECT_DOUBLE_EQ(model.basic.fastaRange.defaultPair.high, 2999.99);
    model.SetIndexedMassRange(-0.125, 10.0, 0.0, 10000.0);
    EXPECT_DOUBLE_EQ(model.basic.indexedRange.value.low, -0.13);  // halves away from zero
}

TEST_F(ModelTest, ResultsFolderIsMadeOneLevelOrTold) {
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.basic.resultsDirectory = results;
    EXPECT_TRUE(model.ResultsDirectoryExists());
    model.basic.resultsDirectory = dir.filePath("new");
    EXPECT_FALSE(model.ResultsDirectoryExists());
    // A missing last level is made, and an empty status means success.
    EXPECT_FALSE(model.MakeResultsDirectory().tells());
    EXPECT_TRUE(QDir(dir.filePath("new")).exists());
    // Two levels are missing: one level is all that is made.
    model.basic.resultsDirectory = dir.filePath("missing/new");
    // With two levels missing nothing is made. The text gives the reason, two line ends and the
    // path.
    EXPECT_EQ(model.MakeResultsDirectory().text,
              "Unable to create the results directory \n\n" + dir.filePath("missing/new"));
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
    // An empty folder name counts as not existing.
    model.basic.resultsDirectory.clear();
    EXPECT_FALSE(model.ResultsDirectoryExists());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ModelTest, IonSeriesWeightsAreWrittenBackAsRead) {
    SearchParamsModel model = ModelWithFile(
        SearchKind::Sorvex, {{"ion_series", "0 1 1 0.5 1.0 0.0 0.0 0.25 0.0 0.0 1.0 0.0"}});
    model.ReadParamFile(prompt);
    model.LoadPages();
    // IonSeriesWeights gives the nine numbers after the three flags, as written in the file, not
    // reformatted.
    EXPECT_EQ(model.IonSeriesWeights(), "0.5 1.0 0.0 0.0 0.25 0.0 0.0 1.0 0.0");
    model.basic.resultsDirectory = results;
    model.advanced.aIons = true;
    ASSERT_TRUE(model.SaveParamFile());
    CParamFile saved;
    ASSERT_TRUE(saved.Open(results + "/sorvex.params"));
    QString text;
    ASSERT_TRUE(saved.GetEntryString("ion_series", text));
    // Setting aIons changes only the first flag. The weights go back as they were read.
    EXPECT_EQ(text, "1 1 1 0.5 1.0 0.0 0.0 0.25 0.0 0.0 1.0 0.0");
}

TEST_F(ModelTest, SaveTellsAMissingEntryFromAFailedWrite) {
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.ReadParamFile(prompt);
    model.basic.resultsDirectory = dir.filePath("no/such/folder");
    SearchParamsModel::SaveFailure why = SearchParamsModel::SaveFailure::None;
    // The unmade folder is reported as WriteFailed. After the folder is corrected, the same model
    // saves and the reason resets to None.
    EXPECT_FALSE(model.SaveParamFile(&why));
    EXPECT_EQ(why, SearchParamsModel::SaveFailure::WriteFailed);
    model.basic.resultsDirectory = results;
    EXPECT_TRUE(model.SaveParamFile(&why));
    EXPECT_EQ(why, SearchParamsModel::SaveFailure::None);

    SearchParamsModel broken(SearchKind::Sorvex, settings);
    // A store loaded without a read lacks entries, so it fails as MissingEntry, not as a failed
    // write.
    broken.Store().LoadBytes("[SORVEX]\nfirst_database_name = x.fasta\n");
    broken.basic.resultsDirectory = results;
    EXPECT_FALSE(broken.SaveParamFile(&why));
    EXPECT_EQ(why, SearchParamsModel::SaveFailure::MissingEntry);
}

TEST_F(ModelTest, EmptyResultsFolderWritesNothing) {
    SearchParamsModel model = ModelWithFile(SearchKind::Sorvex, {});
    model.ReadParamFile(prompt);
    model.basic.resultsDirectory.clear();
    EXPECT_FALSE(model.SaveParamFile());
    // An empty results folder must not fall back to the current working folder.
    EXPECT_FALSE(QFile::exists("sorvex.params"));
}

TEST_F(ModelTest, DatabaseChecksNameThePathAndWhy) {
    // The database folder here has no trailing "/", and joining the name must still work.
    settings.databaseDirectory = zartest::DataPath("search");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.basic.databaseName = "small.fasta";
    EXPECT_TRUE(model.HasValidDatabase());
    EXPECT_FALSE(model.OnDatabaseChanged().tells());
    model.basic.databaseName = "not_a_database.txt";
    const Status why = model.OnDatabaseChanged();
    // A file whose first line does not begin with ">" is refused. The text names its native path.
    EXPECT_EQ(why.text,
              "Can't find that database or database is invalid!\n\n" +
                  QDir::toNativeSeparators(zartest::DataPath("search/not_a_database.txt")) +
                  "\nis not a FASTA file: its first line does not begin with \">\".");
    // A whole path is checked as given, not joined to the database folder.
    model.basic.databaseName = zartest::DataPath("search/small.fasta");  // a whole path
    EXPECT_TRUE(model.HasValidDatabase());
    model.basic.databaseName.clear();
    EXPECT_FALSE(model.HasValidDatabase());
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the model shows no box";
}

TEST_F(ModelTest, PreparingAnIndexedSearchTakesTheHeaderMassRange) {
    settings.databaseDirectory = zartest::DataPath("search");
    SearchParamsModel model(SearchKind::Sorvex, settings);
    model.basic.databaseType = 1;
    model.basic.databaseName = "no_final_line_end.fasta.hdr";
    model.basic.indexedRange.value = {1.0, 2.0};
    // PrepareSearchDatabase returns false here, yet it replaces the indexed range with the
    // header's 700 to 3500.
    EXPECT_FALSE(model.PrepareSearchDatabase());
    EXPECT_EQ(model.basic.indexedRange.value, (MassPair{700.0, 3500.0}));
    int fileSize = 0;
    int proteins = 0;
    GetDatabaseInfo("no_final_line_end.fasta.hdr", fileSize, proteins);
    EXPECT_EQ(fileSize, 0);  // the first database recorded has no size yet
}

TEST_F(ModelTest, SettingsGiveTheInitialValues) {
    const SearchSettings sorvex = SearchSettings::FromStore(SearchKind::Sorvex);
    // The expected folders are built from the XDG_DATA_HOME environment variable.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvath/Veltrix/";
    EXPECT_EQ(sorvex.resultsDirectory, data + "sorvex");
    EXPECT_EQ(sorvex.databaseDirectory, data + "Database/");
    EXPECT_EQ(sorvex.dtaThreshold, 100000.0);
    EXPECT_EQ(sorvex.dtaMinIonCount, 35);
    EXPECT_EQ(SearchSettings::FromStore(SearchKind::Massmap).resultsDirectory, data + "peptide");
    SearchParamsModel model(SearchKind::Sorvex, sorvex);
    EXPECT_EQ(model.ParamFilePath(), data + "sorvex/sorvex.params");
    EXPECT_EQ(model.OptionSummaryPath(), data + "sorvex/sorvex_options.params");
    // Without a data-system path the program's own folder holds the default files.
    EXPECT_EQ(DefaultParamFileFolder(), PortablePath(GetProgramDirectory()));
    EXPECT_FALSE(DefaultParamFileFolder().isEmpty());
}

TEST(QueueChoice, PriorityTextOnlyThroughTheQueue) {
    QueueChoice q;
    // The priority text stays empty until runChoice is 1. From then on the default priority reads
    // Normal, 0 High and 2 Low.
    EXPECT_EQ(q.PriorityText(), "");
    q.runChoice = 1;
    EXPECT_EQ(q.PriorityText(), "Normal");
    q.priority = 0;
    EXPECT_EQ(q.PriorityText(), "High");
    q.priority = 2;
    EXPECT_EQ(q.PriorityText(), "Low");
}

}  // namespace
