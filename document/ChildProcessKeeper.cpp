// The runner of child processes: a program below its keeper, followed through the keeper's
// reports (document/ReaperChannel.h).

#include "document/ChildProcess.h"

#include "document/ProcessTable.h"
#include "document/ReaperChannel.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zar {

namespace {

QString FromReport(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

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
    // "<pid> <command>".
    const auto process = [&report] { return RunProcess{report.number, FromReport(report.rest)}; };
    if (report.word == reaper::kStarted) {
        group_ = report.number;
        groupLives_ = true;
        // The program is what the run holds until the keeper's first look.
        const unsigned long long start =
            std::strtoull(std::string(report.rest).c_str(), nullptr, 10);
        seen_ = {SeenProcess{report.number, start, report.number, QString()}};
        if (groupHandle_ < 0) groupHandle_ = HoldProcess(report.number, start);
    } else if (report.word == reaper::kRuns) {
        // "<pid> <start> <group> <command>".
        const std::string rest(report.rest);
        char* end = nullptr;
        SeenProcess seen;
        seen.pid = report.number;
        seen.start = std::strtoull(rest.c_str(), &end, 10);
        seen.group = std::strtoll(end, &end, 10);
        seen.command = QString::fromLocal8Bit(*end == ' ' ? end + 1 : end);
        seeing_.push_back(seen);
    } else if (report.word == reaper::kCounted) {
        seen_ = std::exchange(seeing_, {});
    } else if (report.word == reaper::kUnstarted) {
        startError_ = UnstartedText(static_cast<int>(report.number), FromReport(report.rest));
        programEnded_ = true;
        exitCode_ = -1;
        crashed_ = true;
        TellKeptRunGone(false);
    } else if (report.word == reaper::kExited || report.word == reaper::kSignaled) {
        programEnded_ = true;
        groupLives_ = false;
        crashed_ = report.word == reaper::kSignaled;
        signal_ = crashed_ ? static_cast<int>(report.number) : 0;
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
        unheld_.push_back(RunProcess{
            report.number, QStringLiteral("%1; not held: %2")
                               .arg(FromReport(rest.substr(std::min(blank + 1, rest.size()))),
                                    QString::fromLocal8Bit(std::strerror(error)))});
    } else if (report.word == reaper::kOverdue) {
        emit StopOverdue();
    } else if (report.word == reaper::kGone) {
        TellKeptRunGone(killed_);
    }
}

void CChildProcess::TellKeptRunGone(bool killed) {
    const bool wasStopping = std::exchange(stopping_, false);
    const bool told = ended_;
    EndRunGone();
    if (wasStopping) {
        emit Stopped(killed);
    } else if (!told) {
        // The program's end, or the keeper stopped the run of its own accord (it was asked to
        // end).
        ended_ = true;
        emit Finished(exitCode_, crashed_);
    } else {
        emit RunGone();
    }
}

void CChildProcess::EndRunGone() {
    runGone_ = true;
    groupLives_ = false;
    CloseChannel();
}

int CChildProcess::TakeChannel() {
    // It may be the notifier that called: it goes once control is back in the event loop.
    if (channelWatch_) {
        channelWatch_->setEnabled(false);
        channelWatch_->deleteLater();
    }
    channelWatch_ = nullptr;
    return std::exchange(channel_, -1);
}

void CChildProcess::CloseChannel() {
    if (const int channel = TakeChannel(); channel >= 0) ::close(channel);
}

void CChildProcess::OnKeeperEnded() {
    // Its last reports are still in the channel.
    ReadChannel();
    if (runGone_ || !process_) return;
    // The keeper was killed: the program went with it.
    keeperLost_ = true;
    if (!ended_) EndWhatTheKeeperLeft();
    if (!programEnded_) {
        programEnded_ = true;
        crashed_ = true;
        exitCode_ = -1;
    }
    TakeOutput(*process_);
    TellKeptRunGone(true);
}

void CChildProcess::EndWhatTheKeeperLeft() {
    // The program's group goes with it, as it would have with the keeper: through the handle of
    // the program where the system can, else each process of it the keeper last saw.
    const int error = SignalProcessGroupHandle(groupHandle_, SIGKILL);
    const bool groupEnded = error == 0 || error == ESRCH;
    for (const SeenProcess& seen : seen_) {
        ProcessStat now;
        const int handle = HoldProcess(seen.pid, seen.start, &now);
        if (handle < 0) continue;
        if (now.group != group_)
            leftovers_.push_back(RunProcess{seen.pid, seen.command});
        else if (!groupEnded)
            SignalProcessHandle(handle, SIGKILL);
        ::close(handle);
    }
}

std::vector<RunProcess> CChildProcess::SeenRunning() const {
    std::vector<RunProcess> running;
    for (const SeenProcess& seen : seen_) running.push_back(RunProcess{seen.pid, seen.command});
    return running;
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

}  // namespace zar
