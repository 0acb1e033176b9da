#pragma once
// The lines between the window and the keeper of a search program (tools/searchreaper), one
// line a report, on a socket pair that only the two hold. The keeper starts the program and is
// the subreaper of every process the program leaves, so that none of them leaves the run: it
// tells the program's start and end, the processes of the run still living at that end, and
// what a stop ended; the window asks it to stop. When the window's end closes (the window went,
// however), the keeper ends the run as a stop would.
//
// keeper to window:
//   started <pid> <start>    the program runs (its process group is its process id; start: when
//                            it started, in clock ticks after boot, which with the id is the
//                            process itself)
//   unstarted <errno> [<step>]  the program could not be run; the keeper ends. Without a step
//                            the program's own start failed; with one, the keeper's step failed
//                            before that (kStepSubreaper, kStepSignals, kStepPipe, kStepFork)
//   runs <pid> <start> <group> <command>  while the run lives: a process below the keeper, one
//                            line each, as the keeper's last look found them (every
//                            kLookMilliseconds, told again only when what runs has changed)
//   counted                  the look is told whole (after its runs lines)
//   exited <code>            the program ended with this exit code
//   signaled <signal>        the program was ended by a signal
//   alive <pid> <command>    after the program's own end: a process of the run that still lives
//   listed                   the program's end is told whole (after its alive lines)
//   killing                  the grace time of a stop is over: what is left is killed
//   ended <pid> <command>    a process outside the program's group that the stop ended
//   unheld <pid> <errno> <command>  a process that could not be held by a descriptor to be
//                            asked to end: it is killed once it is the keeper's own child
//   overdue                  killed processes have not gone after kKilledWaitMilliseconds
//   gone                     no process of the run is left; the keeper ends
// window to keeper:
//   stop <milliseconds>      ask every process of the run to end, kill what is left after that

#include <cstdlib>
#include <string>
#include <string_view>

namespace zar::reaper {

inline constexpr std::string_view kStarted = "started";
inline constexpr std::string_view kUnstarted = "unstarted";
inline constexpr std::string_view kRuns = "runs";
inline constexpr std::string_view kCounted = "counted";
inline constexpr std::string_view kExited = "exited";
inline constexpr std::string_view kSignaled = "signaled";
inline constexpr std::string_view kAlive = "alive";
inline constexpr std::string_view kListed = "listed";
inline constexpr std::string_view kKilling = "killing";
inline constexpr std::string_view kEnded = "ended";
inline constexpr std::string_view kUnheld = "unheld";
inline constexpr std::string_view kOverdue = "overdue";
inline constexpr std::string_view kGone = "gone";
inline constexpr std::string_view kStop = "stop";

// The steps of the keeper that an unstarted report may name.
inline constexpr std::string_view kStepPipe = "pipe";
inline constexpr std::string_view kStepSubreaper = "subreaper";
inline constexpr std::string_view kStepSignals = "signals";
inline constexpr std::string_view kStepFork = "fork";

// How often the keeper looks at what runs below it while the run lives, so that the window knows
// what is left should the keeper itself be killed.
inline constexpr int kLookMilliseconds = 1000;
// How long killed processes may take to go before the keeper says so.
inline constexpr int kKilledWaitMilliseconds = 10000;
// The grace time of a run whose window has gone, or whose keeper was asked to end.
inline constexpr int kWindowGoneGraceMilliseconds = 5000;
// A command line of a report is cut here.
inline constexpr std::size_t kMaxCommandBytes = 512;
// A look tells at most this many processes (parents before their children): a run that forks
// without end does not flood the window.
inline constexpr std::size_t kMaxToldProcesses = 256;

// A command line as one line of a report: its NULs are blanks, every other byte below a blank
// is '?', and it is cut at kMaxCommandBytes.
inline std::string CommandField(std::string command) {
    while (!command.empty() && command.back() == '\0') command.pop_back();
    if (command.size() > kMaxCommandBytes) command.resize(kMaxCommandBytes);
    for (char& c : command) {
        if (c == '\0')
            c = ' ';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return command;
}

// A report line split: its word, its first number and the rest after that number.
struct Report {
    std::string_view word;
    long long number = 0;
    std::string_view rest;
};

inline Report ParseReport(std::string_view line) {
    Report report;
    const std::size_t blank = line.find(' ');
    report.word = line.substr(0, blank);
    if (blank == std::string_view::npos) return report;
    std::string_view tail = line.substr(blank + 1);
    const std::size_t next = tail.find(' ');
    const std::string number(tail.substr(0, next));
    report.number = std::strtoll(number.c_str(), nullptr, 10);
    if (next != std::string_view::npos) report.rest = tail.substr(next + 1);
    return report;
}

}  // namespace zar::reaper
