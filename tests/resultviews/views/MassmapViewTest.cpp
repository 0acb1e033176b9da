/*
 * Tests the peptide-mapping layout of the results: a seven-column grid with two title rows, each
 * protein row followed by its match rows, built from the demo's peptide-mapping folder or from
 * hand-written output files. MassmapProgram opens the demo run and loads that folder, and each
 * test then changes the document's MassmapOptions and calls Refill so that the grid is rebuilt
 * before its cells are read. The expected values are recomputed by hand from the set's protein
 * records: scores through Points, filter results through row predicates. They are compared with
 * the grid cells, the export lines, the printed page texts, the sort keys and the windows that a
 * click opens.
 */
#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/Numbers.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/gui/FolderPicker.h"
#include "resultviews/ConsensusFilter.h"
#include "resultviews/ProteinTableFilter.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/ShowOutView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

using namespace zar;
using rvtest::Program;

namespace {

// An empty demo folder would give a bare "/peptide-mapping" path, and Open returns false before it
// uses the path in that case.
QString MappingFolder() {
    return rvtest::Demo().folder + "/peptide-mapping";
}

// The peptide-mapping layout over the demo's peptide-mapping folder, its run open.
struct MassmapProgram : Program {
    // Opens the demo mzML before the folder is loaded, so that scans can be turned into retention
    // times; any failed step returns false, and the tests print the demo's failure text.
    bool Open() {
        if (rvtest::Demo().folder.isEmpty()) return false;
        if (!doc->OnOpenDocument(rvtest::Demo().folder + "/demo.mzML")) return false;
        return LoadMassmap(MappingFolder());
    }
    CMassmapGrid& Grid() const { return *Massmap()->Grid(); }
    // Sends kHintMassmapLayout to every view, which rebuilds the grid from the current options;
    // tests call it after each option change and before reading cells.
    void Refill() { doc->UpdateAllViews(nullptr, kHintMassmapLayout); }
    // The protein rows in the order shown, each with the hit numbers of its matches.
    std::vector<rvtest::ShownProtein> Table() const { return rvtest::ShownTable(*Massmap()); }
};

// The score by hand: a row of rank r is worth 2·(6 − r) points, and keptOnly counts only the rows
// that the filter kept; for example, one row of each of ranks 1 to 5 gives 30.
int Points(const CProteinRecord& protein, bool keptOnly) {
    int points = 0;
    for (int r = 1; r <= kConsensusRanks; ++r) {
        const auto& group = protein.rowsByRank[static_cast<size_t>(r - 1)];
        const int n = keptOnly ? protein.keptRows(r) : static_cast<int>(group.size());
        points += 2 * (6 - r) * n;
    }
    return points;
}

TEST(MassmapViewTest, LoadShowsTheLayoutWithProteinAndMatchRows) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::Massmap);
    ASSERT_NE(p.Massmap(), nullptr);
    CMassmapGrid& grid = p.Grid();
    // Columns 1 to 7 hold the data, and column 0 holds the row labels: "#1" for the first protein,
    // hit numbers for matches.
    EXPECT_EQ(grid.GetColCount(), 7);
    // Two title rows: the protein titles above, the match titles below.
    const QStringList proteinTitles = {"Reference", "", "", "Entries", "Score", "Hits", ""};
    const QStringList matchTitles = {"Scan(s)", "m/z",  "Charge", "Sequence",
                                     "Score",   "Ions", "Count"};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(grid.GetValueRowCol(0, c), proteinTitles[c - 1]) << c;
        EXPECT_EQ(grid.GetValueRowCol(1, c), matchTitles[c - 1]) << c;
    }
    // Column 2 of the protein titles lies under a merged cell, and column 7's covering cell starts
    // at column 6, so "Hits" spans two columns.
    ASSERT_NE(grid.GetModel()->CoveredCellAt(0, 2), nullptr);
    EXPECT_EQ(grid.GetModel()->CoveredCellAt(0, 7)->left, 6);

    // Every protein with rows is listed, highest score first, with every match below it.
    const CMassmapResults& set = p.MassmapSet();
    const std::vector<rvtest::ShownProtein> table = p.Table();
    int proteinsWithRows = 0, rows = 0;
    // Hand counts: the proteins that have rows, and one row entry per protein plus one per match.
    for (const auto& protein : set.GetProteins()) {
        proteinsWithRows += protein->rowCount() > 0 ? 1 : 0;
        rows += 1 + protein->rowCount();
    }
    ASSERT_EQ(static_cast<int>(table.size()), proteinsWithRows);
    EXPECT_EQ(p.Massmap()->RowEntryCount(), rows);
    // A fill sets summaryRowLimit to the number of row entries it produced.
    EXPECT_EQ(p.doc->MassmapOptions().summaryRowLimit, rows);
    EXPECT_GE(grid.GetRowCount(), rows + 1);

    // The first protein row, by hand: 10, 8, 6, 4, 2 points per row of rank 1 to 5.
    const CProteinRecord& first = *set.GetProteins()[static_cast<size_t>(table[0].protein)];
    // Grid row 2 is the first data row, under the two title rows.
    EXPECT_EQ(grid.GetValueRowCol(2, 0), "#1");
    EXPECT_EQ(grid.GetValueRowCol(2, 1), first.reference);
    EXPECT_DOUBLE_EQ(grid.GetModel()->GetNumber(2, 5), Points(first, false));
    // The score shows with one decimal; a score of 30 shows as "30.0".
    EXPECT_EQ(grid.GetDisplayTextRowCol(2, 5), QString::number(Points(first, false)) + ".0");
    EXPECT_EQ(grid.GetValueRowCol(2, 6), ConsensusHitsText(first));
    EXPECT_EQ(grid.GetValueRowCol(2, 4), ConsensusEntriesText(first));
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_GE(set.GetProteins()[static_cast<size_t>(table[i - 1].protein)]->score,
                  set.GetProteins()[static_cast<size_t>(table[i].protein)]->score);
    // Protein rows are bold on light grey (235, 235, 235), and match rows plain on white.
    const CGXStyle proteinStyle = grid.GetStyleRowCol(2, 4);
    EXPECT_TRUE(proteinStyle.bold.value_or(false));
    EXPECT_EQ(proteinStyle.interior.value_or(QColor()), QColor(235, 235, 235));
    EXPECT_FALSE(grid.GetStyleRowCol(3, 4).bold.value_or(false));
    EXPECT_EQ(grid.GetStyleRowCol(3, 4).interior.value_or(QColor()), QColor(255, 255, 255));

    // Its first match: rank 1 first under sort key 0, the hit's own cells.
    const CConsensusRow& match = first.rowsByRank[0][0];
    EXPECT_EQ(grid.GetValueRowCol(3, 0), QString::number(match.hitNumber.value()));
    EXPECT_EQ(grid.GetValueRowCol(3, 1), QString::number(match.firstScan));
    // m/z shows with three decimals.
    EXPECT_EQ(grid.GetDisplayTextRowCol(3, 2), QString::asprintf("%.3f", match.hitMass));
    EXPECT_EQ(grid.GetValueRowCol(3, 3), QString::number(match.charge));
    EXPECT_EQ(grid.GetValueRowCol(3, 4), match.peptide);
    // Ions show as matched/total, for example 10/14.
    EXPECT_EQ(grid.GetValueRowCol(3, 6),
              QString("%1/%2").arg(match.ionsMatched).arg(match.ionsTotal));
    EXPECT_TRUE(grid.GetValueRowCol(3, 7).isEmpty());
    ConsensusRowEntry entry;
    // GetRowInfo maps a grid row to what it names: row 3 is a match row that carries its hit
    // number, while title rows and rows past the table give false.
    ASSERT_TRUE(p.Massmap()->GetRowInfo(3, entry));
    EXPECT_EQ(entry.kind, ConsensusRowEntry::kMatchRow);
    EXPECT_EQ(entry.hit, match.hitNumber);
    EXPECT_FALSE(p.Massmap()->GetRowInfo(1, entry)) << "a title row names nothing";
    EXPECT_FALSE(p.Massmap()->GetRowInfo(rows + 2, entry)) << "nor a row past the table";
    // A failing GetRowInfo also clears the entry's hit, although an earlier call had filled it.
    EXPECT_FALSE(entry.hit.isValid());

    // Times in place of scans.
    p.doc->MassmapOptions().showTimes = 1;
    p.Refill();
    // Column 1's title changes, and each cell shows the retention time of the first scan with two
    // decimals.
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "Time(s)");
    EXPECT_EQ(grid.GetDisplayTextRowCol(3, 1),
              QString::asprintf("%.2f", p.doc->ScanToRetentionTime(match.firstScan)));
    p.frame->show();
    zartest::FlushPostedEvents();
    zartest::KeepPicture(*p.frame, QStringLiteral("massmap-layout"));
}

// The table's export holds what the table holds: a match's single scan, or its time, as a
// number, every number whole, shown with the decimals the screen shows.
TEST(MassmapViewTest, TheExportHoldsWhatTheTableShows) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    const std::vector<rvtest::ShownProtein> table = p.Table();
    ASSERT_FALSE(table.empty());
    CConsensusRow& match =
        p.MassmapSet().GetProteins()[static_cast<size_t>(table[0].protein)]->rowsByRank[0][0];
    // A single number stands in the scan cell only when the first and last scans agree.
    ASSERT_EQ(match.firstScan, match.lastScan);
    // A mass with more digits than the screen's three decimals; exported with 13 significant
    // digits, 160975.26732445005 rounds to 160975.2673245.
    match.hitMass = 160975.26732445005;
    // Each case gives showTimes, the expected exported text of column 1, and its expected
    // decimals: -1 for a scan number, 2 for a time, as on the screen.
    const struct Case {
        int showTimes;
        QString scanCell;
        int scanDecimals;
    } cases[] = {
        {0, QString::number(match.firstScan), -1},
        {1, QCFormat("%.13g", p.doc->ScanToRetentionTime(match.firstScan)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showTimes);
        p.doc->MassmapOptions().showTimes = c.showTimes;
        p.Refill();
        ConsensusRowEntry entry;
        ASSERT_TRUE(p.Massmap()->GetRowInfo(3, entry));
        ASSERT_EQ(entry.hit, match.hitNumber);
        // The export reads a snapshot of the model, and its lines are indexed like grid rows
        // without the label column, so lines[3][0] is grid row 3, column 1.
        const std::shared_ptr<const CGXGridSnapshot> cells = p.Grid().GetModel()->TakeSnapshot();
        const std::vector<QStringList> lines = GridExportLines(*cells);
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[3][0], c.scanCell);
        EXPECT_EQ(lines[3][1], "160975.2673245");
        // The scans or time cell at row 3, column 1 must export as a number, and the m/z at column
        // 2 keeps its three decimals.
        const ExcelCellFormat scan = GridExportCellFormat(*cells, 3, 1, 2);
        EXPECT_EQ(scan.kind, ExcelCellFormat::Kind::Number);
        EXPECT_EQ(scan.decimals, c.scanDecimals);
        EXPECT_EQ(GridExportCellFormat(*cells, 3, 2, 2).decimals, 3);
    }
}

TEST(MassmapViewTest, ThePrintedTableKeepsItsMergesAndItsTitlesOnEveryPage) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    CMassmapGrid& grid = p.Grid();
    // A short page, so that the table takes several.
    zartest::TextRecordingPage page(697, 400);
    int pages = 0;
    {
        QPainter painter(&page);
        // PaintPages calls the lambda between pages, so TextRecordingPage tags each drawn text
        // with its page; it returns the page count. A 697 × 400 page at 96 dpi is short enough
        // that the demo table needs several pages.
        pages =
            grid.PaintPages(painter, QRectF(0, 0, 697, 400), 96.0, [&page] { page.NextPage(); });
    }
    // At least three pages, so that the titles are checked on pages beyond the first.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(page.Pages(), pages);
    // Both title rows head every page.
    for (int k = 0; k < pages; ++k)
        for (const char* title : {"Reference", "Entries", "Hits", "Scan(s)", "Sequence", "Count"}) {
            const bool there =
                std::any_of(page.Texts().begin(), page.Texts().end(),
                            [&](const auto& t) { return t.page == k && t.text == title; });
            EXPECT_TRUE(there) << title << " on page " << k + 1;
        }
    // Every protein row with its reference and its hit counts whole in their merged cells, and
    // every match: the table ends at its last row.
    const int last = CProteinTableView::kFirstDataRow + p.Massmap()->RowEntryCount() - 1;
    QString printed;
    for (const auto& t : page.Texts()) printed += t.text;
    // Each protein row's reference (column 1) and hit counts (column 6) are merged cells; the
    // printed texts joined together must contain each of them whole.
    for (int r = CProteinTableView::kFirstDataRow; r <= last; ++r) {
        ConsensusRowEntry entry;
        ASSERT_TRUE(p.Massmap()->GetRowInfo(r, entry));
        if (entry.kind != ConsensusRowEntry::kProteinRow) continue;
        for (int c : {1, 6}) {
            const QString text = grid.GetValueRowCol(r, c);
            // A long reference wraps in its column: its lines follow each other.
            EXPECT_TRUE(printed.contains(text)) << "row " << r << ": " << text.toStdString();
        }
    }
    // The last row's peptide is drawn on the last page, so the table was not cut short.
    const QString lastPeptide = grid.GetValueRowCol(last, 4);
    EXPECT_TRUE(std::any_of(page.Texts().begin(), page.Texts().end(), [&](const auto& t) {
        return t.page == pages - 1 && t.text == lastPeptide;
    })) << "the last page ends the table";
}

TEST(MassmapViewTest, TitleClicksSortTheMatchesOfEveryProtein) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open());
    const std::vector<rvtest::ShownProtein> before = p.Table();
    // Each case gives the title row (1 for match titles, 0 for protein titles), the column, and
    // the sort key that the click must set.
    struct Case {
        int row, col, key;
    } cases[] = {{1, 2, kSortHitMass},        {1, 5, kSortPreliminaryScore}, {1, 6, kSortIonsRatio},
                 {0, 2, kSortReference},      {1, 4, kSortPeptide},  // its rows sort as by scans
                 {1, 1, kSortFileInformation}};
    for (const Case& c : cases) {
        p.Massmap()->SortByColumn(c.row, c.col);
        EXPECT_EQ(p.doc->MassmapOptions().sortKey, c.key) << c.row << "," << c.col;
    }
    // Titles that do not sort: Charge, Count, and the protein titles but Reference.
    for (auto [row, col] : {std::pair{1, 3}, {1, 7}, {0, 4}, {0, 5}, {0, 6}}) {
        // Clicks on titles that do not sort leave the key of the last sorting case,
        // kSortFileInformation.
        p.Massmap()->SortByColumn(row, col);
        EXPECT_EQ(p.doc->MassmapOptions().sortKey, kSortFileInformation) << row << "," << col;
    }

    // A real click on the m/z title of the match row.
    CMassmapGrid& grid = p.Grid();
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    // Model index (0, 1) is grid row 1, column 2: the m/z title of the match titles.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(0, 1)).center());
    EXPECT_EQ(p.doc->MassmapOptions().sortKey, kSortHitMass);
    const std::vector<rvtest::ShownProtein> after = p.Table();
    ASSERT_EQ(after.size(), before.size());
    // Sorting reorders only the matches within each protein; the protein order stays, and each
    // protein's hits compare equal once both lists are sorted.
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].protein, before[i].protein) << "the protein order stays";
        std::vector<HitNumber> a = after[i].hits, b = before[i].hits;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
    // Masses ascend within each protein.
    int r = 2;
    // r starts at the first protein row: each ++r before the inner loop steps onto that protein's
    // first match, and the final ++r moves past its last match onto the next protein row.
    for (const auto& shown : after) {
        ++r;
        for (size_t k = 1; k < shown.hits.size(); ++k, ++r)
            EXPECT_LE(grid.GetModel()->GetNumber(r, 2), grid.GetModel()->GetNumber(r + 1, 2)) << r;
        if (!shown.hits.empty()) ++r;
    }
    // The header's "Reference" (protein titles) sorts too.
    QHeaderView* header = grid.horizontalHeader();
    // The click lands 10 pixels into section 0 of the horizontal header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(p.doc->MassmapOptions().sortKey, kSortReference);
}

TEST(MassmapViewTest, ClicksAfterSortsOpenTheClickedHit) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open());
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    CMassmapGrid& grid = p.Grid();
    // Sorted rows, and hit records in another order than their hit numbers.
    p.Massmap()->SortByColumn(1, 5);
    // The table is sorted by score and the hit records by mass, so that row order, record order
    // and hit numbers all differ; the assertion checks that record 0 moved.
    p.MassmapSet().SortHits(kSortHitMass);
    ASSERT_NE(p.MassmapSet().GetHit(0)->recordIndex, 0);
    p.Refill();
    // Any of rows 3, 5 and 8 that turns out to be a protein row is skipped.
    for (int row : {3, 5, 8}) {
        ConsensusRowEntry entry;
        ASSERT_TRUE(p.Massmap()->GetRowInfo(row, entry));
        if (entry.kind != ConsensusRowEntry::kMatchRow) continue;
        const QString scans = grid.GetValueRowCol(row, 1);
        const QString peptide = grid.GetValueRowCol(row, 4);
        // Scrolling comes first so the row is visible; model row is grid row minus 1.
        grid.scrollTo(grid.GetModel()->index(row - 1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.GetModel()->index(row - 1, 1)).center());
        CResultsWindow* window = GetResultsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->StoredResult().kind, ResultKind::Massmap);
        EXPECT_EQ(window->StoredResult().viewType, ResultsViewType::ShowOut);
        // The stored hit number must find a hit whose file information holds the row's scan padded
        // to four digits; scan 400, for example, gives ".0400.".
        const SearchHitRecord* hit = p.MassmapSet().FindHit(window->StoredResult().hit);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(
            hit->fileInformation.contains(QString(".%1.").arg(scans.toInt(), 4, 10, QChar('0'))))
            << hit->fileInformation.toStdString() << " row " << row << " shows "
            << scans.toStdString();
        // The ranked hits of that spectrum hold the row's peptide.
        bool found = false;
        // The ShowOut grid lists the ranked hits of that spectrum, and one of them, in column 2,
        // must be the row's peptide.
        for (int r = 1; r <= window->ShowOut()->Grid()->GetRowCount(); ++r)
            found = found || window->ShowOut()->Grid()->GetValueRowCol(r, 2) == peptide;
        EXPECT_TRUE(found) << peptide.toStdString();
        // The press told the frame which hit, by its number: the trace marks its time.
        const double time = p.doc->ScanToRetentionTime(scans.toInt());
        // The retention time is set after the click returns, so it is polled until it matches or
        // the work wait ends.
        rvtest::WaitFor([&] { return p.doc->GetMassmapHitRetentionTime() == time; },
                        zartest::kWorkWaitMs);
        EXPECT_DOUBLE_EQ(p.doc->GetMassmapHitRetentionTime(), time);
    }
    // A protein row's reference opens its coverage.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(1, 0)).center());
    // Model index (1, 0) is grid row 2, column 1: the first protein's reference, which stores a
    // coverage result for that entry.
    EXPECT_EQ(GetResultsWindow()->StoredResult().viewType, ResultsViewType::Coverage);
    EXPECT_EQ(GetResultsWindow()->StoredResult().entryIndex, p.Table()[0].protein);
}

TEST(MassmapViewTest, FiltersOverTheDemoFolder) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open());
    CMassmapResults& set = p.MassmapSet();
    ResultsDisplayOptions& o = p.doc->MassmapOptions();
    // Rows by hand for a row test over every protein.
    const auto countRows = [&](const std::function<bool(const CConsensusRow&)>& keep) {
        // A protein counts, with its own row, only if at least one of its rows passes keep: 3 kept
        // rows give 4 entries, none gives 0.
        int rows = 0;
        for (const auto& protein : set.GetProteins()) {
            int kept = 0;
            for (const auto& group : protein->rowsByRank)
                for (const auto& row : group) kept += keep(row) ? 1 : 0;
            rows += kept > 0 ? 1 + kept : 0;
        }
        return rows;
    };
    // Mode 2 is a single threshold, whose kind picks the value compared: 3 the preliminary score
    // Sp, 5 the percent of ions matched, 1 a kind that keeps nothing. Mode 3 is multiple
    // thresholds.
    struct Case {
        const char* what;
        int mode, kind;
        double threshold;
        std::function<bool(const CConsensusRow&)> keep;
    } cases[] = {
        {"none", 0, 3, 0, [](const CConsensusRow&) { return true; }},
        {"Sp at least 40", 2, 3, 40,
         [](const CConsensusRow& r) { return r.preliminaryScore >= 40; }},
        {"percent ions at least 50", 2, 5, 50,
         [](const CConsensusRow& r) {
             // The percent is an integer: 7/14 gives 50 and is kept, 6/14 gives 42 and is not, and
             // a total of 0 is dropped.
             return r.ionsTotal > 0 && r.ionsMatched * 100 / r.ionsTotal >= 50;
         }},
        {"an unknown kind keeps nothing", 2, 1, 0, [](const CConsensusRow&) { return false; }},
        {"multiple thresholds filter nothing here", 3, 3, 0,
         [](const CConsensusRow&) { return true; }},
    };
    for (const Case& c : cases) {
        o.filterMode = c.mode;
        o.thresholdKind = c.kind;
        o.singleThreshold = c.threshold;
        p.Refill();
        const int rows = countRows(c.keep);
        EXPECT_EQ(p.Massmap()->RowEntryCount(), rows) << c.what;
        // An empty result leaves grid row 2 clear and GetRowInfo false there; otherwise
        // summaryRowLimit follows the count.
        if (rows == 0) {
            // An empty table: cells cleared, nothing to open.
            EXPECT_TRUE(p.Grid().GetValueRowCol(2, 1).isEmpty()) << c.what;
            ConsensusRowEntry entry;
            EXPECT_FALSE(p.Massmap()->GetRowInfo(2, entry)) << c.what;
        } else {
            EXPECT_EQ(o.summaryRowLimit, rows) << c.what;
        }
    }

    // First N proteins, each with all its rows; N of 0 or above the count shows all.
    const int proteins = static_cast<int>(set.GetProteins().size());
    // Mode 1 keeps the first N proteins, and 0 or more proteins than the set holds shows them all.
    for (auto [limit, shown] : {std::pair{3, 3}, {0, proteins}, {proteins + 10, proteins}}) {
        o.filterMode = 1;
        o.consensusRowLimit = limit;
        p.Refill();
        EXPECT_EQ(static_cast<int>(p.Table().size()), shown) << limit;
    }

    // Selected dta files: the hits' selection flags.
    o.filterMode = 4;
    // Mode 4 keeps matches whose hit has shown set; here hits with odd record indexes are marked.
    for (int i = 0; i < set.GetHitCount(); ++i)
        set.GetHit(i)->shown = set.GetHit(i)->recordIndex % 2;
    p.Refill();
    for (const auto& shown : p.Table())
        for (HitNumber hit : shown.hits) EXPECT_EQ(hit.recordIndex() % 2, 1) << hit;
    // The entry count must equal the hand count of rows whose hit is shown.
    EXPECT_EQ(p.Massmap()->RowEntryCount(), countRows([&](const CConsensusRow& r) {
                  return set.FindHit(r.hitNumber)->shown == 1;
              }));

    // The chromatographic range: matches whose scans lie inside it.
    for (int i = 0; i < set.GetHitCount(); ++i) set.GetHit(i)->shown = 1;
    // All hits were marked shown again just before, so mode 5 filters by time alone: both the
    // first and the last scan time must lie within 3.0 to 5.0, ends included.
    o.filterMode = 5;
    o.retentionTimeMin = 3.0;
    o.retentionTimeMax = 5.0;
    p.Refill();
    const auto inRange = [&](const CConsensusRow& r) {
        return p.doc->ScanToRetentionTime(r.firstScan) >= 3.0 &&
               p.doc->ScanToRetentionTime(r.lastScan) <= 5.0;
    };
    EXPECT_GT(p.Massmap()->RowEntryCount(), 0);
    EXPECT_EQ(p.Massmap()->RowEntryCount(), countRows(inRange));
}

TEST(MassmapViewTest, ConsensusThresholdJudgesProteinsByAllTheirRows) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open());
    CMassmapResults& set = p.MassmapSet();
    ResultsDisplayOptions& o = p.doc->MassmapOptions();
    // A fill that keeps few rows leaves low protein scores behind.
    o.filterMode = 2;
    o.thresholdKind = 3;
    o.singleThreshold = 80;
    p.Refill();
    // The consensus threshold then still sees each protein's score over all its rows.
    o.thresholdKind = 6;
    // Kind 6 at 30 lists a protein, with all its rows, when its Points over all rows reach 30; a
    // protein with one row of rank 1 and one of rank 2 has 18 and is left out.
    o.singleThreshold = 30;
    p.Refill();
    int listed = 0, rows = 0;
    for (const auto& protein : set.GetProteins()) {
        if (Points(*protein, false) < 30) continue;
        ++listed;
        rows += 1 + protein->rowCount();
    }
    // At least two proteins pass, so the listing is more than a single protein.
    ASSERT_GT(listed, 1);
    EXPECT_EQ(static_cast<int>(p.Table().size()), listed);
    EXPECT_EQ(p.Massmap()->RowEntryCount(), rows);
}

// One spectrum whose five hit lines all name one protein: five match rows under one protein,
// however few hits the set holds.
TEST(MassmapViewTest, FiveRowsOfOneHitAllShow) {
    Program p;
    QTemporaryDir dir;
    QFile file(dir.filePath("run.0400.0400.1.out"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A hand-written output file whose name gives scans 400 to 400, and whose five ranked lines
    // all name PROA_TEST.
    file.write(
        "\n run.0400.0400.1.out\n MassMap v.1 (rev. 1), (C) 2000\n x\n x\n"
        " 12/10/2026, 01:30 PM, 4 sec. on node01\n"
        " (M+H)+ mass = 1045.56 ~ 1.0000 (+1), fragment tol = 0.00, AVG/AVG\n x\n"
        " # amino acids = 300, # proteins = 3, test.fasta\n"
        " ion series nABYabcdVWXYZ: 0 0 1 0.0 0.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0\n"
        " display top 10/5, ion % = 0.0\n (none)\n\n"
        "  #   Id#     (M+H)+    Score   Ions  Reference             Peptide\n"
        " ---  ----  ---------  ------  -----  ---------             -------\n"
        "  1.    0  1045.5640  50.0  10/14  sp|P00001|PROA_TEST      K.PEPTIDEK.R\n"
        "  2.    0  1045.5700  40.0   8/14  sp|P00001|PROA_TEST      R.PEPTLDEQ.K\n"
        "  3.    0  1046.1000  30.0   7/14  sp|P00001|PROA_TEST      K.AAAAWWWWR.-\n"
        "  4.    0  1046.2000  20.0   7/14  sp|P00001|PROA_TEST      K.GGGGGGR.-\n"
        "  5.    0  1046.3000  10.0   6/14  sp|P00001|PROA_TEST      K.HHHHHR.-\n\n");
    file.close();
    // A file whose name gives no scans: its match shows the name the file gives itself.
    QFile odd(dir.filePath("spot7.out"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.write(
        "\n spot7 of plate 2\n MassMap v.1 (rev. 1), (C) 2000\n x\n x\n"
        " 12/10/2026, 01:30 PM, 4 sec. on node01\n"
        " (M+H)+ mass = 999.00 ~ 1.0000 (+1), fragment tol = 0.00, AVG/AVG\n x\n"
        " # amino acids = 300, # proteins = 3, test.fasta\n x\n x\n (none)\n\n"
        " ---  ----  ---------  ------  -----  ---------             -------\n"
        "  1.    0   999.0100   5.0  10/14  sp|P00002|PROB_TEST      K.ZZZZZK.R\n\n");
    odd.close();
    // Two files give two hits: the five lines of the first file are one hit.
    ASSERT_TRUE(p.LoadMassmap(dir.path()));
    ASSERT_EQ(p.MassmapSet().GetHitCount(), 2);
    ASSERT_NE(p.Massmap(), nullptr);
    // 8 entries: PROA's row and its 5 matches at grid rows 2 to 7, then PROB's row and its 1 match
    // at rows 8 and 9.
    EXPECT_EQ(p.Massmap()->RowEntryCount(), 8);
    CMassmapGrid& grid = *p.Massmap()->Grid();
    // The second file's title line, leading space included, stands in column 1.
    EXPECT_EQ(grid.GetValueRowCol(9, 1), " spot7 of plate 2");
    EXPECT_EQ(grid.GetValueRowCol(9, 4), "K.ZZZZZK.R");
    // One row of each rank gives "1 : 1 : 1 : 1 : 1 " and "1 1 1 1 1", and a score of 10+8+6+4+2 =
    // 30, above PROB's 10, so PROA comes first.
    EXPECT_EQ(grid.GetValueRowCol(2, 4), "1 : 1 : 1 : 1 : 1 ");
    EXPECT_EQ(grid.GetValueRowCol(2, 6), "1 1 1 1 1");
    EXPECT_DOUBLE_EQ(grid.GetModel()->GetNumber(2, 5), 30.0);
    // All five matches carry hit number 1, the one spectrum.
    for (int r = 3; r <= 7; ++r) EXPECT_EQ(grid.GetValueRowCol(r, 0), "1") << r;
    EXPECT_EQ(grid.GetValueRowCol(7, 4), "K.HHHHHR.-");
    // No raw file is open: scans show as the row's scans.
    EXPECT_EQ(grid.GetValueRowCol(3, 1), "400");
}

TEST(MassmapViewTest, SearchResultsAreNotPeptideMappingResults) {
    Program p;
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty());
    // The demo's search results are loaded as peptide mapping, and the load must refuse them with
    // one message and no hits.
    ASSERT_TRUE(p.LoadMassmap(rvtest::Demo().folder + "/results"));
    // The message names the first file after the text.
    ASSERT_EQ(p.boxes.texts().size(), 1);
    EXPECT_TRUE(
        p.boxes.texts()[0].startsWith("The output files weren't generated by Peptide Mapping\n"));
    EXPECT_EQ(p.MassmapSet().GetHitCount(), 0);
    // A peptide-mapping view, if one was created, holds no rows.
    if (p.Massmap()) {
        EXPECT_EQ(p.Massmap()->RowEntryCount(), 0);
    }
}

TEST(MassmapViewTest, OptionsSheetFiltersSortsAndKeepsTheTablesOrder) {
    MassmapProgram p;
    ASSERT_TRUE(p.Open());
    // The table is in mass order after a title click: the Sort page shows it.
    p.Massmap()->SortByColumn(1, 2);
    // The earlier click on grid row 1, column 2 (m/z) set kSortHitMass, which the sheet must show.
    int shownKey = -1;
    // A zero-delay timer runs once OnDisplayOptions' modal sheet is up: it reads the sheet, sets
    // the filter and presses OK.
    QTimer::singleShot(0, [&shownKey] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        shownKey = sheet->SortPage()->sortKey;
        EXPECT_EQ(sheet->FilterPage()->ConsensusCountText().left(10), "Proteins: ");
        // Single threshold on Sp at 40.
        sheet->FilterPage()->ModeGroup()->button(2)->click();
        sheet->FilterPage()->KindGroup()->button(3)->click();
        sheet->FilterPage()->SingleThresholdEdit()->setValue(40.0);
        zartest::KeepPicture(*sheet, QStringLiteral("massmap-sheet"));
        sheet->OkButton()->click();
    });
    p.Massmap()->OnDisplayOptions();
    // OK keeps the table's sort key in the options, while the set's own hit order stays
    // kSortFileInformation.
    EXPECT_EQ(shownKey, kSortHitMass);
    const ResultsDisplayOptions& o = p.doc->MassmapOptions();
    EXPECT_EQ(o.filterMode, 2);
    EXPECT_EQ(o.thresholdKind, 3);
    EXPECT_DOUBLE_EQ(o.singleThreshold, 40.0);
    EXPECT_EQ(o.sortKey, kSortHitMass);
    EXPECT_EQ(p.MassmapSet().GetSortKey(), kSortFileInformation);
    // Every match row left shows an Sp of at least 40 in column 5.
    for (int r = 2; r < 2 + p.Massmap()->RowEntryCount(); ++r) {
        ConsensusRowEntry entry;
        ASSERT_TRUE(p.Massmap()->GetRowInfo(r, entry));
        if (entry.kind == ConsensusRowEntry::kMatchRow) {
            EXPECT_GE(p.Grid().GetModel()->GetNumber(r, 5), 40.0) << r;
        }
    }

    // Close changes nothing.
    const ResultsDisplayOptions before = p.doc->MassmapOptions();
    // Mode button 0 is clicked and the sheet is then closed, so the options must compare equal to
    // the copy taken before.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->FilterPage()->ModeGroup()->button(0)->click();
        sheet->CloseButton()->click();
    });
    p.Massmap()->OnDisplayOptions();
    EXPECT_EQ(p.doc->MassmapOptions(), before);
}

TEST(MassmapViewTest, CommandsOfTheMenusAndTheContextMenu) {
    MassmapProgram p;
    ASSERT_TRUE(!rvtest::Demo().folder.isEmpty());
    // Only the run is opened: the frame shows the plot, and Display Options stays disabled until
    // results are loaded.
    ASSERT_TRUE(p.doc->OnOpenDocument(rvtest::Demo().folder + "/demo.mzML"));
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    p.frame->UpdateCommandUI();
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::Plot);
    EXPECT_TRUE(p.frame->Action(ID_VIEW_MASSMAP)->isEnabled());
    EXPECT_TRUE(p.frame->Action(ID_OPEN_MASSMAP_RESULTS)->isEnabled());
    EXPECT_FALSE(p.frame->Action(ID_DISPLAY_OPTIONS)->isEnabled());

    // File > Open Peptide Mapping Results asks for the folder, then loads it.
    QString title;
    // The folder dialog is modal: the timer fills its path and accepts it, and the load then runs
    // until IsLoadingResults turns false.
    QTimer::singleShot(0, [&title] {
        auto* dialog = qobject_cast<CFolderPickerDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->PathEdit()->setText(MappingFolder());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    p.frame->RunCommand(ID_OPEN_MASSMAP_RESULTS);
    ASSERT_TRUE(
        rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(title, "Select Results Directory");
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::Massmap);
    ASSERT_NE(p.Massmap(), nullptr);
    EXPECT_GT(p.Massmap()->RowEntryCount(), 10);
    p.frame->UpdateCommandUI();
    EXPECT_TRUE(p.frame->Action(ID_DISPLAY_OPTIONS)->isEnabled());
    EXPECT_TRUE(p.frame->Action(ID_VIEW_MASSMAP)->isChecked());
    // Display > Options opens the peptide-mapping sheet.
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        opened = dynamic_cast<CMassmapFilterPage*>(sheet->FilterPage()) != nullptr;
        sheet->CloseButton()->click();
    });
    p.frame->RunCommand(ID_DISPLAY_OPTIONS);
    EXPECT_TRUE(opened);

    // The context menu: Display Options and Export > Excel.
    QStringList items;
    // The menu opens from a posted message, so the timer reads the popup after 50 ms: submenu
    // items get a ">" prefix, a separator reads as an empty text, and the menu is then closed.
    QTimer::singleShot(50, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            items << a->text();
            if (a->menu())
                for (QAction* sub : a->menu()->actions()) items << ">" + sub->text();
        }
        menu->close();
    });
    PostMessage(p.Massmap(), WM_CONTEXTMENU, 0, 0);
    rvtest::WaitFor([&] { return !items.isEmpty(); }, zartest::kWorkWaitMs);
    EXPECT_EQ(items, (QStringList{"&Display Options...", "", "&Export", ">&Excel"}));

    // Export writes the table, both title rows and the protein rows included.
    QString written;
    zartest::ShellOpenCapture shell;
    // OnExportExcel returns a status and writes the path of the file it wrote.
    ASSERT_TRUE(p.Massmap()->OnExportExcel(&written).ok());
    EXPECT_TRUE(written.endsWith("PeptideMapping.xlsx")) << written.toStdString();
    EXPECT_TRUE(QFile::exists(written));
    QFile::remove(written);

    // Printing goes to a PDF file through the grid (two proteins keep it short).
    EXPECT_TRUE(p.Massmap()->HasViewCommand(ID_FILE_PRINT));
    // Mode 1 with a limit of 2 keeps the first two proteins, and the layout hint applies it before
    // printing.
    p.doc->MassmapOptions().filterMode = 1;
    p.doc->MassmapOptions().consensusRowLimit = 2;
    p.doc->UpdateAllViews(nullptr, kHintMassmapLayout);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir pdf;
    printer.setOutputFileName(pdf.filePath("table.pdf"));
    // PrintTo must succeed and leave a PDF file larger than 1000 bytes.
    EXPECT_TRUE(p.Massmap()->PrintTo(printer));
    EXPECT_GT(QFileInfo(pdf.filePath("table.pdf")).size(), 1000);
}

}  // namespace
