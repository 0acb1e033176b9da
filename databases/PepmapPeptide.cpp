/*
 * Weighs and labels digest rows from the protein sequence their list holds, and sorts the list.
 * MeasureStretch adds residue masses over a clamped range to the H and OH terms.
 * PepmapPeptideList::mass calls it once for each peptide of a row and takes off two hydrogens for
 * a linked row. SortPepmapPeptides works out one key for each row and reorders the rows stably.
 * Rows hold only positions, so setProtein must give the list the sequence the rows were digested
 * from.
 */
#include "databases/PepmapPeptide.h"

#include <algorithm>
#include <tuple>

namespace zar {

PepmapMassTables PepmapMassTables::Standard() {
    PepmapMassTables t;
    InitAminoAcidMasses(t.average, false, &t.averageOH, &t.averageH);
    InitAminoAcidMasses(t.mono, true, &t.monoOH, &t.monoH);
    return t;
}

PepmapStretch MeasureStretch(const QString& sequence, const PepmapMassTables& masses, int start,
                             int end) {
    PepmapStretch s;
    s.average = masses.averageH + masses.averageOH;
    s.mono = masses.monoH + masses.monoOH;
    // Clamps end to the last residue, and a negative start counts from 0. A start past the last
    // residue gives just H + OH, with maxCharge 1.
    const int last = std::min(end, static_cast<int>(sequence.size()) - 1);
    for (int k = std::max(start, 0); k <= last; ++k) {
        const QChar c = sequence.at(k);
        s.average += masses.residue(c, false);
        s.mono += masses.residue(c, true);
        if (c == u'P' || c == u'H' || c == u'K' || c == u'R') ++s.maxCharge;
        if (c == u'C') ++s.cysteines;
    }
    return s;
}

namespace {

QString SpanLabel(int first, int last) {
    // A last of 0 means a single piece: 3 and 0 give "3", while 3 and 5 give "3-5".
    return last > 0 ? QStringLiteral("%1-%2").arg(first).arg(last) : QString::number(first);
}

}  // namespace

QString CPepmapPeptide::label() const {
    switch (digestKind) {
        case kPepmapCompletePeptide:
            return QString::number(firstFragment);
        case kPepmapIncompletePeptide:
            return SpanLabel(firstFragment, lastFragment);
        default:
            break;
    }
    // Example: first piece 2 alone, with second pieces 7 to 8, gives "2.7-8". A self-linked
    // peptide with pieces 2 to 3 gives "2-3..".
    const QString first = SpanLabel(firstFragment, firstPeptideLastFragment);
    if (isSelfLinked()) return first + QStringLiteral("..");
    return first + QLatin1Char('.') + SpanLabel(lastFragment, secondPeptideLastFragment);
}

PepmapPeptideList::PepmapPeptideList(std::initializer_list<CPepmapPeptide> rows, QString sequence,
                                     const PepmapMassTables& masses)
    : rows_(rows), sequence_(std::move(sequence)), masses_(masses) {}

void PepmapPeptideList::swap(PepmapPeptideList& other) noexcept {
    rows_.swap(other.rows_);
    sequence_.swap(other.sequence_);
    std::swap(masses_, other.masses_);
}

void PepmapPeptideList::setProtein(const QString& sequence, const PepmapMassTables& masses) {
    sequence_ = sequence;
    masses_ = masses;
}

double PepmapPeptideList::mass(const CPepmapPeptide& row, bool monoisotopic) const {
    const auto weigh = [&](int start, int end) {
        const PepmapStretch s = MeasureStretch(sequence_, masses_, start, end);
        return monoisotopic ? s.mono : s.average;
    };
    const double first = weigh(row.start, row.end);
    if (!row.isLinked()) return first;
    const double h = masses_.hydrogen(monoisotopic);
    // A peptide bonded to itself has its residues counted once, less 2 H. With averageH 1.008 that
    // is first - 2.016.
    if (row.isSelfLinked()) return first - 2 * h;
    return first + weigh(row.secondStart, row.secondEnd) - 2 * h;
}

namespace {

int LengthKey(const CPepmapPeptide& p) {
    // Unlinked rows have second fields of 0, so only end - start counts. For example, start 4 and
    // end 9 give 5.
    return (p.end - p.start) + (p.secondEnd - p.secondStart);
}

// Sorts by a key worked out once per row; rows with equal keys keep their order.
template <class Key>
void SortByKey(PepmapPeptideList& list, bool descending, Key keyOf) {
    std::vector<CPepmapPeptide>& rows = list.rows();
    using K = decltype(keyOf(rows.front()));
    std::vector<std::pair<K, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) keys.emplace_back(keyOf(rows[k]), k);
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        // Descending swaps the operands instead of negating the result, so ties still compare
        // equal and keep their order.
        return descending ? b.first < a.first : a.first < b.first;
    });
    std::vector<CPepmapPeptide> sorted;
    sorted.reserve(rows.size());
    for (const auto& key : keys) sorted.push_back(rows[key.second]);
    rows.swap(sorted);
}

}  // namespace

void SortPepmapPeptides(PepmapPeptideList& rows, int mode, bool descending, bool monoisotopic) {
    if (rows.empty()) return;
    switch (mode) {
        case kPepmapSortPosition:
            SortByKey(rows, descending, [](const CPepmapPeptide& p) {
                // Tuples compare field by field: first fragment, then last fragment, then the
                // second peptide's residue range.
                return std::make_tuple(p.firstFragment, p.lastFragment, p.secondStart, p.secondEnd);
            });
            break;
        case kPepmapSortMass:
            SortByKey(rows, descending, [&rows, monoisotopic](const CPepmapPeptide& p) {
                // Mass is computed once per row into the key vector, not once per comparison.
                return rows.mass(p, monoisotopic);
            });
            break;
        case kPepmapSortLength:
            SortByKey(rows, descending, [](const CPepmapPeptide& p) { return LengthKey(p); });
            break;
        case kPepmapSortScan:
            SortByKey(rows, descending, [](const CPepmapPeptide& p) { return p.matchedScan; });
            break;
        default:
            break;
    }
}

}  // namespace zar
