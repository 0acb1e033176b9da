#include "document/UpdateHints.h"
#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/resultviews/views/TableCells.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include "document/ZarMessages.h"
#include "frame/grids/ExcelExport.h"
#include "platform/rawfile/RunFileWriter.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/ShowOutView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

using namespace zar;
using rvtest::Program;

namespace {

// The texts of a grid's first rows, row header first.
std::vector<QStringList> RowTexts(CSummaryGrid& grid, int rows) {
    std::vector<QStringList> texts;
    for (int r = 1; r <= rows; ++r) {
        QStringList cells;
        for (int c = 0; c <= grid.GetColCount(); ++c) cells << grid.GetDisplayTextRowCol(r, c);
        texts.push_back(cells);
    }
    return texts;
}

TEST(SummaryViewTest, LoadFillsSummaryAndConsensusTables) {
    Program p;
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::Summary);
    CSummaryView* summary = p.Summary();
    ASSERT_NE(summary, nullptr);
    CSummaryGrid& grid = *summary->Grid();
    EXPECT_EQ(grid.GetColCount(), 14);
    EXPECT_EQ(grid.GetRowCount(), 50);  // 7 kept rows, at least 50 rows
    EXPECT_EQ(summary->RowMapLength(), 7);
    EXPECT_EQ(p.doc->SummaryOptions().summaryRowLimit, 7);
    const QStringList titles = {"Scan(s)",  "m/z",   "Charge",   "Sequence", "Reference",
                                "Database", "XCorr", "Delta Cn", "Sp",       "RSp",
                                "Ions",     "Count", "MW",       "XPRESS"};
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(grid.GetValueRowCol(0, c), titles[c - 1]) << c;
    // Reading order: file names.
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "100");
    EXPECT_EQ(grid.GetValueRowCol(3, 1), "102 - 103");
    EXPECT_EQ(grid.GetValueRowCol(1, 3), "1");
    EXPECT_EQ(grid.GetValueRowCol(1, 4), "K.PEPTIDEK.R");
    EXPECT_EQ(grid.GetValueRowCol(1, 5), "sp|P00001|PROA_TEST");
    EXPECT_EQ(grid.GetValueRowCol(1, 11), "11/22");
    EXPECT_EQ(grid.GetValueRowCol(1, 12), "");
    EXPECT_EQ(grid.GetValueRowCol(4, 12), "2");
    EXPECT_EQ(grid.GetValueRowCol(7, 14), "");
    EXPECT_TRUE(grid.GetValueRowCol(8, 1).isEmpty());
    EXPECT_TRUE(grid.GetValueRowCol(50, 4).isEmpty());

    CConsensusView* consensus = p.Consensus();
    ASSERT_NE(consensus, nullptr);
    CConsensusGrid& cgrid = *consensus->Grid();
    EXPECT_EQ(cgrid.GetColCount(), 4);
    EXPECT_EQ(cgrid.GetRowCount(), 50);
    EXPECT_GE(consensus->RowEntryCount(), 3);
    // Highest score first: PROA_TEST holds four rank-1 entries.
    EXPECT_EQ(cgrid.GetValueRowCol(1, 1).left(19), "sp|P00001|PROA_TEST");
    EXPECT_EQ(cgrid.GetValueRowCol(1, 3), "3 2 0 0 0");
    EXPECT_EQ(cgrid.GetValueRowCol(1, 4), "1 4 7 : 2 5 : : : ");
}

TEST(SummaryViewTest, FiltersOverTheFixture) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    ASSERT_NE(summary, nullptr);
    struct Case {
        const char* what;
        int mode, kind;
        double threshold;
        const char* reference;
        int expectedRows;
    } cases[] = {
        {"none", 0, 0, 0, "", 7},
        {"percent ions 50 keeps 11/22, drops 5/11 (45)", 2, 5, 50, "", 4},
        {"percent ions 45 keeps 5/11", 2, 5, 45, "", 5},
        {"reference ABC, case-sensitive", 2, 0, 0, "ABC", 3},
        {"reference abc matches only abc", 2, 0, 0, "abc", 1},
        {"empty reference keeps all", 2, 0, 0, "", 7},
        {"XCorr at least 2.5", 2, 1, 2.5, "", 3},
        {"RSp at least 3", 2, 4, 3, "", 2},
        {"consensus kind keeps every hit", 2, 6, 1000, "", 7},
        {"unknown kind keeps none", 2, 9, 0, "", 0},
    };
    for (const Case& c : cases) {
        ResultsDisplayOptions& o = p.doc->SummaryOptions();
        o.filterMode = c.mode;
        o.thresholdKind = c.kind;
        o.singleThreshold = c.threshold;
        o.referenceText = QString::fromLatin1(c.reference);
        p.Refill();
        if (c.expectedRows > 0) {
            EXPECT_EQ(summary->RowMapLength(), c.expectedRows) << c.what;
            EXPECT_EQ(p.doc->SummaryOptions().summaryRowLimit, c.expectedRows) << c.what;
        } else {
            // Nothing kept: the cells are cleared and the rows open nothing.
            EXPECT_EQ(summary->RowMapLength(), 0) << c.what;
            EXPECT_TRUE(summary->Grid()->GetValueRowCol(1, 4).isEmpty()) << c.what;
            EXPECT_EQ(summary->GetRowHit(1), HitNumber()) << c.what;
        }
    }
}

TEST(SummaryViewTest, MultipleThresholdsAndRowLimit) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    o.filterMode = 3;
    o.criteriaNeeded = 0;
    p.Refill();
    EXPECT_EQ(summary->RowMapLength(), 7);
    o.filterMode = 3;
    o.criteriaNeeded = 5;
    o.xcorrMin = 2.0;
    o.deltaCnMin = 0.0;
    o.spMin = 300;
    o.rspMax = 1;  // at most: RSp 1 meets it
    o.ionsPercentMin = 50;
    p.Refill();
    // 100 (2.5, 500, rsp 1, 50%), 102, 105 (2.0 and 300 are enough), 107
    EXPECT_EQ(summary->RowMapLength(), 4);
    o.filterMode = 1;
    o.summaryRowLimit = 2;
    p.Refill();
    EXPECT_EQ(summary->RowMapLength(), 2);
    o.summaryRowLimit = 100;
    p.Refill();
    EXPECT_EQ(summary->RowMapLength(), 7);
    EXPECT_EQ(summary->Grid()->GetRowCount(), 50);
}

TEST(SummaryViewTest, TitleClickSortsInBothLayouts) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    CSummaryGrid& grid = *summary->Grid();
    // A real click on the XCorr title.
    summary->show();
    QHeaderView* header = grid.horizontalHeader();
    const int x = header->sectionViewportPosition(6) + header->sectionSize(6) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(p.Set().GetSortKey(), kSortCorrelation);
    EXPECT_EQ(p.doc->SummaryOptions().sortKey, kSortCorrelation);
    // Sorted by XCorr, best first.
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "102 - 103");
    EXPECT_EQ(grid.GetValueRowCol(7, 1), "104");

    summary->SortByColumn(3);  // Charge: no sort
    EXPECT_EQ(p.Set().GetSortKey(), kSortCorrelation);

    // Score-only layout: 11 columns ending in XPRESS, "Score" sorts by XCorr, "Ions" by ions.
    p.doc->SummaryOptions().singleScore = 1;
    p.Refill();
    EXPECT_EQ(grid.GetColCount(), 11);
    EXPECT_EQ(grid.GetValueRowCol(0, 7), "Score");
    EXPECT_EQ(grid.GetValueRowCol(0, 11), "XPRESS");
    summary->SortByColumn(2);
    EXPECT_EQ(p.Set().GetSortKey(), kSortHitMass);
    summary->SortByColumn(7);
    EXPECT_EQ(p.Set().GetSortKey(), kSortCorrelation);
    summary->SortByColumn(8);
    EXPECT_EQ(p.Set().GetSortKey(), kSortIonsRatio);
}

TEST(SummaryViewTest, ASortMovesTheRowsWithTheirHitsAndWritesNoneAgain) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    CSummaryGrid& grid = *summary->Grid();
    // The table as rows of cell texts (row header first) and the styles of its data cells.
    const auto table = [&] {
        std::vector<QStringList> rows = RowTexts(grid, summary->RowMapLength());
        for (int r = 1; r <= summary->RowMapLength(); ++r)
            rows[static_cast<size_t>(r - 1)] << QString::number(
                static_cast<int>(grid.GetStyleRowCol(r, 2).alignment.value_or(Qt::Alignment())));
        return rows;
    };
    for (int column : {7, 4, 13, 2, 1}) {
        SCOPED_TRACE(column);
        const long long written = grid.GetModel()->TextsWritten();
        summary->SortByColumn(column);
        // The titles only.
        EXPECT_LE(grid.GetModel()->TextsWritten(), written + grid.GetColCount() + 1);
        const std::vector<QStringList> sorted = table();
        for (int r = 1; r <= summary->RowMapLength(); ++r)
            EXPECT_EQ(summary->GetRowHit(r).value(), sorted[static_cast<size_t>(r - 1)][0].toInt());
        // The same as filling the table again in that order.
        p.Refill();
        EXPECT_EQ(table(), sorted);
    }
    // With fewer rows kept by the first rows' limit, a sort moves those that stay and writes
    // the others.
    p.doc->SummaryOptions().filterMode = 1;
    p.doc->SummaryOptions().summaryRowLimit = 4;
    p.Refill();
    for (int column : {7, 4}) {
        summary->SortByColumn(column);
        const std::vector<QStringList> sorted = table();
        ASSERT_EQ(sorted.size(), 4u);
        p.Refill();
        EXPECT_EQ(table(), sorted);
    }
}

TEST(SummaryViewTest, ANewFilterKeepsTheRowsThatStayAndEmptiesTheOthers) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    CSummaryGrid& grid = *summary->Grid();
    // Every cell of the first rows, so that a row left behind by a filter shows.
    const auto table = [&] { return RowTexts(grid, 10); };
    struct Case {
        const char* what;
        int sortColumn;  // 0: left as it is
        int mode, kind;
        double threshold;
        int expectedRows;
    } cases[] = {
        {"XCorr at least 2.5", 0, 2, 1, 2.5, 3},
        {"no filter: the others come back", 0, 0, 0, 0, 7},
        {"sorted by sequence, then percent ions 50", 4, 2, 5, 50, 4},
        {"sorted by XCorr, RSp at least 3", 7, 2, 4, 3, 2},
        {"percent ions 45", 0, 2, 5, 45, 5},
        {"sorted by m/z, nothing", 2, 2, 9, 0, 0},
        {"and everything again", 0, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sortColumn > 0) summary->SortByColumn(c.sortColumn);
        ResultsDisplayOptions& o = p.doc->SummaryOptions();
        o.filterMode = c.mode;
        o.thresholdKind = c.kind;
        o.singleThreshold = c.threshold;
        std::set<int> shownBefore;
        for (int r = 1; r <= summary->RowMapLength(); ++r)
            shownBefore.insert(summary->GetRowHit(r).value());
        const long long written = grid.GetModel()->TextsWritten();
        p.ApplyOptions();
        const long long rewritten = grid.GetModel()->TextsWritten() - written;
        ASSERT_EQ(summary->RowMapLength(), c.expectedRows);
        const std::vector<QStringList> filtered = table();
        bool someStayed = false;
        for (int r = 1; r <= summary->RowMapLength(); ++r) {
            EXPECT_EQ(summary->GetRowHit(r).value(),
                      filtered[static_cast<size_t>(r - 1)][0].toInt());
            someStayed = someStayed || shownBefore.count(summary->GetRowHit(r).value()) > 0;
        }
        (void)someStayed;
        // No cell text is written (the titles at most): the rows are formatted from the hits
        // when they are shown. The same cells as a table filled anew.
        EXPECT_LE(rewritten, grid.GetColCount() + 1);
        p.Refill();
        EXPECT_EQ(table(), filtered);
    }
}

// OK on the display options with a filter or sort that leaves every row where it stands keeps
// the summary's table as it is (the same rows, no reset of the model); whatever the steps, the
// table shows what a fill under the same options shows.
TEST(SummaryViewTest, OptionsThatLeaveTheRowsAsTheyStandKeepTheTable) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    CSummaryGrid& grid = *summary->Grid();
    int resets = 0;
    QObject::connect(grid.GetModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    const auto table = [&] { return RowTexts(grid, 10); };
    struct Step {
        const char* what;
        void (*options)(ResultsDisplayOptions&);
        bool keeps;
        int rows;
    } steps[] = {
        {"a threshold every hit reaches",
         [](ResultsDisplayOptions& o) {
             o.filterMode = 2;
             o.thresholdKind = 1;
             o.singleThreshold = -1e300;
         },
         true, 7},
        {"the same options again", [](ResultsDisplayOptions&) {}, true, 7},
        {"XCorr at least 2.5", [](ResultsDisplayOptions& o) { o.singleThreshold = 2.5; }, false, 3},
        {"XCorr at least 2.5 again", [](ResultsDisplayOptions&) {}, true, 3},
        {"no filter", [](ResultsDisplayOptions& o) { o.filterMode = 0; }, false, 7},
        {"sorted by XCorr", [](ResultsDisplayOptions& o) { o.sortKey = kSortCorrelation; }, false,
         7},
        {"sorted by XCorr again", [](ResultsDisplayOptions&) {}, true, 7},
        {"times in place of scans", [](ResultsDisplayOptions& o) { o.showTimes = 1; }, false, 7},
        {"the score-only layout", [](ResultsDisplayOptions& o) { o.singleScore = 1; }, false, 7},
        {"nothing kept", [](ResultsDisplayOptions& o) { o.filterMode = 9; }, false, 0},
        {"everything back", [](ResultsDisplayOptions& o) { o.filterMode = 0; }, false, 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ResultsDisplayOptions& o = p.doc->SummaryOptions();
        step.options(o);
        const auto source = grid.GetModel()->GetRowSource();
        const int resetsBefore = resets;
        p.Set().SortHits(o.sortKey);
        p.ApplyOptions();
        EXPECT_EQ(summary->RowMapLength(), step.rows);
        if (step.rows > 0) {
            EXPECT_EQ(p.doc->SummaryOptions().summaryRowLimit, step.rows);
        }
        EXPECT_EQ(grid.GetModel()->GetRowSource() == source && resets == resetsBefore, step.keeps);
        const std::vector<QStringList> shown = table();
        const QString title = grid.GetValueRowCol(0, 1);
        p.Refill();
        EXPECT_EQ(table(), shown);
        EXPECT_EQ(grid.GetValueRowCol(0, 1), title);
    }
}

// A layout's number formats go with it: RSp in the full layout stands where the score-only
// layout shows MW with one decimal, and shows its whole number.
TEST(SummaryViewTest, TheScoreOnlyLayoutLeavesNoFormatBehind) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryGrid& grid = *p.Summary()->Grid();
    const QString rsp = grid.GetDisplayTextRowCol(1, 10);
    EXPECT_EQ(rsp, QString::number(p.Set().FindHit(p.Summary()->GetRowHit(1))->preliminaryRank));
    p.doc->SummaryOptions().singleScore = 1;
    p.Refill();
    ASSERT_EQ(grid.GetColCount(), 11);
    p.doc->SummaryOptions().singleScore = 0;
    p.Refill();
    ASSERT_EQ(grid.GetColCount(), 14);
    EXPECT_EQ(grid.GetDisplayTextRowCol(1, 10), rsp);
    EXPECT_EQ(grid.GetDisplayTextRowCol(0, 10), "RSp");
}

// The protein table below the summary is built again only when what it shows changes: a summary
// filter or option that leaves its proteins as they were leaves the table as it was.
TEST(SummaryViewTest, TheProteinTableIsRebuiltOnlyWhenWhatItShowsChanges) {
    Program p;
    ASSERT_TRUE(p.Load());
    CConsensusGrid& grid = *p.Consensus()->Grid();
    int resets = 0;
    QObject::connect(grid.GetModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    const auto table = [&] {
        std::vector<QStringList> rows;
        for (int r = 1; r <= p.Consensus()->RowEntryCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c) cells << grid.GetDisplayTextRowCol(r, c);
            rows.push_back(cells);
        }
        return rows;
    };
    const std::vector<QStringList> all = table();
    ASSERT_FALSE(all.empty());
    // Times in place of scans, and another sort key: the proteins are the same.
    p.doc->SummaryOptions().showTimes = 1;
    p.doc->SummaryOptions().sortKey = kSortCorrelation;
    p.ApplyOptions();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(table(), all);
    // A filter the proteins' entries feel.
    p.doc->SummaryOptions().filterMode = 2;
    p.doc->SummaryOptions().thresholdKind = 1;
    p.doc->SummaryOptions().singleThreshold = 2.5;
    p.ApplyOptions();
    EXPECT_EQ(resets, 1);
    EXPECT_NE(table(), all);
    // And none again: the table as it was.
    p.doc->SummaryOptions().filterMode = 0;
    p.ApplyOptions();
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(table(), all);
}

// Results whose run is not the open one are given no times of the open run: the Time(s) cells
// show the hits' scans, and the line above the table says which run they are of.
TEST(SummaryViewTest, ResultsOfAnotherRunShowTheirScansAndSaySo) {
    Program p;
    ASSERT_TRUE(p.Load());  // no run open
    CSummaryGrid& grid = *p.Summary()->Grid();
    const auto note = [&] {
        const auto* label = p.Summary()->findChild<QLabel*>(QStringLiteral("RunNote"));
        return label && !label->isHidden() ? label->text() : QString();
    };
    EXPECT_EQ(note(), "") << "scans are what the table shows: nothing to say";
    p.doc->SummaryOptions().showTimes = 1;
    p.ApplyOptions();
    EXPECT_EQ(grid.GetValueRowCol(0, 1), "Time(s)");
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "100") << "not 0.00, a time of no run";
    EXPECT_TRUE(note().startsWith("These results are of run run and no run is open"))
        << note().toStdString();
    // The chromatographic range holds none of them: it is the open run's.
    p.doc->SummaryOptions().filterMode = 5;
    p.doc->SummaryOptions().retentionTimeMin = 0.0;
    p.doc->SummaryOptions().retentionTimeMax = 1e9;
    p.ApplyOptions();
    EXPECT_EQ(p.Summary()->RowMapLength(), 0);
}

TEST(SummaryViewTest, ClickAfterSortOpensTheRightResult) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    summary->SortByColumn(7);  // XCorr: row 1 is now the file 102-103
    CSummaryGrid& grid = *summary->Grid();
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));

    // m/z of row 1 opens show output of that hit.
    const QRect cell = grid.visualRect(grid.GetModel()->index(0, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ShownType(), ResultsViewType::ShowOut);
    EXPECT_EQ(window->StoredResult().column, 2);
    EXPECT_EQ(window->StoredResult().row, 1);
    const SearchHitRecord* hit = p.Set().FindHit(window->StoredResult().hit);
    EXPECT_EQ(hit->fileInformation.trimmed(), "run.0102.0103.3.out");
    // The cell press told the frame which hit is current.
    rvtest::WaitFor([&] { return p.doc->GetSorvexSelectedHit().isValid(); }, zartest::kWorkWaitMs);
    EXPECT_EQ(p.doc->GetSorvexSelectedHit(), window->StoredResult().hit);

    // The ranked hits of that spectrum.
    CShowOutView* showOut = window->ShowOut();
    EXPECT_EQ(showOut->Title(), "ShowOut - run.0102.0103.3.out");
    EXPECT_EQ(showOut->Grid()->GetValueRowCol(1, 2), "K.LLLLMMMK.R");
    EXPECT_EQ(showOut->Grid()->GetValueRowCol(2, 2), "R.VVVVK.A");
    EXPECT_EQ(showOut->Grid()->GetDisplayTextRowCol(1, 5), "3.100");
    EXPECT_EQ(showOut->Grid()->GetValueRowCol(1, 9), "10/14");
    EXPECT_EQ(showOut->Grid()->GetValueRowCol(1, 10), "1");
    EXPECT_TRUE(showOut->Grid()->GetValueRowCol(2, 10).isEmpty());
    EXPECT_TRUE(showOut->Grid()->GetValueRowCol(3, 2).isEmpty());
    EXPECT_EQ(showOut->Grid()->GetRowCount(), 50);
    zartest::KeepPicture(*window, QStringLiteral("resultviews-showout"));
    zartest::KeepPicture(*p.frame, QStringLiteral("resultviews-summary"));

    // Columns by their view types (full layout).
    struct Case {
        int col;
        int viewType;
    } cases[] = {{1, 7}, {5, 2}, {11, 5}, {12, 1}};
    summary->SortByColumn(1);  // file order again: row 4 has two further references
    for (const Case& c : cases) {
        const QRect r = grid.visualRect(grid.GetModel()->index(3, c.col - 1));
        grid.scrollTo(grid.GetModel()->index(3, c.col - 1));
        const QRect shown = grid.visualRect(grid.GetModel()->index(3, c.col - 1));
        (void)r;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.center());
        EXPECT_EQ(ToInt(window->StoredResult().viewType), c.viewType) << c.col;
        EXPECT_EQ(p.Set().FindHit(window->StoredResult().hit)->fileInformation.trimmed(),
                  "run.0104.0104.2.out")
            << c.col;
    }
    EXPECT_EQ(window->StoredResult().furtherReferences, 2);

    // A click on an empty row opens nothing.
    const int before = window->StoredResult().row;
    grid.scrollTo(grid.GetModel()->index(20, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(20, 1)).center());
    EXPECT_EQ(window->StoredResult().row, before);
}

// The summary's columns mean the same to the table and to the main window, in both layouts: the
// titles shown are the columns the map names, and after a click on any cell the Results Window
// command opens the page that the click opened (select ions for a column that opens none).
TEST(SummaryViewTest, TheResultsWindowCommandOpensThePageOfTheColumnClicked) {
    Program p;
    ASSERT_TRUE(p.Load());
    zartest::ShellOpenCapture desktop;  // the Sequence cell's BLAST look-up
    // Every cell of the row opens what its column opens: a ratio, and further references.
    for (int i = 0; i < p.Set().GetHitCount(); ++i) p.Set().GetHit(i)->quantitationRatio = -1.5;
    const std::map<SummaryColumn, QString> titles = {{SummaryColumn::Scans, "Scan(s)"},
                                                     {SummaryColumn::MassToCharge, "m/z"},
                                                     {SummaryColumn::Charge, "Charge"},
                                                     {SummaryColumn::Sequence, "Sequence"},
                                                     {SummaryColumn::Reference, "Reference"},
                                                     {SummaryColumn::Database, "Database"},
                                                     {SummaryColumn::XCorr, "XCorr"},
                                                     {SummaryColumn::DeltaCn, "Delta Cn"},
                                                     {SummaryColumn::Sp, "Sp"},
                                                     {SummaryColumn::RSp, "RSp"},
                                                     {SummaryColumn::Score, "Score"},
                                                     {SummaryColumn::Ions, "Ions"},
                                                     {SummaryColumn::Count, "Count"},
                                                     {SummaryColumn::ProteinMass, "MW"},
                                                     {SummaryColumn::Xpress, "XPRESS"}};
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    for (const bool scoreOnly : {false, true}) {
        p.doc->SummaryOptions().singleScore = scoreOnly ? 1 : 0;
        p.Refill();
        const SummaryLayout layout = SummaryLayoutOf(scoreOnly);
        CSummaryGrid& grid = *p.Summary()->Grid();
        ASSERT_EQ(grid.GetColCount(), static_cast<int>(SummaryLayoutColumns(layout).size()));
        const int row = 4;  // file order: the hit with two further references
        for (int col = 1; col <= grid.GetColCount(); ++col) {
            SCOPED_TRACE(QStringLiteral("%1 layout, column %2")
                             .arg(scoreOnly ? "score-only" : "full")
                             .arg(col)
                             .toStdString());
            const SummaryColumn column = SummaryColumnAt(layout, col);
            EXPECT_EQ(grid.GetValueRowCol(0, col), titles.at(column));
            const QModelIndex cell = grid.GetModel()->index(row - 1, col - 1);
            grid.scrollTo(cell);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
            ASSERT_TRUE(rvtest::WaitFor([&] { return p.frame->SummaryCellColumn() == col; },
                                        zartest::kWorkWaitMs));
            const std::optional<ResultsViewType> opened = SummaryColumnView(column);
            if (opened) {
                ASSERT_NE(GetResultsWindow(), nullptr);
                EXPECT_EQ(GetResultsWindow()->StoredResult().viewType, *opened);
                EXPECT_EQ(GetResultsWindow()->StoredResult().column, col);
            }
            EXPECT_EQ(p.frame->ResultsWindowRequest().viewType,
                      opened.value_or(ResultsViewType::SelectIons));
        }
    }
    // The score-only table's XPRESS ratio opens the XPRESS page from the command too.
    EXPECT_EQ(p.frame->SummaryCellColumn(), 11);
    EXPECT_EQ(p.frame->ResultsWindowRequest().viewType, ResultsViewType::Xpress);
}

// A fill writes the XPRESS ratio without blanks, the column written again after the ratios
// were calculated anew with blanks about the colon; the export takes the text the screen shows.
TEST(SummaryViewTest, XpressTextIsCompactAfterAFillAndSpacedAfterTheRecalculation) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryView* summary = p.Summary();
    CSummaryGrid& grid = *summary->Grid();
    // The rows' XPRESS cells on the screen and in the export.
    const auto expectColumn = [&grid](const QStringList& texts) {
        for (int row = 1; row <= texts.size(); ++row) {
            EXPECT_EQ(grid.GetValueRowCol(row, 14), texts[row - 1]) << row;
            EXPECT_EQ(GridExportValue(grid, row, 14), texts[row - 1]) << row;
        }
    };
    p.Set().GetHit(0)->quantitationRatio = -2.5;
    p.Set().GetHit(1)->quantitationRatio = 1.25;
    p.Refill();
    expectColumn({"2.50:1", "1:1.25", ""});
    p.Set().GetHit(0)->quantitationRatio = -3.0;
    p.doc->UpdateAllViews(nullptr, 66);
    expectColumn({"3.00 : 1", "1 : 1.25", ""});
    // The next fill writes its own form again.
    p.Refill();
    EXPECT_EQ(grid.GetValueRowCol(1, 14), "3.00:1");
}

TEST(SummaryViewTest, ExportsBothTablesToWorkbooks) {
    Program p;
    ASSERT_TRUE(p.Load());
    zartest::ShellOpenCapture desktop;
    p.Set().GetHit(0)->hitMass = 1234.56789;  // shown with three decimals
    p.Refill();
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QDir().mkpath(home.path() + "/Documents");
    QString summaryPath, consensusPath;
    EXPECT_TRUE(p.Summary()->OnExportExcel(&summaryPath).ok());
    EXPECT_TRUE(p.Consensus()->OnExportExcel(&consensusPath).ok());
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(summaryPath.endsWith("SorvexSummaryReport.xlsx")) << summaryPath.toStdString();
    EXPECT_TRUE(consensusPath.endsWith("SorvexConsensusReport.xlsx"));
    EXPECT_GT(QFileInfo(summaryPath).size(), 0);
    EXPECT_GT(QFileInfo(consensusPath).size(), 0);
    EXPECT_TRUE(summaryPath.startsWith(home.path()));
    // Both workbooks open in the desktop's spreadsheet program.
    ASSERT_EQ(desktop.urls().size(), 2u);
    EXPECT_EQ(desktop.urls()[0], QUrl::fromLocalFile(summaryPath));
    EXPECT_EQ(desktop.urls()[1], QUrl::fromLocalFile(consensusPath));
    CSummaryGrid& grid = *p.Summary()->Grid();
    int row = 0;
    for (int r = 1; r <= p.Summary()->RowMapLength(); ++r)
        if (grid.GetValueRowCol(r, 0) == QString::number(p.Set().GetHit(0)->hitNumber().value()))
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(grid.GetDisplayTextRowCol(row, 2), QStringLiteral("1234.568"));
    // The workbook holds the mass whole; its cell's format shows it as the screen does.
    EXPECT_EQ(GridExportValue(grid, row, 2), QStringLiteral("1234.56789"));
}

TEST(SummaryViewTest, ThePrintedSummaryCarriesItsHitNumbers) {
    Program p;
    ASSERT_TRUE(p.Load());
    CSummaryGrid& grid = *p.Summary()->Grid();
    // The printable part of an A4 page at 96 dots per inch.
    zartest::TextRecordingPage page(697, 1024);
    int pages = 0;
    {
        QPainter painter(&page);
        pages =
            grid.PaintPages(painter, QRectF(0, 0, 697, 1024), 96.0, [&page] { page.NextPage(); });
    }
    EXPECT_EQ(pages, 1) << "seven results, not the grid's fifty rows";
    // Each row's hit number stands at its left, as on the screen.
    for (int r = 1; r <= 7; ++r) {
        const QString hit = grid.GetValueRowCol(r, 0);
        const auto* scan = page.Find(grid.GetValueRowCol(r, 1));
        ASSERT_NE(scan, nullptr) << r;
        const bool beside =
            std::any_of(page.Texts().begin(), page.Texts().end(), [&](const auto& t) {
                return t.text == hit && std::abs(t.at.y() - scan->at.y()) < 1.0 &&
                       t.at.x() < scan->at.x();
            });
        EXPECT_TRUE(beside) << "hit " << hit.toStdString() << " of row " << r;
    }
}

TEST(SummaryViewTest, SequenceOfTheCurrentHitGoesToTheClipboard) {
    Program p;
    ASSERT_TRUE(p.Load());
    p.doc->SetSorvexSelection(HitNumber(1), 4);
    p.Summary()->OnExportSequence();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "PEPTIDEK");
}

}  // namespace

namespace {

// The texts of the popup menu a right click in a table opens (empty when none opens).
QStringList ContextMenuOf(QWidget* view) {
    QStringList texts;
    bool looked = false;
    QTimer::singleShot(50, [&texts, &looked] {
        looked = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                texts << a->text();
                if (a->menu())
                    for (QAction* sub : a->menu()->actions()) texts << "  " + sub->text();
            }
            menu->close();
        }
    });
    SendMessage(view, WM_CONTEXTMENU, 0, 0);
    EXPECT_TRUE(zartest::WaitFor([&looked] { return looked; }));
    return texts;
}

TEST(SummaryViewTest, ContextMenusOnlyWithResults) {
    Program p;
    ASSERT_TRUE(p.frame->OnChooseView(ViewType::Summary, true));
    EXPECT_TRUE(ContextMenuOf(p.Summary()).isEmpty());
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(ContextMenuOf(p.Summary()), (QStringList{"&Display Options...", "", "&Export",
                                                       "  &Excel", "  &Sequence (to Clipboard)"}));
    EXPECT_EQ(ContextMenuOf(p.Consensus()),
              (QStringList{"&Display Options...", "", "&Export", "  &Excel"}));
}

}  // namespace

namespace {

// The scan a hit's retention time is taken at, read from the table's Scan(s) text.
int ScanOfCell(const QString& text) {
    const QStringList parts = text.split(QStringLiteral(" - "));
    const int first = parts.value(0).toInt();
    const int last = parts.size() > 1 ? parts[1].toInt() : first;
    return first == last ? first : (first + last) / 2;
}

// After a sort by any column, in either layout, every receiver of a click resolves the hit
// shown in the clicked row: the frame's current hit and its retention time, the results window
// and its show-output page, and the tool bar's results-window request.
TEST(SummaryViewTest, EveryClickAfterEverySortNamesTheHitOfItsRow) {
    Program p;
    QString error;
    const QString run = p.dir.path() + QStringLiteral("/run.mzML");
    ASSERT_TRUE(rvtest::WriteShortRun(run, 120, error)) << error.toStdString();
    ASSERT_TRUE(p.doc->OnOpenDocument(run));
    ASSERT_TRUE(p.Load());
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    for (int singleScore : {0, 1}) {
        p.doc->SummaryOptions().singleScore = singleScore;
        p.Refill();
        CSummaryGrid& grid = *p.Summary()->Grid();
        const int columns = grid.GetColCount();
        const int sequenceColumn = 4;
        for (int sortColumn = 1; sortColumn <= columns; ++sortColumn) {
            p.Summary()->SortByColumn(sortColumn);
            for (int row = 1; row <= p.Summary()->RowMapLength(); ++row) {
                SCOPED_TRACE(QStringLiteral("layout %1, sorted by column %2, row %3")
                                 .arg(columns)
                                 .arg(sortColumn)
                                 .arg(row)
                                 .toStdString());
                const HitNumber hitNumber(grid.GetValueRowCol(row, 0).toInt());
                const SearchHitRecord* hit = p.Set().FindHit(hitNumber);
                ASSERT_NE(hit, nullptr);
                const QString peptide = grid.GetValueRowCol(row, sequenceColumn);
                ASSERT_EQ(hit->peptide, peptide);
                // The m/z cell opens the hit's ranked hits.
                const QModelIndex cell = grid.GetModel()->index(row - 1, 1);
                grid.scrollTo(cell);
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                                  grid.visualRect(cell).center());
                QCoreApplication::processEvents();
                EXPECT_EQ(p.doc->GetSorvexSelectedHit(), hitNumber);
                EXPECT_DOUBLE_EQ(
                    p.doc->GetSorvexHitRetentionTime(),
                    p.doc->ScanToRetentionTime(ScanOfCell(grid.GetValueRowCol(row, 1))));
                CResultsWindow* window = GetResultsWindow();
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(window->StoredResult().hit, hitNumber);
                EXPECT_EQ(window->StoredResult().peptide, peptide);
                EXPECT_EQ(window->ShowOut()->Title(),
                          QStringLiteral("ShowOut - ") + hit->fileInformation.trimmed());
                const SelectedResult request = p.frame->ResultsWindowRequest();
                EXPECT_EQ(request.hit, hitNumber);
                EXPECT_EQ(request.peptide, peptide);
                EXPECT_EQ(request.reference, hit->reference);
            }
        }
    }
}

}  // namespace

// A load that stops at a bad or unreadable file shows the files before it, and the summary says
// above its table, for as long as it shows that set, that the set is incomplete and where it
// stopped. A set read whole says nothing.
TEST(SummaryViewTest, ASetWhoseLoadStoppedSaysSoAndWhere) {
    Program p;
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    const QString bad = p.Folder() + "/run.0104.0104.2.out";
    const QString kept = p.dir.path() + "/run.0104.0104.2.out";
    ASSERT_TRUE(QFile::rename(bad, kept));
    const struct {
        const char* name;
        std::function<bool(QFile&)> spoil;
    } cases[] = {
        {"garbage", [](QFile& f) { return f.write("not a result\n") > 0; }},
        // Too large to be a result: not read at all, as a file that vanished.
        {"unreadable", [](QFile& f) { return f.resize(qint64(1) << 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(c.spoil(file));
        file.close();
        ASSERT_TRUE(p.Load());
        EXPECT_EQ(p.Set().GetHitCount(), 3);
        const QString note = rvtest::IncompleteNote(p.Summary());
        EXPECT_TRUE(note.startsWith("Incomplete set: the load stopped at " + bad))
            << note.toStdString();
        // Sorted and refilled, the table still shows the part.
        p.Summary()->SortByColumn(7);
        p.Refill();
        EXPECT_EQ(rvtest::IncompleteNote(p.Summary()), note);
        QFile::remove(bad);
    }
    ASSERT_TRUE(QFile::rename(kept, bad));
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.Set().GetHitCount(), 7);
    EXPECT_EQ(rvtest::IncompleteNote(p.Summary()), QString());
}

namespace {

using rvtest::EveryCell;

using rvtest::Slices;

}  // namespace

// A large set's hits are taken in slices, the window answering between them: the table shows
// nothing meanwhile and, after the last slice, what a fill taking them at once shows. A sort or
// a filter asked for meanwhile takes the rest at once.
TEST(SummaryViewTest, HitsTakenInSlicesShowWhatAFillAtOnceShows) {
    std::vector<QString> atOnce;
    {
        Program p;
        ASSERT_TRUE(p.Load());
        atOnce = EveryCell(*p.Summary()->Grid());
    }
    {
        const Slices slices(2, 2);
        Program p;
        ASSERT_TRUE(p.Load());
        CSummaryView* summary = p.Summary();
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(zartest::WaitFor([&] { return !summary->IsTakingHits(); }, 120000));
        EXPECT_EQ(EveryCell(*summary->Grid()), atOnce);
        // Taken again (the results read again), and sorted before the slices end.
        p.doc->UpdateAllViews(nullptr, zar::kHintRefillResults);
        EXPECT_TRUE(summary->IsTakingHits());
        EXPECT_EQ(summary->RowMapLength(), 0);
        summary->SortByColumn(1);
        EXPECT_FALSE(summary->IsTakingHits());
        EXPECT_EQ(EveryCell(*summary->Grid()), atOnce);
        // Taken again and sorted after the first slice: the rest is taken at once, after the
        // hits the slice took.
        p.doc->UpdateAllViews(nullptr, zar::kHintRefillResults);
        ASSERT_TRUE(summary->IsTakingHits());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(summary->IsTakingHits()) << "the set is taken in more than one slice";
        summary->SortByColumn(1);
        EXPECT_FALSE(summary->IsTakingHits());
        EXPECT_EQ(EveryCell(*summary->Grid()), atOnce);
    }
}

// A filter that keeps nothing leaves both tables with their titles alone, however many rows
// they showed before: one look for an empty table.
TEST(SummaryViewTest, AFilterThatKeepsNothingLeavesTheTitlesAlone) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    Program p;
    ASSERT_TRUE(OpenSorvexResults(*p.frame, rvtest::Demo().folder + "/results"));
    ASSERT_TRUE(zartest::WaitFor([&p] { return !p.frame->IsLoadingResults(); }));
    ASSERT_GT(p.Summary()->RowMapLength(), kMinTableRows) << "more rows than an empty table's";
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    o.filterMode = 0;
    p.ApplyOptions();
    const auto whole =
        std::pair(EveryCell(*p.Summary()->Grid()), EveryCell(*p.Consensus()->Grid()));
    const auto keepNothing = [&] {
        o.filterMode = 2;
        o.thresholdKind = 1;
        o.singleThreshold = 1000.0;
        p.ApplyOptions();
        return std::pair(EveryCell(*p.Summary()->Grid()), EveryCell(*p.Consensus()->Grid()));
    };
    // After every row kept, then after a few kept.
    const auto afterAll = keepNothing();
    std::vector<double> scores;
    for (int i = 0; i < p.Set().GetHitCount(); ++i)
        scores.push_back(p.Set().GetHit(i)->correlation);
    std::sort(scores.rbegin(), scores.rend());
    o.singleThreshold = scores[9];
    p.ApplyOptions();
    ASSERT_GT(p.Summary()->RowMapLength(), 0);
    ASSERT_LT(p.Summary()->RowMapLength(), kMinTableRows);
    const auto afterSome = keepNothing();
    EXPECT_EQ(afterAll, afterSome);
    for (CGXGridWnd* grid : {static_cast<CGXGridWnd*>(p.Summary()->Grid()),
                             static_cast<CGXGridWnd*>(p.Consensus()->Grid())}) {
        EXPECT_EQ(grid->GetRowCount(), 0);
        EXPECT_EQ(grid->verticalHeader()->count(), 0);
        EXPECT_FALSE(grid->GetValueRowCol(0, 1).isEmpty()) << "the titles stay";
    }
    EXPECT_EQ(p.Summary()->RowMapLength(), 0);
    EXPECT_EQ(p.Consensus()->RowEntryCount(), 0);
    // Every row kept again shows what the tables showed before.
    o.filterMode = 0;
    p.ApplyOptions();
    EXPECT_EQ(std::pair(EveryCell(*p.Summary()->Grid()), EveryCell(*p.Consensus()->Grid())), whole);
}
