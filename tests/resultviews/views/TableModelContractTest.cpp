// The result tables' models under Qt's model checker through what a user does to them: the
// summary filled in slices, sorted and filtered, the consensus table beside it, and the protein
// tables of peptide mapping and of several result sets, refilled, sorted and filtered. A view
// trusts its model's answers and signals; one that breaks the contract shows stale or wrong rows.

#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/ModelContract.h"
#include "tests/support/TestSupport.h"

#include "document/UpdateHints.h"
#include "resultviews/views/ConsensusGrid.h"
#include "resultviews/views/MassmapGrid.h"
#include "resultviews/views/SummaryGrid.h"

#include <gtest/gtest.h>

using namespace zar;
using rvtest::Program;

namespace {

using rvtest::Slices;

// The single-threshold filters a user sets on the display options, and none.
struct Filter {
    int mode, kind;
    double threshold;
    const char* reference;
};
constexpr Filter kFilters[] = {
    {2, 1, 2.5, ""},   // XCorr at least 2.5
    {2, 0, 0, "ABC"},  // a reference
    {2, 9, 0, ""},     // a kind that keeps nothing
    {1, 0, 0, ""},     // the first rows
    {0, 0, 0, ""},     // none
};

void SetFilter(ResultsDisplayOptions& o, const Filter& f) {
    o.filterMode = f.mode;
    o.thresholdKind = f.kind;
    o.singleThreshold = f.threshold;
    o.referenceText = QString::fromLatin1(f.reference);
    o.consensusRowLimit = 2;
}

}  // namespace

TEST(TableModelContract, TheSummaryFilledInSlicesSortedAndFilteredKeepsIt) {
    const Slices slices(2, 2);
    Program p;
    ASSERT_TRUE(p.frame->OnChooseView(ViewType::Summary, true));
    CSummaryView* summary = p.Summary();
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(p.Consensus(), nullptr);
    zartest::ModelContractWatch summaryWatch(summary->Grid()->GetModel());
    zartest::ModelContractWatch consensusWatch(p.Consensus()->Grid()->GetModel());

    ASSERT_TRUE(p.Load());
    ASSERT_EQ(p.Summary(), summary) << "the load fills the table watched";
    ASSERT_TRUE(zartest::WaitFor([&] { return !summary->IsTakingHits(); }));
    EXPECT_EQ(summary->RowMapLength(), 7);
    EXPECT_TRUE(summaryWatch.faults().isEmpty()) << "filled in slices:\n" << summaryWatch.text();

    for (int col = 1; col <= summary->Grid()->GetColCount(); ++col) summary->SortByColumn(col);
    EXPECT_TRUE(summaryWatch.faults().isEmpty()) << "sorted:\n" << summaryWatch.text();

    for (const Filter& f : kFilters) {
        SetFilter(p.doc->SummaryOptions(), f);
        p.Refill();
    }
    EXPECT_TRUE(summaryWatch.faults().isEmpty()) << "filtered:\n" << summaryWatch.text();

    // Read again and sorted before the slices end; then times in place of scans.
    p.doc->UpdateAllViews(nullptr, kHintRefillResults);
    EXPECT_TRUE(summary->IsTakingHits());
    summary->SortByColumn(1);
    EXPECT_FALSE(summary->IsTakingHits());
    p.doc->UpdateAllViews(nullptr, kHintRefillResults);
    ASSERT_TRUE(zartest::WaitFor([&] { return !summary->IsTakingHits(); }));
    p.doc->SummaryOptions().showTimes = 1;
    p.Refill();
    p.ApplyOptions();
    EXPECT_TRUE(summaryWatch.faults().isEmpty()) << "read again:\n" << summaryWatch.text();
    EXPECT_TRUE(consensusWatch.faults().isEmpty()) << consensusWatch.text();
    EXPECT_GT(summary->RowMapLength(), 0);
}

// The protein tables: each refill, sort and filter of a loaded set, and the set loaded again.
TEST(TableModelContract, TheProteinTablesRefilledSortedAndFilteredKeepIt) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    const QString demo = rvtest::Demo().folder;
    const struct {
        const char* what;
        long layoutHint;
    } tables[] = {{"peptide mapping", kHintMassmapLayout},
                  {"several result sets", kHintMultiConsensusLayout}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.what);
        Program p;
        const bool mapping = t.layoutHint == kHintMassmapLayout;
        if (mapping) {
            ASSERT_TRUE(p.doc->OnOpenDocument(demo + "/demo.mzML"));
            ASSERT_TRUE(p.LoadMassmap(demo + "/peptide-mapping"));
        } else {
            ASSERT_TRUE(p.LoadMultiple({demo + "/results", demo + "/results2"}));
        }
        CProteinTableView* view = mapping ? static_cast<CProteinTableView*>(p.Massmap())
                                          : static_cast<CProteinTableView*>(p.Multi());
        ASSERT_NE(view, nullptr);
        ResultsDisplayOptions& o =
            mapping ? p.doc->MassmapOptions() : p.doc->MultiConsensusOptions();
        zartest::ModelContractWatch watch(view->Grid()->GetModel());

        p.doc->UpdateAllViews(nullptr, t.layoutHint);
        EXPECT_GT(view->RowEntryCount(), 0);
        EXPECT_TRUE(watch.faults().isEmpty()) << "refilled:\n" << watch.text();

        // The titles of the protein rows (row 0) and of the match rows (row 1).
        for (int col = 1; col <= view->Grid()->GetColCount(); ++col) {
            view->SortByColumn(1, col);
            view->SortByColumn(0, col);
        }
        EXPECT_TRUE(watch.faults().isEmpty()) << "sorted:\n" << watch.text();

        for (const Filter& f : kFilters) {
            SetFilter(o, f);
            p.doc->UpdateAllViews(nullptr, t.layoutHint);
        }
        o.showTimes = 1;
        p.doc->UpdateAllViews(nullptr, t.layoutHint);
        o.singleScore = 1;
        p.doc->UpdateAllViews(nullptr, t.layoutHint);
        EXPECT_TRUE(watch.faults().isEmpty()) << "filtered:\n" << watch.text();
    }
}
