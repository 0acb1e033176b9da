// XPRESS of every hit, as Actions > XPRESS runs it: the worker opens the run with an engine of
// its own and quantifies a copy of every hit of the loaded results.
//
// The runs are the demo generator's, stretched to 10,000 and 100,000 scans (full-MS scans
// with their MS/MS scans after them, light/heavy pairs eluting over the whole gradient), with
// one ".out" file per MS/MS scan; they are written once into $ZAR_BENCH_DATA (else
// ~/.cache/zar-bench). The anchor is the run-file library alone reading every peak of the same
// run: a pass needs the full-MS scans around every hit, so it should cost about one such read.
// Both run in this process, in turn. The counters give the hits per second and, at 100,000
// scans, their ratio to those at 10,000 (at least 1 when a hit's cost does not grow with the
// run).

#include "bench/BenchSupport.h"
#include "document/SorvexResults.h"
#include "platform/rawfile/RunFileWriter.h"
#include "spectrumviews/XpressWorker.h"
#include "tools/demo/DemoRun.h"
#include "tools/demo/DemoWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace {

// The demo data set of a run of `scans` scans, written once; empty when it cannot be written.
QString DemoFolder(int scans) {
    const QString folder =
        zarbench::BenchDataFolder() + QStringLiteral("/xpress-demo-%1").arg(scans);
    const QString complete = folder + QStringLiteral("/complete");
    if (QFile::exists(complete)) return folder;
    std::fprintf(stderr, "Writing a demo run of %d scans and its results into %s ...\n", scans,
                 qPrintable(folder));
    zar::DemoSettings settings;
    settings.scanCount = scans;
    QString error;
    if (!zar::WriteDemoFolder(folder, zar::MakeDemoRun(settings), true, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return QString();
    }
    QFile(complete).open(QIODevice::WriteOnly);
    return folder;
}

// The ratio pass over the folder's results, as the program sets it up.
const zar::XpressJob& PassOver(int scans) {
    static std::map<int, zar::XpressJob> jobs;
    if (auto found = jobs.find(scans); found != jobs.end()) return found->second;
    zar::XpressJob job;
    const QString folder = DemoFolder(scans);
    if (!folder.isEmpty()) {
        zar::CSorvexResults set;
        set.SetRawFilePath(folder + QStringLiteral("/demo.mzML"));
        if (set.Initialize() && set.ReadResults(folder + QLatin1Char('/') +
                                                QString::fromLatin1(zar::kDemoResultsFolder))) {
            zar::XpressSettings settings;
            settings.massDifference = zar::kDemoLabelShift;
            job = zar::MakeRatioPassJob(set, settings, nullptr);
        }
    }
    return jobs.emplace(scans, std::move(job)).first->second;
}

double hitsPerSecondAt10k = 0.0;

void BM_XpressEveryHitVsLibraryRead(benchmark::State& state) {
    const int scans = static_cast<int>(state.range(0));
    const zar::XpressJob& job = PassOver(scans);
    if (job.hits.empty()) {
        state.SkipWithError("the demo results could not be read");
        return;
    }
    int processed = 0;
    int measured = 0;
    long long peaks = 0;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "library",
        [&] {
            std::atomic<bool> cancel{false};
            std::atomic<int> progress{0};
            const zar::XpressJobResult result = zar::CXpressWorker::Run(job, cancel, progress);
            processed = result.processed;
            measured = 0;
            for (const zar::SearchHitRecord& hit : result.hits)
                if (hit.quantitationRatio != 0.0) ++measured;
        },
        [&] {
            QString error;
            peaks = zar::ReadEveryPeakWithLibrary(job.rawFilePath, error);
        });
    const double n = static_cast<double>(state.iterations());
    const double hitsPerSecond = processed / (total.ours / n);
    state.counters["scans"] = scans;
    state.counters["hits"] = processed;
    state.counters["ratios"] = measured;
    state.counters["hits_per_s"] = hitsPerSecond;
    if (scans == 10000) hitsPerSecondAt10k = hitsPerSecond;
    if (scans == 100000 && hitsPerSecondAt10k > 0.0)
        state.counters["hits_per_s_vs_10k"] = hitsPerSecond / hitsPerSecondAt10k;
    if (processed != static_cast<int>(job.hits.size()) || peaks <= 0)
        state.SkipWithError("the pass or the library's read did not finish");
}
BENCHMARK(BM_XpressEveryHitVsLibraryRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
