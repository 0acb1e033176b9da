#pragma once
// Runs for the benchmarks: BSA2's spectra (MS1 and MS2 in turn, as the instrument took them,
// with their peaks) repeated into runs of any number of spectra, their scan times carried on
// from copy to copy, written once as indexed mzML (or without the index, as many converters
// write runs) into $ZAR_BENCH_DATA/runs (else ~/.cache/zar-bench/runs). Where BSA2 is not at
// hand (scripts/fetch-real-data.sh; ZAR_REAL_DATA names its folder), the demo generator's run of
// as many spectra, with BSA2's mean peak count, stands in. Spectrum i of a repeated run (from 0)
// is BSA2's spectrum i % 1690, numbered i + 1.

#include "bench/BenchSupport.h"
#include "platform/rawfile/RunFileWriter.h"
#include "tools/demo/DemoRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace zarbench {

inline constexpr int kBsa2MeanPeaks = 182;

inline QString RealRun() {
    const QFileInfo file(RealDataFolder() + "/BSA2.mzML");
    return file.isFile() ? file.absoluteFilePath() : QString();
}

inline QString RunsFolder() {
    return BenchDataFolder() + "/runs";
}

// ---- the runs ----

// An indexed mzML run's parts: what comes before its spectra (the root, the header and the
// spectrum list's start tag), each spectrum's element, and what closes the run.
struct RunParts {
    QByteArray head;
    std::vector<QByteArray> spectra;
    QByteArray tail = "\t\t</spectrumList>\n\t</run>\n</mzML>\n";
};

inline bool SplitRun(const QByteArray& run, RunParts& parts) {
    const qsizetype list = run.indexOf("<spectrumList");
    if (list < 0) return false;
    const qsizetype listEnd = run.indexOf('\n', list);
    parts.head = run.left(listEnd + 1);
    for (qsizetype at = run.indexOf("<spectrum ", listEnd); at >= 0;
         at = run.indexOf("<spectrum ", at)) {
        const QByteArray close = "</spectrum>";
        const qsizetype end = run.indexOf(close, at);
        if (end < 0) return false;
        parts.spectra.push_back(run.mid(at, end + close.size() - at));
        at = end;
    }
    return !parts.spectra.empty();
}

// Replaces the value of the first `name="..."` of `text` at or after `from`.
inline void SetAttribute(QByteArray& text, const QByteArray& name, const QByteArray& value,
                         qsizetype from = 0) {
    const qsizetype at = text.indexOf(name + "=\"", from);
    if (at < 0) return;
    const qsizetype start = at + name.size() + 2;
    text.replace(start, text.indexOf('"', start) - start, value);
}

inline double ScanTimeSeconds(const QByteArray& spectrum, qsizetype* valueAt = nullptr) {
    const qsizetype param = spectrum.indexOf("name=\"scan start time\"");
    if (param < 0) return 0.0;
    const qsizetype at = spectrum.indexOf("value=\"", param) + 7;
    if (valueAt) *valueAt = at;
    return spectrum.mid(at, spectrum.indexOf('"', at) - at).toDouble();
}

// BSA2's spectra repeated into a run of `count`: each copy's times follow the last copy's.
inline bool WriteRepeatedRun(const QByteArray& bsa2, int count, bool indexed, const QString& path) {
    RunParts parts;
    if (!SplitRun(bsa2, parts)) return false;
    double first = ScanTimeSeconds(parts.spectra.front());
    double last = first;
    for (const QByteArray& s : parts.spectra) {
        first = std::min(first, ScanTimeSeconds(s));
        last = std::max(last, ScanTimeSeconds(s));
    }
    const double period = (last - first) * (1.0 + 1.0 / static_cast<double>(parts.spectra.size()));
    QByteArray head = parts.head;
    SetAttribute(head, "count", QByteArray::number(count), head.indexOf("<spectrumList"));
    if (!indexed) {
        const qsizetype root = head.indexOf("<indexedmzML");
        head.remove(root, head.indexOf('\n', root) + 1 - root);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    qint64 at = 0;
    const auto write = [&](const QByteArray& bytes) {
        at += bytes.size();
        return out.write(bytes) == bytes.size();
    };
    bool ok = write(head);
    std::vector<qint64> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    const auto copies = static_cast<int>(parts.spectra.size());
    for (int i = 0; i < count && ok; ++i) {
        QByteArray s = parts.spectra[static_cast<std::size_t>(i % copies)];
        SetAttribute(s, "id", "spectrum=" + QByteArray::number(i + 1));
        SetAttribute(s, "index", QByteArray::number(i));
        qsizetype valueAt = 0;
        const double time = ScanTimeSeconds(s, &valueAt) + (i / copies) * period;
        s.replace(valueAt, s.indexOf('"', valueAt) - valueAt, QByteArray::number(time, 'g', 15));
        ok = write("\t\t\t");
        offsets.push_back(at);
        ok = ok && write(s) && write("\n");
    }
    ok = ok && write(parts.tail);
    if (indexed && ok) {
        QByteArray index = "<indexList count=\"1\">\n\t<index name=\"spectrum\">\n";
        for (std::size_t i = 0; i < offsets.size(); ++i)
            index += "\t\t<offset idRef=\"spectrum=" + QByteArray::number(i + 1) + "\">" +
                     QByteArray::number(offsets[i]) + "</offset>\n";
        index += "\t</index>\n</indexList>\n";
        const qint64 indexAt = at;
        ok = write(index) && write("<indexListOffset>" + QByteArray::number(indexAt) +
                                   "</indexListOffset>\n<fileChecksum>0</fileChecksum>\n"
                                   "</indexedmzML>\n");
    }
    return ok && out.flush();
}

// Without BSA2: the demo run of as many spectra, written indexed and then stripped of its index
// where none is wanted.
inline bool WriteDemoRun(int count, bool indexed, const QString& path) {
    zar::DemoSettings settings;
    settings.scanCount = count;
    settings.peaksPerScan = kBsa2MeanPeaks;
    const zar::DemoRun run = zar::MakeDemoRun(settings);
    QString error;
    if (!zar::WriteRunFile(
            path, count, [&run](int i) { return run.scans[static_cast<std::size_t>(i)]; }, error))
        return false;
    if (indexed) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    const QByteArray whole = file.readAll();
    const qsizetype start = whole.indexOf("<mzML");
    const qsizetype end = whole.indexOf("</mzML>") + 7;
    const QByteArray bare =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + whole.mid(start, end - start) + '\n';
    return file.resize(0) && file.seek(0) && file.write(bare) == bare.size();
}

// The run of `count` spectra, written the first time it is asked for.
inline QString BenchRun(int count, bool indexed) {
    static std::map<std::pair<int, bool>, QString> made;
    const auto key = std::make_pair(count, indexed);
    if (const auto it = made.find(key); it != made.end()) return it->second;
    const QString real = RealRun();
    const QString path = QStringLiteral("%1/%2-%3%4.mzML")
                             .arg(RunsFolder(), real.isEmpty() ? "demo" : "bsa2")
                             .arg(count)
                             .arg(indexed ? "" : "-noindex");
    if (!QFileInfo(path).isFile()) {
        QDir().mkpath(RunsFolder());
        const QString part = path + ".part";
        QByteArray bsa2;
        if (!real.isEmpty()) {
            QFile file(real);
            if (file.open(QIODevice::ReadOnly)) bsa2 = file.readAll();
        }
        const bool written = bsa2.isEmpty() ? WriteDemoRun(count, indexed, part)
                                            : WriteRepeatedRun(bsa2, count, indexed, part);
        if (!written || !QFile::rename(part, path)) {
            QFile::remove(part);
            std::fprintf(stderr, "Cannot write the run %s\n", qPrintable(path));
            return made[key] = QString();
        }
    }
    return made[key] = path;
}

}  // namespace zarbench
