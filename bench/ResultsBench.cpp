// Loading a results folder: every .out file read into hit records, proteins grouped and
// scored, as File > Open TurboSORVEX Results does on its worker; and the same folder opened
// in the program until its tables show it.
//
// The folders (ResultsFolders.h) are the program's real search of an Orbitrap run (BSA2) against
// a bacterial proteome repeated: 10,000, 40,000 and 100,000 such files are written once and
// kept, each with its .dta file beside it.
//
// BM_LoadResultsFolderVsWc runs the load and its anchor the same way, both as whole processes
// in turn (this program as a child, and wc -l --files0-from over the folder's .out files): the
// counters give both times, their ratio, the load average while they ran and the growth of the
// time per file from 10,000 files (1 when the load grows linearly with the files).
// BM_ResultsIntoViewsVsLoad compares the open in the program with the load alone.

#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"
#include "bench/ResultsProgram.h"
#include "document/SorvexResults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>

namespace {

using zarbench::ResultsFolder;

int LoadFolder(const QString& folder) {
    zar::CSorvexResults results;
    results.Initialize();
    results.ReadResults(folder);
    return results.GetHitCount();
}

double perFileAt10k = 0.0;

void BM_LoadResultsFolderVsWc(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const QString folder = ResultsFolder(files);
    if (folder.isEmpty()) {
        state.SkipWithError("no results folder (real data, comet-ms?)");
        return;
    }
    const std::string self = zarbench::SelfPath();
    const std::string path = QFile::encodeName(folder).toStdString();
    int hits = 0;
    long lines = 0;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "wc",
        [&] {
            hits =
                static_cast<int>(zarbench::SpawnNumber({self, zarbench::kChildFlag, "load", path}));
        },
        [&] {
            lines = zarbench::SpawnNumber({"wc", "-l", "--files0-from=" + path + "/.names"}, true);
        });
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = files;
    state.counters["hits"] = hits;
    state.counters["wc_lines"] = static_cast<double>(lines);
    state.counters["lines_per_file"] = lines > 0 ? static_cast<double>(lines) / files : 0.0;
    const double perFile = total.ours / n / files;
    if (files == 10000) perFileAt10k = perFile;
    if (files > 10000 && perFileAt10k > 0.0)
        state.counters["per_file_vs_10k"] = perFile / perFileAt10k;
    if (hits < files || lines <= 0) state.SkipWithError("the folder was not read whole");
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
BENCHMARK(BM_ResultsIntoViewsVsLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], zarbench::kChildFlag) == 0 &&
        std::strcmp(argv[2], "load") == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%d\n", LoadFolder(QFile::decodeName(argv[3])));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return zarbench::RunBenchmarks(argc, argv);
}
