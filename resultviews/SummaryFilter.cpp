#include "resultviews/SummaryFilter.h"

#include "resultviews/SummaryColumns.h"

#include "document/OutFileFormat.h"
#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zar {

QString HitRunName(const QString& fileInformation) {
    const QStringView name = QStringView(fileInformation).trimmed();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)).toString();
}

bool RunTimes::Covers(const QString& fileInformation) const {
    if (runBase.isEmpty() || !scanToTime) return false;
    const QStringView name = QStringView(fileInformation).trimmed();
    return name.startsWith(runBase, Qt::CaseInsensitive) &&
           (name.size() == runBase.size() || name[runBase.size()] == QLatin1Char('.'));
}

ScanName ParseScanName(const QString& fileInformation) {
    ScanName name;
    ParseOutFileName(QStringView(fileInformation).trimmed(), name.firstScan, name.lastScan,
                     name.charge);
    return name;
}

bool SummaryFilterKeepsByPlace(const ResultsDisplayOptions& options) {
    return options.filterMode == 1;
}

int PercentIonsMatched(int matched, int total) {
    if (total <= 0) return -1;
    return static_cast<int>((static_cast<long long>(matched) * 100) / total);
}

namespace {

// The percentage test of the filters: no ions fail, as does a NaN threshold.
bool PercentAtLeast(int matched, int total, double threshold) {
    const int percent = PercentIonsMatched(matched, total);
    return percent >= 0 && static_cast<double>(percent) >= threshold;
}

bool PassesSingleThreshold(const SearchHitRecord& hit, const ResultsDisplayOptions& o) {
    const double t = o.singleThreshold;
    switch (o.thresholdKind) {
        case 0:
            if (o.referenceText.isEmpty()) return true;
            return !hit.reference.isEmpty() &&
                   hit.reference.contains(o.referenceText, Qt::CaseSensitive);
        case 1:
            return hit.correlation >= t;
        case 2:
            return hit.deltaCorrelation >= t;
        case 3:
            return hit.preliminaryScore >= t;
        case 4:
            return static_cast<double>(hit.preliminaryRank) >= t;
        case 5:
            return PercentAtLeast(hit.ionsMatched, hit.ionsTotal, t);
        case 6:
            return true;  // the consensus threshold acts on proteins
        case 7:
            return hit.combinedScore >= t;
        default:
            return false;
    }
}

int CriteriaMet(const SearchHitRecord& hit, const ResultsDisplayOptions& o) {
    int met = 0;
    if (hit.correlation >= o.xcorrMin) ++met;
    if (hit.deltaCorrelation >= o.deltaCnMin) ++met;
    if (hit.preliminaryScore >= o.spMin) ++met;
    if (static_cast<double>(hit.preliminaryRank) <= o.rspMax) ++met;
    if (PercentAtLeast(hit.ionsMatched, hit.ionsTotal, o.ionsPercentMin)) ++met;
    return met;
}

}  // namespace

namespace {

// Whether the filter keeps the hit at a position of n.
bool KeepsHit(SearchHitRecord& hit, int position, int n, const ResultsDisplayOptions& o,
              const RunTimes& times) {
    switch (o.filterMode) {
        case 0:
            return true;
        case 1: {
            const int limit = o.summaryRowLimit > 0 ? std::min(o.summaryRowLimit, n) : n;
            return position < limit;
        }
        case 2:
            return PassesSingleThreshold(hit, o);
        case 3:
            return CriteriaMet(hit, o) >= o.criteriaNeeded;
        case 4:
            return hit.shown == 1;  // as the filter page's dta list left it
        case 5: {
            const ScanName name = ParseScanName(hit.fileInformation);
            return name.hasScans() && times.Covers(hit.fileInformation) &&
                   InRetentionRange(name.firstScan, name.lastScan, o, times.scanToTime);
        }
        default:
            return false;
    }
}

// Hits filtered in parts on several threads from this many: a pass over 200,000 records, each
// in cache lines of its own, took 3 ms on one. The chromatographic range asks the run for its
// times, which is not to be asked from several threads.
constexpr int kHitsFilteredInParts = 50000;
constexpr int kHitsAPart = 12500;

}  // namespace

int ApplySummaryFilter(CSearchResults& set, const ResultsDisplayOptions& o, const RunTimes& times,
                       std::vector<std::int32_t>* keptRecords) {
    const int n = std::max(set.GetHitCount(), 0);
    // Each part lists its kept hits' records where its own hits begin in `records` (when the
    // caller asks for them), and returns how many it kept.
    std::int32_t* records = nullptr;
    if (keptRecords) {
        keptRecords->resize(static_cast<std::size_t>(n));
        records = keptRecords->data();
    }
    const auto filterPart = [&](int first, int last) {
        int kept = 0;
        for (int i = first; i < last; ++i) {
            SearchHitRecord& hit = *set.GetHit(i);
            const bool shown = KeepsHit(hit, i, n, o, times);
            // A mark that stays is not written again: a record written back to memory costs as
            // much again as reading it, and most filters change few of the marks.
            if (o.filterMode != 4 && hit.shown != (shown ? 1 : 0)) hit.shown = shown ? 1 : 0;
            if (!shown) continue;
            if (records) records[first + kept] = hit.recordIndex;
            ++kept;
        }
        return kept;
    };
    if (n < kHitsFilteredInParts || o.filterMode == 5) {
        const int kept = filterPart(0, n);
        if (keptRecords) keptRecords->resize(static_cast<std::size_t>(kept));
        return kept;
    }
    const auto parts = static_cast<std::size_t>((n + kHitsAPart - 1) / kHitsAPart);
    std::vector<int> kept(parts, 0);
    ParallelFor(parts, [&](std::size_t p) {
        const int first = static_cast<int>(p) * kHitsAPart;
        kept[p] = filterPart(first, std::min(n, first + kHitsAPart));
    });
    // The parts' lists joined in the set's order, each moved down behind the one before.
    int total = 0;
    for (std::size_t p = 0; p < parts; ++p) {
        const int first = static_cast<int>(p) * kHitsAPart;
        if (records && total != first)
            std::memmove(records + total, records + first,
                         static_cast<std::size_t>(kept[p]) * sizeof(std::int32_t));
        total += kept[p];
    }
    if (keptRecords) keptRecords->resize(static_cast<std::size_t>(total));
    return total;
}

QString NumbersText(int first, QLatin1StringView separator, int second) {
    // One allocation a text: the summary makes such texts for every row it writes.
    char buffer[64];
    char* out = std::to_chars(buffer, buffer + 16, first).ptr;
    out = std::copy(separator.begin(), separator.end(), out);
    out = std::to_chars(out, out + 16, second).ptr;
    return QString::fromLatin1(buffer, out - buffer);
}

QString ScanRangeText(int firstScan, int lastScan, bool showTimes, const ScanToTime& scanToTime) {
    if (!showTimes) {
        if (firstScan == lastScan) return QString::number(firstScan);
        return NumbersText(firstScan, QLatin1StringView(" - "), lastScan);
    }
    const double t1 = scanToTime ? scanToTime(firstScan) : 0.0;
    const double t2 = scanToTime ? scanToTime(lastScan) : 0.0;
    if (firstScan == lastScan) return QCFormat("%.2f", t1);
    return QCFormat("%.2f - %.2f", t1, t2);
}

bool InRetentionRange(int firstScan, int lastScan, const ResultsDisplayOptions& o,
                      const ScanToTime& scanToTime) {
    if (!scanToTime) return false;
    return scanToTime(firstScan) >= o.retentionTimeMin &&
           scanToTime(lastScan) <= o.retentionTimeMax;
}

QString ScanCellText(const SearchHitRecord& hit, bool showTimes, const RunTimes& times) {
    const ScanName name = ParseScanName(hit.fileInformation);
    if (!name.hasScans()) return hit.fileInformation;
    return ScanRangeText(name.firstScan, name.lastScan,
                         showTimes && times.Covers(hit.fileInformation), times.scanToTime);
}

int SummaryColumnToSortKey(int column, bool singleScore) {
    return SummaryColumnSortKey(SummaryColumnAt(SummaryLayoutOf(singleScore), column));
}

}  // namespace zar
