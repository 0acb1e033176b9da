// What a user waits for when he prints or exports a large search summary, and when he picks a
// results folder of a large search, each timed in turn with its anchor in the same run:
// - Ctrl+P until the print dialog shows, at 10,000, 100,000 and 200,000 rows, against Qt's print
//   dialog shown by itself;
// - the printout of the table to a PDF file, against QPrinter and QPainter drawing the same cell
//   texts row by row on the window's thread from plain arrays of their own; after every
//   iteration each PDF file must hold as many pages as laid out, and its text (read back with
//   poppler's pdftotext) every cell's of the table;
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
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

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

// The column widths a table shows.
std::vector<int> ColumnWidths(const zar::CGXGridWnd& grid) {
    std::vector<int> widths;
    for (int c = 1; c <= grid.GetColCount(); ++c) widths.push_back(grid.GetColWidth(c));
    return widths;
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

// The anchor's printout: every cell's text at fixed column positions (the screen's widths
// scaled to the page), one line a row, the titles on every page, from its own arrays.
int PrintPlainly(const zarbench::PlainTable& table, const std::vector<int>& widths, QFont font,
                 QPainter& painter, const QRectF& page, double resolution,
                 const std::function<void()>& newPage) {
    font.setPixelSize(std::max(1, static_cast<int>(7.0 * resolution / 72.0)));
    painter.setFont(font);
    const double rowHeight = QFontMetricsF(font).height() * 1.3;
    double total = 0;
    std::vector<double> left{0};
    for (const int w : widths) total += w;
    for (const int w : widths) left.push_back(left.back() + w * page.width() / total);
    const int perPage = std::max(1, static_cast<int>(page.height() / rowHeight) - 1);
    int pages = 0;
    for (int first = 1; first < table.rows; first += perPage) {
        if (pages++ > 0) newPage();
        const auto drawRow = [&](int row, double y) {
            for (int c = 0; c < table.cols; ++c) {
                const QRectF cell(left[c], y, left[c + 1] - left[c], rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromStdString(table.at(row, c).text));
            }
        };
        drawRow(0, 0);
        for (int r = first; r < first + perPage && r < table.rows; ++r)
            drawRow(r, (r - first + 1) * rowHeight);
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

// Whether the text of a PDF file (read back by pdftotext, in the order it was drawn) is the
// table's: every cell below the titles, row after row, each row after its number where the
// printout numbers its rows; besides them only the titles each page repeats and the page lines
// ("Page 3 of 12"). Blanks and line ends do not count. What differs is told in `why`.
bool PdfTextIsTheTables(const QString& path, const zarbench::PlainTable& table, bool rowNumbers,
                        QString& why) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(-1) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0) {
        why = QStringLiteral("pdftotext could not read ") + path + QStringLiteral(": ") +
              QString::fromLocal8Bit(reader.readAllStandardError()).trimmed();
        return false;
    }
    QString printed = Solid(QString::fromUtf8(reader.readAllStandardOutput()));
    static const QRegularExpression pageLine(QStringLiteral("Page[0-9]+of[0-9]+"));
    printed.remove(pageLine);
    QString titles;
    for (int c = 0; c < table.cols; ++c)
        titles += Solid(QString::fromStdString(table.at(0, c).text));
    if (!titles.isEmpty()) printed.remove(titles);
    QString expected;
    for (int r = 1; r < table.rows; ++r) {
        if (rowNumbers) expected += QString::number(r);
        for (int c = 0; c < table.cols; ++c)
            expected += Solid(QString::fromStdString(table.at(r, c).text));
    }
    if (expected.isEmpty()) {
        why = QStringLiteral("the table holds no text");
        return false;
    }
    if (printed == expected) return true;
    qsizetype at = 0;
    while (at < printed.size() && at < expected.size() && printed[at] == expected[at]) ++at;
    why = QStringLiteral(
              "from character %1 of its cells it reads \"%2\" where the table reads \"%3\"")
              .arg(at)
              .arg(printed.mid(at, 40), expected.mid(at, 40));
    return false;
}

void BM_PrintTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const zar::CGXGridWnd* table = Table(state);
    if (!table) return;
    const zar::CGXGridWnd& grid = *table;
    const zarbench::PlainTable plain = zarbench::TakePlainTable(grid);
    const std::vector<int> widths = ColumnWidths(grid);
    const QFont font = grid.font();
    Quiet();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        state.SkipWithError(
            "pdftotext reads the printout back: scripts/install-deps.sh installs it");
        return;
    }
    QTemporaryDir dir;
    // How many pages each lays out, at the printer's resolution, as each prints.
    int pages = 0;
    int anchorPages = 0;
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
    }
    {
        // The anchor prints on a page as the printer comes (not turned as ours sets it up), at
        // the printer's resolution: its pages are laid out so too.
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, dir.filePath(QStringLiteral("x.pdf")));
        const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        zartest::TextRecordingPage anchor(area.width(), area.height(), printer.resolution());
        QPainter painter(&anchor);
        anchorPages = PrintPlainly(plain, widths, font, painter, QRectF(QPointF(), area),
                                   printer.resolution(), [] {});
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
            PrintPlainly(plain, widths, font, painter,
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
                    !PdfTextIsTheTables(dir.filePath(side + QStringLiteral(".pdf")), plain,
                                        oursSide, why))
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
    // The allocator's rules of the program, set before any thread starts, as its entry does.
    zar::SetAllocatorRules();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int code = zarbench::RunBenchmarks(argc, argv);
    gProgram.reset();
    return code;
}
