// The keeper of a search's programs, attacked: a process that leaves the group, its environment
// and its descriptors and takes no SIGTERM; a daemon that forks twice; two runs at once; the
// keeper killed; the window gone; a process the keeper cannot hold by a descriptor. Each time
// every process of the run is ended by a stop (or the window's going) before it is told, a normal
// end ends nothing and names what lives, and nothing of another run is touched.

#include "document/ChildProcess.h"
#include "document/ReaperChannel.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

// The keeper killed: the program goes with it and the rest of its group is ended by the window;
// the end is told as abnormal and says that what left the group is no longer followed.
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
        "program was ended with it, and what it started outside its process group may still "
        "run."))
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
              "tool could not be started: CreateProcess error 2 (No such file or directory)");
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
    ASSERT_TRUE(zartest::WaitFor([&] { return events.finished == 1; }, zartest::kWorkWaitMs));
    EXPECT_EQ(child.ExitCode(), 0);
    EXPECT_FALSE(QFile::exists(elsewhere + "/made"));
    ::close(held);
}
