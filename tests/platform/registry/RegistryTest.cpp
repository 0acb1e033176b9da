/*
 * Exercises the settings store behind RegKey: a tree of keys and typed values, kept for each root
 * in its own file, where ScopedConfigDir gives every test a settings folder of its own. Most tests
 * write through one RegKey, call ResetRegistryCache so the next open reads the file rather than
 * memory, and check what comes back. Others damage the file, block its lock, fill the disk or drop
 * rights in a child process, then check that the stored settings survive and that the reason is
 * named. What the store has to tell comes out through TakeRegistryStatuses or a notifier set with
 * SetRegistryStatusNotifier, never as a box; StoreStatuses and MessageBoxCapture check this.
 */
#include "platform/registry/RegKey.h"

#include "platform/core/FileLock.h"
#include "platform/core/Numbers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;
using zartest::MessageBoxCapture;
using zartest::ScopedConfigDir;

namespace {
// What the store keeps for the window to show while one lives; the store itself shows no box.
class StoreStatuses {
  public:
    // Drains statuses left over from earlier work, so shown() reports only those raised while this
    // object lives.
    StoreStatuses() { (void)TakeRegistryStatuses(); }
    // Any message box captured during this object's lifetime fails the test, because the store
    // must hand its text to the window instead of showing it.
    ~StoreStatuses() {
        EXPECT_TRUE(boxes_.shown().empty())
            << "the store showed a box: " << boxes_.texts().join('\n').toStdString();
    }
    StoreStatuses(const StoreStatuses&) = delete;
    StoreStatuses& operator=(const StoreStatuses&) = delete;

    // Appends whatever is taken on each call, so shown() can be called again and again (as the
    // tests index shown()[0] after checking the size) and still return the earlier statuses.
    const std::vector<Status>& shown() {
        for (Status& status : TakeRegistryStatuses()) statuses_.push_back(std::move(status));
        return statuses_;
    }
    // Just the texts of shown(), in order, for substring checks and failure messages.
    QStringList texts() {
        QStringList texts;
        for (const Status& status : shown()) texts << status.text;
        return texts;
    }

  private:
    // Captures boxes for the object's whole lifetime; statuses_ keeps everything taken so far.
    MessageBoxCapture boxes_;
    std::vector<Status> statuses_;
};

// Backslash-separated like a Windows registry path; NamesIgnoreCaseAndKeepTheirSpelling shows '/'
// separates levels as well.
const QString kProgramKey = QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser");

// Settings stored before a test attacks their store: "kept" = "yes" under keyPath.
void StoreKept(const QString& keyPath) {
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // even if this write fails.
    ASSERT_TRUE(RegKey(RegRoot::CurrentUser, keyPath, true)
                    .writeString(QStringLiteral("kept"), QStringLiteral("yes")));
}
}  // namespace

// Every value type must read back unchanged after the cache is dropped, which proves that the
// file, not memory, holds each value with its type.
TEST(Registry, ValuesReadBackWithTheirType) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, kProgramKey, true);
    ASSERT_TRUE(key.isValid());
    EXPECT_TRUE(
        key.writeString(QStringLiteral("BlastUrl"), QStringLiteral("http://localhost/blast")));
    EXPECT_TRUE(key.writeInt(QStringLiteral("MaxRank"), -7));
    EXPECT_TRUE(key.writeDouble(QStringLiteral("Tolerance"), 0.1));
    EXPECT_TRUE(key.writeStringList(QStringLiteral("Ranges"),
                                    {QStringLiteral("1"), QStringLiteral("2.5")}));
    // The length 3 is needed: without it the constructor stops at the leading '\0' and the blob
    // would be empty.
    EXPECT_TRUE(key.writeBinary(QStringLiteral("Blob"), QByteArray("\0\1\2", 3)));

    ResetRegistryCache();  // read from the file, not from memory
    RegKey again(RegRoot::CurrentUser, kProgramKey, false);
    ASSERT_TRUE(again.isValid());
    QString s;
    int i = 0;
    double d = 0;
    QStringList l;
    QByteArray b;
    EXPECT_TRUE(again.readString(QStringLiteral("BlastUrl"), s));
    EXPECT_EQ(s, QStringLiteral("http://localhost/blast"));
    EXPECT_TRUE(again.readInt(QStringLiteral("MaxRank"), i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(again.readDouble(QStringLiteral("Tolerance"), d));
    // An exact comparison: the text stored for 0.1 must parse back to the very same double.
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(again.readStringList(QStringLiteral("Ranges"), l));
    EXPECT_EQ(l, QStringList({QStringLiteral("1"), QStringLiteral("2.5")}));
    EXPECT_TRUE(again.readBinary(QStringLiteral("Blob"), b));
    EXPECT_EQ(b, QByteArray("\0\1\2", 3));
    // The type is kept along with the value, so an int written by writeInt reports RegType::Int.
    EXPECT_EQ(again.valueType(QStringLiteral("MaxRank")), RegType::Int);
}

// A value is not converted between types: the string "12" does not read as an int, and a failed
// read, whether for a mismatch or a missing name, leaves the caller's 99 untouched.
TEST(Registry, ReadOfMissingOrOtherTypedValueLeavesTheDefault) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, kProgramKey, true);
    key.writeString(QStringLiteral("Count"), QStringLiteral("12"));
    int value = 99;
    EXPECT_FALSE(key.readInt(QStringLiteral("Count"), value));
    EXPECT_FALSE(key.readInt(QStringLiteral("Missing"), value));
    EXPECT_EQ(value, 99);
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirSpelling) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\Korvath\\Veltrix"), true);
    key.writeInt(QStringLiteral("Pairs OK"), 1);
    // One path with '/' creates two levels, Defaults and Mass Spectrometer below it, so the parent
    // lists only "Defaults".
    RegKey sub = key.subKey(QStringLiteral("Defaults/Mass Spectrometer"), true);
    ASSERT_TRUE(sub.isValid());
    int v = 0;
    // Key path, value name and separator all differ from how they were written, yet the lookup
    // finds the value.
    EXPECT_TRUE(RegKey(RegRoot::CurrentUser, QStringLiteral("SOFTWARE/korvath/VELTRIX"), false)
                    .readInt(QStringLiteral("pairs ok"), v));
    EXPECT_EQ(v, 1);
    // Listings give names as first spelt, not as later looked up.
    EXPECT_EQ(key.subKeyNames(), QStringList{QStringLiteral("Defaults")});
    EXPECT_EQ(key.valueNames(), QStringList{QStringLiteral("Pairs OK")});
}

// Without create a missing key opens invalid, and every read and write through it fails.
TEST(Registry, OpeningWithoutCreateFailsForMissingKey) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::LocalMachine, QStringLiteral("Software\\Nothing"), false);
    EXPECT_FALSE(key.isValid());
    QString s;
    EXPECT_FALSE(key.readString(QStringLiteral("x"), s));
    EXPECT_FALSE(key.writeString(QStringLiteral("x"), QStringLiteral("y")));
}

// Each root has its own file, so a key made under LocalMachine does not exist under CurrentUser.
TEST(Registry, RootsAreSeparate) {
    ScopedConfigDir dir;
    RegKey(RegRoot::LocalMachine, QStringLiteral("Software\\A"), true)
        .writeInt(QStringLiteral("v"), 1);
    EXPECT_FALSE(RegKey::keyExists(RegRoot::CurrentUser, QStringLiteral("Software\\A")));
    EXPECT_NE(RegistryFilePath(RegRoot::LocalMachine), RegistryFilePath(RegRoot::CurrentUser));
}

TEST(Registry, DeletesValuesAndWholeSubtrees) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\T"), true);
    key.writeInt(QStringLiteral("a"), 1);
    key.subKey(QStringLiteral("x\\y\\z"), true).writeInt(QStringLiteral("deep"), 2);
    // Deletion matches names without case: "A" removes the value written as "a".
    EXPECT_TRUE(key.deleteValue(QStringLiteral("A")));
    EXPECT_EQ(key.valueType(QStringLiteral("a")), RegType::None);
    // Deleting "X" removes the whole x\y\z subtree together with the value stored deep in it.
    EXPECT_TRUE(key.deleteSubKey(QStringLiteral("X")));
    EXPECT_FALSE(RegKey::keyExists(RegRoot::CurrentUser, QStringLiteral("Software\\T\\x\\y")));
    EXPECT_TRUE(key.subKeyNames().isEmpty());
    // deleteKey removes the key itself, not only its contents.
    EXPECT_TRUE(RegKey::deleteKey(RegRoot::CurrentUser, QStringLiteral("Software\\T")));
    EXPECT_FALSE(RegKey::keyExists(RegRoot::CurrentUser, QStringLiteral("Software\\T")));
}

// The store's file lies under the folder ScopedConfigDir provides, and the first write creates it.
TEST(Registry, ConfigDirectoryIsMovedByTheEnvironment) {
    ScopedConfigDir dir;
    RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\M"), true)
        .writeInt(QStringLiteral("v"), 5);
    EXPECT_TRUE(
        QFileInfo(RegistryFilePath(RegRoot::CurrentUser)).absolutePath().startsWith(dir.path()));
    EXPECT_TRUE(QFile::exists(RegistryFilePath(RegRoot::CurrentUser)));
}

TEST(Registry, DamagedFileIsKeptAsideAndTheUserIsTold) {
    ScopedConfigDir dir;
    StoreStatuses told;
    const QString path = RegistryFilePath(RegRoot::CurrentUser);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // Kept inside a block so the file is closed and its bytes flushed before the store reads
        // the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Truncated JSON that cannot be parsed.
        f.write("{ \"keys\": { broken");
    }
    // Forces the damaged file to be read instead of any cached tree.
    ResetRegistryCache();
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\X"), false);
    EXPECT_FALSE(key.isValid());
    // Exactly one status: the damage is reported once, while the key's open fails.
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_TRUE(told.shown()[0].text.contains(QStringLiteral("damaged")));
    // The damaged content survives in a copy beside the store.
    const QStringList kept = QDir(QFileInfo(path).absolutePath())
                                 .entryList({QStringLiteral("HKEY_CURRENT_USER.json.damaged-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds the damaged bytes exactly, so nothing the user had is lost.
    EXPECT_EQ(copy.readAll(), QByteArray("{ \"keys\": { broken"));
    // And the store works again from empty.
    RegKey fresh(RegRoot::CurrentUser, QStringLiteral("Software\\X"), true);
    // With create, the store starts again from an empty tree and writes succeed.
    EXPECT_TRUE(fresh.writeInt(QStringLiteral("v"), 3));
}

TEST(Registry, WriteThatCannotTakeTheLockFailsAndKeepsWhatWasStored) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\L"), true);
    ASSERT_TRUE(key.writeString(QStringLiteral("kept"), QStringLiteral("yes")));
    // Something that is not a lock file stands in the lock's place: no write may go ahead.
    const QString lock = RegistryFilePath(RegRoot::CurrentUser) + QStringLiteral(".lock");
    // Removes the real lock file first, so that mkpath can put a folder in its place.
    QFile::remove(lock);
    // A folder with something inside stands at the lock's path, so it cannot be opened or replaced
    // as a lock file.
    ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/inside")));
    StoreStatuses told;
    // A write the user waits on fails to its owner, each time, and the window is not told besides.
    for (int i = 0; i < 2; ++i) {
        // While a RegistryWriteCheck lives, a failed write is reported through its Outcome instead
        // of through the statuses for the window.
        RegistryWriteCheck check;
        EXPECT_TRUE(check.Outcome().ok());
        EXPECT_FALSE(key.writeString(QStringLiteral("other"), QStringLiteral("no")));
        // Each of the two rounds fails the same way; the first failure is not remembered to quiet
        // the second.
        EXPECT_EQ(check.Outcome().kind, StatusKind::Error);
        EXPECT_TRUE(check.Outcome().text.contains(QStringLiteral("cannot be locked")))
            << check.Outcome().text.toStdString();
    }
    EXPECT_TRUE(told.shown().empty()) << told.texts().join('\n').toStdString();
    // With no RegistryWriteCheck in scope, the same failure lands in the statuses meant for the
    // window.
    EXPECT_FALSE(key.writeString(QStringLiteral("other"), QStringLiteral("no")));
    EXPECT_FALSE(told.shown().empty());
    // Once the folder is gone and the cache dropped, the file shows that "kept" survived and
    // "other" was never stored.
    QDir(lock).removeRecursively();
    ResetRegistryCache();
    QString v;
    EXPECT_TRUE(RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\L"), false)
                    .readString(QStringLiteral("kept"), v));
    EXPECT_EQ(v, QStringLiteral("yes"));
    EXPECT_EQ(RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\L"), false)
                  .valueType(QStringLiteral("other")),
              RegType::None);
}

TEST(Registry, FolderThatCannotBeCreatedFailsWithAMessage) {
    ScopedConfigDir dir;
    // A file stands where the settings folder should be.
    const QString blocker = dir.path() + QStringLiteral("/blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The settings folder is placed beneath a regular file, so creating it fails with ENOTDIR,
    // whose system text the message must carry.
    qputenv("ZAR_CONFIG_DIR", (blocker + QStringLiteral("/settings")).toLocal8Bit());
    ResetRegistryCache();
    StoreStatuses told;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\Y"), true);
    EXPECT_FALSE(key.isValid());
    ASSERT_FALSE(told.shown().empty());
    EXPECT_TRUE(told.shown()[0].text.contains(QStringLiteral("settings folder")));
    EXPECT_TRUE(told.shown()[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
        << "the reason: " << told.shown()[0].text.toStdString();
}

TEST(Registry, StoredFileIsNotDamagedWhenAWriteFails) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\Z"), true);
    ASSERT_TRUE(key.writeString(QStringLiteral("kept"), QStringLiteral("yes")));
    const QString path = RegistryFilePath(RegRoot::CurrentUser);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Make the folder read-only: the temporary file cannot be created, the old file stays whole.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    StoreStatuses told;
    const bool wrote = key.writeString(QStringLiteral("other"), QStringLiteral("no"));
    // Permissions come back before any check or skip, so the folder is writable again whatever
    // follows.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user who ignores permission bits, such as root, can write anyway, which makes this test
    // meaningless.
    if (wrote) GTEST_SKIP() << "this user can write into read-only folders";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(told.shown().empty());
}

TEST(Registry, AFullDiskFailsTheWriteAndKeepsTheStoredSettings) {
    ScopedConfigDir dir;
    const QString keyPath = QStringLiteral("Software\\Full");
    ASSERT_TRUE(RegKey(RegRoot::CurrentUser, keyPath, true)
                    .writeString(QStringLiteral("kept"), QStringLiteral("yes")));
    // The lambda's 0 or 1 becomes result: 0 only when a 20000-character value, far beyond the 8
    // KiB limit, fails to save and the user is told "Unable to save".
    const int result = zartest::RunWithFileSizeLimit(8 * 1024, [&] {
        StoreStatuses told;
        RegKey key(RegRoot::CurrentUser, keyPath, true);
        const bool wrote = key.writeString(QStringLiteral("big"), QString(20000, QLatin1Char('x')));
        return !wrote && told.texts().join(' ').contains(QStringLiteral("Unable to save")) ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the write must fail with a message";
    // Back without the limit, the file is read fresh: the old value is there, "big" is not, and
    // reading it raises nothing, so the failed save left no damage.
    ResetRegistryCache();
    StoreStatuses told;
    RegKey again(RegRoot::CurrentUser, keyPath, false);
    QString v;
    EXPECT_TRUE(again.readString(QStringLiteral("kept"), v));
    EXPECT_EQ(v, QStringLiteral("yes"));
    EXPECT_EQ(again.valueType(QStringLiteral("big")), RegType::None);
    EXPECT_TRUE(told.shown().empty()) << told.texts().join('\n').toStdString();
}

TEST(Registry, AFolderThatCannotBeWrittenIsToldAtOnce) {
    ScopedConfigDir dir;
    const QString keyPath = QStringLiteral("Software\\ReadOnly");
    ASSERT_TRUE(RegKey(RegRoot::CurrentUser, keyPath, true)
                    .writeString(QStringLiteral("kept"), QStringLiteral("yes")));
    // The folder and the way to it must stay readable by whoever the child becomes.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    // The folder loses its write bit and the file becomes read-only, so a save can neither replace
    // nor rewrite the file.
    QFile::setPermissions(dir.path(), readable);
    QFile::setPermissions(RegistryFilePath(RegRoot::CurrentUser),
                          QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // Runs in a child that drops superuser rights, so the permission bits actually apply; 2 means
    // the rights could not be dropped.
    const int result = zartest::RunInChildProcess([&] {
        if (!zartest::DropSuperUserRights()) return 2;
        ResetRegistryCache();
        StoreStatuses told;
        // Opened without create: the key already exists, so only the write itself can fail.
        RegKey key(RegRoot::CurrentUser, keyPath, false);
        if (key.writeString(QStringLiteral("other"), QStringLiteral("no"))) return 3;
        const QString text = told.texts().join(' ');
        // The reason must be EACCES and "cannot be written", not a lock failure, even though the
        // lock file sits in the same unwritable folder.
        return text.contains(QStringLiteral("cannot be written")) &&
                       text.contains(QString::fromLocal8Bit(std::strerror(EACCES))) &&
                       !text.contains("locked")
                   ? 0
                   : 1;
    });
    // Gives the owner write back to the folder; the file itself stays read-only.
    QFile::setPermissions(dir.path(), readable | QFileDevice::WriteOwner);
    if (result == 2) GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(result, 0);
}

namespace {

// A save of a new value under `keyPath` that must fail: 0 when what the store told names `reason`
// and does not take the failure for a folder that cannot be written.
int RegistrySaveFailsFor(const QString& keyPath, const char* reason) {
    // Drops the cache so the store is read fresh in whatever process runs this. Returns 1 when the
    // save succeeded and 2 when the message lacks the reason or blames the folder.
    ResetRegistryCache();
    StoreStatuses told;
    RegKey key(RegRoot::CurrentUser, keyPath, true);
    if (key.writeString(QStringLiteral("more"), QStringLiteral("no"))) return 1;
    const QString text = told.texts().join(' ');
    return text.contains(QString::fromLocal8Bit(reason)) &&
                   !text.contains(QStringLiteral("cannot be written"))
               ? 0
               : 2;
}

}  // namespace

// A file size limit the system sets is named as the reason a save failed, not taken for a folder
// that cannot be written: locking the settings writes nothing.
TEST(Registry, AFileSizeLimitIsNamedAsTheReason) {
    ScopedConfigDir dir;
    const QString keyPath = QStringLiteral("Software\\Full");
    StoreKept(keyPath);
    // With a limit of 0, any byte written to a file fails with EFBIG, so the expected reason is
    // that error's system text.
    EXPECT_EQ(zartest::RunWithFileSizeLimit(
                  0, [&] { return RegistrySaveFailsFor(keyPath, std::strerror(EFBIG)); }),
              0);
}

// So is a disk with no room left, on a file system of 64 kB mounted for the test: where this
// machine lets a test mount one (a mount namespace of its own and the mount need root), else
// the test is skipped, by name.
TEST(Registry, AFullDiskIsNamedAsTheReason) {
    ScopedConfigDir dir;
    const QString keyPath = QStringLiteral("Software\\Full");
    StoreKept(keyPath);
    const int full = zartest::RunInChildProcess([&] {
        const QByteArray folder = QFile::encodeName(dir.path());
        // The child gets its own mount namespace and makes every mount private, so the tmpfs stays
        // invisible outside; a 64 kB tmpfs mounted over the settings folder hides the file
        // StoreKept wrote, so the store there starts empty.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
            return zartest::kCannotRunHere;
        QFile filler(dir.path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return 3;
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a write or a flush fails, leaving no room for the save.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        return RegistrySaveFailsFor(keyPath, std::strerror(ENOSPC));
    });
    if (full == zartest::kCannotRunHere)
        GTEST_SKIP() << "no file system can be mounted here (a mount namespace needs root)";
    EXPECT_EQ(full, 0);
}

// A lock is the kernel's, held by a running program only: one that another program holds makes
// a save wait and then fail by name; one whose holder was killed is taken at once.
TEST(Registry, ALockIsHeldOnlyByARunningProgram) {
    ScopedConfigDir dir;
    const QString keyPath = QStringLiteral("Software\\Lock");
    StoreKept(keyPath);
    // The pipe lets the parent wait until the child reports whether it holds the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FileLock lock;
        // The child takes the store's lock file and sends 1 if it was locked, then sleeps in
        // pause() holding the lock until it is killed.
        const char c = lock.lock(RegistryFilePath(RegRoot::CurrentUser) + QStringLiteral(".lock"),
                                 0) == FileLock::Outcome::Locked;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        _exit(0);
    }
    char locked = 0;
    // Blocks until the child has answered, so the save below always meets a held lock.
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    {
        StoreStatuses told;
        // Opened without create, since StoreKept already made the key.
        EXPECT_FALSE(RegKey(RegRoot::CurrentUser, keyPath, false)
                         .writeString(QStringLiteral("other"), QStringLiteral("no")));
        EXPECT_TRUE(told.texts().join(' ').contains(QStringLiteral("locked by another program")))
            << told.texts().join(' ').toStdString();
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // After SIGKILL and waitpid the holder is gone, so its lock is free and the save succeeds with
    // nothing to tell.
    StoreStatuses told;
    EXPECT_TRUE(RegKey(RegRoot::CurrentUser, keyPath, false)
                    .writeString(QStringLiteral("other"), QStringLiteral("yes")));
    EXPECT_TRUE(told.shown().empty());
}

TEST(Registry, DoublesIgnoreTheUsersDecimalComma) {
    ScopedConfigDir dir;
    // The current name is copied into a string, because the next setlocale call may overwrite the
    // text it returned.
    const char* had = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = had ? had : "C";
    // A locale with a decimal comma, so any formatting that follows LC_NUMERIC would write
    // "1234,5678".
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\N"), true);
    key.writeDouble(QStringLiteral("d"), 1234.5678);
    ResetRegistryCache();
    double d = 0;
    EXPECT_TRUE(RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\N"), false)
                    .readDouble(QStringLiteral("d"), d));
    // Restores the locale before the checks, so a failing check cannot leave it changed for later
    // tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(d, 1234.5678);
    QFile f(RegistryFilePath(RegRoot::CurrentUser));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds a decimal point whatever the user's locale is.
    EXPECT_TRUE(f.readAll().contains("1234.5678"));
}

TEST(Registry, ConcurrentWritersLoseNothing) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\C"), true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads, each with its own RegKey, write 25 names apiece: t0_0 to t3_24.
        threads.emplace_back([t] {
            RegKey k(RegRoot::CurrentUser, QStringLiteral("Software\\C"), false);
            for (int i = 0; i < 25; ++i) k.writeInt(QStringLiteral("t%1_%2").arg(t).arg(i), i);
        });
    }
    for (auto& th : threads) th.join();
    ResetRegistryCache();
    // After the cache is dropped, all 4 × 25 = 100 names must be in the file, none overwritten by
    // another thread's save.
    EXPECT_EQ(
        RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\C"), false).valueNames().size(),
        100);
}

// A FIFO (or anything but a file) where the settings file belongs is refused at once: every
// program that reads settings would otherwise wait in open() for good. Nothing is written over
// it, and the lock file's place is checked the same way.
TEST(Registry, ASettingsFileThatIsNoFileIsRefusedNotWaitedFor) {
    // The empty suffix puts the FIFO at the settings file's own path; ".lock" puts it at the lock
    // file's path.
    for (const char* name : {"", ".lock"}) {
        SCOPED_TRACE(name);
        ScopedConfigDir dir;
        const QString path = RegistryFilePath(RegRoot::CurrentUser) + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Runs in a child, so a store that blocks in open() shows up as kChildHung instead of
        // hanging the test run.
        const int result = zartest::RunInChildProcess([&] {
            ResetRegistryCache();
            StoreStatuses told;
            int value = 7;
            RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\F"), false)
                .readInt(QStringLiteral("v"), value);
            // The failed read must leave 7 as it was; a failed write returns 2, a missing FIFO
            // message returns 3.
            if (value != 7) return 1;
            if (RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\F"), true)
                    .writeInt(QStringLiteral("v"), 3))
                return 2;
            return told.texts().join(' ').contains(
                       QStringLiteral("is a named pipe (FIFO), not a file"))
                       ? 0
                       : 3;
        });
        EXPECT_EQ(result, 0) << (result == zartest::kChildHung ? "it waited" : "");
        // The path still exists and is still not a regular file, so nothing was written over it.
        EXPECT_TRUE(QFileInfo(path).isFile() == false && QFileInfo::exists(path))
            << "the FIFO is left as it was";
    }
}

// An entry the store cannot read back (a value of another kind than its type, an unknown type,
// a name twice) is left out, and the next save would drop it: the file is kept aside first, as
// a damaged file is, and the user is told where.
TEST(Registry, EntriesThatCannotBeReadAreKeptAsideBeforeASaveDropsThem) {
    // Each case puts one unreadable entry next to "Good": 3. The last one repeats Good's name in
    // other case, which the store treats as the same name.
    const struct {
        const char* entry;
        const char* where;
    } cases[] = {
        {R"("Bad": {"type": "int", "value": "three"})", "Software\\M\\Bad"},
        {R"("Bad": {"type": "int", "value": 2.5})", "Software\\M\\Bad"},
        {R"("Bad": {"type": "color", "value": "red"})", "Software\\M\\Bad"},
        {R"("Bad": {"type": "strings", "value": ["a", 2]})", "Software\\M\\Bad"},
        {R"("Bad": {"type": "binary", "value": "**"})", "Software\\M\\Bad"},
        {R"("Bad": 5)", "Software\\M\\Bad"},
        {R"("good": {"type": "string", "value": "twice"})", "Software\\M\\good"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ScopedConfigDir dir;
        const QString path = RegistryFilePath(RegRoot::CurrentUser);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Builds the nested JSON of key "Software\M", holding the good value and the case's entry.
        const QByteArray text = QByteArray(R"({"keys": {"Software": {"keys": {"M": {"values": {)") +
                                R"("Good": {"type": "int", "value": 3}, )" + c.entry + "}}}}}}";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        ResetRegistryCache();
        StoreStatuses told;
        RegKey key(RegRoot::CurrentUser, QStringLiteral("Software\\M"), false);
        int good = 0;
        // The sound value reads back despite the entry dropped beside it.
        ASSERT_TRUE(key.readInt(QStringLiteral("Good"), good));
        EXPECT_EQ(good, 3);
        // Only the save below, which would drop the entry, keeps the file aside.
        EXPECT_TRUE(told.shown().empty()) << "reading alone keeps the file as it is";
        ASSERT_TRUE(key.writeInt(QStringLiteral("New"), 4));
        const QStringList kept =
            QDir(QFileInfo(path).absolutePath())
                .entryList({QStringLiteral("HKEY_CURRENT_USER.json.damaged-*")});
        ASSERT_EQ(kept.size(), 1);
        QFile copy(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy holds the file exactly as it was before the save.
        EXPECT_EQ(copy.readAll(), text);
        // One status, naming the key path of the dropped entry and the copy's file name.
        ASSERT_EQ(told.texts().size(), 1);
        EXPECT_TRUE(told.texts()[0].contains(c.where)) << told.texts()[0].toStdString();
        EXPECT_TRUE(told.texts()[0].contains(kept[0])) << told.texts()[0].toStdString();
        // Saved once without the entry, the file is sound: the next save keeps no copy.
        ASSERT_TRUE(key.writeInt(QStringLiteral("New"), 5));
        // Still one copy: the first save wrote a sound file, so the second keeps nothing aside.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                      .entryList({QStringLiteral("HKEY_CURRENT_USER.json.damaged-*")})
                      .size(),
                  1);
        EXPECT_TRUE(key.readInt(QStringLiteral("Good"), good));
    }
}

// A store written by the program reads back whole: saving it again keeps no copy.
TEST(Registry, ASoundFileIsNotKeptAside) {
    ScopedConfigDir dir;
    RegKey key(RegRoot::CurrentUser, kProgramKey, true);
    ASSERT_TRUE(key.writeString(QStringLiteral("s"), QString()));
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int; this is the
    // lowest int.
    ASSERT_TRUE(key.writeInt(QStringLiteral("i"), -2147483647 - 1));
    ASSERT_TRUE(key.writeDouble(QStringLiteral("d"), 1e300));
    ASSERT_TRUE(key.writeStringList(QStringLiteral("l"), {}));
    ASSERT_TRUE(key.writeBinary(QStringLiteral("b"), QByteArray()));
    // Binary holding a zero byte and 0xff, with the length given so the zero byte is kept.
    ASSERT_TRUE(key.writeBinary(QStringLiteral("b2"), QByteArray("\0\xff", 2)));
    ResetRegistryCache();
    StoreStatuses told;
    ASSERT_TRUE(RegKey(RegRoot::CurrentUser, kProgramKey, false).writeInt(QStringLiteral("i2"), 1));
    EXPECT_TRUE(told.shown().empty()) << told.texts().join('\n').toStdString();
    // After a fresh read and a save, no damaged copy exists: every extreme value read back.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
}

// The store shows no box: what it has to tell waits for the window, which is called once the
// store's lock is let go (so that it may read a setting at once), or when it comes, for what
// was kept before it was there.
TEST(Registry, WhatTheStoreHasToTellWaitsForTheWindow) {
    ScopedConfigDir dir;
    const QString path = RegistryFilePath(RegRoot::CurrentUser);
    // ASSERTs inside the lambda return only from the lambda. It writes unparsable JSON and drops
    // the cache so the next open reads it.
    const auto damage = [&] {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ broken");
        f.close();
        ResetRegistryCache();
    };
    const QString keyPath = QStringLiteral("Software\\Told");
    MessageBoxCapture boxes;
    (void)TakeRegistryStatuses();
    int calls = 0;
    bool storeFree = false;
    std::vector<Status> taken;
    const auto notifier = [&] {
        ++calls;
        // The key is never created before this point, so false shows the store could be read from
        // inside the notifier.
        storeFree = !RegKey::keyExists(RegRoot::CurrentUser, keyPath);
        for (Status& status : TakeRegistryStatuses()) taken.push_back(std::move(status));
    };

    damage();
    EXPECT_FALSE(RegKey(RegRoot::CurrentUser, keyPath, false).isValid());
    // Setting a notifier calls it at once for what was kept before, here the warning from the
    // first damage.
    const RegistryStatusNotifier previous = SetRegistryStatusNotifier(notifier);
    EXPECT_EQ(calls, 1) << "what was kept before the window came is told when it comes";
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, StatusKind::Warning);
    EXPECT_TRUE(taken[0].text.contains(QStringLiteral("damaged"))) << taken[0].text.toStdString();

    // Damaged again (kept aside under another name, so another text): told as it is kept.
    damage();
    taken.clear();
    EXPECT_FALSE(RegKey(RegRoot::CurrentUser, keyPath, false).isValid());
    // The second damage calls the notifier during the open itself, after the store is free again.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(storeFree);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].text.contains(QStringLiteral("damaged"))) << taken[0].text.toStdString();

    // Nothing to tell, nobody called.
    EXPECT_TRUE(RegKey(RegRoot::CurrentUser, keyPath, true).writeInt(QStringLiteral("v"), 1));
    EXPECT_EQ(calls, 2);
    // Puts back the notifier in place before the test, so later tests see none of this one's.
    SetRegistryStatusNotifier(previous);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join('\n').toStdString();
}
