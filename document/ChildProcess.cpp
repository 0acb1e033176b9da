#include "document/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zar {

namespace {

constexpr int kAccessDenied = 5;
// How often a group whose first process has ended is looked at until its last one has gone.
constexpr int kGroupWatchMilliseconds = 25;
constexpr int kMarkWatchMilliseconds = 100;
// What is kept of a child's output, and how many of its last lines a message shows.
constexpr qsizetype kKeptOutputBytes = 16 * 1024;
constexpr qsizetype kToldLines = 20;

void Prepare(QProcess& process, const ProgramStart& start) {
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    if (!start.workingDirectory.isEmpty()) process.setWorkingDirectory(start.workingDirectory);
    process.setProcessEnvironment(start.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (start.keepOutput) {
        process.setProcessChannelMode(start.separateErrors ? QProcess::SeparateChannels
                                                           : QProcess::MergedChannels);
    } else if (start.forwardOutput) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    const bool endWithParent = start.endWithParent;
    const std::vector<int> kept = start.keepDescriptors;
    // Runs in the child after its channels are set: a group of its own, which every process it
    // starts joins, so that ending the child ends them all.
    process.setChildProcessModifier([endWithParent, kept] {
        ::setpgid(0, 0);
        for (const int fd : kept)
            if (fd >= 0) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
        if (endWithParent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

// The process group of a /proc/<pid>/stat line, and whether the process still runs; false when
// the line cannot be read. The command name in parentheses may hold anything, ")" included.
bool ReadStatLine(const char* line, long long& group, bool& living) {
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ') return false;
    const char state = close[2];
    long long parent = 0;
    if (std::sscanf(close + 3, " %lld %lld", &parent, &group) != 2) return false;
    living = state != 'Z' && state != 'X' && state != 'x';
    return true;
}

bool CheckBeforeStart(const ProgramStart& start, QString* failure) {
    const QString text = StartFailureText(start);
    if (text.isEmpty()) return true;
    if (failure) *failure = text;
    return false;
}

void KeepTail(QByteArray& kept, const QByteArray& more) {
    kept += more;
    if (kept.size() > kKeptOutputBytes) kept.remove(0, kept.size() - kKeptOutputBytes);
}

// What a child wrote, as text a message can show: a byte that is no text (a NUL, a control
// character, a stray escape) shows as U+FFFD, lines and tabs stay.
QString ShownText(const QByteArray& bytes) {
    QString text = QString::fromLocal8Bit(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7F)
            c = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QString FailedToStartText(const QProcess& process) {
    return QStringLiteral("CreateProcess error %1 (%2)")
        .arg(static_cast<int>(process.error()))
        .arg(process.errorString());
}

}  // namespace

namespace {

// The bytes of a /proc file of a process (at most `limit`); empty when it cannot be read.
QByteArray ReadProcFile(long long pid, const char* name, qsizetype limit) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", pid, name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray bytes;
    char buffer[8192];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// Whether the environment of the process holds the mark.
bool HoldsMark(long long pid, const QByteArray& entry) {
    const QByteArray environment = '\0' + ReadProcFile(pid, "environ", 1 << 20);
    return environment.contains(entry);
}

QByteArray MarkEntry(const QByteArray& mark) {
    return '\0' + QByteArray(kRunMarkVariable) + '=' + mark + '\0';
}

// A descriptor of the process: it cannot reach another process that took the same number later.
int OpenProcess(qint64 pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
}

void SignalThrough(int fd, int signal) {
    ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0U);
}

// The process held by the descriptor has gone (a zombie left for its new parent has gone).
bool HasGone(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

}  // namespace

std::vector<qint64> OtherProcessIds() {
    std::vector<qint64> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    const qint64 self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const qint64 pid = std::strtoll(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && pid != self) pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

std::vector<MarkedProcess> MarkedProcesses(const QByteArray& mark) {
    std::vector<MarkedProcess> found;
    if (mark.isEmpty()) return found;
    const QByteArray entry = MarkEntry(mark);
    const uid_t user = ::geteuid();
    for (const qint64 pid : OtherProcessIds()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%lld", pid);
        struct stat info {};
        if (::stat(path, &info) != 0 || (user != 0 && info.st_uid != user)) continue;
        if (!HoldsMark(pid, entry)) continue;
        QByteArray line = ReadProcFile(pid, "stat", 1023);
        long long group = 0;
        bool living = false;
        if (!ReadStatLine(line.constData(), group, living) || !living) continue;
        found.push_back({pid, group});
    }
    return found;
}

QString ProcessCommand(qint64 pid) {
    QByteArray line = ReadProcFile(pid, "cmdline", 4096);
    while (line.endsWith('\0')) line.chop(1);
    line.replace('\0', ' ');
    return QString::fromLocal8Bit(line);
}

bool ProcessGroupLives(qint64 group) {
    if (group <= 0) return false;
    // No process at all holds the group: gone.
    if (::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH) return false;
    // Some process holds it: a zombie left for its new parent does not count.
    const std::vector<qint64> pids = OtherProcessIds();
    if (pids.empty()) return true;
    for (const qint64 pid : pids) {
        const QByteArray line = ReadProcFile(pid, "stat", 1023);
        long long of = 0;
        bool living = false;
        if (ReadStatLine(line.constData(), of, living) && of == group && living) return true;
    }
    return false;
}

QString CommandText(const QString& program, const QStringList& arguments) {
    QStringList parts{program};
    parts += arguments;
    return parts.join(QLatin1Char(' '));
}

QStringList SplitOptionText(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString StartFailureText(const ProgramStart& start) {
    const QFileInfo program(start.program);
    if (!QFileInfo(program.absolutePath()).isDir()) return QStringLiteral("bad path");
    if (!program.isFile())
        return QStringLiteral("program or batch file not found: %1")
            .arg(CommandText(start.program, start.arguments));
    if (!start.workingDirectory.isEmpty() && !QFileInfo(start.workingDirectory).isDir())
        return QStringLiteral("bad starting directory");
    if (!program.isExecutable()) return QStringLiteral("CreateProcess error %1").arg(kAccessDenied);
    return QString();
}

CChildProcess::CChildProcess(QObject* parent)
    : QObject(parent),
      watch_(new QTimer(this)),
      grace_(new QTimer(this)),
      overdue_(new QTimer(this)) {
    watch_->setInterval(kGroupWatchMilliseconds);
    connect(watch_, &QTimer::timeout, this, &CChildProcess::WatchGroup);
    grace_->setSingleShot(true);
    connect(grace_, &QTimer::timeout, this, [this] {
        if (!IsRunning()) return;
        // Whatever of the group did not take its SIGTERM: no process of it writes any more.
        killed_ = true;
        SignalGroup(SIGKILL);
        overdue_->start(kKilledWaitMilliseconds);
    });
    overdue_->setSingleShot(true);
    connect(overdue_, &QTimer::timeout, this, [this] {
        if (IsRunning()) emit StopOverdue();
    });
}

CChildProcess::~CChildProcess() {
    Terminate();
    ForgetLeft();
}

bool CChildProcess::Start(const ProgramStart& start, QString* failure) {
    if (!CheckBeforeStart(start, failure)) return false;
    Release();
    output_.clear();
    errors_.clear();
    startError_.clear();
    stopping_ = false;
    killed_ = false;
    ended_ = false;
    exitCode_ = 0;
    crashed_ = false;
    group_ = 0;
    groupLives_ = false;
    leaderEnded_ = false;
    StopTimers();
    watch_->setInterval(kGroupWatchMilliseconds);
    auto* process = new QProcess(this);
    // Every process of this run carries its mark, also one that leaves the group.
    const quint64 words[2] = {QRandomGenerator::system()->generate64(),
                              QRandomGenerator::system()->generate64()};
    mark_ = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    ProgramStart marked = start;
    // An environment to be inherited, once changed, would hold the mark alone.
    if (marked.environment.inheritsFromParent())
        marked.environment = QProcessEnvironment::systemEnvironment();
    marked.environment.insert(QString::fromLatin1(kRunMarkVariable), QString::fromLatin1(mark_));
    Prepare(*process, marked);
    if (start.keepOutput) Keep(*process);
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (process != process_) return;
                TakeOutput(*process);
                OnLeaderEnded(code, status == QProcess::CrashExit);
            });
    // The start is not waited for: a child that cannot run is told as its end.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (process != process_ || e != QProcess::FailedToStart) return;
        startError_ = FailedToStartText(*process);
        groupLives_ = false;
        leaderEnded_ = true;
        ended_ = true;
        exitCode_ = -1;
        crashed_ = true;
        emit Finished(exitCode_, true);
    });
    process_ = process;
    process->start();
    if (process->state() != QProcess::NotRunning && process->processId() > 0) {
        group_ = process->processId();
        groupLives_ = true;
        // Set from both sides, so that the group is the child's before anyone signals it,
        // whichever runs first (a child that has started its program refuses: it did it).
        ::setpgid(static_cast<pid_t>(group_), static_cast<pid_t>(group_));
    }
    return true;
}

void CChildProcess::OnLeaderEnded(int code, bool crashed) {
    leaderEnded_ = true;
    exitCode_ = code;
    crashed_ = crashed;
    groupLives_ = RunLives();
    // What the child started and left behind ends with it, asked first as the child was (a
    // failure or an end of the child's own ends its whole search).
    if (groupLives_ && !stopping_) EndGroup(kStopGraceMilliseconds);
    WatchGroup();
}

void CChildProcess::SignalGroup(int signal) {
    // Only while a process of it lives: those processes hold the number.
    if (group_ <= 0 || !groupLives_) return;
    ::kill(-static_cast<pid_t>(group_), signal);
    LeftLives();
    for (const auto& [pid, fd] : left_) SignalThrough(fd, signal);
}

bool CChildProcess::LeftLives() {
    const QByteArray entry = MarkEntry(mark_);
    for (const MarkedProcess& found : MarkedProcesses(mark_)) {
        if (found.group == group_ || left_.count(found.pid)) continue;
        // The descriptor first, then the mark: the process held is the one that holds it.
        const int fd = OpenProcess(found.pid);
        if (fd < 0) continue;
        if (HoldsMark(found.pid, entry))
            left_.emplace(found.pid, fd);
        else
            ::close(fd);
    }
    for (auto it = left_.begin(); it != left_.end();) {
        if (HasGone(it->second)) {
            ::close(it->second);
            it = left_.erase(it);
        } else {
            ++it;
        }
    }
    return !left_.empty();
}

void CChildProcess::ForgetLeft() {
    for (const auto& [pid, fd] : left_) ::close(fd);
    left_.clear();
}

bool CChildProcess::RunLives() {
    // Both looked at: a process that leaves the group meanwhile is found by its mark.
    const bool group = ProcessGroupLives(group_);
    return LeftLives() || group;
}

void CChildProcess::EndGroup(int graceMilliseconds) {
    SignalGroup(SIGTERM);
    // A stopped process takes its SIGTERM only once it runs again.
    SignalGroup(SIGCONT);
    grace_->start(std::max(graceMilliseconds, 0));
}

void CChildProcess::WatchGroup() {
    if (!leaderEnded_) return;
    const bool group = groupLives_ && ProcessGroupLives(group_);
    groupLives_ = group || (groupLives_ && LeftLives());
    if (groupLives_) {
        // Only processes that left the group are left: looked for less often, as each look
        // reads every process's environment.
        watch_->setInterval(group ? kGroupWatchMilliseconds : kMarkWatchMilliseconds);
        if (!watch_->isActive()) watch_->start();
        return;
    }
    GroupGone();
}

void CChildProcess::StopTimers() {
    watch_->stop();
    grace_->stop();
    overdue_->stop();
}

void CChildProcess::GroupGone() {
    StopTimers();
    ForgetLeft();
    if (stopping_) {
        // Ended on request: no work of its own ended here.
        stopping_ = false;
        emit Stopped(killed_);
        return;
    }
    ended_ = true;
    emit Finished(exitCode_, crashed_);
}

bool CChildProcess::StartDetached(const ProgramStart& start, QString* failure) {
    if (!CheckBeforeStart(start, failure)) return false;
    QProcess process;
    Prepare(process, start);
    if (process.startDetached()) return true;
    if (failure) *failure = FailedToStartText(process);
    return false;
}

void CChildProcess::Keep(QProcess& process) {
    connect(&process, &QProcess::readyReadStandardOutput, this, [this, p = &process] {
        if (p != process_) return;
        KeepTail(output_, p->readAllStandardOutput());
        emit OutputReceived();
    });
    connect(&process, &QProcess::readyReadStandardError, this, [this, p = &process] {
        if (p != process_) return;
        KeepTail(errors_, p->readAllStandardError());
        emit OutputReceived();
    });
}

void CChildProcess::TakeOutput(QProcess& process) {
    KeepTail(output_, process.readAllStandardOutput());
    // Merged into the output, or not kept: there is no standard error of its own to read.
    if (process.processChannelMode() == QProcess::SeparateChannels)
        KeepTail(errors_, process.readAllStandardError());
}

QString CChildProcess::Output() const {
    return ShownText(output_);
}

QString CChildProcess::Errors() const {
    return ShownText(errors_);
}

QString CChildProcess::EndText(const QString& name) const {
    if (!startError_.isEmpty())
        return QStringLiteral("%1 could not be started: %2").arg(name, startError_);
    QStringList lines = Output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList more = Errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The end of each: a flood on one never hides the other's last words.
    const qsizetype each = more.isEmpty() || lines.isEmpty() ? kToldLines : kToldLines / 2;
    if (lines.size() > each) lines = lines.mid(lines.size() - each);
    if (more.size() > each) more = more.mid(more.size() - each);
    lines += more;
    const QString how =
        crashed_ ? QStringLiteral("%1 stopped abnormally.").arg(name)
                 : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(exitCode_);
    return lines.isEmpty() ? how : how + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

bool CChildProcess::IsRunning() const {
    if (!process_) return false;
    return process_->state() != QProcess::NotRunning || (leaderEnded_ && groupLives_) ||
           (!leaderEnded_ && groupLives_ && ProcessGroupLives(group_));
}

qint64 CChildProcess::ProcessId() const {
    return process_ ? process_->processId() : 0;
}

namespace {

// Waits until the process and the rest of its run have gone, or the deadline has passed.
bool WaitForRun(QProcess& process, const std::function<bool()>& runLives,
                const QDeadlineTimer& deadline) {
    constexpr int kStepMilliseconds = 20;
    for (;;) {
        if (process.state() != QProcess::NotRunning) {
            const int step =
                static_cast<int>(std::min<qint64>(deadline.remainingTime(), kStepMilliseconds));
            process.waitForFinished(std::max(step, 1));
        } else if (!runLives()) {
            return true;
        } else {
            QThread::msleep(kStepMilliseconds);
        }
        if (deadline.hasExpired()) return process.state() == QProcess::NotRunning && !runLives();
    }
}

}  // namespace

bool CChildProcess::WaitForEnd(int milliseconds) {
    if (!IsRunning()) return true;
    if (process_->state() == QProcess::Starting) process_->waitForStarted(milliseconds);
    WaitForRun(
        *process_, [this] { return RunLives(); }, QDeadlineTimer(milliseconds));
    if (process_ && process_->state() == QProcess::NotRunning && !leaderEnded_) {
        TakeOutput(*process_);
        OnLeaderEnded(process_->exitCode(), process_->exitStatus() == QProcess::CrashExit);
    }
    if (leaderEnded_) WatchGroup();
    return !IsRunning();
}

bool CChildProcess::RequestStop(int graceMilliseconds) {
    if (!IsRunning()) return false;
    if (stopping_) return true;
    stopping_ = true;
    killed_ = false;
    EndGroup(graceMilliseconds);
    WatchGroup();
    return true;
}

bool CChildProcess::Terminate(bool* bySignal) {
    if (bySignal) *bySignal = false;
    if (!process_) return true;
    // A child ended on request ended no work of its own: it is not told as Finished.
    process_->disconnect(this);
    StopTimers();
    const bool running = process_->state() != QProcess::NotRunning;
    const auto runLives = [this] { return RunLives(); };
    if (running || (groupLives_ && RunLives())) {
        groupLives_ = true;
        // Asked first, the program ends its own children and removes its scratch files; only
        // a group that does not end within the grace time is killed.
        SignalGroup(SIGTERM);
        SignalGroup(SIGCONT);
        bool killed = false;
        if (!WaitForRun(*process_, runLives, QDeadlineTimer(kStopGraceMilliseconds))) {
            killed = true;
            SignalGroup(SIGKILL);
            WaitForRun(*process_, runLives, QDeadlineTimer(kKilledWaitMilliseconds));
        }
        if (bySignal)
            *bySignal = killed || (running && process_->exitStatus() == QProcess::CrashExit);
    }
    const bool ended = process_->state() == QProcess::NotRunning && !RunLives();
    delete process_;
    process_ = nullptr;
    groupLives_ = !ended;
    if (ended) ForgetLeft();
    return ended;
}

void CChildProcess::Release() {
    QProcess* process = process_;
    process_ = nullptr;
    StopTimers();
    ForgetLeft();
    stopping_ = false;
    groupLives_ = false;
    if (!process) return;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning || !QCoreApplication::instance()) {
        delete process;
        return;
    }
    // The application keeps it until it ends by itself.
    process->setParent(QCoreApplication::instance());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

namespace {

// A command line as program and arguments; a bare program name is looked for on the PATH.
bool SplitCommand(const QString& commandLine, ProgramStart& start) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) return false;
    start.program = arguments.takeFirst();
    start.arguments = arguments;
    if (!start.program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(start.program);
        if (!found.isEmpty()) start.program = found;
    }
    return true;
}

}  // namespace

bool RunProcessAndWait(const QString& commandLine, bool inheritHandles, bool wait) {
    ProgramStart start;
    if (!SplitCommand(commandLine, start)) return false;
    if (!wait) return CChildProcess::StartDetached(start, nullptr);
    // With inherited handles the child writes to our own output, as a console child would.
    start.forwardOutput = inheritHandles;
    CChildProcess child;
    if (!child.Start(start, nullptr)) return false;
    if (!child.WaitForEnd(kProcessWaitMilliseconds)) {
        // Ended, so that no orphan is left behind.
        child.Terminate();
        return false;
    }
    return child.HasEnded() && child.StartError().isEmpty();
}

bool StartProcess(const QString& commandLine, bool /*minimised*/) {
    ProgramStart start;
    if (!SplitCommand(commandLine, start)) return false;
    return CChildProcess::StartDetached(start, nullptr);
}

}  // namespace zar
