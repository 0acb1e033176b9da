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
    held.Release();
    CFolderLock next;
    EXPECT_FALSE(next.Take(other.path(), &why));
    ASSERT_TRUE(child.Terminate());
    EXPECT_TRUE(next.Take(other.path(), &why)) << qPrintable(why);
}
