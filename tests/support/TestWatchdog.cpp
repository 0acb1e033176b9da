#include "tests/support/TestWatchdog.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// The sanitizers' symbolizer (names, files and lines from the program's own debugging
// information), present in a sanitizer build only.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* buffer, size_t size)
    __attribute__((weak));

namespace zartest {

namespace {

constexpr int kMaxFrames = 64;
constexpr int kMaxThreads = 1024;

// Where a thread asked for its stack leaves it.
struct ThreadStack {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> asked{false};
    std::atomic<bool> taken{false};
    void* interrupted = nullptr;  // where the thread stood when the signal came
    int depth = 0;
    void* frames[kMaxFrames] = {};
};

// The stacks of the threads asked, in memory shared with the process forked to print them, made
// before any thread is asked (a signal handler may touch it), and whether a thread that left its
// stack waits there for the process's end.
struct StackRoom {
    ThreadStack stacks[kMaxThreads];
    std::atomic<bool> stay{false};
};

StackRoom* g_room = nullptr;
std::mutex g_stacksInUse;
std::atomic<bool> g_started{false};
// When the watchdog speaks (steady clock, ns; 0 while none runs), and the time a test's own wait
// leaves before it.
std::atomic<long long> g_watchdogAtNs{0};
std::atomic<long long> g_waitMarginNs{0};

long long SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

pid_t ThisThread() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

int StackSignal() {
    return SIGRTMIN + 5;
}

void TakeStack(int, siginfo_t*, void* context) {
    const int saved = errno;
    const pid_t self = ThisThread();
    for (ThreadStack& slot : g_room->stacks) {
        if (slot.tid.load(std::memory_order_acquire) != self) continue;
#if defined(__x86_64__)
        slot.interrupted =
            reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
        (void)context;
#endif
        slot.depth = ::backtrace(slot.frames, kMaxFrames);
        slot.taken.store(true, std::memory_order_release);
        break;
    }
    if (g_room->stay.load(std::memory_order_acquire)) {
        // The process ends soon: nothing this thread waited for is let to end early.
        sigset_t none;
        sigfillset(&none);
        for (;;) ::sigsuspend(&none);
    }
    errno = saved;
}

std::vector<pid_t> ThreadsOfTheProcess() {
    std::vector<pid_t> tids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            const long tid = std::strtol(entry->d_name, nullptr, 10);
            if (tid > 0) tids.push_back(static_cast<pid_t>(tid));
        }
        ::closedir(dir);
    }
    // The main thread first: most tests run there.
    std::sort(tids.begin(), tids.end(), [](pid_t a, pid_t b) {
        return (a == ::getpid()) != (b == ::getpid()) ? a == ::getpid() : a < b;
    });
    return tids;
}

std::string ThreadName(pid_t process, pid_t tid) {
    std::ifstream comm("/proc/" + std::to_string(process) + "/task/" + std::to_string(tid) +
                       "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// One frame as text: its function, file and line where the program's debugging information
// gives them, else its function and module as the dynamic linker knows them.
std::string FrameText(void* pc, bool returnAddress) {
    // A return address points after its call; the call's line is the one before.
    void* at = returnAddress ? static_cast<char*>(pc) - 1 : pc;
    char buffer[4096];
    std::string text;
    if (__sanitizer_symbolize_pc) {
        buffer[0] = buffer[1] = '\0';
        __sanitizer_symbolize_pc(at, "in %f %L", buffer, sizeof buffer);
        // Inlined frames come one after another, each ended by a zero.
        for (const char* part = buffer; *part && part < buffer + sizeof buffer;
             part += std::strlen(part) + 1) {
            if (!text.empty()) text += "\n        ";
            text += part;
        }
        if (!text.empty()) return text;
    }
    Dl_info info{};
    if (::dladdr(at, &info) == 0) return "in ?";
    if (info.dli_sname) {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> plain(
            abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
        text = "in " + std::string(status == 0 && plain ? plain.get() : info.dli_sname);
    } else {
        text = "in ?";
    }
    std::snprintf(
        buffer, sizeof buffer, " (%s+0x%lx)", info.dli_fname ? info.dli_fname : "?",
        static_cast<unsigned long>(static_cast<char*>(at) - static_cast<char*>(info.dli_fbase)));
    return text + buffer;
}

void SleepUntil(const timespec& deadline) {
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

timespec SteadyIn(double seconds) {
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    const double whole = std::floor(std::max(seconds, 0.0));
    at.tv_sec += static_cast<time_t>(whole);
    at.tv_nsec += static_cast<long>((std::max(seconds, 0.0) - whole) * 1e9);
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// One request for the stacks of every thread: the threads to ask, listed before any is asked.
struct StackRequest {
    pid_t process = 0;
    pid_t self = 0;  // the thread that asks, and prints
    std::vector<pid_t> tids;
    struct sigaction before {};
};

// Sets up the request: the room for the stacks (once), the handler, the threads to ask. The
// caller holds g_stacksInUse.
StackRequest PrepareStackRequest(bool stay) {
    if (!g_room) {
        void* shared = ::mmap(nullptr, sizeof(StackRoom), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        g_room = shared == MAP_FAILED ? new StackRoom : new (shared) StackRoom;
    }
    g_room->stay.store(stay, std::memory_order_release);
    // The unwinder is loaded now, not inside the first signal handler that needs it.
    void* warm[2];
    ::backtrace(warm, 2);
    StackRequest request;
    struct sigaction ask {};
    ask.sa_sigaction = TakeStack;
    ask.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ask.sa_mask);
    ::sigaction(StackSignal(), &ask, &request.before);
    request.process = ::getpid();
    request.self = ThisThread();
    request.tids = ThreadsOfTheProcess();
    request.tids.resize(std::min<size_t>(request.tids.size(), kMaxThreads));
    for (size_t i = 0; i < request.tids.size(); ++i) {
        ThreadStack& slot = g_room->stacks[i];
        slot.asked.store(false, std::memory_order_relaxed);
        slot.taken.store(false, std::memory_order_relaxed);
        slot.depth = 0;
        slot.interrupted = nullptr;
        slot.tid.store(request.tids[i], std::memory_order_release);
    }
    return request;
}

// Asks every thread but the caller for its stack and waits until each has left it: a thread
// answers at once unless it blocks the signal; a few seconds are plenty. Allocates nothing.
void AskEveryThread(StackRequest& request) {
    for (size_t i = 0; i < request.tids.size(); ++i) {
        if (request.tids[i] == request.self) continue;
        g_room->stacks[i].asked.store(
            ::syscall(SYS_tgkill, request.process, request.tids[i], StackSignal()) == 0,
            std::memory_order_release);
    }
    for (int wait = 0; wait < 300; ++wait) {
        bool all = true;
        for (size_t i = 0; i < request.tids.size(); ++i)
            all = all && (!g_room->stacks[i].asked.load(std::memory_order_acquire) ||
                          g_room->stacks[i].taken.load(std::memory_order_acquire));
        if (all) break;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// The stacks as text, handed to `put` a line at a time, as each is made: a printer cut short
// has printed what it had.
void PutStacks(const StackRequest& request, const std::function<void(const std::string&)>& put) {
    for (size_t i = 0; i < request.tids.size(); ++i) {
        const pid_t tid = request.tids[i];
        ThreadStack& slot = g_room->stacks[i];
        std::string head =
            "Thread " + std::to_string(tid) + " \"" + ThreadName(request.process, tid) + "\"";
        if (tid == request.process) head += " (the main thread)";
        if (tid == request.self) {
            put(head + ": the thread that prints this\n");
            continue;
        }
        if (!slot.asked.load(std::memory_order_acquire) ||
            !slot.taken.load(std::memory_order_acquire)) {
            put(head + ": gave no stack (it ended, or blocks the signal that asks for it)\n");
            continue;
        }
        put(head + ":\n");
        // The frames of the handler and of the signal's return come first: the stack starts
        // where the thread was interrupted.
        int first = 0;
        for (int f = 0; f < slot.depth; ++f) {
            if (slot.frames[f] == slot.interrupted) {
                first = f;
                break;
            }
        }
        for (int f = first; f < slot.depth; ++f) {
            put("    #" + std::to_string(f - first) + " " +
                FrameText(slot.frames[f], f != first || slot.interrupted == nullptr) + "\n");
        }
    }
}

void ForgetStackRequest(const StackRequest& request) {
    for (size_t i = 0; i < request.tids.size(); ++i)
        g_room->stacks[i].tid.store(0, std::memory_order_release);
    ::sigaction(StackSignal(), &request.before, nullptr);
}

// The watchdog's end: every other thread leaves its stack and stays where it stood; a process
// forked before any was asked (so that it holds none of their locks) makes the stacks into text
// and prints them; then the program ends.
[[noreturn]] void PrintEveryStackAndEnd(const std::string& name) {
    g_stacksInUse.lock();
    StackRequest request = PrepareStackRequest(true);
    int go[2] = {-1, -1};
    const pid_t printer = ::pipe2(go, O_CLOEXEC) == 0 ? ::fork() : -1;
    if (printer == 0) {
        ::close(go[1]);
        char c = 0;
        while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
        }
        PutStacks(request, [](const std::string& line) { WriteAll(STDERR_FILENO, line); });
        ::_exit(0);
    }
    AskEveryThread(request);
    if (printer > 0) {
        ::close(go[0]);
        WriteAll(go[1], "g");
        ::close(go[1]);
        while (::waitpid(printer, nullptr, 0) < 0 && errno == EINTR) {
        }
    } else {
        // No process to print them: printed from here, where a lock a stopped thread holds
        // could stop it (the keeper's own end of the run follows then).
        PutStacks(request, [](const std::string& line) { WriteAll(STDERR_FILENO, line); });
    }
    WriteAll(STDERR_FILENO, "==== " + name + " ends here: it failed at its time limit ====\n");
    std::_Exit(kWatchdogExitCode);
}

// The processes whose parent is this process (it holds each until it reaps it), with their names.
std::vector<std::pair<pid_t, std::string>> ChildrenOfThisProcess() {
    std::vector<std::pair<pid_t, std::string>> children;
    const pid_t self = ::getpid();
    DIR* dir = ::opendir("/proc");
    if (!dir) return children;
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const char* after = line.c_str() + close + 1;
        char state = 0;
        long parent = 0;
        if (std::sscanf(after, " %c %ld", &state, &parent) != 2 || parent != self) continue;
        children.emplace_back(static_cast<pid_t>(pid), line.substr(open + 1, close - open - 1));
    }
    ::closedir(dir);
    return children;
}

// Kills every process this keeper holds, and every one that comes to it as their parents end,
// reaping each, until none is left; `run` (its own child) is reaped with the rest, its status
// kept. The others' names, for the message.
std::vector<std::string> EndEveryProcess(pid_t run, int* runStatus, bool* runReaped) {
    std::vector<std::string> ended;
    std::set<pid_t> killed;
    for (;;) {
        for (const auto& [pid, name] : ChildrenOfThisProcess()) {
            // A child is held until this process reaps it: its id names no other process.
            if (pid != run && killed.insert(pid).second)
                ended.push_back(name + " (" + std::to_string(pid) + ")");
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        const pid_t gone = ::waitpid(-1, &status, 0);
        if (gone < 0 && errno == EINTR) continue;
        if (gone < 0) break;
        killed.erase(gone);
        if (gone == run) {
            *runStatus = status;
            *runReaped = true;
        }
    }
    return ended;
}

// The keeper's part: see KeepEveryProcessOfTheRun.
[[noreturn]] void KeepTheRun(const std::string& name, pid_t run, int limitSeconds,
                             const sigset_t& handled) {
    // Most of the watchdog's lead is left to it, to print every stack; what is left of the limit
    // is the keeper's, to end the run before the test command would.
    const timespec deadline = SteadyIn(limitSeconds - WatchdogLeadSeconds(limitSeconds) / 10);
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        double left = static_cast<double>(deadline.tv_sec - now.tv_sec) +
                      static_cast<double>(deadline.tv_nsec - now.tv_nsec) / 1e9;
        if (limitSeconds > 0 && left <= 0) break;
        const timespec wait{static_cast<time_t>(left),
                            static_cast<long>((left - std::floor(left)) * 1e9)};
        siginfo_t info{};
        const int signal = limitSeconds > 0 ? ::sigtimedwait(&handled, &info, &wait)
                                            : ::sigwaitinfo(&handled, &info);
        if (signal == SIGCHLD) {
            // Every process of the run whose parent ended is this keeper's, reaped as it ends.
            int one = 0;
            for (pid_t gone; (gone = ::waitpid(-1, &one, WNOHANG)) > 0;) {
                if (gone == run) {
                    status = one;
                    reaped = true;
                }
            }
        } else if (signal > 0) {
            ::kill(run, signal);  // not yet reaped: the id is the run's
        }
    }
    const bool limitReached = !reaped;
    if (limitReached) {
        std::fprintf(stderr,
                     "\n==== %s: it has not ended at its time limit of %d s; it is killed with "
                     "every process it started ====\n",
                     name.c_str(), limitSeconds);
        ::kill(run, SIGKILL);
    }
    const std::vector<std::string> left = EndEveryProcess(run, &status, &reaped);
    if (!left.empty()) {
        std::string names;
        for (const std::string& one : left) names += (names.empty() ? "" : ", ") + one;
        std::fprintf(stderr,
                     "==== %s: %zu process%s it started still ran when it ended: %s; "
                     "ended ====\n",
                     name.c_str(), left.size(), left.size() == 1 ? "" : "es", names.c_str());
    }
    std::fflush(stderr);
    if (limitReached) ::_exit(kWatchdogExitCode);
    if (WIFSIGNALED(status)) {
        // Ends as the run ended, for the test command to tell.
        const int signal = WTERMSIG(status);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(signal, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : kWatchdogExitCode);
}

}  // namespace

int TestTimeLimitSeconds() {
    const char* text = std::getenv("ZAR_TEST_TIME_LIMIT");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return static_cast<int>(std::clamp(seconds, 0L, 1L << 24));
}

double WatchdogLeadSeconds(int limitSeconds) {
    return std::min(30.0, std::max(limitSeconds / 10.0, std::min(5.0, limitSeconds / 2.0)));
}

bool StacksNameTheProgramsFunctions() {
    return __sanitizer_symbolize_pc != nullptr;
}

std::string EveryThreadsStack() {
    const std::lock_guard<std::mutex> one(g_stacksInUse);
    StackRequest request = PrepareStackRequest(false);
    AskEveryThread(request);
    std::string text;
    PutStacks(request, [&text](const std::string& line) { text += line; });
    ForgetStackRequest(request);
    return text;
}

void KeepEveryProcessOfTheRun(const std::string& name, int limitSeconds) {
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&handled, signal);
    sigset_t before;
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "%s: the processes it starts are not kept (%s)\n", name.c_str(),
                     std::strerror(errno));
        return;
    }
    ::sigprocmask(SIG_BLOCK, &handled, &before);
    const pid_t keeper = ::getpid();
    std::fflush(nullptr);
    const pid_t run = ::fork();
    if (run < 0) {
        std::fprintf(stderr, "%s: the processes it starts are not kept (%s)\n", name.c_str(),
                     std::strerror(errno));
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    if (run == 0) {
        // The run ends with its keeper, however the keeper ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != keeper) ::_exit(kWatchdogExitCode);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    KeepTheRun(name, run, limitSeconds, handled);
}

int WaitWithinTheTimeLimit(int milliseconds) {
    const long long at = g_watchdogAtNs.load();
    if (at == 0) return milliseconds;
    const long long left = (at - g_waitMarginNs.load() - SteadyNs()) / 1000000;
    return static_cast<int>(std::clamp<long long>(left, 0, milliseconds));
}

void StartWatchdog(const std::string& name, double afterSeconds,
                   std::function<std::string()> describe) {
    if (g_started.exchange(true)) return;
    const timespec deadline = SteadyIn(afterSeconds);
    g_waitMarginNs = static_cast<long long>(WatchdogLeadSeconds(TestTimeLimitSeconds()) * 1e9);
    g_watchdogAtNs = SteadyNs() + static_cast<long long>(std::max(afterSeconds, 0.0) * 1e9);
    // The symbolizer reads the program's debugging information when first asked, which takes
    // seconds on a busy machine: a program still running a lead before the watchdog speaks has
    // that done then, so that the stacks are printed in the time the watchdog has.
    const double lead = WatchdogLeadSeconds(TestTimeLimitSeconds());
    const timespec warm = SteadyIn(afterSeconds - lead);
    std::thread([name, warm, deadline, describe = std::move(describe)] {
        SleepUntil(warm);
        (void)FrameText(reinterpret_cast<void*>(&SleepUntil), false);
        SleepUntil(deadline);
        std::fprintf(stderr, "\n==== %s: the time limit is near, and it has not ended ====\n%s\n",
                     name.c_str(), describe ? describe().c_str() : "");
        std::fflush(stderr);
        PrintEveryStackAndEnd(name);
    }).detach();
}

}  // namespace zartest
