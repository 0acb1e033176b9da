#include "document/ChildProcess.h"

#include "document/ProcessTable.h"
#include "document/ReaperChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zar {

namespace {

// How often a group whose first process has ended is looked at until its last one has gone.
constexpr int kGroupWatchMilliseconds = 25;
// What is kept of a child's output.
constexpr qsizetype kKeptOutputBytes = 16 * 1024;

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
    // Whether it can be started with; false with the failure text.
    bool Check(QString* failure) const {
        if (error_ == 0) return true;
        if (failure)
            *failure =
                QStringLiteral("CreateProcess error %1 (its starting folder cannot be held: %2)")
                    .arg(error_)
                    .arg(QString::fromLocal8Bit(std::strerror(error_)));
        return false;
    }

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
    LetGoOfGroup();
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
    signal_ = 0;
    group_ = 0;
    groupLives_ = false;
    leaderEnded_ = false;
    leaderEndTicks_ = 0;
    LetGoOfGroup();
    programEnded_ = false;
    runGone_ = false;
    keeperLost_ = false;
    keeperExitCode_ = 0;
    keeperCrashed_ = false;
    channelPending_.clear();
    leftovers_.clear();
    endedOutside_.clear();
    unheld_.clear();
    seen_.clear();
    seeing_.clear();
    StopTimers();
    watch_->setInterval(kGroupWatchMilliseconds);
}

bool CChildProcess::Start(const ProgramStart& start, QString* failure) {
    if (!CheckBeforeStart(start, failure)) return false;
    const StartFolder folder(start.workingFolder);
    if (!folder.Check(failure)) return false;
    Release();
    ResetRun();
    programPath_ = start.program;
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
        groupLives_ = false;
        leaderEnded_ = true;
        FailStart(StartErrorText(*process));
    });
    process_ = process;
    process->start();
    if (process->state() != QProcess::NotRunning && process->processId() > 0) {
        group_ = process->processId();
        groupLives_ = true;
        // Set from both sides, so that the group is the child's before anyone signals it,
        // whichever runs first (a child that has started its program refuses: it did it).
        ::setpgid(static_cast<pid_t>(group_), static_cast<pid_t>(group_));
        // Not waited for yet, the child is surely the one the handle holds.
        groupHandle_ = OpenProcessHandle(group_);
    }
    return true;
}

void CChildProcess::FailStart(const QString& text) {
    startError_ = text;
    ended_ = true;
    exitCode_ = -1;
    crashed_ = true;
    emit Finished(exitCode_, true);
}

bool CChildProcess::StartKept(const ProgramStart& start, const QString& folder, QString* failure) {
    ProgramStart keeper = start;
    keeper.program = start.reaper;
    keeper.arguments.clear();
    if (const QString text = StartFailureText(keeper); !text.isEmpty()) {
        // The keeper is named, not the program it would run.
        if (failure)
            *failure = QStringLiteral("%1; it is the keeper that runs %2").arg(text, start.program);
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        if (failure)
            *failure = QStringLiteral(
                           "CreateProcess error %1 (the channel to its keeper %2 "
                           "cannot be made: %3)")
                           .arg(errno)
                           .arg(start.reaper, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    keeperProgram_ = start.reaper;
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
        programEnded_ = true;
        EndRunGone();
        FailStart(StartErrorText(*process) +
                  QStringLiteral("; it is the keeper that runs %1").arg(programPath_));
    });
    channel_ = ends[0];
    process_ = process;
    channelWatch_ = new QSocketNotifier(channel_, QSocketNotifier::Read, this);
    connect(channelWatch_, &QSocketNotifier::activated, this, [this] { ReadChannel(); });
    process->start();
    ::close(ends[1]);
    return true;
}

bool CChildProcess::StartDetached(const ProgramStart& start, QString* failure) {
    if (!CheckBeforeStart(start, failure)) return false;
    const StartFolder folder(start.workingFolder);
    if (!folder.Check(failure)) return false;
    QProcess process;
    Prepare(process, start, folder.Path());
    if (process.startDetached()) return true;
    if (failure) *failure = StartErrorText(process);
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
        *process_, [this] { return GroupLives(); }, QDeadlineTimer(milliseconds));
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
    const auto groupLives = [this] { return GroupLives(); };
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
    LetGoOfGroup();
    return ended;
}

void CChildProcess::Release() {
    QProcess* process = process_;
    process_ = nullptr;
    StopTimers();
    LetGoOfGroup();
    stopping_ = false;
    groupLives_ = false;
    if (!process) {
        CloseChannel();
        return;
    }
    process->disconnect(this);
    if (kept_ && !runGone_ && QCoreApplication::instance()) {
        // What the program left is kept until it has gone, or the program itself ends.
        new ReleasedRun(process, TakeChannel());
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
