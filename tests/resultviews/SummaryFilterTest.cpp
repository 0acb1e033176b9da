#include "resultviews/SummaryFilter.h"

#include "document/SorvexResults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace zar;

namespace {

// A set whose hits a test writes directly.
struct HandSet : CSorvexResults {
    void SetHits(const std::vector<SearchHitRecord>& hits) {
        Initialize();
        for (size_t i = 0; i < hits.size(); ++i) {
            if (!EnsureCapacity(static_cast<int>(i))) return;
            hits_[i] = hits[i];
            hits_[i].recordIndex = static_cast<int>(i);
        }
        hitCount_ = static_cast<int>(hits.size());
        RebuildHitPositions();
    }
};

SearchHitRecord Hit(const char* name, double xcorr = 1.0, int matched = 0, int total = 0) {
    SearchHitRecord h;
    h.fileInformation = QString::fromLatin1(name);
    h.correlation = xcorr;
    h.ionsMatched = matched;
    h.ionsTotal = total;
    return h;
}

TEST(SummaryFilterTest, ScanCellTexts) {
    const RunTimes times{"run", [](int scan) { return scan / 100.0; }};
    struct Case {
        const char* name;
        bool showTimes;
        const char* expected;
    } cases[] = {
        {"run.1200.1200.2", false, "1200"},
        {"run.1200.1214.2", false, "1200 - 1214"},
        {"run.1200.1200.2", true, "12.00"},
        {"run.1200.1214.2", true, "12.00 - 12.14"},
        {"run", false, "run"},
        {"run", true, "run"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanCellText(Hit(c.name), c.showTimes, times), QString::fromLatin1(c.expected))
            << c.name;
    EXPECT_EQ(ParseScanName("run").charge, 0);
    EXPECT_EQ(ParseScanName(" run.0100.0101.3.out").charge, 3);
}

TEST(SummaryFilterTest, PercentIonsIsWholeNumberArithmetic) {
    EXPECT_EQ(PercentIonsMatched(5, 11), 45);
    EXPECT_EQ(PercentIonsMatched(11, 22), 50);
    EXPECT_EQ(PercentIonsMatched(3, 0), -1);
}

TEST(SummaryFilterTest, TitleColumnsToSortKeys) {
    const int full[15] = {-1, 0, 1, -1, 2, 4, -1, 5, 6, 7, 8, 9, 10, 11, 12};
    const int scoreOnly[12] = {-1, 0, 1, -1, 2, 4, -1, 5, 9, 10, 11, 12};
    for (int c = 0; c <= 14; ++c) EXPECT_EQ(SummaryColumnToSortKey(c, false), full[c]) << c;
    for (int c = 0; c <= 11; ++c) EXPECT_EQ(SummaryColumnToSortKey(c, true), scoreOnly[c]) << c;
    EXPECT_EQ(SummaryColumnToSortKey(15, false), -1);
}

TEST(SummaryFilterTest, ChromatographicRangeAndNaN) {
    zartest::ScopedConfigDir config;
    HandSet set;
    set.SetHits({Hit("run.0100.0100.2", 2.0), Hit("run.0300.0310.2", 2.0), Hit("run"),
                 Hit("run.0500.0500.2", std::numeric_limits<double>::quiet_NaN())});
    const RunTimes times{"run", [](int scan) { return scan / 10.0; }};
    ResultsDisplayOptions o;
    o.filterMode = 5;
    o.retentionTimeMin = 5.0;
    o.retentionTimeMax = 40.0;
    EXPECT_EQ(ApplySummaryFilter(set, o, times), 2);  // 10.0 and 30.0-31.0; 50.0 is out
    EXPECT_EQ(set.GetHit(1)->shown, 1);
    EXPECT_EQ(set.GetHit(3)->shown, 0);
    EXPECT_EQ(set.GetHit(2)->shown, 0);  // a name without scans is never in range
    // A NaN XCorr fails its threshold.
    o.filterMode = 2;
    o.thresholdKind = 1;
    o.singleThreshold = 0.0;
    std::vector<std::int32_t> records{99};
    EXPECT_EQ(ApplySummaryFilter(set, o, times, &records), 3);
    EXPECT_EQ(set.GetHit(3)->shown, 0);
    // The kept hits' records in the set's order, and nothing else.
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 3; ++i) expected.push_back(set.GetHit(i)->recordIndex);
    EXPECT_EQ(records, expected);
    // An unknown mode keeps nothing.
    o.filterMode = 8;
    EXPECT_EQ(ApplySummaryFilter(set, o, times), 0);
    // Mode 4 leaves the flags and counts them.
    set.GetHit(0)->shown = 1;
    set.GetHit(2)->shown = 1;
    o.filterMode = 4;
    EXPECT_EQ(ApplySummaryFilter(set, o, times), 2);
}

// A set large enough to be filtered in parts on several threads keeps what one pass in the set's
// order keeps: the same flags, and the kept records in the set's order across the parts' joins.
TEST(SummaryFilterTest, ALargeSetFilteredInPartsKeepsWhatOnePassKeeps) {
    zartest::ScopedConfigDir config;
    constexpr int kHits = 120007;  // parts of unequal length
    std::vector<SearchHitRecord> hits(kHits);
    for (int i = 0; i < kHits; ++i) {
        hits[static_cast<size_t>(i)].fileInformation =
            QStringLiteral("run.%1.%1.2").arg(i + 1, 5, 10, QLatin1Char('0'));
        hits[static_cast<size_t>(i)].correlation = (i * 7919 % 1000) / 200.0;
    }
    HandSet set;
    set.SetHits(hits);
    // The set's order is not the records' own.
    set.SortHits(kSortCorrelation);
    ASSERT_NE(set.GetHit(0)->recordIndex, 0);
    struct Case {
        const char* what;
        int mode;
        int limit;
        double threshold;
    } cases[] = {
        {"everything", 0, 0, 0.0},
        {"the first rows, across a part's end", 1, 30001, 0.0},
        {"XCorr at least 2.5", 2, 0, 2.5},
        {"XCorr above every hit", 2, 0, 1e300},
        {"the flags as they stand", 4, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode == 4)
            for (int i = 0; i < kHits; ++i) set.GetHit(i)->shown = i % 3 == 0 ? 1 : 0;
        ResultsDisplayOptions o;
        o.filterMode = c.mode;
        o.summaryRowLimit = c.limit;
        o.thresholdKind = 1;
        o.singleThreshold = c.threshold;
        std::vector<std::int32_t> expected;
        std::vector<int> flags;
        for (int i = 0; i < kHits; ++i) {
            const SearchHitRecord& hit = *set.GetHit(i);
            const bool keep = c.mode == 0   ? true
                              : c.mode == 1 ? i < c.limit
                              : c.mode == 2 ? hit.correlation >= c.threshold
                                            : hit.shown == 1;
            flags.push_back(keep ? 1 : 0);
            if (keep) expected.push_back(hit.recordIndex);
        }
        std::vector<std::int32_t> records;
        EXPECT_EQ(ApplySummaryFilter(set, o, RunTimes{}, &records),
                  static_cast<int>(expected.size()));
        EXPECT_TRUE(records == expected);
        int wrongFlags = 0;
        for (int i = 0; i < kHits; ++i)
            if (set.GetHit(i)->shown != flags[static_cast<size_t>(i)]) ++wrongFlags;
        EXPECT_EQ(wrongFlags, 0);
        // Without the records asked for, the same count.
        EXPECT_EQ(ApplySummaryFilter(set, o, RunTimes{}), static_cast<int>(expected.size()));
    }
}

// Results of another run than the open one (or with none open) are given no times of it: their
// cells show their scans, and the chromatographic range, which is the open run's, holds none.
TEST(SummaryFilterTest, HitsOfAnotherRunHaveNoTimesOfTheOpenRun) {
    zartest::ScopedConfigDir config;
    const ScanToTime toTime = [](int scan) { return scan / 10.0; };
    struct Case {
        const char* run;  // the open run's name up to its first '.'
        const char* name;
        bool covered;
        const char* cell;
    } cases[] = {
        {"BSA2", " BSA2.0100.0100.2.dta", true, "10.00"},
        {"bsa2", "BSA2.0100.0100.2", true, "10.00"},
        {"BSA2", "demo.0100.0100.2", false, "100"},
        {"BSA2", "BSA20.0100.0100.2", false, "100"},
        {"", "BSA2.0100.0100.2", false, "100"},
    };
    for (const Case& c : cases) {
        const RunTimes times{QString::fromLatin1(c.run), toTime};
        EXPECT_EQ(times.Covers(QString::fromLatin1(c.name)), c.covered) << c.name;
        EXPECT_EQ(ScanCellText(Hit(c.name), true, times), QString::fromLatin1(c.cell)) << c.name;
    }
    EXPECT_EQ(HitRunName(" demo.0100.0100.2.dta"), "demo");
    HandSet set;
    set.SetHits({Hit("BSA2.0100.0100.2"), Hit("demo.0100.0100.2")});
    ResultsDisplayOptions o;
    o.filterMode = 5;
    o.retentionTimeMin = 5.0;
    o.retentionTimeMax = 40.0;
    EXPECT_EQ(ApplySummaryFilter(set, o, RunTimes{"BSA2", toTime}), 1);
    EXPECT_EQ(set.GetHit(1)->shown, 0);
    EXPECT_EQ(ApplySummaryFilter(set, o, RunTimes{}), 0);
}

}  // namespace
