/*
 * Copies what the summary table shows out of a search-result set into a vector indexed by record
 * index. This can happen in one go, in parallel parts, or in slices between other work. The
 * parallel path feeds a single prepared slot that one thread fills and the window's thread takes
 * under a mutex. Every path ends in Taken, which stamps the set and its generation, takes the
 * XPRESS ratios and drops any times. CSummaryRows then shares those vectors with every fill and
 * formats each cell only when it is asked for, from a row's record index.
 */
#include "resultviews/views/SummaryRows.h"

#include "document/SearchResults.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "resultviews/SummaryFilter.h"
#include "spectrumviews/XpressQuant.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace zar {

// Fails once the set is read again (a new generation) or its hit count no longer matches the
// values taken.
bool SummaryHits::Of(const CSearchResults& s) const {
    return set == &s && generation == s.GetGeneration() && values &&
           static_cast<int>(values->size()) == s.GetHitCount();
}

namespace {

void TakeValue(const SearchHitRecord& hit, SummaryHitValues& v) {
    v.name = hit.fileInformation;
    v.peptide = hit.peptide;
    v.reference = hit.reference;
    v.database = hit.databaseFile;
    v.hitMass = hit.hitMass;
    v.correlation = hit.correlation;
    v.deltaCorrelation = hit.deltaCorrelation;
    v.preliminaryScore = hit.preliminaryScore;
    v.combinedScore = hit.combinedScore;
    v.proteinMass = hit.proteinMass;
    // Cell shows the name instead of scans when these parsed scans are not positive.
    const ScanName scans = ParseScanName(hit.fileInformation);
    v.firstScan = scans.firstScan;
    v.lastScan = scans.lastScan;
    v.charge = scans.charge;
    v.preliminaryRank = hit.preliminaryRank;
    v.ionsMatched = hit.ionsMatched;
    v.ionsTotal = hit.ionsTotal;
    v.furtherReferences = hit.furtherReferences;
}

}  // namespace

void SummaryHits::TakeValues(const CSearchResults& s) {
    // A count of 1 runs every part on the calling thread.
    TakeValuesOn(s, 1);
}

void SummaryHits::TakeValuesInParts(const CSearchResults& s) {
    // A count of 0 lets ParallelFor use as many threads as it may keep busy.
    TakeValuesOn(s, 0);
}

void SummaryHits::TakeValuesOn(const CSearchResults& s, std::size_t threads) {
    const int n = std::max(s.GetHitCount(), 0);
    auto taken = std::make_shared<std::vector<SummaryHitValues>>(static_cast<size_t>(n));
    constexpr int kHitsAPart = 8192;
    // Rounds up: 20,000 hits make 3 parts, covering 0–8191, 8192–16383 and 16384–19999. With no
    // hits there are 0 parts and the vector stays empty.
    const auto parts = static_cast<std::size_t>((n + kHitsAPart - 1) / kHitsAPart);
    ParallelForOptions options;
    options.threads = threads;
    ParallelFor(
        parts,
        [&](std::size_t p) {
            const int first = static_cast<int>(p) * kHitsAPart;
            for (int i = first; i < std::min(n, first + kHitsAPart); ++i) {
                // Hits are read in the set's current order but stored at their record index, so
                // the result does not depend on any sort. An index outside 0..n-1 is skipped, and
                // its slot keeps default values.
                const SearchHitRecord& hit = *s.GetHit(i);
                const int index = hit.recordIndex;
                if (index >= 0 && index < n) TakeValue(hit, (*taken)[static_cast<size_t>(index)]);
            }
        },
        options);
    Taken(s, std::move(taken));
}

namespace {

std::mutex& PreparedHitsLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<SummaryHits>& PreparedHits() {
    static std::unique_ptr<SummaryHits> prepared;
    return prepared;
}

}  // namespace

void PrepareSummaryHits(const CSearchResults& set) {
    auto prepared = std::make_unique<SummaryHits>();
    prepared->TakeValuesInParts(set);
    std::unique_ptr<SummaryHits> before;
    std::lock_guard<std::mutex> guard(PreparedHitsLock());
    // The replaced entry moves into before, which was declared ahead of the guard. It is therefore
    // destroyed after the lock is released, and freeing it does not hold up the other thread.
    before = std::exchange(PreparedHits(), std::move(prepared));
}

std::unique_ptr<SummaryHits> TakePreparedSummaryHits(const CSearchResults& set) {
    std::unique_ptr<SummaryHits> taken;
    {
        std::lock_guard<std::mutex> guard(PreparedHitsLock());
        if (!PreparedHits()) return nullptr;
        // Moving the entry out empties the slot, so a prepared taking is handed out at most once,
        // whether or not it matches.
        taken = std::move(PreparedHits());
    }
    if (taken->Of(set)) return taken;
    // Of another reading: it goes where the window does not wait for it.
    LetGoSoon(std::shared_ptr<SummaryHits>(std::move(taken)));
    return nullptr;
}

void SummaryHits::BeginTaking(const CSearchResults& s) {
    // What was taken before is of the records as they were: it serves no more.
    values.reset();
    // Room only: each slice makes the values it takes, so that the first slice does not write
    // the whole table's memory (200,000 hits: 30 MB) at once.
    takingCount_ = std::max(s.GetHitCount(), 0);
    taking_ = std::make_shared<std::vector<SummaryHitValues>>();
    taking_->reserve(static_cast<size_t>(takingCount_));
    takingSet_ = &s;
    // TakeSome compares the set, this generation and the hit count on every slice, so it notices
    // another reading and begins again.
    takingOf_ = s.GetGeneration();
    next_ = 0;
}

bool SummaryHits::TakeSome(const CSearchResults& s, int hits) {
    if (!taking_ || takingSet_ != &s || takingOf_ != s.GetGeneration() ||
        takingCount_ != s.GetHitCount())
        BeginTaking(s);
    // By record index, so that a sort between two slices changes nothing.
    const int n = takingCount_;
    // Each slice takes at least one hit, even when hits is 0 or less, and never goes past the end.
    // For example, with n 10, next_ 8 and hits 5, end is 10.
    const int end = next_ + std::min(n - next_, std::max(hits, 1));
    for (; next_ < end; ++next_) {
        SummaryHitValues& taken = taking_->emplace_back();
        // A record index with no hit still gets a default entry, so vector positions stay equal to
        // record indices.
        if (const SearchHitRecord* hit = s.FindHit(HitNumber::OfRecordIndex(next_)))
            TakeValue(*hit, taken);
    }
    // With zero hits the first call finishes at once.
    if (next_ < n) return false;
    Taken(s, std::move(taking_));
    return true;
}

void SummaryHits::Taken(const CSearchResults& s,
                        std::shared_ptr<std::vector<SummaryHitValues>> taken) {
    // Clearing taking_ and takingSet_ makes Taking() false and makes the next TakeSome begin
    // again.
    taking_.reset();
    takingSet_ = nullptr;
    set = &s;
    generation = s.GetGeneration();
    values = std::move(taken);
    TakeRatios(s);
    // Times belong to the values taken before, so they are dropped; TakeTimes must run again for
    // the table to show times.
    times.reset();
    timesRun.clear();
}

void SummaryHits::TakeRatios(const CSearchResults& s) {
    const int n = s.GetHitCount();
    // A record index that no hit fills keeps ratio 0, which SummaryRatioText shows as an empty
    // cell.
    auto taken = std::make_shared<std::vector<double>>(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const SearchHitRecord& hit = *s.GetHit(i);
        if (hit.recordIndex >= 0 && hit.recordIndex < n)
            (*taken)[static_cast<size_t>(hit.recordIndex)] = hit.quantitationRatio;
    }
    ratios = std::move(taken);
}

void SummaryHits::TakeTimes(const CSearchResults& s, const RunTimes& run) {
    // NaN marks a hit with no time, such as one outside the run or without scans; Cell then falls
    // back to its scans.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const int n = s.GetHitCount();
    auto taken = std::make_shared<std::vector<std::array<double, 2>>>(
        static_cast<size_t>(n), std::array<double, 2>{kNone, kNone});
    for (int i = 0; i < n; ++i) {
        const SearchHitRecord& hit = *s.GetHit(i);
        if (hit.recordIndex < 0 || hit.recordIndex >= n || !run.Covers(hit.fileInformation))
            continue;
        const ScanName scans = ParseScanName(hit.fileInformation);
        if (!scans.hasScans()) continue;
        (*taken)[static_cast<size_t>(hit.recordIndex)] = {run.scanToTime(scans.firstScan),
                                                          run.scanToTime(scans.lastScan)};
    }
    times = std::move(taken);
    timesRun = run.runBase;
}

QString SummaryRatioText(double ratio, CSummaryRows::RatioForm form) {
    if (form == CSummaryRows::RatioForm::Refresh) return XpressRatioText(ratio);
    // In Fill form, -2.5 gives "2.50:1" and 0.36 gives "1:0.36". Zero, and NaN (which fails both
    // tests), give an empty text.
    if (ratio < 0.0) return QCFormat("%.2lf:1", std::fabs(ratio));
    if (ratio > 0.0) return QCFormat("1:%.2lf", ratio);
    return QString();
}

CSummaryRows::CSummaryRows(const SummaryHits& hits, std::vector<std::int32_t> records,
                           bool singleScore, RatioForm ratioForm)
    : values_(hits.values),
      ratios_(hits.ratios),
      times_(hits.times),
      records_(std::move(records)),
      singleScore_(singleScore),
      ratioForm_(ratioForm) {
    // The largest record index plus one, which is the hit number column 0 shows. For example,
    // records {4, 17, 2} give 18; no records give 0.
    for (const std::int32_t index : records_) largestHit_ = std::max(largestHit_, index + 1);
}

bool CSummaryRows::SameAs(const SummaryHits& hits, const std::vector<std::int32_t>& records,
                          bool singleScore, RatioForm ratioForm) const {
    // These compare shared pointers, so equal means the same taking, not merely equal contents.
    return values_ == hits.values && ratios_ == hits.ratios && times_ == hits.times &&
           singleScore_ == singleScore && ratioForm_ == ratioForm && records_ == records;
}

HitNumber CSummaryRows::Hit(int row) const {
    // Rows count from 1, because row 0 is the title row.
    if (row < 1 || row > RowCount()) return HitNumber();
    return HitNumber::OfRecordIndex(records_[static_cast<size_t>(row - 1)]);
}

CGXCellValue CSummaryRows::Cell(int row, int col) const {
    // An empty cell is returned outside the rows, before any values are taken, or for a record
    // index past the values.
    if (row < 1 || row > RowCount() || !values_) return CGXCellValue();
    const auto index = static_cast<size_t>(records_[static_cast<size_t>(row - 1)]);
    if (index >= values_->size()) return CGXCellValue();
    const SummaryHitValues& v = (*values_)[index];
    if (col == 0) return CGXCellValue::Text(QString::number(index + 1));
    if (col == 1) {
        if (v.firstScan <= 0 || v.lastScan <= 0) return CGXCellValue::Text(v.name);
        // Times are used only when taken for this hit and not NaN; otherwise the scan range text
        // below is shown.
        if (times_ && index < times_->size() && !std::isnan((*times_)[index][0])) {
            const auto& t = (*times_)[index];
            // A single scan shows one time such as "12.34"; a range shows "12.34 - 13.01".
            return CGXCellValue::Text(v.firstScan == v.lastScan
                                          ? QCFormat("%.2f", t[0])
                                          : QCFormat("%.2f - %.2f", t[0], t[1]));
        }
        return CGXCellValue::Text(ScanRangeText(v.firstScan, v.lastScan, false, ScanToTime()));
    }
    // The columns after the database: the scores, then ions, count, mass and ratio.
    switch (col) {
        case 2:
            return CGXCellValue::Number(v.hitMass);
        case 3:
            return CGXCellValue::Number(static_cast<double>(v.charge));
        case 4:
            return CGXCellValue::Text(v.peptide);
        case 5:
            return CGXCellValue::Text(v.reference);
        case 6:
            return CGXCellValue::Text(v.database);
        default:
            break;
    }
    const int scores = singleScore_ ? 1 : 4;
    // With four scores, columns 7–10 hold the scores and ions start at 11, so column 12 gives
    // after 1, the count. With a single score, column 7 holds it and ions are at 8.
    const int after = col - 7 - scores;  // 0 ions, 1 count, 2 mass, 3 ratio
    if (after < 0) {
        if (singleScore_) return CGXCellValue::Number(v.combinedScore);
        switch (col) {
            case 7:
                return CGXCellValue::Number(v.correlation);
            case 8:
                return CGXCellValue::Number(v.deltaCorrelation);
            case 9:
                return CGXCellValue::Number(v.preliminaryScore);
            default:
                // Column 10, the last of the four score columns, shows the preliminary rank.
                return CGXCellValue::Number(static_cast<double>(v.preliminaryRank));
        }
    }
    switch (after) {
        case 0:
            return CGXCellValue::Text(
                NumbersText(v.ionsMatched, QLatin1StringView("/"), v.ionsTotal));
        case 1:
            // The count cell stays blank unless there are further references.
            return v.furtherReferences > 0
                       ? CGXCellValue::Number(static_cast<double>(v.furtherReferences))
                       : CGXCellValue();
        case 2:
            // A protein mass that is zero or negative shows "N/A".
            return v.proteinMass > 0 ? CGXCellValue::Number(v.proteinMass)
                                     : CGXCellValue::Text(QStringLiteral("N/A"));
        case 3:
            return CGXCellValue::Text(ratios_ && index < ratios_->size()
                                          ? SummaryRatioText((*ratios_)[index], ratioForm_)
                                          : QString());
        default:
            return CGXCellValue();
    }
}

}  // namespace zar
