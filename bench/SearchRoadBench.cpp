// The whole search road of a real run against Comet run by hand: what a user waits for between
// Start Search and the results on screen, against what a Comet user waits for the same search.
//
// Ours, with the README's first-search settings: dravel_msn writes the .dta files of BSA2.mzML
// (Threshold 0, Minimum Ion Count 10), sorvex27 scores them with Comet (monoisotopic masses,
// trypsin, cysteines +57.021464, methionines +15.9949 at will, the default file's tolerance of 1
// and 12 lines shown) and writes the .out files, and the results set reads them back.
//
// Comet alone: comet-ms as its user runs it on the same run with the very settings ours gives
// it: the parameter file sorvex27 hands Comet, captured once before the timings from a run of
// sorvex27 that keeps Comet's files (ZAR_COMET_WORK_DIR), never written again by hand; the
// database on the command line, as sorvex27 gives it; and BSA2.mzML itself as its spectra.
// Neither side reads what the other wrote.
//
// Both are whole processes; they run in turn in every iteration, which goes first alternating,
// and the counters give both times, their ratio (of the sums, and the median of the pairs'
// ratios, "vs_comet_median"), the processor time of each and the load average, and our time
// phase by phase. After both (outside both timings), the best hit of every spectrum both
// searched, found by its scan and charge, is compared: its peptide (I read as L) must be the
// same on nearly all.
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
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using zarbench::ProgramBeside;
using zarbench::RealDataFile;
using zarbench::RunInFolder;

// A spectrum by its scan and charge, and the letters of its best peptide (I as L) with its XCorr.
using Spectrum = std::pair<int, int>;
struct Best {
    QString peptide;
    double xcorr = 0.0;
};
using BestHits = std::map<Spectrum, Best>;

QString Letters(const QString& peptide) {
    QString letters;
    for (const QChar c : peptide)
        if (c.isUpper()) letters += c == QLatin1Char('I') ? QLatin1Char('L') : c;
    return letters;
}

// Ours: the hits of the results set ("X.PEPTIDE.Y"; scan and charge from the file's name,
// "base.first.last.charge.out"), spectra of one scan only.
BestHits OurBestHits(const zar::CSorvexResults& set) {
    BestHits hits;
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const zar::SearchHitRecord& hit = *set.GetHit(i);
        if (hit.peptide.isEmpty()) continue;
        QString name = hit.fileInformation.trimmed();
        if (name.endsWith(QLatin1String(".out"))) name.chop(4);
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() < 4) continue;
        const int first = parts[parts.size() - 3].toInt();
        if (first != parts[parts.size() - 2].toInt()) continue;
        hits[{first, parts.back().toInt()}] = {
            Letters(hit.peptide.section(QLatin1Char('.'), 1, -2)), hit.correlation};
    }
    return hits;
}

// Comet's: the first line of rank 1 of each scan and charge of its tab-separated output, columns
// found by name.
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
    while (!file.atEnd()) {
        const QList<QByteArray> fields = fieldsOf(file.readLine());
        if (fields.size() < names.size() || fields[num].toInt() != 1) continue;
        hits.try_emplace(
            {fields[scan].toInt(), fields[charge].toInt()},
            Best{Letters(QString::fromLatin1(fields[peptide])), fields[xcorr].toDouble()});
    }
    return hits;
}

// The parameter file sorvex27 hands Comet for the search of `results`, captured from a run that
// keeps Comet's files, copied into `folder` as comet.params; false when none was captured.
bool CaptureCometParams(const QString& results, const QString& capture, const QString& folder) {
    QProcessEnvironment keeping = QProcessEnvironment::systemEnvironment();
    keeping.insert(QStringLiteral("ZAR_COMET_WORK_DIR"), capture);
    if (!RunInFolder(ProgramBeside("sorvex27"), {}, results, keeping)) return false;
    const QStringList runs =
        QDir(capture).entryList({QStringLiteral("comet-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (runs.size() != 1) return false;
    const QString given = QDir(capture).filePath(runs.front() + QStringLiteral("/comet.params"));
    const QString params = QDir(folder).filePath(QStringLiteral("comet.params"));
    QFile::remove(params);
    return QFile::copy(given, params);
}

// The median of the ratios of the pairs.
double MedianRatio(const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.size(), anchor.size()); ++i)
        if (anchor[i] > 0.0) ratios.push_back(ours[i] / anchor[i]);
    if (ratios.empty()) return 0.0;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    return ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2.0;
}

void BM_SearchRoadVsComet(benchmark::State& state) {
    const QString run = RealDataFile("BSA2.mzML");
    const QString database = RealDataFile("proteins.fasta");
    if (run.isEmpty() || database.isEmpty()) {
        state.SkipWithError("real data not fetched (scripts/fetch-real-data.sh)");
        return;
    }
    const QString comet = QStandardPaths::findExecutable(QStringLiteral("comet-ms"));
    if (comet.isEmpty()) {
        state.SkipWithError("comet-ms is not installed");
        return;
    }
    QTemporaryDir work;
    const QString results = work.filePath(QStringLiteral("results"));
    const QString alone = work.filePath(QStringLiteral("comet"));
    QDir().mkpath(results);
    QDir().mkpath(alone);
    qputenv("ZAR_CONFIG_DIR", work.filePath(QStringLiteral("config")).toLocal8Bit());
    const QStringList extraction = {QStringLiteral("-D") + results, QStringLiteral("-E0"),
                                    QStringLiteral("-I10"), run};
    if (!zarbench::WriteSearchParams(results, database, QStringLiteral("1.0")) ||
        !RunInFolder(ProgramBeside("dravel_msn"), extraction, results)) {
        state.SkipWithError("the search programs failed");
        return;
    }
    if (!CaptureCometParams(results, work.filePath(QStringLiteral("captured")), alone)) {
        state.SkipWithError("sorvex27 handed Comet no parameter file to capture");
        return;
    }
    const int spectra = static_cast<int>(QDir(results).entryList({QStringLiteral("*.dta")}).size());

    int hits = 0;
    std::unique_ptr<zar::CSorvexResults> set;
    bool failed = false;
    // Where our time goes, summed over the iterations: removing the old files, the extraction,
    // the search (Comet within it) and reading the results back.
    enum Phase { kRemove, kExtract, kSearch, kRead, kPhases };
    double phases[kPhases] = {};
    // Each side's wall time, pair by pair.
    std::vector<double> oursWall, anchorWall;
    const auto road = [&] {
        const auto start = std::chrono::steady_clock::now();
        auto mark = start;
        const auto lap = [&](Phase phase) {
            const auto now = std::chrono::steady_clock::now();
            phases[phase] += zarbench::Seconds(now - mark);
            mark = now;
        };
        for (const QString& name :
             QDir(results).entryList({QStringLiteral("*.dta"), QStringLiteral("*.out")}))
            QFile::remove(QDir(results).filePath(name));
        lap(kRemove);
        failed = failed || !RunInFolder(ProgramBeside("dravel_msn"), extraction, results);
        lap(kExtract);
        failed = failed || !RunInFolder(ProgramBeside("sorvex27"), {}, results);
        lap(kSearch);
        set = std::make_unique<zar::CSorvexResults>();
        set->SetRawFilePath(run);
        set->Initialize();
        set->ReadResults(results);
        hits = set->GetHitCount();
        lap(kRead);
        oursWall.push_back(zarbench::Seconds(std::chrono::steady_clock::now() - start));
    };
    const auto anchor = [&] {
        const auto start = std::chrono::steady_clock::now();
        failed = failed ||
                 !RunInFolder(comet,
                              {QStringLiteral("-Pcomet.params"), QStringLiteral("-D") + database,
                               QStringLiteral("-Nalone"), run},
                              alone);
        anchorWall.push_back(zarbench::Seconds(std::chrono::steady_clock::now() - start));
    };
    const double loadBefore = zarbench::LoadAverage();
    // After both: the same best peptide, spectrum by spectrum.
    int common = 0, same = 0, confidentDiffer = 0;
    std::size_t ours = 0, comets = 0;
    zarbench::RunInterleaved(state, "comet", road, anchor, [&] {
        const BestHits theirs = CometBestHits(QDir(alone).filePath(QStringLiteral("alone.txt")));
        const BestHits mine = set ? OurBestHits(*set) : BestHits();
        ours = mine.size();
        comets = theirs.size();
        common = same = confidentDiffer = 0;
        int shown = 0;
        for (const auto& [spectrum, best] : mine) {
            const auto it = theirs.find(spectrum);
            if (it == theirs.end()) continue;
            ++common;
            if (best.peptide == it->second.peptide) {
                ++same;
                continue;
            }
            // A spectrum either side scores well is no noise: its best peptide must agree.
            if (std::max(best.xcorr, it->second.xcorr) >= 2.0) ++confidentDiffer;
            if (shown++ < 5)
                std::fprintf(stderr, "scan %d %d+: ours %s (%.2f), Comet's %s (%.2f)\n",
                             spectrum.first, spectrum.second, qPrintable(best.peptide), best.xcorr,
                             qPrintable(it->second.peptide), it->second.xcorr);
        }
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["remove_ms"] = 1e3 * phases[kRemove] / n;
    state.counters["extract_ms"] = 1e3 * phases[kExtract] / n;
    state.counters["search_ms"] = 1e3 * phases[kSearch] / n;
    state.counters["read_ms"] = 1e3 * phases[kRead] / n;
    state.counters["vs_comet_median"] = MedianRatio(oursWall, anchorWall);
    state.counters["spectra"] = spectra;
    state.counters["hits"] = hits;
    state.counters["load1"] = (loadBefore + zarbench::LoadAverage()) / 2.0;
    state.counters["best_ours"] = static_cast<double>(ours);
    state.counters["best_comet"] = static_cast<double>(comets);
    state.counters["best_common"] = common;
    state.counters["best_same"] = same;
    if (failed) state.SkipWithError("a run failed");
    if (hits < spectra) state.SkipWithError("the results were not read whole");
    if (common < static_cast<int>(ours) * 95 / 100)
        state.SkipWithError("Comet alone did not search the spectra we searched");
    if (confidentDiffer > 0 || same < common * 99 / 100)
        state.SkipWithError("our best peptides differ from Comet's");
}
BENCHMARK(BM_SearchRoadVsComet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The results set tells its troubles in message boxes: here they are printed.
    zar::SetMessageBoxHandler([](const zar::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.text.simplified()));
        return zar::DefaultAnswer(r.style);
    });
    return zarbench::RunBenchmarks(argc, argv);
}
