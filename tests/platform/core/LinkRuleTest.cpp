// A link at a name the program writes is followed only when the user or root owns it; a link of
// another user's is refused by name and nothing is opened through it.

#include "platform/core/LinkRule.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zar;

namespace {

constexpr uid_t kOtherUser = 54321;

class LinkRuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("mine"));
        QFile file(dir.path() + "/mine/file.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    QString At(const char* name) const { return dir.path() + "/" + name; }
    void Link(const char* target, const char* name) const {
        ASSERT_EQ(::symlink(target, QFile::encodeName(At(name)).constData()), 0);
    }
    // Gives the link to another user: only root may.
    bool GiveAway(const char* name) const {
        return ::geteuid() == 0 &&
               ::lchown(QFile::encodeName(At(name)).constData(), kOtherUser, kOtherUser) == 0;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(LinkRuleTest, TheUsersOwnLinksAreFollowedToFilesFoldersAndNewNames) {
    Link("mine/file.txt", "to-file");
    Link("mine", "to-folder");
    Link("mine/new.txt", "dangling");
    Link("to-file", "to-link");
    EXPECT_TRUE(ForeignLinkReason(At("to-file")).isEmpty());
    EXPECT_TRUE(ForeignLinkReason(At("plain-name-with\nnewline")).isEmpty());

    QString why;
    const int file = OpenByOwnLinks(At("to-link"), O_RDONLY | O_CLOEXEC, 0, &why);
    ASSERT_GE(file, 0) << why.toStdString();
    char bytes[32] = {};
    EXPECT_EQ(::read(file, bytes, sizeof bytes), 14);
    ::close(file);

    const int folder = OpenFolderByOwnLinks(At("to-folder"), &why);
    ASSERT_GE(folder, 0) << why.toStdString();
    struct stat info {};
    EXPECT_EQ(::fstatat(folder, "file.txt", &info, 0), 0);
    ::close(folder);

    const int made = OpenByOwnLinks(At("dangling"), O_WRONLY | O_CREAT | O_CLOEXEC, 0600, &why);
    ASSERT_GE(made, 0) << why.toStdString();
    ::close(made);
    EXPECT_TRUE(QFile::exists(At("mine/new.txt")));

    // A name that is taken stays taken: an exclusive create does not go through a link.
    EXPECT_LT(OpenByOwnLinks(At("to-file"), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), 0);
    EXPECT_EQ(errno, EEXIST);
}

TEST_F(LinkRuleTest, AnotherUsersLinkIsRefusedByNameWhereverItStandsInTheChain) {
    Link("mine/file.txt", "theirs");
    Link("mine", "their-folder");
    Link("theirs", "mine-to-theirs");
    if (!GiveAway("theirs") || !GiveAway("their-folder"))
        GTEST_SKIP() << "giving a link to another user needs root";

    for (const char* name : {"theirs", "mine-to-theirs"}) {
        SCOPED_TRACE(name);
        const QString reason = ForeignLinkReason(At(name));
        EXPECT_TRUE(reason.contains(At("theirs"))) << reason.toStdString();
        EXPECT_TRUE(reason.contains("another user (uid 54321)")) << reason.toStdString();
        QString why;
        EXPECT_LT(OpenByOwnLinks(At(name), O_WRONLY | O_TRUNC | O_CLOEXEC, 0, &why), 0);
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(why, reason);
    }
    QString why;
    EXPECT_LT(OpenFolderByOwnLinks(At("their-folder"), &why), 0);
    EXPECT_TRUE(why.contains("symbolic link of another user")) << why.toStdString();

    QFile file(At("mine/file.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own"));
}

TEST_F(LinkRuleTest, ALoopOfLinksIsRefusedWithoutWaiting) {
    Link("loop-b", "loop-a");
    Link("loop-a", "loop-b");
    QString why;
    EXPECT_LT(OpenByOwnLinks(At("loop-a"), O_RDONLY | O_CLOEXEC, 0, &why), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(why.contains("loop-a")) << why.toStdString();
}

namespace {

// A group's results folder (2775: group-writable, no sticky bit), given to the second user's
// group, with the user's own folders beside it.
class SharedLinkFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* folder : {"lab", "lab/p1", "home", "home/precious", "db"})
            ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
        for (const char* folder : {"lab", "lab/p1"}) {
            const QByteArray name = QFile::encodeName(At(folder));
            ASSERT_EQ(::chmod(name.constData(), 02775), 0);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(name.constData(), 0, kOtherUser), 0);
            }
        }
        zartest::WriteBytes(At("home/precious/thesis.txt"), kThesis);
        zartest::WriteBytes(At("db/mydb.fasta"), kDatabase);
    }
    QString At(const char* name) const { return dir.path() + "/" + name; }
    bool Untouched() const {
        return zartest::ReadBytes(At("home/precious/thesis.txt")) == kThesis &&
               zartest::ReadBytes(At("db/mydb.fasta")) == kDatabase &&
               QDir(At("home/precious")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                   QStringList{"thesis.txt"};
    }

    static constexpr char kThesis[] = "chapter 1";
    static constexpr char kDatabase[] = ">P1\nMKWVTFISLLLLFSSAYS\n";
    QTemporaryDir dir;
};

}  // namespace

// A relative link is walked from the folder that holds it, as the kernel walks it, also where
// that folder was reached through a link: home/results -> ../real/proj/results, then
// results/out.txt -> ../common/out.txt reaches real/proj/common/out.txt, never home/common.
TEST(LinkRuleWalk, ARelativeLinkMeansWhatTheKernelMakesOfIt) {
    QTemporaryDir dir;
    const QString top = dir.path();
    for (const char* folder :
         {"home", "home/common", "real", "real/proj", "real/proj/results", "real/proj/common"})
        ASSERT_TRUE(QDir(top).mkdir(folder));
    zartest::WriteBytes(top + "/home/common/out.txt", "precious user data");
    ASSERT_EQ(::symlink("../real/proj/results", QFile::encodeName(top + "/home/results")), 0);
    ASSERT_EQ(::symlink("../common/out.txt", QFile::encodeName(top + "/real/proj/results/out.txt")),
              0);
    const QString named = top + "/home/results/out.txt";
    EXPECT_EQ(WrittenThrough(named), top + "/real/proj/common/out.txt");
    EXPECT_TRUE(ForeignLinkReason(named).isEmpty());
    CWrittenPlace place;
    ASSERT_TRUE(place.Find(named));
    EXPECT_EQ(place.Path(), top + "/real/proj/common/out.txt");
    EXPECT_EQ(place.FolderPath(), top + "/real/proj/common");
    QString why;
    const int fd = OpenByOwnLinks(named, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600, &why);
    ASSERT_GE(fd, 0) << why.toStdString();
    ASSERT_EQ(::write(fd, "saved", 5), 5);
    ::close(fd);
    EXPECT_EQ(zartest::ReadBytes(top + "/real/proj/common/out.txt"), "saved");
    EXPECT_EQ(zartest::ReadBytes(top + "/home/common/out.txt"), "precious user data");
}

// The user's own link in the lab folder, renamed there by another user to a name the program
// writes (mydb.fasta -> ~/db/mydb.fasta renamed to SorvexList): who owns a link says nothing of
// who put it at its name in a folder others can write, so it is refused by name, and nothing is
// written through it.
TEST_F(SharedLinkFolder, TheUsersOwnLinkInAFolderOthersWriteIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving the folder to a second user's group needs root";
    ASSERT_TRUE(QFile::link(At("db/mydb.fasta"), At("lab/SorvexList")));
    ASSERT_TRUE(QFile::link(At("home/precious/thesis.txt"), At("lab/sorvex_options.params")));
    for (const char* name : {"lab/SorvexList", "lab/sorvex_options.params"}) {
        SCOPED_TRACE(name);
        const QString reason = ForeignLinkReason(At(name));
        EXPECT_TRUE(reason.startsWith(At(name) + " is a symbolic link in " + At("lab") +
                                      ", a folder other users may write"))
            << reason.toStdString();
        QString why;
        EXPECT_LT(OpenByOwnLinks(At(name), O_WRONLY | O_TRUNC | O_CLOEXEC, 0, &why), 0);
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(why, reason);
        CWrittenPlace place;
        EXPECT_FALSE(place.Find(At(name), &why));
        EXPECT_EQ(why, reason);
    }
    EXPECT_TRUE(Untouched());
}

// Where no one else may change the folder, the user's link is followed: the folder is the user's
// own (not group-writable), or keeps each name to its owner (sticky) and the link is the user's.
TEST_F(SharedLinkFolder, TheUsersOwnLinkIsFollowedWhereNoOneElseCouldHavePutIt) {
    ASSERT_TRUE(QFile::link(At("db/mydb.fasta"), At("home/mydb.fasta")));
    EXPECT_TRUE(ForeignLinkReason(At("home/mydb.fasta")).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("sticky"));
    ASSERT_EQ(::chmod(QFile::encodeName(At("sticky")).constData(), 01777), 0);
    ASSERT_TRUE(QFile::link(At("db/mydb.fasta"), At("sticky/mydb.fasta")));
    EXPECT_TRUE(ForeignLinkReason(At("sticky/mydb.fasta")).isEmpty());
    if (::geteuid() != 0) GTEST_SKIP() << "a link of a second user needs root";
    ASSERT_EQ(
        ::lchown(QFile::encodeName(At("sticky/mydb.fasta")).constData(), kOtherUser, kOtherUser),
        0);
    EXPECT_FALSE(ForeignLinkReason(At("sticky/mydb.fasta")).isEmpty());
}

// Another user's link one folder up (lab/p1/w3 -> ~/precious): every folder of the path is under
// the rule, so nothing is opened, made or written below it; and a folder made one name at a time
// is checked before anything in it is made.
TEST_F(SharedLinkFolder, ALinkOnAnyFolderOfThePathIsUnderTheRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of a second user needs root";
    const QByteArray w3 = QFile::encodeName(At("lab/p1/w3"));
    ASSERT_EQ(::symlink(QFile::encodeName(At("home/precious")).constData(), w3.constData()), 0);
    ASSERT_EQ(::lchown(w3.constData(), kOtherUser, kOtherUser), 0);
    const QString below = At("lab/p1/w3/sub/comet-1");
    QString why;
    EXPECT_LT(MakeFolderByOwnLinks(below, 0700, &why), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(why.startsWith(At("lab/p1/w3") + " is a symbolic link of another user (uid 54321)"))
        << why.toStdString();
    EXPECT_LT(OpenFolderByOwnLinks(At("lab/p1/w3"), &why), 0);
    EXPECT_FALSE(ForeignLinkReason(At("lab/p1/w3/thesis.txt")).isEmpty());
    CWrittenPlace place;
    EXPECT_FALSE(place.Find(At("lab/p1/w3/thesis.txt"), &why));
    EXPECT_FALSE(place.FindFolder(At("lab/p1/w3/thesis.txt"), &why));
    EXPECT_LT(OpenByOwnLinks(At("lab/p1/w3/thesis.txt"), O_WRONLY | O_TRUNC | O_CLOEXEC), 0);
    EXPECT_TRUE(Untouched());

    // The user's own link there, too: another user may have moved it to that name.
    ASSERT_EQ(::lchown(w3.constData(), 0, 0), 0);
    EXPECT_LT(MakeFolderByOwnLinks(below, 0700, &why), 0);
    EXPECT_TRUE(why.contains("a folder other users may write")) << why.toStdString();
    EXPECT_TRUE(Untouched());

    // Where nothing is in the way, every missing folder is made, and opened.
    const int made = MakeFolderByOwnLinks(At("lab/p1/w4/sub/comet-1"), 0700, &why);
    ASSERT_GE(made, 0) << why.toStdString();
    struct stat info {};
    ASSERT_EQ(::fstat(made, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ::close(made);
    EXPECT_TRUE(QFileInfo(At("lab/p1/w4/sub/comet-1")).isDir());
}
