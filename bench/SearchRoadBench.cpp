// The whole search road of a real run against Comet alone: what a user waits for between Start
// Search and the results on screen, against what the search engine itself needs.
//
// Ours: dravel_msn writes the .dta files of BSA2.mzML, sorvex27 scores them with Comet and
// writes the .out files, and the results set reads them back. Comet alone: comet-ms with the same
// parameters on the same spectra (the parameter and spectrum files sorvex27 made for it, kept
// once beforehand). Both are whole processes; they run in turn in every iteration, and the
// counters give both times, their ratio and the load average, since other work on the machine
// slows the shorter run more, and our time phase by phase (the search phase holds Comet's own
// run, so search_ms - comet_ms is about what sorvex27 adds). After both (outside both timings),
// the best hit of every spectrum we read back must be Comet's: its peptide, charge and XCorr.
//
// Needs the real data (scripts/fetch-real-data.sh; ZAR_REAL_DATA names its folder) and
// comet-ms; skipped without them.

#include "bench/BenchSupport.h"
#include "bench/RealSearch.h"

#include "document/SorvexResults.h"
#include "platform/core/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using zarbench::ProgramBeside;
using zarbench::RealDataFile;
using zarbench::RunInFolder;

// What a search found, to compare two searches of the same spectra: "charge peptide xcorr" of
// each spectrum's best hit (the peptide's letters only, the score to two decimals), sorted.
using BestHits = std::vector<QString>;

QString BestHit(int charge, const QString& peptide, double xcorr) {
    QString letters;
    for (const QChar c : peptide)
        if (c.isUpper()) letters += c;
    return QStringLiteral("%1 %2 %3").arg(charge).arg(letters).arg(xcorr, 0, 'f', 2);
}

// Ours: the hits of the results set ("X.PEPTIDE.Y", the charge from the file's name).
BestHits OurBestHits(const zar::CSorvexResults& set) {
    BestHits hits;
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const zar::SearchHitRecord& hit = *set.GetHit(i);
        if (hit.peptide.isEmpty()) continue;
        const QString peptide = hit.peptide.section(QLatin1Char('.'), 1, -2);
        // "base.first.last.charge", with ".out" after it.
        QString name = hit.fileInformation.trimmed();
        if (name.endsWith(QLatin1String(".out"))) name.chop(4);
        const int charge = name.section(QLatin1Char('.'), -1).toInt();
        hits.push_back(BestHit(charge, peptide, hit.correlation));
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// Comet's: the first line of rank 1 of each spectrum (equal scores share a rank) of its
// tab-separated output, columns found by name.
BestHits CometBestHits(const QString& path) {
    BestHits hits;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return hits;
    const auto fieldsOf = [](QByteArray line) {
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return line.split('\t');
    };
    file.readLine();  // the version
    const QList<QByteArray> names = fieldsOf(file.readLine());
    const auto column = [&names](const char* name) { return names.indexOf(QByteArray(name)); };
    const qsizetype scan = column("scan"), num = column("num"), charge = column("charge"),
                    xcorr = column("xcorr"), peptide = column("plain_peptide");
    if (scan < 0 || num < 0 || charge < 0 || xcorr < 0 || peptide < 0) return hits;
    QSet<QByteArray> spectra;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = fieldsOf(file.readLine());
        if (fields.size() < names.size() || fields[num].toInt() != 1) continue;
        const QByteArray spectrum = fields[scan] + ' ' + fields[charge];
        if (spectra.contains(spectrum)) continue;
        spectra.insert(spectrum);
        hits.push_back(BestHit(fields[charge].toInt(), QString::fromLatin1(fields[peptide]),
                               fields[xcorr].toDouble()));
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

void BM_SearchRoadVsComet(benchmark::State& state) {
    const QString run = RealDataFile("BSA2.mzML");
    const QString database = RealDataFile("proteins.fasta");
    if (run.isEmpty() || database.isEmpty()) {
        state.SkipWithError("real data not fetched (scripts/fetch-real-data.sh)");
        return;
    }
    const QString comet = QStandardPaths::findExecutable(QStringLiteral("comet-ms"));
    // Comet's own input, as sorvex27 makes it, kept once beforehand with the real search.
    const QString kept = zarbench::RealSearchFolder() + QStringLiteral("/comet");
    if (comet.isEmpty()) {
        state.SkipWithError("comet-ms is not installed");
        return;
    }
    QTemporaryDir work;
    const QString results = work.filePath(QStringLiteral("results"));
    QDir().mkpath(results);
    qputenv("ZAR_CONFIG_DIR", work.filePath(QStringLiteral("config")).toLocal8Bit());
    if (kept == QStringLiteral("/comet") || !zarbench::WriteSearchParams(results, database) ||
        !RunInFolder(ProgramBeside("dravel_msn"), {QStringLiteral("-D") + results, run}, results)) {
        state.SkipWithError("the search programs failed");
        return;
    }
    const int spectra = static_cast<int>(QDir(results).entryList({QStringLiteral("*.dta")}).size());

    int hits = 0;
    std::unique_ptr<zar::CSorvexResults> set;
    BestHits ours;
    bool failed = false;
    // Where our time goes, summed over the iterations: removing the old files, the extraction,
    // the search (Comet within it) and reading the results back.
    enum Phase { kRemove, kExtract, kSearch, kRead, kPhases };
    double phases[kPhases] = {};
    const auto road = [&] {
        auto mark = std::chrono::steady_clock::now();
        const auto lap = [&](Phase phase) {
            const auto now = std::chrono::steady_clock::now();
            phases[phase] += zarbench::Seconds(now - mark);
            mark = now;
        };
        for (const QString& name :
             QDir(results).entryList({QStringLiteral("*.dta"), QStringLiteral("*.out")}))
            QFile::remove(QDir(results).filePath(name));
        lap(kRemove);
        failed = failed || !RunInFolder(ProgramBeside("dravel_msn"),
                                        {QStringLiteral("-D") + results, run}, results);
        lap(kExtract);
        failed = failed || !RunInFolder(ProgramBeside("sorvex27"), {}, results);
        lap(kSearch);
        set = std::make_unique<zar::CSorvexResults>();
        set->SetRawFilePath(run);
        set->Initialize();
        set->ReadResults(results);
        hits = set->GetHitCount();
        lap(kRead);
    };
    const auto alone = [&] {
        failed = failed || !RunInFolder(comet,
                                        {QStringLiteral("-P") + QDir(kept).filePath("comet.params"),
                                         QStringLiteral("-D") + database, QStringLiteral("-Nalone"),
                                         QDir(kept).filePath("spectra.mgf")},
                                        kept);
    };
    const double loadBefore = zarbench::LoadAverage();
    // After both: the same best hits, spectrum by spectrum.
    bool differ = false;
    std::size_t cometHits = 0;
    zarbench::RunInterleaved(state, "comet", road, alone, [&] {
        const BestHits comets = CometBestHits(QDir(kept).filePath(QStringLiteral("alone.txt")));
        ours = set ? OurBestHits(*set) : BestHits();
        cometHits = comets.size();
        if (comets.empty() || ours != comets) {
            // The first spectra that differ, for the one who looks into it.
            std::vector<QString> onlyOurs, onlyComet;
            std::set_difference(ours.begin(), ours.end(), comets.begin(), comets.end(),
                                std::back_inserter(onlyOurs));
            std::set_difference(comets.begin(), comets.end(), ours.begin(), ours.end(),
                                std::back_inserter(onlyComet));
            for (std::size_t i = 0; i < 3 && i < onlyOurs.size(); ++i)
                std::fprintf(stderr, "ours only: %s\n", qPrintable(onlyOurs[i]));
            for (std::size_t i = 0; i < 3 && i < onlyComet.size(); ++i)
                std::fprintf(stderr, "Comet's only: %s\n", qPrintable(onlyComet[i]));
            differ = true;
        }
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["remove_ms"] = 1e3 * phases[kRemove] / n;
    state.counters["extract_ms"] = 1e3 * phases[kExtract] / n;
    state.counters["search_ms"] = 1e3 * phases[kSearch] / n;
    state.counters["read_ms"] = 1e3 * phases[kRead] / n;
    state.counters["spectra"] = spectra;
    state.counters["hits"] = hits;
    state.counters["load1"] = (loadBefore + zarbench::LoadAverage()) / 2.0;
    state.counters["best_hits"] = static_cast<double>(ours.size());
    state.counters["comet_best_hits"] = static_cast<double>(cometHits);
    if (failed) state.SkipWithError("a run failed");
    if (differ) state.SkipWithError("our best hits differ from Comet's");
    if (hits < spectra) state.SkipWithError("the results were not read whole");
}
BENCHMARK(BM_SearchRoadVsComet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The results set tells its troubles in message boxes: here they are printed.
    zar::SetMessageBoxHandler([](const zar::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.text.simplified()));
        return zar::DefaultAnswer(r.style);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
