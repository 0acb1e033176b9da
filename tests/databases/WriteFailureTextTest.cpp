// What the writers say when a file cannot be written whole (a full disk, a file too large):
// that writing failed, and why, in the system's words; never "open" for a write, nor "Unknown
// error".

#include "databases/FastaIndexBuilder.h"
#include "databases/FastaSelection.h"
#include "databases/FastaUtilities.h"
#include "databases/SequenceMasses.h"
#include "databases/WorkProgress.h"
#include "platform/core/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace zar;

namespace {

// Writes bytes into the temporary folder and returns the full path; the file is closed when f
// leaves scope.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Each entry is a header of about 17 bytes and a 90-residue line, so 3000 entries make roughly 325
// KB, far beyond the 12 KB limit the cases run under.
QByteArray Entries(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += ">sp|P" + QByteArray::number(i) + " protein\n" + QByteArray(90, 'K') + "\n";
    return bytes;
}

}  // namespace

TEST(WriteFailureText, SaysWhatFailedAndWhy) {
    QTemporaryDir dir;
    const QString fasta = WriteFile(dir, "big.fasta", Entries(3000));
    const QString target = dir.filePath("target.fasta");
    // Each case writes through one writer and returns the text the user would see; an empty text
    // means the write succeeded.
    const struct {
        const char* name;
        std::function<QString()> write;  // the text the user is given
    } cases[] = {
        {"a text written atomically",
         [&] {
             AtomicTextWriter w(target);
             w.open();
             // 2000 lines of 99 characters plus line ends come to about 200 KB, so commit must
             // fail once the limit is reached.
             for (int i = 0; i < 2000; ++i) w.writeLine(QString(99, QLatin1Char('A')));
             return w.commit() ? QString() : w.errorString();
         }},
        {"a text written without waiting for the disk",
         [&] {
             QString error;
             // 200,000 characters, well past the 12 KB allowed.
             WriteTextFileUnsynced(target, QString(200000, QLatin1Char('A')), &error);
             return error;
         }},
        {"the fasta index",
         [&] {
             return CFastaIndexBuilder(false, SequenceMassTable::For(true))
                 .build(fasta, {})
                 .status.text;
         }},
        {"selected entries",
         [&] {
             SelectRequest request;
             request.originalPath = fasta;
             request.targetPath = target;
             QString lines;
             WorkProgress progress;
             progress.onListLine = [&](const QString& line) { lines += line; };
             SelectDatabaseEntries(request, progress);
             // The listing is cut at "ERROR" so the checks below look at the error line rather
             // than the progress lines before it.
             return lines.mid(lines.indexOf(QLatin1String("ERROR")));
         }},
        {"an entry added to a database",
         [&] {
             AddEntryRequest request;
             request.databasePath = fasta;
             request.description = QStringLiteral("added");
             request.sequence = QStringLiteral("PEPTIDEK");
             // big.fasta is already larger than the 12 KB limit, so any entry added to it lies
             // past the limit.
             return AddDatabaseEntry(request).status.text;
         }},
    };
    for (const auto& c : cases) {
        // The child reports the text it was given through a file beside the test's.
        const QString told = dir.filePath("told.txt");
        // Removed before each case, so a report left by the previous case cannot pass for this
        // one.
        QFile::remove(told);
        // The child runs the write under the limit, then stores the user text in told.txt; it
        // returns 2 if that file cannot be opened, 3 on a short write and 0 otherwise, and only 0
        // lets the case be read.
        const int result = zartest::RunWithFileSizeLimit(12 * 1024, [&] {
            const QByteArray text = c.write().toUtf8();
            std::FILE* out = std::fopen(QFile::encodeName(told).constData(), "wb");
            if (!out) return 2;
            const bool written = std::fwrite(text.constData(), 1, text.size(), out) ==
                                 static_cast<std::size_t>(text.size());
            std::fclose(out);
            return written ? 0 : 3;
        });
        ASSERT_EQ(result, 0) << c.name;
        QFile f(told);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const QString text = QString::fromUtf8(f.readAll());
        // The text must say that writing failed and carry the system's own reason for a file past
        // the size limit.
        EXPECT_TRUE(text.contains(QLatin1String("Unable to write")))
            << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("File too large")))
            << c.name << ": " << text.toStdString();
        // "open" must not appear: the failure is in writing, not in opening the file.
        EXPECT_FALSE(text.contains(QLatin1String("open"))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("Unknown error")))
            << c.name << ": " << text.toStdString();
    }
}
