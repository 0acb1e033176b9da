// The result tables' grids: which cells may be edited, what a click, a press or a key tells the
// main window or opens, and the look-ups that a click starts in the browser.

#include "resultviews/views/BlastGrid.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ConsensusGrid.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/FilterGrid.h"
#include "resultviews/views/MassmapGrid.h"
#include "resultviews/views/MultiConsensusGrid.h"
#include "resultviews/views/ProteinGrid.h"
#include "resultviews/views/SelectResultsGrid.h"
#include "resultviews/views/SequenceGrid.h"
#include "resultviews/views/ShowOutGrid.h"
#include "resultviews/views/SummaryGrid.h"

#include "document/ZarMessages.h"
#include "platform/messages/Messages.h"
#include "platform/registry/RegKey.h"

#include "tests/frame/GridTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

namespace {

// A fake summary owner. Row r names hit r*10, so row 1 gives 10 and row 2 gives 20. Row 3 gives a
// default HitNumber, which the tests treat as a row without a hit. Sort requests are only
// recorded.
struct SummaryOwner : CSummaryGridOwner {
    // Columns passed to SortByColumn, in call order, so a test can check that one title click
    // asked for exactly one sort.
    std::vector<int> sorted;
    // Row 3 is the hole that the key and click tests rely on: moving onto it must post nothing.
    HitNumber GetRowHit(int row) const override {
        return row == 3 ? HitNumber() : HitNumber(row * 10);
    }
    // Only hit 10 (row 1) gets a sequence with flanking residues and a '*' modification symbol.
    // The browser test expects both to be stripped, leaving PEPTIDE.
    QString GetHitSequence(HitNumber hit) const override {
        return hit == HitNumber(10) ? QStringLiteral("K.PEPT*IDE.R") : QStringLiteral("K.OTHER.R");
    }
    // Records the 1-based column the grid asks to sort by. The title-click test checks the shift
    // from the header's 0-based section index.
    void SortByColumn(int col) override { sorted.push_back(col); }
};

}  // namespace

// Each case pairs a fresh grid with the cells expected to accept edits. The filter grid allows
// column 1 only and the select-results grid allows every cell. An empty set means no cell of that
// grid may be edited.
TEST(GridMayEdit, MatrixOfTheGrids) {
    std::vector<MayEditCase> cases;
    cases.push_back(
        {"filter", std::make_unique<CFilterGrid>(), CellsWhere([](int, int c) { return c == 1; })});
    cases.push_back({"select results", std::make_unique<CSelectResultsGrid>(), AllCells()});
    cases.push_back({"summary", std::make_unique<CSummaryGrid>(), {}});
    cases.push_back({"massmap", std::make_unique<CMassmapGrid>(), {}});
    cases.push_back({"multi consensus", std::make_unique<CMultiConsensusGrid>(), {}});
    cases.push_back({"consensus", std::make_unique<CConsensusGrid>(), {}});
    cases.push_back({"show out", std::make_unique<CShowOutGrid>(), {}});
    cases.push_back({"blast", std::make_unique<CBlastGrid>(), {}});
    cases.push_back({"protein", std::make_unique<CProteinGrid>(), {}});
    cases.push_back({"sequence", std::make_unique<CSequenceGrid>(), {}});
    ExpectEditableCells(cases);
}

// ---- clicks ----

TEST(SummaryGrid, PressPostsTheHitAndColumnToTheMainWindow) {
    // Services is given the message to capture. The tests then read the posted messages and the
    // view requests the grid made from it.
    Services services{kMsgSummaryCellSelected};
    SummaryOwner owner;
    // The first argument is the row count and the second the column count: a 6-row grid lets
    // PageDown reach row 6 in the key test.
    auto grid = ShownGrid<CSummaryGrid>(5, 14);
    grid->SetGridOwner(&owner);
    // Press and release are sent separately and the event loop is run afterwards. The cell message
    // is posted, so it is only seen after processEvents.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(*grid, 2, 6));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(*grid, 2, 6));
    QCoreApplication::processEvents();
    ASSERT_EQ(services.posted.size(), 1u);
    EXPECT_EQ(services.posted[0].message, kMsgSummaryCellSelected);
    // Row 2 maps to hit 2*10 = 20 through SummaryOwner. The lParam carries the clicked column, 6.
    EXPECT_EQ(services.posted[0].wParam, 20u) << "the row's hit number";
    EXPECT_EQ(services.posted[0].lParam, 6);
    EXPECT_EQ(grid->PressedRow(), 2);
    EXPECT_EQ(grid->PressedCol(), 6);
    // A row without a hit posts nothing.
    ClickCell(*grid, 3, 6);
    EXPECT_EQ(services.posted.size(), 1u);
}

// Each key is checked alone against what it posted. Trace from row 1, column 6: Down goes to row 2
// (hit 20), then row 3 (no hit), then row 4 (hit 40). Right goes to column 7 and End to column 14.
// Up goes back to row 3. PageDown lands on the last row, 6 (hit 60), and a second PageDown does
// not move.
TEST(SummaryGrid, KeysThatMoveTheCurrentCellSelectTheHitOfTheRowReached) {
    Services services{kMsgSummaryCellSelected};
    SummaryOwner owner;
    auto grid = ShownGrid<CSummaryGrid>(6, 14);
    grid->SetGridOwner(&owner);
    // The click makes row 1, column 6 current. Whatever it posted is cleared before the first key
    // is checked.
    ClickCell(*grid, 1, 6);
    struct Step {
        Qt::Key key;
        std::vector<std::pair<WPARAM, LPARAM>> posted;  // (hit, column) told by this key
    } steps[] = {
        {Qt::Key_Down, {{20, 6}}},
        {Qt::Key_Down, {}},  // row 3 holds no hit
        {Qt::Key_Down, {{40, 6}}},
        {Qt::Key_Right, {{40, 7}}},
        {Qt::Key_End, {{40, 14}}},
        {Qt::Key_Up, {}},  // row 3 again
        {Qt::Key_PageDown, {{60, 14}}},
        {Qt::Key_PageDown, {}},  // already on the last row: nothing moved
    };
    // Clearing per step ties each posted message to the key that caused it. Comparing whole
    // vectors also catches a key that posted twice.
    for (const Step& step : steps) {
        services.posted.clear();
        QTest::keyClick(grid.get(), step.key);
        QCoreApplication::processEvents();
        std::vector<std::pair<WPARAM, LPARAM>> posted;
        for (const Message& m : services.posted) {
            EXPECT_EQ(m.message, kMsgSummaryCellSelected);
            posted.emplace_back(m.wParam, m.lParam);
        }
        EXPECT_EQ(posted, step.posted) << "key " << step.key;
    }
}

// Every case clicks row 1, which is hit 10, and names the view type number its one request must
// carry. The test only compares these numbers.
TEST(SummaryGrid, CellClicksOpenTheViewsOfTheirColumns) {
    Services services{kMsgSummaryCellSelected};
    zartest::ShellOpenCapture browser;
    SummaryOwner owner;
    auto grid = ShownGrid<CSummaryGrid>(5, 14);
    grid->SetGridOwner(&owner);
    // Columns 5, 12 and 14 of row 1 are given a reference, a count of 3 and a value. Row 2 keeps
    // those cells empty for the check at the end.
    grid->SetValueRange(1, 5, QStringLiteral("ALBU_BOVIN"));
    grid->SetValueRange(1, 12, 3.0);
    grid->SetValueRange(1, 14, QStringLiteral("1.25"));
    struct Case {
        int col;
        int viewType;  // 0: no window
    } cases[] = {{1, 7}, {2, 3}, {5, 2}, {11, 5}, {12, 1}, {14, 9}, {3, 0}, {6, 0}};
    for (const Case& c : cases) {
        services.requests.clear();
        ClickCell(*grid, 1, c.col);
        if (c.viewType == 0) {
            EXPECT_TRUE(services.requests.empty()) << "column " << c.col;
            continue;
        }
        ASSERT_EQ(services.requests.size(), 1u) << "column " << c.col;
        EXPECT_EQ(ToInt(services.requests[0].viewType), c.viewType) << "column " << c.col;
        EXPECT_EQ(services.requests[0].hit, HitNumber(10)) << "column " << c.col;
        EXPECT_EQ(services.requests[0].kind, ResultKind::Sorvex);
    }
    services.requests.clear();
    // Column 4 requests no view: it opens the browser with hit 10's sequence as the SEQUENCE
    // query.
    ClickCell(*grid, 1, 4);
    EXPECT_TRUE(services.requests.empty());
    ASSERT_EQ(browser.urls().size(), 1);
    EXPECT_EQ(QUrlQuery(browser.urls()[0]).queryItemValue(QStringLiteral("SEQUENCE")),
              QStringLiteral("PEPTIDE"))
        << "modification symbols drop out";
    // Empty reference and a zero count open nothing.
    services.requests.clear();
    // Row 2's reference and count cells were never set. An empty reference and a zero count must
    // request nothing.
    ClickCell(*grid, 2, 5);
    ClickCell(*grid, 2, 12);
    EXPECT_TRUE(services.requests.empty());
}

// The click lands inside header section 2, which is 0-based. The owner is told column 3 because
// grid columns are counted from 1.
TEST(SummaryGrid, TitleClickSorts) {
    SummaryOwner owner;
    auto grid = ShownGrid<CSummaryGrid>(5, 14);
    grid->SetGridOwner(&owner);
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    EXPECT_EQ(owner.sorted, std::vector<int>{3});
}

// No owner was set, so the grid cannot map a row to a hit. Neither a request nor a message may
// come out.
TEST(SummaryGrid, WithoutOwnerClicksDoNothing) {
    Services services{kMsgSummaryCellSelected};
    auto grid = ShownGrid<CSummaryGrid>(3, 14);
    ClickCell(*grid, 1, 1);
    EXPECT_TRUE(services.requests.empty());
    EXPECT_TRUE(services.posted.empty());
}

// Row 2 is a protein with entry index 2*100 = 200, and row 3 is a match of hit 300. Rows below 2
// report false and act as title rows. Row 1 is clicked to show that a sort is told which title row
// it came from.
TEST(MassmapGrid, MatchAndProteinRowsOpenTheirViews) {
    Services services{kMsgSummaryCellSelected, kMsgMassmapCellSelected};
    struct Owner : CProteinTableGridOwner {
        bool GetRowInfo(int row, ConsensusRowEntry& entry) const override {
            entry = row == 2 ? ConsensusRowEntry::Protein(row * 100)
                             : ConsensusRowEntry::Match(HitNumber(row * 100));
            return row >= 2;
        }
        std::vector<std::pair<int, int>> sorted;
        void SortByColumn(int row, int col) override { sorted.emplace_back(row, col); }
    } owner;
    auto grid = ShownGrid<CMultiConsensusGrid>(4, 10);
    grid->SetGridOwner(&owner);
    // Column 4 holds the match's peptide, which the DisplayIons request must carry unchanged.
    // Column 10's value of 2 becomes the BLAST request's further-reference count.
    grid->SetValueRange(3, 4, QStringLiteral("K.LVNELTEFAK.T"));
    grid->SetValueRange(3, 10, 2.0);
    ClickCell(*grid, 1, 3);  // the second title row sorts too, told which title row it was
    EXPECT_EQ(owner.sorted, (std::vector<std::pair<int, int>>{{1, 3}}));
    ClickCell(*grid, 2, 2);   // protein row, coverage
    ClickCell(*grid, 2, 4);   // protein row, output files
    ClickCell(*grid, 3, 9);   // match row, display ions
    ClickCell(*grid, 3, 10);  // match row, BLAST results
    ASSERT_EQ(services.requests.size(), 4u);
    EXPECT_EQ(services.requests[0].viewType, ResultsViewType::Coverage);
    EXPECT_EQ(services.requests[0].entryIndex, 200);
    EXPECT_EQ(services.requests[1].viewType, ResultsViewType::ShowOutForEntry);
    EXPECT_EQ(services.requests[2].viewType, ResultsViewType::DisplayIons);
    EXPECT_EQ(services.requests[2].peptide, QStringLiteral("K.LVNELTEFAK.T"));
    EXPECT_EQ(services.requests[2].kind, ResultKind::MultiConsensus);
    EXPECT_EQ(services.requests[3].viewType, ResultsViewType::Blast);
    EXPECT_EQ(services.requests[3].furtherReferences, 2);
    EXPECT_EQ(services.requests[3].hit, HitNumber(300));
    // The multiple-file table has no trace to mark: a press tells the frame nothing.
    EXPECT_TRUE(services.posted.empty());
}

// A match row's Ions and Count cells open their views wherever the table's layout puts them:
// the peptide-mapping table and the multiple-file table in its full and score-only layouts.
TEST(MassmapGrid, IonsAndCountOpenTheirViewsInEveryLayout) {
    // Every row from 2 on is a match of hit row*100. The grid's column count picks its layout. In
    // each layout the Ions and Count cells are the last two columns, 6 and 7 of seven or 9 and 10
    // of ten.
    Services services{kMsgSummaryCellSelected, kMsgMassmapCellSelected};
    struct Owner : CProteinTableGridOwner {
        bool GetRowInfo(int row, ConsensusRowEntry& entry) const override {
            entry = ConsensusRowEntry::Match(HitNumber(row * 100));
            return row >= 2;
        }
        void SortByColumn(int, int) override {}
    } owner;
    struct Case {
        const char* table;
        std::unique_ptr<CMassmapGrid> grid;
        int ions, count;
        ResultKind kind;
    };
    std::vector<Case> cases;
    cases.push_back({"peptide mapping", ShownGrid<CMassmapGrid>(4, 7), 6, 7, ResultKind::Massmap});
    cases.push_back({"multiple files, full", ShownGrid<CMultiConsensusGrid>(4, 10), 9, 10,
                     ResultKind::MultiConsensus});
    cases.push_back({"multiple files, score only", ShownGrid<CMultiConsensusGrid>(4, 7), 6, 7,
                     ResultKind::MultiConsensus});
    // SCOPED_TRACE tags any failure with the layout's name. Requests are cleared so each layout is
    // judged on its own two clicks.
    for (Case& c : cases) {
        SCOPED_TRACE(c.table);
        c.grid->SetGridOwner(&owner);
        c.grid->SetValueRange(3, 4, QStringLiteral("K.LVNELTEFAK.T"));
        c.grid->SetValueRange(3, c.count, 2.0);
        services.requests.clear();
        ClickCell(*c.grid, 3, c.ions);
        ClickCell(*c.grid, 3, c.count);
        // A click on the charge column must add no request, so exactly two are expected.
        ClickCell(*c.grid, 3, 3);  // the charge opens nothing
        ASSERT_EQ(services.requests.size(), 2u);
        EXPECT_EQ(services.requests[0].viewType, ResultsViewType::DisplayIons);
        EXPECT_EQ(services.requests[0].peptide, QStringLiteral("K.LVNELTEFAK.T"));
        EXPECT_EQ(services.requests[0].kind, c.kind);
        EXPECT_EQ(services.requests[1].viewType, ResultsViewType::Blast);
        EXPECT_EQ(services.requests[1].furtherReferences, 2);
        EXPECT_EQ(services.requests[1].peptide, QStringLiteral("K.LVNELTEFAK.T"));
    }
}

// Services is not given the massmap message here. A handler on the frame's messages copies it into
// posted instead. Row 3 is a match of hit 7 and row 2 is a protein.
TEST(MassmapGrid, SequenceCellBlastsTheRowsOwnPeptideAndPressTellsTheHitNumber) {
    Services services{kMsgSummaryCellSelected};
    zartest::ShellOpenCapture browser;
    services.frame.Messages().on(kMsgMassmapCellSelected, [&services](const Message& msg) {
        services.posted.push_back({msg.message, msg.wParam, msg.lParam, nullptr});
        return 0;
    });
    struct Owner : CProteinTableGridOwner {
        // Row 2 a protein, row 3 a match of hit 7.
        bool GetRowInfo(int row, ConsensusRowEntry& entry) const override {
            entry =
                row == 2 ? ConsensusRowEntry::Protein(0) : ConsensusRowEntry::Match(HitNumber(7));
            return row == 2 || row == 3;
        }
        void SortByColumn(int, int) override {}
    } owner;
    auto grid = ShownGrid<CMassmapGrid>(4, 7);
    grid->SetGridOwner(&owner);
    grid->SetValueRange(3, 4, QStringLiteral("R.SECONDRANK.K"));
    // One click on the sequence cell does two things. It opens the browser with the flanks of
    // R.SECONDRANK.K dropped, and it posts hit 7 with column 4 once the event loop runs.
    ClickCell(*grid, 3, 4);
    ASSERT_EQ(browser.urls().size(), 1u);
    EXPECT_TRUE(browser.urls()[0].toString().contains("SEQUENCE=SECONDRANK"))
        << browser.urls()[0].toString().toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(services.posted.size(), 1u);
    EXPECT_EQ(services.posted[0].wParam, 7u);
    EXPECT_EQ(services.posted[0].lParam, 4);
    // A protein row names no hit, so no second message arrives.
    ClickCell(*grid, 2, 4);  // a protein row names no hit
    QCoreApplication::processEvents();
    EXPECT_EQ(services.posted.size(), 1u);
}

// The current cell starts on row 2, a protein, so the first Down reaches row 3 (hit 30) and the
// second reaches row 4 (hit 40). Both keep column 5. Focus is set so that the key clicks reach the
// grid.
TEST(MassmapGrid, ArrowKeysTellTheMatchOfTheRowReached) {
    Services services{kMsgSummaryCellSelected};
    services.frame.Messages().on(kMsgMassmapCellSelected, [&services](const Message& msg) {
        services.posted.push_back({msg.message, msg.wParam, msg.lParam, nullptr});
        return 0;
    });
    struct Owner : CProteinTableGridOwner {
        // Row 2 a protein, rows 3 and 4 matches of hits 30 and 40.
        bool GetRowInfo(int row, ConsensusRowEntry& entry) const override {
            entry = row == 2 ? ConsensusRowEntry::Protein(0)
                             : ConsensusRowEntry::Match(HitNumber(row * 10));
            return row >= 2;
        }
        void SortByColumn(int, int) override {}
    } owner;
    auto grid = ShownGrid<CMassmapGrid>(4, 7);
    grid->SetGridOwner(&owner);
    grid->SetCurrentCell(2, 5);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(services.posted.size(), 2u);
    EXPECT_EQ(services.posted[0].wParam, 30u);
    EXPECT_EQ(services.posted[1].wParam, 40u);
    EXPECT_EQ(services.posted[1].lParam, 5);
}

// Each entry builds its grid under the parent it is given. The shared helper checks that a right
// click asks the view for its menu.
TEST(GridContextMenu, ARightClickAsksTheViewForItsMenu) {
    ExpectContextMenuRequests({
        {"summary", [](QWidget* p) { return new CSummaryGrid(p); }, true},
        {"sequence", [](QWidget* p) { return new CSequenceGrid(p); }, true},
    });
}

// A one-row grid of five columns grows to four rows after AddHit(3). Rows 2 to 4 are appended, and
// their cells are typed per column.
TEST(BlastGrid, AddHitAppendsStyledRows) {
    CBlastGrid grid;
    grid.SetColCount(5);
    grid.SetRowCount(1);
    grid.AddHit(3);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetStyleRowCol(4, 3).valueType, GridValueType::Number);
    EXPECT_EQ(grid.GetStyleRowCol(2, 1).valueType, GridValueType::Text);
}

// ---- BLAST address ----

TEST(BlastLookup, AddressIsEncodedAndCarriesTheFixedQuery) {
    // The peptide holds '&', '+' and a space. Fully encoded they become %26, %2B and %20, so they
    // neither split the query nor turn into a space. Decoding gives the text back whole.
    const QUrl url = MakeBlastUrl(QStringLiteral("https://blast.example.org/blast/blast.cgi"),
                                  QStringLiteral("PEP&TIDE+X Y"));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("SEQUENCE"), QUrl::FullyDecoded),
              QStringLiteral("PEP&TIDE+X Y"));
    // PROGRAM and FILTER are fixed, whatever the peptide. SEQUENCE comes first, right after the
    // '?' that follows the base address.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("PROGRAM")), QStringLiteral("blastp"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("FILTER")), QStringLiteral("none"));
    EXPECT_TRUE(
        url.toString(QUrl::FullyEncoded).contains(QStringLiteral("SEQUENCE=PEP%26TIDE%2BX%20Y")))
        << url.toString(QUrl::FullyEncoded).toStdString();
    EXPECT_TRUE(
        url.toString(QUrl::FullyEncoded)
            .startsWith(QStringLiteral("https://blast.example.org/blast/blast.cgi?SEQUENCE=")));
}

// Message boxes and browser opens are captured rather than shown. An empty peptide fails without a
// box. The two refused base addresses each show one, which is why two boxes are expected in all.
TEST(BlastLookup, OnlyWebAddressesAreOpened) {
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture browser;
    EXPECT_FALSE(BlastPeptide(QString()));
    // Overwrites the BLAST base address in the browser settings key. A javascript address must be
    // refused before anything is opened.
    RegKey(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), true)
        .writeString(QStringLiteral("NCBIBlastURL"), QStringLiteral("javascript:alert(1)"));
    EXPECT_FALSE(BlastPeptide(QStringLiteral("PEPTIDE")));
    // Nor a local file, even one that exists.
    RegKey(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), true)
        .writeString(QStringLiteral("NCBIBlastURL"), QStringLiteral("file:///bin/sh"));
    EXPECT_FALSE(BlastPeptide(QStringLiteral("PEPTIDE")));
    EXPECT_TRUE(browser.urls().empty());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown().back().text.contains(QStringLiteral("is not a web address")));
}

// Each search kind adds its own path segment to the base. A base with or without a trailing slash
// gets exactly one slash, and surrounding spaces are trimmed. The whole reference, '#' included,
// is percent-encoded into the query, so no fragment appears.
TEST(SwissProtLookup, ThreeSearchesWithTheReferenceEncodedAsTheQuery) {
    struct Case {
        SwissProtSearch search;
        const char* base;
        const char* expected;
    } cases[] = {
        {SwissProtSearch::Accession, "https://web.example.org/cgi-bin",
         "https://web.example.org/cgi-bin/sprot-search-ac?sp%7CP02769%7CALBU_BOVIN%20%26x%3D1%23"},
        {SwissProtSearch::Description, "https://web.example.org/cgi-bin/",
         "https://web.example.org/cgi-bin/sprot-search-de?sp%7CP02769%7CALBU_BOVIN%20%26x%3D1%23"},
        {SwissProtSearch::FullText, " http://web.example.org ",
         "http://web.example.org/sprot-search-ful?sp%7CP02769%7CALBU_BOVIN%20%26x%3D1%23"},
    };
    for (const Case& c : cases) {
        const QUrl url = MakeSwissProtUrl(QString::fromLatin1(c.base), c.search,
                                          QStringLiteral("sp|P02769|ALBU_BOVIN &x=1#"));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        EXPECT_TRUE(url.fragment().isEmpty());
    }
    // Any length: no buffer cuts a long reference.
    const QString longReference(5000, QLatin1Char('A'));
    EXPECT_TRUE(
        MakeSwissProtUrl(QStringLiteral("https://x.org"), SwissProtSearch::Accession, longReference)
            .toString()
            .endsWith(longReference));
}

// With the config folder of ScopedConfigDir, a full-text look-up opens the -ful search path. An
// empty reference opens nothing.
TEST(SwissProtLookup, OnlyWebAddressesAreOpened) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture browser;
    EXPECT_FALSE(SwissProtReference(SwissProtSearch::Accession, QString()));
    EXPECT_TRUE(SwissProtReference(SwissProtSearch::FullText, QStringLiteral("ALBU_BOVIN")));
    ASSERT_EQ(browser.urls().size(), 1);
    EXPECT_TRUE(browser.urls()[0].path().endsWith(QStringLiteral("/sprot-search-ful")));
    // Both a javascript address and a local folder are refused as the base. The browser keeps its
    // single earlier address, and a box tells the user.
    RegKey(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), true)
        .writeString(QStringLiteral("SwissProtURL"), QStringLiteral("javascript:alert(1)"));
    EXPECT_FALSE(SwissProtReference(SwissProtSearch::Accession, QStringLiteral("ALBU_BOVIN")));
    RegKey(RegRoot::LocalMachine, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), true)
        .writeString(QStringLiteral("SwissProtURL"), QStringLiteral("file:///bin"));
    EXPECT_FALSE(SwissProtReference(SwissProtSearch::Accession, QStringLiteral("ALBU_BOVIN")));
    EXPECT_EQ(browser.urls().size(), 1);
    EXPECT_FALSE(boxes.shown().empty());
}
