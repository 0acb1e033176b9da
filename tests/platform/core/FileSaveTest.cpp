// A file saved whole, beside its target, and never over a file it did not mean to replace: a
// name taken meanwhile (by another program, or another instance at the same moment), a file
// that stands where the one the user agreed to replace stood, a symbolic link, a name as long as
// the system allows.

#include "platform/core/FileSave.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// Saves `text` to the target; Status and the name taken. `meanwhile` runs between the write and
// the placing.
Status Save(const SaveTarget& target, const QByteArray& text, QString* placed,
            const std::function<void()>& meanwhile = {}) {
    CFileSave save;
    if (Status begun = save.Begin(target); !begun.ok()) return begun;
    Write(save.TemporaryPath(), text);
    if (meanwhile) meanwhile();
    return save.Place(placed);
}

QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(FileSave, ANameTakenMeanwhileIsLeftAndTheNextOneTaken) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("BSA2Summary.xlsx"));
    QString placed;
    ASSERT_TRUE(Save({name, {}, {}}, "ours", &placed, [&] { Write(name, "theirs"); }).ok());
    EXPECT_EQ(placed, dir.filePath(QStringLiteral("BSA2Summary_2.xlsx")));
    EXPECT_EQ(zartest::ReadBytes(name), "theirs");
    EXPECT_EQ(zartest::ReadBytes(placed), "ours");
    // The program's own next names, when it has them.
    const SaveTarget stamped{
        name, {}, [&](int n) {
            return dir.filePath(QStringLiteral("BSA2Summary_stamp%1.xlsx")).arg(n);
        }};
    ASSERT_TRUE(Save(stamped, "again", &placed).ok());
    EXPECT_EQ(placed, dir.filePath(QStringLiteral("BSA2Summary_stamp1.xlsx")));
    EXPECT_EQ(Files(dir.path()),
              (QStringList{"BSA2Summary.xlsx", "BSA2Summary_2.xlsx", "BSA2Summary_stamp1.xlsx"}))
        << "no temporary file is left";
}

TEST(FileSave, OnlyTheFileTheUserAgreedToReplaceIsReplaced) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.pdf"));
    Write(name, "old pages");
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0640), 0);
    QString placed;
    ASSERT_TRUE(Save({name, IdentityOf(name), {}}, "new pages", &placed).ok());
    EXPECT_EQ(placed, name);
    EXPECT_EQ(zartest::ReadBytes(name), "new pages");
    EXPECT_EQ(zartest::ModeOf(name), 0640u) << "the mode of the file it replaced";

    // Agreed to, then another file took the name: that one stays.
    const FileIdentity agreed = IdentityOf(name);
    ASSERT_TRUE(Save({name, agreed, {}}, "ours", &placed, [&] {
                    QFile::remove(name);
                    Write(name, "another program's");
                }).ok());
    EXPECT_EQ(zartest::ReadBytes(name), "another program's");
    EXPECT_EQ(placed, dir.filePath(QStringLiteral("table_2.pdf")));
    EXPECT_EQ(zartest::ReadBytes(placed), "ours");

    // Nothing agreed to: an existing file is never replaced.
    ASSERT_TRUE(Save({name, {}, {}}, "third", &placed).ok());
    EXPECT_EQ(zartest::ReadBytes(name), "another program's");
    EXPECT_EQ(placed, dir.filePath(QStringLiteral("table_3.pdf")));
}

TEST(FileSave, ALinkIsWrittenThrough) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.pdf"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    Write(shared, "old pages");
    ASSERT_TRUE(QFile::link(QStringLiteral("shared.pdf"), link));  // relative, as ln -s makes
    EXPECT_EQ(WrittenThrough(link), shared);
    QString placed;
    ASSERT_TRUE(Save({link, IdentityOf(link), {}}, "new pages", &placed).ok());
    EXPECT_EQ(placed, shared);
    EXPECT_EQ(zartest::ReadBytes(shared), "new pages");
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";

    // A link to a file not there yet makes that file.
    const QString dangling = dir.filePath(QStringLiteral("to-new.pdf"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("sub/../new.pdf")), dangling));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(Save({dangling, {}, {}}, "made", &placed).ok());
    EXPECT_EQ(zartest::ReadBytes(dir.filePath(QStringLiteral("new.pdf"))), "made");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST(FileSave, ANameAsLongAsTheSystemAllowsWorks) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    for (const int length : {250, 255}) {
        const QString name = dir.filePath(QString(length - 4, QLatin1Char('p')) + ".pdf");
        QString placed;
        const Status saved = Save({name, {}, {}}, "pages", &placed);
        ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
        EXPECT_EQ(placed, name);
        EXPECT_EQ(zartest::ReadBytes(name), "pages");
    }
}

TEST(FileSave, DroppedOrFailedLeavesNothing) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    {
        CFileSave save;
        ASSERT_TRUE(save.Begin({dir.filePath(QStringLiteral("a.pdf")), {}, {}}).ok());
        EXPECT_EQ(QFileInfo(save.TemporaryPath()).path(), dir.path());
        EXPECT_EQ(zartest::ModeOf(save.TemporaryPath()), 0600u);
    }
    EXPECT_TRUE(Files(dir.path()).isEmpty()) << "gone with the save";
    const Status none = CFileSave().Begin({QStringLiteral("/nonexistent/a.pdf"), {}, {}});
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.text.contains(QStringLiteral("/nonexistent"))) << none.text.toStdString();
}

// Two instances saving under the same name at the same moment: both files are kept, whole, each
// under a name of its own.
TEST(FileSave, TwoProcessesSavingAtOnceKeepBoth) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("r.xlsx"));
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] != 0) continue;
        CFileSave save;
        if (!save.Begin({name, {}, {}}).ok()) _exit(2);
        QFile out(save.TemporaryPath());
        if (!out.open(QIODevice::WriteOnly)) _exit(3);
        out.write(QByteArray(100000, static_cast<char>('a' + k)));
        out.close();
        (void)!::write(ready[1], "r", 1);
        char c = 0;
        (void)!::read(go[0], &c, 1);  // both placed at once
        QString placed;
        _exit(save.Place(&placed).ok() ? 0 : 4);
    }
    char c = 0;
    for (int k = 0; k < 2; ++k) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(Files(dir.path()), (QStringList{"r.xlsx", "r_2.xlsx"}));
    const QByteArray first = zartest::ReadBytes(name);
    const QByteArray second = zartest::ReadBytes(dir.filePath(QStringLiteral("r_2.xlsx")));
    ASSERT_EQ(first.size(), 100000);
    ASSERT_EQ(second.size(), 100000);
    EXPECT_NE(first[0], second[0]) << "one of each";
    EXPECT_EQ(first.count(first[0]), 100000);
    EXPECT_EQ(second.count(second[0]), 100000);
}
