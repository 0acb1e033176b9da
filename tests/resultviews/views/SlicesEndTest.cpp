// Both tables of the summary layout show, at every moment, what a fresh load under the same
// options shows: as the load ends, while the summary takes a large set's rows again in slices,
// and whatever ends the slices (a title click, the options sheet, an export, a range change, a
// load), in every filter mode.

#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/resultviews/views/TableCells.h"
#include "tests/support/TestSupport.h"

#include "document/UpdateHints.h"
#include "resultviews/SummaryColumns.h"

#include <functional>
#include <vector>

using namespace zar;

namespace {

// The demo run's hits lie between 1 and 8 minutes.
constexpr double kRangeLow = 3.0;
constexpr double kRangeHigh = 6.0;

struct FilterCase {
    const char* what;
    std::function<void(ResultsDisplayOptions&)> set;
};

const FilterCase kSliceFilterCases[] = {
    {"no filter", [](ResultsDisplayOptions& o) { o.filterMode = 0; }},
    {"the first rows",
     [](ResultsDisplayOptions& o) {
         o.filterMode = 1;
         o.summaryRowLimit = 40;
         o.consensusRowLimit = 1000;
     }},
    {"one threshold",
     [](ResultsDisplayOptions& o) {
         o.filterMode = 2;
         o.thresholdKind = 1;
         o.singleThreshold = 2.5;
     }},
    {"several thresholds",
     [](ResultsDisplayOptions& o) {
         o.filterMode = 3;
         o.xcorrMin = 2.5;
         o.deltaCnMin = 0.1;
         o.criteriaNeeded = 2;
     }},
    {"the selected dta files", [](ResultsDisplayOptions& o) { o.filterMode = 4; }},
    {"the display range",
     [](ResultsDisplayOptions& o) {
         o.filterMode = ResultsDisplayOptions::kFilterDisplayRange;
         o.retentionTimeMin = kRangeLow;
         o.retentionTimeMax = kRangeHigh;
     }},
};

// Every cell of both tables, titles and row headers included.
struct BothTables {
    std::vector<QString> summary;
    std::vector<QString> consensus;
    bool operator==(const BothTables&) const = default;
};

BothTables BothShown(const rvtest::Program& p) {
    return {rvtest::EveryCell(*p.Summary()->Grid()), rvtest::EveryCell(*p.Consensus()->Grid())};
}

// The demo's run open and its results loaded under the options of a case, the window's loop
// turned only until the load has ended.
bool LoadDemoUnder(rvtest::Program& p, const FilterCase& f) {
    const QString demo = rvtest::Demo().folder;
    if (demo.isEmpty() || !p.doc->OnOpenDocument(demo + "/demo.mzML")) return false;
    f.set(p.doc->SummaryOptions());
    if (!OpenSorvexResults(*p.frame, demo + "/results")) return false;
    const QDeadlineTimer deadline(zartest::kWorkWaitMs);
    while (p.frame->IsLoadingResults() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !p.frame->IsLoadingResults() && p.Summary() && p.Consensus();
}

const int kXcorrColumn = SummaryColumnNumber(SummaryLayout::Full, SummaryColumn::XCorr);
const int kScansColumn = SummaryColumnNumber(SummaryLayout::Full, SummaryColumn::Scans);

// What a fresh load under the options shows, and then after a click on the XCorr title: rows
// of one slice, the options sheet's OK after each step so that both tables were surely filled
// from the same marks.
struct FreshTables {
    BothTables loaded;
    BothTables sorted;
};
FreshTables FreshLoadOf(const FilterCase& f) {
    FreshTables fresh;
    rvtest::Program p;
    if (!LoadDemoUnder(p, f)) return fresh;
    p.ApplyOptions();
    fresh.loaded = BothShown(p);
    p.Summary()->SortByColumn(kXcorrColumn);
    p.ApplyOptions();
    fresh.sorted = BothShown(p);
    return fresh;
}

// One turn of the window's loop: the summary takes a slice.
void OneTurn() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Slices of a fifth of the demo's hits.
int DemoSlice(const rvtest::Program& p) {
    return std::max(1, p.Set().GetHitCount() / 5);
}

}  // namespace

// A click on a title at each turn of the slices: the table in the slices' place is the same,
// both before the click and after it, as a fresh load's.
TEST(SlicesEndTest, ATitleClickAtEveryTurnOfTheSlicesLeavesAFreshLoadsTables) {
    for (const FilterCase& f : kSliceFilterCases) {
        SCOPED_TRACE(f.what);
        const FreshTables fresh = FreshLoadOf(f);
        ASSERT_FALSE(fresh.sorted.consensus.empty());
        ASSERT_NE(fresh.loaded, fresh.sorted) << "the sort shows in the tables";
        const rvtest::Slices slices(2, 1);
        rvtest::Program p;
        ASSERT_TRUE(LoadDemoUnder(p, f));
        CSummaryView& summary = *p.Summary();
        // The load's own thread took the rows: they show as the load ends.
        EXPECT_FALSE(summary.IsTakingHits());
        EXPECT_EQ(BothShown(p), fresh.loaded);
        CSummaryView::SetSlices(2, DemoSlice(p));
        for (int turns = 0;; ++turns) {
            SCOPED_TRACE(turns);
            // Back to the load's order, its rows taken again.
            summary.SortByColumn(kScansColumn);
            p.Refill();
            ASSERT_TRUE(summary.IsTakingHits());
            bool taking = true;
            for (int t = 0; t < turns && taking; ++t) {
                EXPECT_EQ(BothShown(p).consensus, fresh.loaded.consensus)
                    << "the protein table while the slices run";
                OneTurn();
                taking = summary.IsTakingHits();
            }
            summary.SortByColumn(kXcorrColumn);
            EXPECT_FALSE(summary.IsTakingHits());
            EXPECT_EQ(BothShown(p), fresh.sorted);
            if (!taking) break;
        }
    }
}

// The other steps that end the slices, in the middle of them.
TEST(SlicesEndTest, WhateverEndsTheSlicesLeavesAFreshLoadsTables) {
    struct Ending {
        const char* what;
        std::function<void(rvtest::Program&)> end;
    };
    const Ending endings[] = {
        {"the options sheet's OK", [](rvtest::Program& p) { p.ApplyOptions(); }},
        {"an export", [](rvtest::Program& p) { EXPECT_TRUE(p.Summary()->TakeEveryRow()); }},
        {"a range change",
         [](rvtest::Program& p) { p.doc->SetSummaryRange(kRangeLow, kRangeHigh); }},
        {"a load", [](rvtest::Program& p) {
             ASSERT_TRUE(OpenSorvexResults(*p.frame, rvtest::Demo().folder + "/results"));
             ASSERT_TRUE(rvtest::WaitFor([&p] { return !p.frame->IsLoadingResults(); }));
         }}};
    for (const FilterCase& f : kSliceFilterCases) {
        SCOPED_TRACE(f.what);
        const BothTables fresh = FreshLoadOf(f).loaded;
        ASSERT_FALSE(fresh.consensus.empty());
        const rvtest::Slices slices(2, 1);
        rvtest::Program p;
        ASSERT_TRUE(LoadDemoUnder(p, f));
        CSummaryView::SetSlices(2, DemoSlice(p));
        for (const Ending& e : endings) {
            SCOPED_TRACE(e.what);
            p.Refill();
            OneTurn();
            ASSERT_TRUE(p.Summary()->IsTakingHits());
            e.end(p);
            ASSERT_TRUE(rvtest::WaitFor([&p] { return !p.Summary()->IsTakingHits(); }));
            EXPECT_EQ(BothShown(p), fresh);
        }
    }
}
