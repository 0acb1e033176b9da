// The orders of the result sets: hits by the 13 keys, consensus rows, and the proteins as
// grouped from their kept rows.
#include "document/SearchResults.h"

#include "document/SearchResultsSortImage.h"
#include "platform/core/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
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

// The ions matched, more first, as a tie of HitSortEntry.
std::uint32_t MoreIonsFirst(std::int32_t matched) {
    return ~(static_cast<std::uint32_t>(matched) ^ 0x80000000u);
}

// The text a text key compares: the peptide from its third (key 2) or second (key 3)
// character, or the reference.
QStringView SortedText(const SearchHitRecord& hit, int key) {
    if (key == kSortReference) return hit.reference;
    const qsizetype from = key == kSortPeptide ? 2 : 1;
    return QStringView(hit.peptide).mid(std::min(from, hit.peptide.size()));
}

// Asks for the memory at [bytes, bytes + size) ahead of its use: a sort reads records and texts
// spread over memory, and waiting on each in turn costs most of a large set's sort.
void Prefetch(const void* bytes, size_t size) {
    constexpr std::uintptr_t kLine = 64;
    const auto first = reinterpret_cast<std::uintptr_t>(bytes) & ~(kLine - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(bytes) + size;
    for (std::uintptr_t at = first; at < last; at += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}

void PrefetchText(QStringView text) {
    Prefetch(text.data(), std::min<size_t>(static_cast<size_t>(text.size()) * 2, 64));
}

// How far ahead of their use records and texts are asked for.
constexpr int kRecordsAhead = 16;
constexpr int kTextsAhead = 8;

bool IsTextKey(int key) {
    return key == kSortPeptide || key == kSortPeptideWithFlank || key == kSortReference;
}

}  // namespace

bool CSearchResults::HasTextPlaces(int key) {
    return key == kSortFileInformation || IsTextKey(key);
}

namespace {

// The image of every record's key (see SearchResultsSortImage.h) into `entries`. True when
// records with equal images and ties are equal by the key: all but the texts, whose images hold
// only their first characters. The ions ratio's ties are the ions matched: its order never
// reads the records.
bool FillSortEntries(const std::vector<SearchHitRecord>& hits, int count, int key,
                     std::vector<HitSortEntry>& entries) {
    entries.resize(static_cast<size_t>(count));
    const auto hit = [&hits](int i) -> const SearchHitRecord& {
        return hits[static_cast<size_t>(i)];
    };
    if (IsTextKey(key)) {
        // What every text shares is left out of its image. References descend; records without
        // a peptide come after all others (a tie of their own).
        const qsizetype shared = SharedTextLength(
            count, [&hit, key](int i) { return SortedText(hit(i), key); }, false);
        for (int i = 0; i < count; ++i) {
            if (i + kTextsAhead < count) PrefetchText(SortedText(hit(i + kTextsAhead), key));
            const SearchHitRecord& r = hit(i);
            const std::uint64_t image = TextSortImage(SortedText(r, key).mid(shared));
            if (key == kSortReference)
                entries[static_cast<size_t>(i)] = {~image, 0, i};
            else if (r.peptide.isEmpty())
                entries[static_cast<size_t>(i)] = {~std::uint64_t{0}, 1, i};
            else
                entries[static_cast<size_t>(i)] = {image, 0, i};
        }
        return false;
    }
    if (key == kSortFileInformation) {
        // Every spectrum has a name of its own: the names' images order them, without looking
        // for names that repeat. What they all share is left out of the images.
        const qsizetype shared = SharedTextLength(
            count, [&hit](int i) { return QStringView(hit(i).fileInformation); }, true);
        for (int i = 0; i < count; ++i)
            entries[static_cast<size_t>(i)] = {
                NumberedTextSortImage(QStringView(hit(i).fileInformation).mid(shared)), 0, i};
        return false;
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
    return true;
}

bool SameImage(const HitSortEntry& a, const HitSortEntry& b) {
    return a.image == b.image && a.tie == b.tie;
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

// Puts the entries of a sort in the key's order (then tieKey's, then the records' own): by
// their images, then, where the images do not tell (not `exact`) or a tieKey orders equal
// records, by the records themselves.
void OrderSortEntries(const std::vector<SearchHitRecord>& hits, std::vector<HitSortEntry>& order,
                      int key, int tieKey, bool exact) {
    std::sort(order.begin(), order.end(), [](const HitSortEntry& a, const HitSortEntry& b) {
        if (a.image != b.image) return a.image < b.image;
        if (a.tie != b.tie) return a.tie < b.tie;
        return a.index < b.index;
    });
    if (!exact || tieKey >= 0) {
        const auto record = [&hits](const HitSortEntry& e) -> const SearchHitRecord& {
            return hits[static_cast<size_t>(e.index)];
        };
        const auto less = [&record, key, tieKey, exact](const HitSortEntry& a,
                                                        const HitSortEntry& b) {
            const SearchHitRecord& ra = record(a);
            const SearchHitRecord& rb = record(b);
            if (!exact) {
                if (HitRecordLess(ra, rb, key)) return true;
                if (HitRecordLess(rb, ra, key)) return false;
            }
            if (tieKey >= 0) {
                if (HitRecordLess(ra, rb, tieKey)) return true;
                if (HitRecordLess(rb, ra, tieKey)) return false;
            }
            return a.index < b.index;
        };
        // Records of one text (a peptide of many spectra, a protein of many peptides) are in
        // order already: their texts are compared for equality alone, which is cheap.
        const bool sameTextInOrder = IsTextKey(key) && tieKey < 0;
        const auto inOrder = [&](const HitSortEntry& a, const HitSortEntry& b) {
            if (sameTextInOrder && SortedText(record(a), key) == SortedText(record(b), key))
                return true;
            return !less(b, a);
        };
        // The records, then their texts, are asked for ahead of the look at each.
        const size_t n = order.size();
        const auto ahead = [&](size_t p) {
            if (!sameTextInOrder) return;
            if (p + kRecordsAhead < n) {
                const SearchHitRecord& r = record(order[p + kRecordsAhead]);
                Prefetch(key == kSortReference ? &r.reference : &r.peptide, sizeof(QString));
            }
            if (p + kTextsAhead < n) PrefetchText(SortedText(record(order[p + kTextsAhead]), key));
        };
        for (size_t first = 0; first < n;) {
            ahead(first);
            size_t last = first + 1;
            bool sorted = true;
            for (; last < n && SameImage(order[last], order[first]); ++last) {
                ahead(last);
                if (sorted) sorted = inOrder(order[last - 1], order[last]);
            }
            if (!sorted)
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                          order.begin() + static_cast<std::ptrdiff_t>(last), less);
            first = last;
        }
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
    // Records in the order of a key and a tie are in the order of the key alone: a sort by the
    // key alone (the load's order then OK on the options sheet) leaves them too.
    if (remembered && orderKey_ == key && (orderTieKey_ == tieKey || tieKey < 0) &&
        orderOf_ == generation_) {
        // Every move of the records finds their positions again; unmoved, they stand.
        if (positionsOf_ != generation_ || positionsCount_ != hitCount_) RebuildHitPositions();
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
    // comparisons. Equal images stand in the records' order (what a stable sort leaves); only
    // records of equal images are compared further, by their key where the images do not tell
    // it whole and then by tieKey.
    std::vector<HitSortEntry>& order = sortEntries_;
    bool exact = false;
    static const std::vector<std::uint32_t> kNoPlaces;
    const std::vector<std::uint32_t>& places = tieKey < 0 ? TextPlaces(key) : kNoPlaces;
    if (!places.empty()) {
        // The texts' places of this reading: numbers that order the records whole.
        order.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = {
                places[static_cast<size_t>(hits_[static_cast<size_t>(i)].recordIndex)], 0, i};
        exact = true;
    } else {
        exact = FillSortEntries(hits_, count, key, order);
    }
    OrderSortEntries(hits_, order, key, tieKey, exact);
    // Record order[p] goes to position p, cycle by cycle. A walk along the cycle asks for the
    // records some moves ahead: each is read from a place of its own.
    const auto prefetchRecord = [this](int index) {
        Prefetch(&hits_[static_cast<size_t>(index)], sizeof(SearchHitRecord));
    };
    for (int start = 0; start < count; ++start) {
        const int first = order[static_cast<size_t>(start)].index;
        if (first < 0 || first == start) continue;  // moved, or in its place
        int ahead = first;
        for (int k = 0; k < kRecordsAhead && ahead != start; ++k) {
            prefetchRecord(ahead);
            ahead = order[static_cast<size_t>(ahead)].index;
        }
        int position = start;
        int from = first;
        SearchHitRecord moving = std::move(hits_[static_cast<size_t>(start)]);
        while (true) {
            order[static_cast<size_t>(position)].index = -1;
            if (from == start) {
                hits_[static_cast<size_t>(position)] = std::move(moving);
                break;
            }
            if (ahead != start) {
                prefetchRecord(ahead);
                ahead = order[static_cast<size_t>(ahead)].index;
            }
            const int next = order[static_cast<size_t>(from)].index;
            hits_[static_cast<size_t>(position)] = std::move(hits_[static_cast<size_t>(from)]);
            position = from;
            from = next;
        }
    }
    RebuildHitPositions();
    rememberOrder();
}

const std::vector<std::uint32_t>& CSearchResults::TextPlaces(int key) {
    static const std::vector<std::uint32_t> kNone;
    if (!HasTextPlaces(key)) return kNone;
    TextPlacesOfKey& known = textPlaces_[static_cast<std::size_t>(key)];
    if (known.of != generation_ || known.count != hitCount_) {
        known.places = WorkOutTextPlaces(key);
        known.of = generation_;
        known.count = hitCount_;
    }
    return known.places;
}

std::vector<std::uint32_t> CSearchResults::WorkOutTextPlaces(int key) const {
    const int count = std::max(hitCount_, 0);
    std::vector<std::uint32_t> places(static_cast<size_t>(count), 0);
    std::vector<char> placed(static_cast<size_t>(count), 0);
    std::vector<HitSortEntry> order;
    const bool exact = FillSortEntries(hits_, count, key, order);
    OrderSortEntries(hits_, order, key, -1, exact);
    std::uint32_t place = 0;
    for (std::size_t p = 0; p < order.size(); ++p) {
        const SearchHitRecord& hit = hits_[static_cast<size_t>(order[p].index)];
        if (p > 0 && (!SameImage(order[p - 1], order[p]) ||
                      HitRecordLess(hits_[static_cast<size_t>(order[p - 1].index)], hit, key)))
            ++place;
        // Records that are not each of their own index cannot be placed by it.
        const auto index = static_cast<std::size_t>(hit.recordIndex);
        if (hit.recordIndex < 0 || index >= places.size() || placed[index]) return {};
        places[index] = place;
        placed[index] = 1;
    }
    return places;
}

void CSearchResults::PrepareTextOrders() {
    constexpr int kTextKeys[] = {kSortFileInformation, kSortPeptide, kSortPeptideWithFlank,
                                 kSortReference};
    ParallelFor(std::size(kTextKeys),
                [this, &kTextKeys](std::size_t k) { TextPlaces(kTextKeys[k]); });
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
        ForEachRowAndMark(protein, [&sum](const CConsensusRow& row, std::uint8_t kept) {
            if (kept) sum += row.combinedScore;
        });
        return sum;
    };
    return GroupProteins(useScores, bySummedScore, kept);
}

bool CSearchResults::GroupProteins(bool useScores, bool bySummedScore, const KeptRowsOf& kept) {
    if (!proteinsAllocated_ || hits_.empty()) {
        Tell(QStringLiteral("Unable to access the results"), StatusKind::Error);
        return false;
    }
    for (std::size_t p = 0; p < proteins_.size(); ++p) {
        if (p + kProteinsAskedAhead < proteins_.size())
            AskForFilterFields(*proteins_[p + kProteinsAskedAhead]);
        CProteinRecord* protein = proteins_[p].get();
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
        SortGroupedProteins(false);
    } else {
        for (auto& protein : proteins_)
            protein->summedCombinedScore = protein->valid ? kept.combinedScoreSum(*protein) : 0.0;
        SortGroupedProteins(true);
    }
    return true;
}

void CSearchResults::SortGroupedProteins(bool bySummedScore) {
    // A sort that kept the order of equal scores as the last filter left them would show them
    // in an order of the filters used before: a table that depends on its past.
    const auto count = static_cast<std::int32_t>(proteins_.size());
    if (proteinReadOrderOf_ != generation_ || proteinReadOrder_.size() != count) {
        proteinReadOrder_.clear();
        proteinReadOrder_.reserve(count);
        for (std::int32_t i = 0; i < count; ++i)
            proteinReadOrder_.insert(proteins_[static_cast<std::size_t>(i)].get(), i);
        proteinReadOrderOf_ = generation_;
    }
    struct Placed {
        double score;
        std::int32_t readOrder;
        std::unique_ptr<CProteinRecord> protein;
    };
    std::vector<Placed> placed;
    placed.reserve(proteins_.size());
    for (auto& protein : proteins_) {
        const double score = bySummedScore ? protein->summedCombinedScore : protein->score;
        const std::int32_t order = proteinReadOrder_.value(protein.get(), count);
        placed.push_back({score, order, std::move(protein)});
    }
    // A score that is no number goes last.
    const auto ranked = [](double score) {
        return std::isnan(score) ? -std::numeric_limits<double>::infinity() : score;
    };
    std::sort(placed.begin(), placed.end(), [&ranked](const Placed& a, const Placed& b) {
        if (ranked(a.score) != ranked(b.score)) return ranked(a.score) > ranked(b.score);
        return a.readOrder < b.readOrder;
    });
    for (std::size_t i = 0; i < placed.size(); ++i) proteins_[i] = std::move(placed[i].protein);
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
