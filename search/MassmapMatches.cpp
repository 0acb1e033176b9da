/*
 * Writes and reads back the summary line of a peptide mapping, judges whether it reports too few
 * matches, and turns the settings that could cause that into advice. The line MassmapMatchLine
 * writes is the form that ReadMassmapMatchLine's pattern accepts, so the two must change together.
 */
#include "search/MassmapMatches.h"

#include "search/SearchParamsModel.h"

#include "platform/core/Numbers.h"

#include <QRegularExpression>
#include <QStringList>

namespace zar {

namespace {

// Fewer than one match in this many spectra counts as almost none.
constexpr int kFewMatchesDivisor = 20;
// A peptide tolerance wider than this leaves many database peptides within reach of an ion.
constexpr double kWideTolerance = 0.1;

}  // namespace

QString MassmapMatchLine(int matched, int spectra) {
    return QStringLiteral("massmap: %1 of %2 spectra matched a protein").arg(matched).arg(spectra);
}

bool ReadMassmapMatchLine(const QString& output, int& matched, int& spectra) {
    // MultilineOption lets ^ and $ match at each line of the output, not only at its ends.
    static const QRegularExpression line(
        QStringLiteral("^massmap: (\\d+) of (\\d+) spectra matched a protein$"),
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    // Only the last matching line counts when the output holds several.
    for (auto it = line.globalMatch(output); it.hasNext();) last = it.next();
    if (!last.hasMatch()) return false;
    bool ok1 = false;
    bool ok2 = false;
    const int m = last.captured(1).toInt(&ok1);
    const int s = last.captured(2).toInt(&ok2);
    // toInt fails on digits beyond the range of int, and then neither count is changed.
    if (!ok1 || !ok2) return false;
    matched = m;
    spectra = s;
    return true;
}

bool AlmostNoneMatched(int matched, int spectra) {
    // The product is taken in 64 bits so a large matched cannot overflow. For 588 spectra, 29
    // matches give 580 < 588, almost none, while 30 give 600, which is not. Zero spectra is never
    // almost none.
    return spectra > 0 && static_cast<qint64>(matched) * kFewMatchesDivisor < spectra;
}

QString FewMatchesAdvice(const SearchParamsModel& model) {
    QStringList lines;
    // value gives an empty name for an index outside the list, which the advice shows as "none".
    const QString enzyme = model.EnzymeListNames().value(model.basic.enzymeIndex);
    if (model.basic.enzymeIndex <= 0)
        lines << QStringLiteral(
                     "- Enzyme %1 (Basic Parameters) takes every protein whole, and a whole "
                     "protein is no ion of the run: choose the enzyme of the digest (Trypsin).")
                     .arg(enzyme.isEmpty() ? QStringLiteral("none") : enzyme);
    if (model.basic.massType == 0)
        lines << QStringLiteral(
            "- Average masses (Basic Parameters) lie up to a dalton above the monoisotopic ions "
            "a high-resolution instrument measures: choose Monoisotopic.");
    // %.4g prints 0.5 as "0.5" and 1.25 as "1.25".
    if (model.advanced.peptideTolerance > kWideTolerance)
        lines << QStringLiteral(
                     "- A Peptide tolerance of %1 (Advanced Parameters, (M+H)+ units) leaves "
                     "hundreds of database peptides within reach of every ion: an Orbitrap "
                     "measures within a few ppm, 0.01 at most.")
                     .arg(QCFormat("%.4g", model.advanced.peptideTolerance));
    // With no setting to blame, the advice turns to the database and the Mass Range.
    if (lines.isEmpty())
        return QStringLiteral(
            "The run's MS spectra may show no peptides of the database's proteins: check that "
            "the database is the sample's and the Mass Range holds its ions.");
    return QStringLiteral("So few matches point at the settings rather than the sample:\n") +
           lines.join(QLatin1Char('\n'));
}

}  // namespace zar
