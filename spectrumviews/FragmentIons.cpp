/*
 * Computes the fragment-ion masses of a peptide sequence for each ion series. FragmentMassModel
 * holds the residue masses with per-letter shifts, the terminal shifts and the loss constants,
 * monoisotopic or average; ComputeFragmentIons builds running prefix sums once, derives each
 * series' mass per position from the prefix and suffix sums, and then fills the two internal
 * series that start at the first H and the first P. IonSlotProducedAt, IonLabelNumber and
 * IonLabelPrefix tell which slots exist at a position and how an ion is labelled.
 */
#include "spectrumviews/FragmentIons.h"

namespace zar {

namespace {

// Neutral losses and additions, monoisotopic / average.
constexpr double kCOMono = 27.994915;
constexpr double kCOAverage = 28.01055;
constexpr double kNH3Mono = 17.02647;
constexpr double kNH3Average = 17.028;
constexpr double kH2OMono = 18.0106;
constexpr double kH2OAverage = 18.018;
constexpr double kNitrogenMono = 14.003074;
constexpr double kNitrogenAverage = 14.00607;
constexpr double kAStarLossMono = 45.021385;
constexpr double kAStarLossAverage = 45.03855;
constexpr double kAoLossMono = 46.005515;
constexpr double kAoLossAverage = 46.02855;

// Label prefix per slot, read by IonLabelPrefix.
constexpr const char* kLabelPrefixes[kFragmentSeriesCount] = {
    "A", "A*", "Ao", "B", "B*", "Bo", "C", "X", "Y'", "Y*", "Yo", "Z*", "W'", "D'", "H", "P"};

// 1-based position of the first occurrence, or 0 when the letter is absent; e.g. 'H' in "PEHKH"
// gives 3. Callers treat 0 as no internal series.
int FirstPosition(const QString& sequence, QChar letter) {
    const qsizetype at = sequence.indexOf(letter);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

FragmentMassModel::FragmentMassModel(bool monoisotopic, const ResidueMassShifts& shifts,
                                     const TerminalMassShifts& terminals)
    : monoisotopic_(monoisotopic), terminals_(terminals) {
    // The table is zeroed before the amino-acid masses go in; InitAminoAcidMasses is handed the
    // addresses of the hydroxyl and hydrogen constants, which the constructor sets nowhere else.
    masses_ = ZeroResidueMasses();
    InitAminoAcidMasses(masses_, monoisotopic, &k_.hydroxyl, &k_.hydrogen);
    for (const auto& [letter, mass] : shifts) {
        // Clearing bit 0x20 folds a lowercase ASCII letter to uppercase; non-letters are skipped
        // and each shift goes to both cases, e.g. a shift for 'c' raises masses_['C'] and
        // masses_['c'] alike. Repeated letters add up.
        const auto upper = static_cast<unsigned char>(letter & ~0x20);
        if (upper < 'A' || upper > 'Z') continue;
        masses_[upper] += mass;
        masses_[upper | 0x20u] += mass;
    }
    k_.co = monoisotopic ? kCOMono : kCOAverage;
    k_.nh3 = monoisotopic ? kNH3Mono : kNH3Average;
    k_.h2o = monoisotopic ? kH2OMono : kH2OAverage;
    k_.nitrogen = monoisotopic ? kNitrogenMono : kNitrogenAverage;
    k_.aStarLoss = monoisotopic ? kAStarLossMono : kAStarLossAverage;
    k_.aoLoss = monoisotopic ? kAoLossMono : kAoLossAverage;
}

// At 1-based position residue1 of residueCount: C ions are not produced at the last residue and X
// ions not at the first; the internal slots are never produced here because ComputeFragmentIons
// fills them separately; any other valid slot is produced everywhere.
bool IonSlotProducedAt(int slot, int residue1, int residueCount) {
    switch (slot) {
        case kIonC:
            return residue1 < residueCount;
        case kIonX:
            return residue1 > 1;
        case kIonHInternal:
        case kIonPInternal:
            return false;
        default:
            return slot >= 0 && slot < kFragmentSeriesCount;
    }
}

// The C-terminal series X, Y, Y*, Yo, Z* and W count from the other end, e.g. position 2 of 5
// gives 4; internal ions take their start position; the rest use the position itself.
int IonLabelNumber(int slot, int residue1, int residueCount, int internalStart) {
    switch (slot) {
        case kIonX:
        case kIonY:
        case kIonYStar:
        case kIonYo:
        case kIonZStar:
        case kIonW:
            return residueCount - residue1 + 1;
        case kIonHInternal:
        case kIonPInternal:
            return internalStart;
        default:
            return residue1;
    }
}

const char* IonLabelPrefix(int slot) {
    // A slot out of range gets an empty prefix.
    return slot >= 0 && slot < kFragmentSeriesCount ? kLabelPrefixes[slot] : "";
}

void ComputeFragmentIons(const QString& sequence, const FragmentMassModel& model,
                         const IonSlotMask& wanted, FragmentIonTable& table) {
    const FragmentConstants& k = model.constants();
    const int n = static_cast<int>(sequence.size());
    // One entry per residue in each array; entry i-1 belongs to position i, and an empty sequence
    // leaves them all empty.
    table.residueCount = n;
    table.prefix.resize(static_cast<size_t>(n));
    table.mh.resize(static_cast<size_t>(n));
    table.ions.resize(static_cast<size_t>(n));
    table.hPosition = FirstPosition(sequence, QLatin1Char('H'));
    table.pPosition = FirstPosition(sequence, QLatin1Char('P'));

    // The termini's modifications ride on the first and the last residue.
    const TerminalMassShifts& terminals = model.terminals();
    // prefix[i] is residues 0..i plus the N-terminal shift, plus the C-terminal shift once the
    // last residue is reached; e.g. masses 100, 200, 300 with shifts 1 and 2 give 101, 301, 603.
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += model.residueMass(sequence[i]);
        if (i == 0) sum += terminals.nTerminal;
        if (i == n - 1) sum += terminals.cTerminal;
        table.prefix[static_cast<size_t>(i)] = sum;
    }
    const double total = sum;

    for (int i = 1; i <= n; ++i) {
        const double p = table.prefix[static_cast<size_t>(i - 1)];
        // m is residue i with the terminal shifts it carries, so total - p + m counts residue i
        // once in the suffix; with the numbers above, i = 2 gives 603 - 301 + 200 = 502, residues
        // 2 and 3 with the C-terminal shift.
        const double m = model.residueMass(sequence[i - 1]) + (i == 1 ? terminals.nTerminal : 0.0) +
                         (i == n ? terminals.cTerminal : 0.0);
        const double s = total - p + m;  // residues i..n
        // [M+H]+ of the prefix peptide 1..i: its residues, the water of its termini and the
        // charge, counted as every other ion here counts it (a hydrogen atom).
        table.mh[static_cast<size_t>(i - 1)] = p + k.hydroxyl + 2.0 * k.hydrogen;

        std::array<double, kFragmentSeriesCount>& row = table.ions[static_cast<size_t>(i - 1)];
        row.fill(0.0);
        // b is the prefix plus one hydrogen and y the suffix plus a hydroxyl and two hydrogens;
        // every other series below is one of these, or the bare suffix, shifted by the named
        // constants.
        const double b = p + k.hydrogen;
        const double y = s + k.hydroxyl + 2.0 * k.hydrogen;
        const std::array<double, kFragmentSeriesCount> mass = {
            b - k.co,
            b - k.aStarLoss,
            b - k.aoLoss,
            b,
            b - k.nh3,
            b - k.h2o,
            b + k.nh3,
            s + k.hydroxyl + k.co,
            y,
            y - k.nh3,
            y - k.h2o,
            s + k.hydroxyl + k.hydrogen - k.nitrogen,
            s + k.hydroxyl - k.co,
            b - k.nh3,
            0.0,
            0.0,
        };
        // Only slots below kIonHInternal are filled here, and IonSlotProducedAt rejects both
        // internal slots, so they stay 0 until the loop below.
        for (int slot = 0; slot < kIonHInternal; ++slot) {
            if (wanted[static_cast<size_t>(slot)] && IonSlotProducedAt(slot, i, n))
                row[static_cast<size_t>(slot)] = mass[static_cast<size_t>(slot)];
        }
    }

    const int internalSlots[2] = {kIonHInternal, kIonPInternal};
    const int starts[2] = {table.hPosition, table.pPosition};
    // Each internal series runs from its start letter to the end of the sequence: running is one
    // hydrogen plus residues start..i, without terminal shifts; e.g. H at position 3 of 5 fills
    // positions 3, 4 and 5. A series not wanted, or whose letter is absent (start 0), stays 0.
    for (int which = 0; which < 2; ++which) {
        const int slot = internalSlots[which];
        if (!wanted[static_cast<size_t>(slot)] || starts[which] == 0) continue;
        double running = k.hydrogen;
        for (int i = starts[which]; i <= n; ++i) {
            running += model.residueMass(sequence[i - 1]);
            table.ions[static_cast<size_t>(i - 1)][static_cast<size_t>(slot)] = running;
        }
    }
}

// Overload that returns a newly filled table.
FragmentIonTable ComputeFragmentIons(const QString& sequence, const FragmentMassModel& model,
                                     const IonSlotMask& wanted) {
    FragmentIonTable table;
    ComputeFragmentIons(sequence, model, wanted, table);
    return table;
}

}  // namespace zar
