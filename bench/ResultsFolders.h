#pragma once
// Results folders of a real search at any size: the .out files of the README's first search of
// BSA2 against proteins.fasta (RealSearch.h: 12 peptides and 33 lines a file) repeated, copy
// after copy, as the search of a run made of BSA2's spectra repeated (BenchRuns.h) would have
// written them. Every file keeps its real hits, scores, peptides and references; copy k of the
// file of BSA2's spectrum i (from 0) is named after spectrum i + 1 + k * 1690 of the repeated
// run, "<run>.<scan>.<scan>.<z>.out", and names itself so. Each .out file has its .dta file
// beside it, as a search leaves them (a link to the real one: the folder is as large to list,
// not on the disk). The real database lies beside the files, so that the protein masses are
// computed over it as a real load does.
//
// A folder is written once and kept in $ZAR_BENCH_DATA (else ~/.cache/zar-bench).

#include "bench/BenchSupport.h"
#include "bench/RealSearch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include <unistd.h>

namespace zarbench {

inline constexpr int kBsa2Spectra = 1690;
// The reader numbers BSA2's spectra from 1 (their native ids name no scans).
inline constexpr int kBsa2FirstScan = 1;

// One .out file of the real search: its spectrum's index in BSA2 (from 0), the charge, its
// name, and the paths of the file and of its .dta file. Its text is read only while a folder is
// written: a walk's process measures its memory beside a fresh program's, and the search's texts
// it kept were megabytes of its own.
struct RealOutFile {
    int index = 0;
    int lastIndex = 0;
    int charge = 0;
    QByteArray name;
    QString path;
    QString dta;
};

// The text of a real .out file; empty when it cannot be read.
inline QByteArray RealOutText(const RealOutFile& f) {
    QFile file(f.path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The real search's .out files in the order of their spectra; empty without the search.
inline const std::vector<RealOutFile>& RealOutFiles() {
    static const std::vector<RealOutFile> files = [] {
        std::vector<RealOutFile> read;
        const QString folder = RealSearchFolder();
        if (folder.isEmpty()) return read;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.out")}, QDir::Files)) {
            // "BSA2.first.last.charge.out"
            const QStringList parts = name.split(QLatin1Char('.'));
            QFile file(QDir(folder).filePath(name));
            if (parts.size() != 5 || !file.open(QIODevice::ReadOnly)) continue;
            RealOutFile f;
            f.index = parts[1].toInt() - kBsa2FirstScan;
            f.lastIndex = parts[2].toInt() - kBsa2FirstScan;
            f.charge = parts[3].toInt();
            f.name = name.toLatin1();
            f.path = file.fileName();
            f.dta = QDir(folder).filePath(name.chopped(4) + QStringLiteral(".dta"));
            if (f.index >= 0 && file.readAll().contains(f.name)) read.push_back(std::move(f));
        }
        std::sort(read.begin(), read.end(), [](const RealOutFile& a, const RealOutFile& b) {
            return std::pair(a.index, a.charge) < std::pair(b.index, b.charge);
        });
        return read;
    }();
    return files;
}

// How many .out files the search of a run of `spectra` repeated spectra has.
inline int RealResultFilesForSpectra(int spectra) {
    int count = 0;
    for (int copy = 0; copy * kBsa2Spectra < spectra; ++copy)
        for (const RealOutFile& f : RealOutFiles())
            if (copy * kBsa2Spectra + f.lastIndex + 1 <= spectra) ++count;
    return count;
}

// The folder of `files` .out files of the run named `run` (its base name), written once; empty
// when the real search cannot be had or the folder cannot be written.
inline QString ResultsFolder(int files, const QString& run = QStringLiteral("BSA2")) {
    static std::map<std::pair<QString, int>, QString> folders;
    const auto key = std::make_pair(run, files);
    if (const auto found = folders.find(key); found != folders.end()) return found->second;
    const std::vector<RealOutFile>& real = RealOutFiles();
    if (real.empty()) return folders[key] = QString();
    const QString folder =
        BenchDataFolder() + QStringLiteral("/readme-results-%1-%2").arg(run).arg(files);
    const QString complete = folder + QStringLiteral("/.complete");
    if (!QFile::exists(complete)) {
        std::fprintf(stderr, "Writing %d result files into %s ...\n", files, qPrintable(folder));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        bool ok = QFile::copy(RealDataFile("proteins.fasta"), folder + "/proteins.fasta");
        QByteArray list;
        std::vector<QByteArray> texts;
        for (const RealOutFile& f : real) texts.push_back(RealOutText(f));
        for (int n = 0; ok && n < files; ++n) {
            const RealOutFile& f = real[static_cast<std::size_t>(n) % real.size()];
            const int copy = n / static_cast<int>(real.size());
            const QByteArray base = QFile::encodeName(run) + '.' +
                                    QByteArray::number(copy * kBsa2Spectra + f.index + 1) + '.' +
                                    QByteArray::number(copy * kBsa2Spectra + f.lastIndex + 1) +
                                    '.' + QByteArray::number(f.charge);
            QByteArray text = texts[static_cast<std::size_t>(n) % real.size()];
            text.replace(text.indexOf(f.name), f.name.size(), base + ".out");
            const QByteArray path = QFile::encodeName(folder) + '/' + base;
            QFile out(QFile::decodeName(path + ".out"));
            ok = out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
            ok = ok &&
                 ::link(QFile::encodeName(f.dta).constData(), (path + ".dta").constData()) == 0;
            list += path + ".out" + '\0';
        }
        QFile names(folder + QStringLiteral("/.names"));
        ok = ok && names.open(QIODevice::WriteOnly) && names.write(list) == list.size();
        names.close();
        if (ok)
            QFile(complete).open(QIODevice::WriteOnly);
        else
            std::fprintf(stderr, "the folder could not be written\n");
        if (!ok) return folders[key] = QString();
    }
    return folders[key] = folder;
}

}  // namespace zarbench
