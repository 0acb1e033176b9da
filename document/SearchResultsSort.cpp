// The orders of the result sets: hits by the 13 keys, consensus rows, and the proteins as
// grouped from their kept rows.
#include "document/SearchResults.h"

#include "document/SearchResultsSortImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
            // A run of more than 9,999 scans names its spectra "….9999.…" and "….10000.…": the
            // numbers in the names compare as numbers.
            return NumberedNameLess(a.fileInformation, b.fileInformation);
    }
}

// A record's place in a sort: its key's image, what orders equal images (the ions matched of
// equal ions ratios; 0 for other keys), and the record.
struct SortEntry {
    std::uint64_t image;
    std::uint32_t tie;
    int index;
};

// The ions matched, more first, as a tie of SortEntry.
std::uint32_t MoreIonsFirst(std::int32_t matched) {
    return ~(static_cast<std::uint32_t>(matched) ^ 0x80000000u);
}

// The peptide a peptide key compares, from its third (key 2) or second (key 3) character.
QStringView SortedPeptide(const SearchHitRecord& hit, int key) {
    const qsizetype from = key == kSortPeptide ? 2 : 1;
    return QStringView(hit.peptide).mid(std::min(from, hit.peptide.size()));
}

// The place of each text among the distinct texts in their order (code unit by code unit). A
// set's texts repeat (one peptide in many spectra, one protein for many peptides): the records
// are then sorted by their places alone. The places come from one sort of the texts' 64-bit
// images, which reads each text once; texts are read whole only where their images are equal.
// (A hash of the distinct texts cost most of a sort of 200,000 hits: one miss of the cache a
// text, then the table's own.)
std::vector<std::uint32_t> TextRanks(const std::vector<QStringView>& texts) {
    const int count = static_cast<int>(texts.size());
    // What every text shares is left out of its image.
    const qsizetype shared = SharedTextLength(
        count, [&texts](int k) { return texts[static_cast<size_t>(k)]; }, false);
    std::vector<SortEntry> order(texts.size());
    for (int k = 0; k < count; ++k)
        order[static_cast<size_t>(k)] = {TextSortImage(texts[static_cast<size_t>(k)].mid(shared)),
                                         0, k};
    const auto text = [&texts](const SortEntry& e) { return texts[static_cast<size_t>(e.index)]; };
    std::sort(order.begin(), order.end(), [&text](const SortEntry& a, const SortEntry& b) {
        if (a.image != b.image) return a.image < b.image;
        return text(a) < text(b);
    });
    std::vector<std::uint32_t> ranks(texts.size());
    std::uint32_t place = 0;
    for (size_t p = 0; p < order.size(); ++p) {
        if (p > 0 && (order[p].image != order[p - 1].image || text(order[p]) != text(order[p - 1])))
            ++place;
        ranks[static_cast<size_t>(order[p].index)] = place;
    }
    return ranks;
}

// The image of every record's key (see SearchResultsSortImage.h). `exact`: records with equal
// images and ties are equal by the key (all but the names, whose images hold only their first
// characters). The ions ratio's ties are the ions matched: its order never reads the records.
std::vector<SortEntry> SortEntries(const std::vector<SearchHitRecord>& hits, int count, int key,
                                   bool& exact) {
    std::vector<SortEntry> entries(static_cast<size_t>(count));
    const auto hit = [&hits](int i) -> const SearchHitRecord& {
        return hits[static_cast<size_t>(i)];
    };
    exact = key != kSortFileInformation;
    switch (key) {
        case kSortPeptide:
        case kSortPeptideWithFlank:
        case kSortReference: {
            std::vector<QStringView> texts(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                texts[static_cast<size_t>(i)] = key == kSortReference
                                                    ? QStringView(hit(i).reference)
                                                    : SortedPeptide(hit(i), key);
            const std::vector<std::uint32_t> ranks = TextRanks(texts);
            for (int i = 0; i < count; ++i) {
                std::uint64_t image = ranks[static_cast<size_t>(i)];
                // References descend; records without a peptide come after all others.
                if (key == kSortReference)
                    image = ~image;
                else if (hit(i).peptide.isEmpty())
                    image = ~std::uint64_t{0};
                entries[static_cast<size_t>(i)] = {image, 0, i};
            }
            return entries;
        }
        case kSortFileInformation: {
            // Every spectrum has a name of its own: the names' images order them, without
            // looking for names that repeat. What they all share is left out of the images.
            const qsizetype shared = SharedTextLength(
                count, [&hit](int i) { return QStringView(hit(i).fileInformation); }, true);
            for (int i = 0; i < count; ++i)
                entries[static_cast<size_t>(i)] = {
                    NumberedTextSortImage(QStringView(hit(i).fileInformation).mid(shared)), 0, i};
            return entries;
        }
        default:
            break;
    }
    for (int i = 0; i < count; ++i) {
        const SearchHitRecord& r = hit(i);
        std::uint64_t image = 0;
        std::uint32_t tie = 0;
        switch (key) {
            case kSortHitMass:
                image = NumberSortImage(r.hitMass);
                break;
            case kSortCorrelation:
                image = DescendingSortImage(r.correlation);
                break;
            case kSortDeltaCorrelation:
                image = DescendingSortImage(r.deltaCorrelation);
                break;
            case kSortPreliminaryScore:
                image = DescendingSortImage(r.preliminaryScore);
                break;
            case kSortPreliminaryRank:
                image = NumberSortImage(r.preliminaryRank);
                break;
            case kSortIonsRatio:
                image = DescendingSortImage(IonsRatio(r.ionsMatched, r.ionsTotal));
                tie = MoreIonsFirst(r.ionsMatched);
                break;
            case kSortFurtherReferences:
                image = DescendingSortImage(r.furtherReferences);
                break;
            case kSortProteinMass:
                image = DescendingSortImage(r.proteinMass);
                break;
            default:
                image = DescendingSortImage(r.quantitationRatio);
                break;
        }
        entries[static_cast<size_t>(i)] = {image, tie, i};
    }
    return entries;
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
    // Records already in the key's order (the same sort again, as OK on the options sheet asks
    // for) stay where they are, as a stable sort would leave them. The order a sort left is
    // remembered for this reading of the set, by the keys nothing changes once it is read; for
    // others a look at each neighbour costs a small part of a sort of 200,000 records.
    const auto changes = [](int k) { return k == kSortQuantitationRatio || k == kSortProteinMass; };
    const bool remembered = !changes(key) && !(tieKey >= 0 && changes(tieKey));
    if (remembered && orderKey_ == key && orderTieKey_ == tieKey && orderOf_ == generation_) {
        RebuildHitPositions();
        return;
    }
    const auto rememberOrder = [&] {
        orderKey_ = remembered ? key : -1;
        orderTieKey_ = tieKey;
        orderOf_ = generation_;
    };
    const auto before = [key, tieKey](const SearchHitRecord& a, const SearchHitRecord& b) {
        if (HitRecordLess(a, b, key)) return true;
        if (HitRecordLess(b, a, key)) return false;
        return tieKey >= 0 && HitRecordLess(a, b, tieKey);
    };
    bool inOrder = true;
    for (int i = 1; i < count && inOrder; ++i)
        inOrder = !before(hits_[static_cast<size_t>(i)], hits_[static_cast<size_t>(i - 1)]);
    if (inOrder) {
        RebuildHitPositions();
        rememberOrder();
        return;
    }
    // The order is found on the keys' images and record numbers, and the records are then moved
    // once each: a record is large, and moving it at every step of the sort costs more than the
    // comparisons.
    bool exact = false;
    std::vector<SortEntry> order = SortEntries(hits_, count, key, exact);
    const auto less = [this, key, tieKey, exact](const SortEntry& a, const SortEntry& b) {
        if (a.image != b.image) return a.image < b.image;
        if (a.tie != b.tie) return a.tie < b.tie;
        const SearchHitRecord& ra = hits_[static_cast<size_t>(a.index)];
        const SearchHitRecord& rb = hits_[static_cast<size_t>(b.index)];
        if (!exact) {
            if (HitRecordLess(ra, rb, key)) return true;
            if (HitRecordLess(rb, ra, key)) return false;
        }
        return tieKey >= 0 && HitRecordLess(ra, rb, tieKey);
    };
    std::stable_sort(order.begin(), order.end(), less);
    // Record order[p] goes to position p, cycle by cycle.
    for (int start = 0; start < count; ++start) {
        if (order[static_cast<size_t>(start)].index < 0) continue;
        if (order[static_cast<size_t>(start)].index == start) continue;  // in its place
        int position = start;
        SearchHitRecord moving = std::move(hits_[static_cast<size_t>(start)]);
        while (true) {
            const int from = order[static_cast<size_t>(position)].index;
            order[static_cast<size_t>(position)].index = -1;
            if (from == start) {
                hits_[static_cast<size_t>(position)] = std::move(moving);
                break;
            }
            hits_[static_cast<size_t>(position)] = std::move(hits_[static_cast<size_t>(from)]);
            position = from;
        }
    }
    RebuildHitPositions();
    rememberOrder();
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
    KeptRowsOf kept;
    kept.count = [](const CProteinRecord& protein, int rank) { return protein.keptRows(rank); };
    kept.combinedScoreSum = [](const CProteinRecord& protein) {
        double sum = 0.0;
        for (const auto& rows : protein.rowsByRank)
            for (const CConsensusRow& row : rows)
                if (row.kept) sum += row.combinedScore;
        return sum;
    };
    return GroupProteins(useScores, bySummedScore, kept);
}

bool CSearchResults::GroupProteins(bool useScores, bool bySummedScore, const KeptRowsOf& kept) {
    if (!proteinsAllocated_ || hits_.empty()) {
        Tell(QStringLiteral("Unable to access the results"), StatusKind::Error);
        return false;
    }
    for (auto& protein : proteins_) {
        if (!protein->valid || protein->reference.isEmpty()) continue;
        double score = 0.0;
        for (int r = 1; r <= kConsensusRanks; ++r) score += 2.0 * (6 - r) * kept.count(*protein, r);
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
        for (auto& protein : proteins_)
            protein->summedCombinedScore = protein->valid ? kept.combinedScoreSum(*protein) : 0.0;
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
