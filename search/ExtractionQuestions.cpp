/*
 * Builds the texts asked before .dta files are removed or written, and counts the .out files that
 * have no .dta file of the same name. OutFilesWithoutDta pairs the two kinds of files by their
 * names without extension.
 */
#include "search/ExtractionQuestions.h"

#include "platform/core/Numbers.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace zar {

QString MassRangeLeavesOutText(double low, double high, int outside, int total,
                               const QString& action) {
    // The bounds are printed with two decimals: 1000 and 2000 read "1000.00-2000.00".
    return QStringLiteral(
               "The Mass Range %1-%2 leaves out %3 of the %4 MS/MS spectra of this run: their "
               "precursors' (M+H)+ lie outside it.\n\n%5")
        .arg(QCFormat("%.2f", low), QCFormat("%.2f", high))
        .arg(outside)
        .arg(total)
        .arg(action);
}

QString OutFilesLeftText(const QString& folder, int outFiles) {
    return QStringLiteral(
               "%1 holds %2 .out files, the results of a search of the .dta files that are about "
               "to be removed: without them those results cannot be shown.\n\nRemove the .out "
               "files too?\n\nYes: remove them with the .dta files.\nNo: keep them; they are shown "
               "again once .dta files of the same names are there.\nCancel: remove nothing and "
               "make nothing.")
        .arg(QDir::toNativeSeparators(folder))
        .arg(outFiles);
}

int OutFilesWithoutDta(const QString& folder) {
    const QDir dir(folder);
    // Lists readable regular files that match pattern and cuts off the last four characters, the
    // extension with its dot: "a.2.dta" gives "a.2".
    const auto bases = [&dir](const QString& pattern) {
        QSet<QString> names;
        for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Readable))
            names.insert(name.left(name.size() - 4));
        return names;
    };
    const QSet<QString> spectra = bases(QStringLiteral("*.dta"));
    int without = 0;
    // "x.out" is counted unless "x.dta" is among the spectra.
    for (const QString& base : bases(QStringLiteral("*.out")))
        if (!spectra.contains(base)) ++without;
    return without;
}

QString OutFilesWithoutDtaText(int count) {
    // None, or a negative count, gives an empty text, so the caller can show nothing; one file
    // gets the singular wording.
    if (count <= 0) return QString();
    if (count == 1)
        return QStringLiteral(
            "1 .out file left without its .dta file: its spectrum and ions cannot be shown");
    return QStringLiteral(
               "%1 .out files left without their .dta files: their spectra and ions cannot be "
               "shown")
        .arg(count);
}

}  // namespace zar
