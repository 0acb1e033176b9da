// A folder the program made is reached and removed through what made it: its name may be taken
// meanwhile (a link of another user's to a folder of the user's, another folder, a folder made
// again with the same inode), and whatever stands there then is left whole.

#include "platform/core/MadeFolder.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zar;

namespace {

constexpr uid_t kMadeFolderOtherUser = 54321;

void PutMadeFolderFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray MadeFolderFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's own folder, which nothing of the program's may touch: a file and a subfolder with
// its own file.
struct UsersFolder {
    explicit UsersFolder(const QString& at) : path(at) {
        EXPECT_TRUE(QDir().mkpath(at + "/chapter"));
        PutMadeFolderFile(at + "/thesis.txt", "my thesis");
        PutMadeFolderFile(at + "/chapter/data.csv", "1,2,3");
    }
    bool Whole() const {
        return MadeFolderFileBytes(path + "/thesis.txt") == "my thesis" &&
               MadeFolderFileBytes(path + "/chapter/data.csv") == "1,2,3";
    }
    QString path;
};

// Puts a link to `target` at `at`, given to another user where the test runs as root (the
// shared folder's other user), else the user's own.
void PlantMadeFolderLink(const QString& target, const QString& at) {
    const QByteArray name = QFile::encodeName(at);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(name.constData(), kMadeFolderOtherUser, kMadeFolderOtherUser), 0);
    }
}

}  // namespace

TEST(MadeFolderTest, AFolderMadeIsTheUsersAloneAndGoesWithAllItHoldsAndNothingElse) {
    QTemporaryDir shared;
    const UsersFolder mine(shared.filePath("mine"));
    CMadeFolder made;
    QString why;
    // Any byte of a name is kept.
    ASSERT_TRUE(made.Make(shared.path(), "scratch\nline-XXXXXX", &why)) << why.toStdString();
    const QFileInfo info(made.Path());
    EXPECT_EQ(info.path(), shared.path());
    EXPECT_TRUE(info.fileName().startsWith("scratch\nline-"));
    EXPECT_NE(info.fileName(), "scratch\nline-XXXXXX");
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(made.Identity(), IdentityOf(made.Path()));

    // What is written through its reach lands in it.
    PutMadeFolderFile(made.Reach() + "/spectra.mgf");
    ASSERT_TRUE(QDir().mkpath(made.Reach() + "/inner/deeper"));
    PutMadeFolderFile(made.Reach() + "/inner/deeper/comet.txt");
    EXPECT_TRUE(QFile::exists(made.Path() + "/inner/deeper/comet.txt"));
    // Links inside it lead out of it: they go, what they lead to stays.
    ASSERT_TRUE(QFile::link(mine.path, made.Path() + "/out"));
    ASSERT_TRUE(QFile::link(mine.path + "/thesis.txt", made.Path() + "/inner/file"));

    EXPECT_TRUE(made.Remove(&why)) << why.toStdString();
    EXPECT_FALSE(made.IsHeld());
    EXPECT_FALSE(QFileInfo::exists(info.filePath()));
    EXPECT_TRUE(mine.Whole());
    // Let go already: nothing more to do.
    EXPECT_TRUE(made.Remove(&why));
}

// Another user who may write the shared folder swaps the folder made for a link to a folder of
// the user's (or for a folder of their own) while the program works in it: what the program
// writes and removes goes to its own folder, wherever that went; the user's folder is whole and
// the link stays where it was put.
TEST(MadeFolderTest, ANameTakenMeanwhileNeitherReceivesNorLosesAnything) {
    QTemporaryDir shared;
    const UsersFolder mine(shared.filePath("mine"));
    for (const bool byLink : {true, false}) {
        CMadeFolder made;
        QString why;
        ASSERT_TRUE(made.Make(shared.path(), "sorvex27-XXXXXX", &why)) << why.toStdString();
        const QString name = made.Path();
        PutMadeFolderFile(made.Reach() + "/before.txt");
        const QString away = shared.filePath(byLink ? "moved-away" : "moved-too");
        ASSERT_TRUE(QDir().rename(name, away));
        if (byLink) {
            PlantMadeFolderLink(mine.path, name);
        } else {
            ASSERT_TRUE(QDir().mkdir(name));
            PutMadeFolderFile(name + "/theirs.txt");
        }
        PutMadeFolderFile(made.Reach() + "/after.txt");
        EXPECT_TRUE(QFile::exists(away + "/after.txt"));
        EXPECT_FALSE(QFile::exists(mine.path + "/after.txt"));

        EXPECT_FALSE(made.Remove(&why));
        EXPECT_TRUE(why.contains(name + " is no longer the folder the program made there"))
            << why.toStdString();
        EXPECT_TRUE(mine.Whole());
        EXPECT_EQ(QDir(away).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        if (byLink) {
            EXPECT_TRUE(QFileInfo(name).isSymLink());
        } else {
            EXPECT_TRUE(QFile::exists(name + "/theirs.txt"));
        }
    }
}

// A folder that an instance made and left is removed from its path and identity only while it
// is that very folder: a folder of the user's made again at its path (which the file system may
// give the same inode) and a link at its name are left whole.
TEST(MadeFolderTest, ALeftFolderGoesOnlyWhileItIsTheFolderMade) {
    QTemporaryDir shared;
    const UsersFolder mine(shared.filePath("mine"));
    QString why;
    CMadeFolder made;
    ASSERT_TRUE(made.Make(shared.path(), "sorvex27-XXXXXX", &why)) << why.toStdString();
    const QString path = made.Path();
    const FileIdentity left = made.Identity();
    made = CMadeFolder();  // its maker gone
    PutMadeFolderFile(path + "/spectra.mgf");
    EXPECT_TRUE(CMadeFolder::StandsAt(path, left));

    // A link at its name, its own folder moved away.
    ASSERT_TRUE(QDir().rename(path, shared.filePath("away")));
    PlantMadeFolderLink(shared.filePath("away"), path);
    EXPECT_FALSE(CMadeFolder::StandsAt(path, left));
    EXPECT_FALSE(CMadeFolder::RemoveLeft(path, left, &why));
    EXPECT_TRUE(why.contains("is no longer the folder the program made there"))
        << why.toStdString();
    EXPECT_TRUE(QFile::exists(shared.filePath("away") + "/spectra.mgf"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().rename(shared.filePath("away"), path));

    // Removed, and the user's folder made again at the same path once the file system's clock
    // has moved on: it often gets the same inode, never the same birth.
    EXPECT_TRUE(CMadeFolder::RemoveLeft(path, left, &why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(CMadeFolder::RemoveLeft(path, left, &why)) << "gone already";
    const auto coarseNow = [] {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    };
    const long long removedAt = coarseNow();
    ASSERT_TRUE(zartest::WaitFor([&] { return coarseNow() > removedAt; }, zartest::kWorkWaitMs));
    const UsersFolder again(path);
    const FileIdentity now = IdentityOf(path);
    if (now.bornSeconds < 0 && now.inode == left.inode)
        GTEST_SKIP() << "the file system tells no birth, and gave the folder the same inode";
    EXPECT_FALSE(CMadeFolder::StandsAt(path, left));
    EXPECT_FALSE(CMadeFolder::RemoveLeft(path, left, &why));
    EXPECT_TRUE(again.Whole());
}

TEST(MadeFolderTest, AFolderThatCannotBeMadeIsSaidWithTheSystemsWords) {
    QTemporaryDir shared;
    CMadeFolder made;
    QString why;
    EXPECT_FALSE(made.Make(shared.filePath("missing"), "x-XXXXXX", &why));
    EXPECT_FALSE(made.IsHeld());
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOENT)));
    const zartest::ScopedUnwritableFolder unwritable(shared.path());
    if (!unwritable.ok()) GTEST_SKIP() << "the folder cannot be made unwritable here";
    EXPECT_FALSE(made.Make(shared.path(), "x-XXXXXX", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
