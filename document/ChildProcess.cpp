#include "document/ChildProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace zar {

namespace {

constexpr int kEndWaitMilliseconds = 10000;
constexpr int kAccessDenied = 5;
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
    const int fd = start.standardErrorFd;
    const bool endWithParent = start.endWithParent;
    if (fd < 0 && !endWithParent) return;
    // Runs in the child after its channels are set.
    process.setChildProcessModifier([fd, endWithParent] {
        if (fd >= 0) ::dup2(fd, STDERR_FILENO);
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

QString FailedToStartText(const QProcess& process) {
    return QStringLiteral("CreateProcess error %1 (%2)")
        .arg(static_cast<int>(process.error()))
        .arg(process.errorString());
}

}  // namespace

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

CChildProcess::CChildProcess(QObject* parent) : QObject(parent) {}

CChildProcess::~CChildProcess() {
    Terminate();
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
    auto* process = new QProcess(this);
    Prepare(*process, start);
    if (start.keepOutput) Keep(*process);
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (process != process_) return;
                TakeOutput(*process);
                if (stopping_) {
                    // Ended on request: no work of its own ended here.
                    stopping_ = false;
                    emit Stopped(killed_);
                    return;
                }
                ended_ = true;
                exitCode_ = code;
                crashed_ = status == QProcess::CrashExit;
                emit Finished(code, crashed_);
            });
    // The start is not waited for: a child that cannot run is told as its end.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (process != process_ || e != QProcess::FailedToStart) return;
        startError_ = FailedToStartText(*process);
        ended_ = true;
        exitCode_ = -1;
        crashed_ = true;
        emit Finished(exitCode_, true);
    });
    process_ = process;
    process->start();
    return true;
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
    KeepTail(errors_, process.readAllStandardError());
}

QString CChildProcess::Output() const {
    return QString::fromLocal8Bit(output_);
}

QString CChildProcess::Errors() const {
    return QString::fromLocal8Bit(errors_);
}

QString CChildProcess::EndText(const QString& name) const {
    if (!startError_.isEmpty())
        return QStringLiteral("%1 could not be started: %2").arg(name, startError_);
    QStringList lines = (Output() + Errors()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > kToldLines) lines = lines.mid(lines.size() - kToldLines);
    const QString how =
        crashed_ ? QStringLiteral("%1 stopped abnormally.").arg(name)
                 : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(exitCode_);
    return lines.isEmpty() ? how : how + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

bool CChildProcess::IsRunning() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 CChildProcess::ProcessId() const {
    return process_ ? process_->processId() : 0;
}

bool CChildProcess::WaitForEnd(int milliseconds) {
    if (!IsRunning()) return true;
    if (process_->state() == QProcess::Starting) process_->waitForStarted(milliseconds);
    return process_->waitForFinished(milliseconds) || !IsRunning();
}

bool CChildProcess::RequestStop(int graceMilliseconds) {
    if (!IsRunning()) return false;
    if (stopping_) return true;
    stopping_ = true;
    killed_ = false;
    process_->terminate();
    QTimer::singleShot(graceMilliseconds, this, [this, process = process_] {
        if (process != process_ || !stopping_ || !IsRunning()) return;
        killed_ = true;
        process_->kill();
    });
    return true;
}

bool CChildProcess::Terminate(bool* bySignal) {
    if (bySignal) *bySignal = false;
    if (!process_) return true;
    // A child ended on request ended no work of its own: it is not told as Finished.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        // Asked first, the program ends its own children and removes its scratch files; only
        // one that does not end within the grace time is killed.
        process_->terminate();
        if (!process_->waitForFinished(kStopGraceMilliseconds)) {
            process_->kill();
            process_->waitForFinished(kEndWaitMilliseconds);
        }
        if (bySignal) *bySignal = process_->exitStatus() == QProcess::CrashExit;
    }
    const bool ended = process_->state() == QProcess::NotRunning;
    delete process_;
    process_ = nullptr;
    return ended;
}

void CChildProcess::Release() {
    QProcess* process = process_;
    process_ = nullptr;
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
