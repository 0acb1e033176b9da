// A grid's printed pages: the rows in pages with their column titles, a header and a footer on
// every page with the page number and count filled in, and the dialogs that set them up.

#include "platform/grid/GridHeaderFooterDialog.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/WorkProgressDlg.h"

#include "tests/support/TestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

using namespace zar;

namespace {

// Rows of an image that hold ink between two heights.
int InkRows(const QImage& image, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
    return rows;
}

// A table the size of the search summary: fourteen columns of its widths, as many rows as a
// search of a few hundred spectra gives.
void FillSummarySizedTable(CGXGridWnd& grid, int rows) {
    const int widths[] = {100, 70, 55, 130, 130, 70, 70, 60, 60, 60, 60, 60, 60, 60};
    grid.SetColCount(14);
    grid.SetRowCount(rows);
    for (int c = 1; c <= 14; ++c) {
        grid.SetColWidth(c, widths[c - 1]);
        grid.SetValueRange(0, c, QStringLiteral("Title %1").arg(c));
    }
    for (int r = 1; r <= rows; ++r) {
        grid.SetValueRange(r, 1, QStringLiteral("%1 - %2").arg(r * 3).arg(r * 3 + 2));
        grid.SetValueRange(r, 2, 400.0 + r);
        grid.SetValueRange(r, 4, QStringLiteral("K.LVNELTEFAKTCVADESHAGCEK.S"));
        grid.SetValueRange(r, 5, QStringLiteral("sp|P02769|ALBU_BOVIN Serum albumin"));
    }
}

// The printer of a PDF file on A4 paper at the resolution of a real printer.
void A4PdfPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

// Paints a grid's pages at 96 dots per inch into images of the given size, one per page.
std::vector<QImage> PaintedPages(const CGXGridWnd& grid, int width, int height) {
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    std::vector<QImage> pages;
    int count = 0;
    {
        QPainter painter(&page);
        count = grid.PaintPages(painter, QRectF(0, 0, width, height), 96.0, [&] {
            pages.push_back(page.copy());
            painter.fillRect(page.rect(), Qt::white);
        });
    }
    pages.push_back(page);
    EXPECT_EQ(static_cast<int>(pages.size()), count);
    return pages;
}

// Paints a grid's pages onto a recording page of the given size at 96 dots per inch.
int RecordPages(const CGXGridWnd& grid, zartest::TextRecordingPage& page,
                const QString& title = QString()) {
    QPainter painter(&page);
    return grid.PaintPages(
        painter, QRectF(0, 0, page.width(), page.height()), 96.0, [&page] { page.NextPage(); },
        title);
}

// The printable part of an A4 page with the result tables' margins, at 96 dots per inch.
constexpr int kA4Width = 697;
constexpr int kA4Height = 1024;

// A table laid out as the protein tables are: two title rows, then a bold protein row whose
// reference and hit counts span several columns, then its matches.
void FillProteinTable(CGXGridWnd& grid, int matches) {
    const int widths[] = {165, 70, 60, 190, 65, 65, 65, 60, 65, 60};
    grid.SetColCount(10);
    grid.SetRowCount(50);
    for (int c = 1; c <= 10; ++c) {
        grid.SetColWidth(c, widths[c - 1]);
        grid.SetValueRange(1, c, QStringLiteral("Title %1").arg(c));
    }
    grid.SetValueRange(0, 1, QStringLiteral("Reference"));
    grid.SetValueRange(0, 4, QStringLiteral("Entries"));
    grid.SetValueRange(0, 5, QStringLiteral("Score"));
    grid.SetValueRange(0, 6, QStringLiteral("Hits"));
    grid.SetCoveredCellsRowCol(0, 1, 0, 3);
    grid.SetCoveredCellsRowCol(0, 6, 0, 10);
    grid.SetStyleRange(CGXRange::cells(2, 1, 2, 10),
                       CGXStyle().setBold(true).setInterior(QColor(235, 235, 235)));
    grid.SetValueRange(2, 0, QStringLiteral("#1"));
    grid.SetValueRange(2, 1, QStringLiteral("sp|P02769|ALBU_BOVIN Serum albumin"));
    grid.SetCoveredCellsRowCol(2, 1, 2, 3);
    grid.SetValueRange(2, 4, QStringLiteral("1 2 3 : 4 : : : "));
    grid.SetValueRange(2, 5, 1234.0);
    grid.SetValueRange(2, 6, QStringLiteral("89 4 1 0 0"));
    grid.SetCoveredCellsRowCol(2, 6, 2, 10);
    for (int m = 0; m < matches; ++m) {
        const int r = 3 + m;
        if (r > grid.GetRowCount()) grid.SetRowCount(r);
        grid.SetValueRange(r, 0, QString::number(100 + m));
        grid.SetValueRange(r, 1, QStringLiteral("BSA3, %1").arg(2000 + m));
        grid.SetValueRange(r, 4, QStringLiteral("K.LVNELTEFAK.T"));
    }
}

// A digest of a long protein as the Pepmap table holds it: short numbers, then the residues of
// each peptide in a column the screen made wide.
void FillDigestTable(CGXGridWnd& grid, int rows, int longest) {
    const int widths[] = {100, 65, 65, 100, 75, 1400};
    const char* titles[] = {"Fragment", "From", "To", "M+nH (avg)", "Scan", "Sequence"};
    grid.SetColCount(6);
    grid.SetRowCount(std::max(rows, 50));
    for (int c = 1; c <= 6; ++c) {
        grid.SetColWidth(c, widths[c - 1]);
        grid.SetValueRange(0, c, QString::fromLatin1(titles[c - 1]));
    }
    const QString residues = QStringLiteral(
        "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVKLVNELTEFAKTCVAD"
        "ESHAGCEKSLHTLFGDELCKVASLRETYGDMADCCEKQEPERNECFLSHKDDSPDLPKLKPDPNTLCDEFKADEKKFWGK"
        "YLYEIARRHPYFYAPELLYYANKYNGVFQECCQAEDKGACLLPKIETMREKVLASSARQRLRCASIQKFGERALKAWSVA"
        "RLSQKFPKAEFVEVTKLVTDLTKVHKECCHGDLLECADDRADLAKYICDNQDTISSKLKECCDKPLLEKSHCIAEVEKDA"
        "IPENLPPLTADFAEDKDVCKNYQEAKDAFLGSFLYEYSRRHPEYAVSVLLRLAKEYEATLEECCAKDDPHACYSTVFDKL"
        "KHLVDEPQNLIKQNCDQFEKLGEYGFQNALIVRYTRKVPQVSTPTLVEVSRSLGKVGTRCCTKPESERMPCTEDYLSLIL"
        "NRLCVLHEKTPVSEKVTKCCTESLVNRRPCFSALTPDETYVPKAFDEKLFTFHADICTLPDTEKQIKKQTALVELLKHKP"
        "KATEEQLKTVMENFVAFVDKCCAADDKEACFAVEGPKLVVSTQTALA");
    for (int r = 1; r <= rows; ++r) {
        const int start = (r * 7) % 400;
        const int length = 4 + (r * 13) % (longest - 3);
        grid.SetValueRange(r, 1, QStringLiteral("F%1").arg(r));
        grid.SetValueRange(r, 2, static_cast<double>(start + 1));
        grid.SetValueRange(r, 3, static_cast<double>(start + length));
        grid.SetValueRange(r, 4, 500.25 + r);
        grid.SetValueRange(r, 6, residues.mid(start, length));
    }
}

}  // namespace

TEST(GridPrinting, PageTextFields) {
    EXPECT_EQ(ExpandPageText(QStringLiteral("Page $P of $N"), 2, 5), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(ExpandPageText(QStringLiteral("plain"), 1, 1), QStringLiteral("plain"));
    EXPECT_FALSE(ExpandPageText(QStringLiteral("$D"), 1, 1).contains(QLatin1Char('$')));
}

TEST(GridPrinting, HeaderAndFooterStandOnEveryPage) {
    CGXGridWnd grid;
    grid.SetColCount(3);
    grid.SetRowCount(120);
    for (int r = 1; r <= 120; ++r) grid.SetValueRange(r, 1, QString::number(r));
    grid.PrintProperties().header = {QStringLiteral("Zarvik"), QString(), QStringLiteral("Run1")};
    const std::vector<QImage> pages = PaintedPages(grid, 800, 1000);
    const int count = static_cast<int>(pages.size());
    EXPECT_GE(count, 3);
    zartest::KeepPicture(pages[0], QStringLiteral("grid-printed-page1"));
    for (const QImage& p : pages) {
        EXPECT_GT(InkRows(p, 0, 20), 3) << "the header";
        EXPECT_GT(InkRows(p, 975, 1000), 3) << "the footer";
    }
    // Without header and footer texts the table starts at the top.
    grid.PrintProperties() = GridPrintProperties();
    grid.PrintProperties().footer = {};
    QImage bare(800, 1000, QImage::Format_RGB32);
    bare.fill(Qt::white);
    int bareCount = 0;
    {
        QPainter painter(&bare);
        bareCount = grid.PaintPages(painter, QRectF(0, 0, 800, 1000), 96.0, [] {});
    }
    EXPECT_LE(bareCount, count);
    EXPECT_EQ(bare.pixel(50, 4), qRgb(230, 230, 230)) << "the column titles at the top";
    EXPECT_NE(pages[0].pixel(50, 4), qRgb(230, 230, 230));
}

TEST(GridPrinting, TheGridsPageLayoutReachesThePrinter) {
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.PrintProperties().pageLayout =
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("t.pdf")));
    ASSERT_TRUE(grid.Print(&printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
}

TEST(GridPrinting, TheHeaderAndFooterDialogKeepsItsTextsOnOk) {
    CGXGridWnd grid;
    {
        zartest::ModalDialogAnswer answer("zar::CGXHeaderFooterDialog", true, [](QWidget* w) {
            auto* dialog = static_cast<CGXHeaderFooterDialog*>(w);
            dialog->HeaderEdit(1)->setText(QStringLiteral("Summary of $D"));
            dialog->FooterEdit(0)->setText(QStringLiteral("lab 3"));
        });
        EXPECT_TRUE(grid.OnPageHeaderFooter(nullptr));
        EXPECT_TRUE(answer.seen());
    }
    EXPECT_EQ(grid.PrintProperties().header[1], QStringLiteral("Summary of $D"));
    EXPECT_EQ(grid.PrintProperties().footer[0], QStringLiteral("lab 3"));
    EXPECT_EQ(grid.PrintProperties().footer[2], QStringLiteral("Page $P of $N"));
    {
        zartest::ModalDialogAnswer cancel("zar::CGXHeaderFooterDialog", false, [](QWidget* w) {
            static_cast<CGXHeaderFooterDialog*>(w)->HeaderEdit(1)->setText(QStringLiteral("x"));
        });
        EXPECT_FALSE(grid.OnPageHeaderFooter(nullptr));
    }
    EXPECT_EQ(grid.PrintProperties().header[1], QStringLiteral("Summary of $D"));
}

TEST(GridPrinting, ATableOnA4PrintsReadableRowsPerPageAtEveryResolution) {
    constexpr int kRows = 300;
    CGXGridWnd grid;
    FillSummarySizedTable(grid, kRows);
    grid.SetPrintMargins(kResultTablePrintMargins);
    QTemporaryDir dir;
    std::vector<int> pages;
    for (const QPrinter::PrinterMode mode :
         {QPrinter::HighResolution, QPrinter::ScreenResolution}) {
        QPrinter printer(mode);
        const QString file = dir.filePath(QStringLiteral("summary-%1.pdf").arg(int(mode)));
        A4PdfPrinter(printer, file);
        ASSERT_TRUE(grid.Print(&printer)) << "mode " << mode;
        pages.push_back(zartest::PdfPageCount(file));
        ASSERT_GT(pages.back(), 0);
        // Wider than an A4 page, it shrinks to fit across, no smaller than 6 points.
        const double rowsPerPage = double(kRows) / pages.back();
        EXPECT_LE(rowsPerPage, 80.0) << "resolution " << printer.resolution();
        EXPECT_GE(rowsPerPage, 20.0) << "resolution " << printer.resolution();
    }
    EXPECT_EQ(pages[0], pages[1]) << "the same pages at every resolution";
}

TEST(GridPrinting, AWideTableIsProposedAcrossThePaper) {
    const auto orientation = [](const CGXGridWnd& grid) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);  // left so by the last printout
        grid.PrepareForPrinting(printer);
        return printer.pageLayout().orientation();
    };
    CGXGridWnd wide;
    FillSummarySizedTable(wide, 20);
    wide.SetPrintMargins(kResultTablePrintMargins);
    EXPECT_EQ(orientation(wide), QPageLayout::Landscape)
        << "fourteen columns would print small upright";
    CGXGridWnd narrow;
    FillSummarySizedTable(narrow, 20);
    narrow.HideCols(6, 14);
    EXPECT_EQ(orientation(narrow), QPageLayout::Portrait);
    // The user's own page set-up stands.
    wide.PrintProperties().pageLayout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    EXPECT_EQ(orientation(wide), QPageLayout::Portrait);
}

TEST(GridPrinting, TheOwnersMarginsReachThePrinterInPoints) {
    const struct {
        GridPrintMargins margins;
        QMarginsF expected;  // left, top, right, bottom
    } cases[] = {
        {kResultTablePrintMargins, QMarginsF(48, 48, 24, 72)},
        {kResultListPrintMargins, QMarginsF(48, 72, 24, 48)},
    };
    for (const auto& c : cases) {
        CGXGridWnd grid;
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.SetPrintMargins(c.margins);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        A4PdfPrinter(printer, dir.filePath(QStringLiteral("m.pdf")));
        ASSERT_TRUE(grid.Print(&printer));
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Point);
        EXPECT_NEAR(m.left(), c.expected.left(), 0.5);
        EXPECT_NEAR(m.top(), c.expected.top(), 0.5);
        EXPECT_NEAR(m.right(), c.expected.right(), 0.5);
        EXPECT_NEAR(m.bottom(), c.expected.bottom(), 0.5);
    }
}

TEST(GridPrinting, TextFitsItsCellsOnAPrinterSizedPage) {
    // A page of 300 dots per inch, as a printer has: fonts are taken at that resolution.
    constexpr double kDpi = 300.0;
    CGXGridWnd grid;
    FillSummarySizedTable(grid, 90);
    // Columns that fit across at the table's own size.
    grid.HideCols(6, 14);
    grid.PrintProperties().footer = {};
    QImage page(int(8.27 * kDpi * 0.8), int(11.69 * kDpi * 0.8), QImage::Format_RGB32);
    page.setDotsPerMeterX(int(kDpi / 0.0254));
    page.setDotsPerMeterY(int(kDpi / 0.0254));
    page.fill(Qt::white);
    int pages = 0;
    {
        QPainter painter(&page);
        pages = grid.PaintPages(
            painter, QRectF(0, 0, page.width(), page.height()), kDpi, [] {}, QString(), 1, 1);
    }
    ASSERT_GE(pages, 2);
    // The column titles: the grey band at the top gives the height of every row.
    const int x = 4;  // right of the first column's left border, left of any text
    int top = 0;
    while (top < page.height() && page.pixel(x, top) != qRgb(230, 230, 230)) ++top;
    int bottom = top;
    while (bottom < page.height() && page.pixel(x, bottom) != qRgb(255, 255, 255) &&
           qGray(page.pixel(x, bottom)) >= 128)
        ++bottom;
    ASSERT_LT(top, 20);
    const int rowHeight = bottom - top;
    EXPECT_GT(rowHeight, 0.15 * kDpi) << "rows a sixth of an inch high or more";
    EXPECT_LT(rowHeight, 0.5 * kDpi) << "not a few giant rows";
    // The first data row: ink of its texts stands inside the row, clear of its borders, and
    // fills a good part of it.
    const int rowTop = bottom + 6;  // clear of the borders, a few dots thick here
    const int rowBottom = bottom + rowHeight - 6;
    int inkTop = -1;
    int inkBottom = -1;
    // Inside the first column, clear of its left and right borders.
    for (int y = rowTop; y < rowBottom; ++y)
        for (int px = 15; px < 150; ++px)
            if (qGray(page.pixel(px, y)) < 128) {
                if (inkTop < 0) inkTop = y;
                inkBottom = y;
                break;
            }
    ASSERT_GE(inkTop, 0) << "the row holds text";
    EXPECT_GT(inkBottom - inkTop, rowHeight / 3) << "the text is as tall as a third of the row";
    EXPECT_GT(inkTop, rowTop) << "the text starts below the row's top";
    EXPECT_LT(inkBottom, rowBottom) << "the text ends above the row's bottom";
}

TEST(GridPrinting, OnlyTheChosenPagesArePrinted) {
    CGXGridWnd grid;
    FillSummarySizedTable(grid, 300);
    QTemporaryDir dir;
    QPrinter all(QPrinter::HighResolution);
    A4PdfPrinter(all, dir.filePath(QStringLiteral("all.pdf")));
    ASSERT_TRUE(grid.Print(&all));
    const int pages = zartest::PdfPageCount(dir.filePath(QStringLiteral("all.pdf")));
    ASSERT_GE(pages, 4);
    QPrinter some(QPrinter::HighResolution);
    A4PdfPrinter(some, dir.filePath(QStringLiteral("some.pdf")));
    some.setPrintRange(QPrinter::PageRange);
    some.setFromTo(2, 3);
    ASSERT_TRUE(grid.Print(&some));
    EXPECT_EQ(zartest::PdfPageCount(dir.filePath(QStringLiteral("some.pdf"))), 2);
}

TEST(GridPrinting, TitlesPrintWholeInTheirOwnWeight) {
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    const QString title = QStringLiteral("Delta Cn");
    // Columns narrower than their titles on the screen.
    grid.SetColWidth(1, 20);
    grid.SetColWidth(2, 20);
    grid.SetValueRange(0, 1, title);
    grid.SetValueRange(0, 2, title);
    grid.SetValueRange(1, 1, 0.25);
    grid.SetStyleRange(CGXRange::cell(0, 2), CGXStyle().setBold(true));
    grid.PrintProperties().footer = {};

    zartest::TextRecordingPage page(2000, 3000);
    RecordPages(grid, page);
    EXPECT_EQ(page.AllTexts(), (QStringList{title, title, QStringLiteral("0.25")}));
}

TEST(GridPrinting, MergedCellsPrintAsOneCellWithTheirWholeText) {
    CGXGridWnd grid;
    FillProteinTable(grid, 3);
    zartest::TextRecordingPage page(kA4Width, kA4Height);
    EXPECT_EQ(RecordPages(grid, page), 1);
    const QStringList texts = page.AllTexts();
    for (const char* whole :
         {"Reference", "Hits", "sp|P02769|ALBU_BOVIN Serum albumin", "89 4 1 0 0"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(whole)))
            << whole << " in " << texts.join(" | ").toStdString();
    // A merged title stands over the middle of the columns it covers, not over its first one.
    const auto* reference = page.Find(QStringLiteral("Reference"));
    const auto* scan = page.Find(QStringLiteral("Title 1"));
    const auto* charge = page.Find(QStringLiteral("Title 3"));
    ASSERT_TRUE(reference && scan && charge);
    EXPECT_GT(reference->at.x(), scan->at.x() + 20);
    EXPECT_LT(reference->at.x(), charge->at.x());
}

TEST(GridPrinting, RowsPastTheLastFilledOneAreNotPrinted) {
    const struct {
        std::vector<int> filled;
        int pages;
    } cases[] = {
        {{1, 2}, 1},       // two results in a table that keeps 50 rows
        {{}, 1},           // the titles alone
        {{1, 45}, 2},      // a blank row between results is printed
        {{1, 2, 130}, 4},  // every page up to the last result
    };
    for (const auto& c : cases) {
        CGXGridWnd grid;
        grid.SetColCount(3);
        grid.SetRowCount(150);
        grid.SetValueRange(0, 1, QStringLiteral("Scan"));
        for (int r : c.filled) grid.SetValueRange(r, 2, QStringLiteral("row %1").arg(r));
        zartest::TextRecordingPage page(800, 1000);
        const int pages = RecordPages(grid, page);
        // As many pages as the filled rows need, at the rows per page a full table prints.
        CGXGridWnd full;
        full.SetColCount(3);
        full.SetRowCount(200);
        for (int r = 1; r <= 200; ++r) full.SetValueRange(r, 2, QStringLiteral("row %1").arg(r));
        zartest::TextRecordingPage fullPage(800, 1000);
        RecordPages(full, fullPage);
        int perPage = 0;
        for (const auto& t : fullPage.Texts())
            perPage += t.page == 0 && t.text.startsWith(QLatin1String("row "));
        ASSERT_GT(perPage, 20);
        const int last = c.filled.empty() ? 0 : c.filled.back();
        EXPECT_EQ(pages, std::max(1, (last + perPage - 1) / perPage)) << "last filled row " << last;
        EXPECT_EQ(page.Pages(), pages);
        for (int r : c.filled) EXPECT_NE(page.Find(QStringLiteral("row %1").arg(r)), nullptr) << r;
    }
}

TEST(GridPrinting, RowHeadersThatHoldTextsArePrintedLeftOfTheTable) {
    CGXGridWnd grid;
    grid.SetColCount(2);
    grid.SetRowCount(50);
    grid.SetValueRange(0, 1, QStringLiteral("Scan"));
    grid.SetValueRange(1, 0, QStringLiteral("17"));
    grid.SetValueRange(1, 1, QStringLiteral("2034 - 2040"));
    grid.SetValueRange(2, 0, QStringLiteral("23"));
    grid.SetValueRange(2, 1, QStringLiteral("2100"));
    zartest::TextRecordingPage page(kA4Width, kA4Height);
    RecordPages(grid, page);
    const auto* hit = page.Find(QStringLiteral("17"));
    const auto* scan = page.Find(QStringLiteral("2034 - 2040"));
    ASSERT_NE(hit, nullptr) << page.AllTexts().join(" | ").toStdString();
    ASSERT_NE(scan, nullptr);
    EXPECT_LT(hit->at.x(), scan->at.x());
    EXPECT_NEAR(hit->at.y(), scan->at.y(), 1.0) << "on the same row";
    EXPECT_NE(page.Find(QStringLiteral("23")), nullptr);

    // Row numbers the grid makes up itself are not a column of the table.
    CGXGridWnd plain;
    plain.SetColCount(1);
    plain.SetRowCount(50);
    plain.SetValueRange(1, 1, QStringLiteral("a"));
    plain.SetValueRange(2, 1, QStringLiteral("b"));
    zartest::TextRecordingPage plainPage(kA4Width, kA4Height);
    RecordPages(plain, plainPage);
    EXPECT_EQ(plainPage.Find(QStringLiteral("1")), nullptr);
}

// Every text of the table, and on which page it was printed; the lines of a wrapped text are
// joined again.
struct PrintedRows {
    std::map<int, int> labelPage;                // row → page of its label
    std::map<int, int> sequencePage;             // row → page of its residues (the first line's)
    std::map<int, QString> sequence;             // row → its residues as printed
    std::map<int, std::set<int>> sequencePages;  // row → every page its residues stand on
};

PrintedRows ReadDigestPrintout(const zartest::TextRecordingPage& page, const CGXGridWnd& grid) {
    PrintedRows out;
    std::map<QString, int> rowOfLabel;
    for (int r = 1; r <= grid.GetRowCount(); ++r) rowOfLabel[grid.GetValueRowCol(r, 1)] = r;
    int row = 0;
    for (const auto& t : page.Texts()) {
        if (auto it = rowOfLabel.find(t.text);
            it != rowOfLabel.end() && t.text.startsWith(QLatin1Char('F'))) {
            row = it->second;
            out.labelPage[row] = t.page;
            continue;
        }
        const bool residues =
            !t.text.isEmpty() && std::all_of(t.text.begin(), t.text.end(), [](QChar c) {
                return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
            });
        if (row == 0 || !residues) continue;
        if (!out.sequence.count(row)) out.sequencePage[row] = t.page;
        out.sequence[row] += t.text;
        out.sequencePages[row].insert(t.page);
    }
    return out;
}

TEST(GridPrinting, AWideTableFitsThePageWithEveryTextWholeAndEveryRowOnOnePage) {
    CGXGridWnd grid;
    FillDigestTable(grid, 300, 60);
    zartest::TextRecordingPage page(kA4Width, kA4Height);
    const int pages = RecordPages(grid, page);
    const PrintedRows printed = ReadDigestPrintout(page, grid);
    for (int r = 1; r <= 300; ++r) {
        ASSERT_TRUE(printed.labelPage.count(r)) << "row " << r;
        EXPECT_EQ(printed.sequence.at(r), grid.GetValueRowCol(r, 6)) << "row " << r;
        EXPECT_EQ(printed.sequencePage.at(r), printed.labelPage.at(r)) << "row " << r;
    }
    // No page of columns apart: the rows need only as many pages as they fill.
    EXPECT_LE(pages, 300 / 30 + 1);
    // The texts shrink, within reason, rather than be cut.
    const auto* f1 = page.Find(QStringLiteral("F1"));
    const auto* f2 = page.Find(QStringLiteral("F2"));
    ASSERT_TRUE(f1 && f2);
    EXPECT_GT(f2->at.y() - f1->at.y(), 10.0)
        << "rows at least a sixth of an inch apart at 6 points";
}

TEST(GridPrinting, ATextTooLongForAnyLineWrapsInsideItsRow) {
    for (const int length : {3000, 20000}) {
        CGXGridWnd grid;
        FillDigestTable(grid, 12, 40);
        QString protein;
        while (protein.size() < length)
            protein += QStringLiteral("MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQ");
        protein.truncate(length);
        grid.SetValueRange(5, 6, protein);
        grid.SetValueRange(9, 6, protein.left(length / 2));  // a second one, a page of its own too
        zartest::TextRecordingPage page(kA4Width, kA4Height);
        const int pages = RecordPages(grid, page);
        const PrintedRows printed = ReadDigestPrintout(page, grid);
        for (int r = 1; r <= 12; ++r)
            EXPECT_EQ(printed.sequence.at(r), grid.GetValueRowCol(r, 6)) << length << " row " << r;
        if (length == 3000) {
            for (int r : {5, 9})
                EXPECT_EQ(printed.sequencePages.at(r), std::set<int>{printed.labelPage.at(r)})
                    << "a few dozen lines stay on the page of their row " << r;
        } else {
            // Taller than a page: the row goes on over the following pages, no line lost or
            // doubled.
            EXPECT_GE(pages, 3);
            EXPECT_GE(printed.labelPage.at(6) - printed.labelPage.at(5), 2)
                << "the next row follows";
            EXPECT_EQ(printed.labelPage.at(12), pages - 1);
        }
    }
}

namespace {

// A search summary as a lab prints it: the references of most rows long and much alike, the
// peptides mostly short with a few long ones, the rest short numbers.
void FillLabSummary(CGXGridWnd& grid, int rows) {
    const int widths[] = {100, 70, 55, 130, 130, 70, 70, 60, 60, 60, 60, 60, 60, 60};
    grid.SetColCount(14);
    grid.SetRowCount(rows + 50);
    for (int c = 1; c <= 14; ++c) {
        grid.SetColWidth(c, widths[c - 1]);
        grid.SetValueRange(0, c, QStringLiteral("Title %1").arg(c));
    }
    const QString residues = QStringLiteral("LVNELTEFAKTCVADESHAGCEKSLHTLFGDELCKVASLRETYGDMADCCEK");
    for (int r = 1; r <= rows; ++r) {
        grid.SetValueRange(r, 1, QStringLiteral("%1 - %2").arg(r * 3).arg(r * 3 + 2));
        grid.SetValueRange(r, 2, 400.0 + r);
        grid.SetValueRange(r, 3, static_cast<double>(1 + r % 3));
        const int length = r % 10 == 0 ? 40 : 9 + r % 7;
        grid.SetValueRange(r, 4, QStringLiteral("K.%1.S").arg(residues.left(length)));
        grid.SetValueRange(
            r, 5,
            QStringLiteral("sp|P0%1|ALBU_BOVIN Serum albumin OS=Bos taurus").arg(2769 + r % 7));
        for (int c = 6; c <= 14; ++c) grid.SetValueRange(r, c, 0.125 * (r % 11) + c);
    }
    grid.SetStyleRange(CGXRange::cols(6, 14), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
}

// A snapshot of a table that counts the cells read through it.
class CountingSnapshot : public CGXGridSnapshot {
  public:
    explicit CountingSnapshot(std::shared_ptr<const CGXGridSnapshot> cells)
        : cells_(std::move(cells)) {}
    int GetRowCount() const override { return cells_->GetRowCount(); }
    int GetColCount() const override { return cells_->GetColCount(); }
    bool IsEmpty(int row, int col) const override { return cells_->IsEmpty(row, col); }
    bool IsNumber(int row, int col) const override { return cells_->IsNumber(row, col); }
    double GetNumber(int row, int col) const override {
        ++reads;
        return cells_->GetNumber(row, col);
    }
    QString GetText(int row, int col) const override {
        ++reads;
        return cells_->GetText(row, col);
    }
    CGXStyle GetStyleRowCol(int row, int col) const override {
        return cells_->GetStyleRowCol(row, col);
    }
    const std::vector<CGXGridModel::Span>& GetCoveredCells() const override {
        return cells_->GetCoveredCells();
    }
    mutable std::atomic<long long> reads{0};

  private:
    std::shared_ptr<const CGXGridSnapshot> cells_;
};

}  // namespace

// Each column takes the width of its own texts before the type shrinks, and a column gives up
// width where that wraps the fewest rows: with the type no smaller than its usual texts make
// it, a table of long references and a few long peptides prints nearly all its rows on one line
// (one common cap for every wide column wrapped most of them).
TEST(GridPrinting, EachColumnTakesItsOwnTextsWidthSoThatFewRowsWrap) {
    CGXGridWnd grid;
    FillLabSummary(grid, 1000);
    grid.SetPrintMargins(kResultTablePrintMargins);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    grid.PrepareForPrinting(printer);
    const QSizeF page = printer.pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
    const GridPrintPlan plan = grid.PlanPrint(page.width(), page.height());
    ASSERT_FALSE(plan.rowHeights.empty());
    const double oneLine = *std::min_element(plan.rowHeights.begin(), plan.rowHeights.end());
    int wrapped = 0;
    for (int r = plan.titleRows; r <= plan.lastRow; ++r)
        wrapped += plan.rowHeights[static_cast<std::size_t>(r)] > oneLine + 0.5;
    EXPECT_LE(wrapped, 110) << "of 1000 rows; the long peptides are a tenth of them";
    // The type: as its usual texts (nine in ten of each column) make it, no smaller.
    EXPECT_GE(plan.layouts.front().zoom * plan.fontPoints, CGXGridWnd::kMinPrintFontPoints);
    // No text is cut: each one fits its column or wraps within its row.
    zartest::TextRecordingPage pages(static_cast<int>(page.width()),
                                     static_cast<int>(page.height()));
    RecordPages(grid, pages);
    EXPECT_NE(pages.Find(grid.GetValueRowCol(7, 5)), nullptr) << "a reference whole on one line";
}

// The print dialog waits for no layout of the whole table: its orientation is proposed from a
// sample of the rows, the same as the whole table would propose.
TEST(GridPrinting, TheDialogsOrientationComesFromASampleOfTheRows) {
    CGXGridWnd grid;
    FillLabSummary(grid, 20000);
    grid.SetPrintMargins(kResultTablePrintMargins);
    GridPrintSource source = TakePrintSource(grid);
    auto counting = std::make_shared<CountingSnapshot>(source.cells);
    source.cells = counting;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrepareGridPrinter(source, printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_LE(counting->reads.load(), 14LL * (kSampledPlanRows + 100))
        << "a sample of the 20,000 rows is read";
    // The whole table, laid out, proposes the same.
    const QSizeF upright = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(48, 48, 24, 72), QPageLayout::Point)
                               .paintRect(QPageLayout::Point)
                               .size() *
                           (96.0 / 72.0);
    const GridPrintPlan whole = PlanGridPrint(source, upright.width(), upright.height());
    EXPECT_LT(whole.layouts.front().zoom * whole.fontPoints, CGXGridWnd::kLandscapeBelowPoints);
}

// A long printout runs on a worker behind a modal window with the page it has come to and Cancel;
// it prints what the window thread would print, and Cancel leaves no file.
TEST(GridPrinting, ALongPrintoutRunsBehindAProgressWindowAndCancelLeavesNothing) {
    zartest::MessageBoxCapture boxes;
    CGXGridWnd grid;
    FillLabSummary(grid, 3000);
    QTemporaryDir dir;
    const QString here = dir.filePath(QStringLiteral("here.pdf"));
    const QString behind = dir.filePath(QStringLiteral("behind.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        A4PdfPrinter(printer, here);
        ASSERT_TRUE(grid.Print(&printer));
    }
    QString status;
    bool modal = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CWorkProgressDlg*>(w); d && d->isVisible()) {
                // The window the user's input goes to (the rest refuse it meanwhile).
                modal = modal || QApplication::activeWindow() == d;
                if (d->StatusText()->text().startsWith(QStringLiteral("Printing page")))
                    status = d->StatusText()->text();
            }
    });
    look.start(5);
    {
        QPrinter printer(QPrinter::HighResolution);
        A4PdfPrinter(printer, behind);
        const GridPrintSource source = TakePrintSource(grid);
        PrepareGridPrinter(source, printer);
        ASSERT_TRUE(PrintGridInBackground(source, printer, nullptr));
    }
    EXPECT_EQ(zartest::PdfPageCount(behind), zartest::PdfPageCount(here));
    EXPECT_TRUE(modal || status.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Cancelled once its window shows: no file, whole or in part, and nothing said.
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CWorkProgressDlg*>(w);
                d && d->isVisible() && d->CancelButton()->isEnabled())
                d->CancelButton()->click();
    });
    QPrinter printer(QPrinter::HighResolution);
    A4PdfPrinter(printer, cancelled);
    const GridPrintSource source = TakePrintSource(grid);
    EXPECT_FALSE(PrintGridInBackground(source, printer, nullptr));
    EXPECT_EQ(printer.outputFileName(), cancelled);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("behind.pdf"), QStringLiteral("here.pdf")}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A table of a set whose load stopped at a bad file says so at the head of every page.
TEST(GridPrinting, AnIncompleteTableSaysSoOnEveryPage) {
    CGXGridWnd grid;
    FillSummarySizedTable(grid, 200);
    SetGridCaveat(grid, QStringLiteral("incomplete: 499 of 1011 files"));
    zartest::TextRecordingPage page(kA4Width, kA4Height);
    const int pages = RecordPages(grid, page);
    ASSERT_GE(pages, 2);
    std::set<int> told;
    for (const auto& t : page.Texts())
        if (t.text == QStringLiteral("Incomplete: 499 of 1011 files")) told.insert(t.page);
    EXPECT_EQ(static_cast<int>(told.size()), pages);
    const auto* caveat = page.Find(QStringLiteral("Incomplete: 499 of 1011 files"));
    const auto* title = page.Find(QStringLiteral("Title 1"));
    ASSERT_TRUE(caveat && title);
    EXPECT_LT(caveat->at.y(), title->at.y()) << "above the table";
}

// The plan the pages are drawn from: every row below the titles on the pages once, in order, and
// every page's rows within its height; every layout within the page's width.
TEST(GridPrinting, ThePlanPutsEveryRowOnItsPagesOnceAndWithinThem) {
    CGXGridWnd lab;
    FillLabSummary(lab, 1000);
    CGXGridWnd protein;
    FillProteinTable(protein, 40);
    protein.PrintProperties().titleRows = 2;
    CGXGridWnd tall;
    FillDigestTable(tall, 12, 40);
    QString residues;
    while (residues.size() < 20000) residues += QStringLiteral("MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIA");
    tall.SetValueRange(5, 6, residues.left(20000));
    tall.SetValueRange(9, 6, residues.left(3000));
    const struct {
        const char* table;
        const CGXGridWnd* grid;
    } tables[] = {{"lab summary", &lab}, {"protein", &protein}, {"long texts", &tall}};
    for (const auto& t : tables) {
        for (const QSizeF page : {QSizeF(kA4Width, kA4Height), QSizeF(kA4Height, kA4Width)}) {
            GridPrintSource source = TakePrintSource(*t.grid);
            source.caveat = QStringLiteral("incomplete");
            const GridPrintPlan plan =
                PlanGridPrint(source, page.width(), page.height(), QStringLiteral("A title"));
            SCOPED_TRACE(testing::Message() << t.table << " on " << page.width() << " wide");
            ASSERT_FALSE(plan.pages.empty());
            for (const GridPrintLayout& l : plan.layouts) {
                const double across = std::accumulate(l.widths.begin(), l.widths.end(), 0.0);
                EXPECT_LE(across * l.zoom, page.width() + 1e-6);
            }
            EXPECT_EQ(plan.pages.front().firstRow, plan.titleRows);
            EXPECT_EQ(plan.pages.back().lastRow, plan.lastRow);
            const double titles = std::accumulate(plan.rowHeights.begin(),
                                                  plan.rowHeights.begin() + plan.titleRows, 0.0);
            const double zoom = plan.layouts.front().zoom;
            const double body = (page.height() - plan.headerBand - plan.footerBand) / zoom -
                                plan.titleBand - titles;
            for (std::size_t p = 0; p < plan.pages.size(); ++p) {
                const GridPrintPage& pg = plan.pages[p];
                ASSERT_LE(pg.firstRow, pg.lastRow) << "page " << p;
                if (p > 0) {
                    const GridPrintPage& before = plan.pages[p - 1];
                    if (pg.firstRow == before.lastRow)
                        EXPECT_GT(pg.offset, before.offset) << "a tall row goes on, page " << p;
                    else
                        EXPECT_EQ(pg.firstRow, before.lastRow + 1) << "page " << p;
                }
                if (pg.layout != 0) {
                    EXPECT_EQ(pg.firstRow, pg.lastRow) << "a tall row's own page " << p;
                    continue;
                }
                const double rows = std::accumulate(plan.rowHeights.begin() + pg.firstRow,
                                                    plan.rowHeights.begin() + pg.lastRow + 1, 0.0);
                EXPECT_LE(rows, body + 1e-6) << "page " << p;
            }
        }
    }
}

// A layout the caller waits for (the one before the print dialog) is measured on several
// threads; it is the layout that work followed row after row finds, to the last width, so the
// orientation proposed and the pages printed do not depend on how the rows were shared out.
TEST(GridPrinting, ALayoutMeasuredOnSeveralThreadsIsTheOneMeasuredRowAfterRow) {
    CGXGridWnd lab;
    FillLabSummary(lab, 3000);
    // Merged cells below the titles, one in every stretch of rows and across stretches' ends.
    for (int r = 5; r <= 3000; r += 97) {
        lab.SetValueRange(r, 4,
                          QStringLiteral("K.%1.S").arg(QString(60 + r % 13, QLatin1Char('W'))));
        lab.SetCoveredCellsRowCol(r, 4, r, 5);
    }
    lab.SetStyleRange(CGXRange::cells(10, 1, 400, 3), CGXStyle().setBold(true));
    lab.SetPrintMargins(kResultTablePrintMargins);
    CGXGridWnd protein;
    FillProteinTable(protein, 600);
    protein.PrintProperties().titleRows = 2;
    const struct {
        const char* table;
        const CGXGridWnd* grid;
    } tables[] = {{"lab summary", &lab}, {"protein", &protein}};
    GridPrintControl followed;
    followed.cancelled = [] { return false; };
    for (const auto& t : tables) {
        const GridPrintSource source = TakePrintSource(*t.grid);
        for (const int sample : {0, 500}) {
            for (const QSizeF page : {QSizeF(kA4Width, kA4Height), QSizeF(kA4Height, kA4Width)}) {
                SCOPED_TRACE(testing::Message() << t.table << ", sample " << sample << ", "
                                                << page.width() << " wide");
                const GridPrintPlan shared =
                    PlanGridPrint(source, page.width(), page.height(), QString(), sample);
                const GridPrintPlan alone = PlanGridPrint(source, page.width(), page.height(),
                                                          QString(), sample, &followed);
                ASSERT_FALSE(alone.layouts.empty());
                EXPECT_EQ(shared.needs, alone.needs);
                ASSERT_EQ(shared.layouts.size(), alone.layouts.size());
                for (std::size_t l = 0; l < alone.layouts.size(); ++l) {
                    EXPECT_EQ(shared.layouts[l].zoom, alone.layouts[l].zoom) << "layout " << l;
                    EXPECT_EQ(shared.layouts[l].widths, alone.layouts[l].widths) << "layout " << l;
                    EXPECT_EQ(shared.layouts[l].wraps, alone.layouts[l].wraps) << "layout " << l;
                }
                EXPECT_EQ(shared.rowHeights, alone.rowHeights);
                ASSERT_EQ(shared.pages.size(), alone.pages.size());
                for (std::size_t p = 0; p < alone.pages.size(); ++p) {
                    EXPECT_EQ(shared.pages[p].firstRow, alone.pages[p].firstRow) << "page " << p;
                    EXPECT_EQ(shared.pages[p].lastRow, alone.pages[p].lastRow) << "page " << p;
                    EXPECT_EQ(shared.pages[p].offset, alone.pages[p].offset) << "page " << p;
                    EXPECT_EQ(shared.pages[p].layout, alone.pages[p].layout) << "page " << p;
                }
            }
        }
    }
}
