// Names given by a user or a settings file are opened only when they are regular files: a FIFO,
// socket, device or folder is refused with a sentence that says what it is, and nothing waits.

#include "platform/core/RegularFile.h"
#include "platform/core/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zar;

namespace {

// Everything that may stand where a file belongs, made in one folder.
class RegularFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile write(text);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly));
        write.write("one\ntwo\n");
        write.close();
        QFile(empty).open(QIODevice::WriteOnly);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(fifo, dir.path() + "/link-to-fifo"));
        ASSERT_TRUE(QFile::link(text, dir.path() + "/link-to-text"));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socket);
        ASSERT_LT(static_cast<size_t>(name.size()), sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
    }

    QTemporaryDir dir;
    const QString text = dir.path() + "/text.txt";
    const QString empty = dir.path() + "/empty.txt";
    const QString fifo = dir.path() + "/fifo";
    const QString socket = dir.path() + "/socket";
    int socket_ = -1;
};

}  // namespace

TEST_F(RegularFileTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
    const struct {
        QString path;
        bool regular;
        QByteArray bytes;
    } cases[] = {
        {text, true, "one\ntwo\n"},
        {empty, true, ""},
        {dir.path() + "/link-to-text", true, "one\ntwo\n"},
        {fifo, false, ""},
        {dir.path() + "/link-to-fifo", false, ""},
        {socket, false, ""},
        {"/dev/zero", false, ""},
        {dir.path(), false, ""},
        {dir.path() + "/missing", false, ""},
        {QString(), false, ""},
    };
    for (const auto& c : cases) {
        QFile file(c.path);
        EXPECT_EQ(OpenRegularFile(file), c.regular) << qPrintable(c.path);
        if (c.regular) {
            EXPECT_EQ(file.readAll(), c.bytes) << qPrintable(c.path);
        }
        QByteArray bytes = "left from before";
        EXPECT_EQ(ReadRegularFile(c.path, bytes, 1 << 20), c.regular) << qPrintable(c.path);
        EXPECT_EQ(bytes, c.bytes) << qPrintable(c.path);
    }
    // A file larger than the caller allows is refused whole.
    QByteArray bytes;
    EXPECT_FALSE(ReadRegularFile(text, bytes, 7));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(ReadRegularFile(text, bytes, 8));
    EXPECT_EQ(bytes, "one\ntwo\n");
}

// What stands in a file's place is named; a file, or nothing at all, is left to the open.
TEST_F(RegularFileTest, TheReasonSaysWhatStandsWhereAFileBelongs) {
    const struct {
        QString path;
        QString reason;
        QString why;  // of a failed open, after the path
    } cases[] = {
        {text, "", ""},
        {dir.path() + "/link-to-text", "", ""},
        {dir.path() + "/missing", "", "No such file or directory"},
        {fifo, "\"" + fifo + "\" is a named pipe (FIFO), not a file.",
         "it is a named pipe (FIFO), not a file"},
        {dir.path() + "/link-to-fifo",
         "\"" + dir.path() + "/link-to-fifo\" is a named pipe (FIFO), not a file.",
         "it is a named pipe (FIFO), not a file"},
        {socket, "\"" + socket + "\" is a socket, not a file.", "it is a socket, not a file"},
        {"/dev/null", "\"/dev/null\" is a device, not a file.", "it is a device, not a file"},
        {dir.path(), "\"" + dir.path() + "\" is a folder, not a file.",
         "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotRegularFileReason(c.path), c.reason) << qPrintable(c.path);
        QFile file(c.path);
        QString why;
        EXPECT_EQ(OpenRegularFile(file, QIODevice::ReadOnly, &why), c.why.isEmpty());
        EXPECT_EQ(why, c.why) << qPrintable(c.path);
        QByteArray bytes;
        QString readWhy;
        EXPECT_EQ(ReadRegularFile(c.path, bytes, 1 << 20, &readWhy), c.why.isEmpty());
        EXPECT_EQ(readWhy, c.why) << qPrintable(c.path);
    }
    QByteArray bytes;
    QString why;
    EXPECT_FALSE(ReadRegularFile(text, bytes, 7, &why));
    EXPECT_EQ(why, "it holds more than 7 bytes");
}

// The line reader, and everything built on it, refuses a FIFO at once instead of waiting in
// open() for a writer that never comes.
TEST_F(RegularFileTest, TheLineReaderNeverWaitsForAWriter) {
    const int result = zartest::RunInChildProcess([&] {
        TextLineReader reader;
        if (reader.open(fifo)) return 1;
        if (!reader.errorString().contains("is a named pipe (FIFO), not a file")) return 2;
        QStringList lines;
        QString error;
        if (ReadTextLines(fifo, lines, &error) || !error.contains(fifo)) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0) << (result == zartest::kChildHung ? "it waited" : "");
}

// A name that gives no file says what stands there, in its own words: a missing file is not
// mistaken for a loop of links or for a file whose name is not UTF-8 text, nor either of those
// for a missing file.
TEST_F(RegularFileTest, AnUnreadableNameSaysWhatStandsThere) {
    const QString loopA = dir.path() + "/loop-a";
    const QString loopB = dir.path() + "/loop-b";
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QString dangling = dir.path() + "/dangling";
    ASSERT_TRUE(QFile::link(dir.path() + "/gone.mzML", dangling));
    // A file whose name holds a byte that is not UTF-8, as a name given as text reaches it.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/run\xe9.mgf";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString notUtf8 = QFile::decodeName(latin1);
    ASSERT_TRUE(notUtf8.contains(QChar::ReplacementCharacter));
    const QString missingNotUtf8 = QFile::decodeName(QFile::encodeName(dir.path()) + "/no\xe9.mgf");
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {text, ""},
        {dir.path() + "/link-to-text", ""},
        {"", "No file name was given."},
        {dir.path() + "/missing", "The file \"" + dir.path() + "/missing\" does not exist."},
        {missingNotUtf8, "The file \"" + missingNotUtf8 + "\" does not exist."},
        {loopA, "\"" + loopA + "\" is a symbolic link that leads round in a loop, to no file."},
        {dangling, "\"" + dangling + "\" is a symbolic link to \"" + dir.path() +
                       "/gone.mzML\", which does not exist."},
        {notUtf8, "The name of the file \"" + notUtf8 + "\" is not UTF-8 text (\uFFFD stands " +
                      "where it is not), and a name given as text cannot reach it: rename the " +
                      "file."},
        {text + "/run.mzML", "The file \"" + text +
                                 "/run.mzML\" does not exist: a part of its path is a file, "
                                 "not a folder."},
        {fifo, "\"" + fifo + "\" is a named pipe (FIFO), not a file."},
        {dir.path() + "/link-to-fifo",
         "\"" + dir.path() + "/link-to-fifo\" is a named pipe (FIFO), not a file."},
        {socket, "\"" + socket + "\" is a socket, not a file."},
        {"/dev/null", "\"/dev/null\" is a device, not a file."},
        {dir.path(), "\"" + dir.path() + "\" is a folder, not a file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnreadableFileReason(c.path), c.reason) << qPrintable(c.path);
    // Nor can the temporary folder's clean-up reach it by name.
    ::unlink(latin1.constData());
}

// A file the process may not read is said so. Root may read any file: there it is asked by
// another user, in a child that is that user.
TEST_F(RegularFileTest, AFileThisProcessMayNotReadIsSaidSo) {
    ASSERT_TRUE(QFile::setPermissions(text, QFileDevice::WriteOwner));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(text).constData(), 65534, 65534), 0);
    }
    const int said = zartest::RunInChildProcess([&] {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 1;
        return UnreadableFileReason(text) ==
                       "The file \"" + text + "\" cannot be read: Permission denied."
                   ? 0
                   : 2;
    });
    EXPECT_EQ(said, 0);
}
