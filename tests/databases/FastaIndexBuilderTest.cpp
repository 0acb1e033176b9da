/*
 * Tests CFastaIndexBuilder, which reads a FASTA file block by block and writes an index of
 * records. Each record holds an entry number, an offset, a header length and a mass, with one
 * extra record at the end of the file. build returns a status text and the entry count. It reports
 * progress through WorkProgress and stops on its cancel flag. On a failure or a cancel, any
 * existing index file stays as it was. The index goes beside the FASTA file unless an index path
 * is given.
 */
#include "databases/FastaIndexBuilder.h"

#include "databases/FastaIndexRecord.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

using namespace zar;

namespace {

// Average masses and the normal block size unless a test passes others.
FastaIndexBuildResult Build(const QString& path, bool nucleotide = false,
                            qint64 block = kFastaBlockSize, const WorkProgress& progress = {}) {
    CFastaIndexBuilder builder(nucleotide, SequenceMassTable::For(false), block);
    return builder.build(path, progress);
}

}  // namespace

TEST(FastaIndexBuilder, ThreeEntriesMatchTheGoldenIndex) {
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(
        dir, "three.fasta", dbtest::ReadFile(zartest::DataPath("databases/fasta/three.fasta")));
    const auto result = Build(fasta);
    EXPECT_TRUE(result.status.ok());
    EXPECT_EQ(result.entries, 3);
    EXPECT_EQ(result.status.text, "Processed 3 entries while creating the fasta index");

    const auto built = dbtest::ReadIndex(fasta + ".idx");
    const auto golden = dbtest::ReadIndex(zartest::DataPath("databases/fasta/three.fasta.idx"));
    // Three entries give four records; the last one only marks the end of the file.
    ASSERT_EQ(built.size(), 4u);
    ASSERT_EQ(golden.size(), 4u);
    for (std::size_t i = 0; i < golden.size(); ++i) {
        EXPECT_EQ(built[i].entryNumber, golden[i].entryNumber) << i;
        EXPECT_EQ(built[i].offset, golden[i].offset) << i;
        EXPECT_EQ(built[i].headerLength, golden[i].headerLength) << i;
        EXPECT_NEAR(built[i].mass, golden[i].mass, 1e-9) << i;
    }
    EXPECT_EQ(built[3].offset, QFileInfo(fasta).size());
    // The 17 characters of the header plus CR and LF make 19.
    EXPECT_EQ(built[2].headerLength, 19);  // "sp|P3|THREE third" with CR and LF
}

TEST(FastaIndexBuilder, EntriesAcrossBlockBoundariesGetTheSameRecords) {
    QTemporaryDir dir;
    // Junk before the first '>', CRLF, an empty entry and a last line with no newline. Blocks of 1
    // to 17 bytes cut through every kind of position, and each build must equal the single-block
    // one.
    QByteArray bytes = "junk>alpha beta\r\nPEPTIDE\nKR\n>gamma\n>delta\nMKW";
    const QString fasta = dbtest::WriteFile(dir, "b.fasta", bytes);
    ASSERT_TRUE(Build(fasta).status.ok());
    const auto reference = dbtest::ReadIndex(fasta + ".idx");
    ASSERT_EQ(reference.size(), 4u);
    for (const qint64 block : {1, 2, 5, 16, 17}) {
        ASSERT_TRUE(Build(fasta, false, block).status.ok());
        const auto records = dbtest::ReadIndex(fasta + ".idx");
        ASSERT_EQ(records.size(), reference.size()) << block;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].offset, reference[i].offset) << block;
            EXPECT_EQ(records[i].headerLength, reference[i].headerLength) << block;
            EXPECT_DOUBLE_EQ(records[i].mass, reference[i].mass) << block;
        }
    }
}

TEST(FastaIndexBuilder, EntrySplitAcrossTheTwoMillionByteBlock) {
    QTemporaryDir dir;
    QByteArray bytes =
        ">first\n" + QByteArray(int(kFastaBlockSize) - 10, 'A') + "\n>split header\nGGGG\n";
    const QString fasta = dbtest::WriteFile(dir, "big.fasta", bytes);
    ASSERT_TRUE(Build(fasta).status.ok());
    const auto records = dbtest::ReadIndex(fasta + ".idx");
    ASSERT_EQ(records.size(), 3u);
    // The offset points just past the '>'. The header length 13 is "split header" (12) plus LF.
    EXPECT_EQ(records[1].offset, bytes.indexOf(">split") + 1);
    EXPECT_EQ(records[1].headerLength, 13);
    const SequenceMassTable masses = SequenceMassTable::For(false);
    // Four G residues plus the H and OH of the termini.
    EXPECT_NEAR(records[1].mass, masses.h + masses.oh + 4 * masses.residue['G'], 1e-9);
}

TEST(FastaIndexBuilder, NucleotideRecordsHoldWaterOnly) {
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(dir, "n.fasta", ">a\nACGT\n>b\nGGG\n");
    ASSERT_TRUE(Build(fasta, true).status.ok());
    const SequenceMassTable masses = SequenceMassTable::For(false);
    for (const auto& r : dbtest::ReadIndex(fasta + ".idx"))
        if (r.headerLength > 0) {
            EXPECT_DOUBLE_EQ(r.mass, masses.h + masses.oh);
        }
}

TEST(FastaIndexBuilder, UbiquitinRecordMassesByMassType) {
    const QString fasta = zartest::DataPath("databases/fasta/ubiquitin.fasta");
    QTemporaryDir dir;
    for (const bool mono : {false, true}) {
        // The index path is passed explicitly, so both mass types can be built from the read-only
        // data file.
        CFastaIndexBuilder builder(false, SequenceMassTable::For(mono));
        const QString index = dir.filePath(mono ? "mono.idx" : "avg.idx");
        ASSERT_TRUE(builder.build(fasta, {}, index).status.ok());
        const auto records = dbtest::ReadIndex(index);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_NEAR(records[0].mass, mono ? 8559.62 : 8564.8, mono ? 0.01 : 0.05);
    }
}

TEST(FastaIndexBuilder, FailuresKeepTheOldIndex) {
    QTemporaryDir dir;
    const QByteArray old = "old index bytes";
    const QString empty = dbtest::WriteFile(dir, "empty.fasta", "");
    dbtest::WriteFile(dir, "empty.fasta.idx", old);
    const QString fasta = dbtest::WriteFile(dir, "ok.fasta", ">a\nK\n");
    CFastaIndexBuilder builder(false, SequenceMassTable::For(false));
    const struct {
        QString fasta;
        QString index;  // empty: beside the FASTA file
        const char* told;
    } cases[] = {
        {empty, QString(), "Problem encountered while reading the fasta database"},
        {dir.filePath("missing.fasta"), QString(), "Unable to open the fasta database"},
        {fasta, dir.filePath("no/such/folder/ok.fasta.idx"), "Unable to open the fasta index"},
    };
    for (const auto& c : cases) {
        const FastaIndexBuildResult result = builder.build(c.fasta, {}, c.index);
        EXPECT_FALSE(result.status.ok()) << c.told;
        EXPECT_EQ(result.status.text, c.told);
        EXPECT_EQ(result.entries, 0) << c.told;
    }
    // The old bytes of empty.fasta.idx survive, and no index appears for the missing database.
    EXPECT_EQ(dbtest::ReadFile(empty + ".idx"), old);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.fasta.idx")));
}

TEST(FastaIndexBuilder, CancelLeavesTheOldIndexAndReportsNoCount) {
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 500; ++i) bytes += ">e" + QByteArray::number(i) + "\nPEPTIDE\n";
    const QString fasta = dbtest::WriteFile(dir, "c.fasta", bytes);
    dbtest::WriteFile(dir, "c.fasta.idx", "old");
    std::atomic<bool> cancel{false};
    WorkProgress progress;
    progress.cancelFlag = &cancel;
    std::vector<int> percents;
    // Cancel is asked for at the first non-zero percent. The first report is always 0, as checked
    // below.
    progress.onPercent = [&](int p) {
        percents.push_back(p);
        if (p > 0) cancel = true;
    };
    const auto result = Build(fasta, false, kFastaBlockSize, progress);
    EXPECT_FALSE(result.status.ok());
    EXPECT_EQ(result.status.text, "Fasta index creation cancelled");
    EXPECT_EQ(dbtest::ReadFile(fasta + ".idx"), "old");
    ASSERT_GE(percents.size(), 2u);
    EXPECT_EQ(percents[0], 0);
}

TEST(FastaIndexBuilder, ProgressEveryHundredEntriesEndsAtHundred) {
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 250; ++i) bytes += ">e\nPEPTIDE\n";
    const QString fasta = dbtest::WriteFile(dir, "p.fasta", bytes);
    std::vector<int> percents;
    QStringList statuses;
    WorkProgress progress;
    progress.onPercent = [&](int p) { percents.push_back(p); };
    progress.onStatus = [&](const QString& s) { statuses << s; };
    ASSERT_EQ(Build(fasta, false, kFastaBlockSize, progress).entries, 250);
    // Progress comes every hundred entries: 100/250 = 40 and 200/250 = 80, then 100 at the end.
    EXPECT_EQ(percents, (std::vector<int>{0, 40, 80, 100}));
    EXPECT_EQ(statuses.value(1), "Creating fasta index, please wait...");
    EXPECT_EQ(statuses.last(), "Processed 250 entries while creating the fasta index");
}

TEST(FastaIndexBuilder, ReplaceQuestionNamesTheDatabase) {
    EXPECT_EQ(ReplaceIndexQuestion("/db/human.fasta"),
              "An index file already exists for the database\n\n/db/human.fasta\n\nDo you want to "
              "replace it?");
}
