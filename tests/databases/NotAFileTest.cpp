// Every reader of a database that the user or the settings name refuses a FIFO at once: none
// waits in open() for a writer that never comes. Each reader is tried in a child process that
// is ended if it waits.

#include "databases/FastaPeptideScanner.h"
#include "databases/FastaReader.h"
#include "databases/FastaUtilities.h"
#include "databases/IndexedDatabase.h"

#include "platform/core/TextFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace zar;

TEST(NotAFile, TheDatabaseReadersRefuseAFifoAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("human.fasta");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An index whose database is the FIFO, and a FIFO as the index of a database.
    const QString fasta = dir.filePath("mouse.fasta");
    ASSERT_TRUE(WriteTextFileAtomically(fasta, ">one\nPEPTIDE\n"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fasta + ".idx").constData(), 0600), 0);
    ASSERT_TRUE(WriteTextFileAtomically(fifo + ".idx", QString()));
    const struct {
        const char* reader;
        std::function<bool()> refuses;
    } cases[] = {
        {"FASTA reader", [&] { return !CFastaReader().open(fifo); }},
        {"peptide scanner", [&] { return !CFastaPeptideScanner("PEPTIDE").open(fifo); }},
        {"indexed database",
         [&] { return CIndexedDatabase().open(fifo).text == "Unable to open the fasta database"; }},
        {"index of a database",
         [&] {
             return CIndexedDatabase().open(fasta).text == "Unable to access the database index";
         }},
        {"database check",
         [&] { return CheckProteinDatabase(fifo).text == "Problem opening database."; }},
        {"database appended to",
         [&] {
             AtomicTextWriter writer(dir.filePath("new.fasta"));
             return writer.open() && !CopyForAppend(fifo, writer);
         }},
    };
    for (const auto& c : cases) {
        const int result = zartest::RunInChildProcess([&] { return c.refuses() ? 0 : 1; });
        EXPECT_EQ(result, 0) << c.reader << (result == zartest::kChildHung ? ": it waited" : "");
    }
}
