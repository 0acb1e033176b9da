#pragma once
// One protein reference with the consensus rows of the hits that name it.

#include "document/ConsensusRow.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zar {

constexpr int kConsensusRanks = 5;

class CProteinRecord {
  public:
    CProteinRecord() = default;
    CProteinRecord(const CProteinRecord&) = delete;
    CProteinRecord& operator=(const CProteinRecord&) = delete;
    virtual ~CProteinRecord() = default;

    // What the filters read and write of every protein lies together at the front.
    QString reference;
    double score = 0.0;
    double deltaCorrelation = 0.0;
    double summedCombinedScore = 0.0;
    double preliminaryScore = 0.0;
    double correlation = 0.0;
    std::int32_t giNumber = 0;
    std::int32_t rank = 0;
    std::int32_t valid = 0;
    // Where the consensus filter's memo of this reading of the set keeps the protein: a hint
    // the memo checks before it takes it.
    mutable std::int32_t filterSlot = -1;

    // Rows of rank r (1 to 5) at index r - 1, in reading order; a protein's rows lie together,
    // so that the filters' passes over every row of a large set read memory in order.
    std::array<std::vector<CConsensusRow>, kConsensusRanks> rowsByRank;
    // Whether each row is kept (1) or not (0), rewritten by the filters; only kept rows score.
    // The marks lie side by side, not in the rows: a filter that changes them all writes a byte
    // a row, where a field of each row is a line of memory a row (700,000 in a large set).
    std::array<std::vector<std::uint8_t>, kConsensusRanks> keptByRank;
    // Distinct peptide sequences (letters only) in order of first appearance.
    QStringList peptides;
    // Protein numbers of the hits that brought a new peptide (those above 0).
    std::vector<std::int32_t> proteinNumbers;
    // Hits of rank r at index r - 1, in the order of rowsByRank.
    std::array<std::vector<HitNumber>, kConsensusRanks> hitNumbersByRank;

    // Appends a row of rank 1 to 5 with its hit; other ranks are ignored. The rows stay where
    // they are once the set is read (they are added only while it is).
    void addRow(CConsensusRow&& row, HitNumber hit);
    void addRow(std::unique_ptr<CConsensusRow> row, HitNumber hit);
    int rowCount() const;
    // Number of kept rows of rank r (1 to 5).
    int keptRows(int rank) const;
    // Whether any row of any rank is kept.
    bool hasKeptRow() const;
};

// Calls f(row, kept) for each row of the protein, rank 1 first, in reading order; kept is the
// row's mark (std::uint8_t&, const for a const protein).
template <class Protein, class F>
void ForEachRowAndMark(Protein& protein, F&& f) {
    for (std::size_t r = 0; r < protein.rowsByRank.size(); ++r) {
        auto& rows = protein.rowsByRank[r];
        auto& marks = protein.keptByRank[r];
        for (std::size_t i = 0; i < rows.size(); ++i) f(rows[i], marks[i]);
    }
}

// A pass over the proteins asks for the fields the filters read of the one this many ahead: the
// proteins lie apart in memory.
constexpr std::size_t kProteinsAskedAhead = 8;
inline void AskForFilterFields(const CProteinRecord& protein) {
    __builtin_prefetch(&protein.reference, 1);
    __builtin_prefetch(&protein.valid, 1);
}

// "gi|12345|..." gives 12345; any other reference 0.
std::int32_t GiNumberOf(QStringView reference);

}  // namespace zar
