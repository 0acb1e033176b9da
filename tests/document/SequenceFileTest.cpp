// Sequence files: the residues of every line, never a line end, a blank or a FASTA header; a
// file that holds anything else is refused by name.

#include "document/SequenceFile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zar;

namespace {

// Writes the bytes to s.pep and returns an empty path if the file cannot be opened or is written
// short, so callers assert on that before reading. Each case has its own QTemporaryDir, so the
// same name never clashes.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("s.pep"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

}  // namespace

TEST(SequenceFile, TheResiduesOfEveryLine) {
    // Each case pairs file bytes with the residues expected, in capitals. The UTF-16 case passes
    // its length, 10, because its embedded NUL bytes would otherwise end the byte array after
    // "\xFF\xFE" "M". The long-header case has lines of 200000 and 70000 bytes, and its second
    // header's digits must not cause a refusal.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* sequence;
    } cases[] = {
        {"one line with its end", "MKWVTFISLL\n", "MKWVTFISLL"},
        {"one line without an end", "MKWVTFISLL", "MKWVTFISLL"},
        {"a DOS line end", "MKWVTFISLL\r\n", "MKWVTFISLL"},
        {"wrapped over lines", "MKWVT\nFISLL\r\nLLFSS\n\n", "MKWVTFISLLLLFSS"},
        {"blanks and tabs inside", "  MKW VT\tFIS LL \n", "MKWVTFISLL"},
        {"UTF-16 with its mark",
         QByteArray("\xFF\xFE"
                    "M\0K\0\n\0W\0",
                    10),
         "MKW"},
        {"a FASTA entry", ">P02769|ALBU_BOVIN Serum albumin\nMKWVT\nFISLL\n", "MKWVTFISLL"},
        {"a FASTA entry ended by its stop", ">p\nMKWV\nTF*\r\n\n", "MKWVTF"},
        {"a stop before the next entry", ">p\nMKWV *\n>q\nAAA*\n", "MKWV"},
        {"the first of several FASTA entries",
         ">P02769|ALBU_BOVIN Serum albumin\nMKWVT\nFISLL\n>P68082|MYG_HORSE\nMGLSDGEWQQ\n",
         "MKWVTFISLL"},
        {"blank lines before the header", "\n  >sp|P1|X\r\nPEP\r\n", "PEP"},
        {"a header after a plain sequence ends it", "PEPTIDE\n>next\nKKKK\n", "PEPTIDE"},
        {"lower case, taken in capitals as the editor takes it", "mkwvt\nFisLL\n", "MKWVTFISLL"},
        {"letters that weigh nothing are still residues", "PEPJUBOXZ", "PEPJUBOXZ"},
        {"a header longer than a piece",
         ">" + QByteArray(200000, 'h') + "\nPEPTIDE\n>next " + QByteArray(70000, '1') + "\nKK\n",
         "PEPTIDE"},
    };
    // The sequence starts as "before", so a read that appended to it or left it alone would fail
    // the comparison.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, c.bytes);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        QString sequence = QStringLiteral("before");
        ASSERT_TRUE(ReadSequenceFile(path, sequence).ok()) << c.name;
        EXPECT_EQ(sequence, QString::fromLatin1(c.sequence)) << c.name;
    }
}

TEST(SequenceFile, ALongSequenceIsReadWhole) {
    QByteArray residues;
    // This cycles the 20 letters: k = 0 gives 'A', k = 19 gives 'Y' and k = 20 gives 'A' again,
    // making one 100000-letter line that must come back whole.
    for (int k = 0; k < 100000; ++k) residues += "ACDEFGHIKLMNPQRSTVWY"[k % 20];
    QTemporaryDir dir;
    const QString path = WriteFile(dir, residues + "\n");
    QString sequence;
    ASSERT_TRUE(ReadSequenceFile(path, sequence).ok());
    EXPECT_EQ(sequence.size(), 100000);
    EXPECT_EQ(sequence, QString::fromLatin1(residues));
}

TEST(SequenceFile, AMissingFileLeavesTheSequence) {
    QTemporaryDir dir;
    QString sequence = QStringLiteral("KEPT");
    const QString absent = dir.filePath(QStringLiteral("absent.pep"));
    const Status missing = ReadSequenceFile(absent, sequence);
    EXPECT_FALSE(missing.ok());
    // Only the start of the message is fixed, which is the opening text, a line end and the path;
    // more may follow.
    EXPECT_TRUE(
        missing.text.startsWith(QStringLiteral("Unable to open the sequence file\n") + absent))
        << missing.text.toStdString();
    // An empty path is refused too. The check below shows that neither failed call touched the
    // sequence.
    EXPECT_FALSE(ReadSequenceFile(QString(), sequence).ok());
    EXPECT_EQ(sequence, QStringLiteral("KEPT"));
}

// A file that is no sequence (a parameter file, a run, a list with numbers) is refused by name,
// with the first character that is no residue and its line; the sequence stays as it was.
TEST(SequenceFile, AFileWhoseSequenceHoldsOtherCharactersIsRefusedByName) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* told;  // what follows the file's name
    } cases[] = {
        {"a parameter file", "[Sorvex]\ndatabase_name = /db/x.fasta\n",
         "line 1 holds \"[\", which is no residue letter."},
        {"a run", "<?xml version=\"1.0\"?>\n<mzML>\n",
         "line 1 holds \"<\", which is no residue letter."},
        {"numbered lines", "PEPTIDE\n1 MKWVT\n", "line 2 holds \"1\", which is no residue letter."},
        {"residues after a stop", ">p\nMKWV*\nTF\n",
         "line 2 holds \"*\", which is no residue letter."},
        // Nothing to read would put an empty sequence in place of the one there is.
        {"an empty file", "", "it is empty."},
        {"only line ends", "\n\r\n\n", "it holds no residue letters."},
        {"a header alone", ">P02769|ALBU_BOVIN\n", "it holds no residue letters."},
        {"a stop alone", ">p\n*\n", "it holds no residue letters."},
        {"a control character", QByteArray("PEP\x01TIDE"),
         "line 1 holds the character U+0001, which is no residue letter."},
        {"a letter outside A-Z", "PEP\xc3\x9f",
         "line 1 holds \"\xc3\x9f\", which is no residue letter."},
    };
    // The kind must be Error, not merely not ok, and the preset "KEPT" must survive every refusal.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, c.bytes);
        QString sequence = QStringLiteral("KEPT");
        const Status status = ReadSequenceFile(path, sequence);
        EXPECT_EQ(status.kind, StatusKind::Error) << c.name;
        EXPECT_EQ(status.text, QStringLiteral("The file\n") + path +
                                   QStringLiteral("\nholds no sequence: ") +
                                   QString::fromUtf8(c.told) +
                                   QStringLiteral("\nA sequence file holds residue letters (A-Z), "
                                                  "or one FASTA entry."))
            << c.name;
        EXPECT_EQ(sequence, QStringLiteral("KEPT")) << c.name;
    }
}

TEST(SequenceFile, ResiduesOfAText) {
    // Blanks, CR and LF are dropped from text already in memory, and empty text gives an empty
    // result.
    EXPECT_EQ(SequenceResidues(u"PEP TIDE\r\n"), QStringLiteral("PEPTIDE"));
    EXPECT_EQ(SequenceResidues(u""), QString());
}

// A FIFO named as a sequence file is refused at once, not waited for.
TEST(SequenceFile, AFifoIsRefusedNotWaitedFor) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("myoglobin.pep"));
    // Opening a FIFO for reading blocks until a writer appears. The read therefore runs in a child
    // process, which reports kChildHung if it does not finish.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int result = zartest::RunInChildProcess([&] {
        QString sequence = QStringLiteral("KEPT");
        // The child exits 0 only when the read is refused and the sequence is still "KEPT"; any
        // other outcome gives 1.
        return !ReadSequenceFile(fifo, sequence).ok() && sequence == QStringLiteral("KEPT") ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << (result == zartest::kChildHung ? "it waited" : "");
}
