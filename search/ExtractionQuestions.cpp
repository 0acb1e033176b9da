#include "search/ExtractionQuestions.h"

#include "platform/core/Numbers.h"

#include <QDir>

namespace zar {

QString MassRangeLeavesOutText(double low, double high, int outside, int total,
                               const QString& action) {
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
               "again once .dta files of the same names are there.\nCancel: remove and make "
               "nothing.")
        .arg(QDir::toNativeSeparators(folder))
        .arg(outFiles);
}

}  // namespace zar
