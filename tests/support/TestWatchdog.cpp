#include "tests/support/TestWatchdog.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sanitizers' symbolizer (names, files and lines from the program's own debugging
// information), present in a sanitizer build only.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* buffer, size_t size)
    __attribute__((weak));

namespace zartest {

namespace {

constexpr int kMaxFrames = 64;
constexpr int kMaxThreads = 1024;

// Where a thread asked for its stack leaves it. Static storage: a signal handler may touch it.
struct ThreadStack {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> taken{false};
    void* interrupted = nullptr;  // where the thread stood when the signal came
    int depth = 0;
    void* frames[kMaxFrames] = {};
};

ThreadStack g_stacks[kMaxThreads];
std::mutex g_stacksInUse;
std::atomic<bool> g_started{false};

pid_t ThisThread() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

int StackSignal() {
    return SIGRTMIN + 5;
}

void TakeStack(int, siginfo_t*, void* context) {
    const int saved = errno;
    const pid_t self = ThisThread();
    for (ThreadStack& slot : g_stacks) {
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

std::string ThreadName(pid_t tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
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

}  // namespace

int TestTimeLimitSeconds() {
    const char* text = std::getenv("ZAR_TEST_TIME_LIMIT");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return static_cast<int>(std::clamp(seconds, 0L, 1L << 24));
}

double WatchdogLeadSeconds(int limitSeconds) {
    return std::min(30.0, limitSeconds / 10.0);
}

bool StacksNameTheProgramsFunctions() {
    return __sanitizer_symbolize_pc != nullptr;
}

std::string EveryThreadsStack() {
    const std::lock_guard<std::mutex> one(g_stacksInUse);
    // The unwinder is loaded now, not inside the first signal handler that needs it.
    void* warm[2];
    ::backtrace(warm, 2);
    struct sigaction ask {};
    ask.sa_sigaction = TakeStack;
    ask.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ask.sa_mask);
    struct sigaction before {};
    ::sigaction(StackSignal(), &ask, &before);

    const pid_t self = ThisThread();
    std::vector<pid_t> tids = ThreadsOfTheProcess();
    tids.resize(std::min<size_t>(tids.size(), kMaxThreads));
    for (size_t i = 0; i < tids.size(); ++i) {
        g_stacks[i].taken.store(false, std::memory_order_relaxed);
        g_stacks[i].depth = 0;
        g_stacks[i].interrupted = nullptr;
        g_stacks[i].tid.store(tids[i], std::memory_order_release);
    }
    std::vector<bool> asked(tids.size(), false);
    for (size_t i = 0; i < tids.size(); ++i) {
        if (tids[i] == self) continue;
        asked[i] = ::syscall(SYS_tgkill, ::getpid(), tids[i], StackSignal()) == 0;
    }
    // A thread answers at once unless it blocks the signal; a few seconds are plenty.
    for (int wait = 0; wait < 300; ++wait) {
        bool all = true;
        for (size_t i = 0; i < tids.size(); ++i)
            all = all && (!asked[i] || g_stacks[i].taken.load(std::memory_order_acquire));
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string text;
    for (size_t i = 0; i < tids.size(); ++i) {
        ThreadStack& slot = g_stacks[i];
        text += "Thread " + std::to_string(tids[i]) + " \"" + ThreadName(tids[i]) + "\"";
        if (tids[i] == ::getpid()) text += " (the main thread)";
        if (tids[i] == self) {
            text += ": the thread that prints this\n";
            continue;
        }
        if (!asked[i] || !slot.taken.load(std::memory_order_acquire)) {
            text += ": gave no stack (it ended, or blocks the signal that asks for it)\n";
            continue;
        }
        text += ":\n";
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
            text += "    #" + std::to_string(f - first) + " " +
                    FrameText(slot.frames[f], f != first || slot.interrupted == nullptr) + "\n";
        }
    }
    for (size_t i = 0; i < tids.size(); ++i) g_stacks[i].tid.store(0, std::memory_order_release);
    ::sigaction(StackSignal(), &before, nullptr);
    return text;
}

void StartWatchdog(const std::string& name, double afterSeconds,
                   std::function<std::string()> describe) {
    if (g_started.exchange(true)) return;
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    const double whole = std::floor(std::max(afterSeconds, 0.0));
    deadline.tv_sec += static_cast<time_t>(whole);
    deadline.tv_nsec += static_cast<long>((std::max(afterSeconds, 0.0) - whole) * 1e9);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    std::thread([name, deadline, describe = std::move(describe)] {
        SleepUntil(deadline);
        std::fprintf(stderr, "\n==== %s: the time limit is near, and it has not ended ====\n%s\n",
                     name.c_str(), describe ? describe().c_str() : "");
        std::fflush(stderr);
        const std::string stacks = EveryThreadsStack();
        std::fprintf(stderr, "%s==== %s ends here: it failed at its time limit ====\n",
                     stacks.c_str(), name.c_str());
        std::fflush(stderr);
        std::_Exit(kWatchdogExitCode);
    }).detach();
}

}  // namespace zartest
