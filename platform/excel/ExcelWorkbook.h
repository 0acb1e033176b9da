#pragma once
// The spreadsheet exporter: imports a tab-separated text into one sheet and saves it as a real
// .xlsx workbook laid out as our report templates: a title row, the table's header row in bold,
// the table's number formats and column widths.

#include "platform/core/FileSave.h"
#include "platform/core/Status.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zar {

// How one column of the exported table looks.
struct ExcelColumnFormat {
    double widthChars = 12;  // width in characters
    int decimals = -1;       // fixed decimals of number cells; -1: as the number is
    // A column of labels: every cell goes out as the text it is, even one that reads as a number
    // ("50.60", peptide 50 piece 60, is no 50.6).
    bool text = false;
};

// How one cell of the table goes into the sheet, where the table knows better than its text.
struct ExcelCellFormat {
    enum class Kind : std::uint8_t {
        Guess,   // as the column's format says: a text that reads as a number is one
        Number,  // a number, shown with `decimals` (-1: as it is) or in scientific notation
        Text,    // the text as it is, even one that reads as a number
    };
    Kind kind = Kind::Guess;
    int decimals = -1;
    bool scientific = false;
};

// Cells whose text was longer than a workbook's cell holds: written cut, with kCutCellMark at
// their end. How many, and the first: its row and column in the text (from 0, row 0 the header
// row) and its name in the sheet ("D7").
struct ExcelCutCells {
    int count = 0;
    int row = -1;
    int col = -1;
    QString reference;
};

class CExcelWorkbook {
  public:
    // Excel's limits: the characters of a sheet name and of a cell.
    static constexpr int kMaxSheetNameLength = 31;
    static constexpr int kMaxCellCharacters = 32767;

    void SetTitle(const QString& title) { title_ = title; }
    void SetSheetName(const QString& name);
    QString SheetName() const { return sheet_; }
    void SetColumnFormats(std::vector<ExcelColumnFormat> formats) { formats_ = std::move(formats); }

    // The format of every cell (rows and columns of the imported text, 0-based, row 0 the
    // header row), asked while the sheet is written; without it the column formats decide.
    void SetCellFormats(std::function<ExcelCellFormat(int row, int col)> formatOf) {
        cellFormat_ = std::move(formatOf);
    }

    // Called once every cell is in the library, before it writes the workbook and lets them go.
    void SetCellsIn(std::function<void()> cellsIn) { cellsIn_ = std::move(cellsIn); }

    // Called after each row written, with the rows written and the rows in all (-1 while not
    // known); false stops the writing, and the save then fails and leaves nothing behind.
    void SetRowProgress(std::function<bool(int row, int rows)> progress) {
        rowProgress_ = std::move(progress);
    }

    // Imports the tab-separated text at `textPath` (UTF-8, first line the header row; an empty
    // last line is no row) into the sheet, each line as it is read, in one pass, and saves the
    // workbook whole to `target` (CFileSave: the library writes it in the user's own temporary
    // folder, and it goes into a file made beside the target, claimed as it goes in place; a link
    // of another user's at the name is refused by name). Every cell reaches the sheet: a text
    // longer than a cell holds is cut and marked (CutCells); a cell the library refuses fails the
    // save, naming the cell. Failed with the reason (naming the file or the cell) and nothing left
    // behind; *written: the file written.
    Status SaveTextAs(const QString& textPath, const SaveTarget& target, QString* written);

    const ExcelCutCells& CutCells() const { return cut_; }

  private:
    QString title_;
    QString sheet_ = QStringLiteral("Sheet1");
    std::vector<ExcelColumnFormat> formats_;
    std::function<bool(int row, int rows)> rowProgress_;
    std::function<ExcelCellFormat(int row, int col)> cellFormat_;
    std::function<void()> cellsIn_;
    ExcelCutCells cut_;
};

// What a cut cell ends with.
inline constexpr char kCutCellMark[] = "\u2026[cut]";

// The name of a cell of a sheet: row and column from 0 → "A1".
QString ExcelCellReference(int row, int col);

// A sheet name Excel accepts: the characters it refuses become "_", and a name longer than
// Excel allows keeps its end (the file name part).
QString MakeExcelSheetName(const QString& text);

}  // namespace zar
