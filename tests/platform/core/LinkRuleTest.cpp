// A link at a name the program writes is followed only when the user or root owns it; a link of
// another user's is refused by name and nothing is opened through it.

#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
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
