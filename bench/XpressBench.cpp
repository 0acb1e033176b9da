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
// run). After both (outside their times), each side's output is checked: every hit was
// processed, 95 % of the hits of light/heavy pairs have a ratio (a pair seen far from its apex
// or at the run's ends may have none), 85 % of those within 15 % of the ratio the demo recorded
// for the pair, and the library read as many peaks as the demo wrote.

#include "bench/BenchSupport.h"
#include "document/SorvexResults.h"
#include "platform/core/FreedMemory.h"
#include "platform/rawfile/RunFileWriter.h"
#include "spectrumviews/XpressWorker.h"
#include "tools/demo/DemoRun.h"
#include "tools/demo/DemoWriter.h"

#include <pwiz/data/msdata/DefaultReaderList.hpp>
#include <pwiz/data/msdata/MSDataFile.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// What the demo recorded of its run: the peaks of all its scans and each pair peptide's light :
// heavy amount, by the text its hits show.
struct Recorded {
    long long peaks = -1;
    std::map<QString, double> ratios;
};

// The demo data set of a run of `scans` scans, written once with what it recorded beside it
// ("recorded": "peaks N", then "ratio TEXT R" lines); empty when it cannot be written.
QString DemoFolder(int scans, Recorded& recorded) {
    const QString folder =
        zarbench::BenchDataFolder() + QStringLiteral("/xpress-demo-%1").arg(scans);
    const QString complete = folder + QStringLiteral("/recorded");
    if (!QFile::exists(complete)) {
        std::fprintf(stderr, "Writing a demo run of %d scans and its results into %s ...\n", scans,
                     qPrintable(folder));
        zar::DemoSettings settings;
        settings.scanCount = scans;
        const zar::DemoRun run = zar::MakeDemoRun(settings);
        QString error;
        if (!zar::WriteDemoFolder(folder, run, true, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return QString();
        }
        long long peaks = 0;
        for (const zar::RunSpectrum& scan : run.scans)
            peaks += static_cast<long long>(scan.mz.size());
        QFile file(complete + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly)) return QString();
        QTextStream out(&file);
        out << "peaks " << peaks << "\n";
        for (const zar::DemoPair& pair : run.pairs)
            for (const int peptide : {pair.light, pair.heavy})
                out << "ratio " << run.peptides[static_cast<std::size_t>(peptide)].text << " "
                    << QString::number(pair.ratio, 'g', 17) << "\n";
        out.flush();
        file.close();
        if (!QFile::rename(complete + QStringLiteral(".part"), complete)) return QString();
    }
    QFile file(complete);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QLatin1Char(' '));
        if (words.size() == 2 && words[0] == QLatin1String("peaks"))
            recorded.peaks = words[1].toLongLong();
        else if (words.size() == 3 && words[0] == QLatin1String("ratio"))
            recorded.ratios[words[1]] = words[2].toDouble();
    }
    return folder;
}

// The ratio pass over the folder's results, as the program sets it up, and what the demo
// recorded.
struct Pass {
    zar::XpressJob job;
    Recorded recorded;
};

const Pass& PassOver(int scans) {
    static std::map<int, Pass> passes;
    if (auto found = passes.find(scans); found != passes.end()) return found->second;
    Pass pass;
    const QString folder = DemoFolder(scans, pass.recorded);
    if (!folder.isEmpty()) {
        zar::CSorvexResults set;
        set.SetRawFilePath(folder + QStringLiteral("/demo.mzML"));
        if (set.Initialize() && set.ReadResults(folder + QLatin1Char('/') +
                                                QString::fromLatin1(zar::kDemoResultsFolder))) {
            zar::XpressSettings settings;
            settings.massDifference = zar::kDemoLabelShift;
            pass.job = zar::MakeRatioPassJob(set, settings, nullptr);
        }
    }
    return passes.emplace(scans, std::move(pass)).first->second;
}

// The anchor: every spectrum of the run with its peaks, read by the run-file library alone; the
// peaks read, -1 when it fails.
long long ReadEveryPeak(const QString& path) {
    try {
        pwiz::msdata::DefaultReaderList readers;
        pwiz::msdata::MSDataFile data(QFile::encodeName(path).toStdString(), &readers);
        const pwiz::msdata::SpectrumListPtr spectra = data.run.spectrumListPtr;
        if (!spectra) return -1;
        long long peaks = 0;
        for (std::size_t i = 0; i < spectra->size(); ++i)
            peaks += static_cast<long long>(spectra->spectrum(i, true)->getMZArray()->data.size());
        return peaks;
    } catch (const std::exception&) {
        return -1;
    }
}

// The light : heavy amount a signed ratio stands for.
double LightToHeavy(double ratio) {
    return ratio > 0.0 ? 1.0 / ratio : -ratio;
}

double hitsPerSecondAt10k = 0.0;

void BM_XpressEveryHitVsLibraryRead(benchmark::State& state) {
    const int scans = static_cast<int>(state.range(0));
    const Pass& pass = PassOver(scans);
    const zar::XpressJob& job = pass.job;
    if (job.hits.empty() || pass.recorded.peaks <= 0) {
        state.SkipWithError("the demo results could not be read");
        return;
    }
    zar::XpressJobResult result;
    long long peaks = 0;
    // What each side gave, checked after both: the pair hits, those with a ratio, those within
    // 15 % of the recorded ratio, and the peaks the library read.
    int pairHits = 0;
    int measured = 0;
    int near = 0;
    bool wrong = false;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "library",
        [&] {
            std::atomic<bool> cancel{false};
            std::atomic<int> progress{0};
            result = zar::CXpressWorker::Run(job, cancel, progress);
        },
        [&] { peaks = ReadEveryPeak(job.rawFilePath); },
        [&] {
            pairHits = measured = near = 0;
            for (const zar::SearchHitRecord& hit : result.hits) {
                const auto recorded = pass.recorded.ratios.find(hit.peptide);
                if (recorded == pass.recorded.ratios.end()) continue;
                ++pairHits;
                if (hit.quantitationRatio == 0.0) continue;
                ++measured;
                near +=
                    std::fabs(LightToHeavy(hit.quantitationRatio) / recorded->second - 1.0) < 0.15;
            }
            wrong = wrong || result.processed != static_cast<int>(job.hits.size()) ||
                    pairHits == 0 || measured < pairHits * 19 / 20 || near < measured * 17 / 20 ||
                    peaks != pass.recorded.peaks;
        });
    const double n = static_cast<double>(state.iterations());
    const double hitsPerSecond = result.processed / (total.ours / n);
    state.counters["scans"] = scans;
    state.counters["hits"] = result.processed;
    state.counters["pair_hits"] = pairHits;
    state.counters["ratios"] = measured;
    state.counters["ratios_within_15pc"] = near;
    state.counters["hits_per_s"] = hitsPerSecond;
    if (scans == 10000) hitsPerSecondAt10k = hitsPerSecond;
    if (scans == 100000 && hitsPerSecondAt10k > 0.0)
        state.counters["hits_per_s_vs_10k"] = hitsPerSecond / hitsPerSecondAt10k;
    if (wrong)
        state.SkipWithError(
            "the pass left hits or pair ratios out, or the library read other peaks than the "
            "demo wrote");
}
BENCHMARK(BM_XpressEveryHitVsLibraryRead)->Apply(zarbench::AtTenAndHundredThousand);

}  // namespace

int main(int argc, char** argv) {
    // The allocator's rules of the program, set before any thread starts, as its entry does.
    zar::SetAllocatorRules();
    QCoreApplication app(argc, argv);
    return zarbench::RunBenchmarks(argc, argv);
}
