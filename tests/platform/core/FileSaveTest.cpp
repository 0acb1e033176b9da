// A file saved whole, beside its target, and never over a file it did not mean to replace: a
// name taken meanwhile (by another program, or another instance at the same moment), a file
// that stands where the one the user agreed to replace stood, a symbolic link of the user's, a
// name as long as the system allows; and never through a link a second user put at the name or
// at the temporary name, in a folder they write together.

#include "platform/core/FileSave.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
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

bool WriteDescriptor(int fd, const QByteArray& text) {
    return ::write(fd, text.constData(), text.size()) == text.size();
}

// Saves `text` to the target; Status and the name taken. `meanwhile` runs between the write and
// the placing.
Status Save(const SaveTarget& target, const QByteArray& text, QString* placed,
            const std::function<void()>& meanwhile = {}) {
    CFileSave save;
    if (Status begun = save.Begin(target); !begun.ok()) return begun;
    if (!WriteDescriptor(save.Descriptor(), text)) return Status::Failed("not written");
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
        ASSERT_GE(save.Descriptor(), 0);
        struct stat info {};
        ASSERT_EQ(::fstat(save.Descriptor(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's alone while it is written";
        EXPECT_TRUE(Files(dir.path()).isEmpty()) << "made without a name beside the target";
        ASSERT_TRUE(WriteDescriptor(save.Descriptor(), "half a page"));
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
        if (!WriteDescriptor(save.Descriptor(), QByteArray(100000, static_cast<char>('a' + k))))
            _exit(3);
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

namespace {

constexpr uid_t kSecondUser = 54321;

// A results folder a group writes together (2775: group-writable, no sticky bit, so the kernel's
// own protection of links does not hold), a folder of the user's with his thesis in it, and a
// second user who may put links into the shared folder (a link given to the second uid; only
// root may).
class SharedSaveFolder {
  public:
    SharedSaveFolder() {
        QDir(dir.path()).mkdir(QStringLiteral("shared"));
        QDir(dir.path()).mkdir(QStringLiteral("home"));
        ::chmod(QFile::encodeName(Shared()).constData(), 02775);
        Write(Thesis(), kThesis);
    }
    QString Shared(const QString& name = QString()) const {
        return name.isEmpty() ? dir.filePath(QStringLiteral("shared"))
                              : dir.filePath(QStringLiteral("shared/") + name);
    }
    QString Home(const QString& name) const { return dir.filePath(QStringLiteral("home/") + name); }
    QString Thesis() const { return Home(QStringLiteral("thesis.txt")); }
    // The second user's link at `at` to `to`; false where no link can be given away.
    bool Plant(const QString& at, const QString& to) const {
        ::unlink(QFile::encodeName(at).constData());
        return ::geteuid() == 0 && QFile::link(to, at) &&
               ::lchown(QFile::encodeName(at).constData(), kSecondUser, kSecondUser) == 0;
    }
    // Everything of the user's is as it was.
    bool Untouched() const {
        return zartest::ReadBytes(Thesis()) == kThesis &&
               QDir(dir.filePath(QStringLiteral("home"))).entryList(QDir::Files | QDir::Hidden) ==
                   QStringList{QStringLiteral("thesis.txt")};
    }

    static constexpr char kThesis[] = "chapter 1: the user's own";
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
};

// Sets the hook that is told of each temporary name a save makes, while it lives.
class ScopedNameHook {
  public:
    explicit ScopedNameHook(FileSaveNameHook hook)
        : previous_(SetFileSaveNameHook(std::move(hook))) {}
    ~ScopedNameHook() { SetFileSaveNameHook(std::move(previous_)); }

  private:
    FileSaveNameHook previous_;
};

// Hides /proc from a child process (as root, in a mount namespace of its own): open files then
// cannot be named from their descriptors, and saves make their files by name.
bool HideProcForSaves() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0;
}

}  // namespace

// The second user's link at a name the program writes (its own name, a file the user agreed to
// replace, its own file written again), to a file of the user's or to a name not yet taken: the
// save is refused, naming the link and its owner, and nothing is written through it.
TEST(FileSave, AnotherUsersLinkAtTheNameIsRefusedByName) {
    SharedSaveFolder folder;
    const QString link = folder.Shared(QStringLiteral("BSA2Summary.xlsx"));
    const QString own = folder.Shared(QStringLiteral("mine.xlsx"));
    if (!folder.Plant(link, folder.Thesis()))
        GTEST_SKIP() << "giving a link to a second user needs root";
    ASSERT_TRUE(QFile::link(link, own));  // the user's own link, to the other's
    const struct {
        const char* what;
        QString to;
        SaveTarget target;
    } cases[] = {
        {"a name of the program's", folder.Thesis(), {link, {}, {}}},
        {"the file the user agreed to replace",
         folder.Thesis(),
         {link, IdentityOf(folder.Thesis()), {}}},
        {"the program's own file", folder.Thesis(), {link, {}, {}, true}},
        {"a link to a name not yet taken",
         folder.Home(QStringLiteral("planted.xlsx")),
         {link, {}, {}}},
        {"the user's link to the other's", folder.Thesis(), {own, {}, {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(folder.Plant(link, c.to));
        QString placed;
        const Status saved = Save(c.target, "a workbook", &placed);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.text.contains(link + QStringLiteral(" is a symbolic link of another "
                                                              "user (uid 54321)")))
            << saved.text.toStdString();
        EXPECT_TRUE(folder.Untouched());
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is left as it is";
    }
    EXPECT_EQ(Files(folder.Shared()), (QStringList{"BSA2Summary.xlsx", "mine.xlsx"}));
}

// The second user puts a link to the user's thesis at the temporary name a save gives its file
// beside the target, the moment the name is made: nothing is written through it, the save fails
// naming it, and it is left as it is; the file that was to be replaced is as it was.
TEST(FileSave, ALinkPutAtTheTemporaryNameIsNeverWrittenThrough) {
    SharedSaveFolder folder;
    if (!folder.Plant(folder.Shared(QStringLiteral("probe")), folder.Thesis()))
        GTEST_SKIP() << "giving a link to a second user needs root";
    ::unlink(QFile::encodeName(folder.Shared(QStringLiteral("probe"))).constData());
    const QString table = folder.Shared(QStringLiteral("table.pdf"));
    Write(table, "old pages");
    QString swapped;
    ScopedNameHook hook([&](const QString& temporary) {
        swapped = temporary;
        folder.Plant(temporary, folder.Thesis());
    });
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the program's own file" : "a file the user agreed to replace");
        swapped.clear();
        QString placed;
        const Status saved =
            Save({table, own ? FileIdentity() : IdentityOf(table), {}, own}, "new pages", &placed);
        EXPECT_FALSE(saved.ok());
        ASSERT_FALSE(swapped.isEmpty()) << "a temporary name was made";
        EXPECT_TRUE(saved.text.contains(swapped)) << saved.text.toStdString();
        EXPECT_TRUE(folder.Untouched());
        EXPECT_EQ(zartest::ReadBytes(table), "old pages");
        EXPECT_TRUE(QFileInfo(swapped).isSymLink()) << "the planted link is left";
        ::unlink(QFile::encodeName(swapped).constData());
    }
    // A name of the program's needs no temporary name: the file takes its name from its
    // descriptor.
    swapped.clear();
    QString placed;
    ASSERT_TRUE(Save({folder.Shared(QStringLiteral("new.pdf")), {}, {}}, "pages", &placed).ok());
    EXPECT_TRUE(swapped.isEmpty());
    EXPECT_EQ(zartest::ReadBytes(placed), "pages");
}

// Where no open file can be named from its descriptor (no /proc), the file is made under a
// temporary name beside the target: a link put there the moment it is made is not written
// through either, and every kind of save still goes in place whole.
TEST(FileSave, WithoutProcTheTemporaryNameIsCheckedAsTheFileGoesInPlace) {
    SharedSaveFolder folder;
    if (zartest::RunInChildProcess([] { return HideProcForSaves() ? 0 : 1; }) != 0)
        GTEST_SKIP() << "/proc cannot be hidden here (needs root)";
    const QString table = folder.Shared(QStringLiteral("table.pdf"));
    Write(table, "old pages");
    const int saves = zartest::RunInChildProcess([&] {
        if (!HideProcForSaves()) return 1;
        QString placed;
        if (!Save({folder.Shared(QStringLiteral("r.xlsx")), {}, {}}, "first", &placed).ok() ||
            !Save({folder.Shared(QStringLiteral("r.xlsx")), {}, {}}, "second", &placed).ok() ||
            placed != folder.Shared(QStringLiteral("r_2.xlsx")))
            return 2;
        if (!Save({table, IdentityOf(table), {}}, "agreed", &placed).ok()) return 3;
        if (!Save({folder.Shared(QStringLiteral("SorvexList")), {}, {}, true}, "a", &placed).ok() ||
            !Save({folder.Shared(QStringLiteral("SorvexList")), {}, {}, true}, "b", &placed).ok())
            return 4;
        return 0;
    });
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(zartest::ReadBytes(table), "agreed");
    EXPECT_EQ(zartest::ReadBytes(folder.Shared(QStringLiteral("SorvexList"))), "b");
    EXPECT_EQ(Files(folder.Shared()),
              (QStringList{"r.xlsx", "r_2.xlsx", "SorvexList", "table.pdf"}))
        << "no temporary file is left";

    const int swappedSave = zartest::RunInChildProcess([&] {
        if (!HideProcForSaves()) return 1;
        QString swapped;
        ScopedNameHook hook([&](const QString& temporary) {
            swapped = temporary;
            folder.Plant(temporary, folder.Thesis());
        });
        QString placed;
        const Status saved = Save({folder.Shared(QStringLiteral("s.xlsx")), {}, {}}, "x", &placed);
        if (saved.ok() || swapped.isEmpty() || !saved.text.contains(swapped)) return 2;
        return QFileInfo(swapped).isSymLink() ? 0 : 3;
    });
    EXPECT_EQ(swappedSave, 0);
    EXPECT_TRUE(folder.Untouched());
    EXPECT_FALSE(QFileInfo::exists(folder.Shared(QStringLiteral("s.xlsx"))));
}

// The program's own file at a name it writes again is replaced whatever regular file stands
// there, keeping its mode; a folder, a pipe or a device there is refused by name.
TEST(FileSave, TheProgramsOwnFileIsReplacedAndNoFileThereIsRefusedByName) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString params = dir.filePath(QStringLiteral("sorvex.params"));
    Write(params, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(params).constData(), 0640), 0);
    QString placed;
    ASSERT_TRUE(Save({params, {}, {}, true}, "new", &placed).ok());
    EXPECT_EQ(placed, params);
    EXPECT_EQ(zartest::ReadBytes(params), "new");
    EXPECT_EQ(zartest::ModeOf(params), 0640u);
    ASSERT_TRUE(Save({dir.filePath(QStringLiteral("fresh")), {}, {}, true}, "made", &placed).ok());
    EXPECT_EQ(zartest::ReadBytes(placed), "made");

    const QString fifo = dir.filePath(QStringLiteral("SorvexList"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sorvex_options.params")));
    for (const QString& name : {fifo, dir.filePath(QStringLiteral("sorvex_options.params"))}) {
        const Status saved = Save({name, {}, {}, true}, "list", &placed);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.text.contains(name)) << saved.text.toStdString();
    }
    EXPECT_EQ(Files(dir.path()), (QStringList{"fresh", "sorvex.params", "SorvexList"}));
}

// A library that opens the file it writes by its name writes a scratch file in the user's own
// temporary folder; its bytes become the saved file's, and the scratch file goes.
TEST(FileSave, AScratchFileOfALibraryBecomesTheSavedFile) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("BSA2Summary.xlsx"));
    CFileSave save;
    ASSERT_TRUE(save.Begin({target, {}, {}}).ok());
    QString scratch;
    ASSERT_TRUE(save.MakeScratch(&scratch).ok());
    EXPECT_FALSE(scratch.startsWith(dir.path()));
    EXPECT_EQ(QFileInfo(QFileInfo(scratch).path()).path(), temp.path());
    const QByteArray bytes(3 * 1024 * 1024 + 5, 'w');
    Write(scratch, bytes);
    QString placed;
    ASSERT_TRUE(save.Place(&placed).ok());
    EXPECT_EQ(placed, target);
    EXPECT_EQ(zartest::ReadBytes(target), bytes);
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_EQ(Files(dir.path()), QStringList{"BSA2Summary.xlsx"});
}

// A file of the program's own that the user made read-only (to keep his parameters as they are)
// is not replaced: the save fails naming it. Root may write any file: there the save is made by
// another user, in a child that is that user.
TEST(FileSave, TheProgramsOwnFileMadeReadOnlyIsNotReplaced) {
    QTemporaryDir dir;  // in the system's temporary folder, which the other user may enter
    zartest::ScopedTempFolder temp;
    const QString params = dir.filePath(QStringLiteral("sorvex.params"));
    Write(params, "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(params).constData(), 0444), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const QString& path : {dir.path(), params})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    const int result = zartest::RunInChildProcess([&] {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 1;
        QString placed;
        const Status saved = Save({params, {}, {}, true}, "replaced", &placed);
        return !saved.ok() && saved.text.contains(params) ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(zartest::ReadBytes(params), "kept");
    EXPECT_EQ(Files(dir.path()), QStringList{QStringLiteral("sorvex.params")});
}

// A save in a folder the program holds open: the name is put in that very folder through its
// descriptor, whatever took the folder's path since (a link of another user's to a folder of the
// user's); every kind of save works there, and messages name the folder as the program knows it.
TEST(FileSave, ASaveInAHeldFolderNeverGoesByItsPathAgain) {
    SharedSaveFolder folder;
    const QString run = folder.Shared(QStringLiteral("runB"));
    ASSERT_TRUE(QDir().mkdir(run));
    const int held = ::open(QFile::encodeName(run).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The folder moved away and a link to the user's home put at its name.
    const QString moved = folder.Shared(QStringLiteral("runB-moved"));
    ASSERT_EQ(::rename(QFile::encodeName(run).constData(), QFile::encodeName(moved).constData()),
              0);
    ASSERT_TRUE(QFile::link(folder.Home(QString()), run));

    const auto inHeld = [&](const QString& name, bool own = false,
                            std::function<QString(int)> next = {}) {
        SaveTarget target{name, {}, std::move(next), own};
        target.folder = held;
        target.folderPath = run;
        return target;
    };
    QString placed;
    ASSERT_TRUE(Save(inHeld(QStringLiteral("SorvexList"), true), "list", &placed).ok());
    EXPECT_EQ(placed, QStringLiteral("SorvexList"));
    ASSERT_TRUE(Save(inHeld(QStringLiteral("SorvexList"), true), "list again", &placed).ok());
    ASSERT_TRUE(Save(inHeld(QStringLiteral("r.xlsx")), "first", &placed).ok());
    ASSERT_TRUE(Save(inHeld(QStringLiteral("r.xlsx")), "second", &placed).ok());
    EXPECT_EQ(placed, QStringLiteral("r_2.xlsx"));
    ASSERT_TRUE(Save(inHeld(QStringLiteral("r.xlsx"), false,
                            [](int n) { return QStringLiteral("r-%1.xlsx").arg(n); }),
                     "third", &placed)
                    .ok());
    EXPECT_EQ(placed, QStringLiteral("r-1.xlsx"));
    SaveTarget agreed = inHeld(QStringLiteral("r.xlsx"));
    agreed.agreed = IdentityOf(moved + QStringLiteral("/r.xlsx"));
    ASSERT_TRUE(Save(agreed, "agreed", &placed).ok());
    EXPECT_EQ(placed, QStringLiteral("r.xlsx"));

    EXPECT_EQ(zartest::ReadBytes(moved + QStringLiteral("/SorvexList")), "list again");
    EXPECT_EQ(zartest::ReadBytes(moved + QStringLiteral("/r.xlsx")), "agreed");
    EXPECT_EQ(zartest::ReadBytes(moved + QStringLiteral("/r_2.xlsx")), "second");
    EXPECT_EQ(zartest::ReadBytes(moved + QStringLiteral("/r-1.xlsx")), "third");
    EXPECT_EQ(Files(moved), (QStringList{"r-1.xlsx", "r.xlsx", "r_2.xlsx", "SorvexList"}));
    EXPECT_TRUE(folder.Untouched());

    // A name that is no single name of the folder is refused; a failure names the folder as the
    // program knows it.
    for (const QString& name :
         {QStringLiteral("../thesis.txt"), QStringLiteral(".."), QStringLiteral("sub/x")}) {
        const Status saved = Save(inHeld(name, true), "x", &placed);
        EXPECT_FALSE(saved.ok()) << name.toStdString();
        EXPECT_TRUE(saved.text.contains(run)) << saved.text.toStdString();
    }
    ASSERT_TRUE(QDir(moved).mkdir(QStringLiteral("sorvex.params")));
    const Status onFolder = Save(inHeld(QStringLiteral("sorvex.params"), true), "p", &placed);
    EXPECT_FALSE(onFolder.ok());
    EXPECT_TRUE(onFolder.text.contains(run + QStringLiteral("/sorvex.params")))
        << onFolder.text.toStdString();
    EXPECT_TRUE(folder.Untouched());
    ::close(held);
}

// Saves through the user's own relative links write the file the kernel reaches; in the group's
// folder, the user's own links that another user renamed to a name the program writes (the
// database link to the list's name, the thesis link to the option summary's) are refused by
// name, in a save to a path and in a held folder alike, and nothing of the user's is touched.
TEST(FileSave, ASaveGoesWhereTheKernelGoesAndNeverThroughALinkSomeoneElseCouldHaveMoved) {
    SharedSaveFolder folder;
    const QString top = folder.dir.path();
    for (const char* made :
         {"real", "real/proj", "real/proj/results", "real/proj/common", "home/common"})
        ASSERT_TRUE(QDir(top).mkdir(QString::fromLatin1(made)));
    Write(folder.Home(QStringLiteral("common/out.txt")), "precious user data");
    ASSERT_TRUE(QFile::link(QStringLiteral("../real/proj/results"), folder.Home("results")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../common/out.txt"),
                            top + QStringLiteral("/real/proj/results/out.txt")));
    QString placed;
    ASSERT_TRUE(
        Save({folder.Home(QStringLiteral("results/out.txt")), {}, {}, true}, "saved", &placed)
            .ok());
    EXPECT_EQ(zartest::ReadBytes(top + QStringLiteral("/real/proj/common/out.txt")), "saved");
    EXPECT_EQ(zartest::ReadBytes(folder.Home(QStringLiteral("common/out.txt"))),
              "precious user data");

    if (::geteuid() != 0) GTEST_SKIP() << "giving the folder to a second user's group needs root";
    ASSERT_EQ(::chown(QFile::encodeName(folder.Shared()).constData(), 0, kSecondUser), 0);
    ASSERT_TRUE(QFile::link(folder.Thesis(), folder.Shared(QStringLiteral("SorvexList"))));
    const int held =
        ::open(QFile::encodeName(folder.Shared()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    SaveTarget inHeld{QStringLiteral("SorvexList"), {}, {}, true};
    inHeld.folder = held;
    inHeld.folderPath = folder.Shared();
    for (const SaveTarget& target :
         {SaveTarget{folder.Shared(QStringLiteral("SorvexList")), {}, {}, true}, inHeld}) {
        const Status saved = Save(target, "a list", &placed);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.text.startsWith(folder.Shared(QStringLiteral("SorvexList")) +
                                          QStringLiteral(" is a symbolic link in ")))
            << saved.text.toStdString();
        EXPECT_TRUE(folder.Untouched());
        EXPECT_TRUE(QFileInfo(folder.Shared(QStringLiteral("SorvexList"))).isSymLink());
    }
    ::close(held);
}
