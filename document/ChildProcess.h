#pragma once
// The one way the program starts another program: an argument list, never a command line to be
// split by a shell; a working folder passed to the child, never taken by the program itself; the
// process object held for as long as the child may run, so that only a child that still runs is
// ever ended. Nothing here waits for a child to start: a start that fails before the child runs
// is told at once, one that fails as it runs is told as the child's end.
//
// A child runs in a process group of its own, and so does every process it starts (a search
// program and its engine): the child counts as running until the last process of its group is
// gone, ending it ends the whole group, and only a group that still has a living process is
// ever signalled (its processes hold its number, so it cannot be another's). A process that
// leaves the group (a wrapper that calls setsid) is still found by the mark of its run, a random
// word in its environment (kRunMarkVariable) that it inherited: it counts as running and is
// ended with the group, signalled only through a descriptor of that very process (pidfd) once
// its mark is read again.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QProcess;
class QTimer;

namespace zar {

struct ProgramStart {
    QString program;  // full path
    QStringList arguments;
    QString workingDirectory;  // empty: the program's own
    // Empty: the program's own environment.
    QProcessEnvironment environment = QProcessEnvironment(QProcessEnvironment::InheritFromParent);
    // What the child writes to its standard output (and standard error, when that is not
    // given) is kept, its end at least, for telling how it ended; otherwise it is discarded.
    bool keepOutput = false;
    // With keepOutput: the standard error is kept apart from the standard output (Errors()).
    bool separateErrors = false;
    // Without keepOutput: the child writes to the program's own output, as a console child does.
    bool forwardOutput = false;
    // The child is asked to end (SIGTERM) when the program that started it ends, however.
    bool endWithParent = false;
    // Descriptors of this program that the child keeps open under the same numbers (a lock the
    // child holds with the program that started it, the pipe of its messages).
    std::vector<int> keepDescriptors;
};

// Whether a process of the process group `group` still lives. A zombie does not: it runs and
// writes nothing any more, whoever is to collect it.
bool ProcessGroupLives(qint64 group);

// The ids of the processes of /proc, this process's left out.
std::vector<qint64> OtherProcessIds();

// The variable whose value marks every process of one run.
inline constexpr const char* kRunMarkVariable = "ZAR_RUN_MARK";

// A living process of this user (other than this one) whose environment holds a run's mark.
struct MarkedProcess {
    qint64 pid = 0;
    qint64 group = 0;
};
std::vector<MarkedProcess> MarkedProcesses(const QByteArray& mark);

// A process's command line for a message ("sorvex27 -Rlist"); empty when it cannot be read.
QString ProcessCommand(qint64 pid);

// Program and arguments for a message: "program arg arg".
QString CommandText(const QString& program, const QStringList& arguments);
// An option text of the settings or a sheet ("-Z -X", "-F10 -L20 ") as arguments.
QStringList SplitOptionText(const QString& text);
// The text a start that cannot succeed shows, before anything is started: "program or batch
// file not found: %s" with the command, "bad path", "bad starting directory", else
// "CreateProcess error %d"; empty when the program can be started.
QString StartFailureText(const ProgramStart& start);

class CChildProcess : public QObject {
    Q_OBJECT
  public:
    // The time a child asked to end has before it is killed.
    static constexpr int kStopGraceMilliseconds = 5000;
    // How long a killed group may take to go before its owner is told (StopOverdue).
    static constexpr int kKilledWaitMilliseconds = 10000;

    explicit CChildProcess(QObject* parent = nullptr);
    // A child still running is ended: nothing is left behind by an owner that goes.
    ~CChildProcess() override;

    // Starts the child; false with the failure text when it cannot be started. A child that
    // fails as it starts ends at once (Finished, with StartError()).
    bool Start(const ProgramStart& start, QString* failure);
    // Starts a child that nobody waits for or ends; false with the failure text.
    static bool StartDetached(const ProgramStart& start, QString* failure);

    // The child, or a process of its group, still runs.
    bool IsRunning() const;
    // The child started last has ended by itself (not ended by Terminate), and so has every
    // process of its group: how the child ended.
    bool HasEnded() const { return ended_; }
    int ExitCode() const { return exitCode_; }
    bool Crashed() const { return crashed_; }
    // Why the child started last could not run; empty when it ran.
    QString StartError() const { return startError_; }
    // The end of what the child wrote (ProgramStart::keepOutput), as text to show whatever bytes
    // it held (a control character shows as U+FFFD); its standard error apart when
    // separateErrors was asked for.
    QString Output() const;
    QString Errors() const;
    // "sorvex27 ended with exit code 3." or "sorvex27 stopped abnormally.", then the child's
    // last lines (of its output, then of its standard error when kept apart): what an owner
    // tells when a child ended with an error.
    QString EndText(const QString& name) const;
    qint64 ProcessId() const;
    // The child's process group (its process id); 0 when no child was started.
    qint64 ProcessGroup() const { return group_; }
    // The mark of the child started last, in its environment and its processes'.
    QByteArray RunMark() const { return mark_; }
    // Waits at most milliseconds for the child and its group to end (for callers that must have
    // it done, never a window).
    bool WaitForEnd(int milliseconds);
    // Ends the child's group when it still runs (SIGTERM, SIGKILL only after a grace time) and
    // waits for it: for an owner that goes, never for a window that stays. True when nothing of
    // the group runs afterwards. bySignal: whether a signal ended the child (it was killed, or
    // did not take SIGTERM), so that what it would have removed as it ended is still there.
    bool Terminate(bool* bySignal = nullptr);
    // Asks the child's group to end without waiting for it: SIGTERM now, SIGKILL to the group
    // when it has not ended within graceMilliseconds. Stopped tells when the last process of the
    // group has gone; it is not told as Finished. False when nothing runs.
    bool RequestStop(int graceMilliseconds = kStopGraceMilliseconds);
    bool IsStopping() const { return stopping_; }
    // The run is over for the owner: a child still finishing its files is left to end by itself
    // (it is ended only when the program itself ends).
    void Release();

  signals:
    // The child started last ended by itself (or could not run).
    void Finished(int exitCode, bool crashed);
    // A child asked to end with RequestStop has ended with its group; killed: it did not end in
    // its time.
    void Stopped(bool killed);
    // A group killed kKilledWaitMilliseconds ago still has a living process (one that changed
    // its user, or hangs in the kernel): Stopped comes only once it has gone.
    void StopOverdue();
    // The child wrote something that is kept.
    void OutputReceived();

  private:
    void Keep(QProcess& process);
    void TakeOutput(QProcess& process);
    // The child itself has ended: what is left of its group is ended, then the end is told.
    void OnLeaderEnded(int code, bool crashed);
    // Asks the group to end (SIGTERM), and kills it after graceMilliseconds.
    void EndGroup(int graceMilliseconds);
    void SignalGroup(int signal);
    // Whether a process of the group, or one that left it with the run's mark, still lives.
    bool RunLives();
    // Whether a process that left the group still lives. Each one found by its mark is held by a
    // descriptor from then on, so that one whose mark can no longer be read (as it ends, its
    // memory goes before it has gone) still counts until it has gone.
    bool LeftLives();
    void ForgetLeft();
    // Looks whether the group has gone, once the child itself has.
    void WatchGroup();
    void GroupGone();
    void StopTimers();

    QProcess* process_ = nullptr;
    qint64 group_ = 0;
    QByteArray mark_;
    // The processes that left the group, by process id: a descriptor of each.
    std::map<qint64, int> left_;
    // Whether a process of the group may still live (the child itself, or one it started).
    bool groupLives_ = false;
    bool leaderEnded_ = false;
    QTimer* watch_;
    QTimer* grace_;
    QTimer* overdue_;
    QByteArray output_;
    QByteArray errors_;
    QString startError_;
    bool ended_ = false;
    int exitCode_ = 0;
    bool crashed_ = false;
    bool stopping_ = false;
    bool killed_ = false;
};

// How long RunProcessAndWait waits for the program to end.
constexpr int kProcessWaitMilliseconds = 9000;

// Starts the command line (program and arguments split as a shell would). With wait, waits at
// most kProcessWaitMilliseconds; a program still running then is ended, so no orphan is left
// behind, and the result is false. False when the program cannot be started.
bool RunProcessAndWait(const QString& commandLine, bool inheritHandles, bool wait);

// Starts the command line and returns at once; false when it cannot be started.
bool StartProcess(const QString& commandLine, bool minimised);

}  // namespace zar
