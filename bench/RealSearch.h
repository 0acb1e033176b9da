#pragma once
// The program's own search of a real run, the README's first search: dravel_msn writes the .dta
// files of BSA2.mzML (Threshold 0, Minimum Ion Count 10: 1,160 spectra) and sorvex27 scores them
// with Comet against proteins.fasta (the real database) and writes the .out files (monoisotopic
// masses, trypsin, cysteines +57.021464, methionines +15.9949 at will, the default file's
// peptide tolerance of 1 and 12 lines shown: 12 peptides and 33 lines a file). Done once and
// kept in $ZAR_BENCH_DATA/bsa2-readme-search (else ~/.cache/zar-bench), so that the results
// folders of the benchmarks carry real scores, peptides and references, as many as a user's.
//
// Needs the real data (scripts/fetch-real-data.sh), comet-ms and the search programs beside the
// benchmark program; the folder is empty without them.

#include "bench/BenchSupport.h"
#include "search/ParamFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace zarbench {

inline QString ProgramBeside(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// Runs a program to its end in a folder, its output thrown away; false when it failed.
inline bool RunInFolder(
    const QString& program, const QStringList& arguments, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The settings of the README's first search, written as sorvex.params into the folder.
inline bool WriteSearchParams(const QString& folder, const QString& database) {
    zar::CParamFile file;
    file.LoadDefaults(zar::ParamFileType::Sorvex);
    const std::pair<const char*, QString> entries[] = {
        {"first_database_name", database},
        {"enzyme_number", QStringLiteral("1")},
        {"mass_type_parent", QStringLiteral("1")},
        {"mass_type_fragment", QStringLiteral("1")},
        {"peptide_mass_tolerance", QStringLiteral("1.0")},
        {"diff_search_options", QStringLiteral("15.9949 M 0.0 X 0.0 X")},
        {"add_C_Cysteine", QStringLiteral("57.021464")},
    };
    for (const auto& [key, value] : entries) file.SetEntryString(QString::fromLatin1(key), value);
    return file.SaveAs(QDir(folder).filePath(QStringLiteral("sorvex.params")));
}

// The arguments of the README's first extraction of `run` into `folder`.
inline QStringList ExtractionArguments(const QString& folder, const QString& run) {
    return {QStringLiteral("-D") + folder, QStringLiteral("-E0"), QStringLiteral("-I10"), run};
}

// The folder of the search of BSA2 (its .dta and .out files), made the first time; empty when it
// cannot be.
inline QString RealSearchFolder() {
    static const QString made = [] {
        const QString folder = BenchDataFolder() + QStringLiteral("/bsa2-readme-search");
        const QString complete = folder + QStringLiteral("/.complete");
        if (QFile::exists(complete)) return folder;
        const QString run = RealDataFile("BSA2.mzML");
        const QString database = RealDataFile("proteins.fasta");
        if (run.isEmpty() || database.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("comet-ms")).isEmpty()) {
            std::fprintf(stderr, "The real search needs BSA2.mzML, proteins.fasta and comet-ms\n");
            return QString();
        }
        std::fprintf(stderr, "Searching BSA2 into %s ...\n", qPrintable(folder));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (!WriteSearchParams(folder, database) ||
            !RunInFolder(ProgramBeside("dravel_msn"), ExtractionArguments(folder, run), folder) ||
            !RunInFolder(ProgramBeside("sorvex27"), {}, folder) ||
            !QFile(complete).open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "The search of BSA2 failed\n");
            return QString();
        }
        return folder;
    }();
    return made;
}

}  // namespace zarbench
