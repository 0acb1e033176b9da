// The runner of child processes: the process group of a program run without a keeper, ended and
// followed until its last process has gone.

#include "document/ChildProcess.h"

#include "document/ProcessTable.h"

#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <unistd.h>

namespace zar {

void CChildProcess::OnLeaderEnded(int code, bool crashed) {
    leaderEnded_ = true;
    exitCode_ = code;
    crashed_ = crashed;
    // A child that crashed was ended by a signal: its exit code is that signal.
    signal_ = crashed ? code : 0;
    groupLives_ = GroupLives();
    // What the child started and left in its group ends with it, asked first as the child was (a
    // failure or an end of the child's own ends its whole run).
    if (groupLives_ && !stopping_) EndGroup(kStopGraceMilliseconds);
    WatchGroup();
}

bool CChildProcess::GroupLives() {
    if (group_ <= 0) return false;
    if (process_ && process_->state() != QProcess::NotRunning) return true;
    const int error = SignalProcessGroupHandle(groupHandle_, 0);
    if (error == ESRCH) return false;
    // Some process of the group is left: a zombie left for its new parent does not count.
    if (error == 0 || error == EPERM) return ProcessGroupLives(group_);
    HoldGroupMembers();
    return !held_.empty();
}

void CChildProcess::HoldGroupMembers() {
    // The child has been waited for by now: from here on its number may pass to another.
    if (leaderEndTicks_ == 0) leaderEndTicks_ = BootTicks();
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [](const HeldProcess& held) {
                                   if (!ProcessHandleEnded(held.handle)) return false;
                                   ::close(held.handle);
                                   return true;
                               }),
                held_.end());
    const auto isHeld = [this](qint64 pid, unsigned long long start) {
        return std::any_of(held_.begin(), held_.end(), [&](const HeldProcess& held) {
            return held.pid == pid && (start == 0 || held.start == start) &&
                   !ProcessHandleEnded(held.handle);
        });
    };
    std::vector<std::pair<qint64, ProcessStat>> candidates;
    for (const qint64 pid : OtherProcessIds()) {
        ProcessStat stat;
        if (ReadProcessStat(pid, stat) && stat.group == group_ && stat.living &&
            !isHeld(pid, stat.start))
            candidates.emplace_back(pid, stat);
    }
    // A child of a process held is held in turn: a pass for each generation found.
    for (bool more = true; more;) {
        more = false;
        for (auto& [pid, stat] : candidates) {
            if (pid == 0) continue;
            // Started in a clock tick before the one the leader's end was noted in, right after
            // it was waited for: before its number was free. A process started in that very
            // tick may have taken the number after it. Or the parent was read with the child,
            // and still runs: it is the parent held.
            const bool surely = stat.start < leaderEndTicks_ || isHeld(stat.parent, 0);
            if (!surely) continue;
            ProcessStat now;
            const int handle = HoldProcess(pid, stat.start, &now);
            if (handle >= 0 && now.group == group_)
                held_.push_back(HeldProcess{pid, stat.start, handle});
            else if (handle >= 0)
                ::close(handle);
            pid = 0;
            more = true;
        }
    }
}

void CChildProcess::LetGoOfGroup() {
    for (const HeldProcess& held : held_) ::close(held.handle);
    held_.clear();
    if (groupHandle_ >= 0) ::close(groupHandle_);
    groupHandle_ = -1;
}

void CChildProcess::SignalGroup(int signal) {
    if (group_ <= 0 || !groupLives_) return;
    // Through the handle of its first process where the system can: the group itself.
    const int error = SignalProcessGroupHandle(groupHandle_, signal);
    if (error == 0 || error == ESRCH) return;
    // The child is not waited for yet: the group's number is its own, and no one else's.
    if (process_ && process_->state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(group_), signal);
        return;
    }
    HoldGroupMembers();
    for (const HeldProcess& held : held_) SignalProcessHandle(held.handle, signal);
}

void CChildProcess::EndGroup(int graceMilliseconds) {
    SignalGroup(SIGTERM);
    // A stopped process takes its SIGTERM only once it runs again.
    SignalGroup(SIGCONT);
    grace_->start(std::max(graceMilliseconds, 0));
}

void CChildProcess::WatchGroup() {
    if (!leaderEnded_) return;
    groupLives_ = groupLives_ && GroupLives();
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
    LetGoOfGroup();
    if (stopping_) {
        // Ended on request: no work of its own ended here.
        stopping_ = false;
        emit Stopped(killed_);
        return;
    }
    ended_ = true;
    emit Finished(exitCode_, crashed_);
}

}  // namespace zar
