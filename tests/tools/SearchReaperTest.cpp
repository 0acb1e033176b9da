// The keeper of a search's programs, attacked: a process that leaves the group, its environment
// and its descriptors and takes no SIGTERM; a daemon that forks twice; two runs at once; the
// keeper killed; the window gone; a process the keeper cannot hold by a descriptor. Each time
// every process of the run is ended by a stop (or the window's going) before it is told, a normal
// end ends nothing and names what lives, and nothing of another run is touched.

#include "document/ChildProcess.h"
#include "document/ProcessTable.h"
#include "document/ReaperChannel.h"

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

QString ReaperProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("zar-searchreaper");
}

bool ReaperLiving(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

qint64 ReaperPid(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

void ReaperWrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A run folder with its scripts. leave.sh: a program that takes no SIGTERM and leaves a process
// that leaves its session and group, runs with no environment, closes every descriptor it was
// given and takes no SIGTERM either, writing on into "written" ("hidden.pid" gets its id).
// daemon.sh: a program that forks twice and exits at once, leaving a daemon ("daemon.pid") that
// takes no SIGTERM and ends once "end-daemon" appears.
struct ReaperFolder {
    QTemporaryDir dir;
    ReaperFolder() {
        ReaperWrite(dir.filePath("leave.sh"),
                    "setsid env -i /bin/sh \"$1/hidden.sh\" \"$1\" &\n"
                    "trap '' TERM\n"
                    "while :; do sleep 0.05; done\n");
        ReaperWrite(dir.filePath("hidden.sh"),
                    "trap '' TERM\n"
                    "for fd in 0 1 2 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done\n"
                    "echo $$ > \"$1/hidden.pid.new\"; mv \"$1/hidden.pid.new\" \"$1/hidden.pid\"\n"
                    "while :; do echo x >> \"$1/written\"; sleep 0.02; done\n");
        ReaperWrite(dir.filePath("daemon.sh"),
                    "(setsid /bin/sh -c 'trap \"\" TERM; echo $$ > \"$0/daemon.pid\"; "
                    "while [ ! -e \"$0/end-daemon\" ]; do sleep 0.02; done' \"$1\" &)\n"
                    "while [ ! -s \"$1/daemon.pid\" ]; do sleep 0.02; done\n"
                    "exit 0\n");
    }
    QString path(const char* name) const { return dir.filePath(name); }
    ProgramStart Start(const char* script) const {
        ProgramStart start;
        start.program = "/bin/sh";
        start.arguments = {dir.filePath(script), dir.path()};
        start.workingDirectory = dir.path();
        start.keepOutput = true;
        start.reaper = ReaperProgram();
        return start;
    }
};

// What a run told, in order.
struct ReaperEvents {
    int finished = 0;
    int gone = 0;
    std::vector<bool> stops;
    void Watch(CChildProcess& child) {
        QObject::connect(&child, &CChildProcess::Finished, [this] { ++finished; });
        QObject::connect(&child, &CChildProcess::RunGone, [this] { ++gone; });
        QObject::connect(&child, &CChildProcess::Stopped,
                         [this](bool killed) { stops.push_back(killed); });
    }
};

bool NamesProcess(const std::vector<RunProcess>& processes, qint64 pid) {
    return std::any_of(processes.begin(), processes.end(),
                       [pid](const RunProcess& p) { return p.pid == pid; });
}

}  // namespace

// A process that left the group, its environment and its descriptors, and takes no SIGTERM, is
// ended by the stop before the stop is told, which names it as ended outside the group.
TEST(SearchReaperTest, AStopEndsAProcessThatLeftEverythingBeforeItIsTold) {
    ASSERT_TRUE(QFile::exists(ReaperProgram()));
    ReaperFolder folder;
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    qint64 hidden = 0;
    bool livedAtStop = true;
    QObject::connect(&child, &CChildProcess::Stopped, [&] { livedAtStop = ReaperLiving(hidden); });
    QString failure;
    ASSERT_TRUE(child.Start(folder.Start("leave.sh"), &failure)) << qPrintable(failure);
    EXPECT_TRUE(child.IsKept());
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return ReaperPid(folder.path("hidden.pid")) > 0 &&
                   QFile::exists(folder.path("written"));
        },
        zartest::kWorkWaitMs));
    hidden = ReaperPid(folder.path("hidden.pid"));
    EXPECT_EQ(::getsid(static_cast<pid_t>(hidden)), hidden);
    EXPECT_NE(::getpgid(static_cast<pid_t>(hidden)), child.ProcessGroup());
    QFile environment(QString("/proc/%1/environ").arg(hidden));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_EQ(environment.readAll(), QByteArray());
    ASSERT_TRUE(child.RequestStop(300));
    EXPECT_TRUE(child.IsRunning());
    ASSERT_TRUE(zartest::WaitFor([&] { return !events.stops.empty(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(events.stops, std::vector<bool>{true});
    EXPECT_FALSE(livedAtStop);
    EXPECT_EQ(events.finished, 0);
    EXPECT_FALSE(child.RunLives());
    EXPECT_TRUE(NamesProcess(child.EndedOutside(), hidden))
        << qPrintable(RunProcessesText(child.EndedOutside()));
    const qint64 size = QFileInfo(folder.path("written")).size();
    zartest::FlushPostedEvents();
    EXPECT_EQ(QFileInfo(folder.path("written")).size(), size);
}

// A daemon that forked twice is still the run's: at the program's normal end it is named and
// left running, the run is gone once it ends by itself; a second daemon is ended by a stop.
TEST(SearchReaperTest, ADaemonIsNamedAtANormalEndAndLeftRunning) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "ends by itself");
        ReaperFolder folder;
        CChildProcess child;
        ReaperEvents events;
        events.Watch(child);
        QString failure;
        ASSERT_TRUE(child.Start(folder.Start("daemon.sh"), &failure)) << qPrintable(failure);
        ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
        const qint64 daemon = ReaperPid(folder.path("daemon.pid"));
        EXPECT_TRUE(ReaperLiving(daemon));
        EXPECT_EQ(child.ExitCode(), 0);
        EXPECT_FALSE(child.IsRunning());
        EXPECT_TRUE(child.RunLives());
        ASSERT_TRUE(NamesProcess(child.Leftovers(), daemon))
            << qPrintable(RunProcessesText(child.Leftovers()));
        EXPECT_TRUE(RunProcessesText(child.Leftovers()).contains("/bin/sh -c trap"));
        if (stop) {
            ASSERT_TRUE(child.RequestStop(300));
            ASSERT_TRUE(
                zartest::WaitFor([&] { return !events.stops.empty(); }, zartest::kWorkWaitMs));
            EXPECT_EQ(events.stops, std::vector<bool>{true});
        } else {
            ReaperWrite(folder.path("end-daemon"), "");
            ASSERT_TRUE(zartest::WaitFor([&] { return events.gone == 1; }, zartest::kWorkWaitMs));
        }
        EXPECT_FALSE(ReaperLiving(daemon));
        EXPECT_FALSE(child.RunLives());
    }
}

// Two runs at once: a stop of one ends its processes only.
TEST(SearchReaperTest, TwoRunsAtOnceEndOnlyTheirOwn) {
    ReaperFolder first;
    ReaperFolder second;
    CChildProcess one;
    CChildProcess two;
    ReaperEvents oneEvents;
    oneEvents.Watch(one);
    QString failure;
    ASSERT_TRUE(one.Start(first.Start("leave.sh"), &failure)) << qPrintable(failure);
    ASSERT_TRUE(two.Start(second.Start("leave.sh"), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return ReaperPid(first.path("hidden.pid")) > 0 &&
                   ReaperPid(second.path("hidden.pid")) > 0;
        },
        zartest::kWorkWaitMs));
    const qint64 mine = ReaperPid(first.path("hidden.pid"));
    const qint64 theirs = ReaperPid(second.path("hidden.pid"));
    ASSERT_TRUE(one.RequestStop(300));
    ASSERT_TRUE(zartest::WaitFor([&] { return !oneEvents.stops.empty(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(ReaperLiving(mine));
    EXPECT_TRUE(ReaperLiving(theirs));
    EXPECT_TRUE(two.IsRunning());
    EXPECT_FALSE(NamesProcess(one.EndedOutside(), theirs));
    ReaperEvents twoEvents;
    twoEvents.Watch(two);
    ASSERT_TRUE(two.RequestStop(300));
    ASSERT_TRUE(zartest::WaitFor([&] { return !twoEvents.stops.empty(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(ReaperLiving(theirs));
}

// The keeper killed: the program goes with it and the rest of its group is ended by the window,
// even a process the keeper had not seen yet; the end is told as abnormal, and says that nothing
// else of the run was seen running.
TEST(SearchReaperTest, AKilledKeeperTakesTheProgramWithItAndSaysSo) {
    ReaperFolder folder;
    ReaperWrite(folder.path("group.sh"),
                "sleep 600 &\necho $! > \"$1/member.pid\"\nwhile :; do sleep 0.05; done\n");
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    QString failure;
    ASSERT_TRUE(child.Start(folder.Start("group.sh"), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor(
        [&] { return ReaperPid(folder.path("member.pid")) > 0 && child.ProcessId() > 0; },
        zartest::kWorkWaitMs));
    const qint64 member = ReaperPid(folder.path("member.pid"));
    const qint64 program = child.ProcessId();
    ASSERT_GT(child.KeeperId(), 0);
    ASSERT_NE(child.KeeperId(), program);
    ASSERT_EQ(::kill(static_cast<pid_t>(child.KeeperId()), SIGKILL), 0);
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
    EXPECT_TRUE(child.KeeperLost());
    EXPECT_TRUE(child.Crashed());
    EXPECT_TRUE(child.EndText("tool").startsWith(
        "tool stopped abnormally. The process that kept it (zar-searchreaper) was killed: the "
        "program was ended with it, and its keeper's last look found nothing else of it "
        "running."))
        << qPrintable(child.EndText("tool"));
    EXPECT_TRUE(zartest::WaitFor([&] { return !ReaperLiving(program) && !ReaperLiving(member); },
                                 zartest::kWorkWaitMs));
    EXPECT_FALSE(child.RunLives());
}

// The window gone (however: kill -9 closes its end as this does): the keeper stops the run, kills
// what takes no SIGTERM after the grace time, and ends once none of it is left.
TEST(SearchReaperTest, TheWindowsEndClosedEndsTheRun) {
    ReaperFolder folder;
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    QProcess keeper;
    const int kept = ends[1];
    keeper.setChildProcessModifier([kept] { ::fcntl(kept, F_SETFD, 0); });
    keeper.start(ReaperProgram(),
                 {QString::number(kept), "/bin/sh", folder.path("leave.sh"), folder.dir.path()});
    ASSERT_TRUE(keeper.waitForStarted());
    ::close(ends[1]);
    ASSERT_TRUE(zartest::WaitFor([&] { return ReaperPid(folder.path("hidden.pid")) > 0; },
                                 zartest::kWorkWaitMs));
    const qint64 hidden = ReaperPid(folder.path("hidden.pid"));
    ::close(ends[0]);
    ASSERT_TRUE(keeper.waitForFinished(reaper::kWindowGoneGraceMilliseconds +
                                       reaper::kKilledWaitMilliseconds));
    EXPECT_EQ(keeper.exitCode(), 0);
    EXPECT_FALSE(ReaperLiving(hidden));
}

// A process the keeper cannot hold by a descriptor (here it has no descriptor left to give) is
// not asked to end; it is named, and killed once its parent has gone and it is the keeper's own
// child, before the stop is told.
TEST(SearchReaperTest, AProcessThatCannotBeHeldIsNamedAndKilledOnceOrphaned) {
    ReaperFolder folder;
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    QString failure;
    ASSERT_TRUE(child.Start(folder.Start("leave.sh"), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return ReaperPid(folder.path("hidden.pid")) > 0; },
                                 zartest::kWorkWaitMs));
    const qint64 hidden = ReaperPid(folder.path("hidden.pid"));
    // The lowest free descriptor of the keeper becomes its limit: every new one fails.
    std::set<int> open;
    const QString fds = QString("/proc/%1/fd").arg(child.KeeperId());
    for (const QString& name : QDir(fds).entryList(QDir::Files | QDir::System))
        open.insert(name.toInt());
    int lowest = 0;
    while (open.count(lowest)) ++lowest;
    const rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(child.KeeperId()), RLIMIT_NOFILE, &limit, nullptr), 0);
    ASSERT_TRUE(child.RequestStop(300));
    ASSERT_TRUE(zartest::WaitFor([&] { return !events.stops.empty(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(ReaperLiving(hidden));
    ASSERT_TRUE(NamesProcess(child.Unheld(), hidden))
        << qPrintable(RunProcessesText(child.Unheld()));
    EXPECT_TRUE(RunProcessesText(child.Unheld()).contains("not held: Too many open files"))
        << qPrintable(RunProcessesText(child.Unheld()));
}

// A program that cannot be run under its keeper is told as a start that failed.
TEST(SearchReaperTest, AProgramThatCannotRunIsToldAsAFailedStart) {
    ReaperFolder folder;
    ReaperWrite(folder.path("noexec"), "#!/nonexistent/interpreter\n");
    QFile(folder.path("noexec")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    ProgramStart start = folder.Start("leave.sh");
    start.program = folder.path("noexec");
    start.arguments = {};
    QString failure;
    ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
    EXPECT_EQ(child.EndText("tool"),
              "tool could not be started: CreateProcess error 2 (" + folder.path("noexec") +
                  ": its interpreter /nonexistent/interpreter does not exist)");
    EXPECT_FALSE(child.RunLives());
}

// A program under its keeper starts in the folder held by a descriptor, though its name now leads
// elsewhere; neither the keeper nor the program holds that descriptor.
TEST(SearchReaperTest, AKeptProgramRunsInTheHeldFolder) {
    QTemporaryDir dir;
    const QString named = dir.filePath("run folder");
    const QString moved = dir.filePath("moved");
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(named));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const int held = ::open(QFile::encodeName(named).constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(QDir().rename(named, moved));
    ASSERT_TRUE(QFile::link(elsewhere, named));
    ProgramStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c",
                       "pwd -P > made.new; for f in /proc/$$/fd/*; do echo \"$f -> $(readlink "
                       "\"$f\")\"; done > fds; mv made.new made; "
                       "while [ ! -e end ]; do sleep 0.02; done"};
    start.workingDirectory = named;
    start.workingFolder = held;
    start.reaper = ReaperProgram();
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    QString failure;
    ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
    ASSERT_TRUE(
        zartest::WaitFor([&] { return QFile::exists(moved + "/made"); }, zartest::kWorkWaitMs));
    EXPECT_EQ(zartest::ReadBytes(moved + "/made").trimmed(), QFile::encodeName(moved));
    EXPECT_FALSE(
        zartest::ReadBytes(moved + "/fds").contains(" -> " + QFile::encodeName(moved) + "\n"));
    const QDir keeperFds(QString("/proc/%1/fd").arg(child.KeeperId()));
    for (const QString& name : keeperFds.entryList(QDir::Files | QDir::System))
        EXPECT_NE(QFile::symLinkTarget(keeperFds.filePath(name)), moved) << qPrintable(name);
    ReaperWrite(moved + "/end", "");
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1 && !child.RunLives(); },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(child.ExitCode(), 0);
    EXPECT_FALSE(QFile::exists(elsewhere + "/made"));
    ::close(held);
}

// The keeper killed after it saw what the program left outside its process group: that process
// is named as still running and left to run (it is no longer followed), while the program's
// group is ended.
TEST(SearchReaperTest, AKilledKeeperNamesWhatItLeavesRunning) {
    ReaperFolder folder;
    ReaperWrite(folder.path("outside.sh"),
                "sleep 600 &\n"
                "echo $! > \"$1/member.pid\"\n"
                "(setsid /bin/sh -c 'echo $$ > \"$0/outside.pid\"; "
                "while [ ! -e \"$0/end-outside\" ]; do sleep 0.02; done' \"$1\" &)\n"
                "while :; do sleep 0.05; done\n");
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    QString failure;
    ASSERT_TRUE(child.Start(folder.Start("outside.sh"), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return ReaperPid(folder.path("member.pid")) > 0 &&
                   ReaperPid(folder.path("outside.pid")) > 0;
        },
        zartest::kWorkWaitMs));
    const qint64 member = ReaperPid(folder.path("member.pid"));
    const qint64 outside = ReaperPid(folder.path("outside.pid"));
    // Once the keeper has looked at it.
    ASSERT_TRUE(zartest::WaitFor([&] { return NamesProcess(child.SeenRunning(), outside); },
                                 zartest::kWorkWaitMs));
    ASSERT_EQ(::kill(static_cast<pid_t>(child.KeeperId()), SIGKILL), 0);
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
    EXPECT_TRUE(child.KeeperLost());
    EXPECT_TRUE(NamesProcess(child.Leftovers(), outside))
        << qPrintable(RunProcessesText(child.Leftovers()));
    EXPECT_FALSE(NamesProcess(child.Leftovers(), member));
    EXPECT_TRUE(child.EndText("tool").contains(
        QString("Still running, and no longer followed (as its keeper last saw them): process %1 "
                "(/bin/sh -c echo")
            .arg(outside)))
        << qPrintable(child.EndText("tool"));
    EXPECT_TRUE(zartest::WaitFor([&] { return !ReaperLiving(member); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(ReaperLiving(outside));
    ReaperWrite(folder.path("end-outside"), "");
    EXPECT_TRUE(zartest::WaitFor([&] { return !ReaperLiving(outside); }, zartest::kWorkWaitMs));
}

// A keeper that is missing or cannot run is named by its own path and the reason, with the
// program it would have run; nothing starts.
TEST(SearchReaperTest, AKeeperThatCannotRunIsNamedNotItsProgram) {
    ReaperFolder folder;
    ProgramStart start = folder.Start("leave.sh");
    start.reaper = folder.path("zar-searchreaper");
    CChildProcess child;
    QString failure;
    EXPECT_FALSE(child.Start(start, &failure));
    EXPECT_EQ(failure, "program or batch file not found: " + start.reaper + " (" + start.reaper +
                           ": no such file); it is the keeper that runs /bin/sh");
    ReaperWrite(start.reaper, "#!/bin/sh\n");
    EXPECT_FALSE(child.Start(start, &failure));
    EXPECT_EQ(failure, "CreateProcess error 5 (" + start.reaper +
                           ": permission denied: not executable); it is the keeper that runs "
                           "/bin/sh");
    EXPECT_FALSE(child.RunLives());
}

namespace {

// How long a keeper that never reports is waited for before the test fails.
constexpr int kReaperReportWaitMs = 120000;

// What the keeper tells on its channel until it closes it (or the wait ends).
QByteArray ReaperReports(int channel) {
    QByteArray told;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kReaperReportWaitMs) {
        pollfd ready{channel, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(channel, buffer, sizeof buffer);
        if (n <= 0) break;
        told.append(buffer, n);
    }
    return told;
}

}  // namespace

// The keeper started at a low descriptor limit keeps its channel and runs the program, telling its
// end (the shell needs more descriptors than 8 for its redirections: it fails, and says so), or
// says why it cannot (at 5, with its channel the fourth descriptor, it has none left for the
// pipe of its program's start); it never goes quiet. From 16 on, the program writes its twenty
// files. (Below 5 the sanitizers of the test build cannot start the keeper at all.)
TEST(SearchReaperTest, AKeeperAtAnyDescriptorLimitRunsOrSaysWhyNot) {
    for (const rlim_t limit : {rlim_t(100), rlim_t(64), rlim_t(16), rlim_t(8), rlim_t(5)}) {
        SCOPED_TRACE(limit);
        ReaperFolder folder;
        ReaperWrite(folder.path("work.sh"),
                    "i=0; while [ $i -lt 20 ]; do echo $i > \"$1/f$i\"; i=$((i+1)); done\n");
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        QProcess keeper;
        const int kept = ends[1];
        // The keeper holds its standard descriptors and its channel (the fourth), nothing else.
        keeper.setChildProcessModifier([kept, limit] {
            ::dup2(kept, 3);
            ::close_range(4, ~0U, 0);
            const rlimit low{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &low);
        });
        keeper.start(ReaperProgram(), {"3", "/bin/sh", folder.path("work.sh"), folder.dir.path()});
        ASSERT_TRUE(keeper.waitForStarted());
        ::close(ends[1]);
        const QByteArray told = ReaperReports(ends[0]);
        ::close(ends[0]);
        if (!keeper.waitForFinished(kReaperReportWaitMs)) {
            keeper.kill();
            keeper.waitForFinished();
        }
        const bool ran = told.startsWith("started ") && told.contains("\nexited ") &&
                         told.endsWith("\nlisted\ngone\n");
        const bool refused = told == "unstarted 24 pipe\n";
        EXPECT_TRUE(ran || refused) << told.constData();
        EXPECT_EQ(refused, limit == 5) << told.constData();
        if (limit >= 16) {
            EXPECT_TRUE(ran && told.contains("\nexited 0\n")) << told.constData();
            EXPECT_TRUE(QFile::exists(folder.path("f19")));
        }
        EXPECT_EQ(keeper.exitStatus(), QProcess::NormalExit);
    }
}

namespace {

// Set in this program's environment when it runs in a process id namespace of its own, as the
// inner half of AGroupsNumberTakenByAStrangerIsNeverSignalled.
constexpr const char kReaperNamespaceVariable[] = "ZAR_REAPER_OWN_NAMESPACE";

// Gives the next new process of this namespace the id `pid` (this program is its process 1).
bool NextProcessId(pid_t pid) {
    QFile last("/proc/sys/kernel/ns_last_pid");
    return last.open(QIODevice::WriteOnly) && last.write(QByteArray::number(pid - 1)) > 0;
}

// A process of the test's making that takes the id `pid` and leads a group of its own under that
// number, as a stranger would that took the number of a run's group once the run's processes had
// all gone; its id, or -1.
pid_t StrangerWithId(pid_t pid) {
    if (!NextProcessId(pid)) return -1;
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        ::setpgid(0, 0);
        for (;;) ::pause();
    }
    if (stranger != pid) {
        if (stranger > 0) {
            ::kill(stranger, SIGKILL);
            ::waitpid(stranger, nullptr, 0);
        }
        return -1;
    }
    ::setpgid(stranger, stranger);
    return stranger;
}

// Waits for a process that has come to this program, process 1 of its namespace, as an orphan.
void ReapOrphan(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
}

class ReaperNamespaceAttack : public ::testing::Test {
  protected:
    void TestBody() override;
};

// Inside the namespace: the group's number is taken by a stranger after the run's group has
// gone, while the runner has yet to look (its event loop held); it must not be signalled.
void ReaperNamespaceAttack::TestBody() {
    ASSERT_EQ(::getpid(), 1);
    for (const bool byHandle : {true, false}) {
        SCOPED_TRACE(byHandle ? "groups signalled through handles" : "each process by its own");
        SignalGroupsByHandle(byHandle);
        // A program without a keeper, whose group's last process (it takes no SIGTERM) ends
        // during the grace time of the end of the group.
        {
            ReaperFolder folder;
            CChildProcess child;
            int finished = 0;
            QObject::connect(&child, &CChildProcess::Finished, [&] { ++finished; });
            ProgramStart start;
            start.program = "/bin/sh";
            start.arguments = {"-c",
                               "sh -c 'trap \"\" TERM; echo $$ > \"$0\"; exec sleep 600' \"$0\" & "
                               "while [ ! -e \"$1\" ]; do sleep 0.02; done",
                               folder.path("left.pid"), folder.path("go")};
            QString failure;
            ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
            ASSERT_TRUE(zartest::WaitFor([&] { return ReaperPid(folder.path("left.pid")) > 0; },
                                         zartest::kWorkWaitMs));
            const pid_t left = static_cast<pid_t>(ReaperPid(folder.path("left.pid")));
            const pid_t group = static_cast<pid_t>(child.ProcessGroup());
            ReaperWrite(folder.path("go"), "");
            ASSERT_TRUE(
                zartest::WaitFor([&] { return !QFile::exists(QString("/proc/%1").arg(group)); },
                                 zartest::kWorkWaitMs));
            ASSERT_TRUE(child.IsRunning());
            // The event loop held: the run's last process goes, a stranger takes the number.
            const int handle = static_cast<int>(::syscall(SYS_pidfd_open, left, 0));
            ASSERT_GE(handle, 0);
            ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
            ::close(handle);
            ReapOrphan(left);
            const pid_t stranger = StrangerWithId(group);
            ASSERT_EQ(stranger, group);
            ASSERT_TRUE(zartest::WaitFor([&] { return finished == 1; }, zartest::kWorkWaitMs));
            EXPECT_TRUE(ReaperLiving(stranger));
            ::kill(stranger, SIGKILL);
            ::waitpid(stranger, nullptr, 0);
        }
        // A program below its keeper, which is killed.
        {
            ReaperFolder folder;
            ReaperWrite(folder.path("loop.sh"), "exec sleep 600\n");
            CChildProcess child;
            ReaperEvents events;
            events.Watch(child);
            QString failure;
            ASSERT_TRUE(child.Start(folder.Start("loop.sh"), &failure)) << qPrintable(failure);
            ASSERT_TRUE(
                zartest::WaitFor([&] { return child.ProcessId() > 0; }, zartest::kWorkWaitMs));
            const pid_t program = static_cast<pid_t>(child.ProcessId());
            // The event loop held: the keeper is killed, its program goes with it and comes
            // here to be waited for (its sleep too), and a stranger takes the group's number.
            const pid_t keeper = static_cast<pid_t>(child.KeeperId());
            ASSERT_EQ(::kill(keeper, SIGKILL), 0);
            // Its end seen, not waited for: that is for the runner, once its loop runs again.
            siginfo_t info{};
            ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(keeper), &info, WEXITED | WNOWAIT), 0);
            ReapOrphan(program);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            const pid_t stranger = StrangerWithId(program);
            ASSERT_EQ(stranger, program);
            ASSERT_TRUE(
                zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
            EXPECT_TRUE(child.KeeperLost());
            EXPECT_TRUE(ReaperLiving(stranger));
            ::kill(stranger, SIGKILL);
            ::waitpid(stranger, nullptr, 0);
        }
    }
    SignalGroupsByHandle(true);
}

// Registered only in the inner run.
const bool gReaperNamespaceAttack = [] {
    if (!std::getenv(kReaperNamespaceVariable)) return false;
    ::testing::RegisterTest("SearchReaperNamespace", "AttackInside", nullptr, nullptr, __FILE__,
                            __LINE__,
                            []() -> ::testing::Test* { return new ReaperNamespaceAttack; });
    return true;
}();

}  // namespace

// A run's group whose number a stranger takes once the run's processes have gone, before the
// runner has looked (a program without a keeper whose group ends during its grace time, and a
// program whose keeper is killed): the stranger is never signalled. Played out in a process id
// namespace of its own, where this program chooses the ids new processes take.
TEST(SearchReaperTest, AGroupsNumberTakenByAStrangerIsNeverSignalled) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a process id namespace of its own";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kReaperNamespaceVariable, "1");
    for (const char* sharding :
         {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"})
        environment.remove(sharding);
    // The inner run must be process 1 of its namespace: without a time limit its test main
    // starts no keeper before it. This run's limit holds it: when this run ends it, unshare
    // takes its namespace down with it (--kill-child).
    environment.remove("ZAR_TEST_TIME_LIMIT");
    QProcess inner;
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start("/usr/bin/unshare", {"--pid", "--fork", "--kill-child", "--mount-proc",
                                     QCoreApplication::applicationFilePath(),
                                     "--gtest_filter=SearchReaperNamespace.AttackInside"});
    ASSERT_TRUE(inner.waitForFinished(zartest::kWorkWaitMs));
    const QString output = QString::fromLocal8Bit(inner.readAll());
    if (output.startsWith("unshare: "))
        GTEST_SKIP() << "no process id namespace can be made here: " << qPrintable(output);
    EXPECT_EQ(inner.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output);
}

// A real search (sorvex27 and Comet over twenty demo spectra) below a keeper that a user's
// "ulimit -n 64" holds to 64 descriptors: it runs to its end, every spectrum searched.
TEST(SearchReaperTest, ASearchRunsBelowAKeeperHeldTo64Descriptors) {
    if (QStandardPaths::findExecutable("comet-ms").isEmpty())
        GTEST_SKIP() << "comet-ms is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    const QString demo = dir.filePath("demo");
    ASSERT_EQ(zartest::RunTool("zar-make-demo", {demo}, dir.path()).exitCode, 0);
    const QString results = demo + "/results";
    const QStringList names =
        QDir(results).entryList({"*.dta"}, QDir::Files, QDir::Name).mid(0, 20);
    ASSERT_EQ(names.size(), 20);
    for (const QString& out : QDir(results).entryList({"*.out"}, QDir::Files))
        ASSERT_TRUE(QFile::remove(results + "/" + out));
    const QString list = zartest::WriteSpectrumList(dir.filePath("list"), names);
    ASSERT_FALSE(zartest::WriteSearchParams(results, false, demo + "/demo.fasta").isEmpty());
    const QString held = dir.filePath("keeper at 64");
    ReaperWrite(held, "#!/bin/sh\nulimit -n 64 || exit 9\nulimit -n > '" +
                          dir.filePath("limit").toUtf8() + "'\nexec '" + ReaperProgram().toUtf8() +
                          "' \"$@\"\n");
    ASSERT_TRUE(QFile(held).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    ProgramStart start;
    start.program = zartest::ToolPath("sorvex27");
    start.arguments = {"-R" + list};
    start.workingDirectory = results;
    start.keepOutput = true;
    start.reaper = held;
    CChildProcess child;
    ReaperEvents events;
    events.Watch(child);
    QString failure;
    ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1 && !child.RunLives(); },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(zartest::ReadBytes(dir.filePath("limit")).trimmed(), "64");
    EXPECT_EQ(child.ExitCode(), 0) << qPrintable(child.EndText("sorvex27"));
    EXPECT_FALSE(child.KeeperLost());
    for (const QString& name : names) {
        const QString out = results + "/" + name.chopped(3) + "out";
        EXPECT_TRUE(QFile::exists(out)) << qPrintable(out);
    }
}
