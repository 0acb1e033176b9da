/*
 * Turns a modification text into residue masses and terminal and differential shifts, and reads an
 * ion peptide with its flanking residues and differential marks. It then computes the a, b and y
 * fragment m/z of each residue, with a label per ion, and marks those found in a spectrum.
 * ParseModifications fills the tables that CalculateDtaIons reads. The spectrum's bins must
 * already be prepared, because findPeak looks only in them.
 */
#include "databases/DtaIons.h"

#include "platform/core/Numbers.h"

#include <QRegularExpression>

#include <cctype>
#include <string>

namespace zar {

namespace {

// The number right after a key in the text; false when the key is absent.
bool NumberAfter(const QString& text, const QString& key, double& value) {
    // Only the first occurrence of the key counts.
    const qsizetype at = text.indexOf(key);
    if (at < 0) return false;
    double v[1];
    // If the key is followed by no number, value is left unchanged.
    if (ScanNumbers(text.mid(at + key.size()), v, 1) != 1) return false;
    value = v[0];
    return true;
}

// The mass of a "%s %lf" group such as "M* +15.995"; 0 when it has no number.
double GroupMass(const QString& group) {
    const QString trimmed = group.trimmed();
    // For "M* +15.995" the blank is at 2, so "+15.995" gives 15.995. A group with no blank gives
    // 0.
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0) return 0.0;
    double v[1];
    return ScanNumbers(trimmed.mid(blank + 1), v, 1) == 1 ? v[0] : 0.0;
}

double Charged(double mass, int charge, double h) {
    // Example: mass 1001, charge 2, h 1.0078 gives (1001 + 1.0078) / 2 = 501.0039. A charge of 0
    // or 1 leaves the mass as it is.
    return charge > 1 ? (mass + (charge - 1) * h) / charge : mass;
}

}  // namespace

void ParseModifications(const QString& text, SequenceMassTable& masses,
                        PeptideModifications& modifications) {
    if (text.isEmpty()) return;
    for (const char letter : std::string("GASPVTCLIXNOBDQKZEMHFRYW")) {
        double mass;
        if (NumberAfter(text, QString(QLatin1Char(letter)) + QLatin1Char('='), mass)) {
            masses.residue[static_cast<unsigned char>(letter)] = mass;
            // OR with 0x20 gives the lowercase letter, so both cases of the residue get the mass.
            masses.residue[static_cast<unsigned char>(letter | 0x20)] = mass;
        }
    }
    // Keys that are absent leave the terminal shifts as the caller set them.
    NumberAfter(text, QStringLiteral("+Nterm-pep="), modifications.nTerminal);
    NumberAfter(text, QStringLiteral("+Cterm-pep="), modifications.cTerminal);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0) return;
    static const QRegularExpression kParens(QStringLiteral("[()]"));
    // The split runs from the second character. For "(M* +15.995) (C# +57.02)" the pieces are "M*
    // +15.995", " ", "C# +57.02" and "", so piece 0 is the first group and piece 2 the second.
    const QStringList pieces = text.mid(1).split(kParens);
    if (!pieces.isEmpty()) modifications.differential[0] = GroupMass(pieces[0]);
    // The second differential is set only when a second '(' exists.
    if (text.indexOf(QLatin1Char('('), open + 1) >= 0 && pieces.size() > 2)
        modifications.differential[1] = GroupMass(pieces[2]);
}

std::vector<std::pair<char, double>> StaticResidueShifts(const QString& text, bool monoisotopic) {
    const SequenceMassTable plain = SequenceMassTable::For(monoisotopic);
    SequenceMassTable modified = plain;
    PeptideModifications ignored;
    // The terminal and differential shifts parsed here are discarded; only residue changes are
    // compared.
    ParseModifications(text, modified, ignored);
    std::vector<std::pair<char, double>> shifts;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto at = static_cast<unsigned char>(letter);
        const double shift = modified.residue[at] - plain.residue[at];
        // Only letters whose mass changed are listed, in alphabetical order. A parsed mass of
        // 57.02 above plain C gives ('C', 57.02).
        if (shift != 0.0) shifts.emplace_back(letter, shift);
    }
    return shifts;
}

QString StripFlankingResidues(const QString& text) {
    QString core = text;
    // "K.PEPTIDE.R" loses "K." here and ".R" on the next line, leaving "PEPTIDE". A lone trailing
    // '.' is chopped after that.
    if (core.size() >= 2 && core[1] == QLatin1Char('.')) core = core.mid(2);
    // A flanking residue after the last '.' is no part of the peptide.
    if (core.size() >= 2 && core[core.size() - 2] == QLatin1Char('.')) core.chop(2);
    if (core.endsWith(QLatin1Char('.'))) core.chop(1);
    return core;
}

std::vector<ModifiedResidue> ParseIonPeptide(const QString& text) {
    const QString core = StripFlankingResidues(text);
    std::vector<ModifiedResidue> residues;
    for (const QChar qc : core) {
        const char16_t c = qc.unicode();
        // Letters are upper-cased and capped at kMaxIonResidues. Any other character that equals a
        // mark sets the previous residue's modification to the mark's index plus 1. A mark before
        // the first residue is ignored, and a later mark overrides an earlier one.
        if (c < 128 && std::isalpha(int(c))) {
            if (static_cast<int>(residues.size()) == kMaxIonResidues) break;
            residues.push_back({static_cast<char>(std::toupper(int(c))), 0});
            continue;
        }
        for (std::size_t m = 0; m < kDifferentialMarks.size(); ++m)
            if (c == char16_t(kDifferentialMarks[m]) && !residues.empty())
                residues.back().modification = int(m) + 1;
    }
    return residues;
}

DtaIonTable CalculateDtaIons(const QString& peptide, int charge, int ionSeries,
                             const SequenceMassTable& masses,
                             const PeptideModifications& modifications,
                             const CDtaSpectrum& spectrum) {
    DtaIonTable table;
    const std::vector<ModifiedResidue> residues = ParseIonPeptide(peptide);
    const int n = static_cast<int>(residues.size());
    std::vector<double> own(residues.size());
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const ModifiedResidue& r = residues[std::size_t(i)];
        own[std::size_t(i)] =
            masses.residue[static_cast<unsigned char>(r.residue)] +
            (r.modification ? modifications.differential[std::size_t(r.modification - 1)] : 0.0);
        sum += own[std::size_t(i)];
        // cumulative[i] is the mass of residues 0 through i.
        table.cumulative.push_back(sum);
    }
    table.totalResidueMass = sum;
    const double halfBin = spectrum.binWidth() / 2.0;
    const auto label = [&](double mz, bool present, char kind, int number) {
        // Each label spans half a bin on either side of its m/z. The text reads like "b2-3": kind,
        // charge, then ion number.
        table.labels.push_back({mz - halfBin, mz, mz + halfBin, present ? 3 : 0,
                                QCFormat("%c%d-%d", kind, charge, number), 0, 1});
    };
    for (int i = 0; i < n; ++i) {
        const ModifiedResidue& r = residues[std::size_t(i)];
        DtaIonRow row;
        row.number = i + 1;
        row.residue =
            QCFormat(" %c%c", r.residue,
                     r.modification ? kDifferentialMarks[std::size_t(r.modification - 1)] : ' ');
        row.fromCTerminus = n - i;
        const double cumulative = table.cumulative[std::size_t(i)];
        if (ionSeries & kIonSeriesA) {
            row.hasA = true;
            // The a and b ions use the prefix through residue i plus the N-terminal shift.
            row.a = Charged(cumulative + modifications.nTerminal - kAIonOffset, charge, masses.h);
            row.aPresent = spectrum.findPeak(row.a);
            label(row.a, row.aPresent, 'a', i + 1);
        }
        if (ionSeries & kIonSeriesB) {
            row.hasB = true;
            row.b = Charged(cumulative + modifications.nTerminal + masses.h, charge, masses.h);
            row.bPresent = spectrum.findPeak(row.b);
            label(row.b, row.bPresent, 'b', i + 1);
        }
        if (ionSeries & kIonSeriesY) {
            row.hasY = true;
            // sum - cumulative + own is the mass of residues i through n-1. That suffix is
            // numbered n - i, so the first row holds the whole-peptide y ion and the last row y1.
            row.y = Charged(
                sum - cumulative + own[std::size_t(i)] + modifications.cTerminal + kYIonOffset,
                charge, masses.h);
            row.yPresent = spectrum.findPeak(row.y);
            label(row.y, row.yPresent, 'y', n - i);
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace zar
