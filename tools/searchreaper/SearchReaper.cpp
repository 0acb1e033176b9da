#include "tools/searchreaper/SearchReaper.h"

#include "document/ReaperChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zar {

namespace {

using Clock = std::chrono::steady_clock;

// How often what is left of a killed run is looked for: an orphan comes to the keeper without a
// signal when a parent deeper in the run dies.
constexpr int kKillRecheckMilliseconds = 50;

// A descriptor kept free, given up for a moment when the keeper has no other left, so that it
// can still read the process table; a process is never held on it.
int gSpare = -1;

void TakeSpare() {
    if (gSpare < 0) gSpare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int OpenForReading(const char* path, int flags) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0 && errno == EMFILE && gSpare >= 0) {
        ::close(gSpare);
        gSpare = -1;
        fd = ::open(path, O_RDONLY | O_CLOEXEC | flags);
    }
    return fd;
}

void CloseAfterReading(int fd) {
    if (fd >= 0) ::close(fd);
    TakeSpare();
}

std::string ReadSmallFile(const char* path, std::size_t limit) {
    const int fd = OpenForReading(path, 0);
    if (fd < 0) return {};
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    CloseAfterReading(fd);
    return bytes;
}

// One line of /proc/<pid>/stat. The command name in parentheses may hold anything, ")" too.
bool ParseStat(pid_t pid, const std::string& line, TableProcess& process) {
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    long long parent = 0;
    long long group = 0;
    unsigned long long start = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice threads itrealvalue starttime
    if (std::sscanf(line.c_str() + close + 3,
                    " %lld %lld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                    "%llu",
                    &parent, &group, &start) != 3)
        return false;
    process.pid = pid;
    process.parent = static_cast<pid_t>(parent);
    process.group = static_cast<pid_t>(group);
    process.start = start;
    process.living = state != 'Z' && state != 'X' && state != 'x';
    return true;
}

bool ReadProcess(pid_t pid, TableProcess& process) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    return ParseStat(pid, ReadSmallFile(path, 1023), process);
}

void Tell(int channel, const std::string& line) {
    const std::string text = line + '\n';
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::send(channel, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The window has gone: nobody is told any more.
        if (n <= 0) return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string Words(std::string_view word, long long number, const std::string& rest = {}) {
    std::string line(word);
    line += ' ' + std::to_string(number);
    if (!rest.empty()) line += ' ' + rest;
    return line;
}

// The program could not be run: at the keeper's step, or (no step) at its own start.
void TellUnstarted(int channel, int error, std::string_view step = {}) {
    Tell(channel, Words(reaper::kUnstarted, error, std::string(step)));
}

int OpenProcess(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U));
}

bool HasGone(int pidfd) {
    pollfd ready{pidfd, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

// Closes every descriptor but those kept.
void CloseAllBut(std::vector<int> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned from = 3;
    for (const int fd : kept) {
        if (fd < static_cast<int>(from)) continue;
        if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
}

class Keeper {
  public:
    Keeper(int channel, int signals) : channel_(channel), signals_(signals) {}

    // Runs the program; false (told) when it could not be run.
    bool Start(char** program);
    int Run();

  private:
    enum class Phase { Running, Asking, Killing };

    // Moves the keeper's own descriptors next to the standard ones.
    void MoveOwnDescriptors();
    // Tells the window what runs below the keeper, when that has changed since it last told.
    void TellWhatRuns();
    void Reap();
    void ListLeftovers();
    void BeginStop(int graceMilliseconds);
    void StartKilling();
    // Sends signal to every process of the run, the program's group first while the program
    // is not reaped (its id cannot be anyone else's then).
    void SignalRun(int signal);
    void SignalDescendant(const TableProcess& process, const std::set<pid_t>& run, int signal);
    void ReadChannel();
    void ReadSignals();
    int Timeout() const;

    int channel_;
    int signals_;
    bool channelOpen_ = true;
    std::string pending_;
    pid_t self_ = ::getpid();
    pid_t program_ = 0;
    bool programReaped_ = false;
    bool childless_ = false;
    Phase phase_ = Phase::Running;
    Clock::time_point graceEnd_{};
    Clock::time_point overdueAt_{};
    bool overdueTold_ = false;
    // What a stop ended outside the program's group, by process id (told at the end).
    std::map<pid_t, std::string> endedOutside_;
    std::set<pid_t> unheldTold_;
    Clock::time_point nextLook_{};
    // What runs, as last told: (id, start) with the command line.
    std::map<std::pair<pid_t, unsigned long long>, std::string> told_;
};

bool Keeper::Start(char** program) {
    int failed[2];
    if (::pipe2(failed, O_CLOEXEC) != 0) {
        TellUnstarted(channel_, errno, reaper::kStepPipe);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        TellUnstarted(channel_, errno, reaper::kStepFork);
        ::close(failed[0]);
        ::close(failed[1]);
        return false;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        // The program goes with its keeper: a keeper killed leaves no program without one.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self_) ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGPIPE, SIG_DFL);
        ::execv(program[0], program);
        const int error = errno;
        (void)!::write(failed[1], &error, sizeof error);
        ::_exit(127);
    }
    // Set from both sides, so that the group is the program's before anything signals it.
    ::setpgid(child, child);
    ::close(failed[1]);
    int error = 0;
    ssize_t n;
    do {
        n = ::read(failed[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(failed[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        ::waitpid(child, &status, 0);
        TellUnstarted(channel_, error);
        return false;
    }
    program_ = child;
    // The keeper holds nothing of the program's: its output, its lock and its message pipe end
    // with the program's own processes.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (null > 2) ::close(null);
    CloseAllBut({channel_, signals_, gSpare});
    MoveOwnDescriptors();
    TableProcess started;
    Tell(channel_, Words(reaper::kStarted, program_,
                         ReadProcess(program_, started) ? std::to_string(started.start) : "0"));
    nextLook_ = Clock::now();
    return true;
}

void Keeper::MoveOwnDescriptors() {
    // Next to the standard ones, in the order of their numbers: every other descriptor is closed,
    // so each moves down to a number nobody holds and no move needs a descriptor more, whatever
    // the limit. One that cannot move (a limit below its place) stays where it is.
    int* own[] = {&channel_, &signals_, &gSpare};
    std::sort(std::begin(own), std::end(own), [](const int* a, const int* b) { return *a < *b; });
    int next = 3;
    for (int* fd : own) {
        if (*fd < 0) continue;
        if (*fd > next && ::dup3(*fd, next, O_CLOEXEC) == next) {
            ::close(*fd);
            *fd = next;
        }
        next = *fd + 1;
    }
}

void Keeper::TellWhatRuns() {
    std::map<std::pair<pid_t, unsigned long long>, std::string> now;
    std::vector<TableProcess> running;
    for (const TableProcess& process : DescendantsOf(self_, ReadProcessTable())) {
        if (!process.living) continue;
        if (running.size() == reaper::kMaxToldProcesses) break;
        const auto key = std::make_pair(process.pid, process.start);
        const auto told = told_.find(key);
        now.emplace(key, told != told_.end()
                             ? told->second
                             : reaper::CommandField(ProcessCommandLine(process.pid)));
        running.push_back(process);
    }
    if (now == told_) return;
    for (const TableProcess& process : running)
        Tell(channel_, Words(reaper::kRuns, process.pid,
                             std::to_string(process.start) + ' ' + std::to_string(process.group) +
                                 ' ' + now[std::make_pair(process.pid, process.start)]));
    Tell(channel_, std::string(reaper::kCounted));
    told_ = std::move(now);
}

void Keeper::Reap() {
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == EINTR) continue;
        if (pid < 0) {
            childless_ = errno == ECHILD;
            return;
        }
        if (pid == 0) return;
        if (pid != program_) continue;
        programReaped_ = true;
        Tell(channel_, WIFSIGNALED(status) ? Words(reaper::kSignaled, WTERMSIG(status))
                                           : Words(reaper::kExited, WEXITSTATUS(status)));
        if (phase_ == Phase::Running) ListLeftovers();
    }
}

void Keeper::ListLeftovers() {
    for (const TableProcess& process : DescendantsOf(self_, ReadProcessTable()))
        if (process.living)
            Tell(channel_, Words(reaper::kAlive, process.pid,
                                 reaper::CommandField(ProcessCommandLine(process.pid))));
    Tell(channel_, std::string(reaper::kListed));
}

void Keeper::BeginStop(int graceMilliseconds) {
    if (phase_ != Phase::Running) return;
    phase_ = Phase::Asking;
    SignalRun(SIGTERM);
    // A stopped process takes its SIGTERM only once it runs again.
    SignalRun(SIGCONT);
    graceEnd_ = Clock::now() + std::chrono::milliseconds(std::max(graceMilliseconds, 0));
    if (graceMilliseconds <= 0) StartKilling();
}

void Keeper::StartKilling() {
    phase_ = Phase::Killing;
    overdueAt_ = Clock::now() + std::chrono::milliseconds(reaper::kKilledWaitMilliseconds);
    Tell(channel_, std::string(reaper::kKilling));
    SignalRun(SIGKILL);
}

void Keeper::SignalRun(int signal) {
    if (!programReaped_) ::kill(-program_, signal);
    const std::vector<TableProcess> run = DescendantsOf(self_, ReadProcessTable());
    std::set<pid_t> ids;
    for (const TableProcess& process : run) ids.insert(process.pid);
    for (const TableProcess& process : run) {
        if (!process.living) continue;
        if (process.group != program_ && !endedOutside_.count(process.pid))
            endedOutside_.emplace(process.pid,
                                  reaper::CommandField(ProcessCommandLine(process.pid)));
        SignalDescendant(process, ids, signal);
    }
}

void Keeper::SignalDescendant(const TableProcess& process, const std::set<pid_t>& run, int signal) {
    // A child of the keeper's own keeps its id until the keeper reaps it.
    if (process.parent == self_) {
        ::kill(process.pid, signal);
        return;
    }
    const int fd = OpenProcess(process.pid);
    if (fd < 0) {
        const int error = errno;
        if (unheldTold_.insert(process.pid).second)
            Tell(channel_, Words(reaper::kUnheld, process.pid,
                                 std::to_string(error) + ' ' +
                                     reaper::CommandField(ProcessCommandLine(process.pid))));
        return;
    }
    // The descriptor first, then the table again: the process held is the one seen below the
    // keeper when it still lives after that look.
    TableProcess now;
    const bool same = ReadProcess(process.pid, now) && now.start == process.start &&
                      (now.parent == self_ || run.count(now.parent)) && !HasGone(fd);
    if (same) ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0U);
    ::close(fd);
}

void Keeper::ReadChannel() {
    char buffer[256];
    const ssize_t n = ::recv(channel_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The window has gone, however: nothing of its search is left without it.
        channelOpen_ = false;
        BeginStop(reaper::kWindowGoneGraceMilliseconds);
        return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const reaper::Report report =
            reaper::ParseReport(std::string_view(pending_).substr(0, end));
        if (report.word == reaper::kStop) BeginStop(static_cast<int>(report.number));
        pending_.erase(0, end + 1);
    }
    // A line no window writes is not kept for ever.
    if (pending_.size() > 4096) pending_.clear();
}

void Keeper::ReadSignals() {
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        // Asked to end itself: the run ends first.
        if (info.ssi_signo != SIGCHLD) BeginStop(reaper::kWindowGoneGraceMilliseconds);
    }
}

int Keeper::Timeout() const {
    const auto until = [](Clock::time_point when) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 60000));
    };
    switch (phase_) {
        case Phase::Running:
            return until(nextLook_);
        case Phase::Asking:
            return until(graceEnd_);
        case Phase::Killing:
            return kKillRecheckMilliseconds;
    }
    return -1;
}

int Keeper::Run() {
    for (;;) {
        Reap();
        if (childless_) {
            for (const auto& [pid, command] : endedOutside_)
                Tell(channel_, Words(reaper::kEnded, pid, command));
            Tell(channel_, std::string(reaper::kGone));
            return 0;
        }
        if (phase_ == Phase::Running && Clock::now() >= nextLook_) {
            TellWhatRuns();
            nextLook_ = Clock::now() + std::chrono::milliseconds(reaper::kLookMilliseconds);
        }
        if (phase_ == Phase::Asking && Clock::now() >= graceEnd_) StartKilling();
        if (phase_ == Phase::Killing) {
            SignalRun(SIGKILL);
            if (!overdueTold_ && Clock::now() >= overdueAt_) {
                overdueTold_ = true;
                Tell(channel_, std::string(reaper::kOverdue));
            }
        }
        pollfd ready[2] = {{signals_, POLLIN, 0}, {channelOpen_ ? channel_ : -1, POLLIN, 0}};
        if (::poll(ready, 2, Timeout()) < 0 && errno != EINTR) return 4;
        if (ready[0].revents) ReadSignals();
        if (ready[1].revents) ReadChannel();
    }
}

}  // namespace

std::vector<TableProcess> ReadProcessTable() {
    std::vector<pid_t> pids;
    const int fd = OpenForReading("/proc", O_DIRECTORY);
    if (fd < 0) return {};
    DIR* proc = ::fdopendir(fd);
    if (!proc) {
        CloseAfterReading(fd);
        return {};
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0') pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    TakeSpare();
    std::vector<TableProcess> table;
    table.reserve(pids.size());
    for (const pid_t pid : pids) {
        TableProcess process;
        if (ReadProcess(pid, process)) table.push_back(process);
    }
    return table;
}

std::vector<TableProcess> DescendantsOf(pid_t root, const std::vector<TableProcess>& table) {
    std::multimap<pid_t, const TableProcess*> children;
    for (const TableProcess& process : table) children.emplace(process.parent, &process);
    std::vector<TableProcess> found;
    std::set<pid_t> seen;
    std::vector<pid_t> parents{root};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            // A table read while processes come and go could show a loop: each is taken once.
            if (!seen.insert(it->second->pid).second) continue;
            found.push_back(*it->second);
            parents.push_back(it->second->pid);
        }
    }
    return found;
}

std::string ProcessCommandLine(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", static_cast<int>(pid));
    return ReadSmallFile(path, reaper::kMaxCommandBytes);
}

int RunSearchReaper(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "Usage: zar-searchreaper <channel descriptor> <program> [arguments...]\n"
                     "Runs a search program for the window that started it and keeps every "
                     "process of it.\n");
        return 2;
    }
    char* end = nullptr;
    const long channel = std::strtol(argv[1], &end, 10);
    struct stat info {};
    if (*end != '\0' || channel < 0 || channel > 65535 ||
        ::fstat(static_cast<int>(channel), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        std::fprintf(stderr, "zar-searchreaper: %s is no channel descriptor\n", argv[1]);
        return 2;
    }
    const int fd = static_cast<int>(channel);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        TellUnstarted(fd, errno, reaper::kStepSubreaper);
        return 3;
    }
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, signal);
    ::sigprocmask(SIG_BLOCK, &handled, nullptr);
    const int signals = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        TellUnstarted(fd, errno, reaper::kStepSignals);
        return 3;
    }
    TakeSpare();
    Keeper keeper(fd, signals);
    if (!keeper.Start(argv + 2)) return 3;
    return keeper.Run();
}

}  // namespace zar
