#include "resultviews/ConsensusFilter.h"

#include "platform/core/MappedBlock.h"
#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "resultviews/SummaryFilter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace zar {

bool ConsensusEntryPassesSingle(const CConsensusRow& row, const CProteinRecord& protein,
                                const ResultsDisplayOptions& o) {
    const double t = o.singleThreshold;
    switch (o.thresholdKind) {
        // An entry has no reference of its own: it stands under its protein's.
        case 0:
            return o.referenceText.isEmpty() ||
                   protein.reference.contains(o.referenceText, Qt::CaseSensitive);
        case 1:
            return row.correlation >= t;
        case 2:
            return row.deltaCorrelation >= t;
        case 3:
            return row.preliminaryScore >= t;
        case 4:
            return static_cast<double>(row.rank) >= t;
        case 5: {
            const int percent = PercentIonsMatched(row.ionsMatched, row.ionsTotal);
            return percent >= 0 && static_cast<double>(percent) >= t;
        }
        case 6:
        case 7:
            return true;
        default:
            return false;
    }
}

bool ConsensusEntryPassesMultiple(const CConsensusRow& row, const ResultsDisplayOptions& o) {
    int met = 0;
    if (row.correlation >= o.xcorrMin) ++met;
    if (row.deltaCorrelation >= o.deltaCnMin) ++met;
    if (row.preliminaryScore >= o.spMin) ++met;
    if (static_cast<double>(row.rank) <= o.rspMax) ++met;
    const int percent = PercentIonsMatched(row.ionsMatched, row.ionsTotal);
    if (percent >= 0 && static_cast<double>(percent) >= o.ionsPercentMin) ++met;
    return met >= o.criteriaNeeded;
}

bool ConsensusEntryPassesThresholds(const CConsensusRow& row, const CProteinRecord& protein,
                                    const ResultsDisplayOptions& o) {
    if (o.filterMode == 2) return ConsensusEntryPassesSingle(row, protein, o);
    if (o.filterMode == 3) return ConsensusEntryPassesMultiple(row, o);
    return false;
}

struct ConsensusFilterMemo::Data {
    const CSearchResults* set = nullptr;
    int generation = -1;
    std::size_t proteinCount = 0;
    // By slot: the proteins in the order of their addresses, so that every memo of a reading
    // gives a protein the same slot, which the protein keeps as a hint (checked here).
    std::vector<CProteinRecord*> proteins;
    // The entries of one rank of one protein: their marks (its keptByRank) and where their
    // values begin and end among every entry's, numbered protein after protein by slot, rank
    // after rank. A marking reads each entry's value and mark and nothing else of it, a group's
    // marks side by side.
    struct Group {
        std::uint8_t* marks;
        std::uint32_t begin;
        std::uint32_t end;
        std::int32_t slot;
        std::int32_t rank;  // less one
    };
    std::vector<Group> groups;
    // Where each slot's groups begin in `groups`, and their end.
    std::vector<std::uint32_t> slotGroups;
    std::size_t entries = 0;
    // The entries' own values of threshold kinds 1 to 5, made on first use. The lists of a
    // large set (700,000 entries) lie in mapped blocks, made without a page fault each.
    using Values = std::vector<double, MappedAllocator<double>>;
    std::array<Values, 6> values;
    // Every entry's hit number and combined score, side by side: a table and the proteins'
    // sums read them for every kept entry, where each entry's row is a line of memory of its
    // own.
    std::vector<std::int32_t, MappedAllocator<std::int32_t>> hitNumbers;
    Values combined;
    // The marks the entries carry, when the memo knows them: every entry kept, or those whose
    // value of a kind reaches a threshold.
    enum class Marks { Unknown, All, Threshold };
    Marks marks = Marks::Unknown;
    int kind = 0;
    double threshold = 0.0;
    // Per protein: kept entries of each rank, when known; their combined scores' sum, when
    // known.
    bool countsKnown = false;
    std::vector<std::array<std::int32_t, kConsensusRanks>> keptCount;
    std::vector<double> keptSum;
    std::vector<char> sumKnown;
    long long changed = 0;
    std::uint64_t version = NextVersion();
    std::size_t entriesAPart = std::size_t{1} << 14;

    // Unique over every memo, so that no two memos (swapped or not) share a version.
    static std::uint64_t NextVersion() {
        static std::atomic<std::uint64_t> versions{0};
        return ++versions;
    }

    bool Serves(const CSearchResults& s) const {
        return set == &s && generation == s.GetGeneration() &&
               proteinCount == s.GetProteins().size();
    }
    // Starts again for a reading of a set.
    void Take(CSearchResults& s) {
        const std::size_t part = entriesAPart;
        *this = Data();
        entriesAPart = part;
        set = &s;
        generation = s.GetGeneration();
        proteinCount = s.GetProteins().size();
        proteins.reserve(proteinCount);
        for (auto& protein : s.GetProteins()) proteins.push_back(protein.get());
        std::sort(proteins.begin(), proteins.end(), std::less<>());
        for (std::size_t slot = 0; slot < proteins.size(); ++slot)
            proteins[slot]->filterSlot = static_cast<std::int32_t>(slot);
        groups.reserve(proteins.size() * kConsensusRanks);
        slotGroups.reserve(proteins.size() + 1);
        for (CProteinRecord* protein : proteins) {
            slotGroups.push_back(static_cast<std::uint32_t>(groups.size()));
            for (std::size_t r = 0; r < protein->keptByRank.size(); ++r) {
                auto& marks = protein->keptByRank[r];
                if (marks.empty()) continue;
                if (entries + marks.size() > std::numeric_limits<std::uint32_t>::max())
                    throw std::length_error("too many entries for the consensus filter's memo");
                groups.push_back({marks.data(), static_cast<std::uint32_t>(entries),
                                  static_cast<std::uint32_t>(entries + marks.size()),
                                  protein->filterSlot, static_cast<std::int32_t>(r)});
                entries += marks.size();
            }
        }
        slotGroups.push_back(static_cast<std::uint32_t>(groups.size()));
        hitNumbers.reserve(entries);
        combined.reserve(entries);
        for (const Group& g : groups)
            for (const CConsensusRow& row : RowsOf(g)) {
                hitNumbers.push_back(row.hitNumber.value());
                combined.push_back(row.combinedScore);
            }
        keptCount.resize(proteins.size());
        keptSum.resize(proteins.size());
        sumKnown.assign(proteins.size(), 0);
    }
    const std::vector<CConsensusRow>& RowsOf(const Group& g) const {
        return proteins[static_cast<std::size_t>(g.slot)]
            ->rowsByRank[static_cast<std::size_t>(g.rank)];
    }
    // The sum of the combined scores of a slot's kept entries, rank after rank, in reading
    // order: the sum of the protein's own rows, to the last bit.
    double KeptSumOf(std::size_t slot) const {
        double sum = 0.0;
        for (std::uint32_t g = slotGroups[slot]; g < slotGroups[slot + 1]; ++g) {
            const Group& group = groups[g];
            for (std::uint32_t i = group.begin; i < group.end; ++i)
                if (group.marks[i - group.begin]) sum += combined[i];
        }
        return sum;
    }
    std::size_t SlotOf(const CProteinRecord& protein) const {
        const auto hint = static_cast<std::size_t>(protein.filterSlot);
        if (protein.filterSlot >= 0 && hint < proteins.size() && proteins[hint] == &protein)
            return hint;
        const auto at = std::lower_bound(proteins.begin(), proteins.end(), &protein, std::less<>());
        if (at == proteins.end() || *at != &protein)
            throw std::out_of_range("a protein the consensus filter's memo does not know");
        return static_cast<std::size_t>(at - proteins.begin());
    }
    const Values& ValuesOf(int k) {
        Values& v = values[static_cast<std::size_t>(k)];
        if (v.size() == entries) return v;
        v.clear();
        v.reserve(entries);
        for (const Group& g : groups)
            for (const CConsensusRow& row : RowsOf(g)) v.push_back(EntryValue(row, k));
        return v;
    }
    // An entry's value under a threshold of kind k: it passes when the value reaches the
    // threshold (NaN never does).
    static double EntryValue(const CConsensusRow& row, int k) {
        switch (k) {
            case 1:
                return row.correlation;
            case 2:
                return row.deltaCorrelation;
            case 3:
                return row.preliminaryScore;
            case 4:
                return static_cast<double>(row.rank);
            default: {
                const int percent = PercentIonsMatched(row.ionsMatched, row.ionsTotal);
                return percent >= 0 ? static_cast<double>(percent)
                                    : std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
    void CountAll() {
        for (auto& c : keptCount) c.fill(0);
        for (const Group& g : groups)
            keptCount[static_cast<std::size_t>(g.slot)][static_cast<std::size_t>(g.rank)] =
                static_cast<std::int32_t>(
                    std::count(g.marks, g.marks + (g.end - g.begin), std::uint8_t{1}));
        countsKnown = true;
    }
    // The groups where the parts a large set's entries are marked in begin, and the end: whole
    // proteins each, one part for a small set.
    std::vector<std::size_t> PartBounds() const {
        const std::size_t parts =
            std::clamp<std::size_t>(entries / std::max<std::size_t>(entriesAPart, 1), 1, 8);
        std::vector<std::size_t> bounds{0};
        for (std::size_t p = 1; p < parts; ++p) {
            const std::size_t from = entries * p / parts;
            std::size_t b = static_cast<std::size_t>(
                std::partition_point(groups.begin(), groups.end(),
                                     [from](const Group& g) { return g.end <= from; }) -
                groups.begin());
            b = std::max(b, bounds.back());
            while (b > 0 && b < groups.size() && groups[b].slot == groups[b - 1].slot) ++b;
            if (b > bounds.back() && b < groups.size()) bounds.push_back(b);
        }
        bounds.push_back(groups.size());
        return bounds;
    }
    void Forget(std::size_t slot) { sumKnown[slot] = 0; }
    void ForgetAll() { std::fill(sumKnown.begin(), sumKnown.end(), 0); }
};

ConsensusFilterMemo::ConsensusFilterMemo() : d_(std::make_unique<Data>()) {}
ConsensusFilterMemo::~ConsensusFilterMemo() = default;

bool ConsensusFilterMemo::HoldsValuesOf(int kind) const {
    if (kind < 1 || kind >= static_cast<int>(d_->values.size())) return false;
    const auto& v = d_->values[static_cast<std::size_t>(kind)];
    return d_->entries > 0 && v.size() == d_->entries;
}

long long ConsensusFilterMemo::EntriesChanged() const {
    return d_->changed;
}

void ConsensusFilterMemo::SetEntriesAPart(std::size_t entries) {
    d_->entriesAPart = entries;
}

std::uint64_t ConsensusFilterMemo::MarksVersion() const {
    return d_->version;
}

namespace {

double KeptCombinedScoreSum(const CProteinRecord& protein) {
    double sum = 0.0;
    ForEachRowAndMark(protein, [&sum](const CConsensusRow& row, std::uint8_t kept) {
        if (kept) sum += row.combinedScore;
    });
    return sum;
}

// The marks a filter's options give every entry by the entry's own values: all of them (no
// filter, or a threshold of the proteins' scores), or those reaching a threshold of kinds 1 to
// 5; nullopt for the others (they read the hits' flags, the protein's reference or several
// values).
struct TargetMarks {
    bool all = true;
    int kind = 0;
    double threshold = 0.0;
};
std::optional<TargetMarks> MarksOf(const ResultsDisplayOptions& o) {
    if (o.filterMode == 0) return TargetMarks{};
    if (o.filterMode != 2) return std::nullopt;
    if (o.thresholdKind == 6 || o.thresholdKind == 7) return TargetMarks{};
    if (o.thresholdKind >= 1 && o.thresholdKind <= 5)
        return TargetMarks{false, o.thresholdKind, o.singleThreshold};
    return std::nullopt;
}

// Every entry marked by the options, every protein valid again.
void MarkEveryEntry(CSearchResults& set, const ResultsDisplayOptions& o) {
    for (auto& protein : set.GetProteins()) {
        protein->valid = 1;
        ForEachRowAndMark(*protein, [&](const CConsensusRow& row, std::uint8_t& kept) {
            if (o.filterMode == 0) {
                kept = 1;
            } else if (o.filterMode == 2 || o.filterMode == 3) {
                kept = ConsensusEntryPassesThresholds(row, *protein, o) ? 1 : 0;
            } else {
                const SearchHitRecord* hit = set.FindHit(row.hitNumber);
                kept = hit && hit->shown == 1 ? 1 : 0;
            }
        });
    }
}

// Marks again the entries whose mark the target changes, keeping the memo's counts, group
// after group (in parts of whole proteins on the kept threads when many). Where the memo knows
// the marks, the changed entries are found from the values alone and only their marks are
// written; otherwise each entry's mark is read.
void MarkChangedEntries(ConsensusFilterMemo::Data& d, const TargetMarks& target) {
    using Data = ConsensusFilterMemo::Data;
    const double* const now = target.all ? nullptr : d.ValuesOf(target.kind).data();
    const double* const before =
        d.marks == Data::Marks::Threshold ? d.ValuesOf(d.kind).data() : nullptr;
    const bool known = d.marks != Data::Marks::Unknown;
    const double nowThreshold = target.threshold;
    const double beforeThreshold = d.threshold;
    // Marks group after group by keptNow(i) (i among every entry), from keptBefore(i) when the
    // marks are known; the number of marks changed.
    const auto markGroups = [&d, known](std::size_t first, std::size_t last, const auto& keptNow,
                                        const auto& keptBefore) {
        // The groups lie apart in memory: the marks of one a few ahead are asked for while this
        // one is marked.
        constexpr std::size_t kAhead = 4;
        long long changed = 0;
        for (std::size_t g = first; g < last; ++g) {
            const Data::Group& group = d.groups[g];
            std::uint8_t* const marks = group.marks;
            std::int32_t up = 0;
            std::int32_t down = 0;
            if (known) {
                for (std::uint32_t i = group.begin; i < group.end; ++i) {
                    const bool kept = keptNow(i);
                    if (kept == keptBefore(i)) continue;
                    marks[i - group.begin] = kept ? 1 : 0;
                    (kept ? up : down) += 1;
                }
            } else {
                if (g + kAhead < last) __builtin_prefetch(d.groups[g + kAhead].marks, 1);
                for (std::uint32_t i = group.begin; i < group.end; ++i) {
                    std::uint8_t& mark = marks[i - group.begin];
                    const std::uint8_t kept = keptNow(i) ? 1 : 0;
                    up += kept > mark;
                    down += mark > kept;
                    mark = kept;
                }
            }
            if (up == 0 && down == 0) continue;
            changed += up + down;
            if (!d.countsKnown) continue;
            const auto slot = static_cast<std::size_t>(group.slot);
            d.keptCount[slot][static_cast<std::size_t>(group.rank)] += up - down;
            d.Forget(slot);
        }
        return changed;
    };
    const auto markPart = [&](std::size_t first, std::size_t last) {
        const auto all = [](std::uint32_t) { return true; };
        const auto nowReaches = [&](std::uint32_t i) { return now[i] >= nowThreshold; };
        const auto beforeReached = [&](std::uint32_t i) { return before[i] >= beforeThreshold; };
        if (now && before) return markGroups(first, last, nowReaches, beforeReached);
        if (now) return markGroups(first, last, nowReaches, all);
        if (before) return markGroups(first, last, all, beforeReached);
        return markGroups(first, last, all, all);
    };
    const std::vector<std::size_t> bounds = d.PartBounds();
    std::vector<long long> changed(bounds.size() - 1, 0);
    if (changed.size() == 1)
        changed[0] = markPart(0, d.groups.size());
    else
        ParallelFor(changed.size(),
                    [&](std::size_t p) { changed[p] = markPart(bounds[p], bounds[p + 1]); });
    d.changed = 0;
    for (const long long n : changed) d.changed += n;
    if (!d.countsKnown) {
        d.CountAll();
        d.ForgetAll();
    }
    if (d.changed > 0) d.version = Data::NextVersion();
    d.marks = target.all ? Data::Marks::All : Data::Marks::Threshold;
    d.kind = target.kind;
    d.threshold = target.threshold;
}

// Scores and orders the proteins from their kept entries and picks those that get a row.
ConsensusSelection SelectProteins(CSearchResults& set, const ResultsDisplayOptions& o,
                                  const CSearchResults::KeptRowsOf& kept,
                                  const std::function<bool(const CProteinRecord&)>& hasKept) {
    ConsensusSelection selection;
    ProteinArray& proteins = set.GetProteins();
    set.GroupProteins(o.scoreMethod != 0, o.singleScore != 0, kept);

    if (o.filterMode == 2 && (o.thresholdKind == 6 || o.thresholdKind == 7)) {
        for (auto& protein : proteins) {
            const double score =
                o.thresholdKind == 6 ? protein->score : protein->summedCombinedScore;
            if (!(score >= o.singleThreshold)) protein->valid = 0;
        }
    }

    const int count = static_cast<int>(proteins.size());
    int limit = count;
    if (o.filterMode == 1) {
        limit = o.consensusRowLimit > 0 ? std::min(o.consensusRowLimit, count) : count;
    } else {
        for (std::size_t p = 0; p < proteins.size(); ++p) {
            if (p + kProteinsAskedAhead < proteins.size())
                AskForFilterFields(*proteins[p + kProteinsAskedAhead]);
            CProteinRecord& protein = *proteins[p];
            if (protein.valid && !hasKept(protein)) protein.valid = 0;
        }
    }
    std::vector<int>& rows = selection.rows;
    for (int i = 0; i < count && static_cast<int>(rows.size()) < limit; ++i) {
        const CProteinRecord& protein = *proteins[static_cast<size_t>(i)];
        if (protein.valid && !protein.reference.isEmpty()) rows.push_back(i);
    }
    selection.kept = o.filterMode == 1 ? limit : static_cast<int>(rows.size());
    return selection;
}

}  // namespace

ConsensusSelection ApplyConsensusFilter(CSearchResults& set, const ResultsDisplayOptions& o,
                                        ConsensusFilterMemo* memo) {
    ProteinArray& proteins = set.GetProteins();
    if (set.GetCapacity() <= 0 || proteins.empty()) return ConsensusSelection();

    const std::optional<TargetMarks> target = MarksOf(o);
    if (!memo) {
        // Every mode starts from all proteins: a protein that an earlier protein threshold hid
        // would otherwise never come back in the modes that follow the summary filter.
        MarkEveryEntry(set, o);
        CSearchResults::KeptRowsOf kept;
        kept.count = [](const CProteinRecord& p, int rank) { return p.keptRows(rank); };
        kept.combinedScoreSum = KeptCombinedScoreSum;
        return SelectProteins(set, o, kept, [](const CProteinRecord& p) { return p.hasKeptRow(); });
    }

    ConsensusFilterMemo::Data& d = *memo->d_;
    if (!d.Serves(set)) d.Take(set);
    if (target) {
        for (auto& protein : proteins) protein->valid = 1;
        MarkChangedEntries(d, *target);
    } else {
        // Marked by the options entry by entry, as without a memo, which then counts them.
        MarkEveryEntry(set, o);
        d.version = ConsensusFilterMemo::Data::NextVersion();
        d.marks = ConsensusFilterMemo::Data::Marks::Unknown;
        d.CountAll();
        d.ForgetAll();
        d.changed = static_cast<long long>(d.entries);
    }
    const auto slot = [&d](const CProteinRecord& p) { return d.SlotOf(p); };
    CSearchResults::KeptRowsOf kept;
    kept.count = [&](const CProteinRecord& p, int rank) {
        return d.keptCount[slot(p)][static_cast<std::size_t>(rank - 1)];
    };
    kept.combinedScoreSum = [&](const CProteinRecord& p) {
        const std::size_t s = slot(p);
        if (!d.sumKnown[s]) {
            d.keptSum[s] = d.KeptSumOf(s);
            d.sumKnown[s] = 1;
        }
        return d.keptSum[s];
    };
    return SelectProteins(set, o, kept, [&](const CProteinRecord& p) {
        const auto& counts = d.keptCount[slot(p)];
        return std::any_of(counts.begin(), counts.end(), [](std::int32_t n) { return n > 0; });
    });
}

namespace {

// Appends the digits of a whole number to a text being written in place.
char16_t* AppendNumber(char16_t* out, int value) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* d = digits; d < end; ++d) *out++ = static_cast<char16_t>(*d);
    return out;
}

// The five group sizes, a blank between.
QString GroupSizesText(const std::array<std::int32_t, kConsensusRanks>& sizes) {
    QString text(kConsensusRanks * 12, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    for (int r = 0; r < kConsensusRanks; ++r) {
        if (r > 0) *out++ = u' ';
        out = AppendNumber(out, sizes[static_cast<size_t>(r)]);
    }
    text.truncate(out - begin);
    return text;
}

// The kept hit numbers of each group (keptOf(r, add) calls add for each of group r), "%d " each
// and ": " after every group but the last; at most `entries` numbers in all. Once the text is
// longer than `most` characters (never with the default) add adds no more and returns false,
// and keptOf stops.
template <typename KeptOf>
QString EntriesText(qsizetype entries, KeptOf keptOf,
                    qsizetype most = std::numeric_limits<qsizetype>::max()) {
    // Written in place: a table of a large set makes this text for thousands of proteins with
    // hundreds of entries each. At most 11 characters and a blank an entry, ": " a group; an entry
    // more past `most`.
    constexpr qsizetype kEntryMost = 12;
    qsizetype room = 2 * kConsensusRanks + kEntryMost * entries;
    if (most < room - kEntryMost) room = most + kEntryMost;
    QString text(room, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    for (int r = 0; r < kConsensusRanks; ++r) {
        keptOf(r, [&out, begin, most](int hitNumber) {
            if (out - begin > most) return false;
            out = AppendNumber(out, hitNumber);
            *out++ = u' ';
            return true;
        });
        if (out - begin > most) break;
        if (r < kConsensusRanks - 1) {
            *out++ = u':';
            *out++ = u' ';
        }
    }
    text.truncate(out - begin);
    return text;
}

// Calls add(hit number) for each kept entry of rank r + 1, in reading order.
template <typename Add>
void ForKeptHitOfRank(const CProteinRecord& protein, int r, const Add& add) {
    const auto& rows = protein.rowsByRank[static_cast<size_t>(r)];
    const auto& marks = protein.keptByRank[static_cast<size_t>(r)];
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (marks[i]) (void)add(rows[i].hitNumber.value());
}

std::array<std::int32_t, kConsensusRanks> GroupSizes(const CProteinRecord& protein) {
    std::array<std::int32_t, kConsensusRanks> sizes{};
    for (int r = 0; r < kConsensusRanks; ++r)
        sizes[static_cast<size_t>(r)] =
            static_cast<std::int32_t>(protein.rowsByRank[static_cast<size_t>(r)].size());
    return sizes;
}

// The rows of a selection with the memo's counts of each protein's kept entries: every row's
// place in the list of kept hit numbers is known before any is written, so that the rows are
// taken in parts of whole rows on the kept threads (a table of every protein of a large set
// lists 700,000 hit numbers). False where a row's marks disagree with the counts: the caller
// takes the table row after row instead. Nothing is written outside the list.
bool TakeRowsByCounts(const ConsensusFilterMemo::Data& d, const CSearchResults& set,
                      const ConsensusSelection& selection, bool singleScore,
                      ConsensusTable& table) {
    using Data = ConsensusFilterMemo::Data;
    const std::size_t count = selection.rows.size();
    std::vector<std::size_t> rowSlots(count);
    // Where each row's kept hit numbers begin, and their end after the last row's; the entries,
    // kept or not, that the rows before a row read.
    std::vector<std::size_t> keptBegin(count + 1, 0);
    std::vector<std::size_t> readBefore(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const CProteinRecord& protein =
            *set.GetProteins()[static_cast<std::size_t>(selection.rows[i])];
        const std::size_t slot = d.SlotOf(protein);
        rowSlots[i] = slot;
        std::size_t kept = 0;
        for (const std::int32_t n : d.keptCount[slot]) kept += static_cast<std::size_t>(n);
        keptBegin[i + 1] = keptBegin[i] + kept;
        const std::uint32_t first = d.slotGroups[slot];
        const std::uint32_t last = d.slotGroups[slot + 1];
        readBefore[i + 1] =
            readBefore[i] + (first < last ? d.groups[last - 1].end - d.groups[first].begin : 0);
    }
    table.rows.resize(count);
    table.kept.resize(keptBegin[count]);
    const auto takeRows = [&](std::size_t firstRow, std::size_t lastRow) {
        bool agree = true;
        std::int32_t* const kept = table.kept.data();
        // A mark past the row's count is written here, never into the next row's room.
        std::int32_t beyond = 0;
        for (std::size_t i = firstRow; i < lastRow; ++i) {
            const int index = selection.rows[i];
            const CProteinRecord& protein = *set.GetProteins()[static_cast<std::size_t>(index)];
            ConsensusTable::Row& row = table.rows[i];
            row.protein = index;
            row.reference = protein.reference;
            row.score = singleScore ? protein.summedCombinedScore : protein.score;
            row.groupSizes = GroupSizes(protein);
            const std::size_t slot = rowSlots[i];
            const std::size_t end = keptBegin[i + 1];
            std::size_t at = keptBegin[i];
            std::uint32_t g = d.slotGroups[slot];
            const std::uint32_t last = d.slotGroups[slot + 1];
            for (int r = 0; r < kConsensusRanks; ++r) {
                // Every entry is written and only the kept ones counted: no branch to guess
                // wrong.
                for (; g < last && d.groups[g].rank == r; ++g) {
                    const Data::Group& group = d.groups[g];
                    const std::int32_t* const hits = d.hitNumbers.data() + group.begin;
                    const std::uint32_t n = group.end - group.begin;
                    for (std::uint32_t e = 0; e < n; ++e) {
                        *(at < end ? kept + at : &beyond) = hits[e];
                        at += group.marks[e] ? 1 : 0;
                    }
                }
                row.keptEnd[static_cast<std::size_t>(r)] =
                    static_cast<std::uint32_t>(std::min(at, end));
            }
            agree = agree && at == end;
        }
        return agree;
    };
    // Parts of whole rows, of about as many entries each.
    const std::size_t read = readBefore[count];
    const std::size_t parts =
        std::clamp<std::size_t>(read / std::max<std::size_t>(d.entriesAPart, 1), 1, 8);
    std::vector<std::size_t> bounds{0};
    for (std::size_t p = 1; p < parts; ++p) {
        const auto at = static_cast<std::size_t>(
            std::lower_bound(readBefore.begin(), readBefore.end(), read * p / parts) -
            readBefore.begin());
        if (at > bounds.back() && at < count) bounds.push_back(at);
    }
    bounds.push_back(count);
    std::vector<char> agree(bounds.size() - 1, 0);
    if (agree.size() == 1)
        agree[0] = takeRows(0, count) ? 1 : 0;
    else
        ParallelFor(agree.size(),
                    [&](std::size_t p) { agree[p] = takeRows(bounds[p], bounds[p + 1]) ? 1 : 0; });
    return std::all_of(agree.begin(), agree.end(), [](char a) { return a != 0; });
}

}  // namespace

QString ConsensusHitsText(const CProteinRecord& protein) {
    return GroupSizesText(GroupSizes(protein));
}

QString ConsensusEntriesText(const CProteinRecord& protein) {
    qsizetype entries = 0;
    for (const auto& rows : protein.rowsByRank) entries += static_cast<qsizetype>(rows.size());
    return EntriesText(entries,
                       [&protein](int r, const auto& add) { ForKeptHitOfRank(protein, r, add); });
}

ConsensusTable TakeConsensusTable(const CSearchResults& set, const ConsensusSelection& selection,
                                  bool singleScore, ConsensusFilterMemo* memo,
                                  ConsensusTable recycled) {
    using Data = ConsensusFilterMemo::Data;
    const Data* d = memo && memo->d_->Serves(set) ? memo->d_.get() : nullptr;
    ConsensusTable table = std::move(recycled);
    table.rows.clear();
    table.kept.clear();
    if (d && d->countsKnown && TakeRowsByCounts(*d, set, selection, singleScore, table))
        return table;
    table.rows.clear();
    table.kept.clear();
    table.rows.reserve(selection.rows.size());
    if (d) {
        // Room for every entry of the rows' proteins, kept or not: the list grows no more.
        std::size_t entries = 0;
        for (const int index : selection.rows) {
            const std::size_t slot = d->SlotOf(*set.GetProteins()[static_cast<size_t>(index)]);
            const std::uint32_t first = d->slotGroups[slot];
            const std::uint32_t last = d->slotGroups[slot + 1];
            if (first < last) entries += d->groups[last - 1].end - d->groups[first].begin;
        }
        // Every entry is written and only the kept ones counted: no branch to guess wrong.
        table.kept.resize(entries);
    }
    std::size_t keptCount = 0;
    for (const int index : selection.rows) {
        const CProteinRecord& protein = *set.GetProteins()[static_cast<size_t>(index)];
        ConsensusTable::Row& row = table.rows.emplace_back();
        row.protein = index;
        row.reference = protein.reference;
        row.score = singleScore ? protein.summedCombinedScore : protein.score;
        row.groupSizes = GroupSizes(protein);
        if (d) {
            // The kept entries' hit numbers from the memo's list, group after group (a rank
            // without entries has no group).
            const std::size_t slot = d->SlotOf(protein);
            std::uint32_t g = d->slotGroups[slot];
            const std::uint32_t last = d->slotGroups[slot + 1];
            std::int32_t* const kept = table.kept.data();
            for (int r = 0; r < kConsensusRanks; ++r) {
                for (; g < last && d->groups[g].rank == r; ++g) {
                    const Data::Group& group = d->groups[g];
                    const std::int32_t* const hits = d->hitNumbers.data() + group.begin;
                    const std::uint32_t n = group.end - group.begin;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        kept[keptCount] = hits[i];
                        keptCount += group.marks[i] ? 1 : 0;
                    }
                }
                row.keptEnd[static_cast<size_t>(r)] = static_cast<std::uint32_t>(keptCount);
            }
            continue;
        }
        for (int r = 0; r < kConsensusRanks; ++r) {
            ForKeptHitOfRank(protein, r, [&table](int hit) { table.kept.push_back(hit); });
            row.keptEnd[static_cast<size_t>(r)] = static_cast<std::uint32_t>(table.kept.size());
        }
    }
    if (d) table.kept.resize(keptCount);
    return table;
}

QString ConsensusHitsText(const ConsensusTable::Row& row) {
    return GroupSizesText(row.groupSizes);
}

QString ConsensusEntriesStart(const ConsensusTable& table, int row, qsizetype mostCharacters) {
    if (row < 0 || row >= static_cast<int>(table.rows.size())) return QString();
    const ConsensusTable::Row& r = table.rows[static_cast<size_t>(row)];
    std::uint32_t begin = row > 0 ? table.rows[static_cast<size_t>(row - 1)].keptEnd.back() : 0;
    return EntriesText(
        static_cast<qsizetype>(r.keptEnd.back() - begin),
        [&](int group, const auto& add) {
            const std::uint32_t end = r.keptEnd[static_cast<size_t>(group)];
            for (; begin < end; ++begin)
                if (!add(table.kept[begin])) return;
        },
        mostCharacters);
}

QString ConsensusEntriesText(const ConsensusTable& table, int row) {
    return ConsensusEntriesStart(table, row, std::numeric_limits<qsizetype>::max());
}

namespace {

std::mutex& PreparedLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<PreparedConsensus>& Prepared() {
    static std::unique_ptr<PreparedConsensus> prepared;
    return prepared;
}

}  // namespace

bool ConsensusFollowsSummaryMarks(const ResultsDisplayOptions& o) {
    return o.filterMode != 0 && o.filterMode != 2 && o.filterMode != 3;
}

bool PreparedConsensus::Serves(const ResultsDisplayOptions& o) const {
    ResultsDisplayOptions mine = options;
    mine.consensusRowLimit = o.consensusRowLimit;
    mine.summaryRowLimit = o.summaryRowLimit;
    return table && !ConsensusFollowsSummaryMarks(o) && mine == o;
}

void PrepareConsensus(CSearchResults& set, const ResultsDisplayOptions& options) {
    auto prepared = std::make_unique<PreparedConsensus>();
    prepared->set = &set;
    prepared->generation = set.GetGeneration();
    prepared->options = options;
    if (!set.GetProteins().empty()) {
        // The memo serves every mode: its lists are made here, not on the window's thread.
        ConsensusFilterMemo::Data& d = *prepared->memo.d_;
        d.Take(set);
        d.ValuesOf(1);
        if (!ConsensusFollowsSummaryMarks(options)) {
            prepared->selection = ApplyConsensusFilter(set, options, &prepared->memo);
            prepared->table = std::make_shared<ConsensusTable>(TakeConsensusTable(
                set, prepared->selection, options.singleScore != 0, &prepared->memo));
        }
    }
    std::lock_guard<std::mutex> guard(PreparedLock());
    Prepared() = std::move(prepared);
}

std::unique_ptr<PreparedConsensus> TakePreparedConsensus(const CSearchResults& set) {
    std::unique_ptr<PreparedConsensus> taken;
    {
        std::lock_guard<std::mutex> guard(PreparedLock());
        if (!Prepared() || Prepared()->set != &set) return nullptr;
        taken = std::move(Prepared());
    }
    if (taken->generation != set.GetGeneration()) return nullptr;
    return taken;
}

}  // namespace zar
