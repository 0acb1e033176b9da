// The program's temporary files are attacked here as a hostile user and a busy machine would:
// names holding newlines, files put in the place of the ones made, look-alike names, a folder
// taken first by another user, instances killed, instances racing, and process ids reused. A
// file goes only when the instance that made it is gone and it is still the very file made.

#include "platform/core/TemporaryFiles.h"

#include "platform/core/Log.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

using zartest::ScopedTempFolder;

constexpr uid_t kNobody = 65534;

uid_t OwnerOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return kNobody;
    return st.st_uid;
}

// A file of the user's, with `text` in it.
void MakeUserFile(const QString& path, const QByteArray& text = "the user's own") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// Makes a temporary file as the program does, with a little in it; its name, or empty.
QString MakeWritten(const QString& pattern) {
    QFile file;
    if (!MakeTemporaryFile(file, pattern)) return QString();
    file.write("half a printout");
    file.close();
    return file.fileName();
}

bool CanMakePidNamespaces() {
    return zartest::RunInChildProcess([] { return ::unshare(CLONE_NEWPID) == 0 ? 0 : 1; }) == 0;
}

// A message of one byte that carries one descriptor.
struct DescriptorMessage {
    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = room;
        message.msg_controllen = sizeof room;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

// Sends the descriptor `fd` over the socket `channel`; false when it could not be.
bool SendDescriptor(int channel, int fd) {
    DescriptorMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    return ::sendmsg(channel, &sent.message, MSG_NOSIGNAL) == 1;
}

// The descriptor sent over `channel` within the wait for work, or -1.
int ReceiveDescriptor(int channel) {
    pollfd p{channel, POLLIN, 0};
    if (::poll(&p, 1, zartest::kWorkWaitMs) != 1) return -1;
    DescriptorMessage received;
    if (::recvmsg(channel, &received.message, MSG_CMSG_CLOEXEC) != 1) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
    if (!header || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    return fd;
}

int OpenProcessHandle(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits until the process `handle` (a pidfd) has ended: its files, and the locks they held, are
// let go by then. False when it has not within the wait for work.
bool WaitGone(int handle) {
    pollfd p{handle, POLLIN, 0};
    return handle >= 0 && ::poll(&p, 1, zartest::kWorkWaitMs) == 1;
}

// Another instance of the program: a child process that runs `body` (where it makes its
// temporary files), tells how that went, and lives on until it is ended or killed. In a process
// id namespace of its own it is process 1 there, as every other such instance is.
//
// Nothing is learnt of it through a process id read from anywhere. The process that runs the
// body (the child, or the child's own child in a namespace of its own) is held by a pidfd that
// the process which forked it opens and hands over before the body runs; the body's outcome
// comes in one write of the worker's own on a pipe of its own, which nothing else writes. A kill
// goes to that pidfd, and to the process group the child leads (its id is the one fork()
// returned here, which stays taken until the child is waited for), and then waits until the
// worker has ended, so that the locks it held are free when Kill returns.
class Instance {
  public:
    Instance(const std::function<bool()>& body, bool ownPidNamespace = false) {
        int channel[2] = {-1, -1};
        if (::pipe2(report_, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0 ||
            ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0)
            return;
        group_ = ::fork();
        if (group_ != 0) {
            if (group_ > 0) (void)::setpgid(group_, group_);
            ::close(report_[1]);
            ::close(release_[0]);
            ::close(channel[1]);
            report_[1] = release_[0] = -1;
            if (group_ > 0) worker_ = ReceiveDescriptor(channel[0]);
            ::close(channel[0]);
            return;
        }
        (void)::setpgid(0, 0);
        ::close(report_[0]);
        ::close(release_[1]);
        ::close(channel[0]);
        if (ownPidNamespace) {
            if (::unshare(CLONE_NEWPID) != 0) _exit(1);
            const pid_t inner = ::fork();
            if (inner != 0) {
                if (inner < 0 || !SendDescriptor(channel[1], OpenProcessHandle(inner))) _exit(1);
                int status = 0;
                ::waitpid(inner, &status, 0);
                _exit(0);
            }
        } else if (!SendDescriptor(channel[1], OpenProcessHandle(::getpid()))) {
            _exit(1);
        }
        ::close(channel[1]);
        const Outcome outcome{body(), ::getpid()};
        (void)!::write(report_[1], &outcome, sizeof outcome);
        char c = 0;
        (void)!::read(release_[0], &c, 1);  // until released, or its parent is gone
        _exit(0);
    }
    ~Instance() { Kill(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The process group of the instance (the id fork() gave its first process), or -1.
    pid_t Group() const { return group_; }
    // The body's outcome, once it has returned; `seen`: the process id it had.
    bool Ready(pid_t* seen = nullptr) {
        Outcome outcome{};
        if (!Read(&outcome, sizeof outcome)) return false;
        if (seen) *seen = outcome.pid;
        return outcome.ok;
    }
    // True once the body has returned (its outcome then read by Ready).
    bool Returned() const {
        pollfd p{report_[0], POLLIN, 0};
        return report_[0] >= 0 && ::poll(&p, 1, 0) == 1;
    }
    // Ends as a kill ends it: nothing of its own is removed. True when the worker was seen end.
    bool Kill() {
        if (worker_ >= 0) ::syscall(SYS_pidfd_send_signal, worker_, SIGKILL, nullptr, 0);
        if (group_ > 0) ::kill(-group_, SIGKILL);
        const bool gone = worker_ < 0 || WaitGone(worker_);
        Reap();
        return gone;
    }
    // Ends without removing anything, as an instance does whose files are left behind.
    void End() {
        const char c = 1;
        if (release_[1] >= 0) (void)!::write(release_[1], &c, 1);
        if (worker_ >= 0 && !WaitGone(worker_)) Kill();
        Reap();
    }

  private:
    struct Outcome {
        bool ok;
        pid_t pid;
    };
    bool Read(void* into, std::size_t size) {
        auto* at = static_cast<char*>(into);
        for (std::size_t got = 0; got < size;) {
            pollfd p{report_[0], POLLIN, 0};
            if (report_[0] < 0 || ::poll(&p, 1, zartest::kWorkWaitMs) != 1) return false;
            const ssize_t n = ::read(report_[0], at + got, size - got);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Waits for the instance's first process; one that has not ended once the wait is over is
    // killed with its group first, so that no test waits for ever.
    void Reap() {
        if (group_ > 0) {
            const int handle = OpenProcessHandle(group_);
            if (!WaitGone(handle)) ::kill(-group_, SIGKILL);
            if (handle >= 0) ::close(handle);
            int status = 0;
            ::waitpid(group_, &status, 0);
        }
        group_ = -1;
        for (int* fd : {&report_[0], &report_[1], &release_[0], &release_[1], &worker_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    int report_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t group_ = -1;
    int worker_ = -1;  // a pidfd of the process that runs the body
};

}  // namespace

// Another local user who makes the folder the program would use first, in the shared temporary
// folder, takes nothing: the program's folder has a name no one can foresee, and one that was
// recorded and has since been handed to another user, or replaced by a link, is not used.
TEST(TemporaryFilesTest, NoOtherUserCanTakeThePrivateFolder) {
    ScopedTempFolder temp;
    const QString foreseen = temp.path() + QStringLiteral("/zarvik-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(foreseen));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreseen).constData(), kNobody, kNobody), 0);
    }

    QString why;
    const QString folder = PrivateTempFolder(&why);
    ASSERT_FALSE(folder.isEmpty()) << why.toStdString();
    EXPECT_NE(folder, foreseen);
    EXPECT_EQ(QFileInfo(folder).path(), temp.path());
    EXPECT_EQ(zartest::ModeOf(folder), 0700u);
    EXPECT_EQ(OwnerOf(folder), ::geteuid());
    EXPECT_FALSE(MakeWritten(folder + QStringLiteral("/~ZVB00000.txt")).isEmpty())
        << "an export's copy of the table can be made";
    RemoveTemporaryFile(folder + QStringLiteral("/~ZVB00000.txt"));
    EXPECT_EQ(PrivateTempFolder(), folder) << "the next call finds the same folder";
    // Opened to others since: closed again.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(PrivateTempFolder(), folder);
    EXPECT_EQ(zartest::ModeOf(folder), 0700u);

    // A link in the recorded folder's place is not followed.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(temp.path(), folder));
    const QString instead = PrivateTempFolder();
    EXPECT_FALSE(instead.isEmpty());
    EXPECT_NE(instead, folder);
    EXPECT_TRUE(QFileInfo(instead).isDir() && !QFileInfo(instead).isSymLink());

    // The recorded folder handed to another user is not used.
    if (!root) GTEST_SKIP() << "no folder can be given to another user here";
    ASSERT_EQ(::chown(QFile::encodeName(instead).constData(), kNobody, kNobody), 0);
    const QString third = PrivateTempFolder();
    EXPECT_FALSE(third.isEmpty());
    EXPECT_NE(third, instead);
    EXPECT_EQ(OwnerOf(third), ::geteuid());
}

// $XDG_RUNTIME_DIR serves when it is the user's alone; one that others may enter, or that
// belongs to another user, does not.
TEST(TemporaryFilesTest, TheRuntimeFolderServesOnlyWhenItIsTheUsersAlone) {
    ScopedTempFolder temp;
    QTemporaryDir runtime;
    const QByteArray name = QFile::encodeName(runtime.path());
    ASSERT_EQ(::chmod(name.constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", name);
    EXPECT_EQ(PrivateTempFolder(), runtime.path() + QStringLiteral("/zarvik"));
    EXPECT_EQ(zartest::ModeOf(runtime.path() + QStringLiteral("/zarvik")), 0700u);

    ASSERT_EQ(::chmod(name.constData(), 0755), 0);
    EXPECT_EQ(QFileInfo(PrivateTempFolder()).path(), temp.path()) << "open to others";
    ASSERT_EQ(::chmod(name.constData(), 0700), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(name.constData(), kNobody, kNobody), 0);
        EXPECT_EQ(QFileInfo(PrivateTempFolder()).path(), temp.path()) << "another user's";
        ASSERT_EQ(::chown(name.constData(), 0, 0), 0);
    }
    qunsetenv("XDG_RUNTIME_DIR");
    if (!root)
        GTEST_SKIP()
            << "the runtime folder of another user was not tried: giving it away needs root";
}

namespace {

// The names a folder holds, with their modes.
QStringList Listing(const QString& folder) {
    QStringList names;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names << QStringLiteral("%1 %2").arg(name).arg(zartest::ModeOf(folder + '/' + name), 0, 8);
    return names;
}

QString ReadLog() {
    QFile log(LogFilePath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

}  // namespace

// A folder of the user's that stands where the program's would (his own "zarvik" in a runtime
// folder set to his home, a folder an edited record names, a copy of a made folder) is neither
// taken nor changed: the program uses a folder it made.
TEST(TemporaryFilesTest, AFolderOfTheUsersIsNeverTakenNorChanged) {
    ScopedTempFolder temp;
    QTemporaryDir home;
    const QByteArray homeName = QFile::encodeName(home.path());
    ASSERT_EQ(::chmod(homeName.constData(), 0700), 0);
    const QString own = home.filePath(QStringLiteral("zarvik"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    MakeUserFile(own + QStringLiteral("/notes.txt"));
    const QStringList before = Listing(own);

    qputenv("XDG_RUNTIME_DIR", homeName);
    const QString folder = PrivateTempFolder();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, own);
    EXPECT_EQ(zartest::ModeOf(own), 0755u) << "the user's folder keeps its mode";
    EXPECT_EQ(Listing(own), before) << "and what it holds";
    EXPECT_EQ(zartest::ModeOf(folder), 0700u);
    EXPECT_EQ(PrivateTempFolder(), folder) << "the folder made is found again";
    qunsetenv("XDG_RUNTIME_DIR");

    // A record edited to name a folder of the user's, or a copy of a folder the program made.
    const QString made = PrivateTempFolder();
    ASSERT_FALSE(made.isEmpty());
    const QString copy = temp.path() + QStringLiteral("/zarvik-Copied");
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(QFile::copy(made + QStringLiteral("/.zarvik-temporary-folder"),
                            copy + QStringLiteral("/.zarvik-temporary-folder")));
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0750), 0);
    for (const QString& named : {own, copy}) {
        ASSERT_TRUE(QDir(made).removeRecursively());
        const QString record = temp.path() + QStringLiteral("/state/Korvath/temporary-folders");
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QFile::encodeName(named) + '\0');
        file.close();
        const QStringList listed = Listing(named);
        const QString instead = PrivateTempFolder();
        EXPECT_FALSE(instead.isEmpty());
        EXPECT_NE(instead, named) << named.toStdString();
        EXPECT_EQ(Listing(named), listed) << "nothing in it changed";
        EXPECT_NE(zartest::ModeOf(named), 0700u) << "nor its mode";
        ASSERT_TRUE(QDir(instead).removeRecursively());
    }
}

// A state folder that cannot be written: the log says why, truly, and the folder made is found
// again by the next instances, a killed one's too, instead of a new one made at every start.
TEST(TemporaryFilesTest, AFolderThatCannotBeRecordedIsFoundAgain) {
    ScopedTempFolder temp;
    QTemporaryDir logs;
    qputenv("ZAR_LOG_DIR", QFile::encodeName(logs.path()));
    // The state folder's place holds a file: no folder can be made there.
    MakeUserFile(temp.path() + QStringLiteral("/state"));
    QString madeByKilled;
    {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        Instance killed([&] {
            const QByteArray folder = QFile::encodeName(PrivateTempFolder());
            (void)!::write(report[1], folder.constData(), folder.size());
            return !folder.isEmpty();
        });
        ASSERT_TRUE(killed.Ready());
        char buffer[4096] = {};
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        ::close(report[0]);
        ::close(report[1]);
        ASSERT_GT(n, 0);
        madeByKilled = QFile::decodeName(QByteArray(buffer, n));
        killed.Kill();
    }
    EXPECT_EQ(QFileInfo(madeByKilled).path(), temp.path());
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be recorded"))) << log.toStdString();
    EXPECT_TRUE(log.contains(qt_error_string(ENOTDIR))) << log.toStdString();
    EXPECT_FALSE(log.contains(qt_error_string(ENOENT))) << "no false reason";
    EXPECT_EQ(PrivateTempFolder(), madeByKilled) << "found again";
    EXPECT_EQ(PrivateTempFolder(), madeByKilled);
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("zarvik-*")}, QDir::Dirs).size(), 1);
    qunsetenv("ZAR_LOG_DIR");
}

// Two instances starting at once share one folder.
TEST(TemporaryFilesTest, TwoInstancesStartingAtOnceShareOneFolder) {
    ScopedTempFolder temp;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const auto body = [&] {
        const QByteArray folder = QFile::encodeName(PrivateTempFolder()) + '\n';
        (void)!::write(report[1], folder.constData(), folder.size());
        return true;
    };
    Instance first(body);
    Instance second(body);
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(second.Ready());
    char buffer[8192] = {};
    QByteArray both;
    while (both.count('\n') < 2) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        both.append(buffer, n);
    }
    ::close(report[0]);
    ::close(report[1]);
    const QList<QByteArray> folders = both.trimmed().split('\n');
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], folders[1]);
    EXPECT_EQ(PrivateTempFolder(), QFile::decodeName(folders[0]));
}

// A run named "bashrc<newline>demo.mzML" printed from the home folder, the program killed before
// the printout took its name: the next start removes the left-over, and nothing else.
TEST(TemporaryFilesTest, AnyByteOfANameReadsBackAsWritten) {
    ScopedTempFolder temp;
    QTemporaryDir home;
    const QString bashrc = home.filePath(QStringLiteral(".bashrc"));
    MakeUserFile(bashrc, "export PATH");
    MakeUserFile(home.filePath(QStringLiteral("demo.pdf")));
    const QString odd[] = {
        QStringLiteral("/.bashrc\ndemo.pdf.XXXXXX"),
        QStringLiteral("/\n.XXXXXX"),
        QStringLiteral("/ends with a newline.XXXXXX\n"),
        QStringLiteral("/carriage\r\nreturn 12:3 (copy).XXXXXX"),
        QStringLiteral("/Probe \u00e9chantillon \u6837\u54c1.pdf.XXXXXX"),
    };
    Instance killed([&] {
        for (const QString& name : odd)
            if (MakeWritten(home.path() + name).isEmpty()) return false;
        return true;
    });
    ASSERT_TRUE(killed.Ready());
    killed.Kill();
    ASSERT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(),
              2 + static_cast<int>(std::size(odd)));

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(home.path());  // a name read in two parts once resolved its tail here
    EXPECT_EQ(RemoveLeftTemporaryFiles(), static_cast<int>(std::size(odd)));
    QDir::setCurrent(cwd);
    EXPECT_EQ(zartest::ReadBytes(bashrc), QByteArray("export PATH"));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".bashrc"), QStringLiteral("demo.pdf")}));
}

// What stands at a left-over's name when the sweep comes decides: only the file made, still a
// regular file of this user, goes. Look-alike names the user made in the private folder stay.
TEST(TemporaryFilesTest, OnlyTheVeryFileMadeIsRemoved) {
    ScopedTempFolder temp;
    QTemporaryDir runs;
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString precious = runs.filePath(QStringLiteral("precious.xlsx"));
    MakeUserFile(precious, "results");
    const QByteArray preciousName = QFile::encodeName(precious);
    const struct Case {
        const char* what;
        std::function<void(const QByteArray& name)> change;
        bool rootOnly;
    } cases[] = {
        {"as it was made", [](const QByteArray&) {}, false},
        {"a link put in its place",
         [&](const QByteArray& name) {
             ::unlink(name.constData());
             (void)!::symlink(preciousName.constData(), name.constData());
         },
         false},
        {"another file put in its place",
         [](const QByteArray& name) {
             const QByteArray other = name + ".other";
             QFile f(QFile::decodeName(other));
             (void)f.open(QIODevice::WriteOnly);
             f.close();
             (void)!::rename(other.constData(), name.constData());
         },
         false},
        {"a folder in its place",
         [](const QByteArray& name) {
             ::unlink(name.constData());
             ::mkdir(name.constData(), 0700);
         },
         false},
        {"handed to another user",
         [](const QByteArray& name) { (void)!::chown(name.constData(), kNobody, kNobody); }, true},
    };
    const auto nameOf = [&](std::size_t i) {
        return runs.filePath(QStringLiteral(".~xlsx-case%1").arg(i));
    };
    Instance killed([&] {
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (MakeWritten(nameOf(i)).isEmpty()) return false;
        return true;
    });
    ASSERT_TRUE(killed.Ready());
    killed.Kill();
    // The user's look-alikes of an export's copy of the table, beside a killed instance's.
    const QString notes = folder + QStringLiteral("/~ZVB-my-notes.txt");
    const QString unlisted = folder + QStringLiteral("/~ZVB00007.txt");
    MakeUserFile(notes, "notes");
    MakeUserFile(unlisted, "a table");
    const bool root = ::geteuid() == 0;
    QStringList notTried;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].rootOnly || root)
            cases[i].change(QFile::encodeName(nameOf(i)));
        else
            notTried << QString::fromLatin1(cases[i].what);
    }

    EXPECT_EQ(RemoveLeftTemporaryFiles(), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QFileInfo left(nameOf(i));
        EXPECT_EQ(left.exists() || left.isSymLink(), i != 0);
    }
    EXPECT_EQ(zartest::ReadBytes(precious), QByteArray("results"));
    EXPECT_EQ(zartest::ReadBytes(notes), QByteArray("notes"));
    EXPECT_EQ(zartest::ReadBytes(unlisted), QByteArray("a table"));
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 0) << "a list is read once";
    if (!notTried.isEmpty())
        GTEST_SKIP() << "not tried, it needs root: "
                     << notTried.join(QStringLiteral("; ")).toStdString();
}

// An instance killed, and another given the same process id (as every instance is in a container
// of its own): the dead one's left-overs go, the living one's file stays until it has ended.
TEST(TemporaryFilesTest, AReusedProcessIdNeitherKeepsNorTakesFiles) {
    ScopedTempFolder temp;
    QTemporaryDir runs;
    const bool namespaces = CanMakePidNamespaces();
    const QString deadCopy = runs.filePath(QStringLiteral("dead.pdf.XXXXXX"));
    const QString liveCopy = runs.filePath(QStringLiteral("live.pdf.XXXXXX"));
    Instance dead([&] { return !MakeWritten(deadCopy).isEmpty(); }, namespaces);
    pid_t deadId = 0;
    ASSERT_TRUE(dead.Ready(&deadId));
    dead.Kill();
    Instance live([&] { return !MakeWritten(liveCopy).isEmpty(); }, namespaces);
    pid_t liveId = 0;
    ASSERT_TRUE(live.Ready(&liveId));
    if (namespaces) {
        EXPECT_EQ(deadId, liveId);
    }
    const auto left = [&](const char* prefix) {
        return QDir(runs.path())
            .entryList({QLatin1String(prefix) + QStringLiteral(".pdf.*")}, QDir::Files);
    };
    ASSERT_EQ(left("dead").size(), 1);
    ASSERT_EQ(left("live").size(), 1);

    EXPECT_EQ(RemoveLeftTemporaryFiles(), 1);
    EXPECT_TRUE(left("dead").isEmpty());
    EXPECT_EQ(left("live").size(), 1) << "a running instance's file";
    // This instance's own file stays too, while it runs.
    const QString own = MakeWritten(runs.filePath(QStringLiteral("own.pdf.XXXXXX")));
    ASSERT_FALSE(own.isEmpty());
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 0);
    EXPECT_TRUE(QFileInfo::exists(own));

    live.End();  // ended without removing its file
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 1);
    EXPECT_TRUE(left("live").isEmpty());
    EXPECT_TRUE(RemoveTemporaryFile(own));
    EXPECT_FALSE(QFileInfo::exists(own));
    if (!namespaces)
        GTEST_SKIP() << "the same process id for two instances was not tried: no process id "
                        "namespace can be made here (it needs root)";
}

// What the tests above learn of an instance comes in one piece from the instance itself, and a
// kill reaches only the process group it leads: the id it tells is its own every time, however
// busy the machine, and ending it leaves nothing of it running.
TEST(TemporaryFilesTest, AnInstanceTellsItsOwnIdAndIsEndedByItsGroup) {
    const bool namespaces = CanMakePidNamespaces();
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
        Instance plain([] { return true; });
        pid_t seen = 0;
        ASSERT_TRUE(plain.Ready(&seen)) << "try " << i;
        ASSERT_EQ(seen, plain.Group()) << "try " << i;
        ASSERT_EQ(::getpgid(plain.Group()), plain.Group()) << "a group of its own";
        if (!namespaces) continue;
        Instance contained([] { return true; }, true);
        ASSERT_TRUE(contained.Ready(&seen)) << "try " << i;
        ASSERT_EQ(seen, 1) << "try " << i;
        ASSERT_TRUE(contained.Kill()) << "the worker has ended when the kill returns";
    }
    if (!namespaces)
        GTEST_SKIP() << "an instance in a process id namespace of its own was not tried: no "
                        "such namespace can be made here (it needs root)";
}

// Two instances started at the same moment with a fresh $XDG_RUNTIME_DIR, again and again: both
// take the one "zarvik" folder, and no second folder is ever made beside it. The two meet before
// each try (each says which try it has reached, and waits, spinning, for the other), so that
// they look for the folder at the same moment every time.
TEST(TemporaryFilesTest, TwoInstancesStartingWithAFreshRuntimeFolderShareOneFolder) {
    ScopedTempFolder temp;
    QTemporaryDir runtimes;
    constexpr int kTries = 10000;
    const auto runtimeOf = [&](int i) { return runtimes.filePath(QString::number(i)); };
    for (int i = 0; i < kTries; ++i) {
        const QByteArray runtime = QFile::encodeName(runtimeOf(i));
        ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
        ASSERT_EQ(::chmod(runtime.constData(), 0700), 0);
    }
    struct Meeting {
        std::atomic<int> reached[2];
        std::atomic<int> wrong;
    };
    void* shared =
        ::mmap(nullptr, sizeof(Meeting), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* meeting = new (shared) Meeting{{0, 0}, 0};
    const auto instance = [&](int k) {
        return [&, k] {
            for (int i = 1; i <= kTries; ++i) {
                meeting->reached[k].store(i);
                for (int spins = 0; meeting->reached[1 - k].load() < i; ++spins)
                    if (spins > 1000) ::sched_yield();
                const QString runtime = runtimeOf(i - 1);
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
                if (PrivateTempFolder() != runtime + QStringLiteral("/zarvik")) ++meeting->wrong;
            }
            return true;
        };
    };
    {
        Instance first(instance(0));
        Instance second(instance(1));
        EXPECT_TRUE(first.Ready());
        EXPECT_TRUE(second.Ready());
    }
    EXPECT_EQ(meeting->wrong.load(), 0) << "instances took another folder than \"zarvik\"";
    int doubled = 0;
    for (int i = 0; i < kTries; ++i) {
        const QStringList made =
            QDir(runtimeOf(i)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (made != QStringList{QStringLiteral("zarvik")} && doubled++ == 0)
            ADD_FAILURE() << "try " << i << " made " << made.join(' ').toStdString();
    }
    EXPECT_EQ(doubled, 0) << "tries that made more than one folder";
    meeting->~Meeting();
    ::munmap(shared, sizeof(Meeting));
}

// Where a list cannot be made without a name (no /proc to give it one), it is made by its name
// and serves as well.
TEST(TemporaryFilesTest, AListMadeByItsNameServesAsWell) {
    ScopedTempFolder temp;
    QTemporaryDir runs;
    const auto hideProc = [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0;
    };
    if (zartest::RunInChildProcess([&] { return hideProc() ? 0 : 1; }) != 0)
        GTEST_SKIP() << "/proc cannot be hidden here";
    Instance killed([&] {
        return hideProc() && !MakeWritten(runs.filePath(QStringLiteral("r.pdf.XXXXXX"))).isEmpty();
    });
    ASSERT_TRUE(killed.Ready());
    killed.Kill();
    ASSERT_EQ(QDir(runs.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(RemoveLeftTemporaryFiles(), 1);
    EXPECT_TRUE(QDir(runs.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// One instance makes and removes the export's copies of a table as fast as it can while another
// sweeps, again and again: not one of the running instance's files goes.
TEST(TemporaryFilesTest, ASweepNeverTakesTheFilesOfARunningInstance) {
    ScopedTempFolder temp;
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    constexpr int kFiles = 600;
    Instance busy([&] {
        int lost = 0;
        for (int n = 0; n < kFiles; ++n) {
            QFile file;
            if (!MakeTemporaryFile(file, folder + QStringLiteral("/~ZVB%1.txt").arg(n % 7))) {
                ++lost;
                continue;
            }
            file.write("a row\tof the table\n");
            file.close();
            if (!QFileInfo::exists(file.fileName()) || !RemoveTemporaryFile(file.fileName()))
                ++lost;
        }
        return lost == 0;
    });
    int removed = 0;
    int sweeps = 0;
    while (!busy.Returned()) {
        removed += RemoveLeftTemporaryFiles();
        ++sweeps;
    }
    EXPECT_TRUE(busy.Ready()) << "files of the running instance went (" << sweeps << " sweeps)";
    EXPECT_EQ(removed, 0);
    busy.End();
}

// This instance removes only what it made, and only while it is still that file.
TEST(TemporaryFilesTest, AnInstanceRemovesOnlyItsOwnFile) {
    QTemporaryDir runs;
    const QString user = runs.filePath(QStringLiteral("user.pdf"));
    MakeUserFile(user);
    EXPECT_FALSE(RemoveTemporaryFile(user)) << "not made here";
    EXPECT_TRUE(QFileInfo::exists(user));

    const QString made = MakeWritten(runs.filePath(QStringLiteral(".user.pdf.XXXXXX")));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(zartest::ModeOf(made), 0600u);
    ASSERT_TRUE(QFile::remove(made));
    ASSERT_TRUE(QFile::copy(user, made));
    EXPECT_FALSE(RemoveTemporaryFile(made)) << "another file took its name";
    EXPECT_TRUE(QFileInfo::exists(made));

    // A name that is not free is not taken.
    QFile file;
    QString why;
    EXPECT_FALSE(MakeTemporaryFile(file, user, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("exists"))) << why.toStdString();
    EXPECT_EQ(zartest::ReadBytes(user), QByteArray("the user's own"));
}

TEST(TemporaryFilesTest, AFileTakingAnothersPlaceKeepsItsModeElseTheMasks) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    const mode_t previous = ::umask(077);
    EXPECT_EQ(FinalFileMode(fresh), 0600u);
    ::umask(022);
    EXPECT_EQ(FinalFileMode(fresh), 0644u);
    const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
    MakeUserFile(existing);
    ::chmod(QFile::encodeName(existing).constData(), 0640);
    EXPECT_EQ(FinalFileMode(existing), 0640u);
    ::umask(previous);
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

// A private folder whose mark cannot be written (the disk takes no more bytes; no folder can be
// opened any more) is gone again: no half-made folder is left in the runtime folder nor in the
// system's temporary folder.
TEST(TemporaryFilesTest, AFolderWhoseMarkCannotBeWrittenLeavesNothing) {
    const struct {
        const char* what;
        std::function<void()> limit;
    } cases[] = {
        {"no byte more may be written",
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit none{0, 0};
             ::setrlimit(RLIMIT_FSIZE, &none);
         }},
        {"one file more may be opened",
         [] {
             const rlimit few{64, 64};
             ::setrlimit(RLIMIT_NOFILE, &few);
             int last = -1;
             for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
             ::close(last);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempFolder temp;
        QTemporaryDir runtime;
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        const int done = zartest::RunInChildProcess([&] {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            c.limit();
            (void)PrivateTempFolder();
            return 0;
        });
        EXPECT_EQ(done, 0);
        const QStringList halfMade{QStringLiteral(".zarvik-new-*")};
        EXPECT_TRUE(
            QDir(runtime.path()).entryList(halfMade, QDir::AllEntries | QDir::Hidden).isEmpty());
        EXPECT_TRUE(
            QDir(temp.path()).entryList(halfMade, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}
