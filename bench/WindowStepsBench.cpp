// A lab's session with the window's own clock: the program as its entry puts it together (the
// real main frame, its views, panes and Info Bar, on the offscreen display) is walked through
// what a user does with a large run and its search, and every step is timed beside the longest
// time the window's event loop could not run meanwhile (StallWatch: a timer asks every 5 ms):
//
//   open      File > Open of the run, until its traces are in the document
//   load      File > Open TurboSORVEX Results of the run's search, until both tables show it
//   filter    Display Options: XCorr >= 3.0, then none again (unfilter)
//   sort      a click on the Sequence title, then on the Reference title
//   export    Export > Excel of the summary, until the workbook is written
//   print     Ctrl+P on the summary, until the print dialog shows
//   new       File > New, until the window answers again
//
// at 10,000, 100,000 and 200,000 spectra (BSA2's spectra repeated, BenchRuns.h) with the
// program's search of BSA2 repeated as their results (ResultsFolders.h: 6,864, 68,640 and
// 137,280 hits with real scores, in a folder of twice as many files with the .dta files).
//
// Each size runs in a child process of its own, which walks the steps three times
// ($ZAR_BENCH_WALKS) after a walk of a small run (BSA2 itself with its search) that warms the
// program up. Per step: "<step>_ms", the median time until the step is done; "<step>_held_ms",
// the longest the window was held in any walk, counted until the window has been idle for a
// while after the step (work a step leaves queued counts); "<step>_cpu_ms", the window thread's
// processor time in the step (median); and, as the step's anchor, "<step>_idle_held_ms": the
// longest the same loop was held while the program did nothing, right after the step, for as
// long as the step took (at most a second) — what the machine's load alone costs the loop.
// "new_MiB" is the resident memory after the last File > New, once the memory it freed is given
// back, and "small_new_MiB" the same after the small run's open and New, in the same process;
// "memory_ratio" their ratio. Every size prints the load average.
//
// Needs the real data (scripts/fetch-real-data.sh) and comet-ms for the search of BSA2.

#include "bench/BenchRuns.h"
#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"

#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/program/WireProgram.h"
#include "document/ResultsDisplayOptions.h"
#include "document/SorvexResults.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/MessageBox.h"
#include "platform/gui/Shell.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/RegisterResultViews.h"
#include "resultviews/views/SummaryView.h"
#include "tests/resultviews/views/panes/ResultPanes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPrintDialog>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using zarbench::ProcessEventsUntil;

// ---- the program ----

// The window thread's processor seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Processes events for a while.
void ProcessEventsFor(double seconds) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000.0));
    ProcessEventsUntil([&deadline] { return deadline.hasExpired(); }, seconds + 1.0);
}

// The program as its entry puts it together, with settings of its own.
class Program {
  public:
    Program() {
        qputenv("ZAR_CONFIG_DIR", settings_.path().toLocal8Bit());
        // The program tells its troubles in message boxes: here they are printed, all but the
        // export's own report.
        zar::SetMessageBoxHandler([](const zar::MessageBoxRequest& r) {
            if (!r.text.startsWith(QStringLiteral("The table was exported")))
                std::fprintf(stderr, "%s\n", qPrintable(r.text.simplified()));
            return zar::DefaultAnswer(r.style);
        });
        // A workbook exported is not opened in a spreadsheet program.
        zar::SetShellOpener([](const QUrl&, const QString&) { return true; });
        ok_ = zar::WireProgram(app_, {}) == zar::StartOutcome::Shown;
        if (!ok_) return;
        frame_ = app_.GetMainFrame();
        frame_->resize(1600, 1000);
        frame_->show();
        QCoreApplication::processEvents();
    }

    bool ok() const { return ok_; }
    zar::CMainFrame& frame() const { return *frame_; }
    zar::CZarDoc& doc() const { return *app_.GetDocument(); }
    zar::CSorvexResults& set() const { return *doc().GetSorvexResults(); }
    zar::CSummaryView* summary() const { return zartest::SummaryPane(*frame_); }
    zar::CConsensusView* consensus() const { return zartest::ConsensusPane(*frame_); }

  private:
    QTemporaryDir settings_;
    zar::CZarApp app_;
    zar::CMainFrame* frame_ = nullptr;
    bool ok_ = false;
};

// ---- the steps ----

struct StepResult {
    double ms = 0.0;
    double heldMs = 0.0;
    double cpuMs = 0.0;
    double idleHeldMs = 0.0;
    bool done = false;
};

// How long the window is watched after a step is done, for work the step left queued.
constexpr double kSettleSeconds = 0.3;

// Runs an action from the window's event loop (as a click would) and waits until it has
// returned and done() holds; then watches the idle loop for as long (at most a second).
StepResult RunStep(const char* name, const std::function<void()>& action,
                   const std::function<bool()>& done) {
    StepResult r;
    bool returned = false;
    zarbench::StallWatch watch;
    const double cpu0 = ThreadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] {
        action();
        returned = true;
    });
    r.done = ProcessEventsUntil([&] { return returned && done(); });
    if (!r.done) std::fprintf(stderr, "the step \"%s\" did not end\n", name);
    r.ms = clock.nsecsElapsed() / 1e6;
    r.cpuMs = 1e3 * (ThreadCpuSeconds() - cpu0);
    ProcessEventsFor(kSettleSeconds);
    r.heldMs = watch.Longest();
    zarbench::StallWatch idle;
    ProcessEventsFor(std::min(r.ms, 1000.0) / 1e3);
    r.idleHeldMs = idle.Longest();
    return r;
}

bool ShowsHits(const Program& p, int hits) {
    return !p.frame().IsLoadingResults() && p.summary() && p.consensus() &&
           p.set().GetHitCount() == hits && p.summary()->RowMapLength() > 0 &&
           p.consensus()->RowEntryCount() > 0;
}

// What OK on the Display Options sheet does: filterMode 2 with an XCorr threshold, or none.
void ChooseXcorrFilter(Program& p, bool filtered, double threshold) {
    zar::CZarDoc& doc = p.doc();
    zar::ResultsDisplayOptions o = doc.SummaryOptions();
    o.filterMode = filtered ? 2 : 0;
    o.thresholdKind = 1;
    o.singleThreshold = threshold;
    p.set().SortHits(o.sortKey);
    doc.SummaryOptions() = o;
    doc.UpdateAllViews(nullptr, zar::kHintSummaryFiltered);
}

// Rows the summary keeps under XCorr >= threshold: the hits of that score.
int HitsReaching(const Program& p, double threshold) {
    int kept = 0;
    for (int i = 0; i < p.set().GetHitCount(); ++i)
        if (p.set().GetHit(i)->correlation >= threshold) ++kept;
    return kept;
}

// The steps of one walk: run, results, filter, sort, export, print, New.
using Walk = std::map<std::string, StepResult>;

// Whether a step is walked: all of them, or those $ZAR_BENCH_STEPS names ("load,filter"; for
// looking at one step in a profiler). File > New always ends a walk.
bool Walked(const char* step) {
    const QByteArray steps = qgetenv("ZAR_BENCH_STEPS");
    return steps.isEmpty() || steps.split(',').contains(QByteArray(step));
}

Walk WalkOnce(Program& p, const QString& run, const QString& results, int hits) {
    Walk walk;
    if (Walked("open"))
        walk["open"] = RunStep(
            "open", [&] { p.frame().OpenRun(run); },
            [&] {
                const zar::CVXResults* r = p.doc().GetCurrentResults();
                return p.doc().GetRawFilePath() == run && r && !r->userResults.empty() &&
                       !r->userResults[0].chro.points.empty();
            });
    walk["load"] = RunStep(
        "load", [&] { zar::OpenSorvexResults(p.frame(), results); },
        [&] { return ShowsHits(p, hits); });
    const int kept = HitsReaching(p, 3.0);
    if (Walked("filter")) {
        walk["filter"] = RunStep(
            "filter", [&] { ChooseXcorrFilter(p, true, 3.0); },
            [&] { return p.summary() && p.summary()->RowMapLength() == kept; });
        walk["unfilter"] = RunStep(
            "unfilter", [&] { ChooseXcorrFilter(p, false, 3.0); },
            [&] { return p.summary() && p.summary()->RowMapLength() == hits; });
    }
    if (Walked("sort")) {
        walk["sort_sequence"] = RunStep(
            "sort_sequence", [&] { p.summary()->SortByColumn(4); }, [] { return true; });
        walk["sort_reference"] = RunStep(
            "sort_reference", [&] { p.summary()->SortByColumn(5); }, [] { return true; });
    }
    if (Walked("export")) {
        int exported = -1;
        walk["export"] = RunStep(
            "export",
            [&] {
                QString out;
                exported = p.summary()->OnExportExcel(&out);
                QFile::remove(out);
            },
            [] { return true; });
        if (exported != zar::kExcelExportDone) {
            std::fprintf(stderr, "the export ended with status %d\n", exported);
            walk["export"].done = false;
        }
    }
    if (Walked("print")) {
        // Ctrl+P with the summary active: the dialog, once shown, is dismissed.
        bool dialogShown = false;
        QTimer dismiss;
        dismiss.setInterval(1);
        QObject::connect(&dismiss, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                dialogShown = true;
                dialog->reject();
            }
        });
        dismiss.start();
        p.frame().ActivateViewOf(p.summary()->Grid());
        walk["print"] = RunStep(
            "print", [&] { p.frame().RunCommand(zar::ID_FILE_PRINT); },
            [&] { return dialogShown; });
    }
    walk["new"] = RunStep(
        "new", [&] { p.frame().RunCommand(zar::ID_FILE_NEW); },
        [&] { return p.set().GetHitCount() == 0; });
    return walk;
}

// Resident memory once the memory the program freed has gone back to the system.
double ResidentMiBAfterNew() {
    ProcessEventsUntil([] { return !zar::IsGivingFreedMemoryBack(); }, 120.0);
    ProcessEventsFor(0.5);
    ProcessEventsUntil([] { return !zar::IsGivingFreedMemoryBack(); }, 120.0);
    return zarbench::ProcessStatusKiB("VmRSS") / 1024.0;
}

const char* const kSteps[] = {"open",           "load",   "filter", "unfilter", "sort_sequence",
                              "sort_reference", "export", "print",  "new"};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The allocator's own account of its arenas and the mappings that hold the most resident pages:
// files by name, the heap, and each anonymous mapping (an arena's heap, a large block) by its
// address range; on stderr.
void PrintMemoryAccount(const char* when) {
    std::fprintf(stderr, "Memory after %s:\n", when);
    malloc_stats();
    std::map<std::string, long> residentKiB;
    std::ifstream maps("/proc/self/smaps");
    std::string line, mapping;
    while (std::getline(maps, line)) {
        long kib = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) {
            residentKiB[mapping] += kib;
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const std::size_t name = line.find_first_of("/[");
            mapping = name == std::string::npos ? "anonymous " + line.substr(0, line.find(' '))
                                                : line.substr(name);
        }
    }
    std::vector<std::pair<long, std::string>> largest;
    for (const auto& [name, kib] : residentKiB) largest.emplace_back(kib, name);
    std::sort(largest.rbegin(), largest.rend());
    for (std::size_t i = 0; i < largest.size() && i < 12; ++i)
        std::fprintf(stderr, "%8.1f MiB %s\n", largest[i].first / 1024.0,
                     largest[i].second.c_str());
}

// The child's walk at one size; prints "name value" lines.
int WalkChild(int spectra, int walks) {
    Program p;
    if (!p.ok()) return 1;
    const QString smallRun = zarbench::RealDataFile("BSA2.mzML");
    const QString smallResults = zarbench::RealSearchFolder();
    const QString run = zarbench::BenchRun(spectra, true);
    const int hits = zarbench::RealResultFilesForSpectra(spectra);
    const QString results = zarbench::ResultsFolder(hits, QFileInfo(run).completeBaseName());
    if (smallRun.isEmpty() || smallResults.isEmpty() || run.isEmpty() || results.isEmpty())
        return 1;
    // The small run warms the program up and gives the memory a small session leaves.
    const Walk warm = WalkOnce(p, smallRun, smallResults,
                               zarbench::RealResultFilesForSpectra(zarbench::kBsa2Spectra));
    const double smallMiB = ResidentMiBAfterNew();
    if (qEnvironmentVariableIsSet("ZAR_BENCH_MALLOC_STATS"))
        PrintMemoryAccount("a small run's New");
    std::map<std::string, std::vector<double>> ms, cpu;
    std::map<std::string, double> held, idle;
    bool done = std::all_of(warm.begin(), warm.end(), [](const auto& s) { return s.second.done; });
    double newMiB = 0.0;
    for (int w = 0; w < walks && done; ++w) {
        const Walk walk = WalkOnce(p, run, results, hits);
        for (const auto& [name, step] : walk) {
            done = done && step.done;
            ms[name].push_back(step.ms);
            cpu[name].push_back(step.cpuMs);
            held[name] = std::max(held[name], step.heldMs);
            idle[name] = std::max(idle[name], step.idleHeldMs);
        }
        newMiB = ResidentMiBAfterNew();
    }
    for (const char* name : kSteps) {
        if (!ms.count(name)) continue;
        std::printf("%s_ms %.3f\n", name, Median(ms[name]));
        std::printf("%s_held_ms %.3f\n", name, held[name]);
        std::printf("%s_cpu_ms %.3f\n", name, Median(cpu[name]));
        std::printf("%s_idle_held_ms %.3f\n", name, idle[name]);
    }
    std::printf("hits %d\nnew_MiB %.1f\nsmall_new_MiB %.1f\nmemory_ratio %.3f\ndone %d\n", hits,
                newMiB, smallMiB, smallMiB > 0 ? newMiB / smallMiB : 0.0, done ? 1 : 0);
    // What the resident memory is made of: the heap's and other private pages, and the pages of
    // mapped files; and, when asked, the allocator's own account of its arenas on stderr.
    std::printf("new_anon_MiB %.1f\nnew_file_MiB %.1f\n",
                zarbench::ProcessStatusKiB("RssAnon") / 1024.0,
                zarbench::ProcessStatusKiB("RssFile") / 1024.0);
    if (qEnvironmentVariableIsSet("ZAR_BENCH_MALLOC_STATS")) PrintMemoryAccount("the walks' New");
    return done ? 0 : 1;
}

// Runs this program as a child walking one size; its "name value" lines.
std::map<std::string, double> WalkInChild(int spectra) {
    std::map<std::string, double> values;
    std::string text;
    if (zarbench::SpawnOutput(
            {zarbench::SelfPath(), zarbench::kChildFlag, "walk", std::to_string(spectra)}, text) !=
        0)
        return {};
    char name[128];
    double value = 0.0;
    for (const char* line = text.c_str(); *line;) {
        if (std::sscanf(line, "%127s %lf", name, &value) == 2) values[name] = value;
        const char* next = std::strchr(line, '\n');
        if (!next) break;
        line = next + 1;
    }
    return values;
}

void BM_WindowSteps(benchmark::State& state) {
    const int spectra = static_cast<int>(state.range(0));
    std::map<std::string, double> values;
    for (auto _ : state) {
        values = WalkInChild(spectra);
        state.SetIterationTime(values["load_ms"] / 1e3);
    }
    if (values.empty() || values["done"] != 1.0) {
        state.SkipWithError("the walk did not end (real data, comet-ms?)");
        return;
    }
    for (const auto& [name, value] : values) state.counters[name] = value;
    state.counters["spectra"] = spectra;
    state.counters["load"] = zarbench::LoadAverage();
    std::printf("\n%d spectra, %d hits, load %.1f\n", spectra, static_cast<int>(values["hits"]),
                zarbench::LoadAverage());
    std::printf("%-15s %10s %10s %10s %10s\n", "step", "ms", "held ms", "cpu ms", "idle held");
    for (const char* step : kSteps) {
        const std::string s = step;
        std::printf("%-15s %10.1f %10.1f %10.1f %10.1f\n", step, values[s + "_ms"],
                    values[s + "_held_ms"], values[s + "_cpu_ms"], values[s + "_idle_held_ms"]);
    }
    std::printf(
        "memory after New %.1f MiB (%.1f private, %.1f of files), after a small run's "
        "New %.1f MiB (%.2fx)\n\n",
        values["new_MiB"], values["new_anon_MiB"], values["new_file_MiB"], values["small_new_MiB"],
        values["memory_ratio"]);
}
BENCHMARK(BM_WindowSteps)
    ->ArgName("spectra")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], zarbench::kChildFlag) == 0 &&
        std::strcmp(argv[2], "walk") == 0) {
        const int walks = qEnvironmentVariableIsSet("ZAR_BENCH_WALKS")
                              ? qEnvironmentVariableIntValue("ZAR_BENCH_WALKS")
                              : 3;
        return WalkChild(std::atoi(argv[3]), std::max(walks, 1));
    }
    // The search programs and the data are made before anything is timed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
