// What a user waits for when he prints or exports a large search summary, and when he picks a
// results folder of a large search, each timed in turn with its anchor in the same run:
// - Ctrl+P until the print dialog shows, at 10,000, 100,000 and 200,000 rows, against Qt's print
//   dialog shown by itself;
// - the printout of the table to a PDF file, against QPrinter and QPainter drawing the same cell
//   texts row by row on the window's thread from plain arrays of their own; after every
//   iteration each PDF file must hold as many pages as laid out, and every cell of the table its
//   own text in its own place: the words of the PDF (read back with poppler's pdftotext, each
//   with its box) that lie in a printed column of a page, top to bottom, are that column's cells
//   of the rows the page shows, word for word, each cell on a line of its own below the one
//   above;
// - Export > Excel until the workbook is saved, against libxlsxwriter alone writing the same cells
//   (numbers as numbers) from plain arrays of its own; after every iteration both workbooks'
//   cells must be what the table shows;
// The table is the summary of the program's real search (ResultsFolders.h) at 10,000, 100,000 and
// 200,000 rows, opened in the program (ResultsProgram.h).
// - the folder picker over a results folder of 275,000 files, until it lists the folder and
//   completes its typed path, against a plain listing of the folder.
// "longest_stall_ms" is the longest time the window's event loop could not run meanwhile (a
// timer asks every 5 ms); every benchmark prints both times, both processor times, their ratio
// and the load.

#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"
#include "bench/ResultsProgram.h"
#include "bench/Workbooks.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/FolderPicker.h"
#include "platform/gui/Shell.h"
#include "tests/support/shared/TextRecordingPage.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The summary of the real search at `rows` rows, in the order of the scans, every row taken;
// one program at a time (each size opened once, in turn). Null without the real search.
std::unique_ptr<zarbench::ResultsProgram> gProgram;
int gProgramRows = 0;
const zar::CGXGridWnd* ShownTable(int rows) {
    if (gProgramRows != rows) {
        gProgram.reset();
        gProgramRows = rows;
        const QString folder = zarbench::ResultsFolder(rows);
        if (folder.isEmpty()) return nullptr;
        gProgram = std::make_unique<zarbench::ResultsProgram>();
        if (gProgram->Open(folder) < rows) {
            gProgram.reset();
            return nullptr;
        }
        gProgram->Summary()->SortByColumn(1);
        QCoreApplication::processEvents();
    }
    return gProgram ? gProgram->Summary()->Grid() : nullptr;
}

// The summary at the benchmark's row count; null, the benchmark skipped, without it.
const zar::CGXGridWnd* Table(benchmark::State& state) {
    const zar::CGXGridWnd* table = ShownTable(static_cast<int>(state.range(0)));
    if (!table) state.SkipWithError("the results were not shown (real data, comet-ms?)");
    return table;
}

// The program's messages printed, and nothing handed to the desktop.
void Quiet() {
    zar::SetMessageBoxHandler([](const zar::MessageBoxRequest& r) {
        if (!r.text.startsWith(QStringLiteral("The table was exported")))
            std::fprintf(stderr, "%s\n", qPrintable(r.text.simplified()));
        return zar::DefaultAnswer(r.style);
    });
    zar::SetShellOpener([](const QUrl&, const QString&) { return true; });
}

void PdfPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(48, 48, 24, 72), QPageLayout::Point);
    printer.setPageOrientation(QPageLayout::Landscape);
}

// ---- Ctrl+P until the dialog shows ----

void BM_PrintDialogShows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const zar::CGXGridWnd* table = Table(state);
    if (!table) return;
    const zar::CGXGridWnd& grid = *table;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir.filePath(QStringLiteral("t.pdf")));
    double longestStall = 0.0;
    const auto showDialog = [&printer] {
        QPrintDialog dialog(&printer);
        dialog.show();
        QCoreApplication::processEvents();
        const bool shown = dialog.isVisible();
        dialog.hide();
        return shown;
    };
    bool shown = true;
    zarbench::RunInterleaved(
        state, "dialog",
        [&] {
            zarbench::StallWatch watch;
            // What the view does before the dialog: the table's snapshot, its orientation.
            const zar::GridPrintSource source = zar::TakePrintSource(grid);
            zar::PrepareGridPrinter(source, printer);
            shown = showDialog() && shown;
            longestStall = std::max(longestStall, watch.Longest());
        },
        [&] { shown = showDialog() && shown; });
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longestStall;
    if (!shown) state.SkipWithError("the dialog did not show");
}
BENCHMARK(BM_PrintDialogShows)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// ---- the printout ----

// The anchor's layout, as a printout of a table lays it out: each column as wide as its widest
// text (every row measured, as ours measures every row), with a blank of half a character on
// either side, the whole shrunk to fit across the page; one line a row, the titles on every page.
struct PlainLayout {
    QFont font;
    double rowHeight = 0.0;
    double padding = 0.0;
    std::vector<double> left;  // the columns' edges, device pixels
    int perPage = 1;
};
PlainLayout LayOutPlainly(const zarbench::PlainTable& table, QFont font, const QRectF& page,
                          double resolution) {
    PlainLayout layout;
    font.setPixelSize(std::max(1, static_cast<int>(7.0 * resolution / 72.0)));
    std::vector<double> needs(static_cast<std::size_t>(table.cols), 0.0);
    {
        const QFontMetricsF metrics(font);
        const double blank = 0.5 * metrics.averageCharWidth();
        for (int r = 0; r < table.rows; ++r)
            for (int c = 0; c < table.cols; ++c) {
                const std::string& text = table.at(r, c).text;
                if (text.empty()) continue;
                double& need = needs[static_cast<std::size_t>(c)];
                need = std::max(
                    need, metrics.horizontalAdvance(QString::fromStdString(text)) + 2.0 * blank);
            }
    }
    double total = 0.0;
    for (const double need : needs) total += need;
    // Shrunk to fit: the type and the columns alike (a little more, for the type's rounding).
    const double zoom = total > page.width() ? 0.98 * page.width() / total : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * zoom)));
    layout.font = font;
    const QFontMetricsF metrics(font);
    layout.padding = 0.5 * metrics.averageCharWidth();
    layout.rowHeight = metrics.height() * 1.3;
    layout.left = {0};
    for (const double need : needs) layout.left.push_back(layout.left.back() + need * zoom);
    layout.perPage = std::max(1, static_cast<int>(page.height() / layout.rowHeight) - 1);
    return layout;
}

// The anchor's printout, from its own arrays.
int PrintPlainly(const zarbench::PlainTable& table, QFont font, QPainter& painter,
                 const QRectF& page, double resolution, const std::function<void()>& newPage) {
    const PlainLayout layout = LayOutPlainly(table, std::move(font), page, resolution);
    painter.setFont(layout.font);
    const std::vector<double>& left = layout.left;
    int pages = 0;
    for (int first = 1; first < table.rows; first += layout.perPage) {
        if (pages++ > 0) newPage();
        const auto drawRow = [&](int row, double y) {
            for (int c = 0; c < table.cols; ++c) {
                const QRectF cell(left[c], y, left[c + 1] - left[c], layout.rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(layout.padding, 0, -layout.padding, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromStdString(table.at(row, c).text));
            }
        };
        drawRow(0, 0);
        for (int r = first; r < first + layout.perPage && r < table.rows; ++r)
            drawRow(r, (r - first + 1) * layout.rowHeight);
    }
    return pages;
}

// The pages of a PDF file: its page objects.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0;
         at = pdf.indexOf("/Type /Page", at + 1))
        if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++pages;
    return pages;
}

// A text without its blanks and line ends: a printout wraps a long cell inside its column.
QString Solid(const QString& text) {
    QString solid;
    solid.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) solid += c;
    return solid;
}

// Where a printout puts the table's cells: the printed columns' edges across the page and the
// table column each shows (-1: the rows' numbers), the band down the page the table lies in
// (the header and footer lie outside it), all in points from the page's top left corner, and
// the table rows each page shows, its title rows first.
struct PrintedCells {
    std::vector<double> edges;
    std::vector<int> columns;
    double top = 0.0;
    double bottom = 0.0;
    std::vector<std::vector<int>> rows;
};

// The anchor's, laid out as it prints on that printer.
PrintedCells PlainCells(const zarbench::PlainTable& table, const QFont& font,
                        const QPrinter& printer) {
    const QRectF points = printer.pageLayout().paintRect(QPageLayout::Point);
    const double resolution = printer.resolution();
    const PlainLayout layout = LayOutPlainly(
        table, font,
        QRectF(QPointF(), printer.pageLayout().paintRectPixels(printer.resolution()).size()),
        resolution);
    PrintedCells cells;
    for (const double x : layout.left) cells.edges.push_back(points.left() + x * 72.0 / resolution);
    for (int c = 0; c < table.cols; ++c) cells.columns.push_back(c);
    cells.top = points.top();
    cells.bottom = points.bottom();
    for (int first = 1; first < table.rows; first += layout.perPage) {
        std::vector<int> rows = {0};
        for (int r = first; r < first + layout.perPage && r < table.rows; ++r) rows.push_back(r);
        cells.rows.push_back(std::move(rows));
    }
    return cells;
}

// Ours, from the printout's own plan on that printer (set up as ours sets it up).
PrintedCells GridCells(const zar::GridPrintSource& source, const QPrinter& printer) {
    constexpr double kGridUnitsPerInch = 96.0;
    const QRectF points = printer.pageLayout().paintRect(QPageLayout::Point);
    const QSizeF area = points.size() * (kGridUnitsPerInch / 72.0);
    const zar::GridPrintPlan plan = zar::PlanGridPrint(source, area.width(), area.height());
    PrintedCells cells;
    if (plan.layouts.empty()) return cells;
    const zar::GridPrintLayout& layout = plan.layouts.front();
    const double toPoints = 72.0 / kGridUnitsPerInch;
    double x = 0.0;
    cells.edges.push_back(points.left());
    for (const double w : layout.widths) {
        x += w;
        cells.edges.push_back(points.left() + x * layout.zoom * toPoints);
    }
    for (const int col : plan.columns) cells.columns.push_back(col - 1);
    cells.top = points.top() + plan.headerBand * toPoints;
    cells.bottom = points.top() + (area.height() - plan.footerBand) * toPoints;
    for (const zar::GridPrintPage& page : plan.pages) {
        std::vector<int> rows;
        for (int r = 0; r < plan.titleRows && r <= plan.lastRow; ++r) rows.push_back(r);
        for (int r = page.firstRow; r <= page.lastRow; ++r) rows.push_back(r);
        cells.rows.push_back(std::move(rows));
    }
    return cells;
}

// The words of a PDF file's text with their boxes in points (pdftotext -bbox), page by page; false
// with why when it cannot be read.
struct PdfWord {
    double x = 0.0;
    double y = 0.0;
    double bottom = 0.0;
    QString text;
};
bool PdfWords(const QString& path, std::vector<std::vector<PdfWord>>& pages, QString& why) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(-1) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0) {
        why = QStringLiteral("pdftotext could not read ") + path + QStringLiteral(": ") +
              QString::fromLocal8Bit(reader.readAllStandardError()).trimmed();
        return false;
    }
    QXmlStreamReader xml(reader.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"page") {
            pages.emplace_back();
        } else if (xml.name() == u"word" && !pages.empty()) {
            PdfWord word;
            const QXmlStreamAttributes a = xml.attributes();
            word.x = a.value(QStringLiteral("xMin")).toDouble();
            word.y = a.value(QStringLiteral("yMin")).toDouble();
            word.bottom = a.value(QStringLiteral("yMax")).toDouble();
            word.text = xml.readElementText();
            pages.back().push_back(std::move(word));
        }
    }
    if (xml.hasError()) {
        why = QStringLiteral("pdftotext's words of ") + path +
              QStringLiteral(" could not be read: ") + xml.errorString();
        return false;
    }
    return true;
}

// Whether every cell of the table stands in a PDF file with its own text in its own place: on
// each page, the words that start in a printed column within the table's band, top to bottom
// (left to right on a line), are the cells of that column in the rows the page shows, each cell
// whole words (blanks and line ends do not count: a long cell wraps inside its column), each
// starting on a line below the one above it. What differs is told in `why`.
bool PdfCellsAreTheTables(const QString& path, const zarbench::PlainTable& table,
                          const PrintedCells& printed, QString& why) {
    std::vector<std::vector<PdfWord>> pages;
    if (!PdfWords(path, pages, why)) return false;
    if (pages.size() != printed.rows.size() || printed.edges.size() < 2) {
        why = QStringLiteral("it has %1 pages where %2 were laid out")
                  .arg(pages.size())
                  .arg(printed.rows.size());
        return false;
    }
    // A word starts in a column where its box does, give or take a fraction of a point.
    constexpr double kSlack = 0.5;
    const auto shownText = [&](int row, int col) {
        if (col >= 0) return QString::fromStdString(table.at(row, col).text);
        return row == 0 ? QString() : QString::number(row);
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (std::size_t k = 0; k + 1 < printed.edges.size(); ++k) {
            std::vector<const PdfWord*> words;
            for (const PdfWord& w : pages[p])
                if (w.x >= printed.edges[k] - kSlack && w.x < printed.edges[k + 1] - kSlack &&
                    w.y >= printed.top - kSlack && w.bottom <= printed.bottom + kSlack)
                    words.push_back(&w);
            // Top to bottom by line (a line's words share their top, give or take), then left to
            // right.
            std::sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) {
                if (std::abs(a->y - b->y) > 1.0) return a->y < b->y;
                return a->x < b->x;
            });
            std::size_t next = 0;
            double lineAbove = -1.0;
            const int col = printed.columns[k];
            const auto differ = [&](int row, const QString& what) {
                why = QStringLiteral("page %1, column %2, row %3 of the table: %4")
                          .arg(p + 1)
                          .arg(col + 1)
                          .arg(row)
                          .arg(what);
                return false;
            };
            for (const int row : printed.rows[p]) {
                const QString expected = Solid(shownText(row, col));
                if (expected.isEmpty()) continue;
                if (next >= words.size())
                    return differ(row, QStringLiteral("\"%1\" is not printed").arg(expected));
                if (words[next]->y <= lineAbove + 1.0)
                    return differ(
                        row,
                        QStringLiteral("\"%1\" does not start a line of its own").arg(expected));
                lineAbove = words[next]->y;
                QString read;
                while (next < words.size() && read.size() < expected.size())
                    read += Solid(words[next++]->text);
                if (read != expected)
                    return differ(row, QStringLiteral("it reads \"%1\" where the cell reads \"%2\"")
                                           .arg(read, expected));
            }
            if (next < words.size())
                return differ(
                    -1,
                    QStringLiteral("\"%1\" is printed below its last cell").arg(words[next]->text));
        }
    }
    return true;
}

void BM_PrintTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const zar::CGXGridWnd* table = Table(state);
    if (!table) return;
    const zar::CGXGridWnd& grid = *table;
    const zarbench::PlainTable plain = zarbench::TakePlainTable(grid);
    const QFont font = grid.font();
    Quiet();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        state.SkipWithError(
            "pdftotext reads the printout back: scripts/install-deps.sh installs it");
        return;
    }
    QTemporaryDir dir;
    // How many pages each lays out, at the printer's resolution, as each prints, and where each
    // puts the cells.
    int pages = 0;
    int anchorPages = 0;
    PrintedCells oursCells;
    PrintedCells anchorCells;
    {
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, dir.filePath(QStringLiteral("x.pdf")));
        const zar::GridPrintSource source = zar::TakePrintSource(grid);
        zar::PrepareGridPrinter(source, printer);
        const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        zartest::TextRecordingPage ours(area.width(), area.height(), printer.resolution());
        QPainter painter(&ours);
        pages = zar::PaintGridPages(source, painter, QRectF(QPointF(), area), printer.resolution(),
                                    [] {});
        oursCells = GridCells(source, printer);
    }
    {
        // The anchor prints on a page as the printer comes (not turned as ours sets it up), at
        // the printer's resolution: its pages are laid out so too.
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, dir.filePath(QStringLiteral("x.pdf")));
        const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        zartest::TextRecordingPage anchor(area.width(), area.height(), printer.resolution());
        QPainter painter(&anchor);
        anchorPages = PrintPlainly(plain, font, painter, QRectF(QPointF(), area),
                                   printer.resolution(), [] {});
        anchorCells = PlainCells(plain, font, printer);
    }
    double longestStall = 0.0;
    bool printed = true;
    int printedPages = 0;
    int anchorPrintedPages = 0;
    bool differ = false;
    QString textDiffers;
    zarbench::RunInterleaved(
        state, "qpainter",
        [&] {
            zarbench::StallWatch watch;
            QPrinter printer(QPrinter::HighResolution);
            PdfPrinter(printer, dir.filePath(QStringLiteral("ours.pdf")));
            const zar::GridPrintSource source = zar::TakePrintSource(grid);
            zar::PrepareGridPrinter(source, printer);
            printed = zar::PrintGridInBackground(source, printer, nullptr) && printed;
            longestStall = std::max(longestStall, watch.Longest());
        },
        [&] {
            QPrinter printer(QPrinter::HighResolution);
            PdfPrinter(printer, dir.filePath(QStringLiteral("anchor.pdf")));
            QPainter painter(&printer);
            PrintPlainly(plain, font, painter,
                         QRectF(QPointF(),
                                printer.pageLayout().paintRectPixels(printer.resolution()).size()),
                         printer.resolution(), [&printer] { printer.newPage(); });
            painter.end();
        },
        [&] {
            // What each printed on its timed path: as many pages as laid out, and the table's
            // text.
            printedPages = PdfPages(dir.filePath(QStringLiteral("ours.pdf")));
            anchorPrintedPages = PdfPages(dir.filePath(QStringLiteral("anchor.pdf")));
            differ = differ || printedPages != pages || anchorPrintedPages != anchorPages;
            // Ours numbers its rows; the anchor does not.
            for (const bool oursSide : {true, false}) {
                const QString side = oursSide ? QStringLiteral("ours") : QStringLiteral("anchor");
                QString why;
                if (textDiffers.isEmpty() &&
                    !PdfCellsAreTheTables(dir.filePath(side + QStringLiteral(".pdf")), plain,
                                          oursSide ? oursCells : anchorCells, why))
                    textDiffers = side + QStringLiteral(": ") + why;
            }
        });
    state.counters["rows"] = rows;
    state.counters["pages"] = printedPages;
    state.counters["anchor_pages"] = anchorPrintedPages;
    state.counters["longest_stall_ms"] = longestStall;
    if (!printed) state.SkipWithError("the printout failed");
    if (!textDiffers.isEmpty()) {
        std::fprintf(stderr, "a printout's text is not the table's: %s\n", qPrintable(textDiffers));
        state.SkipWithError("a printout's text is not the table's");
    }
    if (differ) {
        std::fprintf(stderr, "pages laid out %d, printed %d; the anchor's %d, printed %d\n", pages,
                     printedPages, anchorPages, anchorPrintedPages);
        state.SkipWithError("the printouts have other pages than laid out");
    }
}
BENCHMARK(BM_PrintTable)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// ---- Export > Excel ----

void BM_ExportTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const zar::CGXGridWnd* table = Table(state);
    if (!table) return;
    const zar::CGXGridWnd& grid = *table;
    // The anchor's own arrays: what the table shows, taken once.
    const zarbench::PlainTable plain = zarbench::TakePlainTable(grid);
    Quiet();
    zarbench::RunExportAgainstLibrary(state, grid, plain, rows,
                                      "a workbook differs from the table");
}
BENCHMARK(BM_ExportTable)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---- the folder picker ----

constexpr int kPickerFiles = 275000;

// A results folder of a large search: a .dta and a .out file a spectrum, and three folders.
// Made once and kept between runs.
QString ResultsFolderOfManyFiles() {
    const QString folder =
        zarbench::BenchDataFolder() + QStringLiteral("/picker-%1/results").arg(kPickerFiles);
    const QString done = folder + QStringLiteral("/../made");
    if (QFile::exists(done)) return folder;
    QDir().mkpath(folder);
    for (const char* sub : {"run 1", "run 2", "run 10"}) QDir(folder).mkdir(QLatin1String(sub));
    for (int i = 0; i < kPickerFiles / 2; ++i)
        for (const char* suffix : {"dta", "out"}) {
            const QByteArray name =
                QFile::encodeName(folder) +
                QByteArray("/BSA2.%1.%1.2.").replace("%1", QByteArray::number(10000 + i)) + suffix;
            std::fclose(std::fopen(name.constData(), "w"));
        }
    std::fclose(std::fopen(QFile::encodeName(done).constData(), "w"));
    return folder;
}

int ListPlainly(const QString& folder) {
    int entries = 0;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (::readdir(dir)) ++entries;
        ::closedir(dir);
    }
    return entries;
}

void BM_FolderPicker(benchmark::State& state) {
    const QString folder = ResultsFolderOfManyFiles();
    Quiet();
    double longestStall = 0.0;
    long growthKiB = 0;
    int listed = 0;
    int completions = 0;
    int entries = 0;
    zarbench::RunInterleaved(
        state, "readdir",
        [&] {
            const long before = zarbench::ProcessStatusKiB("VmRSS");
            zarbench::StallWatch watch;
            // Opened on the results folder, then its path typed into the path box.
            zar::CFolderPickerDlg dialog(nullptr, QStringLiteral("Select Results Directory"),
                                         folder);
            dialog.show();
            while (!dialog.IsListed())
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            QLineEdit* edit = dialog.PathEdit();
            edit->setFocus();
            edit->setText(folder);
            QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
            QCoreApplication::sendEvent(edit, &slash);
            while (dialog.CompletionFolders().size() < 3)
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            listed = static_cast<int>(dialog.ListedFolders().size());
            completions = static_cast<int>(dialog.CompletionFolders().size());
            longestStall = std::max(longestStall, watch.Longest());
            growthKiB = std::max(growthKiB, zarbench::ProcessStatusKiB("VmRSS") - before);
            dialog.hide();
        },
        [&] { entries = ListPlainly(folder); });
    state.counters["files"] = entries - 2;
    state.counters["folders_listed"] = listed;
    state.counters["completions"] = completions;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["rss_growth_mb"] = growthKiB / 1024.0;
    if (listed != 3 || completions != 3) state.SkipWithError("the picker did not list the folders");
}
BENCHMARK(BM_FolderPicker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the program sets it, before any thread starts: the export keeps its
    // memory for the next by those rules.
    zar::SetAllocatorRules();
    zarbench::WindowBenchmarks program;
    program.afterBenchmarks = [] { gProgram.reset(); };
    return zarbench::RunWindowBenchmarks(argc, argv, program);
}
