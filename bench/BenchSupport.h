#pragma once
// Small helpers that the benchmark programs share: process memory, wall-clock and processor
// seconds, the number an outside program prints (the anchors grep and wc) and the counters that
// compare our work with its anchor.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

extern char** environ;

namespace zarbench {

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long ProcessStatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

// A folder kept between runs: $variable, else ~/.cache/name (or under $XDG_CACHE_HOME).
inline QString CacheFolder(const char* variable, const char* name) {
    const QString folder = qEnvironmentVariable(variable);
    if (!folder.isEmpty()) return folder;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QLatin1Char('/') + QLatin1String(name);
}

// The folder where generated benchmark data is kept between runs: $ZAR_BENCH_DATA, else
// ~/.cache/zar-bench (or under $XDG_CACHE_HOME).
inline QString BenchDataFolder() {
    return CacheFolder("ZAR_BENCH_DATA", "zar-bench");
}

// The folder of the real runs and database (scripts/fetch-real-data.sh): $ZAR_REAL_DATA, else
// ~/.cache/zar-real-data (or under $XDG_CACHE_HOME).
inline QString RealDataFolder() {
    return CacheFolder("ZAR_REAL_DATA", "zar-real-data");
}

// A file of that folder; empty when it is not there.
inline QString RealDataFile(const char* name) {
    const QString path = RealDataFolder() + QLatin1Char('/') + QLatin1String(name);
    return QFileInfo(path).isFile() ? path : QString();
}

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs a shell command and reads the number at the start of its first line; -1 when it cannot
// be run.
inline long CommandNumber(const QByteArray& command) {
    FILE* pipe = popen(command.constData(), "r");
    if (!pipe) return -1;
    char buffer[256] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    pclose(pipe);
    return read ? std::atol(buffer) : -1;
}

// The load average of the last minute, printed beside every ratio: a ratio measured on a busy
// machine says so.
inline double LoadAverage() {
    double load = -1.0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
        std::fclose(f);
    }
    return load;
}

// This program's own path, so that it can run a piece of its work as a whole process of its own.
inline std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Starts a program (no shell between) with the file actions given; -1 when it cannot be.
inline pid_t SpawnProgram(const std::vector<std::string>& args,
                          posix_spawn_file_actions_t& actions) {
    if (args.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Processes events until done() holds, sleeping between them (a timer wakes the loop every
// 5 ms to ask again); false after `seconds`.
template <typename Done>
bool ProcessEventsUntil(Done done, double seconds = 600.0) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000.0));
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits for a started program; its exit status, or -1 when it did not end normally.
inline int WaitForProgram(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program (no shell between) and reads its whole output into text; its exit status, or
// -1 when it cannot be run or did not end normally.
inline int SpawnOutput(const std::vector<std::string>& args, std::string& text) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const pid_t pid = SpawnProgram(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[4096];
    for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    return pid > 0 ? WaitForProgram(pid) : -1;
}

// Runs a program (no shell between) and reads the number at the start of its output; -1 when
// it cannot be run or fails. Ours and its anchor both go through here when a ratio compares
// whole processes, so that both pay the same for starting.
// With lastLine, the number at the start of its last line (wc's total over many files).
inline long SpawnNumber(const std::vector<std::string>& args, bool lastLine = false) {
    std::string text;
    const int status = SpawnOutput(args, text);
    if (status < 0 || status > 1) return -1;  // grep -c says 1 for none
    if (lastLine) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t start = text.rfind('\n');
        if (start != std::string::npos) text.erase(0, start + 1);
    }
    return std::atol(text.c_str());
}

// Runs a program (no shell between) with its output thrown away and waits for it; true when it
// ended with status 0.
inline bool SpawnQuietly(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = SpawnProgram(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid > 0 && WaitForProgram(pid) == 0;
}

// Whether a program of that name is on the path.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The argument that makes a benchmark program do one piece of work as a child and print its
// number: "<program> --child NAME ARGS...".
constexpr const char* kChildFlag = "--child";

// Processor seconds (user and system) of this process, all its threads, and of its children
// that have ended and been waited for.
inline double CpuSeconds() {
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

// The wall-clock and processor seconds a piece of work took.
struct Spent {
    double wall = 0.0;
    double cpu = 0.0;
    Spent& operator+=(const Spent& other) {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

template <typename Work>
Spent Measure(Work&& work) {
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return {Seconds(std::chrono::steady_clock::now() - t0), CpuSeconds() - cpu0};
}

// Seconds of our work and of its anchor, each summed over the iterations, and each turn's.
struct Interleaved {
    double ours = 0.0;
    double anchor = 0.0;
    double oursCpu = 0.0;
    double anchorCpu = 0.0;
    std::vector<Spent> oursTurns;
    std::vector<Spent> anchorTurns;
    void addOurs(const Spent& spent) {
        ours += spent.wall;
        oursCpu += spent.cpu;
        oursTurns.push_back(spent);
    }
    void addAnchor(const Spent& spent) {
        anchor += spent.wall;
        anchorCpu += spent.cpu;
        anchorTurns.push_back(spent);
    }
    // The ratio of ours to the anchor in each pair of turns, of wall-clock or processor time.
    std::vector<double> pairRatios(bool cpu = false) const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(oursTurns.size(), anchorTurns.size()); ++i) {
            const double a = cpu ? anchorTurns[i].cpu : anchorTurns[i].wall;
            if (a > 0.0) ratios.push_back((cpu ? oursTurns[i].cpu : oursTurns[i].wall) / a);
        }
        return ratios;
    }
};

// The counters of a comparison: both times in ms, wall and processor ("ours_ms",
// "ours_cpu_ms", "<anchor>_ms", "<anchor>_cpu_ms"), their ratios of the sums "vs_<anchor>" and
// "vs_<anchor>_cpu", the range of the pairs' ratios of wall-clock time ("vs_<anchor>_min",
// "vs_<anchor>_max") and the load average, which a ratio measured on a busy machine must be
// read with.
inline void ReportInterleaved(benchmark::State& state, const std::string& anchorName,
                              const Interleaved& total) {
    const double n = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["ours_ms"] = 1e3 * total.ours / n;
    state.counters["ours_cpu_ms"] = 1e3 * total.oursCpu / n;
    state.counters[anchorName + "_ms"] = 1e3 * total.anchor / n;
    state.counters[anchorName + "_cpu_ms"] = 1e3 * total.anchorCpu / n;
    state.counters["vs_" + anchorName] = total.anchor > 0.0 ? total.ours / total.anchor : 0.0;
    state.counters["vs_" + anchorName + "_cpu"] =
        total.anchorCpu > 0.0 ? total.oursCpu / total.anchorCpu : 0.0;
    const std::vector<double> ratios = total.pairRatios();
    if (!ratios.empty()) {
        const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
        state.counters["vs_" + anchorName + "_min"] = *least;
        state.counters["vs_" + anchorName + "_max"] = *most;
    }
    state.counters["load"] = LoadAverage();
}

// The counters of a benchmark without an anchor: its processor time per iteration and the load.
inline void ReportCpu(benchmark::State& state, double cpuSeconds) {
    const double n = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["cpu_ms"] = 1e3 * cpuSeconds / n;
    state.counters["load"] = LoadAverage();
}

// The processor time of a benchmark without an anchor, reported (with the load) when it goes
// out of scope: made just before the benchmark's loop.
class CpuOfBenchmark {
  public:
    explicit CpuOfBenchmark(benchmark::State& state) : state_(state), start_(CpuSeconds()) {}
    ~CpuOfBenchmark() { ReportCpu(state_, CpuSeconds() - start_); }
    CpuOfBenchmark(const CpuOfBenchmark&) = delete;
    CpuOfBenchmark& operator=(const CpuOfBenchmark&) = delete;

  private:
    benchmark::State& state_;
    double start_;
};

// The sizes of a step timed against its anchor at 10,000 and 100,000 (rows, files or scans), five
// iterations each, timed by the benchmark itself (UseManualTime) in milliseconds:
// BENCHMARK(BM_Name)->Apply(zarbench::AtTenAndHundredThousand).
inline void AtTenAndHundredThousand(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}

// Runs the benchmarks the command line names, in the application the caller made for them; 1,
// with the argument named, for an argument the benchmark library does not know.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Stands for no set-up before a side's turn.
struct NoPreparation {
    void operator()(bool) const {}
};

// Runs our work and the anchor in turn in every iteration (which goes first alternates, so
// that both see the same load and the same caches); the iteration's time is ours (use
// UseManualTime). Each side may start from a state that `prepare` sets up, outside the
// timings, before its turn: prepare(true) before ours, prepare(false) before the anchor. After
// both have had their turn, `compare` (outside both timings) checks that they agree. Ends with
// the counters of ReportInterleaved.
template <typename Prepare, typename Ours, typename Anchor, typename Compare>
Interleaved RunInterleavedFrom(benchmark::State& state, const char* anchorName, Prepare prepare,
                               Ours ours, Anchor anchor, Compare compare) {
    Interleaved total;
    bool anchorFirst = false;
    for (auto _ : state) {
        Spent oursNow;
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursTurn = (turn == 0) != anchorFirst;
            if constexpr (!std::is_same_v<Prepare, NoPreparation>) {
                state.PauseTiming();
                prepare(oursTurn);
                state.ResumeTiming();
            }
            if (oursTurn)
                oursNow = Measure(ours);
            else
                total.addAnchor(Measure(anchor));
        }
        anchorFirst = !anchorFirst;
        total.addOurs(oursNow);
        state.SetIterationTime(oursNow.wall);
        compare();
    }
    ReportInterleaved(state, anchorName, total);
    return total;
}

// The same where both sides start as they are.
template <typename Ours, typename Anchor, typename Compare>
Interleaved RunInterleaved(benchmark::State& state, const char* anchorName, Ours ours,
                           Anchor anchor, Compare compare) {
    return RunInterleavedFrom(state, anchorName, NoPreparation{}, ours, anchor, compare);
}

template <typename Ours, typename Anchor>
Interleaved RunInterleaved(benchmark::State& state, const char* anchorName, Ours ours,
                           Anchor anchor) {
    return RunInterleaved(state, anchorName, ours, anchor, [] {});
}

// The longest time the window's event loop could not run while it lives: a timer asks every
// 5 ms, and the longest wait between two of its turns (or since the last, when asked) is the
// longest the window was held.
//
// With $ZAR_BENCH_STALL_TIMES set, each hold of 100 ms or more is printed on stderr as
// "stall START END" in seconds of the monotonic clock, the clock `perf record -k CLOCK_MONOTONIC`
// stamps its samples with: `perf script --time START,END` then shows what the window did.
class StallWatch {
  public:
    StallWatch() {
        since_.start();
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const double gap = since_.nsecsElapsed() / 1e6;
            if (gap >= kStallShownMs && showStalls_) ShowStall(gap);
            longest_ = std::max(longest_, gap);
            since_.restart();
        });
        ticks_.start(5);
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;
    // In milliseconds.
    double Longest() const { return std::max(longest_, since_.nsecsElapsed() / 1e6); }

  private:
    static constexpr double kStallShownMs = 100.0;
    static void ShowStall(double gapMs) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double end =
            static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
        std::fprintf(stderr, "stall %.6f %.6f\n", end - gapMs / 1e3, end);
    }
    QElapsedTimer since_;
    QTimer ticks_;
    double longest_ = 0.0;
    bool showStalls_ = qEnvironmentVariableIsSet("ZAR_BENCH_STALL_TIMES");
};

// Runs work and adds its processor seconds to `sum`.
template <typename Work>
void AddCpuSeconds(double& sum, Work&& work) {
    const double before = CpuSeconds();
    work();
    sum += CpuSeconds() - before;
}

}  // namespace zarbench
