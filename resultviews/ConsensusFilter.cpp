#include "resultviews/ConsensusFilter.h"

#include "platform/core/Numbers.h"
#include "resultviews/SummaryFilter.h"

#include <charconv>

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

namespace {

bool HasKeptEntry(const CProteinRecord& protein) {
    for (const auto& rows : protein.rowsByRank)
        for (const CConsensusRow& row : rows)
            if (row.kept) return true;
    return false;
}

}  // namespace

ConsensusSelection ApplyConsensusFilter(CSearchResults& set, const ResultsDisplayOptions& o) {
    ConsensusSelection selection;
    ProteinArray& proteins = set.GetProteins();
    if (set.GetCapacity() <= 0 || proteins.empty()) return selection;

    // Every mode starts from all proteins: a protein that an earlier protein threshold hid
    // would otherwise never come back in the modes that follow the summary filter.
    for (auto& protein : proteins) {
        protein->valid = 1;
        for (auto& group : protein->rowsByRank) {
            for (CConsensusRow& row : group) {
                switch (o.filterMode) {
                    case 0:
                        row.kept = 1;
                        break;
                    case 2:
                        row.kept = ConsensusEntryPassesSingle(row, *protein, o) ? 1 : 0;
                        break;
                    case 3:
                        row.kept = ConsensusEntryPassesMultiple(row, o) ? 1 : 0;
                        break;
                    default: {
                        const SearchHitRecord* hit = set.FindHit(row.hitNumber);
                        row.kept = hit && hit->shown == 1 ? 1 : 0;
                        break;
                    }
                }
            }
        }
    }

    set.GroupProteins(o.scoreMethod != 0, o.singleScore != 0);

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
        for (auto& protein : proteins)
            if (protein->valid && !HasKeptEntry(*protein)) protein->valid = 0;
    }
    std::vector<int>& rows = selection.rows;
    for (int i = 0; i < count && static_cast<int>(rows.size()) < limit; ++i) {
        const CProteinRecord& protein = *proteins[static_cast<size_t>(i)];
        if (protein.valid && !protein.reference.isEmpty()) rows.push_back(i);
    }
    selection.kept = o.filterMode == 1 ? limit : static_cast<int>(rows.size());
    return selection;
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
// and ": " after every group but the last; at most `entries` numbers in all.
template <typename KeptOf>
QString EntriesText(qsizetype entries, KeptOf keptOf) {
    // Written in place: a table of a large set makes this text for thousands of proteins with
    // hundreds of entries each. At most 11 characters and a blank an entry, ": " a group.
    QString text(2 * kConsensusRanks + 12 * entries, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    for (int r = 0; r < kConsensusRanks; ++r) {
        keptOf(r, [&out](int hitNumber) {
            out = AppendNumber(out, hitNumber);
            *out++ = u' ';
        });
        if (r < kConsensusRanks - 1) {
            *out++ = u':';
            *out++ = u' ';
        }
    }
    text.truncate(out - begin);
    return text;
}

std::array<std::int32_t, kConsensusRanks> GroupSizes(const CProteinRecord& protein) {
    std::array<std::int32_t, kConsensusRanks> sizes{};
    for (int r = 0; r < kConsensusRanks; ++r)
        sizes[static_cast<size_t>(r)] =
            static_cast<std::int32_t>(protein.rowsByRank[static_cast<size_t>(r)].size());
    return sizes;
}

}  // namespace

QString ConsensusHitsText(const CProteinRecord& protein) {
    return GroupSizesText(GroupSizes(protein));
}

QString ConsensusEntriesText(const CProteinRecord& protein) {
    qsizetype entries = 0;
    for (const auto& rows : protein.rowsByRank) entries += static_cast<qsizetype>(rows.size());
    return EntriesText(entries, [&protein](int r, const auto& add) {
        for (const CConsensusRow& row : protein.rowsByRank[static_cast<size_t>(r)])
            if (row.kept) add(row.hitNumber.value());
    });
}

ConsensusTable TakeConsensusTable(const CSearchResults& set, const ConsensusSelection& selection,
                                  bool singleScore) {
    ConsensusTable table;
    table.rows.reserve(selection.rows.size());
    for (const int index : selection.rows) {
        const CProteinRecord& protein = *set.GetProteins()[static_cast<size_t>(index)];
        ConsensusTable::Row& row = table.rows.emplace_back();
        row.protein = index;
        row.reference = protein.reference;
        row.score = singleScore ? protein.summedCombinedScore : protein.score;
        row.groupSizes = GroupSizes(protein);
        for (int r = 0; r < kConsensusRanks; ++r) {
            for (const CConsensusRow& entry : protein.rowsByRank[static_cast<size_t>(r)])
                if (entry.kept) table.kept.push_back(entry.hitNumber.value());
            row.keptEnd[static_cast<size_t>(r)] = static_cast<std::uint32_t>(table.kept.size());
        }
    }
    return table;
}

QString ConsensusHitsText(const ConsensusTable::Row& row) {
    return GroupSizesText(row.groupSizes);
}

QString ConsensusEntriesText(const ConsensusTable& table, int row) {
    if (row < 0 || row >= static_cast<int>(table.rows.size())) return QString();
    const ConsensusTable::Row& r = table.rows[static_cast<size_t>(row)];
    std::uint32_t begin = row > 0 ? table.rows[static_cast<size_t>(row - 1)].keptEnd.back() : 0;
    return EntriesText(static_cast<qsizetype>(r.keptEnd.back() - begin),
                       [&](int group, const auto& add) {
                           const std::uint32_t end = r.keptEnd[static_cast<size_t>(group)];
                           for (; begin < end; ++begin) add(table.kept[begin]);
                       });
}

}  // namespace zar
