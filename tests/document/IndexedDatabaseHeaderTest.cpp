/*
 * Checks the reader of an indexed database header: a text file whose first line is the magic line,
 * followed by "Key: value" lines giving the original database name, the index name and the protein
 * count. Write puts the given bytes into a temporary folder, and Read reduces the returned Status
 * to plain success. The cases cover a described sample file, a file without the magic line, an
 * overlong line, and paths that cannot be opened. For the last group the Status text must explain
 * the reason, and nothing may reach stderr.
 */
#include "document/IndexedDatabaseHeader.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zar;

namespace {

// On a failed open the path comes back empty, and reading an empty path is itself a failure, so a
// failed write shows up in the read that follows.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(bytes);
    return path;
}

bool Read(const QString& path, IndexedDatabaseHeader& header) {
    return ReadIndexedDatabaseHeader(path, header).ok();
}

// The search settings of the same file are checked with the search set-up.
TEST(IndexedDatabaseHeader, ReadsTheDescribedFiles) {
    IndexedDatabaseHeader h;
    ASSERT_TRUE(Read(zartest::DataPath("search/indexed.fasta.hdr"), h));
    EXPECT_TRUE(h.hasMagic);
    EXPECT_EQ(h.origDatabaseName, "/data/db/human.fasta");
    EXPECT_EQ(h.indexName, "human.fasta.idx");
    EXPECT_EQ(h.numberOfProteins, 2000);
}

// The first line is used up as the magic line whatever it holds, so its key is lost; hasMagic
// stays false because the line is not the expected text.
TEST(IndexedDatabaseHeader, TheFirstLineIsNeverAKeyLine) {
    QTemporaryDir dir;
    IndexedDatabaseHeader h;
    ASSERT_TRUE(
        Read(Write(dir, "plain.hdr", "OrigDatabaseName: a.fasta\nIndexName: a.fasta.idx\n"), h));
    EXPECT_FALSE(h.hasMagic);
    EXPECT_EQ(h.origDatabaseName, "");
    EXPECT_EQ(h.indexName, "a.fasta.idx");
}

// "Comment: " is 9 characters, so the 'x' run fills exactly kMaxHdrLineLength characters before
// "IndexName:"; that remainder must not be taken as a key line of its own.
TEST(IndexedDatabaseHeader, TheRestOfAnOverlongLineIsNoKeyLine) {
    QTemporaryDir dir;
    const QByteArray longLine =
        "Comment: " + QByteArray(kMaxHdrLineLength - 9, 'x') + "IndexName: wrong.idx\n";
    IndexedDatabaseHeader h;
    ASSERT_TRUE(
        Read(Write(dir, "long.hdr",
                   "SORVEX_INDEXED_DATABASE - HEADER\n" + longLine + "NumberOfProteins: -4\n"),
             h));
    EXPECT_EQ(h.indexName, "");
    // The negative protein count is not taken, and numberOfProteins stays 0.
    EXPECT_EQ(h.numberOfProteins, 0);
}

// A file that cannot be read is a failure whose text names the path and what stands there
// instead; the reader itself writes nothing (the window shows or keeps the text).
TEST(IndexedDatabaseHeader, AFileThatCannotBeOpenedIsAFailureThatSaysWhy) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.hdr");
    // Opening a named pipe for reading waits for a writer, so the reader has to turn the path down
    // by what kind of file it is.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The file is one byte over 64 MiB, just past the limit named in the expected text.
    const QString large = Write(dir, "large.hdr", QByteArray((qint64{64} << 20) + 1, 'x'));
    const struct {
        QString path;
        QString told;
    } cases[] = {
        {dir.path(), "Database file " + dir.path() + " not open: it is a folder, not a file."},
        {fifo, "Database file " + fifo + " not open: it is a named pipe (FIFO), not a file."},
        {"/nonexistent/x.fasta.hdr",
         "Database file /nonexistent/x.fasta.hdr not open: No such file or directory."},
        {large, "Database file " + large + " not open: it holds more than 67108864 bytes."},
        {QString(), "Database file  not open: no file name was given."},
    };
    for (const auto& c : cases) {
        IndexedDatabaseHeader h;
        ::testing::internal::CaptureStderr();
        const Status read = ReadIndexedDatabaseHeader(c.path, h);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.text, c.told);
    }
}

}  // namespace
