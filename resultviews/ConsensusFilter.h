#pragma once
// What the consensus table keeps of a search-engine result set: the peptide entries each
// protein keeps under the summary options, the protein scores over them, and the proteins that
// get a row. Plain computation over the set; the view only fills its grid.

#include "document/ResultsDisplayOptions.h"
#include "document/SearchResults.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zar {

struct ConsensusSelection {
    std::vector<int> rows;  // protein indexes, in row order
    int kept = 0;           // rows the table is set up for (in mode 1 the limit itself)
};

class ConsensusFilterMemo;

// Marks the entries and proteins, scores and orders the proteins, and returns the proteins that
// get a row. Reads the hits' shown flags (the summary filter's) in the filter modes 1, 4 and 5.
// Nothing happens for a set without hits or proteins. With a memo of the filter before (of this
// reading of the set), a threshold of an entry's own value (kinds 1 to 5), or none, changes
// only the entries it passes otherwise, and the proteins are scored from what the memo knows
// of their kept entries: the same marks, scores and order as without.
ConsensusSelection ApplyConsensusFilter(CSearchResults& set, const ResultsDisplayOptions& options,
                                        ConsensusFilterMemo* memo = nullptr);

// Whether the filter mode keeps the entries of the hits the summary filter keeps (its first
// rows, the selected dta files, the display range): the entries then follow the hits' shown
// flags, which only the summary filter writes; the other modes mark them by their own values.
bool ConsensusFollowsSummaryMarks(const ResultsDisplayOptions& options);

// Whether an entry passes the single threshold of the options (kind 0: its protein's reference
// holds the reference text) and the multiple thresholds.
bool ConsensusEntryPassesSingle(const CConsensusRow& row, const CProteinRecord& protein,
                                const ResultsDisplayOptions& options);
bool ConsensusEntryPassesMultiple(const CConsensusRow& row, const ResultsDisplayOptions& options);
// The one of the two the filter mode asks for (2: the single threshold, 3: the multiple); false in
// the other modes.
bool ConsensusEntryPassesThresholds(const CConsensusRow& row, const CProteinRecord& protein,
                                    const ResultsDisplayOptions& options);

// "Hits" column: the sizes of the five entry groups, every entry counted.
QString ConsensusHitsText(const CProteinRecord& protein);
// "Entries" column: the hit numbers of the kept entries, group by group, ": " between groups.
QString ConsensusEntriesText(const CProteinRecord& protein);

// What the consensus table shows of its proteins, taken when it is filled; its texts are made
// when a row is shown. Two fills that take equal tables show the same.
struct ConsensusTable {
    struct Row {
        int protein = 0;  // the protein's index in the set's order of that fill
        QString reference;
        double score = 0.0;
        std::array<std::int32_t, kConsensusRanks> groupSizes{};
        // Where each group's kept hit numbers end in `kept`.
        std::array<std::uint32_t, kConsensusRanks> keptEnd{};
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    std::vector<std::int32_t> kept;  // hit numbers, row after row, group after group
    bool operator==(const ConsensusTable&) const = default;
};
// The rows of a selection, with the summed combined score (singleScore) or the score. With the
// memo of the filter that made the selection, the kept hit numbers are read from the memo's
// list of them. A table no one shows any more (`recycled`) lends the new one its lists' room:
// a large set's table lists a million hit numbers, whose fresh pages cost more than listing them.
ConsensusTable TakeConsensusTable(const CSearchResults& set, const ConsensusSelection& selection,
                                  bool singleScore, ConsensusFilterMemo* memo = nullptr,
                                  ConsensusTable recycled = {});

// What the consensus filter knows of the entries of one reading of a set: every entry's values
// side by side (the thresholds' own values, the hit numbers, the combined scores), the marks it
// left, and, per protein, how many of each rank it kept and their combined scores' sum. Made on
// the first filter of a reading (for a set just read, on the thread that read it); a new reading
// (or another set) starts it again. Only the filter marks the entries of the set it serves.
class ConsensusFilterMemo {
  public:
    ConsensusFilterMemo();
    ~ConsensusFilterMemo();
    ConsensusFilterMemo(const ConsensusFilterMemo&) = delete;
    ConsensusFilterMemo& operator=(const ConsensusFilterMemo&) = delete;
    // Entries the last filter marked again (all of them when it went through them all).
    long long EntriesChanged() const;
    // Whether it holds the entries' values of threshold kind k (1 to 5) side by side.
    bool HoldsValuesOf(int kind) const;
    // Changes whenever a filter with this memo may have changed an entry's mark, or the memo
    // started again: equal numbers, taken after two filters of one reading, mean the entries
    // carry the same marks. Never the same number for two memos.
    std::uint64_t MarksVersion() const;
    // Entries a part of a marking holds at least: a large set is marked in parts at once (a
    // test gives a small set parts too).
    void SetEntriesAPart(std::size_t entries);
    // Exchanges what two memos know.
    void Swap(ConsensusFilterMemo& other) noexcept { d_.swap(other.d_); }
    // What it holds (the filter's own).
    struct Data;

  private:
    friend ConsensusSelection ApplyConsensusFilter(CSearchResults&, const ResultsDisplayOptions&,
                                                   ConsensusFilterMemo*);
    friend ConsensusTable TakeConsensusTable(const CSearchResults&, const ConsensusSelection&, bool,
                                             ConsensusFilterMemo*, ConsensusTable);
    friend void PrepareConsensus(CSearchResults&, const ResultsDisplayOptions&);
    std::unique_ptr<Data> d_;
};
QString ConsensusHitsText(const ConsensusTable::Row& row);
QString ConsensusEntriesText(const ConsensusTable& table, int row);
// Its start, as the screen shows it: the whole text when it is no longer than `mostCharacters`,
// else a start of it longer than that.
QString ConsensusEntriesStart(const ConsensusTable& table, int row, qsizetype mostCharacters);

// What the consensus table shows of a reading of a set, worked out on the thread that read the
// set, before its load ends: the table takes it, instead of working it out again on the window's
// thread, when it first fills for that reading. Its memo serves the set whatever the options;
// its selection and table only options whose filter does not read the summary's marks and
// that are the same but for the row counts the fills write back.
struct PreparedConsensus {
    const CSearchResults* set = nullptr;
    int generation = -1;
    ResultsDisplayOptions options;
    ConsensusFilterMemo memo;
    ConsensusSelection selection;
    std::shared_ptr<const ConsensusTable> table;
    // Whether the selection and the table serve the options `o` too.
    bool Serves(const ResultsDisplayOptions& o) const;
};
// On the loading thread, at the end of a load that read `set` whole: works out what the table
// will show under `options` and keeps it for the table (the last one prepared only), with the
// entries' XCorr values side by side for the first threshold of the usual kind (taking them on
// the window's thread held the first such filter of 200,000 hits 30-45 ms).
void PrepareConsensus(CSearchResults& set, const ResultsDisplayOptions& options);
// On the window's thread: what was prepared for this reading of the set, taken (null when
// nothing was, or for another reading).
std::unique_ptr<PreparedConsensus> TakePreparedConsensus(const CSearchResults& set);

}  // namespace zar
