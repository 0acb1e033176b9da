/*
 * Tests the database checks and the header readers. DatabaseFault returns an empty string for a
 * usable database and otherwise the reason that InvalidDatabaseText puts after the path;
 * IsValidDatabaseFile and IsValidDatabaseBytes give the same verdict as a bool.
 * ReadIndexedDatabaseHeader and ReadHeaderMassRange read fields of an indexed .hdr file, and two
 * helpers turn the header's modification texts into ModificationTables entries and up to three
 * differential groups. Files come from the test data folder or are written into a QTemporaryDir
 * that is removed when its test ends.
 */
#include "search/DatabaseHeader.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// A database is an indexed header or a FASTA file holding residues; anything else is refused
// with its reason, which follows its path in the message.
TEST(DatabaseFault, TellsDatabasesFromOtherFilesAndSaysWhy) {
    // The temporary folder lives for the whole test, so every path the lambda makes stays readable
    // until the checks at the end.
    QTemporaryDir dir;
    // Writes the bytes under the name and returns the path; a failed open is recorded as a test
    // failure, but the path is still returned.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // A folder whose name ends in .fasta, checked after the table to show that the name alone does
    // not make a database.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.fasta"));
    struct Case {
        QString path;
        QString fault;  // empty: a database
    };
    // The reason shared by files whose first byte is not '>': a high byte before the '>', raw
    // binary, and plain text.
    const QString notFasta = "is not a FASTA file: its first line does not begin with \">\".";
    // A missing file and an empty path both give "does not exist.". Blank lines between a header
    // and its residues are accepted, as are '*', '-', spaces and a CRLF line end.
    const Case cases[] = {
        {zartest::DataPath("search/indexed.fasta.hdr"), ""},
        {zartest::DataPath("search/small.fasta"), ""},
        {file("blank_lines.fasta", ">p1\n\n\nMKW\n"), ""},
        // A header longer than the reader's piece of a line is still one header.
        {file("long_header.fasta", ">p1 " + QByteArray(3000, 'x') + "\nMKW\n"), ""},
        {file("long_headers_only.fasta", ">p1 " + QByteArray(3000, 'x') + "\n>p2\n"),
         "holds no protein sequences: no line of residues follows its headers."},
        {file("high_byte.fasta", "\xC3\xA9>p1\nMKW\n"), notFasta},
        {file("binary.fasta", QByteArray("\x02\x00\x10", 3)), notFasta},
        {zartest::DataPath("search/not_a_database.txt"), notFasta},
        {file("headers.fasta", ">p1 only a header\n>p2 and another\n"),
         "holds no protein sequences: no line of residues follows its headers."},
        {file("empty.fasta", ""), "is empty."},
        // Text that is no protein after a header, named by what it holds.
        {file("note.fasta", ">note\nhello world, this is not a protein; 1234 !!\n"),
         "is not a FASTA file: its first line of residues holds \",\", which is no residue "
         "letter."},
        {file("tab.fasta", ">p1\nMK\x01W\n"),
         "is not a FASTA file: its first line of residues holds the byte 0x01, which is no "
         "residue letter."},
        // The end of a protein, gaps and blanks are no fault; nor the mark of UTF-8 text.
        {file("stop.fasta", ">p1\nMKW EL-K*\r\n"), ""},
        {file("marked.fasta", "\xEF\xBB\xBF>p1 saved with a byte-order mark\nMKW\n"), ""},
        {file("utf16.fasta", QByteArray("\xFF\xFE>\0p\0\n\0M\0", 10)),
         "is not a FASTA file: it is UTF-16 text; a FASTA file is plain text (UTF-8)."},
        {dir.filePath("missing.fasta"), "does not exist."},
        {QString(), "does not exist."},
    };
    // Both entry points are checked against every case, so the bool form cannot drift from the
    // reason text; the path is printed when a check fails.
    for (const Case& c : cases) {
        EXPECT_EQ(DatabaseFault(c.path), c.fault) << c.path.toStdString();
        EXPECT_EQ(IsValidDatabaseFile(c.path), c.fault.isEmpty()) << c.path.toStdString();
    }
    // A folder is named for what it is.
    EXPECT_TRUE(DatabaseFault(dir.filePath("folder.fasta")).contains("folder"))
        << DatabaseFault(dir.filePath("folder.fasta")).toStdString();
    // The message is a fixed first line, a blank line, the path, and then the reason on its own
    // line.
    EXPECT_EQ(InvalidDatabaseText("/db/x.fasta", "is empty."),
              "Can't find that database or database is invalid!\n\n/db/x.fasta\nis empty.");
}

// The first byte is read unsigned: one of 0x80 and above is no control byte that passes.
TEST(DatabaseFault, AFirstByteOfTheUpperHalfIsNoDatabase) {
    // Each of the 128 upper bytes is tried alone in front of a valid residue line, and the byte's
    // value is printed for any that passes.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray bytes = QByteArray(1, static_cast<char>(byte)) + "\nMKW\n";
        EXPECT_FALSE(IsValidDatabaseBytes(bytes)) << byte;
    }
    // With '>' in front, the same layout is accepted, so the failures above come from the first
    // byte alone.
    EXPECT_TRUE(IsValidDatabaseBytes(">p\nMKW\n"));
}

TEST(ReadIndexedDatabaseHeader, ReadsTheLinesItKnows) {
    IndexedDatabaseHeader h;
    // Success is read from ok() on the returned status.
    ASSERT_TRUE(ReadIndexedDatabaseHeader(zartest::DataPath("search/indexed.fasta.hdr"), h).ok());
    EXPECT_EQ(h.origDatabaseType, "Protein");
    EXPECT_EQ(h.enzymeName, "Trypsin");
    EXPECT_EQ(h.massType, "monoisotopic");
    EXPECT_EQ(h.numIntCleavageSites, 3);
    EXPECT_EQ(h.staticModifications, "C=57.021 Nterm=42.0106");
    // The differential text is kept as written, leading space and '*' included; it is parsed only
    // by ParseHeaderDifferentialModifications.
    EXPECT_EQ(h.differentialModifications, " (M* 15.9949) (STY 79.9663)");
    // The masses are optional, so both are checked to be present before they are dereferenced.
    ASSERT_TRUE(h.minimumMass && h.maximumMass);
    EXPECT_DOUBLE_EQ(*h.minimumMass, 600.0);
    EXPECT_DOUBLE_EQ(*h.maximumMass, 4200.0);
}

TEST(ReadIndexedDatabaseHeader, ProcessesALastLineWithoutLineEnd) {
    IndexedDatabaseHeader h;
    // The data file ends without a line break, and its last line must still be read: here it holds
    // four differential groups and no static ones.
    ASSERT_TRUE(
        ReadIndexedDatabaseHeader(zartest::DataPath("search/no_final_line_end.fasta.hdr"), h).ok());
    EXPECT_EQ(h.differentialModifications, " (M 16.0) (C 57.0) (S 80.0) (T 80.0)");
    EXPECT_EQ(h.staticModifications, "");
    EXPECT_EQ(h.massType, "Average");
}

TEST(ReadIndexedDatabaseHeader, MissingFileIsReported) {
    IndexedDatabaseHeader h;
    // A missing file gives a status that is not ok rather than empty fields.
    EXPECT_FALSE(ReadIndexedDatabaseHeader("/nonexistent/x.fasta.hdr", h).ok());
}

TEST(HeaderStaticModifications, SetOnlyTheNamedEntries) {
    ModificationTables tables;
    tables.SetStaticModification(5, 1.0);  // alanine, not named by the header
    // "J" and lower-case "u" are not taken, so of the five pairs only C, Nterm and Cterm set
    // entries. Together with the preset entry 5, that makes four entries that are not zero.
    ApplyHeaderStaticModifications("C=57.021 Nterm=42.0106 J=3.0 u=1.0 Cterm=-1.5", tables);
    EXPECT_DOUBLE_EQ(tables.GetStaticModification(ModificationTables::StaticEntryOfResidue('C')),
                     57.021);
    EXPECT_DOUBLE_EQ(tables.GetStaticModification(ModificationTables::kNtermPeptideEntry), 42.0106);
    EXPECT_DOUBLE_EQ(tables.GetStaticModification(ModificationTables::kCtermPeptideEntry), -1.5);
    EXPECT_DOUBLE_EQ(tables.GetStaticModification(5), 1.0);
    int nonZero = 0;
    for (int i = 0; i < ModificationTables::kStaticCount; ++i)
        nonZero += tables.GetStaticModification(i) != 0.0;
    EXPECT_EQ(nonZero, 4);

    // An empty text resets every entry to zero, the preset one included.
    ApplyHeaderStaticModifications("", tables);
    for (int i = 0; i < ModificationTables::kStaticCount; ++i)
        EXPECT_EQ(tables.GetStaticModification(i), 0.0);
}

// One parse case: the text, the expected count it returns, and the expected residues and masses of
// the three slots, with "" and 0 for unused slots.
struct DiffCase {
    const char* text;
    int groups;
    const char* residues[3];
    double masses[3];
};

class HeaderDifferentialCases : public ::testing::TestWithParam<DiffCase> {};

TEST_P(HeaderDifferentialCases, ReadsUpToThreeGroups) {
    const DiffCase& c = GetParam();
    std::array<DifferentialModification, 3> out;
    // The count of groups is the return value, and all three slots of out are checked, unused ones
    // included.
    EXPECT_EQ(ParseHeaderDifferentialModifications(c.text, out), c.groups);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].residues, c.residues[i]) << i;
        EXPECT_DOUBLE_EQ(out[i].mass, c.masses[i]) << i;
    }
}

// The cases show these rules. A '*' is dropped from the residues. Four groups return 0 and leave
// every slot empty rather than taking the first three. Ten residue letters are too many. A group
// whose mass is not a number stops the parse and keeps the groups read before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeaderDifferentialCases,
    ::testing::Values(
        DiffCase{" (M* 15.9949) (STY 79.9663)", 2, {"M", "STY", ""}, {15.9949, 79.9663, 0}},
        DiffCase{"(M 16.0) (C 57.0) (S 80.0)", 3, {"M", "C", "S"}, {16, 57, 80}},
        DiffCase{"(M 16.0) (C 57.0) (S 80.0) (T 80.0)", 0, {"", "", ""}, {0, 0, 0}},
        DiffCase{" ", 0, {"", "", ""}, {0, 0, 0}},
        DiffCase{"no groups here", 0, {"", "", ""}, {0, 0, 0}},
        DiffCase{"(ABCDEFGHIK 1.0)", 0, {"", "", ""}, {0, 0, 0}},  // too long
        DiffCase{"(M 16.0) (C x)", 1, {"M", "", ""}, {16, 0, 0}}));

TEST(ReadHeaderMassRange, ReadsWholeNumbersBeforeTheEnzymeLine) {
    double low = 0;
    double high = 0;
    // In this file the masses come before the enzyme line and are read as 700 and 3500.
    ASSERT_TRUE(
        ReadHeaderMassRange(zartest::DataPath("search/no_final_line_end.fasta.hdr"), low, high));
    EXPECT_DOUBLE_EQ(low, 700.0);
    EXPECT_DOUBLE_EQ(high, 3500.0);
    // Here the enzyme line comes first: the search stops before the masses.
    EXPECT_FALSE(ReadHeaderMassRange(zartest::DataPath("search/indexed.fasta.hdr"), low, high));
    // A missing file also returns false.
    EXPECT_FALSE(ReadHeaderMassRange("/nonexistent.hdr", low, high));
}

}  // namespace
