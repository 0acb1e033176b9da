#include "databases/IndexedDatabase.h"

#include "databases/FastaIndexBuilder.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

using namespace zar;

using IndexedDatabaseTest = dbtest::FastaFolderTest;

TEST_F(IndexedDatabaseTest, ReadsEveryEntryOfTheGoldenIndex) {
    CIndexedDatabase db;
    ASSERT_TRUE(db.open(path("three.fasta")).ok());
    EXPECT_EQ(db.proteinCount(), 3);
    FastaEntry e;
    ASSERT_TRUE(db.readEntry(1, e));
    EXPECT_EQ(e.header, "sp|P1|ONE first protein");
    EXPECT_EQ(e.residues, "PEPTIDEKACDEF");
    ASSERT_TRUE(db.readEntry(2, e));
    EXPECT_EQ(e.header, "sp|P2|TWO second ");
    EXPECT_EQ(e.residues, "");
    // The last entry has no final line end: it still keeps its last residue, and the header's
    // carriage return is not part of the text.
    ASSERT_TRUE(db.readEntry(3, e));
    EXPECT_EQ(e.header, "sp|P3|THREE third");
    EXPECT_EQ(e.residues, "mkwvTF");
}

TEST_F(IndexedDatabaseTest, EntryNumbersOutsideTheIndexAreRefused) {
    CIndexedDatabase db;
    ASSERT_TRUE(db.open(path("three.fasta")).ok());
    FastaEntry e;
    for (const int n : {0, -1, 4, 5, 1 << 30}) EXPECT_FALSE(db.readEntry(n, e)) << n;
}

TEST_F(IndexedDatabaseTest, HdrWithoutProteinCountTakesItFromTheIndexSize) {
    CIndexedDatabase db;
    // The stored Windows folder does not exist here: the FASTA file beside the .hdr is used.
    ASSERT_TRUE(db.open(path("missingcount.hdr")).ok());
    EXPECT_EQ(db.proteinCount(), 3);
    FastaEntry e;
    ASSERT_TRUE(db.readEntry(3, e));
    EXPECT_EQ(e.residues, "mkwvTF");
}

TEST_F(IndexedDatabaseTest, HdrProteinCountLimitsTheEntries) {
    CIndexedDatabase db;
    ASSERT_TRUE(db.open(path("twoproteins.hdr")).ok());
    EXPECT_EQ(db.proteinCount(), 2);
    FastaEntry e;
    EXPECT_TRUE(db.readEntry(2, e));
    EXPECT_FALSE(db.readEntry(3, e));
}

// The files opened are named as the reader found them, whichever way it was opened: the files
// are read through their descriptors, which hold no name of their own, and the search programs
// search the FASTA file by the name given here (an empty one was "no database").
TEST_F(IndexedDatabaseTest, TheFilesOpenedAreNamedAsTheDatabaseNamesThem) {
    QDir(dir.path()).mkdir("elsewhere");
    dbtest::WriteFile(dir, "elsewhere/far.hdr",
                      "SORVEX_INDEXED_DATABASE - HEADER\nOrigDatabaseName: " +
                          QFile::encodeName(path("three.fasta")) +
                          "\nIndexName: ../three.fasta.idx\n");
    const struct {
        QString name;
        QString fasta;
        QString index;
    } cases[] = {
        {path("three.fasta"), path("three.fasta"), path("three.fasta.idx")},
        // A FASTA file named by its name, beside the description.
        {path("twoproteins.hdr"), path("three.fasta"), path("three.fasta.idx")},
        // A stored Windows folder that does not exist here: the file beside is taken.
        {path("missingcount.hdr"), path("three.fasta"), path("three.fasta.idx")},
        // A whole path, and an index named from the description's folder.
        {path("elsewhere/far.hdr"), path("three.fasta"), path("elsewhere/../three.fasta.idx")},
    };
    for (const auto& c : cases) {
        CIndexedDatabase db;
        ASSERT_TRUE(db.open(c.name).ok()) << c.name.toStdString();
        EXPECT_EQ(db.fastaPath(), c.fasta) << c.name.toStdString();
        EXPECT_EQ(db.indexPath(), c.index) << c.name.toStdString();
        EXPECT_TRUE(QFileInfo(db.fastaPath()).isFile()) << c.name.toStdString();
        db.close();
        EXPECT_EQ(db.fastaPath(), QString());
        EXPECT_EQ(db.indexPath(), QString());
    }
    // A database that did not open names no FASTA file to search.
    CIndexedDatabase db;
    EXPECT_FALSE(db.open(path("absent.hdr")).ok());
    EXPECT_EQ(db.fastaPath(), QString());
}

TEST_F(IndexedDatabaseTest, OpenFailuresAndTheirMessages) {
    dbtest::WriteFile(dir, "nofasta.hdr", "SORVEX_INDEXED_DATABASE - HEADER\nIndexName: x.idx\n");
    dbtest::WriteFile(dir, "gone.hdr",
                      "SORVEX_INDEXED_DATABASE - HEADER\nOrigDatabaseName: gone.fasta\n"
                      "IndexName: three.fasta.idx\n");
    dbtest::WriteFile(dir, "lonely.fasta", ">a\nK\n");
    const struct {
        QString name;
        const char* message;
    } cases[] = {
        {"", ""},  // nothing to open, nothing to tell
        {path("absent.hdr"), "Unable to open the indexed database"},
        {path("nofasta.hdr"), "Unable to access the indexed database parameters"},
        {path("lonely.fasta"), "Unable to access the database index"},
        {path("gone.hdr"), "Unable to open the fasta database"},
    };
    for (const auto& c : cases) {
        CIndexedDatabase db;
        const Status opened = db.open(c.name);
        EXPECT_FALSE(opened.ok()) << c.name.toStdString();
        EXPECT_EQ(opened.text, c.message) << c.name.toStdString();
        EXPECT_EQ(db.proteinCount(), 0);
    }
}

TEST_F(IndexedDatabaseTest, AnIndexThatDoesNotFitItsFastaIsNotFollowed) {
    // A stale index of a longer file points past the end of this one.
    dbtest::WriteFile(dir, "short.fasta", ">a\nK\n");
    QFile::copy(path("three.fasta.idx"), path("short.fasta.idx"));
    CIndexedDatabase db;
    ASSERT_TRUE(db.open(path("short.fasta")).ok());
    FastaEntry e;
    EXPECT_FALSE(db.readEntry(2, e));
    EXPECT_FALSE(db.readEntry(3, e));
}

TEST_F(IndexedDatabaseTest, HostileOffsetsAndLengthsAreRefused) {
    const qint64 fastaSize = QFileInfo(path("three.fasta")).size();
    const struct {
        std::int64_t offset;
        std::int32_t headerLength;
    } cases[] = {
        {INT64_MAX - 10, 100}, {INT64_MAX, INT32_MAX}, {-5, 10}, {INT64_MIN, 0}, {1, -1},
        {1, INT32_MAX},        {fastaSize + 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<FastaIndexRecord> records = dbtest::ReadIndex(path("three.fasta.idx"));
        ASSERT_EQ(records.size(), 4u);
        records[0].offset = c.offset;
        records[0].headerLength = c.headerLength;
        QByteArray bytes;
        for (const FastaIndexRecord& r : records)
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        dbtest::WriteFile(dir, "three.fasta.idx", bytes);
        CIndexedDatabase db;
        ASSERT_TRUE(db.open(path("three.fasta")).ok());
        FastaEntry e;
        EXPECT_FALSE(db.readEntry(1, e)) << c.offset << " " << c.headerLength;
        EXPECT_TRUE(db.readEntry(3, e)) << "other entries stay readable";
    }
}

TEST_F(IndexedDatabaseTest, BuildThenReadRoundTrip) {
    QByteArray bytes = "header line\n";
    for (int i = 1; i <= 300; ++i)
        bytes += ">entry" + QByteArray::number(i) + " [MASS=99]\r\n" +
                 QByteArray(i % 7, 'a' + char(i % 20)) + "\r\nKR" + (i == 300 ? "" : "\r\n");
    const QString fasta = dbtest::WriteFile(dir, "rt.fasta", bytes);
    CFastaIndexBuilder builder(false, SequenceMassTable::For(true), 64);
    ASSERT_EQ(builder.build(fasta, {}).entries, 300);
    CIndexedDatabase db;
    ASSERT_TRUE(db.open(fasta).ok());
    ASSERT_EQ(db.proteinCount(), 300);
    FastaEntry e;
    for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(db.readEntry(i, e)) << i;
        EXPECT_EQ(e.header, QStringLiteral("entry%1 ").arg(i));
        EXPECT_EQ(e.residues, std::string(std::size_t(i % 7), char('a' + i % 20)) + "KR") << i;
    }
}
