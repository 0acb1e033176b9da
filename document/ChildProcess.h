#pragma once
// The one way the program starts another program: an argument list, never a command line to be
// split by a shell; a working folder passed to the child, never taken by the program itself; the
// process object held for as long as the child may run, so that only a child that still runs is
// ever ended. Nothing here waits for a child to start: a start that fails before the child runs
// is told at once, one that fails as it runs is told as the child's end.
//
// A child runs in a process group of its own, and so does every process it starts (a search
// program and its engine): the child counts as running until the last process of its group is
// gone, and ending it ends the whole group. The group is signalled through a handle (pidfd) of
// the child, which stands for the group itself, never for another that took its number after it
// had gone; where the system cannot (before Linux 6.9), by its number only while the child, not
// yet waited for, holds that number, and after that each process of it through its own handle.
//
// A child started under a keeper (ProgramStart::reaper, a search's programs) is followed further:
// the keeper is the subreaper of every process the program leaves (document/ReaperChannel.h), so
// one that leaves the group, drops its environment or closes its descriptors is still the run's.
// The program's own end is told as soon as it has exited, with the processes of the run that
// still live (Leftovers), which are not ended; a stop ends every process of the run and is told
// only once none is left. The window never looks through the process table for them: the keeper
// does, in its own process, and tells what it saw, so that a keeper that is killed leaves the
// program's group to be ended and what else still runs named.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QProcess;
class QSocketNotifier;
class QTimer;

namespace zar {

struct ProgramStart {
    QString program;  // full path
    QStringList arguments;
    QString workingDirectory;  // empty: the program's own
    // A folder held by a descriptor (O_PATH will do): the child starts in that folder itself,
    // whatever its name leads to by then, and workingDirectory only names it. The child enters
    // it through a duplicate that closes as the child's program begins (and in this program once
    // the child has forked), so the program never holds the descriptor (a detached child excepted,
    // which inherits a descriptor that does not close at exec, as it inherits every such one);
    // under a keeper, the keeper starts in it and its program with it.
    int workingFolder = -1;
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
    // The keeper program (full path) that runs the child and keeps every process of it; empty:
    // the child runs as a direct child.
    QString reaper;
};

// A process of a run, for a message: its id and command line.
struct RunProcess {
    qint64 pid = 0;
    QString command;
};
// "process 1234 (sh -c ...), process 1240 (sleep 1)".
QString RunProcessesText(const std::vector<RunProcess>& processes);

// Whether a process of the process group `group` still lives. A zombie does not: it runs and
// writes nothing any more, whoever is to collect it.
bool ProcessGroupLives(qint64 group);

// The ids of the processes of /proc, this process's left out.
std::vector<qint64> OtherProcessIds();
// How often OtherProcessIds ran on the application's own (window) thread: a look through every
// process costs the window what it can feel on a busy machine, and a stop must not make one.
int WindowThreadProcessTableReads();

// A process's command line for a message ("sorvex27 -Rlist"); empty when it cannot be read.
QString ProcessCommand(qint64 pid);

// Program and arguments for a message: "program arg arg".
QString CommandText(const QString& program, const QStringList& arguments);
// An option text of the settings or a sheet ("-Z -X", "-F10 -L20 ") as arguments.
QStringList SplitOptionText(const QString& text);
// The text a start that cannot succeed shows, before anything is started: "program or batch
// file not found: %s" with the command, "bad path", "bad starting directory", else
// "CreateProcess error %d", each followed by what failed and why in words ("(/opt/x/sorvex27:
// permission denied: not executable)"); empty when the program can be started.
QString StartFailureText(const ProgramStart& start);
// Why the program cannot be run, in words: "no such file", "its folder /x does not exist",
// "permission denied: not executable", "its interpreter /x/y does not exist", "a folder, not a
// program"...; error: the error its start failed with, 0 to look only (empty when nothing is
// seen wrong).
QString WhyNotRunnable(const QString& program, int error = 0);
// "killed by signal 9 (SIGKILL)".
QString SignalText(int signal);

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

    // The child, or a process of its group, still runs; under a keeper: the program has not been
    // told ended, or a stop is under way.
    bool IsRunning() const;
    // Some process of the run still lives: IsRunning, or under a keeper, a process the program
    // left at its end (RunGone tells when the last has gone).
    bool RunLives() const;
    bool IsKept() const { return kept_; }
    // Under a keeper: the processes of the run that still lived when the program ended (they
    // are not ended), what a stop ended outside the program's process group, and the processes
    // the keeper could not hold by a descriptor (ended once they were its own children).
    const std::vector<RunProcess>& Leftovers() const { return leftovers_; }
    const std::vector<RunProcess>& EndedOutside() const { return endedOutside_; }
    const std::vector<RunProcess>& Unheld() const { return unheld_; }
    // Under a keeper: the processes of the run as the keeper last saw them running (it looks
    // every reaper::kLookMilliseconds while the run lives).
    std::vector<RunProcess> SeenRunning() const;
    // Under a keeper: the keeper itself ended before the run was gone (it was killed): the
    // program's process group is ended, and what the program left outside it, still running as
    // the keeper last saw it, is named in Leftovers and no longer followed.
    bool KeeperLost() const { return keeperLost_; }
    // The child started last has ended by itself (not ended by Terminate), and so has every
    // process of its group: how the child ended.
    bool HasEnded() const { return ended_; }
    int ExitCode() const { return exitCode_; }
    bool Crashed() const { return crashed_; }
    // The signal that ended the program; 0 when none did, or none is known (its keeper killed).
    int Signal() const { return signal_; }
    // Why the child started last could not run; empty when it ran.
    QString StartError() const { return startError_; }
    // The end of what the child wrote (ProgramStart::keepOutput), as text to show whatever bytes
    // it held (a control character shows as U+FFFD); its standard error apart when
    // separateErrors was asked for.
    QString Output() const;
    QString Errors() const;
    // "sorvex27 ended with exit code 3." or "sorvex27 stopped abnormally. It was killed by signal
    // 9 (SIGKILL).", then the child's last lines (of its output, then of its standard error when
    // kept apart): what an owner tells when a child ended with an error. Its keeper killed, what
    // the keeper last saw of the run still running is named.
    QString EndText(const QString& name) const;
    // The program's process id (under a keeper, once it has started).
    qint64 ProcessId() const;
    // The child's process group (its process id); 0 when no child was started.
    qint64 ProcessGroup() const { return group_; }
    // The keeper's process id; 0 when the child runs without one.
    qint64 KeeperId() const;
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
    // Under a keeper: then, once the reports the program left on other channels have been
    // delivered to context: the caller has taken them in first (CNotifyServer::TakeWaiting), so
    // that they are posted to context before then is; a report read now still counts, none by
    // then is none. Without a keeper, then at once.
    void AfterLastReports(QObject* context, std::function<void()> then) const;

  signals:
    // The child started last ended by itself (or could not run).
    void Finished(int exitCode, bool crashed);
    // A child asked to end with RequestStop has ended with its group; killed: it did not end in
    // its time.
    void Stopped(bool killed);
    // A group killed kKilledWaitMilliseconds ago still has a living process (one that changed
    // its user, or hangs in the kernel): Stopped comes only once it has gone.
    void StopOverdue();
    // Under a keeper, after Finished: the last process the program left has gone.
    void RunGone();
    // The child wrote something that is kept.
    void OutputReceived();

  private:
    // A process held by a handle (pidfd), with its id and start: the process itself.
    struct HeldProcess {
        qint64 pid = 0;
        unsigned long long start = 0;
        int handle = -1;
    };
    // A process of the run as the keeper last saw it.
    struct SeenProcess {
        qint64 pid = 0;
        unsigned long long start = 0;
        qint64 group = 0;
        QString command;
    };

    static QString StartErrorText(const QProcess& process);
    // The program could not be started: told as its end.
    void FailStart(const QString& text);
    void Keep(QProcess& process);
    void TakeOutput(QProcess& process);
    // The child itself has ended: what is left of its group is ended, then the end is told.
    void OnLeaderEnded(int code, bool crashed);
    // Asks the group to end (SIGTERM), and kills it after graceMilliseconds.
    void EndGroup(int graceMilliseconds);
    // Signals the group through the handle of its first process (the group itself, whoever has
    // taken its number since). Where the system cannot: by its number while the child, not yet
    // waited for, holds that number; after that, each process of it through its own handle.
    void SignalGroup(int signal);
    // Whether a process of the group still lives; once the child has been waited for, on a
    // system that cannot signal a group through a handle, only the processes of the group held
    // by handles (HoldGroupMembers) count.
    bool GroupLives();
    // Holds by a handle each process of the group not held yet that is surely of it: one that
    // started before the child was waited for (until then the number was the child's, so no
    // other group could have it), or a child of a process held; lets go of those that ended.
    void HoldGroupMembers();
    // Lets go of the handles of the group and its processes.
    void LetGoOfGroup();
    // Looks whether the group has gone, once the child itself has.
    void WatchGroup();
    void GroupGone();
    void StopTimers();
    void ResetRun();

    // Under a keeper.
    // folder: the working folder as the keeper reaches it; empty for none.
    bool StartKept(const ProgramStart& start, const QString& folder, QString* failure);
    void ReadChannel();
    // Takes one report line.
    void TakeReport(const QByteArray& line);
    // Waits (for an owner that must have it done) until done() or the deadline, reading the
    // keeper's reports.
    void WaitForReports(const std::function<bool()>& done, int milliseconds);
    void TellToKeeper(const QByteArray& line);
    void OnKeeperEnded();
    // The keeper was killed: of what it last saw, the program's group is killed through each
    // process's handle, and what still runs outside it is named (leftovers_).
    void EndWhatTheKeeperLeft();
    // The run is gone: told as a stop's end, as the program's end when that was not told yet,
    // else as the run's going.
    void TellKeptRunGone(bool killed);
    QString UnstartedText(int error, const QString& step) const;
    // The channel, let go of by its notifier (-1 when none is open).
    int TakeChannel();
    void CloseChannel();
    void EndRunGone();

    QProcess* process_ = nullptr;
    qint64 group_ = 0;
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
    int signal_ = 0;
    QString programPath_;
    // When the child was first seen waited for (ProcessStat's clock); 0 before.
    unsigned long long leaderEndTicks_ = 0;
    std::vector<HeldProcess> held_;
    // The handle of the group's first process: the program's (under a keeper, once started).
    int groupHandle_ = -1;

    bool kept_ = false;
    QString keeperProgram_;
    int channel_ = -1;
    QSocketNotifier* channelWatch_ = nullptr;
    QByteArray channelPending_;
    bool programEnded_ = false;
    bool runGone_ = false;
    bool keeperLost_ = false;
    int keeperExitCode_ = 0;
    bool keeperCrashed_ = false;
    std::vector<RunProcess> leftovers_;
    std::vector<RunProcess> endedOutside_;
    std::vector<RunProcess> unheld_;
    // The keeper's last look at the run, and the one it is telling.
    std::vector<SeenProcess> seen_;
    std::vector<SeenProcess> seeing_;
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
