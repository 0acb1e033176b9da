// The one runner of child processes: argument lists reach the child as given, a start that
// cannot succeed is told at once, only a child that runs is ended, and how a child ended is kept
// with its last words.

#include "document/ChildProcess.h"
#include "document/ProcessTable.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;

namespace {

ProgramStart Program(const QString& program, const QStringList& arguments = {},
                     const QString& folder = {}) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.workingDirectory = folder;
    return start;
}

}  // namespace

TEST(ChildProcessTest, CommandLinesStartAndAreWaitedFor) {
    EXPECT_TRUE(RunProcessAndWait("/bin/true", false, true));
    EXPECT_TRUE(RunProcessAndWait("true", false, true));  // found on the PATH
    EXPECT_FALSE(RunProcessAndWait("/nonexistent/program", false, true));
    EXPECT_FALSE(StartProcess("", false));
    EXPECT_TRUE(StartProcess("/bin/true", true));
}

TEST(ChildProcessTest, OptionTextsBecomeArguments) {
    EXPECT_EQ(SplitOptionText(" -Z  -X "), (QStringList{"-Z", "-X"}));
    EXPECT_EQ(SplitOptionText("-F10 -L20 -E100000 "), (QStringList{"-F10", "-L20", "-E100000"}));
    EXPECT_TRUE(SplitOptionText("").isEmpty());
}

// The Part's words first, then the program's own path and the reason in words.
TEST(ChildProcessTest, StartFailuresAreToldAsTheProgramTellsThem) {
    QTemporaryDir dir;
    const QString d = dir.path();
    zartest::WriteBytes(dir.filePath("notexec"), "#!/bin/sh\n");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    struct Case {
        ProgramStart start;
        QString text;
    } cases[] = {
        {Program(d + "/nofolder/prog"),
         "bad path (" + d + "/nofolder/prog: its folder " + d + "/nofolder does not exist)"},
        {Program(d + "/prog", {"-R/tmp/x y"}), "program or batch file not found: " + d +
                                                   "/prog -R/tmp/x y (" + d +
                                                   "/prog: no such file)"},
        {Program(d + "/dangling"), "program or batch file not found: " + d + "/dangling (" + d +
                                       "/dangling: a link to " + d +
                                       "/gone, which does not exist)"},
        {Program(d + "/folder"), "program or batch file not found: " + d + "/folder (" + d +
                                     "/folder: a folder, not a program)"},
        {Program("/bin/true", {}, d + "/nowhere"),
         "bad starting directory (" + d + "/nowhere: no such folder)"},
        {Program("/bin/true", {}, d + "/notexec"),
         "bad starting directory (" + d + "/notexec: not a folder)"},
        {Program(d + "/notexec"),
         "CreateProcess error 5 (" + d + "/notexec: permission denied: not executable)"},
        {Program("/bin/true", {}, d), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartFailureText(c.start), c.text) << qPrintable(c.start.program);
}

// A program that passes the look before its start and still cannot run is told by its path and
// the reason in words, as its end.
TEST(ChildProcessTest, AProgramThatCannotRunNamesItselfAndWhy) {
    QTemporaryDir dir;
    const QString script = dir.filePath("script");
    zartest::WriteBytes(script, "#!/nonexistent/interpreter -x\n");
    QFile(script).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    CChildProcess child;
    int finished = 0;
    QObject::connect(&child, &CChildProcess::Finished, [&] { ++finished; });
    QString failure;
    ASSERT_TRUE(child.Start(Program(script), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return finished == 1; }, zartest::kWorkWaitMs));
    EXPECT_EQ(child.EndText("tool"),
              "tool could not be started: CreateProcess error 2 (" + script +
                  ": its interpreter /nonexistent/interpreter does not exist)");
    EXPECT_EQ(WhyNotRunnable("/bin/sh", ENOEXEC),
              "not a program this system can run (exec format error)");
    EXPECT_EQ(WhyNotRunnable("/bin/sh"), "");
}

// A child inherits the program's environment whole.
TEST(ChildProcessTest, AChildInheritsTheEnvironment) {
    QTemporaryDir dir;
    qputenv("ZAR_TEST_INHERITED", "kept");
    CChildProcess child;
    QString failure;
    ASSERT_TRUE(child.Start(
        Program("/bin/sh", {"-c", "printf '%s' \"$ZAR_TEST_INHERITED\" > out.txt"}, dir.path()),
        &failure))
        << qPrintable(failure);
    qunsetenv("ZAR_TEST_INHERITED");
    ASSERT_TRUE(zartest::WaitFor([&] { return !child.IsRunning(); }, zartest::kWorkWaitMs));
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "kept");
}

TEST(ChildProcessTest, ArgumentsReachTheChildAsGivenAndItsFolderIsItsOwn) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("a folder; with $(blanks)");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString before = QDir::currentPath();
    CChildProcess child;
    const ProgramStart start = Program(
        "/bin/sh",
        {"-c", "pwd > out.txt; printf '%s|' \"$@\" >> out.txt", "sh", "-D" + folder, "x'y\"z"},
        folder);
    QString failure;
    ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return !child.IsRunning(); }, zartest::kWorkWaitMs));
    QFile out(QDir(folder).filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()), folder + "\n-D" + folder + "|x'y\"z|");
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(ChildProcessTest, OnlyAChildThatRunsIsEnded) {
    CChildProcess child;
    QString failure;
    ASSERT_TRUE(child.Start(Program("/bin/sleep", {"600"}), &failure));
    const qint64 pid = child.ProcessId();
    EXPECT_TRUE(child.IsRunning());
    EXPECT_TRUE(child.Terminate());
    EXPECT_FALSE(child.IsRunning());
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);  // gone, and not waited for by anyone else
    // Nothing is held any more: ending again touches no process.
    EXPECT_TRUE(child.Terminate());
    ASSERT_TRUE(child.Start(Program("/bin/true"), &failure));
    ASSERT_TRUE(zartest::WaitFor([&] { return !child.IsRunning(); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(child.Terminate());
}

// A child is asked to end first, so that it can end its own children and remove its scratch
// files; one that does not listen is killed after the grace time.
TEST(ChildProcessTest, AnEndedChildIsAskedFirstAndCleansUp) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("cleaned");
    const QString ready = dir.filePath("ready");
    CChildProcess child;
    QString failure;
    ASSERT_TRUE(child.Start(Program("/bin/sh", {"-c", "trap 'touch \"" + marker +
                                                          "\"; exit 0' TERM; "
                                                          "touch '" +
                                                          ready +
                                                          "'; "
                                                          "while :; do sleep 0.05; done"}),
                            &failure));
    ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(ready); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(child.Terminate());
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(ChildProcessTest, AChildOfAnEndedRunFinishesItsWork) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("done");
    {
        CChildProcess child;
        QString failure;
        ASSERT_TRUE(
            child.Start(Program("/bin/sh", {"-c", "sleep 0.3; touch '" + marker + "'"}), &failure));
        child.Release();
    }
    EXPECT_TRUE(zartest::WaitFor([&] { return QFile::exists(marker); }, zartest::kWorkWaitMs));
}

// How a child ended is kept with the end of what it wrote, for the launcher to tell; a child
// ended on request is no child that ended by itself.
TEST(ChildProcessTest, HowAChildEndedIsKeptWithItsLastWords) {
    struct Case {
        const char* script;
        bool keep;
        QString told;
    } cases[] = {
        {"echo working; echo 'tool: the value 25 is out of range' >&2; exit 3", true,
         "tool ended with exit code 3.\n\nworking\ntool: the value 25 is out of range"},
        {"echo quiet; exit 4", false, "tool ended with exit code 4."},
        {"kill -KILL $$", true, "tool stopped abnormally. It was killed by signal 9 (SIGKILL)."},
        {"echo before; kill -SEGV $$", true,
         "tool stopped abnormally. It was killed by signal 11 (SIGSEGV).\n\nbefore"},
        {"i=0; while [ $i -lt 30 ]; do echo line $i; i=$((i+1)); done; exit 1", true,
         "tool ended with exit code 1.\n\nline 10\n"},
    };
    for (const auto& c : cases) {
        CChildProcess child;
        int finished = 0;
        QObject::connect(&child, &CChildProcess::Finished, [&] { ++finished; });
        ProgramStart start = Program("/bin/sh", {"-c", c.script});
        start.keepOutput = c.keep;
        QString failure;
        ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
        ASSERT_TRUE(zartest::WaitFor([&] { return finished == 1; }, zartest::kWorkWaitMs))
            << c.script;
        EXPECT_TRUE(child.HasEnded());
        EXPECT_TRUE(child.EndText("tool").startsWith(c.told))
            << c.script << ": " << qPrintable(child.EndText("tool"));
    }
    CChildProcess stopped;
    int finished = 0;
    QObject::connect(&stopped, &CChildProcess::Finished, [&] { ++finished; });
    QString failure;
    ASSERT_TRUE(stopped.Start(Program("/bin/sleep", {"600"}), &failure));
    EXPECT_TRUE(stopped.Terminate());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(stopped.HasEnded());
}

namespace {

QStringList gWarnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) gWarnings << text;
}

}  // namespace

// What a child writes is text to show whatever bytes it holds, kept as it came (its output and
// its standard error in one stream), with no complaint of Qt's in the log.
TEST(ChildProcessTest, ItsOutputIsTextWhateverBytesItHolds) {
    gWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    CChildProcess child;
    int finished = 0;
    QObject::connect(&child, &CChildProcess::Finished, [&] { ++finished; });
    ProgramStart start =
        Program("/bin/sh", {"-c",
                            "printf 'before\\n'; printf 'lib: bad \\000\\001\\033[2J byte\\n' >&2; "
                            "printf 'after\\n'; exit 2"});
    start.keepOutput = true;
    QString failure;
    ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return finished == 1; }, zartest::kWorkWaitMs));
    qInstallMessageHandler(previous);
    const QString replaced(QChar::ReplacementCharacter);
    EXPECT_EQ(child.EndText("tool"), "tool ended with exit code 2.\n\nbefore\nlib: bad " +
                                         replaced + replaced + replaced + "[2J byte\nafter");
    EXPECT_TRUE(gWarnings.isEmpty()) << qPrintable(gWarnings.join('|'));
}

namespace {

// Whether a process still runs: a zombie left for its new parent does not.
bool Living(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

qint64 ReadPid(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// A child that takes no SIGTERM and starts one that does not either and keeps writing.
ProgramStart StubbornFamily(const QString& written, const QString& pids) {
    return Program("/bin/sh", {"-c",
                               "trap '' TERM; "
                               "sh -c 'while :; do echo x >> \"$0\"; sleep 0.02; done' \"$0\" & "
                               "echo $! > \"$1\"; while :; do sleep 0.05; done",
                               written, pids});
}

}  // namespace

// Stop ends what the child started too, and is not waited for: the group is asked, killed after
// its grace time, and told as stopped only when its last process has gone.
TEST(ChildProcessTest, AStopEndsTheWholeGroupWithoutWaitingForIt) {
    QTemporaryDir dir;
    const QString written = dir.filePath("written");
    const QString pids = dir.filePath("pids");
    CChildProcess child;
    std::vector<bool> stops;
    QObject::connect(&child, &CChildProcess::Stopped,
                     [&](bool killed) { stops.push_back(killed); });
    int finished = 0;
    QObject::connect(&child, &CChildProcess::Finished, [&] { ++finished; });
    QString failure;
    ASSERT_TRUE(child.Start(StubbornFamily(written, pids), &failure)) << qPrintable(failure);
    EXPECT_EQ(child.ProcessGroup(), child.ProcessId());
    ASSERT_TRUE(zartest::WaitFor([&] { return ReadPid(pids) > 0 && QFile::exists(written); },
                                 zartest::kWorkWaitMs));
    const qint64 writer = ReadPid(pids);
    EXPECT_EQ(::getpgid(static_cast<pid_t>(writer)), static_cast<pid_t>(child.ProcessGroup()));
    EXPECT_TRUE(ProcessGroupLives(child.ProcessGroup()));

    ASSERT_TRUE(child.RequestStop(300));
    // Nothing was waited for: the group ignores SIGTERM and is killed only later.
    EXPECT_TRUE(child.IsRunning());
    EXPECT_TRUE(child.IsStopping());
    EXPECT_TRUE(Living(writer));
    ASSERT_TRUE(zartest::WaitFor([&] { return !stops.empty(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_FALSE(Living(writer));
    EXPECT_FALSE(Living(child.ProcessId()));
    EXPECT_FALSE(ProcessGroupLives(child.ProcessGroup()));
    EXPECT_FALSE(child.IsRunning());
    const qint64 size = QFileInfo(written).size();
    zartest::FlushPostedEvents();
    EXPECT_EQ(QFileInfo(written).size(), size);
    EXPECT_EQ(finished, 0);
}

// A child that ends and leaves a process of its group behind has not ended: what it left is
// ended, and the end is told once it has gone.
TEST(ChildProcessTest, AChildEndsWithWhatItLeftBehind) {
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    CChildProcess child;
    std::vector<int> codes;
    bool leftAtEnd = true;
    qint64 left = 0;
    QObject::connect(&child, &CChildProcess::Finished, [&](int code, bool) {
        codes.push_back(code);
        leftAtEnd = Living(left);
    });
    QString failure;
    ASSERT_TRUE(child.Start(Program("/bin/sh", {"-c",
                                                "sh -c 'while :; do sleep 0.02; done' & "
                                                "echo $! > \"$0\"; exit 3",
                                                pids}),
                            &failure));
    ASSERT_TRUE(zartest::WaitFor([&] { return ReadPid(pids) > 0; }, zartest::kWorkWaitMs));
    left = ReadPid(pids);
    ASSERT_TRUE(zartest::WaitFor([&] { return !codes.empty(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(codes, std::vector<int>{3});
    EXPECT_FALSE(leftAtEnd);
    EXPECT_TRUE(child.HasEnded());
    EXPECT_FALSE(child.IsRunning());
}

// An owner that goes ends the group before it goes, however stubborn.
TEST(ChildProcessTest, TerminateEndsTheWholeGroup) {
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    qint64 writer = 0;
    qint64 group = 0;
    {
        CChildProcess child;
        QString failure;
        ASSERT_TRUE(child.Start(StubbornFamily(dir.filePath("written"), pids), &failure));
        ASSERT_TRUE(zartest::WaitFor([&] { return ReadPid(pids) > 0; }, zartest::kWorkWaitMs));
        writer = ReadPid(pids);
        group = child.ProcessGroup();
        bool bySignal = false;
        EXPECT_TRUE(child.Terminate(&bySignal));
        EXPECT_TRUE(bySignal);
    }
    EXPECT_FALSE(Living(writer));
    EXPECT_FALSE(ProcessGroupLives(group));
}

// The group is read from the process table whatever the program's name holds.
TEST(ChildProcessTest, AGroupIsFoundWhateverItsProgramIsCalled) {
    QTemporaryDir dir;
    const QString odd = dir.filePath("a) Z 1 1 (b");
    ASSERT_TRUE(QFile::link("/bin/sleep", odd));
    CChildProcess child;
    QString failure;
    ASSERT_TRUE(child.Start(Program(odd, {"600"}), &failure)) << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return Living(child.ProcessId()); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(ProcessGroupLives(child.ProcessGroup()));
    EXPECT_TRUE(child.Terminate());
    EXPECT_FALSE(ProcessGroupLives(child.ProcessGroup()));
    EXPECT_FALSE(ProcessGroupLives(0));
    EXPECT_FALSE(ProcessGroupLives(-1));
}

namespace {

// The links of a process's descriptors, one a line ("3 -> /path").
QString DescriptorLinks(qint64 pid) {
    QStringList links;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n =
            ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target);
        if (n > 0) links << name + " -> " + QFile::decodeName(QByteArray(target, n));
    }
    return links.join('\n') + '\n';
}

}  // namespace

// A child started in a folder held by a descriptor runs in that folder, though its name was
// moved and a link to another folder put in its place; the descriptor, whether or not it closes
// at an exec, never passes into the child's program.
TEST(ChildProcessTest, AChildRunsInTheHeldFolderWhateverItsNameLeadsTo) {
    for (const bool closesAtExec : {true, false}) {
        SCOPED_TRACE(closesAtExec ? "closes at exec" : "inherited");
        QTemporaryDir dir;
        const QString named = dir.filePath("run folder");
        const QString moved = dir.filePath("moved");
        const QString elsewhere = dir.filePath("elsewhere");
        ASSERT_TRUE(QDir().mkpath(named));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const int held = ::open(QFile::encodeName(named).constData(),
                                O_PATH | O_DIRECTORY | (closesAtExec ? O_CLOEXEC : 0));
        ASSERT_GE(held, 0);
        ASSERT_TRUE(QDir().rename(named, moved));
        ASSERT_TRUE(QFile::link(elsewhere, named));
        ProgramStart start =
            Program("/bin/sh",
                    {"-c",
                     "pwd -P > made; for f in /proc/$$/fd/*; do echo \"$f -> $(readlink "
                     "\"$f\")\"; done > fds"},
                    named);
        start.workingFolder = held;
        CChildProcess child;
        QString failure;
        ASSERT_TRUE(child.Start(start, &failure)) << qPrintable(failure);
        ASSERT_TRUE(zartest::WaitFor([&] { return child.HasEnded(); }, zartest::kWorkWaitMs));
        EXPECT_EQ(child.ExitCode(), 0);
        EXPECT_FALSE(QFile::exists(elsewhere + "/made"));
        EXPECT_EQ(zartest::ReadBytes(moved + "/made").trimmed(), QFile::encodeName(moved));
        const QByteArray fds = zartest::ReadBytes(moved + "/fds");
        EXPECT_FALSE(fds.isEmpty());
        EXPECT_FALSE(fds.contains(" -> " + QFile::encodeName(moved) + "\n")) << fds.constData();
        // This program keeps only its own descriptor of the folder.
        EXPECT_EQ(DescriptorLinks(::getpid()).count(" -> " + moved + "\n"), 1);
        ::close(held);
    }
}

// A folder that the descriptor does not hold is refused before anything starts.
TEST(ChildProcessTest, AHeldFolderThatIsNoFolderIsRefused) {
    QTemporaryDir dir;
    zartest::WriteBytes(dir.filePath("file"), "x");
    const int file =
        ::open(QFile::encodeName(dir.filePath("file")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ProgramStart start = Program("/bin/true");
    start.workingFolder = file;
    CChildProcess child;
    QString failure;
    EXPECT_FALSE(child.Start(start, &failure));
    EXPECT_TRUE(failure.startsWith("bad starting directory")) << qPrintable(failure);
    ::close(file);
}

namespace {

// A process of the test's own making that puts itself into the process group `group` and waits
// to be ended: a stranger to a run whose group's number it holds, as a process would that took the
// number once the run's processes had all gone. Its id, or -1.
pid_t JoinGroupAsStranger(pid_t group) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const char joined = ::setpgid(0, group) == 0 ? 1 : 0;
        (void)!::write(ready[1], &joined, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char joined = 0;
    if (pid > 0 && ::read(ready[0], &joined, 1) != 1) joined = 0;
    ::close(ready[0]);
    if (pid > 0 && !joined) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

}  // namespace

// On a system that cannot signal a group through a handle: the group's first process has ended,
// and what it left takes no SIGTERM; then a stranger joins the group's number. What the run left
// is killed after the grace time, through its own handle; the stranger, which started after the
// first process was waited for and is no child of the run's, is never signalled, and the run
// ends without waiting for it. (A group whose number passed to another is attacked in a process
// namespace of its own: SearchReaperTest.)
TEST(ChildProcessTest, WithoutGroupHandlesAStrangerInTheGroupIsNeverSignalled) {
    SignalGroupsByHandle(false);
    struct Restore {
        ~Restore() { SignalGroupsByHandle(true); }
    } restore;
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    const QString go = dir.filePath("go");
    CChildProcess child;
    std::vector<int> codes;
    QObject::connect(&child, &CChildProcess::Finished,
                     [&](int code, bool) { codes.push_back(code); });
    QString failure;
    ASSERT_TRUE(
        child.Start(Program("/bin/sh", {"-c",
                                        "sh -c 'trap \"\" TERM; echo $$ > \"$0\"; "
                                        "while :; do sleep 0.05; done' \"$0\" & "
                                        "while [ ! -e \"$1\" ]; do sleep 0.02; done; exit 3",
                                        pids, go}),
                    &failure))
        << qPrintable(failure);
    ASSERT_TRUE(zartest::WaitFor([&] { return ReadPid(pids) > 0; }, zartest::kWorkWaitMs));
    const qint64 left = ReadPid(pids);
    const qint64 leader = child.ProcessId();
    const pid_t group = static_cast<pid_t>(child.ProcessGroup());
    zartest::WriteBytes(go, "");
    // Waited for (its /proc entry gone) and so told to the runner, which asked the group to end.
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(leader)); },
                         zartest::kWorkWaitMs));
    ASSERT_TRUE(Living(left));
    // The stranger starts after that, as one that took the number would.
    const unsigned long long ended = BootTicks();
    ASSERT_TRUE(zartest::WaitFor([&] { return BootTicks() > ended; }, zartest::kWorkWaitMs));
    const pid_t stranger = JoinGroupAsStranger(group);
    ASSERT_GT(stranger, 0);
    ASSERT_TRUE(zartest::WaitFor([&] { return !codes.empty(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(codes, std::vector<int>{3});
    EXPECT_FALSE(Living(left));
    EXPECT_TRUE(Living(stranger));
    EXPECT_FALSE(child.IsRunning());
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}
