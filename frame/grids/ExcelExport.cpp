#include "frame/grids/ExcelExport.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/Shell.h"
#include "platform/messages/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

namespace zar {

QString GridExportValue(const CGXGridSnapshot& grid, int row, int col) {
    const CGXGridModel& model = *grid.GetModel();
    // A number goes out whole; the column's number format shows it as the table does.
    if (model.IsNumber(row, col))
        return QString::fromStdString(DoubleToText(model.GetNumber(row, col)));
    return grid.GetValueRowCol(row, col);
}

QString GridExportValue(const CGXGridWnd& grid, int row, int col) {
    return GridExportValue(CGXGridSnapshot(*grid.GetModel()), row, col);
}

std::vector<QStringList> GridExportLines(const CGXGridWnd& grid) {
    return GridExportLines(CGXGridSnapshot(*grid.GetModel()));
}

std::vector<QStringList> GridExportLines(const CGXGridSnapshot& grid, int firstRow, int lastRow) {
    if (lastRow < 0 || lastRow > grid.GetRowCount()) lastRow = grid.GetRowCount();
    std::vector<QStringList> lines;
    lines.reserve(static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0)));
    const CGXCoveredCellIndex spans(*grid.GetModel(), firstRow, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        QStringList cells;
        for (int col = 1; col <= grid.GetColCount(); ++col) {
            // A merged cell's text stands in its first cell only; a value that repeats the
            // one on its left is data all the same.
            if (spans.IsCovered(row, col)) {
                cells.append(QString());
                continue;
            }
            // Rich text (the Pepmap residues) goes out as the letters the table shows.
            QString value = grid.GetStyleRowCol(row, col).control == GridControl::RichEdit
                                ? grid.GetDisplayTextRowCol(row, col)
                                : GridExportValue(grid, row, col);
            value.replace(QLatin1Char('\r'), QLatin1Char(' '));
            value.replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells.append(value);
        }
        lines.push_back(cells);
    }
    return lines;
}

QString ExcelOutputPath(const QString& rawFilePath, const QString& reportName) {
    QString folder;
    QString base;
    if (rawFilePath.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty()) folder = QDir::homePath();
    } else {
        const QString portable = PortablePath(rawFilePath);
        folder = FolderOf(portable);
        if (folder.isEmpty()) folder = QStringLiteral(".");
        base = StripExtension(FileNameOf(portable));
    }
    const QString stem = JoinPath(folder, base + reportName);
    QString path = stem + QStringLiteral(".xlsx");
    if (!QFileInfo::exists(path)) return path;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = stem + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddhhmmss"));
    path = stamp + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stamp + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xlsx");
    return path;
}

namespace {

// Opens the first free "~ZVB%.5d.txt" of the temporary folder, created new so two exports never
// share one.
bool openTempFile(QFile& file) {
    const QString dir = QDir::tempPath();
    for (int n = 0; n <= kMaxExportTempFiles; ++n) {
        file.setFileName(JoinPath(dir, QCFormat("~ZVB%.5d.txt", n)));
        if (file.exists()) continue;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    }
    return false;
}

}  // namespace

QString ExcelSheetName(const QString& rawFilePath, const QString& reportName) {
    if (rawFilePath.isEmpty()) return reportName;
    const QString run = StripExtension(FileNameOf(PortablePath(rawFilePath)));
    return run.isEmpty() ? reportName : run;
}

bool CanWriteInFolder(const QString& folder) {
    QTemporaryFile probe(JoinPath(folder, QStringLiteral(".~write-test-XXXXXX")));
    return probe.open();
}

namespace {

// Rows of the grid turned into lines between two looks at Cancel.
constexpr int kExportLinesAtOnce = 2000;
// Shares of the progress bar: the lines, the text file and its import, the workbook's rows;
// packing the workbook and reading it back take the rest.
constexpr int kLinesShare = 30;
constexpr int kTextShare = 10;
constexpr int kRowsShare = 30;

bool Cancelled(const ExcelExportParams& params) {
    return params.cancel && params.cancel->load();
}

ExcelExportObserver& Observer() {
    static ExcelExportObserver observer;
    return observer;
}

void Report(const ExcelExportParams& params, int percent) {
    if (params.progress) params.progress->store(percent);
    if (Observer()) Observer()(percent);
}

// The grid's lines, slice by slice; false when cancelled.
bool MakeLines(ExcelExportParams& params) {
    const CGXGridSnapshot& grid = *params.cells;
    const int rows = grid.GetRowCount();
    params.lines.reserve(static_cast<std::size_t>(rows) + 1);
    for (int first = 0; first <= rows; first += kExportLinesAtOnce) {
        if (Cancelled(params)) return false;
        std::vector<QStringList> slice =
            GridExportLines(grid, first, std::min(first + kExportLinesAtOnce - 1, rows));
        std::move(slice.begin(), slice.end(), std::back_inserter(params.lines));
        Report(params,
               static_cast<int>(kLinesShare * static_cast<long long>(first) / std::max(rows, 1)));
    }
    return true;
}

}  // namespace

ExcelExportObserver SetExcelExportObserver(ExcelExportObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

int ExcelExportThreadProc(ExcelExportParams* params) {
    if (!params) return kExcelExportNoParameters;
    try {
        if (params->lines.empty() && params->cells && !MakeLines(*params))
            return kExcelExportCancelled;
        Report(*params, kLinesShare);
        CExcelWorkbook workbook;
        workbook.SetSheetName(ExcelSheetName(params->rawFilePath, params->reportName));
        workbook.SetTitle(params->rawFilePath.isEmpty()
                              ? params->reportName
                              : params->reportName + QStringLiteral(" - ") + params->rawFilePath);
        workbook.SetColumnFormats(params->columns);

        QFile temp;
        if (!openTempFile(temp)) {
            params->error = QDir::tempPath();
            return kExcelExportNoTemplateOrTempFile;
        }
        QByteArray text;
        for (const QStringList& line : params->lines)
            text += line.join(QLatin1Char('\t')).toUtf8() + '\n';
        text += '\n';
        // A full temporary folder shows only when the buffered rest is flushed: checked, so a cut
        // table never becomes a workbook.
        const bool written =
            temp.write(text) == text.size() && temp.flush() && temp.error() == QFileDevice::NoError;
        temp.close();
        // Lines made here from the grid's cells go here too, not on the window's thread.
        if (params->cells) std::vector<QStringList>().swap(params->lines);
        text = QByteArray();
        const bool imported = written && workbook.ImportText(temp.fileName());
        QFile::remove(temp.fileName());
        if (!imported) {
            params->error = temp.fileName();
            return kExcelExportNoTemplateOrTempFile;
        }
        if (Cancelled(*params)) return kExcelExportCancelled;
        Report(*params, kLinesShare + kTextShare);
        if (params->outputPath.isEmpty())
            params->outputPath = ExcelOutputPath(params->rawFilePath, params->reportName);
        workbook.SetRowProgress([params](int row, int rows) {
            Report(*params, kLinesShare + kTextShare +
                                static_cast<int>(kRowsShare * static_cast<long long>(row) /
                                                 std::max(rows, 1)));
            return !Cancelled(*params);
        });
        if (!workbook.SaveAs(params->outputPath)) {
            if (Cancelled(*params)) return kExcelExportCancelled;
            params->error = workbook.ErrorString();
            return kExcelExportSaveFailed;
        }
        Report(*params, 100);
        return kExcelExportDone;
    } catch (const std::exception& e) {
        params->error = QString::fromUtf8(e.what());
    } catch (...) {
        params->error = QStringLiteral("unknown error");
    }
    return kExcelExportSaveFailed;
}

QString ExcelExportMessage(int code, const ExcelExportParams& params) {
    switch (code) {
        case kExcelExportDone:
        case kExcelExportCancelled:
            return QString();
        case kExcelExportNoParameters:
            return QStringLiteral("There is nothing to export.");
        case kExcelExportNoExporter:
        case kExcelExportNoSecondExporter:
            return QStringLiteral("The spreadsheet exporter is not available.");
        case kExcelExportNoTemplateOrTempFile:
            return QStringLiteral(
                       "Unable to export the table: no temporary file can be created in %1.")
                .arg(params.error);
        default:
            break;
    }
    return QStringLiteral("Unable to export the table: %1").arg(params.error);
}

namespace {

// The worker's end, posted to the export's own receiver.
constexpr unsigned kMsgExportEnded = WM_USER + 0x320;

// Runs the worker while the window goes on answering: a progress dialog with Cancel shows when
// the export takes a while, and keeps the other windows from changing under it.
int RunExportWorker(ExcelExportParams& params) {
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    params.cancel = &cancel;
    params.progress = &progress;
    QEventLoop loop;
    MessageReceiver receiver;
    bool ended = false;
    receiver.messageMap().on(kMsgExportEnded, [&](const Message&) -> LRESULT {
        ended = true;
        loop.quit();
        return 0;
    });
    QProgressDialog dialog(QStringLiteral("Exporting the table to a workbook..."),
                           QStringLiteral("Cancel"), 0, 100, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Export to Excel"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(kExcelExportProgressDelayMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&cancel] { cancel.store(true); });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { dialog.setValue(progress.load()); });
    ticks.start(100);
    int code = kExcelExportSaveFailed;
    std::thread worker([&] {
        code = ExcelExportThreadProc(&params);
        PostMessage(&receiver, kMsgExportEnded);
    });
    if (!ended) loop.exec();
    // Left early (the program ends): the worker is told to stop before it is waited for.
    if (!ended) cancel.store(true);
    worker.join();
    params.cancel = nullptr;
    params.progress = nullptr;
    return code;
}

}  // namespace

int ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath, const QString& templateName,
                  const QString& reportName, QString* outputPath) {
    // The table as it is now: the worker reads this copy while the window goes on.
    const CGXGridSnapshot cells(*grid.GetModel());
    ExcelExportParams params;
    params.cells = &cells;
    for (int col = 1; col <= grid.GetColCount(); ++col) {
        ExcelColumnFormat f;
        f.widthChars = std::max(4.0, grid.GetColWidth(col) / 7.0);
        const CGXStyle st = grid.GetStyleRowCol(1, col);
        if (st.format == GridNumberFormat::Fixed) f.decimals = st.decimals.value_or(2);
        f.text = st.valueType == GridValueType::Text;
        params.columns.push_back(f);
    }
    params.rawFilePath = rawFilePath;
    params.templateName = templateName;
    params.reportName = reportName;
    params.outputPath = ExcelOutputPath(rawFilePath, reportName);
    if (!CanWriteInFolder(FolderOf(params.outputPath))) {
        // A run on a read-only share or a CD: the workbook goes where the user says.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (start.isEmpty() || !CanWriteInFolder(start)) start = QDir::homePath();
        params.outputPath = ChooseFileToSave(
            QApplication::activeWindow(),
            QStringLiteral("Save the Workbook (the run's folder cannot be written)"),
            JoinPath(start, FileNameOf(params.outputPath)),
            QStringLiteral("Excel Workbook (*.xlsx)"));
        if (params.outputPath.isEmpty()) return kExcelExportCancelled;
        if (!params.outputPath.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            params.outputPath += QStringLiteral(".xlsx");
    }
    const int code = RunExportWorker(params);
    if (code == kExcelExportCancelled) return code;
    if (code != kExcelExportDone) {
        ZarMessageBox(ExcelExportMessage(code, params), MB_OK | MB_ICONEXCLAMATION);
        return code;
    }
    if (outputPath) *outputPath = params.outputPath;
    // The workbook opens in the desktop's spreadsheet program, and the user learns where it
    // is (the failure text tells him when no program can be started).
    if (OpenWithShell(
            params.outputPath, nullptr,
            QStringLiteral(
                "The table was exported to\n%1\nbut no program could be started to open it.")
                .arg(params.outputPath)))
        ZarMessageBox(QStringLiteral("The table was exported to\n%1").arg(params.outputPath),
                      MB_OK | MB_ICONINFORMATION);
    return code;
}

void ExportToXml(const CGXGridWnd&) {}

}  // namespace zar
