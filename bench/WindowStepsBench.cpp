// A lab's session as the user feels it: the program as its entry puts it together (the real
// main frame, its views, panes and Info Bar) is walked through what a user does with a large
// run and its search, and every step is timed beside the longest the window kept the user's
// input waiting (HoldProbe.h: every 50 ms a move of the pointer from outside the program, through
// the X server on an X display, and on an X display a window manager's ping too):
//
//   open      File > Open of the run, until its traces are in the document
//   load      File > Open TurboSORVEX Results of the run's search, until both tables show it
//   filter    Display Options: XCorr >= 3.0, then none again (unfilter), then XCorr >= 1000
//             (filter_none: both tables empty), then XCorr >= 0 (filter_all_again: every row
//             kept again)
//   sort_*    a click on each title of the summary that sorts it (sort_sequence, ...)
//   export    Export > Excel of the summary, until the workbook is written
//   print     Ctrl+P on the summary, until the print dialog shows
//   new       File > New, until the window answers again
//
// at 10,000, 100,000 and 200,000 spectra (BSA2's spectra repeated, BenchRuns.h) with the
// program's search of BSA2 repeated as their results (ResultsFolders.h: 6,864, 68,640 and
// 137,280 hits with real scores, in a folder of twice as many files with the .dta files).
//
// Offscreen by default; with $ZAR_BENCH_DISPLAY=xvfb on an X display of the benchmark's own
// (Xvfb and openbox, started and ended by it), or on the display $DISPLAY names with
// QT_QPA_PLATFORM=xcb.
//
// Each size runs in a child process of its own, which walks the steps three times
// ($ZAR_BENCH_WALKS) after a walk of a small run (BSA2 itself with its search) that warms the
// program up. A step lasts until it is done and the program is quiet again (whatever it queued
// has ended: the process idle for half a second). Per step: "<step>_ms", the median time until
// the step is done; "<step>_held_ms", the longest a move of the probe waited in any walk (a move
// never taken up, as a window blocked by a modal one drops it, waited until the step's end;
// "<step>_dropped" counts them), and "<step>_held_walkN_ms" each walk's; where the window
// thread's time went in that longest wait (HoldProbe.h): "<step>_held_cpu_ms" on a processor,
// "<step>_held_wait_ms" waiting for one (the machine's load), "<step>_held_blocked_ms" blocked
// outside the event loop's wait (a lock, the disk) and "<step>_held_idle_ms" in that wait;
// "<step>_most_cpu_ms" and "<step>_most_blocked_ms", the most of either in any wait of the step
// in any walk; "<step>_ping_ms", the same of the pings; "<step>_cpu_ms", the
// whole process's processor time in the step (median); "<step>_quiet_ms", until the program was
// quiet again (median); and, as the step's anchor, "<step>_idle_held_ms": the longest a move
// waited while the program did nothing, right after the step, for as long as the step took (at
// most a second) — what the machine's load alone costs. "new_MiB" is the resident memory after
// the last File > New, once the memory it freed is given back ("walkN_new_anon_MiB" the private
// pages after each walk's), and "fresh_new_MiB" that of a program of its own (another process)
// after the same steps on BSA2 and New; "memory_ratio" their ratio ("anon_memory_ratio" of the
// private pages alone). Every size prints the load average.
//
// Needs the real data (scripts/fetch-real-data.sh) and comet-ms for the search of BSA2.

#include "bench/BenchMain.h"
#include "bench/BenchRuns.h"
#include "bench/BenchSupport.h"
#include "bench/HoldProbe.h"
#include "bench/ResultsFolders.h"
#include "bench/Workbooks.h"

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
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/RegisterResultViews.h"
#include "resultviews/views/SummaryGrid.h"
#include "resultviews/views/SummaryView.h"
#include "tests/resultviews/views/panes/ResultPanes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
    double ms = 0.0;                   // until the step was done
    double heldMs = 0.0;               // the longest a move of the probe waited
    double pingMs = 0.0;               // the longest a ping waited (on an X display)
    double heldAt = 0.0;               // when that move was sent (monotonic seconds)
    zarbench::HoldProbe::Split split;  // where the window thread's time went in that wait
    double mostCpuMs = 0.0;            // the most processor time of the window thread in a wait
    double mostBlockedMs = 0.0;        // the most time it was blocked in a wait
    double cpuMs = 0.0;       // the whole process's processor time until it was quiet again
    double quietMs = 0.0;     // until the program was quiet again
    double idleHeldMs = 0.0;  // the anchor: the longest wait while the program did nothing
    int dropped = 0;          // moves never taken up
    bool done = false;
};

// The process's processor seconds, every thread's.
double ProcessCpuSeconds() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(self.ru_utime) + seconds(self.ru_stime);
}

// What a step queued (workers, a refill in slices, memory given back) has ended when the
// process has used under a tenth of a processor for half a second and the window has taken up
// every move of the probe sent before the last 0.1 s; at most two minutes.
constexpr double kQuietWindowSeconds = 0.5;
constexpr double kQuietCpuShare = 0.1;
constexpr double kQuietLongestSeconds = 120.0;

// Processes events until the program is quiet; false when it was not within the time.
bool WaitUntilQuiet(const zarbench::HoldProbe& probe) {
    std::vector<std::pair<double, double>> samples;  // (monotonic, processor) seconds
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kQuietLongestSeconds * 1000.0) {
        ProcessEventsFor(0.05);
        const double now = zarbench::MonotonicSeconds();
        samples.emplace_back(now, ProcessCpuSeconds());
        while (samples.size() > 1 && samples[1].first <= now - kQuietWindowSeconds)
            samples.erase(samples.begin());
        const double span = now - samples.front().first;
        if (span >= kQuietWindowSeconds * 0.9 &&
            samples.back().second - samples.front().second < kQuietCpuShare * span &&
            probe.AllTakenBefore(100.0))
            return true;
    }
    return false;
}

// Runs an action from the window's event loop (as a click would) and waits until it has
// returned and done() holds, then until the program is quiet again; the probe's moves sent
// meanwhile give the step's hold. Then, as the anchor, the probe watches the idle program for
// as long as the step took (at most a second).
StepResult RunStep(const zarbench::HoldProbe& probe, const std::string& name,
                   const std::function<void()>& action, const std::function<bool()>& done) {
    StepResult r;
    bool returned = false;
    const zarbench::HoldProbe::Mark mark = probe.Now();
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] {
        action();
        returned = true;
    });
    r.done = ProcessEventsUntil([&] { return returned && done(); });
    if (!r.done) std::fprintf(stderr, "the step \"%s\" did not end\n", name.c_str());
    r.ms = clock.nsecsElapsed() / 1e6;
    if (!WaitUntilQuiet(probe))
        std::fprintf(stderr, "the program was not quiet %.0f s after the step \"%s\"\n",
                     kQuietLongestSeconds, name.c_str());
    r.quietMs = clock.nsecsElapsed() / 1e6;
    r.cpuMs = 1e3 * (ProcessCpuSeconds() - cpu0);
    const zarbench::HoldProbe::Held held = probe.LongestSince(mark);
    r.heldMs = held.moveMs;
    r.heldAt = held.moveAt;
    r.split = held.split;
    r.mostCpuMs = held.mostCpuMs;
    r.mostBlockedMs = held.mostBlockedMs;
    r.pingMs = held.pingMs;
    r.dropped = held.dropped;
    if (qEnvironmentVariableIsSet("ZAR_BENCH_STALL_TIMES"))
        std::fprintf(stderr, "stall %s %.6f %.6f\n", name.c_str(), held.moveAt,
                     held.moveAt + held.moveMs / 1e3);
    if (qEnvironmentVariableIsSet("ZAR_BENCH_BLOCKED_PLACES")) {
        const auto places = probe.BlockedPlaces();
        for (std::size_t i = 0; i < places.size() && i < 6; ++i)
            std::fprintf(stderr, "blocked %s: %d samples in %s\n", name.c_str(), places[i].second,
                         places[i].first.c_str());
    }
    const zarbench::HoldProbe::Mark idle = probe.Now();
    ProcessEventsFor(std::min(r.ms, 1000.0) / 1e3);
    r.idleHeldMs = probe.LongestSince(idle).moveMs;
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

// An XCorr no hit reaches.
constexpr double kAboveEveryScore = 1000.0;

// Rows the summary keeps under XCorr >= threshold: the hits of that score.
int HitsReaching(const Program& p, double threshold) {
    int kept = 0;
    for (int i = 0; i < p.set().GetHitCount(); ++i)
        if (p.set().GetHit(i)->correlation >= threshold) ++kept;
    return kept;
}

// The steps of one walk in order: run, results, filter, sorts, export, print, New.
using Walk = std::vector<std::pair<std::string, StepResult>>;

// Whether a step is walked: all of them, or those $ZAR_BENCH_STEPS names ("load,filter"; for
// looking at one step in a profiler). The results' load is always walked, the run's open with an
// export, and File > New always ends a walk.
bool Walked(const char* step) {
    const QByteArray steps = qgetenv("ZAR_BENCH_STEPS");
    return steps.isEmpty() || steps.split(',').contains(QByteArray(step));
}

// A title of the summary that sorts the table when clicked: its column, the key it sorts by,
// and a name from its title ("Scan(s)" "scans", "m/z" "mz").
struct SortingColumn {
    int column;
    int key;
    std::string name;
};
std::vector<SortingColumn> SortingColumns(const Program& p) {
    std::vector<SortingColumn> columns;
    const zar::CSummaryGrid& grid = *p.summary()->Grid();
    const bool singleScore = p.doc().SummaryOptions().singleScore != 0;
    for (int c = 1; c <= grid.GetColCount(); ++c) {
        const int key = zar::SummaryColumnToSortKey(c, singleScore);
        if (key < 0) continue;
        std::string name;
        for (const QChar ch : grid.GetValueRowCol(0, c).toLower())
            if (ch.isLetterOrNumber()) name += static_cast<char>(ch.toLatin1());
        columns.push_back({c, key, name.empty() ? std::to_string(c) : name});
    }
    return columns;
}

// Whether a click on a title that sorts by `key` would put `b` strictly before `a`: what the user
// expects of each title (scans in the order of their numbers, the masses rising, the sequences
// from their third letter with the hits without one last, the references and the scores
// falling, the preliminary ranks rising, the ions by their share, then by their number).
bool SortsBefore(const zar::SearchHitRecord& b, const zar::SearchHitRecord& a, int key) {
    const auto ions = [](const zar::SearchHitRecord& h) {
        return h.ionsTotal == 0 ? 0.0 : static_cast<double>(h.ionsMatched) / h.ionsTotal;
    };
    switch (key) {
        case zar::kSortFileInformation:
            return zar::NumberedNameLess(b.fileInformation, a.fileInformation);
        case zar::kSortHitMass:
            return b.hitMass < a.hitMass;
        case zar::kSortPeptide:
            if (a.peptide.isEmpty() || b.peptide.isEmpty())
                return a.peptide.isEmpty() && !b.peptide.isEmpty();
            return QStringView(b.peptide).mid(2) < QStringView(a.peptide).mid(2);
        case zar::kSortReference:
            return b.reference > a.reference;
        case zar::kSortCorrelation:
            return b.correlation > a.correlation;
        case zar::kSortDeltaCorrelation:
            return b.deltaCorrelation > a.deltaCorrelation;
        case zar::kSortPreliminaryScore:
            return b.preliminaryScore > a.preliminaryScore;
        case zar::kSortPreliminaryRank:
            return b.preliminaryRank < a.preliminaryRank;
        case zar::kSortIonsRatio:
            return ions(b) != ions(a) ? ions(b) > ions(a) : b.ionsMatched > a.ionsMatched;
        case zar::kSortFurtherReferences:
            return b.furtherReferences > a.furtherReferences;
        case zar::kSortProteinMass:
            return b.proteinMass > a.proteinMass;
        default:
            return b.quantitationRatio > a.quantitationRatio;
    }
}

// The first row (from 1) of the summary whose hit a sort by `key` puts before the hit of the
// row above it, or of a row without a hit; 0 when every row stands in the key's order.
int FirstRowOutOfOrder(const Program& p, int key) {
    const zar::CSummaryView& summary = *p.summary();
    const zar::SearchHitRecord* above = nullptr;
    for (int r = 1; r <= summary.RowMapLength(); ++r) {
        const zar::SearchHitRecord* hit = p.set().FindHit(summary.GetRowHit(r));
        if (!hit || (above && SortsBefore(*hit, *above, key))) return r;
        above = hit;
    }
    return 0;
}

// Runs a check of a step's result in a child process, a copy of this one at this moment: what
// the check reads and makes never stays in the program's own heaps, whose memory the walk
// measures after New. False when the check fails or does not end within ten minutes.
bool CheckInChild(const std::function<bool()>& check) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return check();
    if (child == 0) _exit(check() ? 0 : 1);
    for (int waited = 0; waited < 6000; ++waited) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0) return false;
        usleep(100000);
    }
    // Not reaped yet, so the number is still this child's.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

Walk WalkOnce(Program& p, const zarbench::HoldProbe& probe, const QString& run,
              const QString& results, int hits) {
    Walk walk;
    const auto step = [&](const std::string& name, const std::function<void()>& action,
                          const std::function<bool()>& done) -> StepResult& {
        walk.emplace_back(name, RunStep(probe, name, action, done));
        return walk.back().second;
    };
    // The workbook goes beside the run: an export without the run would ask where to save it.
    if (Walked("open") || Walked("export"))
        step(
            "open", [&] { p.frame().OpenRun(run); },
            [&] {
                const zar::CVXResults* r = p.doc().GetCurrentResults();
                return p.doc().GetRawFilePath() == run && r && !r->userResults.empty() &&
                       !r->userResults[0].chro.points.empty();
            });
    step(
        "load", [&] { zar::OpenSorvexResults(p.frame(), results); },
        [&] { return ShowsHits(p, hits); });
    const int kept = HitsReaching(p, 3.0);
    if (Walked("filter")) {
        step(
            "filter", [&] { ChooseXcorrFilter(p, true, 3.0); },
            [&] { return p.summary() && p.summary()->RowMapLength() == kept; });
        step(
            "unfilter", [&] { ChooseXcorrFilter(p, false, 3.0); },
            [&] { return p.summary() && p.summary()->RowMapLength() == hits; });
        // A threshold above every score (both tables empty), then one every hit reaches: every
        // row kept again.
        step(
            "filter_none", [&] { ChooseXcorrFilter(p, true, kAboveEveryScore); },
            [&] {
                return p.summary() && p.summary()->RowMapLength() == 0 && p.consensus() &&
                       p.consensus()->RowEntryCount() == 0;
            });
        const int keptAtZero = HitsReaching(p, 0.0);
        step(
            "filter_all_again", [&] { ChooseXcorrFilter(p, true, 0.0); },
            [&] {
                return p.summary() && p.summary()->RowMapLength() == keptAtZero && p.consensus() &&
                       p.consensus()->RowEntryCount() > 0;
            });
    }
    if (Walked("sort")) {
        // A click on each title that sorts, as the user clicks it; done when the rows stand in
        // the title's order (a sort that left them as they were is not done).
        for (const SortingColumn& sorting : SortingColumns(p)) {
            StepResult& s = step(
                "sort_" + sorting.name,
                [&p, column = sorting.column] {
                    emit p.summary()->Grid()->horizontalHeader()->sectionClicked(column - 1);
                },
                [&] { return p.summary() && p.summary()->RowMapLength() == hits; });
            if (const int row = s.done ? FirstRowOutOfOrder(p, sorting.key) : 0) {
                std::fprintf(stderr, "the sort by %s left row %d out of order\n",
                             sorting.name.c_str(), row);
                s.done = false;
            }
        }
    }
    if (Walked("export")) {
        zar::Status exported = zar::Status::Failed();
        QString out;
        StepResult& s = step(
            "export", [&] { exported = p.summary()->OnExportExcel(&out); }, [] { return true; });
        if (!exported.ok()) {
            std::fprintf(stderr, "the export failed: %s\n", qPrintable(exported.text));
            s.done = false;
        } else if (!CheckInChild([&] {
                       // The workbook holds what the summary shows, cell for cell, below its
                       // title row and a blank one.
                       QString why;
                       const bool same = zarbench::WorkbookShowsTable(
                           zarbench::WorkbookCells(out, 3),
                           zarbench::TakePlainTable(*p.summary()->Grid()), &why);
                       if (!same) std::fprintf(stderr, "%s\n", qPrintable(why));
                       return same;
                   })) {
            std::fprintf(stderr, "the workbook is not the summary shown\n");
            s.done = false;
        }
        // The workbook goes once the step is measured: the removal of a file of megabytes waits
        // on the disk (half a second on a busy machine), on whichever thread does it.
        if (!out.isEmpty()) QFile::remove(out);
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
        step(
            "print", [&] { p.frame().RunCommand(zar::ID_FILE_PRINT); },
            [&] { return dialogShown; });
    }
    step(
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The allocator's own account of its arenas (with $ZAR_BENCH_MALLOC_STATS=2 its free blocks by
// size too) and the mappings that hold the most private pages: files by name, the heap, the
// stacks, and each anonymous mapping (an arena's heap, a large block, a thread's stack) by its
// address range; on stderr.
void PrintMemoryAccount(const char* when) {
    std::fprintf(stderr, "Memory after %s:\n", when);
    malloc_stats();
    if (qEnvironmentVariableIntValue("ZAR_BENCH_MALLOC_STATS") >= 2) malloc_info(0, stderr);
    std::map<std::string, long> privateKiB;
    std::ifstream maps("/proc/self/smaps");
    std::string line, mapping;
    while (std::getline(maps, line)) {
        long kib = 0;
        if (std::sscanf(line.c_str(), "Private_Clean: %ld kB", &kib) == 1 ||
            std::sscanf(line.c_str(), "Private_Dirty: %ld kB", &kib) == 1) {
            privateKiB[mapping] += kib;
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const std::size_t name = line.find_first_of("/[");
            mapping = name == std::string::npos ? "anonymous " + line.substr(0, line.find(' '))
                                                : line.substr(name);
        }
    }
    std::vector<std::pair<long, std::string>> largest;
    for (const auto& [name, kib] : privateKiB) largest.emplace_back(kib, name);
    std::sort(largest.rbegin(), largest.rend());
    for (std::size_t i = 0; i < largest.size() && i < 24; ++i)
        std::fprintf(stderr, "%8.1f MiB private %s\n", largest[i].first / 1024.0,
                     largest[i].second.c_str());
}

// The program shown, and the probe on its window once its moves reach it; null when they do
// not within ten seconds (said on stderr).
std::unique_ptr<zarbench::HoldProbe> StartProbe(Program& p) {
    if (!ProcessEventsUntil(
            [&p] { return p.frame().windowHandle() && p.frame().windowHandle()->isExposed(); },
            10.0)) {
        std::fprintf(stderr, "the main window was not shown\n");
        return nullptr;
    }
    auto probe = std::make_unique<zarbench::HoldProbe>(p.frame());
    const zarbench::HoldProbe::Mark mark = probe->Now();
    if (!probe->Started() || !ProcessEventsUntil([&] { return probe->TakenSince(mark); }, 10.0)) {
        std::fprintf(stderr, "the probe's moves do not reach the window\n");
        return nullptr;
    }
    return probe;
}

// A fresh program's memory after the same steps as a walk, on the small run, ending with
// File > New: the child "fresh".
int FreshChild() {
    Program p;
    if (!p.ok()) return 1;
    const std::unique_ptr<zarbench::HoldProbe> probe = StartProbe(p);
    const QString smallRun = zarbench::RealDataFile("BSA2.mzML");
    const QString smallResults = zarbench::RealSearchFolder();
    if (!probe || smallRun.isEmpty() || smallResults.isEmpty()) return 1;
    const Walk walk = WalkOnce(p, *probe, smallRun, smallResults,
                               zarbench::RealResultFilesForSpectra(zarbench::kBsa2Spectra));
    if (!std::all_of(walk.begin(), walk.end(), [](const auto& s) { return s.second.done; }))
        return 1;
    std::printf("fresh_new_MiB %.1f\nfresh_new_anon_MiB %.1f\n", ResidentMiBAfterNew(),
                zarbench::ProcessStatusKiB("RssAnon") / 1024.0);
    if (qEnvironmentVariableIsSet("ZAR_BENCH_MALLOC_STATS"))
        PrintMemoryAccount("a fresh program's walk of a small run and New");
    return 0;
}

// The child's walk at one size; prints "step NAME" in the order walked, then "name value"
// lines.
int WalkChild(int spectra, int walks) {
    Program p;
    if (!p.ok()) return 1;
    const std::unique_ptr<zarbench::HoldProbe> probe = StartProbe(p);
    if (!probe) return 1;
    const QString smallRun = zarbench::RealDataFile("BSA2.mzML");
    const QString smallResults = zarbench::RealSearchFolder();
    const QString run = zarbench::BenchRun(spectra, true);
    const int hits = zarbench::RealResultFilesForSpectra(spectra);
    const QString results = zarbench::ResultsFolder(hits, QFileInfo(run).completeBaseName());
    if (smallRun.isEmpty() || smallResults.isEmpty() || run.isEmpty() || results.isEmpty())
        return 1;
    // The small run warms the program up (its memory is a fresh program's, FreshChild).
    const Walk warm = WalkOnce(p, *probe, smallRun, smallResults,
                               zarbench::RealResultFilesForSpectra(zarbench::kBsa2Spectra));
    bool done = std::all_of(warm.begin(), warm.end(), [](const auto& s) { return s.second.done; });
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> ms, cpu, quiet, heldEach;
    std::map<std::string, double> held, ping, idle, mostCpu, mostBlocked;
    std::map<std::string, zarbench::HoldProbe::Split> split;
    std::map<std::string, int> dropped;
    double newMiB = 0.0;
    for (int w = 0; w < walks && done; ++w) {
        const Walk walk = WalkOnce(p, *probe, run, results, hits);
        for (const auto& [name, step] : walk) {
            if (!ms.count(name)) order.push_back(name);
            done = done && step.done;
            ms[name].push_back(step.ms);
            cpu[name].push_back(step.cpuMs);
            quiet[name].push_back(step.quietMs);
            heldEach[name].push_back(step.heldMs);
            if (step.heldMs >= held[name]) split[name] = step.split;
            held[name] = std::max(held[name], step.heldMs);
            ping[name] = std::max(ping[name], step.pingMs);
            idle[name] = std::max(idle[name], step.idleHeldMs);
            mostCpu[name] = std::max(mostCpu[name], step.mostCpuMs);
            mostBlocked[name] = std::max(mostBlocked[name], step.mostBlockedMs);
            dropped[name] += step.dropped;
        }
        newMiB = ResidentMiBAfterNew();
        // Walk by walk: the private memory after each New.
        std::printf("walk%d_new_anon_MiB %.1f\n", w + 1,
                    zarbench::ProcessStatusKiB("RssAnon") / 1024.0);
    }
    for (const std::string& name : order) {
        std::printf("step %s\n", name.c_str());
        std::printf("%s_ms %.3f\n", name.c_str(), Median(ms[name]));
        std::printf("%s_held_ms %.3f\n", name.c_str(), held[name]);
        for (std::size_t w = 0; w < heldEach[name].size(); ++w)
            std::printf("%s_held_walk%zu_ms %.3f\n", name.c_str(), w + 1, heldEach[name][w]);
        std::printf("%s_held_cpu_ms %.3f\n", name.c_str(), split[name].cpuMs);
        std::printf("%s_held_wait_ms %.3f\n", name.c_str(), split[name].waitMs);
        std::printf("%s_held_blocked_ms %.3f\n", name.c_str(), split[name].blockedMs);
        std::printf("%s_held_idle_ms %.3f\n", name.c_str(), split[name].idleMs);
        std::printf("%s_most_cpu_ms %.3f\n", name.c_str(), mostCpu[name]);
        std::printf("%s_most_blocked_ms %.3f\n", name.c_str(), mostBlocked[name]);
        std::printf("%s_ping_ms %.3f\n", name.c_str(), ping[name]);
        std::printf("%s_cpu_ms %.3f\n", name.c_str(), Median(cpu[name]));
        std::printf("%s_quiet_ms %.3f\n", name.c_str(), Median(quiet[name]));
        std::printf("%s_idle_held_ms %.3f\n", name.c_str(), idle[name]);
        std::printf("%s_dropped %d\n", name.c_str(), dropped[name]);
    }
    std::printf("hits %d\nnew_MiB %.1f\ndone %d\nsplits %d\n", hits, newMiB, done ? 1 : 0,
                probe->Splits() ? 1 : 0);
    // What the resident memory is made of: the heap's and other private pages, and the pages of
    // mapped files; and, when asked, the allocator's own account of its arenas on stderr.
    std::printf("new_anon_MiB %.1f\nnew_file_MiB %.1f\n",
                zarbench::ProcessStatusKiB("RssAnon") / 1024.0,
                zarbench::ProcessStatusKiB("RssFile") / 1024.0);
    if (qEnvironmentVariableIsSet("ZAR_BENCH_MALLOC_STATS")) PrintMemoryAccount("the walks' New");
    return done ? 0 : 1;
}

// Runs this program as a child doing one piece of work ("walk SPECTRA", "fresh"); its
// "name value" lines, and the names of the "step NAME" lines in their order.
std::map<std::string, double> RunChild(const std::vector<std::string>& work,
                                       std::vector<std::string>* steps = nullptr) {
    std::map<std::string, double> values;
    std::string text;
    std::vector<std::string> args = {zarbench::SelfPath(), zarbench::kChildFlag};
    args.insert(args.end(), work.begin(), work.end());
    if (zarbench::SpawnOutput(args, text) != 0) return {};
    char name[128];
    char word[128];
    double value = 0.0;
    for (const char* line = text.c_str(); *line;) {
        if (std::sscanf(line, "step %127s", word) == 1) {
            if (steps) steps->push_back(word);
        } else if (std::sscanf(line, "%127s %lf", name, &value) == 2) {
            values[name] = value;
        }
        const char* next = std::strchr(line, '\n');
        if (!next) break;
        line = next + 1;
    }
    return values;
}

void BM_WindowSteps(benchmark::State& state) {
    const int spectra = static_cast<int>(state.range(0));
    std::map<std::string, double> values;
    std::vector<std::string> steps;
    for (auto _ : state) {
        steps.clear();
        values = RunChild({"walk", std::to_string(spectra)}, &steps);
        state.SetIterationTime(values["load_ms"] / 1e3);
    }
    if (values.empty() || values["done"] != 1.0) {
        state.SkipWithError("the walk did not end (real data, comet-ms, the display?)");
        return;
    }
    // The anchor of the memory: a program of its own after a small run's open and New.
    const std::map<std::string, double> fresh = RunChild({"fresh"});
    const double freshMiB = fresh.count("fresh_new_MiB") ? fresh.at("fresh_new_MiB") : 0.0;
    const double freshAnonMiB =
        fresh.count("fresh_new_anon_MiB") ? fresh.at("fresh_new_anon_MiB") : 0.0;
    values["fresh_new_MiB"] = freshMiB;
    values["memory_ratio"] = freshMiB > 0 ? values["new_MiB"] / freshMiB : 0.0;
    values["anon_memory_ratio"] = freshAnonMiB > 0 ? values["new_anon_MiB"] / freshAnonMiB : 0.0;
    for (const auto& [name, value] : values) state.counters[name] = value;
    state.counters["spectra"] = spectra;
    state.counters["load"] = zarbench::LoadAverage();
    std::printf("\n%d spectra, %d hits, on the %s display, load %.1f\n", spectra,
                static_cast<int>(values["hits"]), qgetenv("QT_QPA_PLATFORM").constData(),
                zarbench::LoadAverage());
    std::printf("%-18s %8s %8s %8s %8s %8s %8s %7s | %8s %8s %8s %8s | %8s %8s\n", "step", "ms",
                "held ms", "ping ms", "cpu ms", "quiet ms", "idle hld", "dropped", "hold cpu",
                "cpu wait", "blocked", "in wait", "most cpu", "most blk");
    for (const std::string& step : steps) {
        const auto v = [&](const char* what) { return values[step + what]; };
        std::printf(
            "%-18s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %7d | %8.1f %8.1f %8.1f %8.1f | %8.1f "
            "%8.1f\n",
            step.c_str(), v("_ms"), v("_held_ms"), v("_ping_ms"), v("_cpu_ms"), v("_quiet_ms"),
            v("_idle_held_ms"), static_cast<int>(v("_dropped")), v("_held_cpu_ms"),
            v("_held_wait_ms"), v("_held_blocked_ms"), v("_held_idle_ms"), v("_most_cpu_ms"),
            v("_most_blocked_ms"));
        std::printf("%-18s holds by walk:", "");
        for (int w = 1; values.count(step + "_held_walk" + std::to_string(w) + "_ms"); ++w)
            std::printf(" %.1f", values[step + "_held_walk" + std::to_string(w) + "_ms"]);
        std::printf("\n");
    }
    std::printf("private memory after each walk's New (MiB):");
    for (int w = 1; values.count("walk" + std::to_string(w) + "_new_anon_MiB"); ++w)
        std::printf(" %.1f", values["walk" + std::to_string(w) + "_new_anon_MiB"]);
    std::printf("\n");
    std::printf(
        "memory after New %.1f MiB (%.1f private, %.1f of files), a fresh program's after the same "
        "steps on a small run and New %.1f MiB (%.2fx; private %.1f MiB, %.2fx)\n\n",
        values["new_MiB"], values["new_anon_MiB"], values["new_file_MiB"], freshMiB,
        values["memory_ratio"], freshAnonMiB, values["anon_memory_ratio"]);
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
    // $ZAR_BENCH_DISPLAY=xvfb: the walks run on an X display of their own (Xvfb and a window
    // manager), started here and ended at the end.
    zarbench::OwnDisplay display;
    zarbench::WindowBenchmarks program;
    program.beforeApplication = [&display] {
        if (qgetenv("ZAR_BENCH_DISPLAY") != "xvfb") return 0;
        std::string error;
        if (!display.Start(error)) {
            std::fprintf(stderr, "No display of the benchmark's own: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "The walks run on the display %s with openbox\n",
                     display.Name().c_str());
        return 0;
    };
    program.child = [](int argc, char** argv) {
        if (argc == 4 && std::strcmp(argv[2], "walk") == 0) {
            const int walks = qEnvironmentVariableIsSet("ZAR_BENCH_WALKS")
                                  ? qEnvironmentVariableIntValue("ZAR_BENCH_WALKS")
                                  : 3;
            return WalkChild(std::atoi(argv[3]), std::max(walks, 1));
        }
        if (argc == 3 && std::strcmp(argv[2], "fresh") == 0) return FreshChild();
        return 2;
    };
    // The parent only starts the children: it needs no display.
    program.windows = false;
    return zarbench::RunWindowBenchmarks(argc, argv, program);
}
