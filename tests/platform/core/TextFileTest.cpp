/*
 * Tests the text line reader, the single-line decoder and the atomic and unsynced file writers.
 * Reader results are checked against fixed cases and against a byte-by-byte reference reading of
 * random text, both in memory and from files that cross the reader's read chunks. Writer tests
 * check the bytes on disk, the permissions, and that no temporary file is left behind. A writer is
 * used by opening, writing and then committing, and a size limit stands in for a full disk so the
 * failure paths can be checked.
 */
#include "platform/core/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace zar;

namespace {

// The lines of the bytes as the reader is to give them, worked out the plain way.
QStringList ReferenceLines(const QByteArray& bytes) {
    QStringList lines;
    QByteArray line;
    bool pending = false;
    // Each gathered line is decoded as strict UTF-8, and the whole line falls back to Latin-1 if
    // any byte is invalid. For example, "caf" followed by the lone byte E9 becomes "café" through
    // Latin-1.
    const auto flush = [&] {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(line);
        lines << (utf8.hasError() ? QString::fromLatin1(line) : text);
        line.clear();
        pending = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            flush();
            // A CR followed by an LF is one line end, so "a\r\nb" gives {"a","b"} and not
            // {"a","","b"}. A lone CR still ends a line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    // pending is set only by bytes after the last line end. So "a\nb" keeps "b", while "a\n" adds
    // no empty line at the end.
    if (pending) flush();
    return lines;
}

// Random text of ASCII runs, UTF-8 letters, stray Latin-1 bytes and every kind of line end,
// so that line ends and non-ASCII bytes fall at every place of the reader's 16-byte steps.
QByteArray RandomText(std::mt19937& random, int pieces) {
    static const char* const kPieces[] = {
        "a", "bcdefghijklmnopqrstuvwxyz0123456789", "\xC3\xA9", "\xE9", "\n", "\r\n", "\r", " ",
        "\t"};
    // The range 0..8 covers all nine entries of kPieces.
    std::uniform_int_distribution<int> pick(0, 8);
    QByteArray bytes;
    for (int k = 0; k < pieces; ++k) bytes += kPieces[pick(random)];
    return bytes;
}

// maxLen is passed through to fromBytes. The file test expects that with the default 0, a line
// longer than a read chunk still comes back whole.
QStringList readAllOf(const QByteArray& bytes, qsizetype maxLen = 0) {
    TextLineReader r = TextLineReader::fromBytes(bytes, maxLen);
    return r.readAll();
}

}  // namespace

// The UTF-16 cases give their length explicitly because they contain NUL bytes, which would end a
// plain C string early. Each expected list shows that CR LF is one line end in UTF-16 too, and
// that a final line without an end is kept.
TEST(TextLineReader, LineEndsAndEncodings) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"no final end", "a\nb", {"a", "b"}},
        {"empty lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"empty file", "", {}},
        {"UTF-8 BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\n",
         {QStringLiteral("caf\u00e9")}},
        {"UTF-8", "\xCE\xB1-helix\n", {QStringLiteral("\u03b1-helix")}},
        {"Latin-1", "caf\xE9\r\n", {QStringLiteral("caf\u00e9")}},
        {"UTF-16LE",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0\xE9\0",
                    10),
         {"a", QStringLiteral("\u00e9")}},
        {"UTF-16BE", QByteArray("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}},
    };
    // The case name is added to the failure message, so a failing entry can be identified in the
    // table.
    for (const Case& c : cases) EXPECT_EQ(readAllOf(c.bytes), c.lines) << c.name;
}

TEST(TextLineReader, AgreesWithThePlainReadingOnRandomText) {
    // The fixed seed makes every run identical, and round % 60 gives texts of 0 to 59 pieces,
    // including empty text. A failure prints the bytes in hex.
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        const QByteArray bytes = RandomText(random, round % 60);
        EXPECT_EQ(readAllOf(bytes), ReferenceLines(bytes)) << bytes.toHex().constData();
    }
}

TEST(TextLineReader, DecodesEachLineByItsOwnBytes) {
    // A UTF-8 line after a Latin-1 one, each past the first 16 bytes, and back to ASCII.
    const QByteArray bytes =
        "0123456789abcdefghij caf\xE9\n"
        "0123456789abcdefghij caf\xC3\xA9\n"
        "0123456789abcdefghij cafe\n";
    const QStringList lines = readAllOf(bytes);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("0123456789abcdefghij caf\u00e9"));
    EXPECT_EQ(lines[1], QStringLiteral("0123456789abcdefghij caf\u00e9"));
    EXPECT_EQ(lines[2], QStringLiteral("0123456789abcdefghij cafe"));
    // The first 25 bytes are the first line without its "\n": 20 ASCII characters, a space, "caf"
    // and the single Latin-1 byte.
    EXPECT_EQ(DecodeLine(bytes.constData(), 25), QStringLiteral("0123456789abcdefghij caf\u00e9"));
}

TEST(TextLineReader, DecodeLineAgreesWithTheStandardDecoder) {
    // Valid and invalid UTF-8 of every length: cut, overlong, surrogate, beyond U+10FFFF.
    const QByteArray cases[] = {
        "plain",
        "\xC3\xA9t\xC3\xA9",
        "\xE2\x82\xAC 5",
        "\xF0\x9F\x98\x80!",
        "\xEF\xBB\xBF"
        "bom",
        "\xEF\xBF\xBE",
        "cut \xC3",
        "cut \xE2\x82",
        "\xC0\xAF",
        "\xE0\x80\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\x80 stray",
        "caf\xE9 au lait",
        "\xFF\xFE",
    };
    for (const QByteArray& bytes : cases) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The expected value is built the same way as in ReferenceLines: strict UTF-8 first, then
        // Latin-1 for the whole input if any error is found.
        QString expected = utf8(bytes);
        if (utf8.hasError()) expected = QString::fromLatin1(bytes);
        EXPECT_EQ(DecodeLine(bytes.constData(), bytes.size()), expected)
            << bytes.toHex().constData();
    }
}

// This checks that reading the next line into the same QString does not change a copy the caller
// took of the previous line.
TEST(TextLineReader, LineKeptByTheCallerIsNotOverwritten) {
    TextLineReader r = TextLineReader::fromBytes("first line\nsecond\n");
    QString line;
    ASSERT_TRUE(r.readLine(line));
    const QString kept = line;
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(kept, QStringLiteral("first line"));
    EXPECT_EQ(line, QStringLiteral("second"));
}

TEST(TextLineReader, FileAgreesWithTheSameBytesInMemory) {
    // Lines that cross the reader's chunks, a UTF-8 letter split between two chunks, and a CR
    // that ends one chunk followed by a letter.
    QTemporaryDir dir;
    std::mt19937 random(7);
    // 150000 random pieces; the assertion below makes sure there are at least two full chunks plus
    // one byte.
    QByteArray bytes = RandomText(random, 150000);
    ASSERT_GT(bytes.size(), 2 * TextLineReader::kReadChunk + 1);
    const qsizetype chunk = TextLineReader::kReadChunk;
    // This places the first byte of a two-byte letter at offset chunk-1, the last byte of the
    // first chunk, and the second byte at offset chunk, the first byte of the next chunk.
    bytes.replace(chunk - 1, 2, "\xC3\xA9");
    // The CR is the last byte of the second chunk and the next chunk starts with 'x'. The reader
    // must end the line there without a following LF and keep the 'x'.
    bytes.replace(2 * chunk - 1, 2, "\rx");
    // The text ends with a line longer than a whole chunk and with no line end.
    bytes += QByteArray(chunk + 100, 'y');
    const QString path = dir.filePath(QStringLiteral("random.txt"));
    zartest::WriteBytes(path, bytes);
    TextLineReader fromFile(path);
    const QStringList lines = fromFile.readAll();
    EXPECT_EQ(lines, ReferenceLines(bytes));
    EXPECT_EQ(lines, readAllOf(bytes));
    EXPECT_EQ(fromFile.bytesRead(), bytes.size());
    // lineNumber equals the number of lines because no line is cut when the maximum length is 0.
    EXPECT_EQ(fromFile.lineNumber(), lines.size());
}

TEST(TextLineReader, MaximumLengthCountsCharactersNotBytes) {
    // Ten letters in twenty bytes fit a maximum of ten; eleven come as ten and one.
    const QByteArray ten = QByteArray("\xC3\xA9").repeated(10);
    // With a maximum of 10, the first line of ten letters fits. The second line has eleven
    // characters, so it comes as ten (flagged as cut) and then "x". After four successful reads,
    // lineNumber is 3, because the two pieces count as one source line.
    TextLineReader r = TextLineReader::fromBytes(ten + "\n" + ten + "x\nend", 10);
    QString s;
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, QString(10, QChar(0xE9)));
    EXPECT_FALSE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, QString(10, QChar(0xE9)));
    EXPECT_TRUE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, QStringLiteral("x"));
    EXPECT_FALSE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, QStringLiteral("end"));
    EXPECT_FALSE(r.readLine(s));
    EXPECT_EQ(r.lineNumber(), 3);
}

TEST(TextLineReader, LongLineComesInPiecesWithNothingLost) {
    const QByteArray line(250, 'x');
    // 250 characters with a maximum of 100 come as pieces of 100, 100 and 50. Only the last piece
    // is not flagged as cut.
    TextLineReader r = TextLineReader::fromBytes(line + "\nshort\n", 100);
    QString s;
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s.size(), 100);
    EXPECT_TRUE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s.size(), 100);
    EXPECT_TRUE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s.size(), 50);
    EXPECT_FALSE(r.lastLineWasCut());
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, QStringLiteral("short"));
    EXPECT_FALSE(r.readLine(s));
}

TEST(TextLineReader, CrLfSplitAcrossReadChunksIsOneLineEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    // The first line ends exactly where the reader's first chunk ends, between CR and LF.
    QByteArray bytes(TextLineReader::kReadChunk - 1, 'a');
    bytes += "\r\nsecond\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TextLineReader r(path);
    const QStringList lines = r.readAll();
    // Two lines and not three: the split CR LF must not produce an empty line between them.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), TextLineReader::kReadChunk - 1);
    EXPECT_EQ(lines[1], QStringLiteral("second"));
    // bytesRead counts every byte, line ends included.
    EXPECT_EQ(r.bytesRead(), bytes.size());
}

TEST(TextLineReader, ManyLinesFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.txt"));
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i) bytes += QByteArray::number(i) + "\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList lines;
    // ReadTextLines fills the list and reports success. The lines are "0" to "19999", so the last
    // one is "19999".
    ASSERT_TRUE(ReadTextLines(path, lines));
    ASSERT_EQ(lines.size(), 20000);
    EXPECT_EQ(lines.last(), QStringLiteral("19999"));
}

TEST(TextLineReader, MissingFileSaysWhy) {
    TextLineReader r(QStringLiteral("/nonexistent/folder/file.out"));
    EXPECT_FALSE(r.isOpen());
    // The error text must name the path. After a failed open, readLine returns false, and
    // ReadTextLines reports through the optional error argument.
    EXPECT_TRUE(r.errorString().contains(QStringLiteral("/nonexistent/folder/file.out")));
    QString s;
    EXPECT_FALSE(r.readLine(s));
    QStringList lines;
    QString error;
    EXPECT_FALSE(ReadTextLines(QStringLiteral("/nonexistent/x"), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(AtomicTextWriter, WritesAndReplaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sorvex.params"));
    ASSERT_TRUE(WriteTextFileAtomically(path, QStringLiteral("old\n")));
    // In CRLF mode, writeLine ends the line with CR LF, and each "\n" inside write() becomes CR
    // LF, as the expected bytes show.
    AtomicTextWriter w(path, AtomicTextWriter::LineEnd::CRLF);
    ASSERT_TRUE(w.open());
    w.writeLine(QStringLiteral("[SORVEX]"));
    w.write(QStringLiteral("a = 1\nb = 2\n"));
    // Only commit replaces the old content. A single file left in the directory shows that the
    // temporary file was renamed or removed.
    ASSERT_TRUE(w.commit());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[SORVEX]\r\na = 1\r\nb = 2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

TEST(AtomicTextWriter, AbandonedWriteLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    ASSERT_TRUE(WriteTextFileAtomically(path, QStringLiteral("precious\n")));
    {
        AtomicTextWriter w(path);
        ASSERT_TRUE(w.open());
        // The partial text must never reach the target, and the file count shows that the
        // temporary file is removed too.
        w.write(QStringLiteral("half a fi"));
        // destroyed without commit, as when an error stops the writer
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicTextWriter, UnsyncedWriteReplacesWholeAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.0001.0001.1.out"));
    ASSERT_TRUE(WriteTextFileUnsynced(path, QStringLiteral("old\n")));
    ASSERT_TRUE(WriteTextFileUnsynced(path, QStringLiteral("new \u00e9\n")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is written as UTF-8, so é becomes the two bytes C3 A9.
    EXPECT_EQ(f.readAll(), QByteArray("new \xc3\xa9\n"));
    EXPECT_TRUE(f.permissions() & QFileDevice::ReadOther);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
    QString error;
    EXPECT_FALSE(WriteTextFileUnsynced(QStringLiteral("/nonexistent/folder/x.txt"),
                                       QStringLiteral("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/folder/x.txt")));
}

// A file written where none was appears whole under its name, with the rights of a file
// written the ordinary way, for every size; a full disk leaves no file at all.
TEST(AtomicTextWriter, UnsyncedWriteOfANewFileIsWholeOrAbsent) {
    QTemporaryDir dir;
    // The cases cover empty content, content with and without a final newline, non-ASCII bytes,
    // and a large case of 3 MiB plus 7 bytes.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"one line", QByteArray("1880.9242 3\n")},
        {"no final newline", QByteArray("1880.9242 3\r\n192.0677 3.52806")},
        {"non-ASCII", QByteArray("caf\xc3\xa9\n")},
        {"large", QByteArray(3 * 1024 * 1024 + 7, 'x')},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".dta"));
        ASSERT_TRUE(WriteFileUnsynced(path, bytes)) << name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(f.readAll(), bytes) << name;
        // Only the permission bits listed are compared. The file must be owner read-write, group
        // and others read-only, with no write for group or others.
        EXPECT_EQ(f.permissions() &
                      (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther)
            << name;
    }
    // Each case must leave exactly one file, so there are five files and no temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), std::size(cases));

    const QString cut = dir.filePath(QStringLiteral("cut.out"));
    // 64 KiB cannot fit under a 12 KiB size limit, so the write must fail. The lambda returns 0
    // only when the write failed and the error names the target path.
    const int result = zartest::RunWithFileSizeLimit(12 * 1024, [&] {
        QString error;
        const bool written = WriteFileUnsynced(cut, QByteArray(64 * 1024, 'y'), &error);
        return !written && error.contains(cut) ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    // A failed write of a new file must leave nothing under the target name.
    EXPECT_FALSE(QFile::exists(cut));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), std::size(cases))
        << "no temporary file is left";
}

TEST(AtomicTextWriter, UnwritableTargetFailsWithAReason) {
    QString error;
    EXPECT_FALSE(WriteTextFileAtomically(QStringLiteral("/nonexistent/folder/x.txt"),
                                         QStringLiteral("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/folder/x.txt")));
}

// A full disk: the last buffered block cannot be written. The save must fail and the old file
// must stay, whatever the size of the text compared with the writer's buffers.
TEST(AtomicTextWriter, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sel.fasta"));
    ASSERT_TRUE(WriteTextFileAtomically(path, QStringLiteral("precious\n")));
    // Each line is 99 letters plus its line end, so at least 100 bytes. 150 lines is just over the
    // 12 KiB (12288 bytes) limit, and 1000 lines is far over it.
    const QString line(99, QLatin1Char('A'));
    for (const int lines : {150, 1000}) {
        const int result = zartest::RunWithFileSizeLimit(12 * 1024, [&] {
            AtomicTextWriter w(path);
            if (!w.open()) return 2;
            for (int i = 0; i < lines; ++i) w.writeLine(line);
            const bool committed = w.commit();
            // The lambda returns 2 if open fails, and 1 if the commit succeeds or its error does
            // not name the path.
            return !committed && w.errorString().contains(path) ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << lines << " lines";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The old content is only 9 bytes, so taking the first 40 bytes still compares all of it
        // while keeping a failure message short.
        EXPECT_EQ(f.readAll().left(40).toStdString(), "precious\n") << lines << " lines";
        // QDir::Hidden also counts files whose names start with a dot, so a hidden temporary file
        // left behind would be caught.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file is left";
    }
}
