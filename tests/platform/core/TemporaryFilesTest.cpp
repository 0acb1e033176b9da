// The program's temporary files: in a folder of the user's alone, owner-only, and removed at the
// next start when a killed program left them, unless a running program still holds them.

#include "platform/core/TemporaryFiles.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

using zartest::ScopedTempFolder;

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// A file made owner-only, as the program makes its temporary files.
void MakeFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        << path.toStdString();
    f.write("table");
}

}  // namespace

TEST(TemporaryFilesTest, TheUsersOwnFolderIsHisAlone) {
    ScopedTempFolder temp;
    const QString expected = temp.path() + QStringLiteral("/zarvik-%1").arg(::geteuid());
    EXPECT_EQ(PrivateTempFolder(), expected);
    EXPECT_EQ(ModeOf(expected), 0700u);
    // Opened to others since: closed again.
    ::chmod(QFile::encodeName(expected).constData(), 0755);
    EXPECT_EQ(PrivateTempFolder(), expected);
    EXPECT_EQ(ModeOf(expected), 0700u);
    // A link or a file in its place is refused, by name.
    QDir(expected).removeRecursively();
    ASSERT_TRUE(QFile::link(temp.path(), expected));
    QString why;
    EXPECT_EQ(PrivateTempFolder(&why), QString());
    EXPECT_TRUE(why.contains(expected) && why.contains(QStringLiteral("not a folder")))
        << why.toStdString();
    QFile::remove(expected);
    MakeFile(expected);
    EXPECT_EQ(PrivateTempFolder(&why), QString());
    EXPECT_TRUE(why.contains(QStringLiteral("not a folder"))) << why.toStdString();
}

// A program killed while it exported left its copy of the table and a half-written workbook
// beside the run: the next start removes both; a file the user's running program holds stays.
TEST(TemporaryFilesTest, WhatAKilledProgramLeftIsRemovedAtTheNextStart) {
    ScopedTempFolder temp;
    QTemporaryDir runs;
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString copy = folder + QStringLiteral("/~ZVB00000.txt");
    const QString workbook = runs.filePath(QStringLiteral(".~xlsx-AbC123"));
    const QString unlisted = folder + QStringLiteral("/~ZVB00007.txt");
    const QString ours = folder + QStringLiteral("/~ZVB00003.txt");
    // The killed program: it ends without a word, as a kill leaves it.
    ASSERT_EQ(zartest::RunInChildProcess([&] {
                  NoteTemporaryFile(copy);
                  MakeFile(copy);
                  NoteTemporaryFile(workbook);
                  MakeFile(workbook);
                  MakeFile(unlisted);  // killed between making and noting it
                  return 0;
              }),
              0);
    // This program's own, and a running program's.
    NoteTemporaryFile(ours);
    MakeFile(ours);
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const QString running = runs.filePath(QStringLiteral(".BSA2.pdf.XyZ789"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NoteTemporaryFile(running);
        QFile f(running);
        f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.close();
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    EXPECT_EQ(RemoveLeftTemporaryFiles(), 3);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(workbook));
    EXPECT_FALSE(QFile::exists(unlisted));
    EXPECT_TRUE(QFile::exists(ours)) << "this program's own";
    EXPECT_TRUE(QFile::exists(running)) << "a running program's";

    // Once that program is gone, its file goes too.
    (void)!::write(release[1], &c, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 1);
    EXPECT_FALSE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(ours));
    QFile::remove(ours);
    ForgetTemporaryFile(ours);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A name the killed program listed that is no longer its file (a link put in its place) is left
// alone.
TEST(TemporaryFilesTest, OnlyTheProgramsOwnPlainFilesAreRemoved) {
    ScopedTempFolder temp;
    QTemporaryDir runs;
    const QString precious = runs.filePath(QStringLiteral("precious.xlsx"));
    MakeFile(precious);
    const QString listed = runs.filePath(QStringLiteral(".~xlsx-Link01"));
    ASSERT_EQ(zartest::RunInChildProcess([&] {
                  NoteTemporaryFile(listed);
                  return QFile::link(precious, listed) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 0);
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(QFileInfo(listed).isSymLink());
}

TEST(TemporaryFilesTest, AWriteFailureSaysWhy) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "there is no room left on the disk"},
        {EDQUOT, "the user's share of the disk is used up"},
        {EFBIG, "the file grew larger than the system lets this program write"},
        {EACCES, "Permission denied"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailureReason(c.error, dir.path()), QString::fromLatin1(c.reason))
            << c.error;
    EXPECT_EQ(WriteFailureReason(0, dir.path()), QString()) << "a disk with room: nothing known";
}
