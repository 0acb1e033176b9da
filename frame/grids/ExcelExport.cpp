#include "frame/grids/ExcelExport.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/Shell.h"
#include "platform/gui/WorkProgressDlg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <iterator>
#include <utility>

namespace zar {

QString GridExportValue(const CGXGridSnapshot& grid, int row, int col) {
    // A number goes out as the table shows it (its format's decimals, in the "C" format): the
    // sheet holds the value the user read, not digits the screen never showed.
    if (grid.IsNumber(row, col)) return grid.GetDisplayTextRowCol(row, col);
    return grid.GetValueRowCol(row, col);
}

QString GridExportValue(const CGXGridWnd& grid, int row, int col) {
    return GridExportValue(*grid.GetModel()->TakeSnapshot(), row, col);
}

std::vector<QStringList> GridExportLines(const CGXGridWnd& grid) {
    return GridExportLines(*grid.GetModel()->TakeSnapshot());
}

ExcelCellFormat GridExportCellFormat(const CGXGridSnapshot& grid, int row, int col, int titleRows) {
    ExcelCellFormat f;
    if (row < titleRows) {
        f.kind = ExcelCellFormat::Kind::Text;
        return f;
    }
    const CGXStyle style = grid.GetStyleRowCol(row, col);
    if (grid.IsNumber(row, col)) {
        f.kind = ExcelCellFormat::Kind::Number;
        switch (style.format.value_or(GridNumberFormat::General)) {
            case GridNumberFormat::Fixed:
                f.decimals = style.decimals.value_or(2);
                break;
            case GridNumberFormat::Scientific:
                f.scientific = true;
                f.decimals = style.decimals.value_or(2);
                break;
            case GridNumberFormat::General:
                break;
        }
        return f;
    }
    // A label ("50.60", peptide 50 piece 60, is no 50.6) and the residues of rich text stay text.
    if (style.valueType == GridValueType::Text || style.control == GridControl::RichEdit)
        f.kind = ExcelCellFormat::Kind::Text;
    return f;
}

std::vector<QStringList> GridExportLines(const CGXGridSnapshot& grid, int firstRow, int lastRow) {
    if (lastRow < 0 || lastRow > grid.GetRowCount()) lastRow = grid.GetRowCount();
    std::vector<QStringList> lines;
    lines.reserve(static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0)));
    const CGXSnapshotSpans spans(grid, firstRow, lastRow);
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

// Opens the first free "~ZVB%.5d.txt" of the user's temporary folder, created new and for the
// user alone, so two exports never share one and no other user reads the table.
bool openTempFile(QFile& file, const QString& folder) {
    for (int n = 0; n <= kMaxExportTempFiles; ++n) {
        const QString name = JoinPath(folder, QCFormat("~ZVB%.5d.txt", n));
        if (QFileInfo::exists(name)) continue;
        if (MakeTemporaryFile(file, name)) return true;
    }
    return false;
}

void removeTempFile(QFile& file) {
    file.close();
    RemoveTemporaryFile(file.fileName());
}

}  // namespace

QString ExcelSheetName(const QString& rawFilePath, const QString& reportName) {
    if (rawFilePath.isEmpty()) return reportName;
    const QString run = StripExtension(FileNameOf(PortablePath(rawFilePath)));
    return run.isEmpty() ? reportName : run;
}

QString ExcelTitle(const ExcelExportParams& params) {
    QString title = params.rawFilePath.isEmpty()
                        ? params.reportName
                        : params.reportName + QStringLiteral(" - ") + params.rawFilePath;
    if (!params.caveat.isEmpty()) title += QStringLiteral(" (%1)").arg(params.caveat);
    return title;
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
    if (params.progress) params.progress(percent);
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
        workbook.SetTitle(ExcelTitle(*params));
        workbook.SetColumnFormats(params->columns);
        if (params->cells) {
            // The lines hold the grid's columns 1..C.
            workbook.SetCellFormats(
                [cells = params->cells, titleRows = params->titleRows](int row, int col) {
                    return GridExportCellFormat(*cells, row, col + 1, titleRows);
                });
        }

        QString why;
        const QString tempFolder = PrivateTempFolder(&why);
        QFile temp;
        if (tempFolder.isEmpty() || !openTempFile(temp, tempFolder)) {
            params->error =
                tempFolder.isEmpty()
                    ? QStringLiteral("no temporary file can be made: %1.").arg(why)
                    : QStringLiteral("no temporary file can be made in %1.").arg(tempFolder);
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
        const QString writeError = temp.errorString();
        temp.close();
        Report(*params, kLinesShare + kTextShare / 2);
        // Lines made here from the grid's cells go here too, not on the window's thread.
        if (params->cells) std::vector<QStringList>().swap(params->lines);
        text = QByteArray();
        const bool imported = written && workbook.ImportText(temp.fileName());
        removeTempFile(temp);
        if (!imported) {
            QString reason = WriteFailureReason(0, tempFolder);
            if (reason.isEmpty()) reason = written ? workbook.ErrorString() : writeError;
            params->error = QStringLiteral("the temporary file %1 could not be written: %2.")
                                .arg(temp.fileName(), reason);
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
        default:
            break;
    }
    return QStringLiteral("Unable to export the table: %1").arg(params.error);
}

int ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath, const QString& templateName,
                  const QString& reportName, QString* outputPath) {
    // The table as it is now: the worker reads this snapshot while the window goes on.
    auto params = std::make_shared<ExcelExportParams>();
    params->cells = grid.GetModel()->TakeSnapshot();
    params->titleRows = std::max(grid.PrintProperties().titleRows, 1);
    params->caveat = GridCaveat(grid);
    for (int col = 1; col <= grid.GetColCount(); ++col) {
        ExcelColumnFormat f;
        f.widthChars = std::max(4.0, grid.GetColWidth(col) / 7.0);
        params->columns.push_back(f);
    }
    params->rawFilePath = rawFilePath;
    params->templateName = templateName;
    params->reportName = reportName;
    params->outputPath = ExcelOutputPath(rawFilePath, reportName);
    // From here on the grid may go (the file dialog and the export wait in event loops of
    // their own): nothing of it is read again.
    QWidget* window = QApplication::activeWindow();
    if (!CanWriteInFolder(FolderOf(params->outputPath))) {
        // A run on a read-only share or a CD: the workbook goes where the user says.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (start.isEmpty() || !CanWriteInFolder(start)) start = QDir::homePath();
        params->outputPath = ChooseFileToSave(
            window, QStringLiteral("Save the Workbook (the run's folder cannot be written)"),
            JoinPath(start, FileNameOf(params->outputPath)),
            QStringLiteral("Excel Workbook (*.xlsx)"));
        if (params->outputPath.isEmpty()) return kExcelExportCancelled;
        if (!params->outputPath.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            params->outputPath += QStringLiteral(".xlsx");
        window = QApplication::activeWindow();
    }
    auto code = std::make_shared<int>(kExcelExportSaveFailed);
    QPointer<CWorkProgressDlg> dialog =
        new CWorkProgressDlg(QStringLiteral("Export to Excel"), window);
    dialog->StatusText()->setText(QStringLiteral("Exporting the table to a workbook..."));
    dialog->RunModal(
        [params, code](WorkerTask& task) {
            params->cancel = &task.CancelFlag();
            params->progress = [&task](int percent) { task.SetProgress(percent); };
            *code = ExcelExportThreadProc(params.get());
            params->cancel = nullptr;
            params->progress = {};
            // The snapshot is let go here, not on the window's thread: a large table's cells
            // take a while to free. What the workbook and the snapshot held goes back to the
            // system (an export of 200,000 rows left 280 MB with the allocator).
            params->cells.reset();
            GiveFreedMemoryBack();
        },
        kExcelExportProgressDelayMs);
    // The window gone with the program: the export was cancelled and is let go.
    if (!dialog) return kExcelExportCancelled;
    delete dialog.data();
    if (*code == kExcelExportCancelled) return *code;
    if (*code != kExcelExportDone) {
        ZarMessageBox(ExcelExportMessage(*code, *params), MB_OK | MB_ICONEXCLAMATION);
        return *code;
    }
    if (outputPath) *outputPath = params->outputPath;
    // The workbook opens in the desktop's spreadsheet program; once that has taken it, the user
    // learns where it is, or that no program could open it: one message, never both.
    OpenWithShell(
        params->outputPath, nullptr,
        QStringLiteral("The table was exported to\n%1\nbut no program could be started to open it.")
            .arg(params->outputPath),
        QStringLiteral("The table was exported to\n%1").arg(params->outputPath));
    return *code;
}

void ExportToXml(const CGXGridWnd&) {}

}  // namespace zar
