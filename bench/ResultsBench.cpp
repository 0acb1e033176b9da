// Loading a results folder: every .out file read into hit records, proteins grouped and
// scored, as File > Open TurboSORVEX Results does on its worker; and the same folder opened
// in the program until its tables show it.
//
// The folders (ResultsFolders.h) are the program's real search of an Orbitrap run (BSA2) against
// a bacterial proteome repeated: 10,000, 40,000 and 100,000 such files are written once and
// kept, each with its .dta file beside it.
//
// BM_LoadResultsFolderVsWc runs the load and its anchor in turn: the load in this process, as
// the program loads in its own running process (the start-up of this program, which links the
// whole program, is no part of a load), and the anchor as whole processes that find the
// folder's .out files themselves and count their lines (find | wc -l --files0-from=-). The
// counters give both times, wall and processor, their ratio, the peak memory of each (the
// load's as what it added to this process), the load average while they ran and the growth of
// the time per file from 10,000 files (1 when the load grows linearly with the files). Both say
// how many files they read; the two counts are compared outside both timings.
// BM_ResultsIntoViewsVsLoad compares the open in the program with the load alone.

#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"
#include "bench/ResultsProgram.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "platform/core/FreedMemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using zarbench::ResultsFolder;

int LoadFolder(const QString& folder) {
    zar::CSorvexResults results;
    results.Initialize();
    results.ReadResults(folder);
    return results.GetHitCount();
}

// The peak of this process's resident memory is counted again from what it holds now.
void ResetPeakMemory() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Waits until what a set let go has been given back: no trimming of an earlier load runs during
// a timed one.
void WaitForFreedMemory() {
    while (zar::IsGivingFreedMemoryBack())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The peak memory of the anchor's largest process, in MB, measured once outside the timings (a
// child's own count would start from this process, which it is spawned from); -1 when it cannot
// be had.
double AnchorPeakMb(const std::string& command) {
    QTemporaryFile peak;
    if (!peak.open()) return -1.0;
    const std::string file = QFile::encodeName(peak.fileName()).toStdString();
    if (!zarbench::SpawnQuietly({"/usr/bin/time", "-f", "%M", "-o", file, "sh", "-c", command}))
        return -1.0;
    bool ok = false;
    const double kib = QString::fromLatin1(peak.readAll()).trimmed().toDouble(&ok);
    return ok ? kib / 1024.0 : -1.0;
}

double perFileAt10k = 0.0;

void BM_LoadResultsFolderVsWc(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const QString folder = ResultsFolder(files);
    if (folder.isEmpty()) {
        state.SkipWithError("no results folder (real data, comet-ms?)");
        return;
    }
    const std::string path = QFile::encodeName(folder).toStdString();
    // The anchor lists the folder's .out files itself and counts their lines; wc prints a line
    // for each file and the total.
    const std::string count = "find '" + path +
                              "' -maxdepth 1 -type f -name '*.out' -print0 | "
                              "wc -l --files0-from=-";
    std::unique_ptr<zar::CSorvexResults> results;
    int hits = 0;
    int read = 0;
    long lines = 0;
    long counted = 0;
    double peakMb = 0.0;
    bool agree = true;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "wc",
        [&] {
            const long before = zarbench::ProcessStatusKiB("VmRSS");
            ResetPeakMemory();
            results = std::make_unique<zar::CSorvexResults>();
            results->Initialize();
            results->ReadResults(folder);
            peakMb = std::max(peakMb, (zarbench::ProcessStatusKiB("VmHWM") - before) / 1024.0);
        },
        [&] {
            std::string out;
            zarbench::SpawnOutput({"sh", "-c", count}, out);
            counted = -1;  // the total's line
            for (const char c : out) counted += c == '\n' ? 1 : 0;
            const size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
            lines = std::atol(out.c_str() + (last == std::string::npos ? 0 : last + 1));
        },
        [&] {
            // Outside both timings: both read every file of the folder.
            if (results) {
                hits = results->GetHitCount();
                read = results->FilesRead();
            }
            agree = agree && read == counted && hits == read;
            results.reset();
            WaitForFreedMemory();
        });
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = files;
    state.counters["hits"] = hits;
    state.counters["wc_files"] = static_cast<double>(counted);
    state.counters["wc_lines"] = static_cast<double>(lines);
    state.counters["lines_per_file"] = lines > 0 ? static_cast<double>(lines) / files : 0.0;
    state.counters["ours_peak_mb"] = peakMb;
    state.counters["wc_peak_mb"] = AnchorPeakMb(count);
    state.counters["vs_wc_cpu"] = total.anchorCpu > 0.0 ? total.oursCpu / total.anchorCpu : 0.0;
    const double perFile = total.ours / n / files;
    if (files == 10000) perFileAt10k = perFile;
    if (files > 10000 && perFileAt10k > 0.0)
        state.counters["per_file_vs_10k"] = perFile / perFileAt10k;
    if (!agree || hits < files || lines <= 0)
        state.SkipWithError("the load and wc did not read the same files, or not the folder whole");
}
BENCHMARK(BM_LoadResultsFolderVsWc)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// From File > Open TurboSORVEX Results until the summary and consensus tables show the results,
// against the load alone, both in this process and in turn. Each open is the first of a newly
// made program (making it is not timed), after one open that is not timed either.
void BM_ResultsIntoViewsVsLoad(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const QString folder = ResultsFolder(files);
    if (folder.isEmpty()) {
        state.SkipWithError("no results folder (real data, comet-ms?)");
        return;
    }
    int shown = 0;
    int loaded = 0;
    // What a process does once (fonts, styles, the files into the page cache) is done before.
    {
        zarbench::ResultsProgram warm;
        warm.Open(folder);
        LoadFolder(folder);
    }
    zarbench::Interleaved total;
    bool anchorFirst = false;
    for (auto _ : state) {
        zarbench::Spent ours;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == anchorFirst) {
                total.addAnchor(zarbench::Measure([&] { loaded = LoadFolder(folder); }));
            } else {
                zarbench::ResultsProgram program;
                ours = zarbench::Measure([&] { shown = program.Open(folder); });
            }
        }
        anchorFirst = !anchorFirst;
        total.addOurs(ours);
        state.SetIterationTime(ours.wall);
    }
    zarbench::ReportInterleaved(state, "load", total);
    state.counters["files"] = files;
    state.counters["hits"] = shown;
    if (shown != loaded || loaded < files) state.SkipWithError("the views did not show the folder");
}
BENCHMARK(BM_ResultsIntoViewsVsLoad)->Apply(zarbench::AtTenAndHundredThousand);

}  // namespace

int main(int argc, char** argv) {
    // The allocator's rules of the program, set before any thread starts, as its entry does.
    zar::SetAllocatorRules();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's document, made once as the program makes it: a load runs with the memory
    // allocator's rules the document sets.
    const auto doc = std::make_unique<zar::CZarDoc>();
    return zarbench::RunBenchmarks(argc, argv);
}
