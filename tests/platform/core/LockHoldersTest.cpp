// Who holds a lock on a file: each kind of kernel lock is found on the process that holds it,
// named by user, id and command line; a lock inherited from a locker that has gone is put down to
// the process that holds it now; a holder this process may not look at is said as unknown.

#include "platform/core/LockHolders.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

enum class HeldLock { FlockExclusive, FlockShared, RecordWrite, RecordRead, OpenFileWrite };

// Takes the lock on fd; false when it could not be taken.
bool TakeHeldLock(int fd, HeldLock kind) {
    struct flock range {};
    range.l_whence = SEEK_SET;
    switch (kind) {
        case HeldLock::FlockExclusive:
            return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        case HeldLock::FlockShared:
            return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        case HeldLock::RecordWrite:
            range.l_type = F_WRLCK;
            return ::fcntl(fd, F_SETLK, &range) == 0;
        case HeldLock::RecordRead:
            range.l_type = F_RDLCK;
            return ::fcntl(fd, F_SETLK, &range) == 0;
        case HeldLock::OpenFileWrite:
            range.l_type = F_WRLCK;
            return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
    }
    return false;
}

// The command line every holder runs: a shell that ends when its input closes, with a line break
// in its last argument.
const char* const kHolderCommand[] = {"/bin/sh", "-c", "read x", "holder\nline", nullptr};
const char kHolderCommandText[] = "/bin/sh -c read x holder?line";

// A process of the test's making that holds a lock on a file: it opens the file, takes the lock
// and runs kHolderCommand, which keeps the lock (its descriptor passes into it) until the test
// closes its input. With handOn, the locker hands the descriptor to a child of its own that runs
// the command, and ends: the lock is held by a process that did not take it.
class LockHolderProcess {
  public:
    LockHolderProcess(const QString& path, HeldLock kind, bool handOn = false) {
        int input[2];
        int report[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) return;
        const QByteArray name = QFile::encodeName(path);
        locker_ = ::fork();
        if (locker_ == 0) {
            ::close(report[0]);
            const int fd = ::open(name.constData(), O_RDWR);
            if (fd < 0 || !TakeHeldLock(fd, kind)) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
                ::_exit(1);
            }
            if (handOn && ::fork() != 0) {
                // The locker goes; its child holds the lock on.
                ::_exit(0);
            }
            ::dup2(input[0], 0);
            const pid_t self = ::getpid();
            (void)!::write(report[1], &self, sizeof self);
            ::execv(kHolderCommand[0], const_cast<char* const*>(kHolderCommand));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(report[1]);
        input_ = input[1];
        // The holder's id, then the end of the pipe once its command runs (it closes at exec).
        pid_t holder = 0;
        if (locker_ > 0 && ::read(report[0], &holder, sizeof holder) == sizeof holder) {
            char more;
            if (::read(report[0], &more, 1) == 0) holder_ = holder;
        }
        ::close(report[0]);
        // It cannot end before its input closes: the handle is of the holder itself.
        if (holder_ > 0) handle_ = static_cast<int>(::syscall(SYS_pidfd_open, holder_, 0));
    }
    ~LockHolderProcess() {
        // Its input closed, the holder ends by itself.
        if (input_ >= 0) ::close(input_);
        if (locker_ > 0) {
            int status = 0;
            ::waitpid(locker_, &status, 0);
        }
        if (handle_ >= 0) {
            pollfd gone{handle_, POLLIN, 0};
            ::poll(&gone, 1, zartest::kWorkWaitMs);
            ::close(handle_);
        }
    }
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

    // The process that holds the lock, once it runs the command; 0 when it could not.
    pid_t Holder() const { return holder_; }
    pid_t Locker() const { return locker_; }

  private:
    pid_t locker_ = -1;
    pid_t holder_ = 0;
    int handle_ = -1;
    int input_ = -1;
};

QString OwnUserName() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::getuid());
}

int OpenLockedFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

TEST(LockHoldersTest, EachKindOfLockIsFoundOnItsHolder) {
    const struct {
        HeldLock kind;
        const char* name;
    } cases[] = {
        {HeldLock::FlockExclusive, "flock, exclusive"},
        {HeldLock::FlockShared, "flock, shared"},
        {HeldLock::RecordWrite, "record lock, write"},
        {HeldLock::RecordRead, "record lock, read"},
        {HeldLock::OpenFileWrite, "open file description lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("locked file");
        zartest::WriteBytes(path, "x");
        // Opened after the holder started: a record lock goes when its holder closes any
        // descriptor of the file, and the holder would close an inherited one at its exec.
        LockHolderProcess holder(path, c.kind);
        ASSERT_GT(holder.Holder(), 0);
        const int fd = OpenLockedFile(path);
        ASSERT_GE(fd, 0);
        const FileLockHolders found = FindFileLockHolders(fd);
        ASSERT_EQ(found.known.size(), 1u);
        EXPECT_EQ(found.known[0].pid, holder.Holder());
        EXPECT_EQ(found.known[0].uid, ::getuid());
        EXPECT_EQ(found.known[0].command, kHolderCommandText);
        EXPECT_EQ(found.unknown, 0);
        EXPECT_EQ(FileLockHoldersText(found), QStringLiteral("held by user %1, process %2 (%3)")
                                                  .arg(OwnUserName())
                                                  .arg(holder.Holder())
                                                  .arg(kHolderCommandText));
        ::close(fd);
    }
}

// The locker took the lock and ended; its child holds it on. The kernel still lists the locker's
// id with the lock, and that id is not named: the child is.
TEST(LockHoldersTest, ALockIsPutDownToWhoHoldsItNotToWhoTookIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("locked");
    zartest::WriteBytes(path, "x");
    const int fd = OpenLockedFile(path);
    ASSERT_GE(fd, 0);
    LockHolderProcess holder(path, HeldLock::FlockExclusive, true);
    ASSERT_GT(holder.Holder(), 0);
    ASSERT_NE(holder.Holder(), holder.Locker());
    const FileLockHolders found = FindFileLockHolders(fd);
    ASSERT_EQ(found.known.size(), 1u);
    EXPECT_EQ(found.known[0].pid, holder.Holder());
    EXPECT_EQ(found.unknown, 0);
    ::close(fd);
}

// Two processes that share one lock, and this process with a lock of its own: each is named.
TEST(LockHoldersTest, EveryHolderIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("locked");
    zartest::WriteBytes(path, "x");
    LockHolderProcess first(path, HeldLock::FlockShared);
    LockHolderProcess second(path, HeldLock::RecordRead);
    const int fd = OpenLockedFile(path);
    ASSERT_GE(fd, 0);
    const int own = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(TakeHeldLock(own, HeldLock::FlockShared));
    const FileLockHolders found = FindFileLockHolders(fd);

    std::vector<qint64> pids;
    for (const FileLockHolder& holder : found.known) pids.push_back(holder.pid);
    std::vector<qint64> expected{first.Holder(), second.Holder(), ::getpid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
    EXPECT_EQ(found.unknown, 0);
    const QString text = FileLockHoldersText(found);
    EXPECT_TRUE(text.contains(QStringLiteral("process %1 (").arg(first.Holder())))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(" and user ")) << qPrintable(text);
    ::close(own);
    ::close(fd);
}

// A holder whose descriptors this process may not look at (another user's) is not guessed from
// the id the kernel lists with the lock: it is said as unknown.
TEST(LockHoldersTest, AHolderThatCannotBeSeenIsUnknown) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to look as another user";
    QTemporaryDir dir;
    const QString path = dir.filePath("locked");
    zartest::WriteBytes(path, "x");
    const int fd = OpenLockedFile(path);
    ASSERT_GE(fd, 0);
    LockHolderProcess holder(path, HeldLock::FlockExclusive);
    ASSERT_GT(holder.Holder(), 0);
    const int seen = zartest::RunInChildProcess([fd] {
        if (!zartest::DropSuperUserRights()) return 10;
        const FileLockHolders found = FindFileLockHolders(fd);
        // What was seen, when it is not the one unknown holder: 100 + 10 × known + unknown.
        if (!found.known.empty() || found.unknown != 1)
            return 100 + 10 * std::min<int>(static_cast<int>(found.known.size()), 9) +
                   std::min(found.unknown, 9);
        return FileLockHoldersText(found) == "held by a process the system does not name" ? 0 : 13;
    });
    EXPECT_EQ(seen, 0) << "10: rights not dropped; 1KU: K holders named, U unknown; 13: the text";
    ::close(fd);
}

TEST(LockHoldersTest, SentencesNameWhatIsKnown) {
    FileLockHolders holders;
    EXPECT_EQ(FileLockHoldersText(holders), "held by a process the system does not name");
    holders.known.push_back({1234, 1000, "ana", "sorvex27 -Rlist"});
    holders.known.push_back({1240, 4321, "", ""});
    holders.unknown = 2;
    EXPECT_EQ(FileLockHoldersText(holders),
              "held by user ana, process 1234 (sorvex27 -Rlist) and user 4321, process 1240, and "
              "by a process the system does not name");
    holders.known.push_back({1250, -1, "", QString(300, 'a')});
    EXPECT_TRUE(FileLockHoldersText(holders).contains("user 4321, process 1240 and process 1250 (" +
                                                      QString(200, 'a') + QChar(0x2026) +
                                                      "), and by"));
}
