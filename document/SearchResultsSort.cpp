// The orders of the result sets: hits by the 13 keys, consensus rows, and the proteins as
// grouped from their kept rows.
#include "document/SearchResults.h"

#include "platform/core/MessageBox.h"

#include <algorithm>

namespace zar {

namespace {

double IonsRatio(int matched, int total) {
    return total == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(total);
}

// The ions-ratio order of records and rows: the higher ratio first; equal ratios, more ions
// matched first; equal in both is equal (a strict order).
template <typename Row>
bool IonsRatioBefore(const Row& a, const Row& b) {
    const double ra = IonsRatio(a.ionsMatched, a.ionsTotal);
    const double rb = IonsRatio(b.ionsMatched, b.ionsTotal);
    if (ra != rb) return ra > rb;
    return a.ionsMatched > b.ionsMatched;
}

// Hit-record order of a key (the order that sorting the hits by it keeps stable).
bool HitRecordLess(const SearchHitRecord& a, const SearchHitRecord& b, int key) {
    switch (key) {
        case kSortHitMass:
            return a.hitMass < b.hitMass;
        case kSortPeptide:
        case kSortPeptideWithFlank: {
            // Records without a peptide go to the end; the others ascend by the peptide from its
            // third (key 2) or second (key 3) character.
            if (a.peptide.isEmpty() || b.peptide.isEmpty())
                return b.peptide.isEmpty() && !a.peptide.isEmpty();
            const qsizetype from = key == kSortPeptide ? 2 : 1;
            return QStringView(a.peptide).mid(std::min(from, a.peptide.size())) <
                   QStringView(b.peptide).mid(std::min(from, b.peptide.size()));
        }
        case kSortReference:
            return a.reference > b.reference;
        case kSortCorrelation:
            return a.correlation > b.correlation;
        case kSortDeltaCorrelation:
            return a.deltaCorrelation > b.deltaCorrelation;
        case kSortPreliminaryScore:
            return a.preliminaryScore > b.preliminaryScore;
        case kSortPreliminaryRank:
            return a.preliminaryRank < b.preliminaryRank;
        case kSortIonsRatio:
            return IonsRatioBefore(a, b);
        case kSortFurtherReferences:
            return a.furtherReferences > b.furtherReferences;
        case kSortProteinMass:
            return a.proteinMass > b.proteinMass;
        case kSortQuantitationRatio:
            return a.quantitationRatio > b.quantitationRatio;
        default:
            return a.fileInformation < b.fileInformation;
    }
}

// Consensus-row order of a key; keys without an order of their own sort as key 0.
bool ConsensusRowLess(const CConsensusRow& a, const CConsensusRow& b, int key) {
    switch (key) {
        case 1:
            return a.hitMass < b.hitMass;
        case 5:
            return a.correlation > b.correlation;
        case 6:
            return a.deltaCorrelation > b.deltaCorrelation;
        case 7:
            return a.preliminaryScore > b.preliminaryScore;
        case 8:
            return a.rank < b.rank;
        case 9:
            return IonsRatioBefore(a, b);
        case 10:
            return a.furtherReferences > b.furtherReferences;
        default:
            if (a.firstScan != b.firstScan) return a.firstScan < b.firstScan;
            return a.lastScan < b.lastScan;
    }
}

}  // namespace

void CSearchResults::SortHits(int key) {
    sortKey_ = key;
    SortHitRecords(key);
}

void CSearchResults::SortHitRecords(int key) {
    SortHitRecordsThen(key, -1);
}

void CSearchResults::SortHitRecordsThen(int key, int tieKey) {
    if (key < 0 || key >= kHitSortKeyCount) key = kSortFileInformation;
    const int count = std::max(hitCount_, 0);
    // The order is found on record numbers and the records are then moved once each: a record
    // is large, and moving it at every step of the sort costs more than the comparisons.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    const auto less = [this, key, tieKey](int a, int b) {
        const SearchHitRecord& ra = hits_[static_cast<size_t>(a)];
        const SearchHitRecord& rb = hits_[static_cast<size_t>(b)];
        if (HitRecordLess(ra, rb, key)) return true;
        if (tieKey < 0 || HitRecordLess(rb, ra, key)) return false;
        return HitRecordLess(ra, rb, tieKey);
    };
    if (!std::is_sorted(order.begin(), order.end(), less)) {
        std::stable_sort(order.begin(), order.end(), less);
        // Record order[p] goes to position p, cycle by cycle.
        for (int start = 0; start < count; ++start) {
            if (order[static_cast<size_t>(start)] < 0) continue;
            int position = start;
            SearchHitRecord moving = std::move(hits_[static_cast<size_t>(start)]);
            while (true) {
                const int from = order[static_cast<size_t>(position)];
                order[static_cast<size_t>(position)] = -1;
                if (from == start) {
                    hits_[static_cast<size_t>(position)] = std::move(moving);
                    break;
                }
                hits_[static_cast<size_t>(position)] = std::move(hits_[static_cast<size_t>(from)]);
                position = from;
            }
        }
    }
    RebuildHitPositions();
}

void CSearchResults::SortConsensusRows(std::vector<CConsensusRow>& rows, int key) {
    std::stable_sort(rows.begin(), rows.end(),
                     [key](const CConsensusRow& a, const CConsensusRow& b) {
                         return ConsensusRowLess(a, b, key);
                     });
}

void CSearchResults::SortConsensusRows(std::vector<const CConsensusRow*>& rows, int key) {
    std::stable_sort(rows.begin(), rows.end(),
                     [key](const CConsensusRow* a, const CConsensusRow* b) {
                         return ConsensusRowLess(*a, *b, key);
                     });
}

bool CSearchResults::GroupProteins(bool useScores, bool bySummedScore) {
    if (!proteinsAllocated_ || hits_.empty()) {
        ZarMessageBox(QStringLiteral("Unable to access the results"));
        return false;
    }
    for (auto& protein : proteins_) {
        if (!protein->valid || protein->reference.isEmpty()) continue;
        double score = 0.0;
        for (int r = 1; r <= kConsensusRanks; ++r) score += 2.0 * (6 - r) * protein->keptRows(r);
        protein->score = score;
    }
    if (!bySummedScore) {
        if (useScores) {
            for (auto& protein : proteins_) {
                if (!protein->valid || protein->score <= 0.0) continue;
                protein->score += 0.05 * protein->correlation + protein->deltaCorrelation;
                if (protein->rank <= 5) protein->score += 0.2;
            }
        }
        SortProteins(proteins_, false);
    } else {
        for (auto& protein : proteins_) {
            double sum = 0.0;
            if (protein->valid) {
                for (const auto& rows : protein->rowsByRank) {
                    for (const CConsensusRow& row : rows) {
                        if (row.kept) sum += row.combinedScore;
                    }
                }
            }
            protein->summedCombinedScore = sum;
        }
        SortProteins(proteins_, true);
    }
    return true;
}

void CSearchResults::SortProteins(ProteinArray& proteins, bool bySummedScore) {
    std::stable_sort(proteins.begin(), proteins.end(),
                     [bySummedScore](const std::unique_ptr<CProteinRecord>& a,
                                     const std::unique_ptr<CProteinRecord>& b) {
                         return bySummedScore ? a->summedCombinedScore > b->summedCombinedScore
                                              : a->score > b->score;
                     });
}

}  // namespace zar
