#pragma once
// Exporting a grid to a spreadsheet workbook saved next to the run.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

#include "platform/excel/ExcelWorkbook.h"

namespace zar {

class CGXGridSnapshot;
class CGXGridWnd;

// What the export worker needs, taken from the grid on the user-interface thread so that the
// worker never reads a window.
struct ExcelExportParams {
    std::vector<QStringList> lines;  // the tab-separated text, row 0 the titles
    // The grid's cells as the export began; when set and `lines` is empty, the worker makes
    // the lines from them.
    const CGXGridSnapshot* cells = nullptr;
    std::vector<ExcelColumnFormat> columns;
    QString rawFilePath;
    QString templateName;
    QString reportName;
    QString outputPath;  // filled by the worker
    QString error;       // filled by the worker on failure
    // When set: asked between rows (the export then ends with kExcelExportCancelled and leaves
    // no workbook), and told how far the export went (0 to 100).
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int>* progress = nullptr;
};

// Exit codes of the export worker.
enum ExcelExportResult : int {
    kExcelExportDone = 0,
    kExcelExportNoParameters = 1,
    kExcelExportNoExporter = 2,
    kExcelExportNoSecondExporter = 3,
    kExcelExportNoTemplateOrTempFile = 4,
    kExcelExportSaveFailed = 5,
    kExcelExportCancelled = 6,  // the user chose no place for the workbook, or cancelled
};

// An export that runs this long shows its progress with a Cancel button.
constexpr int kExcelExportProgressDelayMs = 500;

// Maximum number of temporary text files "~ZVB00000.txt" to "~ZVB01000.txt" tried.
constexpr int kMaxExportTempFiles = 1000;

// A cell as the export writes it: its value (a number whole, in the "C" format), not the text
// the table shows.
QString GridExportValue(const CGXGridSnapshot& grid, int row, int col);
QString GridExportValue(const CGXGridWnd& grid, int row, int col);

// The rows of a grid as the export writes them (every column, rich text as its letters, a cell
// under a merge empty, line breaks as blanks): rows firstRow to lastRow (-1: to the last).
std::vector<QStringList> GridExportLines(const CGXGridSnapshot& grid, int firstRow = 0,
                                         int lastRow = -1);
std::vector<QStringList> GridExportLines(const CGXGridWnd& grid);

// The workbook's path: next to the run, run name + report name + ".xlsx"; when that exists,
// "_yyMMddhhmmss" is added, and a counter after that, so that no workbook is ever overwritten.
QString ExcelOutputPath(const QString& rawFilePath, const QString& reportName);

// The name of the sheet: the run's name ("BSA2" for /data/BSA2.mzML), or the report's name
// without a run.
QString ExcelSheetName(const QString& rawFilePath, const QString& reportName);

// Whether a new file can be made in the folder.
bool CanWriteInFolder(const QString& folder);

// The worker: writes the temporary text file, imports it into a workbook and saves it, to
// `outputPath` when that is set, else to ExcelOutputPath.
int ExcelExportThreadProc(ExcelExportParams* params);

// Exports the grid: a copy of its cells is taken at once and the worker writes the workbook
// from it while the window goes on answering and repainting, showing progress with Cancel when
// it takes longer than kExcelExportProgressDelayMs; the workbook is written whole or not at
// all. Shows a message when the export fails, and opens the workbook with the desktop's program
// when it succeeds (saying where it is when none can be started). When the run's folder cannot
// be written the user is asked where the workbook goes (kExcelExportCancelled when he chooses
// no place, or cancels). Returns the exit code when the export has ended; on success
// `outputPath` receives the workbook's path.
int ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath, const QString& templateName,
                  const QString& reportName, QString* outputPath = nullptr);

// For checks: called on the export worker's thread whenever an export reports how far it went.
// Returns the previous observer; an empty one removes it.
using ExcelExportObserver = std::function<void(int percent)>;
ExcelExportObserver SetExcelExportObserver(ExcelExportObserver observer);

// The message shown for an exit code (empty for success).
QString ExcelExportMessage(int code, const ExcelExportParams& params);

// Export to XML: the shared handler of the views; it writes nothing.
void ExportToXml(const CGXGridWnd& grid);

}  // namespace zar
