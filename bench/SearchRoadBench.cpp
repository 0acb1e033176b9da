// The whole search road of a real run against Comet run by hand: what a user waits for between
// Start Search and the results on screen, against what a Comet user waits for the same search.
//
// Ours, the README's first search (RealSearch.h): dravel_msn writes the .dta files of BSA2.mzML
// (Threshold 0, Minimum Ion Count 10), sorvex27 scores them with Comet and writes the .out
// files, and the results set reads them back. Before each of our turns the last turn's .dta and
// .out files are removed as Start Search removes them (RemoveResultFiles); that removal is timed
// apart ("remove_ms") and is no part of our time.
//
// Comet alone: comet-ms as its user runs it on the very input ours hands it, captured once before
// the timings from a run of sorvex27 that keeps Comet's files (ZAR_COMET_WORK_DIR), never written
// again by hand: the parameter file and the spectra (the MGF of the spectra the extraction wrote,
// 1,160 where the run holds 1,166 MS/MS spectra), with the database on the command line as
// sorvex27 gives it. Neither side reads what the other wrote in the timed runs.
//
// Both are whole processes; they run in turn in every iteration, which goes first alternating,
// and the counters give both times, their ratio (of the sums, the range and the median of the
// pairs' ratios, "vs_comet_median"), the processor time of each and the load average, and our
// time phase by phase. After both (outside both timings), the best hit of every spectrum both
// searched is compared: Comet numbers the MGF's entries, which follow the .dta files in name
// order, and each entry's charge must be the .dta file's; its peptide (I read as L) must be the
// same on nearly all.
//
// Needs the real data (scripts/fetch-real-data.sh; ZAR_REAL_DATA names its folder) and
// comet-ms; skipped without them.

#include "bench/BenchSupport.h"
#include "bench/RealSearch.h"

#include "document/SorvexResults.h"
#include "platform/core/MessageBox.h"
#include "search/ResultFileRemoval.h"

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

// Comet's: the first line of rank 1 of each entry and charge of its tab-separated output,
// columns found by name, as the spectrum of the .dta file the entry was made of (`names`: the
// .dta files in name order; entry i from 1 is names[i - 1]). An entry whose charge is not its
// file's counts in `mismatched`.
BestHits CometBestHits(const QString& path, const QStringList& names, int& mismatched) {
    BestHits hits;
    mismatched = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return hits;
    const auto fieldsOf = [](QByteArray line) {
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return line.split('\t');
    };
    file.readLine();  // the version
    const QList<QByteArray> columns = fieldsOf(file.readLine());
    const auto column = [&columns](const char* name) { return columns.indexOf(QByteArray(name)); };
    const qsizetype scan = column("scan"), num = column("num"), charge = column("charge"),
                    xcorr = column("xcorr"), peptide = column("plain_peptide");
    if (scan < 0 || num < 0 || charge < 0 || xcorr < 0 || peptide < 0) return hits;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = fieldsOf(file.readLine());
        if (fields.size() < columns.size() || fields[num].toInt() != 1) continue;
        const int entry = fields[scan].toInt();
        // "BSA2.first.last.charge.dta"
        const QStringList parts = names.value(entry - 1).split(QLatin1Char('.'));
        if (parts.size() < 5 || parts[parts.size() - 2].toInt() != fields[charge].toInt()) {
            ++mismatched;
            continue;
        }
        const int first = parts[parts.size() - 4].toInt();
        if (first != parts[parts.size() - 3].toInt()) continue;
        hits.try_emplace(
            {first, fields[charge].toInt()},
            Best{Letters(QString::fromLatin1(fields[peptide])), fields[xcorr].toDouble()});
    }
    return hits;
}

// Comet's input for the search of `results` as sorvex27 hands it over (its parameter file and
// the MGF of the spectra), captured from a run that keeps Comet's files, copied into `folder` as
// comet.params and spectra.mgf; false when it was not captured.
bool CaptureCometInput(const QString& results, const QString& capture, const QString& folder) {
    QProcessEnvironment keeping = QProcessEnvironment::systemEnvironment();
    keeping.insert(QStringLiteral("ZAR_COMET_WORK_DIR"), capture);
    if (!RunInFolder(ProgramBeside("sorvex27"), {}, results, keeping)) return false;
    const QStringList runs =
        QDir(capture).entryList({QStringLiteral("comet-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (runs.size() != 1) return false;
    for (const QString name : {QStringLiteral("comet.params"), QStringLiteral("spectra.mgf")}) {
        const QString given = QDir(capture).filePath(runs.front() + QLatin1Char('/') + name);
        const QString copy = QDir(folder).filePath(name);
        QFile::remove(copy);
        if (!QFile::copy(given, copy)) return false;
    }
    return true;
}

// The median of the ratios of the pairs.
double MedianRatio(const std::vector<double>& ratios) {
    if (ratios.empty()) return 0.0;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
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
    const QStringList extraction = zarbench::ExtractionArguments(results, run);
    if (!zarbench::WriteSearchParams(results, database) ||
        !RunInFolder(ProgramBeside("dravel_msn"), extraction, results)) {
        state.SkipWithError("the search programs failed");
        return;
    }
    if (!CaptureCometInput(results, work.filePath(QStringLiteral("captured")), alone)) {
        state.SkipWithError("sorvex27 handed Comet no input to capture");
        return;
    }
    // The spectra in the order sorvex27 hands them to Comet.
    const QStringList spectra =
        QDir(results).entryList({QStringLiteral("*.dta")}, QDir::Files, QDir::Name);
    const QStringList removed = {QStringLiteral(".dta"), QStringLiteral(".out")};

    int hits = 0;
    std::unique_ptr<zar::CSorvexResults> set;
    bool failed = false;
    // Where our time goes, summed over the iterations: the extraction, the search (Comet within
    // it) and reading the results back; and the removal of the last turn's files before each,
    // timed apart.
    enum Phase { kRemove, kExtract, kSearch, kRead, kPhases };
    double phases[kPhases] = {};
    int removedFiles = 0;
    const auto prepare = [&](bool oursTurn) {
        if (!oursTurn) return;
        const auto start = std::chrono::steady_clock::now();
        const zar::ResultFileRemoval removal = zar::RemoveResultFiles(results, removed, nullptr);
        phases[kRemove] += zarbench::Seconds(std::chrono::steady_clock::now() - start);
        removedFiles = removal.found;
        failed = failed || removal.Left() != 0 || !removal.error.isEmpty();
    };
    const auto road = [&] {
        auto mark = std::chrono::steady_clock::now();
        const auto lap = [&](Phase phase) {
            const auto now = std::chrono::steady_clock::now();
            phases[phase] += zarbench::Seconds(now - mark);
            mark = now;
        };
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
    };
    const auto anchor = [&] {
        failed = failed ||
                 !RunInFolder(comet,
                              {QStringLiteral("-Pcomet.params"), QStringLiteral("-D") + database,
                               QStringLiteral("-Nalone"), QStringLiteral("spectra.mgf")},
                              alone);
    };
    const double loadBefore = zarbench::LoadAverage();
    // After both: the same best peptide, spectrum by spectrum.
    int common = 0, same = 0, confidentDiffer = 0, mismatched = 0;
    std::size_t ours = 0, comets = 0;
    const zarbench::Interleaved total =
        zarbench::RunInterleavedFrom(state, "comet", prepare, road, anchor, [&] {
            const BestHits theirs = CometBestHits(QDir(alone).filePath(QStringLiteral("alone.txt")),
                                                  spectra, mismatched);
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
                                 spectrum.first, spectrum.second, qPrintable(best.peptide),
                                 best.xcorr, qPrintable(it->second.peptide), it->second.xcorr);
            }
        });
    const double n = std::max<double>(static_cast<double>(state.iterations()), 1.0);
    state.counters["remove_ms"] = 1e3 * phases[kRemove] / n;
    state.counters["removed_files"] = removedFiles;
    state.counters["extract_ms"] = 1e3 * phases[kExtract] / n;
    state.counters["search_ms"] = 1e3 * phases[kSearch] / n;
    state.counters["read_ms"] = 1e3 * phases[kRead] / n;
    state.counters["vs_comet_median"] = MedianRatio(total.pairRatios());
    state.counters["spectra"] = static_cast<double>(spectra.size());
    state.counters["hits"] = hits;
    state.counters["load1"] = (loadBefore + zarbench::LoadAverage()) / 2.0;
    state.counters["best_ours"] = static_cast<double>(ours);
    state.counters["best_comet"] = static_cast<double>(comets);
    state.counters["best_common"] = common;
    state.counters["best_same"] = same;
    if (failed) state.SkipWithError("a run or a removal failed");
    if (hits < static_cast<int>(spectra.size()))
        state.SkipWithError("the results were not read whole");
    if (mismatched > 0) state.SkipWithError("Comet's entries are not the .dta files in name order");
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
