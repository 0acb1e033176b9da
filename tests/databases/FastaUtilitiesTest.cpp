/*
 * Tests the FASTA helpers: CheckProteinDatabase and its messages, SequenceLines wrapping,
 * AddDatabaseEntry appending an entry with each mass option or refusing it, and
 * WithoutMassAnnotation. MessageBoxCapture records any message box shown, and each test expects
 * none, since results come back as Status values.
 */
#include "databases/FastaUtilities.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(FastaUtilities, ValidityOfADatabase) {
    QTemporaryDir dir;
    zartest::MessageBoxCapture boxes;
    // Order of the cases: no path, a missing file, a file with no header, a header with no line
    // end, a valid file, and a valid file whose header is 5000 characters long.
    const struct {
        QString path;
        bool valid;
        const char* message;
    } cases[] = {
        {"", false, "Please select a database"},
        {dir.filePath("absent.fasta"), false, "Problem opening database."},
        {dbtest::WriteFile(dir, "a.fasta", "PEPTIDE\n"), false,
         "The database is not a valid Protein database.\nPlease select another file."},
        {dbtest::WriteFile(dir, "b.fasta", ">only a header"), false,
         "The database is not a valid Protein database.\nPlease select another file."},
        {dbtest::WriteFile(dir, "c.fasta", ">ok\nK\n"), true, ""},
        {dbtest::WriteFile(dir, "d.fasta", ">" + QByteArray(5000, 'h') + "\nK\n"), true, ""},
    };
    for (const auto& c : cases) {
        const Status status = CheckProteinDatabase(c.path);
        EXPECT_EQ(status.ok(), c.valid) << c.path.toStdString();
        EXPECT_EQ(status.text, c.message);
    }
    // The engine tells; it shows nothing itself.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(FastaUtilities, SequenceLinesOfEighty) {
    EXPECT_EQ(SequenceLines(QByteArray(200, 'A')),
              QByteArray(80, 'A') + "\n" + QByteArray(80, 'A') + "\n" + QByteArray(40, 'A') + "\n");
    // An empty sequence still yields one line end.
    EXPECT_EQ(SequenceLines(""), "\n");
}

TEST(FastaUtilities, AddEntryWithEachMassOption) {
    QTemporaryDir dir;
    zartest::MessageBoxCapture boxes;
    // The file has no final line end, so the first entry added must supply one.
    const QString db = dbtest::WriteFile(dir, "db.fasta", ">first\nK");  // no final line end
    AddEntryRequest request;
    request.databasePath = db;
    request.description = "nuc";
    // A nucleotide sequence is written upper-cased, "ACGX", and with the default mass option its
    // mass annotation, 932, is added to the header.
    request.sequence = "acgx";
    request.nucleotide = true;
    QStringList told;
    const auto add = [&] {
        const AddEntryResult result = AddDatabaseEntry(request);
        EXPECT_EQ(result.status.kind, StatusKind::Information);
        told << result.status.text;
        return result.added;
    };
    ASSERT_TRUE(add());
    // The leading '>' is not doubled; option 1 writes userMass rounded, 1234.6 to 1235, and option
    // 2 writes no mass at all.
    request.description = ">prot";
    request.sequence = "GG";
    request.nucleotide = false;
    request.massOption = 1;
    request.userMass = 1234.6;
    ASSERT_TRUE(add());
    request.massOption = 2;
    ASSERT_TRUE(add());
    EXPECT_EQ(dbtest::ReadFile(db),
              ">first\nK\n>nuc [MASS=932]\nACGX\n>prot [MASS=1235]\nGG\n>prot\nGG\n");
    EXPECT_EQ(told, QStringList(3, "Entry added successfully."));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(FastaUtilities, AddEntryRefusesCharactersWithoutMass) {
    QTemporaryDir dir;
    zartest::MessageBoxCapture boxes;
    const QByteArray before = ">first\nK\n";
    const QString db = dbtest::WriteFile(dir, "db.fasta", before);
    AddEntryRequest request;
    request.databasePath = db;
    request.description = "x";
    request.sequence = "MKJV";
    // 'J' at zero-based index 2 has no protein mass, so the entry is refused and badIndex points
    // at it.
    auto result = AddDatabaseEntry(request);
    EXPECT_FALSE(result.added);
    EXPECT_EQ(result.badIndex, 2);
    EXPECT_EQ(result.status.kind, StatusKind::Error);
    EXPECT_TRUE(result.status.text.startsWith("Protein sequence contains character"));
    // As a nucleotide, 'B' at index 3 is refused.
    request.sequence = "ACGB";
    request.nucleotide = true;
    result = AddDatabaseEntry(request);
    EXPECT_EQ(result.badIndex, 3);
    EXPECT_TRUE(result.status.text.startsWith("Nucleotide sequence contains character"));
    // A non-ASCII letter at index 2 is refused as well.
    request.sequence = QString::fromUtf8("AC\xc3\x9f");  // a letter outside ASCII
    result = AddDatabaseEntry(request);
    EXPECT_EQ(result.badIndex, 2);
    EXPECT_FALSE(result.status.ok());
    // After three refusals the file is byte for byte unchanged.
    EXPECT_EQ(dbtest::ReadFile(db), before);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(FastaUtilities, AnnotationRemoval) {
    // The annotation goes together with one of the spaces around it; an unclosed "[MASS=" is
    // removed to the end along with the space before it.
    EXPECT_EQ(WithoutMassAnnotation("a b [MASS=12] c"), "a b c");
    EXPECT_EQ(WithoutMassAnnotation("a [MASS=12"), "a");
    EXPECT_EQ(WithoutMassAnnotation("plain"), "plain");
}
