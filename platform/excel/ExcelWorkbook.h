#pragma once
// The spreadsheet exporter: imports a tab-separated text into one sheet and saves it as a real
// .xlsx workbook laid out as our report templates: a title row, the table's header row in bold,
// the table's number formats and column widths.

#include <QString>
#include <QStringList>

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

class CExcelWorkbook {
  public:
    // Excel's limit on sheet names.
    static constexpr int kMaxSheetNameLength = 31;

    void SetTitle(const QString& title) { title_ = title; }
    void SetSheetName(const QString& name);
    QString SheetName() const { return sheet_; }
    void SetColumnFormats(std::vector<ExcelColumnFormat> formats) { formats_ = std::move(formats); }

    // The format of every cell (rows and columns of the imported text, 0-based, row 0 the
    // header row), asked while SaveAs writes; without it the column formats decide.
    void SetCellFormats(std::function<ExcelCellFormat(int row, int col)> formatOf) {
        cellFormat_ = std::move(formatOf);
    }

    // Called after each row SaveAs writes, with the rows written and the rows in all; false
    // stops the writing, and SaveAs then fails and leaves nothing behind.
    void SetRowProgress(std::function<bool(int row, int rows)> progress) {
        rowProgress_ = std::move(progress);
    }

    // Reads the tab-separated text (first line the header row); false when it cannot be read.
    bool ImportText(const QString& path);
    // Writes the workbook to `path` (through an owner-only temporary file beside it, which takes
    // the mode of a new file and then the name); false with ErrorString() on failure, which names
    // the file and says why.
    bool SaveAs(const QString& path);
    QString ErrorString() const { return error_; }

    const std::vector<QStringList>& Rows() const { return rows_; }

  private:
    QString title_;
    QString sheet_ = QStringLiteral("Sheet1");
    std::vector<ExcelColumnFormat> formats_;
    std::vector<QStringList> rows_;
    QString error_;
    std::function<bool(int row, int rows)> rowProgress_;
    std::function<ExcelCellFormat(int row, int col)> cellFormat_;
};

// A sheet name Excel accepts: the characters it refuses become "_", and a name longer than
// Excel allows keeps its end (the file name part).
QString MakeExcelSheetName(const QString& text);

}  // namespace zar
