/*
 * Exports a grid to an Excel workbook. ExportToExcel collects the grid's cells as lines of text
 * together with its column widths and formats. It picks an output path beside the run, or asks for
 * one when that folder cannot be written, then runs ExcelExportThreadProc on a thread and joins it
 * at once. The worker writes the lines as tab-separated text into a fresh temporary file, has the
 * workbook import it, deletes the file and saves the workbook. Results come back as a code plus
 * params.error, which ExcelExportMessage turns into a message; on success the workbook is opened
 * through the shell.
 */
#include "ExcelExport.h"

#include "core/MessageBox.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "grid/GridModel.h"
#include "grid/GridWnd.h"
#include "gui/Shell.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <thread>

namespace zar {

QString GridExportValue(const CGXGridWnd& grid, int row, int col) {
    const CGXGridModel& model = *grid.GetModel();
    // A number goes out whole; the column's number format shows it as the table does.
    if (model.IsNumber(row, col)) return QString::fromStdString(DoubleToText(model.GetNumber(row, col)));
    return grid.GetValueRowCol(row, col);
}

std::vector<QStringList> GridExportLines(const CGXGridWnd& grid) {
    std::vector<QStringList> lines;
    // Rows run from 0 through GetRowCount, header row included, hence the extra reserved line.
    lines.reserve(static_cast<std::size_t>(grid.GetRowCount()) + 1);
    const CGXCoveredCellIndex spans(*grid.GetModel());
    for (int row = 0; row <= grid.GetRowCount(); ++row) {
        QStringList cells;
        // Columns start at 1; column 0 is not exported.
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
            // A line break inside a cell would end the row in the tab-separated text the workbook
            // imports, so it becomes a space.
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
    // Without a run, the stem is the report name alone, in Documents or else the home folder. With
    // run "a.mzML" and report "Report", the stem is the run's folder joined with "aReport".
    const QString stem = JoinPath(folder, base + reportName);
    QString path = stem + QStringLiteral(".xlsx");
    if (!QFileInfo::exists(path)) return path;
    const QDateTime now = QDateTime::currentDateTime();
    // When the plain name is taken, the current time as yyMMddhhmmss is appended; if that also
    // exists, _2, _3 and so on are tried until a name is free.
    const QString stamp = stem + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddhhmmss"));
    path = stamp + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(path); ++n) path = stamp + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xlsx");
    return path;
}

namespace {

// Opens the first free "~ZVB%.5d.txt" of the temporary folder, created new so two exports never share one.
bool openTempFile(QFile& file) {
    const QString dir = QDir::tempPath();
    // Numbers 0 through kMaxExportTempFiles are tried; false when all are taken or none can be
    // opened.
    for (int n = 0; n <= kMaxExportTempFiles; ++n) {
        file.setFileName(JoinPath(dir, QCFormat("~ZVB%.5d.txt", n)));
        if (file.exists()) continue;
        // NewOnly fails if the file appeared after the exists check, and the loop then moves to
        // the next number.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    }
    return false;
}

}  // namespace

QString ExcelSheetName(const QString& rawFilePath, const QString& reportName) {
    if (rawFilePath.isEmpty()) return reportName;
    const QString run = StripExtension(FileNameOf(PortablePath(rawFilePath)));
    // A path whose file name leaves an empty run name falls back to the report name.
    return run.isEmpty() ? reportName : run;
}

bool CanWriteInFolder(const QString& folder) {
    // Opening the probe proves a file can be created in the folder; QTemporaryFile removes it when
    // it goes out of scope.
    QTemporaryFile probe(JoinPath(folder, QStringLiteral(".~write-test-XXXXXX")));
    return probe.open();
}

int ExcelExportThreadProc(ExcelExportParams* params) {
    // Only a code is returned; the detail for a failure goes into params->error.
    if (!params) return kExcelExportNoParameters;
    try {
        CExcelWorkbook workbook;
        workbook.SetSheetName(ExcelSheetName(params->rawFilePath, params->reportName));
        workbook.SetTitle(params->rawFilePath.isEmpty() ? params->reportName
                                                        : params->reportName + QStringLiteral(" - ") + params->rawFilePath);
        workbook.SetColumnFormats(params->columns);

        QFile temp;
        if (!openTempFile(temp)) {
            params->error = QDir::tempPath();
            return kExcelExportNoTemplateOrTempFile;
        }
        QByteArray text;
        // Each row is joined with tabs, encoded as UTF-8 and ended with a newline; one blank line
        // closes the text.
        for (const QStringList& line : params->lines) text += line.join(QLatin1Char('\t')).toUtf8() + '\n';
        text += '\n';
        // A full temporary folder shows only when the buffered rest is flushed: checked, so a cut
        // table never becomes a workbook.
        const bool written = temp.write(text) == text.size() && temp.flush() && temp.error() == QFileDevice::NoError;
        temp.close();
        // The import is skipped when the write failed, and the temporary file is removed in both
        // cases before the outcome is checked.
        const bool imported = written && workbook.ImportText(temp.fileName());
        QFile::remove(temp.fileName());
        if (!imported) {
            // A failed write or import is reported with the temporary file's name, under the same
            // code as having no temporary file.
            params->error = temp.fileName();
            return kExcelExportNoTemplateOrTempFile;
        }
        // The output path is computed here only when the caller left it empty.
        if (params->outputPath.isEmpty()) params->outputPath = ExcelOutputPath(params->rawFilePath, params->reportName);
        if (!workbook.SaveAs(params->outputPath)) {
            params->error = workbook.ErrorString();
            return kExcelExportSaveFailed;
        }
        return kExcelExportDone;
    } catch (const std::exception& e) {
        params->error = QString::fromUtf8(e.what());
    } catch (...) {
        params->error = QStringLiteral("unknown error");
    }
    // An exception is reported as a failed save, with its text as the error.
    return kExcelExportSaveFailed;
}

QString ExcelExportMessage(int code, const ExcelExportParams& params) {
    switch (code) {
        case kExcelExportDone:
        // Done and Cancelled produce no message.
        case kExcelExportCancelled: return QString();
        case kExcelExportNoParameters: return QStringLiteral("There is nothing to export.");
        case kExcelExportNoExporter:
        case kExcelExportNoSecondExporter: return QStringLiteral("The spreadsheet exporter is not available.");
        case kExcelExportNoTemplateOrTempFile:
            return QStringLiteral("Unable to export the table: no temporary file can be created in %1.").arg(params.error);
        default: break;
    }
    return QStringLiteral("Unable to export the table: %1").arg(params.error);
}

int ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath, const QString& templateName,
                  const QString& reportName, QString* outputPath) {
    ExcelExportParams params;
    params.lines = GridExportLines(grid);
    for (int col = 1; col <= grid.GetColCount(); ++col) {
        ExcelColumnFormat f;
        // Pixel widths become character widths at 7 px each, at least 4; for example, 70 px gives
        // 10. The format comes from row 1: a Fixed format keeps its decimals, or 2 when none are
        // set.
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
        params.outputPath = QFileDialog::getSaveFileName(
            QApplication::activeWindow(), QStringLiteral("Save the Workbook (the run's folder cannot be written)"),
            JoinPath(start, FileNameOf(params.outputPath)), QStringLiteral("Excel Workbook (*.xlsx)"));
        if (params.outputPath.isEmpty()) return kExcelExportCancelled;
        // The extension is added when the user typed a name without it.
        if (!params.outputPath.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            params.outputPath += QStringLiteral(".xlsx");
    }
    int code = kExcelExportSaveFailed;
    // The caller waits for the worker, as the user waits for the workbook.
    std::thread worker([&] { code = ExcelExportThreadProc(&params); });
    worker.join();
    if (code != kExcelExportDone) {
        ZarMessageBox(ExcelExportMessage(code, params), MB_OK | MB_ICONEXCLAMATION);
        return code;
    }
    if (outputPath) *outputPath = params.outputPath;
    // The workbook opens in the desktop's spreadsheet program, and the user learns where it
    // is (the failure text tells him when no program can be started).
    if (OpenWithShell(params.outputPath, nullptr,
                      QStringLiteral("The table was exported to\n%1\nbut no program could be started to open it.")
                          .arg(params.outputPath)))
        ZarMessageBox(QStringLiteral("The table was exported to\n%1").arg(params.outputPath), MB_OK | MB_ICONINFORMATION);
    return code;
}

void ExportToXml(const CGXGridWnd&) {}

}  // namespace zar
