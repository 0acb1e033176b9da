#include "document/ChildProcess.h"

#include "document/ReaperChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zar {

namespace {

constexpr int kAccessDenied = 5;
// How often a group whose first process has ended is looked at until its last one has gone.
constexpr int kGroupWatchMilliseconds = 25;
// What is kept of a child's output, and how many of its last lines a message shows.
constexpr qsizetype kKeptOutputBytes = 16 * 1024;
constexpr qsizetype kToldLines = 20;

// The working folder of one start (ProgramStart::workingFolder), held while the child is forked:
// the child enters the folder through /proc/self/fd, which leads to the folder the descriptor
// holds and never through its name, and a failure is told as the start's own. A descriptor that
// would pass into the child's program is duplicated to one that closes at its exec; the
// duplicate closes here once the start has forked.
class StartFolder {
  public:
    explicit StartFolder(int folder) {
        if (folder < 0) return;
        const int flags = ::fcntl(folder, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC)) {
            fd_ = folder;
            return;
        }
        fd_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) error_ = errno;
        owned_ = fd_ >= 0;
    }
    ~StartFolder() {
        if (owned_) ::close(fd_);
    }
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    // The folder as the child reaches it; empty when none was given.
    QString Path() const {
        return fd_ >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd_) : QString();
    }
    // Why the descriptor could not be held for the start (0: it was, or none was given).
    int Error() const { return error_; }

  private:
    int fd_ = -1;
    bool owned_ = false;
    int error_ = 0;
};

// folder: the working folder as the child reaches it (StartFolder::Path), empty for none.
void Prepare(QProcess& process, const ProgramStart& start, const QString& folder) {
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    else if (!start.workingDirectory.isEmpty())
        process.setWorkingDirectory(start.workingDirectory);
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
    // The caller's own descriptor of the working folder, when it would pass into the child's
    // program: the child is in the folder by now.
    const int folderFd = std::find(kept.begin(), kept.end(), start.workingFolder) == kept.end()
                             ? start.workingFolder
                             : -1;
    // Runs in the child after its channels are set and it has entered its folder: a group of its
    // own, which every process it starts joins, so that ending the child ends them all.
    process.setChildProcessModifier([endWithParent, kept, folderFd] {
        ::setpgid(0, 0);
        if (folderFd >= 0) ::close(folderFd);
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

bool CheckFolderHeld(const StartFolder& folder, QString* failure) {
    if (folder.Error() == 0) return true;
    if (failure)
        *failure = QStringLiteral("CreateProcess error %1 (the working folder cannot be held: %2)")
                       .arg(folder.Error())
                       .arg(QString::fromLocal8Bit(std::strerror(folder.Error())));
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

}  // namespace

namespace {

std::atomic<int> gWindowThreadTableReads{0};

}  // namespace

int WindowThreadProcessTableReads() {
    return gWindowThreadTableReads.load();
}

std::vector<qint64> OtherProcessIds() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) ++gWindowThreadTableReads;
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
    if (start.workingFolder >= 0) {
        // The folder held is the child's, whatever its name leads to now.
        struct stat folder {};
        if (::fstat(start.workingFolder, &folder) != 0 || !S_ISDIR(folder.st_mode))
            return QStringLiteral("bad starting directory");
    } else if (!start.workingDirectory.isEmpty() && !QFileInfo(start.workingDirectory).isDir()) {
        return QStringLiteral("bad starting directory");
    }
    if (!program.isExecutable()) return QStringLiteral("CreateProcess error %1").arg(kAccessDenied);
    return QString();
}

QString RunProcessesText(const std::vector<RunProcess>& processes) {
    QStringList parts;
    for (const RunProcess& process : processes)
        parts << (process.command.isEmpty()
                      ? QStringLiteral("process %1").arg(process.pid)
                      : QStringLiteral("process %1 (%2)").arg(process.pid).arg(process.command));
    return parts.join(QStringLiteral(", "));
}

namespace {

// A run whose owner let it go while processes the program left still live: it is held until
// they have gone, and when the program itself ends, its keeper is let go (it ends what is left)
// and waited for, so that nothing of the run is left without a keeper.
class ReleasedRun : public QObject {
  public:
    ReleasedRun(QProcess* keeper, int channel) : QObject(QCoreApplication::instance()) {
        channel_ = channel;
        keeper->setParent(this);
        keeper_ = keeper;
        connect(keeper, &QProcess::finished, this, &QObject::deleteLater);
    }
    ~ReleasedRun() override {
        if (channel_ >= 0) ::close(channel_);
        if (keeper_ && keeper_->state() != QProcess::NotRunning)
            keeper_->waitForFinished(reaper::kWindowGoneGraceMilliseconds +
                                     reaper::kKilledWaitMilliseconds);
    }

  private:
    QPointer<QProcess> keeper_;
    int channel_ = -1;
};

}  // namespace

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
    CloseChannel();
}

void CChildProcess::ResetRun() {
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
    programEnded_ = false;
    runGone_ = false;
    keeperLost_ = false;
    keeperExitCode_ = 0;
    keeperCrashed_ = false;
    channelPending_.clear();
    leftovers_.clear();
    endedOutside_.clear();
    unheld_.clear();
    StopTimers();
    watch_->setInterval(kGroupWatchMilliseconds);
}

bool CChildProcess::Start(const ProgramStart& start, QString* failure) {
    if (!CheckBeforeStart(start, failure)) return false;
    const StartFolder folder(start.workingFolder);
    if (!CheckFolderHeld(folder, failure)) return false;
    Release();
    ResetRun();
    kept_ = !start.reaper.isEmpty();
    if (kept_) return StartKept(start, folder.Path(), failure);
    auto* process = new QProcess(this);
    Prepare(*process, start, folder.Path());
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

bool CChildProcess::StartKept(const ProgramStart& start, const QString& folder, QString* failure) {
    ProgramStart keeper = start;
    keeper.program = start.reaper;
    if (!CheckBeforeStart(keeper, failure)) return false;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        if (failure) *failure = QStringLiteral("CreateProcess error %1").arg(errno);
        return false;
    }
    keeper.arguments = QStringList{QString::number(ends[1]), start.program} + start.arguments;
    keeper.keepDescriptors.push_back(ends[1]);
    // The keeper ends the run when this end closes, however the window goes.
    keeper.endWithParent = false;
    auto* process = new QProcess(this);
    Prepare(*process, keeper, folder);
    if (start.keepOutput) Keep(*process);
    // Queued: the keeper's end may be noticed while its reports are being read.
    connect(
        process, &QProcess::finished, this,
        [this, process](int code, QProcess::ExitStatus status) {
            if (process != process_) return;
            keeperExitCode_ = code;
            keeperCrashed_ = status == QProcess::CrashExit;
            OnKeeperEnded();
        },
        Qt::QueuedConnection);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (process != process_ || e != QProcess::FailedToStart) return;
        startError_ = FailedToStartText(*process);
        programEnded_ = true;
        ended_ = true;
        exitCode_ = -1;
        crashed_ = true;
        EndRunGone();
        emit Finished(exitCode_, true);
    });
    channel_ = ends[0];
    process_ = process;
    channelWatch_ = new QSocketNotifier(channel_, QSocketNotifier::Read, this);
    connect(channelWatch_, &QSocketNotifier::activated, this, [this] { ReadChannel(); });
    process->start();
    ::close(ends[1]);
    return true;
}

void CChildProcess::ReadChannel() {
    // A report may end this run and start the next (a new channel): this one's reading ends.
    const int channel = channel_;
    if (channel < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(channel, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) {
            // The keeper's end closed: it has gone, whether it said so or not.
            if (channelWatch_) channelWatch_->setEnabled(false);
            return;
        }
        channelPending_.append(buffer, n);
        qsizetype end;
        while (channel_ == channel && (end = channelPending_.indexOf('\n')) >= 0) {
            const QByteArray line = channelPending_.left(end);
            channelPending_.remove(0, end + 1);
            TakeReport(line);
        }
        if (channel_ != channel) return;
    }
}

void CChildProcess::TakeReport(const QByteArray& line) {
    const std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));
    const reaper::Report report = reaper::ParseReport(text);
    const auto process = [&report] {
        return RunProcess{
            report.number,
            QString::fromLocal8Bit(report.rest.data(), static_cast<qsizetype>(report.rest.size()))};
    };
    if (report.word == reaper::kStarted) {
        group_ = report.number;
        groupLives_ = true;
    } else if (report.word == reaper::kUnstarted) {
        const int error = static_cast<int>(report.number);
        startError_ = QStringLiteral("CreateProcess error %1 (%2)")
                          .arg(error)
                          .arg(QString::fromLocal8Bit(std::strerror(error)));
        programEnded_ = true;
        ended_ = true;
        exitCode_ = -1;
        crashed_ = true;
        const bool wasStopping = std::exchange(stopping_, false);
        EndRunGone();
        if (wasStopping)
            emit Stopped(false);
        else
            emit Finished(exitCode_, true);
    } else if (report.word == reaper::kExited || report.word == reaper::kSignaled) {
        programEnded_ = true;
        groupLives_ = false;
        crashed_ = report.word == reaper::kSignaled;
        exitCode_ = crashed_ ? -1 : static_cast<int>(report.number);
        // What the program wrote before it exited is all in its pipes by now.
        if (process_ && process_->state() != QProcess::NotRunning)
            while (process_->waitForReadyRead(0)) {
            }
        if (process_) TakeOutput(*process_);
    } else if (report.word == reaper::kAlive) {
        leftovers_.push_back(process());
    } else if (report.word == reaper::kListed) {
        if (!stopping_ && !ended_) {
            ended_ = true;
            emit Finished(exitCode_, crashed_);
        }
    } else if (report.word == reaper::kKilling) {
        killed_ = true;
    } else if (report.word == reaper::kEnded) {
        endedOutside_.push_back(process());
    } else if (report.word == reaper::kUnheld) {
        // "<pid> <errno> <command>": the error is said with the command.
        const std::string_view rest = report.rest;
        const std::size_t blank = std::min(rest.find(' '), rest.size());
        const int error = std::atoi(std::string(rest.substr(0, blank)).c_str());
        const std::string_view command = rest.substr(std::min(blank + 1, rest.size()));
        const RunProcess held{
            report.number,
            QStringLiteral("%1; not held: %2")
                .arg(QString::fromLocal8Bit(command.data(), static_cast<qsizetype>(command.size())),
                     QString::fromLocal8Bit(std::strerror(error)))};
        unheld_.push_back(held);
    } else if (report.word == reaper::kOverdue) {
        emit StopOverdue();
    } else if (report.word == reaper::kGone) {
        const bool wasStopping = std::exchange(stopping_, false);
        const bool told = ended_;
        EndRunGone();
        if (wasStopping) {
            emit Stopped(killed_);
        } else if (!told) {
            // The keeper stopped the run of its own accord (it was asked to end).
            ended_ = true;
            emit Finished(exitCode_, crashed_);
        } else {
            emit RunGone();
        }
    }
}

void CChildProcess::EndRunGone() {
    runGone_ = true;
    groupLives_ = false;
    CloseChannel();
}

void CChildProcess::CloseChannel() {
    // It may be the notifier that called: it goes once control is back in the event loop.
    if (channelWatch_) {
        channelWatch_->setEnabled(false);
        channelWatch_->deleteLater();
    }
    channelWatch_ = nullptr;
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
}

void CChildProcess::OnKeeperEnded() {
    // Its last reports are still in the channel.
    ReadChannel();
    if (runGone_ || !process_) return;
    // The keeper was killed: the program went with it; what is left of its group goes now
    // (while a process holds the group, its number is no one else's).
    keeperLost_ = true;
    if (group_ > 0 && ::kill(-static_cast<pid_t>(group_), 0) == 0)
        ::kill(-static_cast<pid_t>(group_), SIGKILL);
    const bool wasStopping = std::exchange(stopping_, false);
    const bool told = ended_;
    if (!programEnded_) {
        programEnded_ = true;
        crashed_ = true;
        exitCode_ = -1;
    }
    TakeOutput(*process_);
    EndRunGone();
    if (wasStopping) {
        emit Stopped(true);
    } else if (!told) {
        ended_ = true;
        emit Finished(exitCode_, crashed_);
    } else {
        emit RunGone();
    }
}

void CChildProcess::TellToKeeper(const QByteArray& line) {
    if (channel_ < 0) return;
    const QByteArray bytes = line + '\n';
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(channel_, bytes.constData() + sent,
                                 static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += n;
    }
}

void CChildProcess::WaitForReports(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (channel_ >= 0 && !done() && !deadline.hasExpired()) {
        pollfd ready{channel_, POLLIN, 0};
        const int wait = static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 1000));
        if (::poll(&ready, 1, wait) > 0) {
            const int before = channel_;
            ReadChannel();
            // The keeper's end closed without its last word.
            if (channel_ == before && (ready.revents & (POLLHUP | POLLERR))) {
                char probe;
                if (::recv(channel_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) break;
            }
        }
    }
}

void CChildProcess::AfterLastReports(QObject* context, std::function<void()> then) const {
    if (!kept_) {
        then();
        return;
    }
    // The messages the caller took in are posted to context already: then comes after them.
    QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}

void CChildProcess::OnLeaderEnded(int code, bool crashed) {
    leaderEnded_ = true;
    exitCode_ = code;
    crashed_ = crashed;
    groupLives_ = ProcessGroupLives(group_);
    // What the child started and left in its group ends with it, asked first as the child was (a
    // failure or an end of the child's own ends its whole run).
    if (groupLives_ && !stopping_) EndGroup(kStopGraceMilliseconds);
    WatchGroup();
}

void CChildProcess::SignalGroup(int signal) {
    // Only while a process of it lives: those processes hold the number.
    if (group_ <= 0 || !groupLives_) return;
    ::kill(-static_cast<pid_t>(group_), signal);
}

void CChildProcess::EndGroup(int graceMilliseconds) {
    SignalGroup(SIGTERM);
    // A stopped process takes its SIGTERM only once it runs again.
    SignalGroup(SIGCONT);
    grace_->start(std::max(graceMilliseconds, 0));
}

void CChildProcess::WatchGroup() {
    if (!leaderEnded_) return;
    groupLives_ = groupLives_ && ProcessGroupLives(group_);
    if (groupLives_) {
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
    const StartFolder folder(start.workingFolder);
    if (!CheckFolderHeld(folder, failure)) return false;
    QProcess process;
    Prepare(process, start, folder.Path());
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
    QString how = crashed_ ? QStringLiteral("%1 stopped abnormally.").arg(name)
                           : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(exitCode_);
    if (keeperLost_)
        how += QStringLiteral(
                   " The process that kept it (%1) %2: the program was ended with it, and what "
                   "it started outside its process group may still run.")
                   .arg(process_ ? QFileInfo(process_->program()).fileName() : QString(),
                        keeperCrashed_
                            ? QStringLiteral("was killed")
                            : QStringLiteral("ended with exit code %1").arg(keeperExitCode_));
    return lines.isEmpty() ? how : how + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

bool CChildProcess::IsRunning() const {
    if (!process_) return false;
    if (kept_) return !runGone_ && (!ended_ || stopping_);
    return process_->state() != QProcess::NotRunning || (leaderEnded_ && groupLives_) ||
           (!leaderEnded_ && groupLives_ && ProcessGroupLives(group_));
}

bool CChildProcess::RunLives() const {
    if (kept_) return process_ && !runGone_;
    return IsRunning();
}

qint64 CChildProcess::ProcessId() const {
    if (kept_) return group_;
    return process_ ? process_->processId() : 0;
}

qint64 CChildProcess::KeeperId() const {
    return kept_ && process_ ? process_->processId() : 0;
}

namespace {

// Waits until the process and the rest of its group have gone, or the deadline has passed.
bool WaitForRun(QProcess& process, const std::function<bool()>& groupLives,
                const QDeadlineTimer& deadline) {
    constexpr int kStepMilliseconds = 20;
    for (;;) {
        if (process.state() != QProcess::NotRunning) {
            const int step =
                static_cast<int>(std::min<qint64>(deadline.remainingTime(), kStepMilliseconds));
            process.waitForFinished(std::max(step, 1));
        } else if (!groupLives()) {
            return true;
        } else {
            QThread::msleep(kStepMilliseconds);
        }
        if (deadline.hasExpired()) return process.state() == QProcess::NotRunning && !groupLives();
    }
}

}  // namespace

bool CChildProcess::WaitForEnd(int milliseconds) {
    if (!IsRunning()) return true;
    if (kept_) {
        WaitForReports([this] { return !IsRunning(); }, milliseconds);
        return !IsRunning();
    }
    if (process_->state() == QProcess::Starting) process_->waitForStarted(milliseconds);
    WaitForRun(
        *process_, [this] { return ProcessGroupLives(group_); }, QDeadlineTimer(milliseconds));
    if (process_ && process_->state() == QProcess::NotRunning && !leaderEnded_) {
        TakeOutput(*process_);
        OnLeaderEnded(process_->exitCode(), process_->exitStatus() == QProcess::CrashExit);
    }
    if (leaderEnded_) WatchGroup();
    return !IsRunning();
}

bool CChildProcess::RequestStop(int graceMilliseconds) {
    if (kept_) {
        if (!RunLives() || channel_ < 0) return false;
        if (stopping_) return true;
        stopping_ = true;
        killed_ = false;
        TellToKeeper(reaper::kStop.data() + QByteArray(" ") +
                     QByteArray::number(std::max(graceMilliseconds, 0)));
        return true;
    }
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
    if (kept_) {
        const bool lived = RunLives();
        if (lived && !stopping_)
            TellToKeeper(QByteArray(reaper::kStop.data(), reaper::kStop.size()) + ' ' +
                         QByteArray::number(kStopGraceMilliseconds));
        stopping_ = true;
        if (lived) {
            // The keeper asks, kills after the grace time and says when the last has gone.
            WaitForReports([this] { return runGone_; },
                           kStopGraceMilliseconds + kKilledWaitMilliseconds + 1000);
        }
        // Once the run is gone its keeper ends at once.
        if (runGone_ && process_->state() != QProcess::NotRunning)
            process_->waitForFinished(kKilledWaitMilliseconds);
        stopping_ = false;
        if (bySignal) *bySignal = lived && (killed_ || crashed_);
        const bool ended = !lived || runGone_;
        CloseChannel();
        delete process_;
        process_ = nullptr;
        runGone_ = true;
        return ended;
    }
    const bool running = process_->state() != QProcess::NotRunning;
    const auto groupLives = [this] { return ProcessGroupLives(group_); };
    if (running || (groupLives_ && groupLives())) {
        groupLives_ = true;
        // Asked first, the program ends its own children and removes its scratch files; only
        // a group that does not end within the grace time is killed.
        SignalGroup(SIGTERM);
        SignalGroup(SIGCONT);
        bool killed = false;
        if (!WaitForRun(*process_, groupLives, QDeadlineTimer(kStopGraceMilliseconds))) {
            killed = true;
            SignalGroup(SIGKILL);
            WaitForRun(*process_, groupLives, QDeadlineTimer(kKilledWaitMilliseconds));
        }
        if (bySignal)
            *bySignal = killed || (running && process_->exitStatus() == QProcess::CrashExit);
    }
    const bool ended = process_->state() == QProcess::NotRunning && !groupLives();
    delete process_;
    process_ = nullptr;
    groupLives_ = !ended;
    return ended;
}

void CChildProcess::Release() {
    QProcess* process = process_;
    process_ = nullptr;
    StopTimers();
    stopping_ = false;
    groupLives_ = false;
    if (!process) {
        CloseChannel();
        return;
    }
    process->disconnect(this);
    if (kept_ && !runGone_ && QCoreApplication::instance()) {
        // What the program left is kept until it has gone, or the program itself ends.
        if (channelWatch_) {
            channelWatch_->setEnabled(false);
            channelWatch_->deleteLater();
        }
        channelWatch_ = nullptr;
        new ReleasedRun(process, std::exchange(channel_, -1));
        runGone_ = true;
        return;
    }
    CloseChannel();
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
