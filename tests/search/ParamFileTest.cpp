/*
 * Exercises CParamFile, a store of text lines, each holding its own line end, that LoadDefaults
 * fills from built-in texts for three file types and that Open fills from a file. Each load
 * replaces every line. GetEntryString, GetEntryInt and GetEntryDouble find the first line holding
 * a key and read the text between "=" and any ";" comment. The SetEntry calls rewrite that line in
 * the store, keeping its comment. Save and SaveAs write every line with a CRLF line end; when they
 * fail, the old file stays as it was and the reason goes to LastStatus, with no box shown.
 */
#include "search/ParamFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <iterator>

using namespace zar;

namespace {

// A store holding the given text (lines separated by "\n").
CParamFile StoreOf(const QTemporaryDir& dir, const QByteArray& bytes) {
    // Every store built here reads the same "test.params" in the given folder; a failed open is
    // reported in the calling test through the EXPECT below.
    const QString path = dir.filePath(QStringLiteral("test.params"));
    zartest::WriteBytes(path, bytes);
    CParamFile store;
    EXPECT_TRUE(store.Open(path));
    return store;
}

// golden is a path under the test data, lines is the exact line count, and enzymeHeader must
// appear after the first line.
struct DefaultCase {
    ParamFileType type;
    const char* golden;
    int lines;
    const char* firstLine;
    const char* enzymeHeader;
};

class DefaultTextsTest : public ::testing::TestWithParam<DefaultCase> {};

// Saving the loaded defaults and comparing them with the golden file fixes spacing, comment
// columns and line ends all at once.
TEST_P(DefaultTextsTest, SavedDefaultsMatchTheGoldenFileByteForByte) {
    const DefaultCase& c = GetParam();
    QTemporaryDir dir;
    CParamFile store;
    store.LoadDefaults(c.type);
    EXPECT_EQ(store.GetLineCount(), c.lines);
    EXPECT_EQ(store.GetLine(0), QString::fromLatin1(c.firstLine) + "\n");
    EXPECT_GT(store.IndexOfLineStartingWith(QString::fromLatin1(c.enzymeHeader)), 0);
    const QString out = dir.filePath(QStringLiteral("out.params"));
    ASSERT_TRUE(store.SaveAs(out));
    const QByteArray golden = zartest::ReadBytes(zartest::DataPath(QString::fromLatin1(c.golden)));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(zartest::ReadBytes(out), golden);
}

// Buildix uses the Sorvex enzyme header, not one of its own.
INSTANTIATE_TEST_SUITE_P(
    AllThreeFiles, DefaultTextsTest,
    ::testing::Values(DefaultCase{ParamFileType::Sorvex, "search/default_sorvex.params", 75,
                                  "[SORVEX]", "[SORVEX_ENZYME_INFO]"},
                      DefaultCase{ParamFileType::Massmap, "search/default_massmap.params", 74,
                                  "[MASSMAP]", "[MASSMAP_ENZYME_INFO]"},
                      DefaultCase{ParamFileType::Buildix, "search/default_buildix.params", 59,
                                  "[BUILDIX]", "[SORVEX_ENZYME_INFO]"}));

// FindLine takes the key and the number of its leading characters to match, as in ("add_F_", 6).
TEST(DefaultTexts, KeysAndColumnsFollowTheLayout) {
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    QString value;
    ASSERT_TRUE(store.GetEntryString("first_database_name", value));
    EXPECT_EQ(value, "C:\\veltrix\\database\\horse.fasta");
    ASSERT_TRUE(store.GetEntryString("partial_sequence", value));
    EXPECT_EQ(value, "");
    // The empty value keeps the two blanks after "=", and GetEntryString still gives it as empty
    // text.
    EXPECT_EQ(store.GetLine(store.FindLine("partial_sequence", 16)), "partial_sequence =  \n");
    // Comments start at column 39 for search keys, 41 for residues, 42 for phenylalanine.
    EXPECT_EQ(store.GetLine(store.FindLine("fragment_ion_tolerance", 22)).indexOf(';'), 39);
    EXPECT_EQ(store.GetLine(store.FindLine("add_Cterm_peptide", 17)).indexOf(';'), 39);
    EXPECT_EQ(store.GetLine(store.FindLine("add_Cterm_protein", 17)).indexOf(';'), 41);
    EXPECT_EQ(store.GetLine(store.FindLine("add_G_Glycine", 13)),
              "add_G_Glycine = 0.0000                   ; added to G - avg.  57.0519, mono.  "
              "57.02146\n");
    EXPECT_EQ(store.GetLine(store.FindLine("add_F_", 6)).indexOf(';'), 42);
    EXPECT_TRUE(store.GetLine(store.FindLine("add_O_", 6)).contains("mono  114.07931"));
    // The four characters from index 39 are the ";", two blanks and the first letter of the
    // comment.
    EXPECT_EQ(store.GetLine(store.FindLine("match_peak_allowed_error", 24)).mid(39, 4), ";  n");
    const int header = store.IndexOfLineStartingWith("[SORVEX_ENZYME_INFO]");
    EXPECT_EQ(store.GetLine(header + 1), "0.  No_Enzyme              0      -           -\n");
    EXPECT_EQ(store.GetLine(header + 5), "4.  Chymotrypsin_modified 1      FWY         P\n");
    // Seventeen enzyme lines follow the header, and they end the store.
    EXPECT_EQ(header + 18, store.GetLineCount());

    CParamFile massmap;
    massmap.LoadDefaults(ParamFileType::Massmap);
    // Massmap's defaults have no num_results line, so reading that key fails.
    EXPECT_FALSE(massmap.GetEntryString("num_results", value));

    CParamFile buildix;
    buildix.LoadDefaults(ParamFileType::Buildix);
    // Buildix places its comment columns differently from Sorvex: 49 for the reading frames and 41
    // for phenylalanine, where Sorvex uses 42.
    EXPECT_EQ(buildix.GetLine(buildix.FindLine("nucleotide_reading_frames", 25)).indexOf(';'), 49);
    EXPECT_EQ(buildix.GetLine(buildix.FindLine("add_F_", 6)).indexOf(';'), 41);
    // Buildix has no add_Cterm_protein line, and its enzyme names are spelled differently.
    EXPECT_FALSE(buildix.GetEntryString("add_Cterm_protein", value));
    EXPECT_TRUE(
        buildix.GetLine(buildix.FindLine("4.", 2)).startsWith("4.  Chymotryp_modified     1"));
}

// The store shows no box: it says why, for the window that reads it to show.
TEST(ParamFileOpen, MissingFileSaysSoAndKeepsTheStore) {
    zartest::MessageBoxCapture boxes;
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    EXPECT_FALSE(store.Open("/nonexistent/folder/sorvex.params"));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(store.LastStatus().text,
              "Couldn't open the parameter file\n\n/nonexistent/folder/sorvex.params\n\ntherefore "
              "the default values will be used");
    // A failed Open leaves the store as it was before: the 75 Sorvex default lines are still
    // there.
    EXPECT_EQ(store.GetLineCount(), 75);
}

// found says whether the key is read at all; value is checked only when it is.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    int lineCount;
    const char* key;
    bool found;
    const char* value;
};

class ReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, ReadsTheValue) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    CParamFile store = StoreOf(dir, c.bytes);
    EXPECT_EQ(store.GetLineCount(), c.lineCount);
    QString value;
    EXPECT_EQ(store.GetEntryString(c.key, value), c.found);
    if (c.found) {
        EXPECT_EQ(value, QString::fromLatin1(c.value));
    }
}

// Blanks before the ";" are cut but a tab is kept ("x\t"). A line with no "=" is never an entry.
// Matching is by containment over the whole line, comment included, so "tolerance" finds the first
// tolerance line and "enzyme_number" is found in the earlier line's comment, giving "1".
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadCases,
    ::testing::Values(
        ReadCase{"lf", "[S]\na = 1\nb = 2\n", 3, "b", true, "2"},
        ReadCase{"crlf", "[S]\r\na = 1\r\nb = 2\r\n", 3, "b", true, "2"},
        ReadCase{"noFinalLineEnd", "[S]\na = 1\nb = 2", 3, "b", true, "2"},
        ReadCase{"comment", "peptide_mass_tolerance = 2.5   ; c\n", 1, "peptide_mass_tolerance",
                 true, "2.5"},
        ReadCase{"tabsKept", "k = x\t ; c\n", 1, "k", true, "x\t"},
        ReadCase{"emptyValue", "partial_sequence =  \n", 1, "partial_sequence", true, ""},
        ReadCase{"emptyValueAtEnd", "partial_sequence =", 1, "partial_sequence", true, ""},
        ReadCase{"noEquals", "ion_series 0 1 1\n", 1, "ion_series", false, ""},
        ReadCase{"byContainment", "peptide_mass_tolerance = 3\nfragment_ion_tolerance = 1\n", 2,
                 "tolerance", true, "3"},
        ReadCase{"commentHoldsKey", "x = 1 ; see enzyme_number\nenzyme_number = 4\n", 2,
                 "enzyme_number", true, "1"},
        ReadCase{"pastBlankLines", "[S]\n\n\nadd_G_Glycine = 5.0\n", 4, "add_G_Glycine", true,
                 "5.0"},
        ReadCase{"absent", "[S]\na = 1\n", 2, "zzz", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A number is read in single precision and kept to four decimals: 0.5 added to ten thousand
// times its size, cut toward zero, the sign kept.
TEST(ParamFileRead, NumbersAreKeptToFourDecimalsOfTheirSinglePrecisionValue) {
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"1.23456", true, 1.2346},
        {"-1.5", true, -1.5},
        {"-1.23456", true, -1.2346},  // as its size is
        {"-0.98", true, -0.98},
        {"0.00005", true, 0.0},     // its float is just below, and so is the sum
        {"0.00015", true, 0.0002},  // its float is just above
        {"0.00025", true, 0.0003},
        {"0.00035", true, 0.0003},
        {"57.021464", true, 57.0215},
        {"12", true, 12.0},
        {"2.5e1", true, 25.0},
        {"2.5 ", true, 2.5},
        {"99999999999", true, 99999997952.0},  // its float
        {"x", false, 0.0},
        {"1e39", false, 0.0},  // no float holds it
    };
    QTemporaryDir dir;
    QByteArray bytes = "[S]\n";
    // Each key is "k" plus the case index plus "x", one line per case, so each case reads its own
    // line.
    for (size_t i = 0; i < std::size(cases); ++i)
        bytes += "k" + QByteArray::number(static_cast<int>(i)) + "x = " + cases[i].text + "\n";
    const CParamFile store = StoreOf(dir, bytes);
    for (size_t i = 0; i < std::size(cases); ++i) {
        double v = -7.0;
        const QString key = QStringLiteral("k%1x").arg(i);
        EXPECT_EQ(store.GetEntryDouble(key, v), cases[i].read) << cases[i].text;
        if (cases[i].read) {
            // The tolerance scales with the value, so the large single-precision result
            // 99999997952 is compared as closely as the small ones.
            EXPECT_NEAR(v, cases[i].value, 1e-9 * std::max(1.0, std::fabs(v))) << cases[i].text;
        }
    }
    QString text;
    // The string reading gives the text exactly as written, with no rounding; only GetEntryDouble
    // rounds.
    ASSERT_TRUE(store.GetEntryString("k5x", text));
    EXPECT_EQ(text, "0.00015");  // the text itself as written
}

// "1.23456" yields 1, because only its leading integer is read; "99999999999" does not fit an int
// and is refused.
TEST(ParamFileRead, WholeNumbersAreReadAsPercentD) {
    QTemporaryDir dir;
    CParamFile store = StoreOf(dir, "a = 1.23456\nd = 12\ne = x\ng = 99999999999\n");
    int i = 0;
    ASSERT_TRUE(store.GetEntryInt("d", i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(store.GetEntryInt("e", i));
    EXPECT_FALSE(store.GetEntryInt("g", i));  // does not fit
    ASSERT_TRUE(store.GetEntryInt("a", i));   // leading integer, as "%d" reads it
    EXPECT_EQ(i, 1);
}

TEST(ParamFileRead, LongAndManyLinesAreKept) {
    QTemporaryDir dir;
    QByteArray bytes = "[S]\nlong_path = " + QByteArray(300, 'p') + "\n";
    for (int n = 0; n < 200; ++n)
        bytes += "key" + QByteArray::number(n) + " = " + QByteArray::number(n) + "\n";
    // 202 lines: the section line, the 300-character path line and 200 key lines.
    CParamFile store = StoreOf(dir, bytes);
    EXPECT_EQ(store.GetLineCount(), 202);
    QString value;
    ASSERT_TRUE(store.GetEntryString("long_path", value));
    EXPECT_EQ(value.size(), 300);
    int i = 0;
    // The trailing blank matches the blank that comes before "=" on that line.
    ASSERT_TRUE(store.GetEntryInt("key199 ", i));
    EXPECT_EQ(i, 199);
    // A value longer than the one it replaces must survive SetEntryString, SaveAs and a fresh
    // Open.
    ASSERT_TRUE(store.SetEntryString("long_path", QString(400, 'q')));
    const QString out = dir.filePath("out.params");
    ASSERT_TRUE(store.SaveAs(out));
    CParamFile again;
    ASSERT_TRUE(again.Open(out));
    EXPECT_EQ(again.GetLineCount(), 202);
    ASSERT_TRUE(again.GetEntryString("long_path", value));
    EXPECT_EQ(value, QString(400, 'q'));
    ASSERT_TRUE(again.GetEntryInt("key199 ", i));
    EXPECT_EQ(i, 199);
}

// The store goes from 75 lines to 2 to 59, so a shorter load never keeps lines of a longer one.
TEST(ParamFileRead, OpenReplacesEveryLine) {
    QTemporaryDir dir;
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    const QString path = dir.filePath("short.params");
    zartest::WriteBytes(path, "[S]\na = 1\n");
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetLineCount(), 2);
    EXPECT_EQ(store.Text(), "[S]\na = 1\n");
    store.LoadDefaults(ParamFileType::Buildix);
    EXPECT_EQ(store.GetLineCount(), 59);  // no line of the longer text is left behind
}

// Doubles are written with four decimals, and the comment text after the padding is kept word for
// word.
TEST(ParamFileWrite, RewritingKeepsTheCommentAndItsColumn) {
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    ASSERT_TRUE(store.SetEntryDouble("fragment_ion_tolerance", 1.5));
    EXPECT_EQ(store.GetLine(store.FindLine("fragment_ion_tolerance", 22)),
              "fragment_ion_tolerance = 1.5000" + QString(10, ' ') +
                  "; leave at 0.0 unless you have real poor data\n");
    ASSERT_TRUE(store.SetEntryInt("num_output_lines", 7));
    const QString line = store.GetLine(store.FindLine("num_output_lines", 16));
    // "num_output_lines = 7" is 20 characters, and its ";" lands at index 36.
    EXPECT_EQ(line.indexOf(';'), 35 + 1);
    ASSERT_TRUE(store.SetEntryString("protein_mass_filter", "100 2000"));
    EXPECT_EQ(store.GetLine(store.FindLine("protein_mass_filter", 19)).indexOf(';'), 36);
    // No comment: the line is the entry alone.
    ASSERT_TRUE(store.SetEntryDouble("peptide_mass_tolerance", -2.25));
    EXPECT_EQ(store.GetLine(store.FindLine("peptide_mass_tolerance", 22)),
              "peptide_mass_tolerance = -2.2500\n");
    // A long key pads with ten blanks.
    ASSERT_TRUE(store.SetEntryInt("max_num_internal_cleavage_sites", 3));
    EXPECT_EQ(store.GetLine(store.FindLine("max_num_internal_cleavage_sites", 31)),
              "max_num_internal_cleavage_sites = 3" + QString(11, ' ') + "; maximum value is 5\n");
    double v = 0;
    ASSERT_TRUE(store.GetEntryDouble("fragment_ion_tolerance", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
}

// A key that is on no line can only be written into an empty line; when there is none, SetEntryInt
// fails, leaves the text as it was and sets the status text without a box.
TEST(ParamFileWrite, AbsentKeyTakesTheFirstEmptyLineOrIsReported) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    CParamFile full = StoreOf(dir, "[S]\na = 1\n");
    EXPECT_FALSE(full.SetEntryInt("missing_key", 3));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(full.LastStatus().text,
              "The current parameters file has an invalid or missing entry.\n Invalid/missing "
              "entry : missing_key\n Press OK for selections on how to proceed.\n");
    EXPECT_EQ(full.Text(), "[S]\na = 1\n");

    CParamFile withGap = StoreOf(dir, "[S]\na = 1\n\nb = 2\n");
    ASSERT_TRUE(withGap.SetEntryInt("missing_key", 3));
    // The new entry takes the first empty line in place, so the line count stays the same.
    EXPECT_EQ(withGap.Text(), "[S]\na = 1\nmissing_key = 3\nb = 2\n");
    // A key that exists after a blank line is rewritten in its own line.
    CParamFile defaults;
    defaults.LoadDefaults(ParamFileType::Sorvex);
    // An existing key is rewritten in its own line, and the blank line at index 27 stays empty.
    ASSERT_TRUE(defaults.SetEntryDouble("add_W_Tryptophan", 2.0));
    EXPECT_TRUE(
        defaults.GetLine(defaults.FindLine("add_W", 5)).startsWith("add_W_Tryptophan = 2.0000 "));
    EXPECT_EQ(defaults.GetLine(27), "\n");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Indices of count and of -1 are ignored without adding a line; only indices inside the store are
// replaced.
TEST(ParamFileWrite, SetLineOnlyWithinTheStore) {
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    const int count = store.GetLineCount();
    store.SetLine(count, "x\n");
    store.SetLine(-1, "x\n");
    EXPECT_EQ(store.GetLineCount(), count);
    store.SetLine(count - 1, "x\n");
    EXPECT_EQ(store.GetLine(count - 1), "x\n");
}

// sorvex holds "first_database_name" and not "database_name" at the start of a line, so the
// two-key call is true and the one-key call false.
TEST(ParamFileHasEntry, LooksAtTheStartOfLines) {
    CParamFile sorvex;
    sorvex.LoadDefaults(ParamFileType::Sorvex);
    CParamFile buildix;
    buildix.LoadDefaults(ParamFileType::Buildix);
    EXPECT_TRUE(sorvex.HasEntry("first_database_name", 18, "database_name", 13));
    EXPECT_TRUE(buildix.HasEntry("first_database_name", 18, "database_name", 13));
    EXPECT_FALSE(sorvex.HasEntry("database_name", 13));
    // A key found on no line gives 0, the same index as a match on the first line.
    EXPECT_EQ(sorvex.FindLine("nothing", 7), 0);
    EXPECT_EQ(sorvex.FindLine("ion_series", 10), 4);
}

TEST(ParamFileSave, RoundTripsCommentsPaddingAndLineEnds) {
    QTemporaryDir dir;
    const QByteArray fixture = zartest::ReadBytes(zartest::DataPath("search/hand_edited.params"));
    ASSERT_FALSE(fixture.isEmpty());
    const QString path = dir.filePath("hand.params");
    zartest::WriteBytes(path, fixture);
    CParamFile store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_TRUE(store.Save());
    QByteArray expected = fixture;
    // Expected bytes: every CRLF is first made LF and then every LF becomes CRLF, so mixed line
    // ends in the file all come out as CRLF.
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    EXPECT_EQ(zartest::ReadBytes(path), expected);
}

// Only existing line ends become CRLF; none is added after the last line.
TEST(ParamFileSave, NoFinalLineEndStaysSo) {
    QTemporaryDir dir;
    CParamFile store = StoreOf(dir, "[S]\na = 1");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(zartest::ReadBytes(store.GetPath()), "[S]\r\na = 1");
}

// A store filled by LoadDefaults has no path, so Save fails before writing anything.
TEST(ParamFileSave, EmptyPathFailsSilently) {
    zartest::MessageBoxCapture boxes;
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// SetEntryInt changes only the store; the file still holds "old = 1" until a save succeeds.
TEST(ParamFileSave, UnwritableTargetKeepsTheOldFile) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString sub = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + "/sorvex.params";
    zartest::WriteBytes(path, "old = 1\n");
    CParamFile store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_TRUE(store.SetEntryInt("old", 2));
    bool saved = false;
    {
        zartest::ScopedUnwritableFolder locked(sub);
        if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
        saved = store.Save();
    }
    // The save fails while the file is being made in the folder, so the old bytes survive, and the
    // status gives the path and then a reason after the blank line.
    EXPECT_FALSE(saved);
    EXPECT_EQ(zartest::ReadBytes(path), "old = 1\n");
    EXPECT_TRUE(boxes.texts().isEmpty());
    // What failed is said: the file could not be made there, and why.
    const QString told = store.LastStatus().text;
    EXPECT_TRUE(told.startsWith("Couldn't create the parameter file:\n" + path + "\n\n"))
        << told.toStdString();
    EXPECT_GT(told.size(), ("Couldn't create the parameter file:\n" + path + "\n\n").size());
}

// SaveAs onto a path where a folder stands fails, leaves the folder and what is in it, and fills
// the status the same way.
TEST(ParamFileSave, TargetThatCannotBeReplacedIsReported) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath("sorvex.params");
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));  // a folder stands where the file should go
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    EXPECT_FALSE(store.SaveAs(path));
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
    EXPECT_TRUE(boxes.texts().isEmpty());
    const QString head = "Couldn't create the parameter file:\n" + path + "\n\n";
    EXPECT_TRUE(store.LastStatus().text.startsWith(head)) << store.LastStatus().text.toStdString();
    EXPECT_GT(store.LastStatus().text.size(), head.size());
}

TEST(ParamFileNumbers, WrittenInTheCLocaleWhateverTheUserLocale) {
    // setlocale with a null name only queries the current locale; it is copied so it can be
    // restored below.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    CParamFile store;
    store.LoadDefaults(ParamFileType::Sorvex);
    EXPECT_TRUE(store.SetEntryDouble("peptide_mass_tolerance", 2.5));
    double v = 0;
    EXPECT_TRUE(store.GetEntryDouble("peptide_mass_tolerance", v));
    // The user's locale is restored before the checks, so a failing check cannot leave a decimal
    // comma for later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(store.GetLine(store.FindLine("peptide_mass_tolerance", 22)),
              "peptide_mass_tolerance = 2.5000\n");
    EXPECT_DOUBLE_EQ(v, 2.5);
}

}  // namespace

// A parameter file that does not fit on the disk is not written at all: the old file stays as
// it was, and the user is told.
TEST(ParamFileSave, AFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sorvex.params");
    zartest::WriteBytes(path, "old = 1\n");
    // Under a 1024-byte limit on file size: 3 means the defaults would fit and show nothing, 1
    // means the save wrongly succeeded, 2 means a box was shown or the status was wrong.
    const int status = zartest::RunWithFileSizeLimit(1024, [&] {
        zartest::MessageBoxCapture boxes;
        CParamFile store;
        store.LoadDefaults(ParamFileType::Sorvex);
        if (store.Text().toUtf8().size() <= 1024) return 3;  // it would fit
        if (store.SaveAs(path)) return 1;
        return boxes.texts().isEmpty() && store.LastStatus().text.startsWith(
                                              "Couldn't write the parameter file:\n" + path)
                   ? 0
                   : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(zartest::ReadBytes(path), "old = 1\n");
    // Hidden files are listed too, so no partly written file may be left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sorvex.params"});
}
