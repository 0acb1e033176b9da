// The lock of a folder being searched: one holder at a time, whoever asks; handed to the
// programs of the search, it stays as long as one of them lives, and goes with the last however
// it ends; it is a file of the folder and is never taken through a link.

#include "search/FolderLock.h"

#include "document/ChildProcess.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

TEST(FolderLockTest, OneSearchAtATimeAndTheSecondIsToldByName) {
    QTemporaryDir dir;
    CFolderLock first;
    QString why;
    ASSERT_TRUE(first.Take(dir.path(), &why)) << qPrintable(why);
    EXPECT_TRUE(first.IsHeld());
    CFolderLock second;
    EXPECT_FALSE(second.Take(dir.path(), &why));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(why, FolderBeingSearchedText(dir.path()));
    EXPECT_TRUE(why.contains(dir.path()));
    first.Release();
    EXPECT_TRUE(second.Take(dir.path(), &why));
    // Another folder is another lock.
    QTemporaryDir other;
    EXPECT_TRUE(first.Take(other.path(), &why));
    // The lock is a hidden file no pattern of result files takes, and never a link.
    EXPECT_TRUE(QFileInfo(dir.filePath(kFolderLockName)).isFile());
    QTemporaryDir linked;
    QFile::link(dir.filePath("elsewhere"), linked.filePath(kFolderLockName));
    CFolderLock third;
    EXPECT_FALSE(third.Take(linked.path(), &why));
    EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere")));
    EXPECT_FALSE(third.Take(dir.filePath("none"), &why));
    EXPECT_TRUE(why.contains(dir.filePath("none"))) << qPrintable(why);
}

// The program that starts a search hands its lock down: the search program takes that very lock
// instead of being refused by it, and the lock stays while the program runs, after its starter
// let go, and goes when it is killed.
TEST(FolderLockTest, AHandedDownLockIsTheSearchsOwnAndGoesWithItsLastHolder) {
    QTemporaryDir dir;
    CFolderLock starter;
    QString why;
    ASSERT_TRUE(starter.Take(dir.path(), &why));
    qputenv(kFolderLockVariable, QByteArray::number(starter.Descriptor()));
    CFolderLock program;
    EXPECT_TRUE(program.TakeHandedDown(dir.path(), &why)) << qPrintable(why);
    // A descriptor of another folder's lock is not this folder's.
    QTemporaryDir other;
    CFolderLock otherLock;
    ASSERT_TRUE(otherLock.Take(other.path(), &why));
    qputenv(kFolderLockVariable, QByteArray::number(otherLock.Descriptor()));
    CFolderLock wrong;
    EXPECT_FALSE(wrong.TakeHandedDown(dir.path(), &why));
    EXPECT_EQ(why, FolderBeingSearchedText(dir.path()));
    qunsetenv(kFolderLockVariable);
    program.Release();

    // A child holding it keeps the folder locked after its starter let go, until it is killed.
    CFolderLock& held = otherLock;
    CChildProcess child;
    ProgramStart start;
    start.program = "/bin/sleep";
    start.arguments = {"600"};
    start.keepDescriptors = {held.Descriptor()};
    ASSERT_TRUE(child.Start(start, &why)) << qPrintable(why);
    ASSERT_TRUE(zartest::WaitFor([&] { return child.IsRunning(); }, zartest::kWorkWaitMs));
    // Its command reads as its own only once the system has ended its exec; until then it reads
    // empty.
    ASSERT_TRUE(
        zartest::WaitFor([&] { return ProcessCommand(child.ProcessId()) == "/bin/sleep 600"; },
                         zartest::kWorkWaitMs));
    held.Release();
    CFolderLock next;
    EXPECT_FALSE(next.Take(other.path(), &why));
    // The refusal names the process that holds the lock, by its id, user and command.
    EXPECT_TRUE(why.endsWith(QStringLiteral("Its lock is held by user %1, process %2 (/bin/sleep "
                                            "600).")
                                 .arg(QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name))
                                 .arg(child.ProcessId())))
        << qPrintable(why);
    ASSERT_TRUE(child.Terminate());
    EXPECT_TRUE(next.Take(other.path(), &why)) << qPrintable(why);
}

// A folder this user cannot write, with no lock file yet, is named as read-only, not as a file
// that is missing.
TEST(FolderLockTest, AReadOnlyFolderIsNamedSo) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("results");
    ASSERT_TRUE(QDir().mkpath(folder));
    zartest::ScopedUnwritableFolder locked(folder);
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    CFolderLock lock;
    QString why;
    EXPECT_FALSE(lock.Take(folder, &why));
    EXPECT_TRUE(why.startsWith("The folder " + folder + " is read-only: ")) << qPrintable(why);
    EXPECT_FALSE(why.contains("No such file")) << qPrintable(why);
}

// A lock file is readable by every user who searches the folder, whatever the maker's
// file-creation mask; one of this user's made unreadable before is made readable.
TEST(FolderLockTest, ALockFileIsReadableByAll) {
    QTemporaryDir dir;
    const mode_t mask = ::umask(077);
    CFolderLock lock;
    QString why;
    const bool taken = lock.Take(dir.path(), &why);
    ::umask(mask);
    ASSERT_TRUE(taken) << qPrintable(why);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(kFolderLockName)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0444, 0444u);
    lock.Release();
    ::chmod(QFile::encodeName(dir.filePath(kFolderLockName)).constData(), 0600);
    ASSERT_TRUE(lock.Take(dir.path(), &why)) << qPrintable(why);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(kFolderLockName)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0444, 0444u);
}

// Another user's lock file that this user cannot read is named, with its owner, in the
// refusal. Played by a process of the test that becomes another user; only root can.
TEST(FolderLockTest, AnotherUsersUnreadableLockFileIsNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can play another user";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QByteArray lockFile = QFile::encodeName(QDir(shared).filePath(kFolderLockName));
    const int made = ::open(lockFile.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    ::chmod(lockFile.constData(), 0600);
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        QString why;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            CFolderLock other;
            why = other.Take(shared, &why) ? QStringLiteral("taken") : why;
        } else {
            why = QStringLiteral("setuid failed");
        }
        const QByteArray bytes = why.toUtf8();
        (void)!::write(told[1], bytes.constData(), static_cast<size_t>(bytes.size()));
        ::_exit(0);
    }
    ::close(told[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(told[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString why = QString::fromUtf8(bytes);
    EXPECT_TRUE(why.contains("its lock file " + QFile::decodeName(lockFile) + " belongs to root"))
        << qPrintable(why);
}
