/*
 * Tests the consensus table that combines several search folders, using the demo's two searches of
 * one run loaded together through MultiProgram. The expected scores and hit lists come from
 * ByHand, which rebuilds the generator's files and totals each reference's lines. Display options
 * live on the document and reach the grid only after Refill sends the layout hint, so each test
 * changes options and then refills before reading cells. In the grid, row 1 holds the column
 * titles and row 0 a spanning "Hits" title. Data starts at row 2, where each protein row is
 * followed by its match rows.
 */
#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/UpdateHints.h"
#include "frame/grids/ExcelExport.h"
#include "resultviews/ConsensusFilter.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/ShowOutView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <map>
#include <string>

using namespace zar;
using rvtest::Program;

namespace {

// Round-trips the value through fixed-point text, so it equals what a file written with that
// precision reads back; for example 3.14159 with 4 places gives "3.1416" and then 3.1416.
double Rounded(double value, int places) {
    return QString::number(value, 'f', places).toDouble();
}

// The multiple-file table over the demo's two searches of one run.
struct MultiProgram : Program {
    // An empty demo folder means the demo could not be made, so this returns false and the tests
    // print rvtest::Demo().failure; otherwise both search folders load as one set.
    bool Open() {
        if (rvtest::Demo().folder.isEmpty()) return false;
        return LoadMultiple(
            {rvtest::Demo().folder + "/results", rvtest::Demo().folder + "/results2"});
    }
    CMassmapGrid& Grid() const { return *Multi()->Grid(); }
    // The null sender sends the hint to every view; grid reads made before this still see the old
    // layout.
    void Refill() { doc->UpdateAllViews(nullptr, kHintMultiConsensusLayout); }
    // Gives the proteins in the order the table shows them, each with the hits of its match rows.
    std::vector<rvtest::ShownProtein> Table() const { return rvtest::ShownTable(*Multi()); }
    const CProteinRecord& Protein(int index) const {
        return *MultiSet().GetProteins()[static_cast<size_t>(index)];
    }
};

// What a protein's row should say, worked out from the files the generator wrote: the
// reference's hit lines in reading order (the first folder's files by name, then the second's).
struct HandProtein {
    int points = 0;       // 10, 8, 6, 4, 2 per line of rank 1 to 5
    double summed = 0.0;  // combined scores of the lines
    double lastXcorr = 0.0;
    double lastDeltaCn = 0.0;
    // Index 0 is rank 1; each list holds hit numbers in reading order, so they ascend.
    std::array<std::vector<int>, 5> hitsByRank;
    // The last line's values count, not the best ones. For example, one rank-1 line and one rank-3
    // line give 16 points, and a last line with XCorr 2.5 and Delta Cn 0.1 gives 16 + 0.125 + 0.1
    // + 0.2 = 16.425.
    double Score() const { return points + 0.05 * lastXcorr + lastDeltaCn + 0.2; }
};

// Results are cached per reference in a static map, so later calls and later tests reuse the first
// walk over the files.
HandProtein ByHand(const QString& reference) {
    static std::map<QString, HandProtein> known;
    if (const auto it = known.find(reference); it != known.end()) return it->second;
    const DemoRun& run = rvtest::Demo().run;
    // Both searches are generated once per process, the second with the second search's settings,
    // in the order the table loads its folders.
    static const std::vector<std::vector<DemoOutFile>> searches = {
        MakeDemoResults(run), MakeDemoResults(run, DemoSecondSearch())};
    HandProtein hand;
    int hitNumber = 0;
    for (const std::vector<DemoOutFile>& files : searches) {
        for (const DemoOutFile& file : files) {
            // Hit numbers count files, not lines: each file is one hit, numbered from 1 through
            // the first search and continuing into the second. With N files per search, the second
            // search's hits are N+1 to 2N.
            ++hitNumber;
            for (size_t i = 0; i < file.hits.size(); ++i) {
                const DemoHit& hit = file.hits[i];
                if (hit.reference != reference) continue;
                // The rank is the line's position in its file, so rank 1 earns 10 points and rank
                // 5 earns 2.
                const int rank = static_cast<int>(i) + 1;
                // The values as the file writes them.
                const double xcorr = Rounded(hit.xcorr, 4);
                // The first line is taken to have a Delta Cn of 0.
                const double deltaCn = i == 0 ? 0.0 : Rounded(hit.deltaCn, 4);
                const double sp = Rounded(hit.sp, 1);
                hand.points += 2 * (6 - rank);
                // Worked example: XCorr 2, Sp 500 and Delta Cn 0.1 give 2 × (500 + 10000 × 0.81) =
                // 17200.
                hand.summed += xcorr * (sp + 10000.0 * (1.0 - deltaCn) * (1.0 - deltaCn));
                hand.lastXcorr = xcorr;
                hand.lastDeltaCn = deltaCn;
                hand.hitsByRank[static_cast<size_t>(rank - 1)].push_back(hitNumber);
            }
        }
    }
    // Stores the totals for later calls and returns a copy.
    return known[reference] = hand;
}

TEST(MultiConsensusViewTest, TwoSearchesCombineIntoScoresWorkedOutByHand) {
    MultiProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::MultiConsensus);
    ASSERT_NE(p.Multi(), nullptr) << "the table by itself, no trace above it";
    const int files = static_cast<int>(rvtest::Demo().run.ms2.size());
    // Each search yields one hit per MS2 spectrum of the run, so two searches give twice the file
    // count.
    EXPECT_EQ(p.MultiSet().GetHitCount(), 2 * files);
    CMassmapGrid& grid = p.Grid();
    EXPECT_EQ(grid.GetColCount(), 10);
    const QStringList titles = {"File, Scan(s)", "m/z", "Charge", "Sequence", "XCorr",
                                "Delta Cn",      "Sp",  "RSp",    "Ions",     "Count"};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(grid.GetValueRowCol(1, c), titles[c - 1]) << c;
    EXPECT_EQ(grid.GetValueRowCol(0, 6), "Hits");
    // The title cell at row 0, column 10 is covered by a span that starts at column 6, so "Hits"
    // heads columns 6 to 10.
    EXPECT_EQ(grid.GetModel()->CoveredCellAt(0, 10)->left, 6);

    // The three best proteins, by hand.
    const std::vector<rvtest::ShownProtein> table = p.Table();
    ASSERT_GE(table.size(), 3u);
    // The first protein row; each later protein row follows its predecessor's match rows.
    int row = 2;
    for (size_t i = 0; i < 3; ++i) {
        const CProteinRecord& protein = p.Protein(table[i].protein);
        const HandProtein hand = ByHand(protein.reference);
        // Column 5 of a protein row holds its consensus score.
        EXPECT_NEAR(grid.GetModel()->GetNumber(row, 5), hand.Score(), 1e-6)
            << protein.reference.toStdString();
        EXPECT_EQ(grid.GetValueRowCol(row, 0), QString("#%1").arg(i + 1));
        QString entries, hits;
        // Builds column 4 as each rank's hit numbers, each followed by a space, with ranks joined
        // by ": ". For example, rank-1 hits 1 and 12 and rank-2 hit 3 give "1 12 : 3 : : : ", and
        // the count column reads "2 1 0 0 0".
        for (int r = 0; r < 5; ++r) {
            for (int hit : hand.hitsByRank[static_cast<size_t>(r)])
                entries += QString("%1 ").arg(hit);
            if (r < 4) entries += ": ";
            hits += QString(r ? " %1" : "%1").arg(hand.hitsByRank[static_cast<size_t>(r)].size());
        }
        EXPECT_EQ(grid.GetValueRowCol(row, 4), entries);
        EXPECT_EQ(grid.GetValueRowCol(row, 6), hits);
        // Both searches found its peptides: hit numbers from each folder.
        EXPECT_LE(hand.hitsByRank[0].front(), files);
        EXPECT_GT(hand.hitsByRank[0].back(), files);
        // Skips the protein row and its match rows to reach the next protein row.
        row += 1 + static_cast<int>(table[i].hits.size());
    }

    // A match row: the file and scan, then the line's values.
    const CProteinRecord& first = p.Protein(table[0].protein);
    const HitNumber hitNumber = table[0].hits[0];
    const CConsensusRow* match = nullptr;
    for (const auto& group : first.rowsByRank)
        for (const auto& r : group)
            if (r.hitNumber == hitNumber && !match) match = &r;
    ASSERT_NE(match, nullptr);
    // Row 3 is the first match row below the protein at row 2; it names the run, "demo", and the
    // line's first scan.
    EXPECT_EQ(grid.GetValueRowCol(3, 1), QString("demo, %1").arg(match->firstScan));
    EXPECT_DOUBLE_EQ(grid.GetModel()->GetNumber(3, 2), match->hitMass);
    EXPECT_GT(match->hitMass, 0.0) << "the rows carry the line's (M+H)+";
    EXPECT_DOUBLE_EQ(grid.GetModel()->GetNumber(3, 5), match->correlation);
    EXPECT_DOUBLE_EQ(grid.GetModel()->GetNumber(3, 8), match->rank);
    // Rows in scan order within the protein (sort key 0).
    for (size_t k = 1; k < table[0].hits.size(); ++k)
        EXPECT_LE(p.MultiSet().FindHit(table[0].hits[k - 1])->fileInformation.mid(6, 4),
                  p.MultiSet().FindHit(table[0].hits[k])->fileInformation.mid(6, 4));

    // Score-only layout: 7 columns, the summed combined scores.
    p.doc->MultiConsensusOptions().singleScore = 1;
    // With singleScore set, the table collapses to a single score column.
    p.Refill();
    EXPECT_EQ(grid.GetColCount(), 7);
    EXPECT_EQ(grid.GetValueRowCol(1, 5), "Score");
    EXPECT_EQ(grid.GetValueRowCol(1, 7), "Count");
    const std::vector<rvtest::ShownProtein> bySum = p.Table();
    const CProteinRecord& top = p.Protein(bySum[0].protein);
    // The tolerance is relative because summed combined scores run into the thousands.
    EXPECT_NEAR(grid.GetModel()->GetNumber(2, 5), ByHand(top.reference).summed,
                1e-6 * ByHand(top.reference).summed);
    // The cell shows the score rounded to a whole number while the model keeps its full value.
    EXPECT_EQ(grid.GetDisplayTextRowCol(2, 5),
              QString::number(std::lround(grid.GetModel()->GetNumber(2, 5))));
    // The frame is shown and posted events are flushed so that the kept picture shows the rebuilt
    // table.
    p.frame->show();
    zartest::FlushPostedEvents();
    zartest::KeepPicture(*p.frame, QStringLiteral("multi-score-only"));
    // Returns to the full layout so the second picture shows all ten columns.
    p.doc->MultiConsensusOptions().singleScore = 0;
    p.Refill();
    EXPECT_EQ(grid.GetColCount(), 10);
    zartest::FlushPostedEvents();
    zartest::KeepPicture(*p.frame, QStringLiteral("multi-layout"));
}

TEST(MultiConsensusViewTest, FiltersListEveryProteinThatKeepsARow) {
    MultiProgram p;
    ASSERT_TRUE(p.Open());
    ResultsDisplayOptions& o = p.doc->MultiConsensusOptions();
    // Counts the proteins with at least one kept row, and the rows as one protein row plus each
    // kept row. These are checked against the table, the view's entry count and, when nonzero,
    // summaryRowLimit.
    const auto expect =
        [&](const char* what,
            const std::function<bool(const CProteinRecord&, const CConsensusRow&)>& keep) {
            int proteins = 0, rows = 0;
            for (const auto& protein : p.MultiSet().GetProteins()) {
                int kept = 0;
                for (const auto& group : protein->rowsByRank)
                    for (const auto& row : group) kept += keep(*protein, row) ? 1 : 0;
                if (kept == 0) continue;
                ++proteins;
                rows += 1 + kept;
            }
            EXPECT_EQ(static_cast<int>(p.Table().size()), proteins) << what;
            EXPECT_EQ(p.Multi()->RowEntryCount(), rows) << what;
            if (rows > 0) {
                EXPECT_EQ(o.summaryRowLimit, rows) << what;
            }
        };

    // Multiple thresholds: XCorr 3 alone. Every protein with such a row is listed, not only
    // as many rows as the matches count.
    o.filterMode = 3;
    // With one criterion needed, every other threshold is set out of reach (Delta Cn 2, Sp 1e9,
    // RSp 0, ions 101%), so XCorr alone decides.
    o.criteriaNeeded = 1;
    o.xcorrMin = 3.0;
    o.deltaCnMin = 2.0;
    o.spMin = 1e9;
    o.rspMax = 0;
    o.ionsPercentMin = 101;
    p.Refill();
    ASSERT_GT(p.Table().size(), 3u);
    expect("XCorr at least 3",
           [](const CProteinRecord&, const CConsensusRow& r) { return r.correlation >= 3.0; });
    // A rank equal to the maximum counts; no criterion needed keeps every row.
    o.rspMax = 2;
    // XCorr is now out of reach, so only the rank limit can keep a row.
    o.xcorrMin = 100;
    p.Refill();
    expect("RSp at most 2",
           [](const CProteinRecord&, const CConsensusRow& r) { return r.rank <= 2; });
    // Needing no criterion keeps every row of every protein.
    o.criteriaNeeded = 0;
    p.Refill();
    expect("no criterion", [](const CProteinRecord&, const CConsensusRow&) { return true; });

    // Single thresholds.
    o.filterMode = 2;
    // Kind 0 keeps the proteins whose reference contains the text, with all their rows.
    o.thresholdKind = 0;
    o.referenceText = "ALBU";
    p.Refill();
    expect("reference ALBU", [](const CProteinRecord& protein, const CConsensusRow&) {
        return protein.reference.contains("ALBU");
    });
    o.thresholdKind = 5;
    o.singleThreshold = 70;
    p.Refill();
    expect("percent ions 70", [](const CProteinRecord&, const CConsensusRow& r) {
        // The percentage uses integer division: 13 of 19 ions gives 68 and fails, while 7 of 10
        // gives 70 and passes.
        return r.ionsTotal > 0 && r.ionsMatched * 100 / r.ionsTotal >= 70;
    });
    // Consensus score: only the proteins reaching it, with all their rows.
    o.thresholdKind = 6;
    o.singleThreshold = 100;
    p.Refill();
    // The predicate looks only at the protein, so a protein reaching the score keeps every row.
    expect("consensus 100", [&](const CProteinRecord& protein, const CConsensusRow&) {
        return ByHand(protein.reference).Score() >= 100;
    });
    EXPECT_GT(p.Table().size(), 0u);

    // Selected files and the chromatographic range are not this table's: nothing is kept.
    for (int mode : {4, 5}) {
        // Modes 4 and 5 leave the table empty: no entries, and a blank first data cell.
        o.filterMode = mode;
        p.Refill();
        EXPECT_EQ(p.Multi()->RowEntryCount(), 0) << mode;
        EXPECT_TRUE(p.Grid().GetValueRowCol(2, 1).isEmpty()) << mode;
    }
    // First N proteins.
    o.filterMode = 1;
    // Limits the table to the first two proteins.
    o.consensusRowLimit = 2;
    p.Refill();
    EXPECT_EQ(p.Table().size(), 2u);
}

TEST(MultiConsensusViewTest, HitsSortedByAnotherKeyStillShowTheirOwnFiles) {
    MultiProgram p;
    ASSERT_TRUE(p.Open());
    p.frame->show();
    // The sheet is modal, so the frame must be exposed before OnDisplayOptions blocks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    // The sheet sorts the hit records by XCorr and the rows by it too.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(dynamic_cast<CConsensusFilterPage*>(sheet->FilterPage()) != nullptr);
        sheet->SortPage()->Group()->button(kSortCorrelation)->click();
        zartest::KeepPicture(*sheet, QStringLiteral("multi-sheet"));
        sheet->OkButton()->click();
    });
    p.Multi()->OnDisplayOptions();
    EXPECT_EQ(p.doc->MultiConsensusOptions().sortKey, kSortCorrelation);
    EXPECT_EQ(p.MultiSet().GetSortKey(), kSortCorrelation);
    // A nonzero record index for hit 0 shows that the hit records themselves were reordered.
    ASSERT_NE(p.MultiSet().GetHit(0)->recordIndex, 0);

    CMassmapGrid& grid = p.Grid();
    const int rows = p.Multi()->RowEntryCount();
    for (int r = 2; r < 2 + rows; ++r) {
        ConsensusRowEntry entry;
        ASSERT_TRUE(p.Multi()->GetRowInfo(r, entry));
        if (entry.kind != ConsensusRowEntry::kMatchRow) continue;
        const SearchHitRecord* hit = p.MultiSet().FindHit(entry.hit);
        ASSERT_NE(hit, nullptr);
        const QString cell = grid.GetValueRowCol(r, 1);
        // The text after ", " is the scan number.
        const int scan = cell.section(", ", 1).toInt();
        // The file information holds the scan zero-padded to four digits between dots, so scan 102
        // must appear as ".0102.".
        EXPECT_TRUE(hit->fileInformation.contains(QString(".%1.").arg(scan, 4, 10, QChar('0'))))
            << r << ": " << cell.toStdString() << " / " << hit->fileInformation.toStdString();
        if (r < 40) {
            // XCorr descends within a protein.
            ConsensusRowEntry next;
            // Only pairs of match rows are compared, so the drop at a protein boundary is not
            // checked.
            if (p.Multi()->GetRowInfo(r + 1, next) && next.kind == ConsensusRowEntry::kMatchRow) {
                EXPECT_GE(grid.GetModel()->GetNumber(r, 5), grid.GetModel()->GetNumber(r + 1, 5))
                    << r;
            }
        }
    }

    // A click on a match's m/z opens the ranked hits of that spectrum of that search.
    const int row = 4;
    ConsensusRowEntry entry;
    ASSERT_TRUE(p.Multi()->GetRowInfo(row, entry));
    ASSERT_EQ(entry.kind, ConsensusRowEntry::kMatchRow);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(row - 1, 1)).center());
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->StoredResult().kind, ResultKind::MultiConsensus);
    EXPECT_EQ(window->StoredResult().hit, entry.hit);
    // Row 1, column 2 of the ranked-hits grid holds the clicked hit's peptide.
    EXPECT_EQ(window->ShowOut()->Grid()->GetValueRowCol(1, 2),
              p.MultiSet().FindHit(entry.hit)->peptide);
}

TEST(MultiConsensusViewTest, TitleClicksChooseTheKeyOfEitherLayout) {
    // The same title cell maps to a different key in each layout. For example, row 1, column 7
    // gives 7 in the full layout and 10 with the score alone; -1 means the title does not sort.
    struct Case {
        int row, col;
        int full, scoreOnly;
    } cases[] = {
        {1, 1, 0, 0}, {1, 2, 1, 1},  {1, 3, -1, -1}, {1, 4, 2, 2},   {1, 5, 5, 5},
        {1, 6, 6, 9}, {1, 7, 7, 10}, {1, 8, 8, -1},  {1, 9, 9, -1},  {1, 10, 10, 10},
        {0, 1, 4, 4}, {0, 3, 4, 4},  {0, 4, -1, -1}, {0, 5, -1, -1}, {0, 6, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiConsensusTitleToSortKey(c.row, c.col, false), c.full)
            << c.row << "," << c.col;
        EXPECT_EQ(MultiConsensusTitleToSortKey(c.row, c.col, true), c.scoreOnly)
            << c.row << "," << c.col;
    }
    MultiProgram p;
    ASSERT_TRUE(p.Open());
    // Row 1, column 7 is the Sp title in the full layout.
    p.Multi()->SortByColumn(1, 7);
    EXPECT_EQ(p.doc->MultiConsensusOptions().sortKey, kSortPreliminaryScore);
    // Sp descends within the first protein.
    const auto first = p.Table()[0];
    // The first protein is at row 2 and its matches at rows 3 onward; each is compared with the
    // row after it.
    for (int r = 3; r < 2 + static_cast<int>(first.hits.size()); ++r)
        EXPECT_GE(p.Grid().GetModel()->GetNumber(r, 7), p.Grid().GetModel()->GetNumber(r + 1, 7))
            << r;
    p.Multi()->SortByColumn(1, 3);  // Charge: no sort
    // A title that does not sort leaves the previous key in place.
    EXPECT_EQ(p.doc->MultiConsensusOptions().sortKey, kSortPreliminaryScore);
}

// A search that removes the files of a folder the table combines closes the table and lets its
// hits go, whichever kind of search it was; a search into another folder leaves it.
TEST(MultiConsensusViewTest, ASearchIntoOneOfItsFoldersClosesTheTable) {
    const QString first = rvtest::Demo().folder + "/results";
    const QString other = rvtest::Demo().folder + "/elsewhere";
    // The folder with a trailing slash still counts as the table's folder, and every result kind
    // closes it.
    const struct Case {
        ResultKind search;
        QString folder;
        bool closes;
    } cases[] = {
        {ResultKind::Sorvex, other, false},
        {ResultKind::Sorvex, first + "/", true},
        {ResultKind::Massmap, first, true},
        {ResultKind::MultiConsensus, first, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " " + std::to_string(ToInt(c.search)));
        // A fresh program for each case, so an earlier close cannot affect the next one.
        MultiProgram p;
        ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
        ASSERT_NE(p.Multi(), nullptr);
        const int hits = p.MultiSet().GetHitCount();
        ASSERT_GT(hits, 0);
        p.frame->ResultsRemoved(c.search, c.folder);
        EXPECT_EQ(p.Multi() == nullptr, c.closes);
        EXPECT_EQ(p.frame->CurrentViewType() == ViewType::MultiConsensus, !c.closes);
        // Closing releases the hits, so the set then counts none.
        EXPECT_EQ(p.MultiSet().GetHitCount(), c.closes ? 0 : hits);
    }
}

TEST(MultiConsensusViewTest, ExportAndContextMenuNeedLoadedResults) {
    Program p;
    // Opens the view with no results loaded.
    ASSERT_TRUE(p.frame->OnChooseView(ViewType::MultiConsensus, false));
    CMultiConsensusView* view = p.Multi();
    ASSERT_NE(view, nullptr);
    // Nothing loaded: the options open nothing, the table stays empty.
    EXPECT_FALSE(RunMultiConsensusOptionsSheet(view));
    EXPECT_FALSE(RunMassmapOptionsSheet(view));
    EXPECT_EQ(view->RowEntryCount(), 0);
    EXPECT_EQ(view->Grid()->GetValueRowCol(1, 1), "File, Scan(s)");
    // Even an empty table keeps its titles and 50 grid rows.
    EXPECT_EQ(view->Grid()->GetRowCount(), 50);
}

}  // namespace

// The combined table of folders, one of which stopped at a bad file, says which file.
TEST(MultiConsensusViewTest, ASetWhoseLoadStoppedSaysSoAndWhere) {
    Program p;
    const QString whole = p.dir.path() + "/whole";
    const QString cut = p.dir.path() + "/cut";
    // Two copies of the same folder; only one is spoiled.
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), whole));
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), cut));
    // Overwriting one result file with text that is not a result stops the load of that folder at
    // this file.
    QFile garbage(cut + "/run.0102.0103.3.out");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a result\n");
    garbage.close();
    // The spoiled folder loads first, so the note must name it.
    ASSERT_TRUE(p.LoadMultiple({cut, whole}));
    EXPECT_EQ(p.MultiSet().GetHitCount(), 9);
    EXPECT_TRUE(rvtest::IncompleteNote(p.Multi()).startsWith(
        "Incomplete set: the load stopped at " + cut + "/run.0102.0103.3.out"))
        << rvtest::IncompleteNote(p.Multi()).toStdString();
    // Loading only the whole folder replaces the set, and the note goes with it.
    ASSERT_TRUE(p.LoadMultiple({whole}));
    EXPECT_EQ(rvtest::IncompleteNote(p.Multi()), QString());
}

namespace {

// Folders of the demo's run combined while another run is open: their hits are not given that
// run's times, and the line above the table names the run they are of.
TEST(MultiConsensusViewTest, HitsOfAnotherRunThanTheOpenOneShowTheirScans) {
    MultiProgram p;
    QString error;
    const QString run = p.dir.path() + QStringLiteral("/other.mzML");
    ASSERT_TRUE(rvtest::WriteShortRun(run, 50, error)) << error.toStdString();
    // Opens a run other than the demo's before its result folders are loaded.
    ASSERT_TRUE(p.doc->OnOpenDocument(run));
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    // Asks for times, which these hits must not take from the open run.
    p.doc->MultiConsensusOptions().showTimes = 1;
    p.Refill();
    CMassmapGrid& grid = p.Grid();
    int matches = 0;
    for (int r = CProteinTableView::kFirstDataRow; r <= grid.GetRowCount(); ++r) {
        ConsensusRowEntry entry;
        if (!p.Multi()->GetRowInfo(r, entry) || entry.kind != ConsensusRowEntry::kMatchRow)
            continue;
        const QString cell = grid.GetValueRowCol(r, 1);
        ASSERT_TRUE(cell.startsWith("demo, ")) << cell.toStdString();
        // A time would carry a decimal point; a scan number does not.
        EXPECT_FALSE(cell.contains('.'))
            << "a scan, not a time of the open run: " << cell.toStdString();
        ++matches;
    }
    EXPECT_GT(matches, 0);
    // The note above the table names the run the results are of.
    const auto* note = p.Multi()->findChild<QLabel*>(QStringLiteral("RunNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().startsWith("These results are of run demo, not of the open run other"))
        << note->text().toStdString();
}

}  // namespace
