#pragma once
// Exporting a grid to a spreadsheet workbook saved next to the run.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/FileSave.h"
#include "platform/core/Status.h"
#include "platform/excel/ExcelWorkbook.h"

namespace zar {

class CGXGridSnapshot;
class CGXGridWnd;

// What the export worker needs, taken from the grid on the user-interface thread so that the
// worker never reads a window.
struct ExcelExportParams {
    // The rows to export, row 0 the titles, when there is no snapshot (`cells`).
    std::vector<QStringList> lines;
    // The table as the export began: the worker writes its rows into the text file as it takes
    // them, and each cell goes into the sheet as it is there: a number as the number the grid
    // holds, shown with the table's format, a text as its text.
    std::shared_ptr<const CGXGridSnapshot> cells;
    int titleRows = 1;  // rows of `cells` that are titles (texts, whatever they read as)
    std::vector<ExcelColumnFormat> columns;
    QString rawFilePath;
    QString templateName;
    QString reportName;
    // What the table lacks ("incomplete: 499 of 1011 files"): said in the sheet's title row.
    QString caveat;
    // Where the workbook goes: filled by the worker when empty, and set by it to the file really
    // written (the next free name when another program took this one meanwhile).
    QString outputPath;
    bool nameChosenByUser = false;  // else the program's own (ExcelOutputPath)
    FileIdentity agreed;            // the file at outputPath the user agreed to replace
    // Filled by the worker: the cells cut to fit a workbook's cell, and the first one's column.
    ExcelCutCells cut;
    QString cutColumnTitle;
    // When set: asked between rows (the export then ends as cancelled and leaves no workbook),
    // and told how far the export went (0 to 100).
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int percent)> progress;
};

// An export that runs this long shows its progress with a Cancel button.
constexpr int kExcelExportProgressDelayMs = 500;

// Maximum number of temporary text files "~ZVB00000.txt" to "~ZVB01000.txt" tried.
constexpr int kMaxExportTempFiles = 1000;

// A cell as the export writes it: a number whole, as the grid holds it ("%.13g", in the "C"
// format), whatever the table shows of it; a text as its value.
QString GridExportValue(const CGXGridSnapshot& grid, int row, int col);
QString GridExportValue(const CGXGridWnd& grid, int row, int col);

// The rows of a grid as the export writes them (every column, rich text as its letters, a cell
// under a merge empty, line breaks as blanks): rows firstRow to lastRow (-1: to the last).
std::vector<QStringList> GridExportLines(const CGXGridSnapshot& grid, int firstRow = 0,
                                         int lastRow = -1);
std::vector<QStringList> GridExportLines(const CGXGridWnd& grid);

// How a cell of the table goes into the sheet: a number cell as a number shown with the grid's
// format (its decimals, or scientific notation), a title or a cell of a label column (or rich
// text) as text, any other text as the sheet reads it.
ExcelCellFormat GridExportCellFormat(const CGXGridSnapshot& grid, int row, int col, int titleRows);

// The workbook's path: next to the run, run name + report name + ".xlsx"; when that exists,
// "_yyMMddhhmmss" is added, and a counter after that, so that no workbook is ever overwritten.
QString ExcelOutputPath(const QString& rawFilePath, const QString& reportName);

// The name of the sheet: the run's name ("BSA2" for /data/BSA2.mzML), or the report's name
// without a run.
QString ExcelSheetName(const QString& rawFilePath, const QString& reportName);

// The sheet's title row: the report's name, the run's path, and what the table lacks.
QString ExcelTitle(const ExcelExportParams& params);

// Whether a new file can be made in the folder.
bool CanWriteInFolder(const QString& folder);

// The worker: writes the table into the temporary text file (owner-only, in the user's own
// temporary folder) row by row as it takes them, imports it into a workbook in one pass and saves
// it, to `outputPath` when that is set, else to ExcelOutputPath. Failed with the message for the
// user ("Unable to export the table: ..."), or without a text when cancelled.
Status ExcelExportThreadProc(ExcelExportParams* params);

// Exports the grid: a snapshot of the table is taken at once and the worker writes the workbook
// from it, never reading the grid, while the window goes on repainting (a departure from the
// window thread waiting for the export: it answers meanwhile). An export that takes longer than
// kExcelExportProgressDelayMs shows its progress with Cancel, in a window that alone takes input
// while it shows; before it shows, what the user types waits for the export's end, and a click
// shows the window at once.
// The workbook is written whole or not at all. The user is told one thing: where the workbook
// is once the desktop's program has taken it, or that no program could open it, or why the
// export failed. When the run's folder cannot be written the user is asked where the workbook
// goes (failed without a text when he chooses no place, or cancels). Nothing of the grid is
// touched once the export runs: the grid may go meanwhile. Its dialogs stand over the program's
// main window. Returns when the export has ended: done with what the user was told, failed with
// why (shown), or failed without a text when the user cancelled; on success `outputPath`
// receives the workbook's path.
Status ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath,
                     const QString& templateName, const QString& reportName,
                     QString* outputPath = nullptr);

// For checks: called on the export worker's thread whenever an export reports how far it went.
// Returns the previous observer; an empty one removes it.
using ExcelExportObserver = std::function<void(int percent)>;
ExcelExportObserver SetExcelExportObserver(ExcelExportObserver observer);

// What the end of an export says of the cells it cut (empty when none was).
QString ExcelCutNote(const ExcelExportParams& params);

// Export to XML: the shared handler of the views; it writes nothing.
void ExportToXml(const CGXGridWnd& grid);

}  // namespace zar
