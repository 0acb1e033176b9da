// The library reads a run file through a buffer that checks the markup of each block before it
// gives it: the library gets the file's bytes as a file stream gives them, and a run whose markup
// is broken is refused at the same byte as a check of the whole file before reading finds.

#include "platform/rawfile/RunFileBuffer.h"
#include "platform/rawfile/RunFileMarkup.h"
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zar;

namespace {

QString Written(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

qint64 WholeFileFault(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return rawfile::FirstMarkupFault(buffer);
}

// What a stream gives when read as the library reads: a look at the head, the end and back,
// lines, single bytes and blocks, with its position asked all along.
std::vector<std::string> Readings(std::istream& in) {
    std::vector<std::string> seen;
    const auto position = [&in, &seen] {
        seen.push_back(std::to_string(in.tellg()));
        seen.back().insert(0, 1, '@');
    };
    char head[512];
    in.read(head, sizeof head);
    seen.emplace_back(head, static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(-40, std::ios::end);
    position();
    seen.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A step back over the start of a block.
    for (const int at : {1, 65535, 65536, 65537, 131072}) {
        in.clear();
        in.seekg(at);
        in.unget();
        const int c = in.get();
        in.unget();
        seen.push_back(std::to_string(c) + "," + std::to_string(in.get()) + "," +
                       std::to_string(in.tellg()));
    }
    in.clear();
    in.seekg(3);
    position();
    for (std::string line; std::getline(in, line);) {
        seen.push_back(line);
        position();
        const int c = in.get();
        if (c != std::char_traits<char>::eof()) seen.push_back(std::string(1, char(c)));
        char block[700];
        in.read(block, sizeof block);
        seen.emplace_back(block, static_cast<std::size_t>(in.gcount()));
        in.seekg(-5, std::ios::cur);
        position();
    }
    return seen;
}

TEST(RunFileBuffer, TheLibraryGetsTheFileAsAFileStreamGivesIt) {
    const QByteArray run = "<?xml version=\"1.0\"?>\n<mzML a=\"1\">\n";
    const QByteArray longLine = QByteArray(200000, 'x');
    const QByteArray longComment = "<!-- " + QByteArray(150000, '-') + "x -->";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", ""},
        {"no run", "BEGIN IONS\nTITLE=a\n100 1\nEND IONS\n"},
        {"a run", run + "<run>\n</run>\n</mzML>\n"},
        {"CRLF", run + "<run>\r\n<spectrum id=\"a\"/>\r\n</run>\r\n</mzML>\r\n"},
        {"no final newline", run + "<run/></mzML>"},
        {"very long line", run + "<run>" + longLine + "</run>\n" + longLine + "</mzML>"},
        {"a tag longer than a block", run + longComment + "\n<run/>\n</mzML>\n"},
        {"non-ASCII", run + "<run n=\"\xc3\xa9\xff\">\x80\x81\xfe</run></mzML>\n"},
        {"broken at the end", run + "<run>\n</run>\n</mzML"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = Written(dir, "run.mzML", c.bytes);
        std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
        rawfile::RunFileStream ours(QFile::encodeName(path).toStdString());
        const std::vector<std::string> expected = Readings(file);
        const std::vector<std::string> got = Readings(ours);
        if (WholeFileFault(c.bytes) < 0 || !c.bytes.contains("<mzML")) {
            EXPECT_EQ(got, expected) << c.what;
        } else {
            // Nothing from the broken tag on is given.
            for (const std::string& s : got) EXPECT_EQ(s.find("</mzML"), std::string::npos);
        }
        EXPECT_EQ(ours.buffer().finishCheck(),
                  c.bytes.contains("<mzML") ? WholeFileFault(c.bytes) : -1)
            << c.what;
    }
}

// A run large enough that the library's jump to its index at the end is checked on its own,
// with its markup broken in each part the library reads.
TEST(RunFileBuffer, ABrokenRunIsRefusedAtItsFirstFaultWhereverTheLibraryReads) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mzML");
    QString error;
    ASSERT_TRUE(WriteRunFile(
        good, 300,
        [](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = i * 0.01;
            for (int k = 0; k < 500; ++k) {
                s.mz.push_back(300.0 + k * 1.7 + i * 0.001);
                s.intensity.push_back(1000.0 + (k * 37 + i) % 101);
            }
            return s;
        },
        error))
        << error.toStdString();
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 3 << 20);  // the index lies far beyond what a catch-up reads
    VRawfile whole;
    ASSERT_TRUE(whole.open(good)) << whole.lastError().toStdString();
    ASSERT_EQ(whole.numSpectra(), 300);

    const qint64 middle = bytes.indexOf("value=\"", bytes.size() / 2) + 7;
    const qint64 index = bytes.lastIndexOf("<offset idRef=") + 8;
    const qint64 header = bytes.indexOf("=\"", 200);
    const qint64 lastSpectrum = bytes.lastIndexOf("</spectrum>") - 30;
    const struct {
        const char* what;
        std::vector<std::pair<qint64, QByteArray>> edits;  // at, replacing as many bytes
    } cases[] = {
        {"in the header", {{header, "= "}}},
        {"in a spectrum", {{middle, "<"}}},
        {"in the last spectrum", {{lastSpectrum, "<"}}},
        {"in the index", {{index, "= x"}}},
        {"in a spectrum and the index", {{middle, "<"}, {index, "= x"}}},
        {"a NUL byte", {{middle, QByteArray(1, '\0')}}},
        {"a comment left open in the header", {{header - 20, "<!--"}}},
        {"cut in the last tag", {{bytes.size() - 3, "<"}}},
    };
    for (const auto& c : cases) {
        QByteArray broken = bytes;
        for (const auto& [at, with] : c.edits) broken.replace(at, with.size(), with);
        const qint64 fault = WholeFileFault(broken);
        ASSERT_GE(fault, 0) << c.what;
        VRawfile raw;
        EXPECT_FALSE(raw.open(Written(dir, "broken.mzML", broken))) << c.what;
        EXPECT_TRUE(raw.lastError().endsWith(
            QStringLiteral("(mzML, mzXML or MGF): the markup is broken at byte %1.").arg(fault)))
            << c.what << ": " << raw.lastError().toStdString();
    }
}

}  // namespace

// A stop ends the check of the rest of a long file soon, before a fault at its end, and the
// check goes on from there when it is finished after all.
TEST(RunFileBuffer, AStoppedCheckEndsSoonAndGoesOnLater) {
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<mzML>\n<run>\n";
    const QByteArray line =
        "<spectrum id=\"a\" index=\"0\"><binary>AAAAAAAAAAAAAAAA</binary></spectrum>\n";
    while (bytes.size() < (qint64(1) << 25)) bytes += line;
    bytes += "</run>\n</mzML";
    QTemporaryDir dir;
    const QString path = Written(dir, "long.mzML", bytes);
    rawfile::RunFileStream stream(QFile::encodeName(path).toStdString());
    const std::atomic<bool> stop{true};
    EXPECT_EQ(stream.buffer().finishCheck(&stop), -1) << "stopped before the fault";
    EXPECT_EQ(stream.buffer().fault(), -1);
    EXPECT_EQ(stream.buffer().finishCheck(), WholeFileFault(bytes));
}

// A comment longer than many blocks is checked as it comes, not held and checked again with each
// block (which took time that grew with the square of its length, and memory for all of it): one
// left open runs to the end of the file, which is then cut short; a tag longer than any run's is
// a fault where it begins.
TEST(RunFileBuffer, ALongCommentIsCheckedAsItComes) {
    const QByteArray head = "<?xml version=\"1.0\"?>\n<mzML>\n<run>\n";
    const QByteArray tail = "</run>\n</mzML>\n";
    const QByteArray comment = "<!-- " + QByteArray(24 << 20, 'c') + " -->";
    const QByteArray tag = "<x a=\"" + QByteArray(17 << 20, 'v') + "\"/>";
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 fault;
        bool cutShort;
    } cases[] = {
        {"closed", head + comment + "\n" + tail, -1, false},
        {"left open", head + comment.left(comment.size() - 3) + tail,
         head.size() + comment.size() - 3 + tail.size(), true},
        {"a tag too long", head + tag + tail, head.size(), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(WholeFileFault(c.bytes), c.fault) << c.what;
        rawfile::RunFileStream stream(
            QFile::encodeName(Written(dir, "run.mzML", c.bytes)).toStdString());
        EXPECT_EQ(stream.buffer().finishCheck(), c.fault) << c.what;
        EXPECT_EQ(stream.buffer().cutShort(), c.cutShort) << c.what;
    }
}
