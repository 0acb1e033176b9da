// Loading a results folder: every .out file read into hit records, proteins grouped and
// scored, as File > Open TurboSORVEX Results does on its worker; and the same folder opened
// in the program until its tables show it.
//
// The folders (ResultsFolders.h) are the README's first search of an Orbitrap run (BSA2)
// against a bacterial proteome repeated (12 peptides and 33 lines a file): 10,000 and 100,000
// such files are written once and kept, each with its .dta file beside it.
//
// BM_LoadResultsFolderVsWc runs the load and its anchor in turn, both as whole processes started
// afresh, the side that goes first alternating: ours is zar-bench-load (ResultsLoadChild.cpp),
// which loads the folder once as a fresh program's first load (the allocator's rules of the
// program's entry, then the load on a thread as the program's worker runs it), and the anchor
// finds the folder's .out files itself and counts their lines (sh -c "find | wc -l
// --files0-from=-"). Both are
// timed from their start to their end, wall and processor (theirs and their children's). The
// counters give both times, their ratios (of the sums, and the range of the pairs' ratios), the
// load itself as ours timed it inside its process ("load_ms"), the peak memory of each, the
// load average and the growth of the time per file from 10,000 files (1 when the load grows
// linearly with the files). Both say how many files they read; the counts are compared outside
// both timings.
// BM_ResultsIntoViewsVsLoad compares the open in the program with the load alone.

#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"
#include "bench/ResultsProgram.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using zarbench::ResultsFolder;

int LoadFolder(const QString& folder) {
    zar::CSorvexResults results;
    results.Initialize();
    results.ReadResults(folder);
    return results.GetHitCount();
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
    const std::string self = zarbench::SelfPath();
    const std::vector<std::string> load = {self.substr(0, self.rfind('/') + 1) + "zar-bench-load",
                                           path};
    std::string oursOut;
    std::string wcOut;
    int oursStatus = -1;
    int wcStatus = -1;
    int hits = 0;
    int read = 0;
    long lines = 0;
    long counted = 0;
    double peakMb = 0.0;
    double loadSeconds = 0.0;
    double loadCpuSeconds = 0.0;
    bool agree = true;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "wc",
        [&] {
            oursOut.clear();
            oursStatus = zarbench::SpawnOutput(load, oursOut);
        },
        [&] {
            wcOut.clear();
            wcStatus = zarbench::SpawnOutput({"sh", "-c", count}, wcOut);
        },
        [&] {
            // Outside both timings: both read every file of the folder.
            long peakKiB = 0;
            double wall = 0.0;
            double cpu = 0.0;
            agree = agree && oursStatus == 0 && wcStatus == 0 &&
                    std::sscanf(oursOut.c_str(), "%d %d %ld %lf %lf", &hits, &read, &peakKiB, &wall,
                                &cpu) == 5;
            peakMb = std::max(peakMb, peakKiB / 1024.0);
            loadSeconds += wall;
            loadCpuSeconds += cpu;
            counted = -1;  // the total's line
            for (const char c : wcOut) counted += c == '\n' ? 1 : 0;
            const size_t last = wcOut.rfind('\n', wcOut.size() >= 2 ? wcOut.size() - 2 : 0);
            lines = std::atol(wcOut.c_str() + (last == std::string::npos ? 0 : last + 1));
            agree = agree && read == counted && hits == read;
        });
    const double n = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["files"] = files;
    state.counters["hits"] = hits;
    state.counters["wc_files"] = static_cast<double>(counted);
    state.counters["wc_lines"] = static_cast<double>(lines);
    state.counters["lines_per_file"] = lines > 0 ? static_cast<double>(lines) / files : 0.0;
    state.counters["load_ms"] = 1e3 * loadSeconds / n;
    state.counters["load_cpu_ms"] = 1e3 * loadCpuSeconds / n;
    state.counters["ours_peak_mb"] = peakMb;
    state.counters["wc_peak_mb"] = AnchorPeakMb(count);
    const double perFile = total.ours / n / files;
    if (files == 10000) perFileAt10k = perFile;
    if (files > 10000 && perFileAt10k > 0.0)
        state.counters["per_file_vs_10k"] = perFile / perFileAt10k;
    if (!agree || hits < files || lines <= 0)
        state.SkipWithError("the load and wc did not read the same files, or not the folder whole");
}
BENCHMARK(BM_LoadResultsFolderVsWc)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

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
    std::unique_ptr<zar::CZarDoc> doc;
    zarbench::WindowBenchmarks program;
    // The program's document, made once as the program makes it: a load in this process runs
    // with what the document sets up.
    program.beforeBenchmarks = [&doc] { doc = std::make_unique<zar::CZarDoc>(); };
    program.afterBenchmarks = [&doc] { doc.reset(); };
    return zarbench::RunWindowBenchmarks(argc, argv, program);
}
