#pragma once
// What the summary table keeps and shows of a search-engine result set: the filter that writes
// every hit's shown flag, the texts of its cells and the sort key of a column title. Plain
// computation over the set; the view only puts the results into its grid.

#include "document/ResultsDisplayOptions.h"
#include "document/SearchResults.h"
#include "resultviews/SummaryColumns.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace zar {

// Scan number -> retention time in minutes (0.0 without a run).
using ScanToTime = std::function<double(int scan)>;

// The run a hit's spectrum was taken from: its file information (trimmed) up to the first '.'
// ("BSA2" of "BSA2.0786.0786.2.dta").
QString HitRunName(const QString& fileInformation);

// The retention times of the open run, given only to the hits of that run: the scan numbers of
// results of another run are not the open run's scans, and its times are not theirs.
struct RunTimes {
    QString runBase;  // the open run's file name up to its first '.'; empty with no run open
    ScanToTime scanToTime;
    // Whether the hit of that file information is of the open run (names compared as the
    // file system of the results' origin does not tell: without regard to case).
    bool Covers(const QString& fileInformation) const;
};

// Scans and charge a hit's file information names ("base.first.last.charge").
struct ScanName {
    int firstScan = 0;
    int lastScan = 0;
    int charge = 0;
    // Both scans above 0: the name gives a scan range.
    bool hasScans() const { return firstScan > 0 && lastScan > 0; }
};
ScanName ParseScanName(const QString& fileInformation);

// Whether the filter keeps hits by their place in the set's order (its first rows), so that a
// sort changes which hits it keeps.
bool SummaryFilterKeepsByPlace(const ResultsDisplayOptions& options);

// (ions matched * 100) / ions total in whole numbers; -1 when there are no ions.
int PercentIonsMatched(int matched, int total);

// Decides the shown flag of every hit and returns how many are shown; keptRecords, when given,
// receives the record index of each shown hit in the set's order (in the same pass: at 200,000
// hits a second walk over the records costs more than the filter). The chromatographic range
// keeps only hits of the open run: another run's hits have no times in it.
int ApplySummaryFilter(CSearchResults& set, const ResultsDisplayOptions& options,
                       const RunTimes& times, std::vector<std::int32_t>* keptRecords = nullptr);

// "first<separator>second" of two whole numbers (the scans "100 - 102", the ions "11/22"); the
// separator holds at most 32 characters.
QString NumbersText(int first, QLatin1StringView separator, int second);
// A scan range as the tables show it: "%d" or "%d - %d", or their retention times "%.2f" or
// "%.2f - %.2f".
QString ScanRangeText(int firstScan, int lastScan, bool showTimes, const ScanToTime& scanToTime);
// Whether the scans' retention times lie in the options' chromatographic range.
bool InRetentionRange(int firstScan, int lastScan, const ResultsDisplayOptions& options,
                      const ScanToTime& scanToTime);

// Text of the "Scan(s)"/"Time(s)" cell: the hit's scans, or their times when the table shows
// times and the hit is of the open run; the name itself when it names no scans.
QString ScanCellText(const SearchHitRecord& hit, bool showTimes, const RunTimes& times);

// Sort key of a title click, -1 for a column that does not sort.
int SummaryColumnToSortKey(int column, bool singleScore);

// Summary table layouts: their columns are named in SummaryColumns.h.
constexpr int kSummaryFullColumns = static_cast<int>(kSummaryFullLayout.size());
constexpr int kSummaryScoreOnlyColumns = static_cast<int>(kSummaryScoreOnlyLayout.size());
constexpr int kMinTableRows = 50;
// The rows a result table is laid out with for `kept` rows of results: at least kMinTableRows,
// and none for none (an empty table is its titles alone, however long it was).
constexpr int ResultTableRows(int kept) {
    return kept > 0 ? std::max(kept, kMinTableRows) : 0;
}

}  // namespace zar
