// Printed texts right at the width of their cells: the plan of a row and its drawing measure a
// text with one measure, so every text prints whole, on the lines its row was planned with,
// whatever the sums of the columns' widths make of the last bits.
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

using namespace zar;

namespace {

// The longest peptide of a real search's summary of a serum albumin digest, and the protein's
// residues around it.
const QString kBoundaryLongestPeptide = QStringLiteral("K.CCAADDKEACFAVEGPKLVVSTQTALA.-");
const QString kBoundaryResidues = QStringLiteral(
    "KHKPKATEEQLKTVMENFVAFVDKCCAADDKEACFAVEGPKLVVSTQTALAEKSLHTLFGDELCKVASLRETYGDMADCCEKQEP"
    "ERNECFLSHKDDSPDLPKLKPDPNTLCDEFKADEKKFWGKYLYEIARRHPYFYAPELLYYANKYNGVFQECCQAEDKGACLLPK");
// Above and below the lines of a row, together (the printout's row padding).
constexpr double kBoundaryRowPadding = 6.0;

// A peptide as the summary writes it: its residues between the residues before and after.
QString BoundaryPeptide(int from, int length) {
    return kBoundaryResidues.mid(from - 1, 1) + QLatin1Char('.') +
           kBoundaryResidues.mid(from, length) + QLatin1Char('.') +
           kBoundaryResidues.mid(from + length, 1);
}

QString WithoutBlanks(QString text) {
    text.remove(QLatin1Char(' '));
    return text;
}

// Prints the grid on a recording page of that size at 96 dots per inch and checks every row of
// its plan against the printout: the texts of the row, each whole, and each of their lines
// within the lines the plan gave the row. The row labels ("R<n>", column 1) find the rows.
void ExpectEveryRowWholeAsPlanned(const CGXGridWnd& grid, double width, double height) {
    SCOPED_TRACE(testing::Message() << "page " << width << " x " << height);
    const GridPrintPlan plan = PlanGridPrint(TakePrintSource(grid), width, height);
    ASSERT_FALSE(plan.pages.empty());
    ASSERT_FALSE(plan.rowHeights.empty());
    // A printable area of any size, as a printer's resolution makes it.
    zartest::TextRecordingPage page(static_cast<int>(std::ceil(width)),
                                    static_cast<int>(std::ceil(height)));
    {
        QPainter painter(&page);
        ASSERT_EQ(grid.PaintPages(painter, QRectF(0, 0, width, height), 96.0,
                                  [&page] { page.NextPage(); }),
                  static_cast<int>(plan.pages.size()));
    }
    // A line is as tall as the table's font at the printed size (before the zoom), regular or
    // bold, whichever is taller, in whole grid units.
    QFont font = grid.font();
    font.setPixelSize(static_cast<int>(std::lround(plan.fontPoints * 96.0 / 72.0)));
    font.setHintingPreference(QFont::PreferNoHinting);
    QFont bold = font;
    bold.setBold(true);
    const double line =
        std::ceil(std::max(QFontMetricsF(font).height(), QFontMetricsF(bold).height()));
    const double zoom = plan.layouts.front().zoom;
    std::map<int, std::vector<const zartest::TextRecordingPage::Text*>> byRow;
    std::map<QString, int> rowOfLabel;
    for (int r = 1; r <= plan.lastRow; ++r) rowOfLabel[grid.GetValueRowCol(r, 1)] = r;
    // A page starts with its bands and the titles, then its rows.
    int row = 0;
    int onPage = 0;
    for (const zartest::TextRecordingPage::Text& t : page.Texts()) {
        if (t.page != onPage) row = 0;
        onPage = t.page;
        if (const auto it = rowOfLabel.find(t.text); it != rowOfLabel.end()) row = it->second;
        if (row > 0) byRow[row].push_back(&t);
    }
    for (int r = 1; r <= plan.lastRow; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        const auto found = byRow.find(r);
        ASSERT_NE(found, byRow.end());
        const auto& items = found->second;
        QString printed;
        for (const auto* t : items) printed += t->text;
        QString shown;
        for (int c = 1; c <= grid.GetColCount(); ++c) shown += grid.GetDisplayTextRowCol(r, c);
        EXPECT_EQ(WithoutBlanks(printed), WithoutBlanks(shown)) << "every text whole";
        const double lines =
            std::round((plan.rowHeights[static_cast<std::size_t>(r)] - kBoundaryRowPadding) / line);
        const auto* label = items.front();
        for (const auto* t : items) {
            EXPECT_EQ(t->page, label->page) << t->text.toStdString();
            EXPECT_LT((t->at.y() - label->at.y()) / (line * zoom), lines - 0.5)
                << t->text.toStdString() << ": a line below the " << lines << " of its row";
        }
    }
}

// A table of a label, a number and a text: the text the longest of its column, so that the
// column is just as wide as that text needs on one line.
void FillBoundaryTable(CGXGridWnd& grid, const QString& text, double number, int decimals) {
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetValueRange(0, 1, QStringLiteral("Scan"));
    grid.SetValueRange(0, 2, QStringLiteral("m/z"));
    grid.SetValueRange(0, 3, QStringLiteral("Peptide"));
    grid.SetValueRange(1, 1, QStringLiteral("R1"));
    grid.SetValueRange(1, 2, number);
    grid.SetValueRange(1, 3, text);
    grid.SetValueRange(2, 1, QStringLiteral("R2"));
    grid.SetValueRange(2, 2, number / 3);
    grid.SetValueRange(2, 3, text.left(3));
    grid.SetStyleRange(CGXRange::cols(2, 2),
                       CGXStyle().setFormat(GridNumberFormat::Fixed, decimals));
    for (int c = 1; c <= 3; ++c) grid.SetColWidth(c, 10);
}

}  // namespace

// A text as wide as its column (the column takes the width of its longest text) prints on the
// one line its row was planned with, whatever stands left of it: peptides of every length, the
// hold-out's longest among them, after numbers of many widths.
TEST(GridPrintBoundary, ATextAsWideAsItsColumnPrintsWholeOnOneLine) {
    std::vector<QString> texts{kBoundaryLongestPeptide};
    for (int length = 1; length <= 40; ++length)
        texts.push_back(BoundaryPeptide(7 + length, length));
    int printed = 0;
    for (const QString& text : texts) {
        for (int variant = 0; variant < 8; ++variant) {
            SCOPED_TRACE(text.toStdString());
            CGXGridWnd grid;
            FillBoundaryTable(grid, text, 97.3 + 131.77 * variant * variant, variant % 5);
            const GridPrintPlan plan = PlanGridPrint(TakePrintSource(grid), 2000, 1000);
            ASSERT_EQ(plan.layouts.size(), 1u);
            EXPECT_FALSE(plan.layouts.front().wraps);
            ASSERT_EQ(plan.rowHeights.size(), 3u);
            EXPECT_EQ(plan.rowHeights[1], plan.rowHeights[0]) << "one line";
            ExpectEveryRowWholeAsPlanned(grid, 2000, 1000);
            ++printed;
        }
    }
    EXPECT_EQ(printed, 41 * 8);
}

// A summary too wide for its page shares the page's width out among its columns, the peptides'
// at the width of one of its peptides: at every page width of a range, each row prints every
// text whole on the lines its row was planned with, the peptide at the column's width on one line
// in a row of one line (the longest peptide among them, which wraps where its column is
// narrower).
TEST(GridPrintBoundary, ASummaryPrintsEveryTextWholeAtEveryPageWidth) {
    constexpr int kRows = 60;
    CGXGridWnd grid;
    grid.SetColCount(9);
    grid.SetRowCount(kRows + 10);
    const char* titles[] = {"Scan",  "m/z", "z",  "Peptide", "Reference",
                            "XCorr", "dCn", "Sp", "Ions"};
    for (int c = 1; c <= 9; ++c) {
        grid.SetColWidth(c, 40);
        grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    }
    for (int r = 1; r <= kRows; ++r) {
        grid.SetValueRange(r, 1, QStringLiteral("R%1").arg(r));
        grid.SetValueRange(r, 2, 400.0 + r * 17.123456789);
        grid.SetValueRange(r, 3, static_cast<double>(1 + r % 3));
        grid.SetValueRange(r, 4,
                           r == 37 ? kBoundaryLongestPeptide : BoundaryPeptide(2 * r + 1, 3 + r));
        grid.SetValueRange(r, 5,
                           QStringLiteral("sp|P0%1|ALBU_BOVIN%2")
                               .arg(2769 + r % 7)
                               .arg(QString(r % 5, QChar(u"fjyTVWYr7/Lf"[r % 12]))));
        for (int c = 6; c <= 9; ++c) grid.SetValueRange(r, c, 0.125 * (r % 11) + c * 1.7);
    }
    grid.SetStyleRange(CGXRange::cols(2, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 3));
    grid.SetStyleRange(CGXRange::cols(6, 9), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    int shared = 0;
    for (double width = 160; width < 700; width += 1.37) {
        ExpectEveryRowWholeAsPlanned(grid, width, 1024.3);
        if (PlanGridPrint(TakePrintSource(grid), width, 1024.3).layouts.front().wraps) ++shared;
        if (HasFailure()) break;
    }
    EXPECT_GT(shared, 200) << "most widths share the page out";
}

// A column that gives up width for a narrower page takes whatever width is left, in no round
// figure, and the columns right of it start where the sums of those widths put them: the longest
// peptide, its column just as wide as it needs, still prints whole on the one line of its row, at
// every page width of a range (printers' pages are no round figure in the table's units either).
TEST(GridPrintBoundary, ATextAsWideAsItsColumnPrintsWholeRightOfAColumnThatGaveUpWidth) {
    constexpr int kRows = 24;
    CGXGridWnd grid;
    grid.SetColCount(4);
    grid.SetRowCount(kRows + 5);
    const char* titles[] = {"Scan", "Reference", "Sequence", "XCorr"};
    for (int c = 1; c <= 4; ++c) {
        grid.SetColWidth(c, 30);
        grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    }
    for (int r = 1; r <= kRows; ++r) {
        grid.SetValueRange(r, 1, QStringLiteral("R%1").arg(r));
        // A few long references, which wrap first when the page is narrower.
        grid.SetValueRange(r, 2,
                           r % 12 == 5 ? QStringLiteral("sp|P02769|ALBU_BOVIN Serum albumin "
                                                        "OS=Bos taurus GN=ALB PE=1 SV=4 %1")
                                             .arg(r)
                                       : QStringLiteral("P0%1").arg(2769 + r));
        // Peptides nearly as long as the longest: wrapping it would spare little.
        grid.SetValueRange(r, 3, r == 7 ? kBoundaryLongestPeptide : BoundaryPeptide(r, 24 + r % 3));
        grid.SetValueRange(r, 4, 1.25 + r * 0.5);
    }
    const GridPrintPlan natural = PlanGridPrint(TakePrintSource(grid), 3000, 1000);
    ASSERT_EQ(natural.needs.size(), 4u);
    const double full = std::accumulate(natural.needs.begin(), natural.needs.end(), 0.0);
    int narrower = 0;
    for (double width = full - 120.0; width < full; width += 0.37) {
        const GridPrintPlan plan = PlanGridPrint(TakePrintSource(grid), width, 1000);
        ASSERT_EQ(plan.layouts.front().zoom, 1.0) << width;
        if (plan.layouts.front().widths[1] < natural.needs[1]) ++narrower;
        EXPECT_EQ(plan.layouts.front().widths[2], natural.needs[2]) << "the peptides keep theirs";
        EXPECT_EQ(plan.rowHeights[7], plan.rowHeights[1]) << "the longest peptide on one line";
        ExpectEveryRowWholeAsPlanned(grid, width, 1000);
        if (HasFailure()) break;
    }
    EXPECT_GT(narrower, 200);
}
