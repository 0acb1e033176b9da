/*
 * Builds the text of a ".out" result file. HeaderText writes the fixed header, each writer adds
 * its two title lines, then one line per hit followed by its continuation lines, and TailText
 * closes the hits with an empty line and the description lines. SearchOutText and MassmapOutText
 * differ only in their titles, the layout handed to OutHitNumbersText and the side of the
 * reference where "+N" goes. DescriptionLines and OutModificationsLine build the texts that
 * callers pass in as descriptions and header.modifications.
 */
#include "tools/common/OutFileText.h"

#include "document/OutFileFormat.h"
#include "platform/core/Numbers.h"

namespace zar {

namespace {

QString HeaderText(const OutFileHeader& h) {
    QString text;
    // The header opens with an empty line, and every header line after it is indented by one
    // blank.
    text += QLatin1Char('\n');
    text += QLatin1Char(' ') + h.fileName + QLatin1Char('\n');
    text += QLatin1Char(' ') + h.program + QLatin1Char('\n');
    text += QLatin1Char(' ') + h.line4 + QLatin1Char('\n');
    text += QLatin1Char(' ') + h.line5 + QLatin1Char('\n');
    // The readers take the seconds from the word after the second ", ".
    text += QStringLiteral(" %1, %2 sec. on %3\n").arg(h.date).arg(h.seconds).arg(h.host);
    // Two decimals unless the tolerance needs more (a bin width such as 1.0005).
    const bool twoDecimals =
        QCFormat("%.2f", h.fragmentTolerance).toDouble() == h.fragmentTolerance;
    text +=
        QCFormat(" (M+H)+ mass = %.4f ~ %.4f (+%d), fragment tol = %.*f, %s/%s\n", h.precursorMH,
                 h.precursorTolerance, h.charge, twoDecimals ? 2 : 4, h.fragmentTolerance,
                 h.monoPrecursor ? "MONO" : "AVG", h.monoFragments ? "MONO" : "AVG");
    text += QCFormat(" total inten = %.1f, lowest Sp = %.1f, # matched peptides = %d\n",
                     h.totalIntensity, h.lowestSp, h.matchedPeptides);
    text += QCFormat(" # amino acids = %lld, # proteins = %d, ",
                     static_cast<long long>(h.aminoAcids), h.proteins) +
            h.database + QLatin1Char('\n');
    text += QStringLiteral(" ion series nABYabcdVWXYZ: ") + h.ionSeries + QLatin1Char('\n');
    text += QCFormat(" display top %d/%d, ion %% = %.1f, CODE = ", h.displayTop,
                     h.displayDescriptions, h.ionPercent) +
            h.code + QLatin1Char('\n');
    // Example: "Trypsin (KR)" becomes "Trypsin_(KR)" and then "Trypsin_KR"; an empty or all-blank
    // name becomes "No_Enzyme".
    QString enzyme = h.enzyme.simplified();
    enzyme.replace(QLatin1Char(' '), QLatin1Char('_'));
    enzyme.remove(QLatin1Char('('));
    enzyme.remove(QLatin1Char(')'));
    if (enzyme.isEmpty()) enzyme = QStringLiteral("No_Enzyme");
    // The blank before "Enzyme:" is written only when there are modifications, so the line never
    // starts with a blank of its own.
    text += h.modifications + (h.modifications.isEmpty() ? QString() : QStringLiteral(" ")) +
            QStringLiteral("Enzyme: ") + enzyme + QLatin1Char('\n');
    // This empty line ends the header before the column titles.
    text += QLatin1Char('\n');
    return text;
}

// The section after the hits: an empty line ends them, then the descriptions.
QString TailText(const QStringList& descriptions) {
    QString text = QStringLiteral("\n");
    for (const QString& line : descriptions) text += line + QLatin1Char('\n');
    return text;
}

// The numbers of hit line `lineNumber` and the blanks before its words.
QString HitNumbers(OutHitLayout layout, int lineNumber, const OutFileHit& hit) {
    OutHitNumbers numbers;
    // A rank of 0 falls back to the hit's line number, counted from 1.
    numbers.correlationRank = hit.rank > 0 ? hit.rank : lineNumber;
    numbers.preliminaryRank = hit.spRank;
    numbers.proteinNumber = hit.proteinNumber;
    numbers.hitMass = hit.mh;
    numbers.deltaCn = hit.deltaCn;
    numbers.xcorr = hit.xcorr;
    numbers.sp = hit.sp;
    numbers.ionsMatched = hit.ionsMatched;
    numbers.ionsTotal = hit.ionsTotal;
    // Two blanks separate the numbers from the reference column.
    return OutHitNumbersText(layout, lineNumber, numbers) + QStringLiteral("  ");
}

QString ContinuationLines(const OutFileHit& hit) {
    QString text;
    for (const QString& other : hit.otherReferences)
        text += QStringLiteral("      ") + other + QLatin1Char('\n');
    return text;
}

}  // namespace

QString SearchOutText(const OutFileHeader& header, const std::vector<OutFileHit>& hits,
                      const QStringList& descriptions) {
    QString text = HeaderText(header);
    text += QStringLiteral(
        "  #   Rank/Sp    (M+H)+   deltCn   XCorr    Sp    Ions  Reference              "
        "Peptide\n");
    text += QStringLiteral(
        " ---  --------  ---------  ------  ------   -----  ----  ---------              "
        "-------\n");
    for (size_t i = 0; i < hits.size(); ++i) {
        const OutFileHit& hit = hits[i];
        QString reference = hit.reference;
        // Example: reference "P02769" with two further references is written "P02769 +2".
        if (hit.furtherReferences > 0)
            reference += QStringLiteral(" +%1").arg(hit.furtherReferences);
        text += HitNumbers(OutHitLayout::Search, static_cast<int>(i) + 1, hit);
        // leftJustified pads to 24 characters but does not cut a longer reference, so a longer one
        // pushes the peptide further right.
        text += reference.leftJustified(24) + QLatin1Char(' ') + hit.peptide + QLatin1Char('\n');
        text += ContinuationLines(hit);
    }
    return text + TailText(descriptions);
}

QString MassmapOutText(const OutFileHeader& header, const std::vector<OutFileHit>& hits,
                       const QStringList& descriptions) {
    QString text = HeaderText(header);
    text += QStringLiteral(
        "  #   Protein#     (M+H)+     Score   Peps     Reference              Peptide\n");
    text += QStringLiteral(
        " ---  --------  ---------  --------  -------  ---------              -------\n");
    for (size_t i = 0; i < hits.size(); ++i) {
        const OutFileHit& hit = hits[i];
        QString reference = hit.reference;
        if (hit.furtherReferences > 0)
            reference = QStringLiteral("+%1 ").arg(hit.furtherReferences) + reference;
        text += HitNumbers(OutHitLayout::Massmap, static_cast<int>(i) + 1, hit);
        text += reference.leftJustified(24) + QLatin1Char(' ') + hit.peptide + QLatin1Char('\n');
        text += ContinuationLines(hit);
    }
    return text + TailText(descriptions);
}

QStringList DescriptionLines(const std::vector<OutFileHit>& hits,
                             const QHash<QString, QString>& descriptions, int count) {
    QStringList lines;
    QStringList described;
    for (const OutFileHit& hit : hits) {
        // With count 0 or less no line is made.
        if (described.size() >= count) break;
        // Repeated references and references without a description are skipped without using up a
        // number, so the lines stay numbered 1, 2, 3 in hit order.
        if (described.contains(hit.reference) || !descriptions.contains(hit.reference)) continue;
        described << hit.reference;
        // "%3d.  " gives "  1.  " for the first line.
        lines << QCFormat("%3d.  ", static_cast<int>(described.size())) +
                     descriptions.value(hit.reference);
    }
    return lines;
}

QString FastaReference(const QString& header) {
    // Leading blanks are skipped: "  sp|P1 desc" gives "sp|P1"; an empty header gives an empty
    // reference.
    return header.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

QString OutModificationsLine(const OutModifications& m) {
    QStringList parts;
    for (const OutModifications::Differential& d : m.differential)
        parts << QStringLiteral("(%1%2 %3)").arg(d.residues, d.symbol, QCFormat("%+.4f", d.mass));
    for (const OutModifications::Static& s : m.residues)
        parts << QStringLiteral("%1=%2").arg(s.residue).arg(QCFormat("%.4f", s.residueMass));
    const auto terminal = [&parts](const char* name, double mass) {
        // A terminal addition of exactly 0 is left out of the line.
        if (mass != 0.0) parts << QString::fromLatin1(name) + QCFormat("%.4f", mass);
    };
    terminal("+Nterm-pep=", m.nTermPeptide);
    terminal("+Cterm-pep=", m.cTermPeptide);
    terminal("+Nterm-prot=", m.nTermProtein);
    terminal("+Cterm-prot=", m.cTermProtein);
    return parts.join(QLatin1Char(' '));
}

}  // namespace zar
