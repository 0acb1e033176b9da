/*
 * Tests SelectDatabaseEntries, which copies the entries of an original FASTA file that pass
 * include and exclude strings and a mass range into a target file, along with its helpers for
 * select strings, mass annotations and target names. The fixture points the request at
 * original.fasta and target.fasta in a temporary folder. It records every list line and status
 * line the run reports through the WorkProgress callbacks, so each test can compare both the
 * written file and the messages. A test fills the original, sets request fields and then calls
 * run(), and may change fields and run again.
 */
#include "databases/FastaSelection.h"

#include "databases/SequenceMasses.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

class FastaSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        request.originalPath = dir.filePath("original.fasta");
        request.targetPath = dir.filePath("target.fasta");
        // The callbacks capture this; lines and statuses are fixture members and so outlive every
        // run.
        progress.onListLine = [this](const QString& s) { lines << s; };
        progress.onStatus = [this](const QString& s) { statuses << s; };
    }
    void original(const QByteArray& bytes) { dbtest::WriteFile(dir, "original.fasta", bytes); }
    QByteArray target() const { return dbtest::ReadFile(request.targetPath); }
    SelectResult run() { return SelectDatabaseEntries(request, progress); }

    QTemporaryDir dir;
    SelectRequest request;
    WorkProgress progress;
    QStringList lines;
    QStringList statuses;
};

// Three entries: one matching "kinase" in lower case, one holding "human" in lower case, and one
// matching neither.
const QByteArray kThree =
    ">sp|K1 protein kinase\nPEPTIDE\n>sp|H1 the human one\nKR\n>sp|X1 other\nGG\n";

}  // namespace

// Trace: K1 passes on "kinase", H1 on " HUMAN" despite its lower case, X1 matches only the
// unchecked third string and is left out, and K2 matches both includes but its exclude string
// removes it.
TEST_F(FastaSelectionTest, IncludeStringsEitherSufficesAndExcludeWins) {
    original(kThree + ">sp|K2 KINASE human\nAA\n");
    request.includeStrings[0] = "kinase";
    request.includeEnabled[0] = true;
    request.includeStrings[1] = "~HUMAN";  // '~' stands for a blank
    request.includeEnabled[1] = true;
    request.includeStrings[2] = "OTHER";  // not checked: takes no part
    request.excludeStrings[0] = "K2";
    request.excludeEnabled[0] = true;
    ASSERT_EQ(run(), SelectResult::Completed);
    EXPECT_EQ(target(), ">sp|K1 protein kinase\nPEPTIDE\n>sp|H1 the human one\nKR\n");
    // The list opens with an empty line and counts all 4 entries read but only the 2 written.
    EXPECT_EQ(lines, (QStringList{"", "Input db = " + request.originalPath,
                                  "Output db = " + request.targetPath,
                                  "Number of proteins in original database = 4",
                                  "Number of proteins added to new database = 2", "Done"}));
}

TEST_F(FastaSelectionTest, MassRangeUsesTheAnnotationElseTheFullMass) {
    const SequenceMassTable m = SequenceMassTable::For(false);
    const QByteArray g20(20, 'G');  // about 1159 Da
    // Trace with range 1000 to 5000: "annotated" passes by its annotation, "computed" by its full
    // mass, "light" falls below 1000, and "edge" at exactly 5000 is kept, so the upper bound is
    // inclusive.
    original(">annotated [MASS=4000]\nG\n>computed\n" + g20 +
             "\n>light\nG\n>edge [MASS=5000]\nG\n");
    request.lowestMass = 1000;
    request.highestMass = 5000;
    ASSERT_EQ(run(), SelectResult::Completed);
    // Mass not written, yet the range tests the full mass of "computed", not water alone.
    EXPECT_EQ(target(),
              ">annotated [MASS=4000]\nG\n>computed\n" + g20 + "\n>edge [MASS=5000]\nG\n");
    // Confirms the premise: twenty G residues plus H and OH come to more than 1000.
    EXPECT_GT(m.h + m.oh + 20 * m.residue['G'], 1000.0);
}

TEST_F(FastaSelectionTest, WrittenMassReplacesAnOldAnnotation) {
    // The old annotation is removed together with one space, and the new one is appended at the
    // end of the header; "b" has no residues, so its mass is water alone, 18.
    original(">a desc [MASS=1] tail\nGG\n>b\n\n");
    request.includeMassInHeader = true;
    ASSERT_EQ(run(), SelectResult::Completed);
    const SequenceMassTable m = SequenceMassTable::For(false);
    EXPECT_EQ(target(), QByteArray(">a desc tail [MASS=") +
                            QByteArray::number(qRound(m.h + m.oh + 2 * m.residue['G'])) +
                            "]\nGG\n>b [MASS=18]\n\n");
}

TEST_F(FastaSelectionTest, SequencesAreRewrappedAndCrlfIsALineEnd) {
    // CRLF ends lines; the residues of both lines are joined and rewrapped at 80: the blank is
    // dropped, but '1' and '*' stay.
    original(">a\r\n" + QByteArray(120, 'A') + "\r\n" + QByteArray(80, 'C') + " 1*\r\n");
    ASSERT_EQ(run(), SelectResult::Completed);
    const QByteArray seq = QByteArray(120, 'A') + QByteArray(80, 'C') + "1*";
    EXPECT_EQ(target(),
              ">a\n" + seq.left(80) + "\n" + seq.mid(80, 80) + "\n" + seq.mid(160) + "\n");
}

TEST_F(FastaSelectionTest, ProgressEveryHundredEntriesAndAtTheEnd) {
    QByteArray bytes;
    // 250 entries: a status after each hundred and a last one with the final count.
    for (int i = 0; i < 250; ++i) bytes += ">e\nK\n";
    original(bytes);
    ASSERT_EQ(run(), SelectResult::Completed);
    EXPECT_EQ(statuses, (QStringList{"processed  100 entries, continuing on ...",
                                     "processed  200 entries, continuing on ...",
                                     "processed  250 entries, continuing on ..."}));
}

TEST_F(FastaSelectionTest, EmptyTargetWritesNewFastaInTheCurrentFolder) {
    original(kThree);
    // An empty target means "new.fasta" in the current folder.
    request.targetPath.clear();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const SelectResult result = run();
    // The folder is restored before the ASSERT, so a failure cannot leave later tests in the
    // temporary folder.
    QDir::setCurrent(previous);
    ASSERT_EQ(result, SelectResult::Completed);
    EXPECT_EQ(dbtest::ReadFile(dir.filePath("new.fasta")), kThree);
}

TEST_F(FastaSelectionTest, TheOriginalIsNeverItsOwnTarget) {
    original(kThree);
    // "/./" spells the original's path differently, so the check must compare the files
    // themselves, not the strings.
    request.targetPath = dir.path() + "/./original.fasta";
    EXPECT_EQ(run(), SelectResult::Failed);
    EXPECT_EQ(dbtest::ReadFile(request.originalPath), kThree);
    EXPECT_TRUE(lines.contains("Original and Target files must be different."));

    // "new.fasta" as the original and an empty target: the same file.
    lines.clear();
    // The same clash reached another way: the default target name equals the original's name in
    // the current folder.
    request.originalPath = dbtest::WriteFile(dir, "new.fasta", kThree);
    request.targetPath.clear();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(run(), SelectResult::Failed);
    QDir::setCurrent(previous);
    EXPECT_EQ(dbtest::ReadFile(dir.filePath("new.fasta")), kThree);
}

TEST_F(FastaSelectionTest, AppendAddsAMissingLineEndFirst) {
    original(">b\nKR\n");
    dbtest::WriteFile(dir, "target.fasta", ">a\nGG");
    // Mode 1 appends; the target lacks a final line end, so one is written before the first copied
    // entry.
    request.targetMode = 1;
    ASSERT_EQ(run(), SelectResult::Completed);
    EXPECT_EQ(target(), ">a\nGG\n>b\nKR\n");
}

TEST_F(FastaSelectionTest, ErrorsAreListedAndLeaveTheTargetUntouched) {
    dbtest::WriteFile(dir, "target.fasta", "old");
    // The original has no '>' line at all.
    original("no header\nsecond\nthird\nfourth\n");
    EXPECT_EQ(run(), SelectResult::Failed);
    // Skipping the empty line and the two path lines: the error is followed by the file's first
    // three lines and an empty line, and the fourth line is not listed.
    EXPECT_EQ(lines.mid(3), (QStringList{"Error in file.", "no header", "second", "third", ""}));
    EXPECT_EQ(target(), "old");

    lines.clear();
    request.originalPath = dir.filePath("absent.fasta");
    EXPECT_EQ(run(), SelectResult::Failed);
    // A missing original gives this single line, with no path lines before it.
    EXPECT_EQ(lines, QStringList{"ERROR -- cannot open database " + request.originalPath});

    lines.clear();
    original(kThree);
    request.originalPath = dir.filePath("original.fasta");
    request.lowestMass = 500;
    // A reversed range is refused with only the error line, before anything else is listed.
    request.highestMass = 100;
    EXPECT_EQ(run(), SelectResult::Failed);
    EXPECT_EQ(
        lines,
        QStringList{" ERROR - highest protein mass 100 is less than lowest protein mass 500\n\n"});
}

TEST_F(FastaSelectionTest, EmptyOriginalReportsNothingReadOrAdded) {
    original("");
    ASSERT_EQ(run(), SelectResult::Completed);
    EXPECT_EQ(lines.mid(3), (QStringList{"Number of proteins in original database = 0",
                                         "Number of proteins added to new database = 0", "Done"}));
}

TEST_F(FastaSelectionTest, SelectStringsAndAnnotations) {
    EXPECT_EQ(PrepareSelectString("~human"), " HUMAN");
    // Longer strings are cut to kMaxSelectStringChars.
    EXPECT_EQ(PrepareSelectString(QString(150, 'a')).size(), kMaxSelectStringChars);
    double mass = 0;
    EXPECT_TRUE(AnnotatedMass("x [MASS=4000] y", mass));
    EXPECT_DOUBLE_EQ(mass, 4000);
    // A value that is not a number yields no mass.
    EXPECT_FALSE(AnnotatedMass("x [MASS=abc]", mass));
    EXPECT_FALSE(AnnotatedMass("x", mass));
}

TEST_F(FastaSelectionTest, LongHeadersAndPathsAreKeptWhole) {
    // A 150000-character header is copied whole, unlike the reader's header text cut to
    // kMaxHeaderChars.
    const QByteArray header(150000, 'h');
    original(">" + header + "\nKR\n");
    ASSERT_EQ(run(), SelectResult::Completed);
    EXPECT_EQ(target(), ">" + header + "\nKR\n");

    lines.clear();
    // A 300-character file name that does not exist: the error line must end with at least 255 of
    // its characters, so the path is not cut short in the message.
    request.originalPath = dir.filePath(QString(300, 'x'));
    EXPECT_EQ(run(), SelectResult::Failed);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QString(255, 'x')));
}

TEST_F(FastaSelectionTest, TargetNamesAsThePageTakesThem) {
    zartest::MessageBoxCapture boxes;
    // Empty stays empty, a name with no extension gains ".fasta", another extension is kept, and
    // an existing non-FASTA file is accepted in mode 0 but refused with an Error status in mode 1.
    EXPECT_EQ(PrepareSelectTarget("", 0), QString());
    EXPECT_EQ(PrepareSelectTarget(dir.filePath("subset"), 0), dir.filePath("subset.fasta"));
    EXPECT_EQ(PrepareSelectTarget(dir.filePath("subset.txt"), 0), dir.filePath("subset.txt"));
    const QString notFasta = dbtest::WriteFile(dir, "plain", "text\n");
    EXPECT_EQ(PrepareSelectTarget(notFasta, 0), notFasta);
    Status why;
    EXPECT_FALSE(PrepareSelectTarget(notFasta, 1, &why).has_value());
    EXPECT_EQ(why.kind, StatusKind::Error);
    EXPECT_EQ(why.text,
              "The database is not a valid Protein database.\nPlease select another file.");
    // The engine tells; it shows nothing itself.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(FastaSelectionTest, AFullDiskFailsTheRunAndKeepsTheOldTarget) {
    QByteArray entries;
    for (int i = 0; i < 150; ++i)
        entries += ">sp|P" + QByteArray::number(i) + "\n" + QByteArray(90, 'K') + "\n";
    original(entries);
    dbtest::WriteFile(dir, "target.fasta", kThree);
    // 150 entries of about 100 bytes each exceed the 12 KiB file size limit, so the write must
    // fail; the child returns 0 only when the run reports Failed.
    const int result = zartest::RunWithFileSizeLimit(
        12 * 1024, [this] { return run() == SelectResult::Failed ? 0 : 1; });
    EXPECT_EQ(result, 0);
    // After the failed run the target still holds its old contents.
    EXPECT_EQ(target(), kThree);
}
