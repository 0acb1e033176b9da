#include "tests/resultviews/views/ResultViewsTestSupport.h"

#include "document/UpdateHints.h"
#include "resultviews/ConsensusFilter.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/ShowOutView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>

#include <algorithm>

using namespace zar;
using rvtest::Program;

namespace {

TEST(ConsensusViewTest, EntriesTextListsKeptEntriesByGroup) {
    CProteinRecord protein;
    auto add = [&](int rank, int hit, std::uint8_t kept) {
        auto row = std::make_unique<CConsensusRow>();
        row->rank = rank;
        row->hitNumber = HitNumber(hit);
        protein.addRow(std::move(row), HitNumber(hit));
        protein.keptByRank[static_cast<std::size_t>(rank - 1)].back() = kept;
    };
    add(1, 12, 1);
    add(1, 40, 1);
    add(3, 7, 1);
    add(2, 8, 0);
    EXPECT_EQ(ConsensusEntriesText(protein), "12 40 : : 7 : : ");
    EXPECT_EQ(ConsensusHitsText(protein), "2 1 1 0 0");
    CProteinRecord last;
    auto row = std::make_unique<CConsensusRow>();
    row->rank = 5;
    row->hitNumber = HitNumber(9);
    last.addRow(std::move(row), HitNumber(9));
    EXPECT_EQ(ConsensusEntriesText(last), ": : : : 9 ");
}

TEST(ConsensusViewTest, FiltersFollowTheSummaryOptions) {
    Program p;
    ASSERT_TRUE(p.Load());
    CConsensusView* view = p.Consensus();
    ASSERT_NE(view, nullptr);
    const int all = view->RowEntryCount();
    EXPECT_GE(all, 4);
    ResultsDisplayOptions& o = p.doc->SummaryOptions();

    // Number of entries: the first proteins, and the limit written back.
    o.filterMode = 1;
    o.consensusRowLimit = 2;
    p.Refill();
    EXPECT_EQ(view->RowEntryCount(), 2);
    EXPECT_EQ(p.doc->SummaryOptions().consensusRowLimit, 2);

    // Consensus threshold above every score: empty table, rows open nothing.
    o.filterMode = 2;
    o.thresholdKind = 6;
    o.singleThreshold = 100000;
    p.Refill();
    EXPECT_EQ(view->RowEntryCount(), 0);
    EXPECT_TRUE(view->Grid()->GetValueRowCol(1, 1).isEmpty());
    ConsensusRowEntry entry;
    EXPECT_FALSE(view->GetRowEntry(1, entry));

    // Mode 1 after a protein threshold hid every protein shows them again.
    o.filterMode = 1;
    o.consensusRowLimit = 0;
    p.Refill();
    EXPECT_EQ(view->RowEntryCount(), all);

    // Reference kind: proteins whose reference holds the text (case-sensitive).
    o.filterMode = 2;
    o.thresholdKind = 0;
    o.referenceText = "ABC";
    p.Refill();
    ASSERT_EQ(view->RowEntryCount(), 2);
    for (int r = 1; r <= 2; ++r) EXPECT_TRUE(view->Grid()->GetValueRowCol(r, 1).contains("ABC"));

    // Selected-dta mode follows the hits' shown flags.
    o.filterMode = 4;
    for (int i = 0; i < p.Set().GetHitCount(); ++i) p.Set().GetHit(i)->shown = 0;
    p.Set().FindHit(HitNumber(3))->shown = 1;  // file 102-103: ABC rank 1, PROB_TEST rank 2
    p.Refill();
    EXPECT_EQ(p.Summary()->RowMapLength(), 1);
    ASSERT_EQ(view->RowEntryCount(), 2);
    EXPECT_EQ(view->Grid()->GetValueRowCol(1, 4), "3 : : : : ");
}

TEST(ConsensusViewTest, SortingTheSummaryLeavesConsensusRows) {
    Program p;
    ASSERT_TRUE(p.Load());
    const QString first = p.Consensus()->Grid()->GetValueRowCol(1, 4);
    p.Summary()->SortByColumn(7);
    EXPECT_EQ(p.Consensus()->Grid()->GetValueRowCol(1, 4), first);
}

TEST(ConsensusViewTest, EntriesClickShowsTheEntryFilesInTheResultsWindow) {
    Program p;
    ASSERT_TRUE(p.Load());
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    p.Summary()->SortByColumn(7);  // hit positions no longer follow hit numbers
    CConsensusGrid& grid = *p.Consensus()->Grid();
    grid.scrollTo(grid.GetModel()->index(0, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(0, 3)).center());
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ShownType(), ResultsViewType::ShowOutForEntry);
    // PROA_TEST: hits 1 4 7 2 5, the first of them shown, all in the combo.
    QComboBox* combo = window->OutputFileCombo();
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), "1");
    EXPECT_EQ(combo->currentText(), "1");
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(window->ShowOut()->Title(), "ShowOut - run.0100.0100.1.out");
    // Another file from the combo keeps the list.
    window->OnOutputFileChanged(2);  // hit 4
    EXPECT_EQ(window->ShowOut()->Title(), "ShowOut - run.0104.0104.2.out");
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(window->ShowOut()->Grid()->GetValueRowCol(1, 2), "R.TTTTK.G");
    // Reference column: the coverage report (a view of its own, not built here).
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(0, 0)).center());
    EXPECT_EQ(window->ShownType(), ResultsViewType::Coverage);
    EXPECT_EQ(window->StoredResult().entryIndex, p.Consensus()->Grid()->GetRowCount() > 0 ? 0 : -1);
}

// What the load worked out for the protein table is what the table shows: the options it was
// worked out for, and others the user chose while the set was read, give the table a fill at the
// end of the load would give.
TEST(ConsensusViewTest, TheTableTheLoadWorkedOutIsTheTableOfTheOptionsShown) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    const QString folder = rvtest::Demo().folder + "/results";
    const auto cells = [](const Program& p) {
        QStringList texts;
        for (int r = 1; r <= p.Consensus()->RowEntryCount(); ++r)
            for (int c = 1; c <= p.Consensus()->Grid()->GetColCount(); ++c)
                texts << p.Consensus()->Grid()->GetValueRowCol(r, c);
        return texts;
    };
    const auto filter = [](ResultsDisplayOptions& o) {
        o.filterMode = 2;
        o.thresholdKind = 1;
        o.singleThreshold = 2.5;
    };
    const auto load = [&](Program& p) {
        return OpenSorvexResults(*p.frame, folder) &&
               rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    };
    // Filled again after the load: what the window works out itself.
    QStringList plain, filtered;
    {
        Program p;
        ASSERT_TRUE(load(p));
        p.Refill();
        plain = cells(p);
        filter(p.doc->SummaryOptions());
        p.Refill();
        filtered = cells(p);
    }
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_NE(plain, filtered);
    {
        Program p;
        ASSERT_TRUE(load(p));
        EXPECT_EQ(cells(p), plain) << "worked out by the load";
    }
    {
        Program p;
        filter(p.doc->SummaryOptions());
        ASSERT_TRUE(load(p));
        EXPECT_EQ(cells(p), filtered) << "worked out by the load, filtered";
    }
    {
        // Other options chosen while the set is read.
        Program p;
        ASSERT_TRUE(OpenSorvexResults(*p.frame, folder));
        filter(p.doc->SummaryOptions());
        ASSERT_TRUE(
            rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }, zartest::kWorkWaitMs));
        EXPECT_EQ(cells(p), filtered) << "options changed during the load";
    }
}

}  // namespace

namespace {

// A filter that leaves every entry's mark and every protein's place as they were takes no rows
// again; whatever the steps, the table shows the rows a program loading the set under the same
// options shows.
TEST(ConsensusViewTest, AFilterThatKeepsTheRowsShownTakesNoRowsAgain) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    const QString folder = rvtest::Demo().folder + "/results";
    // The rows, each its cells; proteins of equal scores stand in the order the proteins had
    // before (another in a program that filtered before), so the rows are compared sorted.
    const auto cells = [](const Program& p) {
        QStringList rows;
        for (int r = 1; r <= p.Consensus()->RowEntryCount(); ++r) {
            QStringList row;
            for (int c = 1; c <= p.Consensus()->Grid()->GetColCount(); ++c)
                row << p.Consensus()->Grid()->GetValueRowCol(r, c);
            rows << row.join(u'\t');
        }
        rows.sort();
        return rows;
    };
    struct Step {
        const char* what;
        int mode, kind;
        double threshold;
        int scoreMethod;
        bool takes;
    };
    const Step steps[] = {
        {"unfiltered again", 0, 1, 0.0, 1, false},
        {"a threshold every entry reaches", 2, 1, -1e300, 1, false},
        {"XCorr 2.5", 2, 1, 2.5, 1, true},
        {"XCorr 2.5 again", 2, 1, 2.5, 1, false},
        {"rankings only: other scores", 2, 1, 2.5, 0, true},
        {"a threshold no entry reaches", 2, 1, 1e300, 0, false},
        {"unfiltered", 0, 1, 0.0, 0, true},
        {"Sp 400", 2, 3, 400.0, 1, true},
    };
    const auto options = [](ResultsDisplayOptions& o, const Step& s) {
        o.filterMode = s.mode;
        o.thresholdKind = s.kind;
        o.singleThreshold = s.threshold;
        o.scoreMethod = s.scoreMethod;
    };
    const auto load = [&](Program& p) {
        return OpenSorvexResults(*p.frame, folder) &&
               rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    };
    std::vector<QStringList> shown;
    {
        Program p;
        ASSERT_TRUE(load(p));
        ASSERT_GT(p.Consensus()->RowEntryCount(), 0);
        for (const Step& s : steps) {
            const int taken = p.Consensus()->TablesTaken();
            options(p.doc->SummaryOptions(), s);
            p.doc->UpdateAllViews(nullptr, kHintSummaryFiltered);
            EXPECT_EQ(p.Consensus()->TablesTaken(), taken + (s.takes ? 1 : 0)) << s.what;
            shown.push_back(cells(p));
        }
    }
    // The table the load works out for the options of each step, in a program of its own.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        Program fresh;
        options(fresh.doc->SummaryOptions(), steps[i]);
        ASSERT_TRUE(load(fresh));
        EXPECT_EQ(shown[i], cells(fresh)) << steps[i].what;
    }
}

}  // namespace

namespace {

// A load that read none of its folder's files leaves both tables empty: their titles alone, no
// numbered rows, whatever they showed before.
TEST(ConsensusViewTest, ALoadThatReadNoFileLeavesBothTablesEmpty) {
    for (const bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore ? "after a set was shown" : "in a fresh window");
        Program p;
        if (loadedBefore) {
            ASSERT_TRUE(p.Load());
            ASSERT_GT(p.Consensus()->RowEntryCount(), 0);
        }
        const QString folder = p.dir.path() + "/unread";
        ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), folder));
        const QStringList names = QDir(folder).entryList({"*.out"}, QDir::Files, QDir::Name);
        ASSERT_FALSE(names.isEmpty());
        {
            // The first file is no result: the load stops before any file is read.
            QFile first(folder + "/" + names.first());
            ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::Truncate));
            first.write("not a result\n");
        }
        ASSERT_TRUE(OpenSorvexResults(*p.frame, folder));
        ASSERT_TRUE(rvtest::WaitFor([&p] { return !p.frame->IsLoadingResults(); }));
        ASSERT_EQ(p.Set().FilesRead(), 0);
        ASSERT_NE(p.Summary(), nullptr);
        ASSERT_NE(p.Consensus(), nullptr);
        for (CGXGridWnd* grid : {static_cast<CGXGridWnd*>(p.Summary()->Grid()),
                                 static_cast<CGXGridWnd*>(p.Consensus()->Grid())}) {
            EXPECT_EQ(grid->GetRowCount(), 0) << grid->objectName().toStdString();
            EXPECT_EQ(grid->verticalHeader()->count(), 0) << grid->objectName().toStdString();
            EXPECT_FALSE(grid->GetValueRowCol(0, 1).isEmpty()) << "the titles stay";
        }
        EXPECT_EQ(p.Consensus()->RowEntryCount(), 0);
    }
}

}  // namespace

namespace {

// A filter whose rows are the rows shown lays out neither table again, whether they keep some
// rows or none; one that changes them lays out the tables it changes, and the rows are those
// of the filter.
TEST(ConsensusViewTest, AFilterThatKeepsTheRowsShownLaysOutNeitherTable) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView& summary = *p.Summary();
    CConsensusView& consensus = *p.Consensus();
    const auto rows = [](const CGXGridWnd& grid, int count) {
        QStringList texts;
        for (int r = 1; r <= count; ++r)
            for (int c = 1; c <= grid.GetColCount(); ++c) texts << grid.GetValueRowCol(r, c);
        return texts;
    };
    const QStringList allHits = rows(*summary.Grid(), summary.RowMapLength());
    const QStringList allProteins = rows(*consensus.Grid(), consensus.RowEntryCount());
    const int allHitRows = summary.RowMapLength();
    ASSERT_GT(allHitRows, 1);
    ASSERT_GT(consensus.RowEntryCount(), 1);
    double highest = 0.0;
    for (int i = 0; i < p.Set().GetHitCount(); ++i)
        highest = std::max(highest, p.Set().GetHit(i)->correlation);
    enum class Keeps { All, None, Some };
    struct Step {
        const char* what;
        int mode;
        double threshold;
        bool laysOut;  // both tables, or neither
        Keeps keeps;
    };
    const Step steps[] = {
        {"above every score: keeps none", 2, highest + 1.0, true, Keeps::None},
        {"further above: none again", 2, highest + 2.0, false, Keeps::None},
        {"unfiltered after none: every row again", 0, 0.0, true, Keeps::All},
        {"a threshold every entry reaches", 2, -1e300, false, Keeps::All},
        {"the highest score: some", 2, highest, true, Keeps::Some},
        {"the highest score again", 2, highest, false, Keeps::Some},
        {"none after some", 2, highest + 1.0, true, Keeps::None},
        {"a threshold every entry reaches after none", 2, -1e300, true, Keeps::All},
    };
    for (const Step& s : steps) {
        const int summaryLayouts = summary.RowLayouts();
        const int consensusLayouts = consensus.RowLayouts();
        ResultsDisplayOptions& o = p.doc->SummaryOptions();
        o.filterMode = s.mode;
        o.thresholdKind = 1;
        o.singleThreshold = s.threshold;
        p.doc->UpdateAllViews(nullptr, kHintSummaryFiltered);
        EXPECT_EQ(summary.RowLayouts() > summaryLayouts, s.laysOut) << s.what;
        EXPECT_EQ(consensus.RowLayouts() > consensusLayouts, s.laysOut) << s.what;
        const QStringList hits = rows(*summary.Grid(), summary.RowMapLength());
        const QStringList proteins = rows(*consensus.Grid(), consensus.RowEntryCount());
        switch (s.keeps) {
            case Keeps::All:
                EXPECT_EQ(hits, allHits) << s.what;
                EXPECT_EQ(proteins, allProteins) << s.what;
                break;
            case Keeps::None:
                EXPECT_EQ(summary.RowMapLength(), 0) << s.what;
                EXPECT_EQ(consensus.RowEntryCount(), 0) << s.what;
                EXPECT_EQ(summary.Grid()->GetRowCount(), 0) << s.what;
                EXPECT_EQ(consensus.Grid()->GetRowCount(), 0) << s.what;
                break;
            case Keeps::Some:
                EXPECT_GT(summary.RowMapLength(), 0) << s.what;
                EXPECT_LT(summary.RowMapLength(), allHitRows) << s.what;
                EXPECT_GT(consensus.RowEntryCount(), 0) << s.what;
                break;
        }
    }
}

}  // namespace
