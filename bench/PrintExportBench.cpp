// What a user waits for when he prints or exports a large search summary, and when he picks a
// results folder of a large search, each timed in turn with its anchor in the same run:
// - Ctrl+P until the print dialog shows, at 10,000, 100,000 and 200,000 rows, against Qt's print
//   dialog shown by itself;
// - the printout of the table to a PDF file, against QPrinter and QPainter drawing the same cell
//   texts row by row on the window's thread; the texts both lay out are compared first, and
//   after every iteration each PDF file must hold as many pages as laid out;
// - Export > Excel until the workbook is saved, against libxlsxwriter alone writing the same cells
//   (numbers as numbers); the two workbooks' cells are compared after the iterations;
// - the folder picker over a results folder of 275,000 files, until it lists the folder and
//   completes its typed path, against a plain listing of the folder.
// "longest_stall_ms" is the longest time the window's event loop could not run meanwhile (a
// timer asks every 5 ms); every benchmark prints both times, both processor times, their ratio
// and the load.

#include "bench/BenchSupport.h"
#include "bench/Workbooks.h"

#include "frame/grids/ExcelExport.h"
#include "platform/core/MessageBox.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/FolderPicker.h"
#include "platform/gui/Shell.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kColumns = 14;
const char* const kTitles[kColumns] = {"Scan(s)", "MH+",  "z",    "Peptide", "Reference",
                                       "XCorr",   "dCn",  "Sp",   "RSp",     "Ions",
                                       "Count",   "Dupl", "Time", "Mass Err"};

// A summary as the summary view fills it with the hits of BSA2 repeated: scan ranges, MH+ with
// four decimals, charges, peptides of their usual lengths, references, scores with theirs.
void FillSummary(zar::CGXGridWnd& grid, int rows) {
    static const QString peptides[] = {
        QStringLiteral("K.LVNELTEFAK.T"),      QStringLiteral("R.HPEYAVSVLLR.L"),
        QStringLiteral("K.QTALVELLK.H"),       QStringLiteral("R.KVPQVSTPTLVEVSR.S"),
        QStringLiteral("K.YICDNQDTISSK.L"),    QStringLiteral("R.LGEYGFQNALIVR.Y"),
        QStringLiteral("K.DAFLGSFLYEYSR.R"),   QStringLiteral("K.HLVDEPQNLIK.Q"),
        QStringLiteral("R.RHPEYAVSVLLRLAK.E"), QStringLiteral("K.SLHTLFGDELCK.V")};
    static const QString references[] = {QStringLiteral("sp|P02769|ALBU_BOVIN"),
                                         QStringLiteral("sp|P00761|TRYP_PIG"),
                                         QStringLiteral("sp|P02662|CASA1_BOVIN")};
    grid.LockUpdate(true);
    grid.SetColCount(kColumns);
    grid.SetRowCount(rows);
    const int widths[kColumns] = {100, 70, 30, 180, 150, 55, 50, 50, 40, 55, 45, 40, 45, 60};
    for (int c = 1; c <= kColumns; ++c) {
        grid.SetValueRange(0, c, QString::fromLatin1(kTitles[c - 1]));
        grid.SetColWidth(c, widths[c - 1]);
    }
    for (int r = 1; r <= rows; ++r) {
        const int scan = 2 * r + 100;
        grid.SetValueRange(r, 1, QStringLiteral("%1 - %2").arg(scan).arg(scan + 1));
        grid.SetValueRange(r, 2, 900.0 + (r * 7919 % 200000) * 0.01);
        grid.SetValueRange(r, 3, double(1 + r % 3));
        grid.SetValueRange(r, 4, peptides[r % 10]);
        grid.SetValueRange(r, 5, references[r % 3]);
        grid.SetValueRange(r, 6, 1.0 + (r % 400) * 0.01);
        grid.SetValueRange(r, 7, (r % 97) * 0.005);
        grid.SetValueRange(r, 8, 100.0 + r % 900);
        grid.SetValueRange(r, 9, double(1 + r % 50));
        grid.SetValueRange(r, 10, QStringLiteral("%1/%2").arg(5 + r % 20).arg(30 + r % 20));
        grid.SetValueRange(r, 11, double(r % 5));
        grid.SetValueRange(r, 12, double(r % 2));
        grid.SetValueRange(r, 13, double(r % 60));
        grid.SetValueRange(r, 14, (r % 21 - 10) * 0.001);
    }
    grid.SetStyleRange(zar::CGXRange::cols(2, 2),
                       zar::CGXStyle().setFormat(zar::GridNumberFormat::Fixed, 4));
    grid.SetStyleRange(zar::CGXRange::cols(6, 7),
                       zar::CGXStyle().setFormat(zar::GridNumberFormat::Fixed, 3));
    grid.SetStyleRange(zar::CGXRange::cols(8, 8),
                       zar::CGXStyle().setFormat(zar::GridNumberFormat::Fixed, 1));
    grid.SetStyleRange(zar::CGXRange::cols(14, 14),
                       zar::CGXStyle().setFormat(zar::GridNumberFormat::Fixed, 3));
    grid.LockUpdate(false);
}

// One table of each size for the whole run, shown as the summary is; they go before the
// application does.
std::map<int, std::unique_ptr<zar::CGXGridWnd>> gTables;

zar::CGXGridWnd& Table(int rows) {
    auto& table = gTables[rows];
    if (!table) {
        table = std::make_unique<zar::CGXGridWnd>();
        FillSummary(*table, rows);
        table->SetPrintMargins(zar::kResultTablePrintMargins);
        table->resize(1300, 700);
        table->show();
        QCoreApplication::processEvents();
    }
    return *table;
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
    zar::CGXGridWnd& grid = Table(rows);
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

// A paint device that keeps the texts drawn on it, for comparing printouts.
class TextRecorder : public QPaintDevice {
  public:
    TextRecorder(int width, int height) : width_(width), height_(height), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }
    std::vector<QString> texts;

  protected:
    int metric(PaintDeviceMetric which) const override {
        switch (which) {
            case PdmWidth:
                return width_;
            case PdmHeight:
                return height_;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 1000;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        explicit Engine(TextRecorder& device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            device_.texts.push_back(item.text());
        }
        Type type() const override { return User; }

      private:
        TextRecorder& device_;
    };
    int width_;
    int height_;
    Engine engine_;
};

// The anchor's printout: every cell's text at fixed column positions (the screen's widths
// scaled to the page), one line a row, the titles on every page.
int PrintPlainly(const zar::CGXGridWnd& grid, QPainter& painter, const QRectF& page,
                 double resolution, const std::function<void()>& newPage) {
    QFont font = grid.font();
    font.setPixelSize(std::max(1, static_cast<int>(7.0 * resolution / 72.0)));
    painter.setFont(font);
    const double rowHeight = QFontMetricsF(font).height() * 1.3;
    double total = 0;
    std::vector<double> left{0};
    for (int c = 1; c <= grid.GetColCount(); ++c) total += grid.GetColWidth(c);
    for (int c = 1; c <= grid.GetColCount(); ++c)
        left.push_back(left.back() + grid.GetColWidth(c) * page.width() / total);
    const int perPage = std::max(1, static_cast<int>(page.height() / rowHeight) - 1);
    int pages = 0;
    for (int first = 1; first <= grid.GetRowCount(); first += perPage) {
        if (pages++ > 0) newPage();
        const auto drawRow = [&](int row, double y) {
            for (int c = 1; c <= grid.GetColCount(); ++c) {
                const QRectF cell(left[c - 1], y, left[c] - left[c - 1], rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 grid.GetDisplayTextRowCol(row, c));
            }
        };
        drawRow(0, 0);
        for (int r = first; r < first + perPage && r <= grid.GetRowCount(); ++r)
            drawRow(r, (r - first + 1) * rowHeight);
    }
    return pages;
}

// The texts of the table's cells a printout drew: the titles and the page numbers left out.
std::vector<QString> CellTexts(std::vector<QString> texts) {
    std::vector<QString> cells;
    for (QString& t : texts) {
        if (t.startsWith(QStringLiteral("Page ")) || t.isEmpty()) continue;
        if (std::any_of(std::begin(kTitles), std::end(kTitles),
                        [&t](const char* title) { return t == QLatin1String(title); }))
            continue;
        cells.push_back(std::move(t));
    }
    std::sort(cells.begin(), cells.end());
    return cells;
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

void BM_PrintTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    zar::CGXGridWnd& grid = Table(rows);
    Quiet();
    QTemporaryDir dir;
    // Both print the same texts, each once; and how many pages each takes.
    int pages = 0;
    int anchorPages = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, dir.filePath(QStringLiteral("x.pdf")));
        const zar::GridPrintSource source = zar::TakePrintSource(grid);
        zar::PrepareGridPrinter(source, printer);
        const QSize area = printer.pageLayout().paintRectPixels(96).size();
        TextRecorder ours(area.width(), area.height());
        TextRecorder anchor(area.width(), area.height());
        {
            QPainter painter(&ours);
            pages = zar::PaintGridPages(source, painter, QRectF(QPointF(), area), 96.0, [] {});
        }
        {
            QPainter painter(&anchor);
            anchorPages = PrintPlainly(grid, painter, QRectF(QPointF(), area), 96.0, [] {});
        }
        if (CellTexts(ours.texts) != CellTexts(anchor.texts)) {
            state.SkipWithError("the printouts differ in their texts");
            return;
        }
    }
    double longestStall = 0.0;
    bool printed = true;
    int printedPages = 0;
    int anchorPrintedPages = 0;
    bool differ = false;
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
            PrintPlainly(grid, painter,
                         QRectF(QPointF(),
                                printer.pageLayout().paintRectPixels(printer.resolution()).size()),
                         printer.resolution(), [&printer] { printer.newPage(); });
            painter.end();
        },
        [&] {
            // What each printed on its timed path: as many pages as the texts compared above.
            printedPages = PdfPages(dir.filePath(QStringLiteral("ours.pdf")));
            anchorPrintedPages = PdfPages(dir.filePath(QStringLiteral("anchor.pdf")));
            differ = differ || printedPages != pages || anchorPrintedPages != anchorPages;
        });
    state.counters["rows"] = rows;
    state.counters["pages"] = printedPages;
    state.counters["anchor_pages"] = anchorPrintedPages;
    state.counters["longest_stall_ms"] = longestStall;
    if (!printed) state.SkipWithError("the printout failed");
    if (differ) state.SkipWithError("the printouts have other pages than laid out");
}
BENCHMARK(BM_PrintTable)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// ---- Export > Excel ----

// The anchor: libxlsxwriter writing the table's cells, numbers as numbers with their decimals.
void WriteWithLibrary(const zar::CGXGridWnd& grid, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    std::map<int, lxw_format*> formats;
    for (int r = 0; r <= grid.GetRowCount(); ++r)
        for (int c = 1; c <= grid.GetColCount(); ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c - 1);
            if (grid.GetModel()->IsNumber(r, c)) {
                const int decimals = grid.GetStyleRowCol(r, c).decimals.value_or(-1);
                lxw_format*& f = formats[decimals];
                if (!f && decimals >= 0) {
                    f = workbook_add_format(wb);
                    const QByteArray pattern =
                        decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
                    format_set_num_format(f, pattern.constData());
                }
                worksheet_write_number(ws, row, col, grid.GetModel()->GetNumber(r, c), f);
            } else {
                const QString text = grid.GetValueRowCol(r, c);
                if (!text.isEmpty())
                    worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
            }
        }
    workbook_close(wb);
}

void BM_ExportTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    zar::CGXGridWnd& grid = Table(rows);
    Quiet();
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("BSA2.mzML"));
    double longestStall = 0.0;
    int code = -1;
    QString last;
    zarbench::RunInterleaved(
        state, "library",
        [&] {
            zarbench::StallWatch watch;
            if (!last.isEmpty()) QFile::remove(last);
            code = zar::ExportToExcel(grid, run, QStringLiteral("SorvexSummary.xlt"),
                                      QStringLiteral("SorvexSummaryReport"), &last);
            longestStall = std::max(longestStall, watch.Longest());
        },
        [&] { WriteWithLibrary(grid, dir.filePath(QStringLiteral("anchor.xlsx"))); });
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longestStall;
    if (code != zar::kExcelExportDone) {
        state.SkipWithError("the export failed");
        return;
    }
    // The same cells: ours start below the title row and a blank one.
    if (zarbench::WorkbookCells(last, 3) !=
        zarbench::WorkbookCells(dir.filePath(QStringLiteral("anchor.xlsx")), 1))
        state.SkipWithError("the workbooks differ in their cells");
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gTables.clear();
    return 0;
}
