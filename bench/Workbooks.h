#pragma once
// Workbooks for the export benchmarks: a table's cells taken once as plain data (what the table
// shows), libxlsxwriter alone writing them (the anchor: from its own arrays, never through the
// program's code), the cells of a workbook's first sheet read back, and whether they are what a
// table shows.

#include "bench/BenchSupport.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/Status.h"
#include "platform/grid/GridWnd.h"
#include "tests/support/shared/WorkbookSheet.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zarbench {

using zartest::ZipEntry;

// The text a cell of the table shows, as one line of one cell.
inline QString ShownText(const zar::CGXGridWnd& grid, int row, int col) {
    QString text = grid.GetDisplayTextRowCol(row, col);
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

// A table's cells as plain data: rows 0 (the titles) to the last, the table's columns from 1.
struct PlainCell {
    enum class Kind : std::uint8_t { Empty, Number, Text };
    Kind kind = Kind::Empty;
    int decimals = -1;  // of a number, as shown; -1: as it is
    double number = 0.0;
    std::string text;  // UTF-8, as shown (a number's too)
};
struct PlainTable {
    int rows = 0;  // titles included
    int cols = 0;
    std::vector<PlainCell> cells;
    const PlainCell& at(int row, int col) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                     static_cast<std::size_t>(col)];
    }
};

// What the table holds, taken once, outside any timing: a number cell as the number the grid
// holds with the decimals shown, any other cell as the text shown.
inline PlainTable TakePlainTable(const zar::CGXGridWnd& grid) {
    PlainTable table;
    table.rows = grid.GetRowCount() + 1;
    table.cols = grid.GetColCount();
    table.cells.resize(static_cast<std::size_t>(table.rows) * static_cast<std::size_t>(table.cols));
    for (int r = 0; r < table.rows; ++r)
        for (int c = 0; c < table.cols; ++c) {
            PlainCell& cell = table.cells[static_cast<std::size_t>(r) * table.cols + c];
            const QString shown = ShownText(grid, r, c + 1);
            if (shown.isEmpty()) continue;
            cell.text = shown.toStdString();
            if (r > 0 && grid.GetModel()->IsNumber(r, c + 1)) {
                cell.kind = PlainCell::Kind::Number;
                cell.number = grid.GetModel()->GetNumber(r, c + 1);
                const qsizetype point = shown.indexOf(QLatin1Char('.'));
                if (point >= 0 && !shown.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                    cell.decimals = static_cast<int>(shown.size() - point - 1);
            } else {
                cell.kind = PlainCell::Kind::Text;
            }
        }
    return table;
}

// The anchor: libxlsxwriter alone writing the cells, numbers as numbers with the decimals shown,
// texts as texts.
inline bool WriteWithLibrary(const PlainTable& table, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(name.constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    std::map<int, lxw_format*> formats;
    bool written = ws != nullptr;
    for (int r = 0; written && r < table.rows; ++r)
        for (int c = 0; c < table.cols; ++c) {
            const PlainCell& cell = table.at(r, c);
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            if (cell.kind == PlainCell::Kind::Number) {
                lxw_format*& f = formats[cell.decimals];
                if (!f && cell.decimals >= 0) {
                    f = workbook_add_format(wb);
                    const std::string pattern =
                        cell.decimals == 0 ? "0" : "0." + std::string(cell.decimals, '0');
                    format_set_num_format(f, pattern.c_str());
                }
                written = worksheet_write_number(ws, row, col, cell.number, f) == LXW_NO_ERROR;
            } else if (cell.kind == PlainCell::Kind::Text) {
                written = worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr) ==
                          LXW_NO_ERROR;
            }
        }
    return workbook_close(wb) == LXW_NO_ERROR && written;
}

// A workbook's rows from its row `firstRow` (from 1) on, each a list of its cells: the column's
// letters, then "n:" and the number or "s:" and the text ("B:n:913.583"); empty cells are not
// there, an empty row is an empty list.
inline std::vector<QStringList> WorkbookCells(const QString& path, int firstRow) {
    QStringList strings;
    QXmlStreamReader shared(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    std::vector<QStringList> rows;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    QString type;
    QString column;
    bool inRow = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
        if (sheet.name() == u"row") {
            const int r = sheet.attributes().value(QStringLiteral("r")).toInt();
            inRow = r >= firstRow;
            if (inRow) rows.resize(static_cast<std::size_t>(r - firstRow + 1));
        } else if (sheet.name() == u"c") {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            column = sheet.attributes().value(QStringLiteral("r")).toString();
            while (!column.isEmpty() && column.back().isDigit()) column.chop(1);
        } else if (sheet.name() == u"v" && inRow) {
            const QString v = sheet.readElementText();
            rows.back().append(column + (type == u"s"
                                             ? QStringLiteral(":s:") + strings.value(v.toInt())
                                             : QStringLiteral(":n:") + v));
        }
    }
    return rows;
}

// The letters of a sheet's column (from 0).
inline QString ColumnLetters(int col) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(static_cast<char>('A' + (c - 1) % 26)));
    return letters;
}

// Whether a workbook's cells from the sheet's row `firstRow` on are what a table holds: each
// number whole, as the grid holds it ("913.58312", shown as 913.583 by the cell's format; the
// workbook keeps 13 digits of it), each text as shown. Where they differ, *difference says the
// first.
inline bool WorkbookShowsTable(const std::vector<QStringList>& rows, const PlainTable& table,
                               QString* difference = nullptr) {
    const auto differ = [&](int r, const QString& what) {
        if (difference) *difference = QStringLiteral("row %1 of the table: %2").arg(r).arg(what);
        return false;
    };
    // Empty rows at the table's end are no rows of the sheet.
    int last = table.rows - 1;
    while (last >= 0) {
        bool empty = true;
        for (int c = 0; c < table.cols && empty; ++c)
            empty = table.at(last, c).kind == PlainCell::Kind::Empty;
        if (!empty) break;
        --last;
    }
    if (static_cast<int>(rows.size()) != last + 1)
        return differ(
            last,
            QStringLiteral("the sheet has %1 rows, the table %2").arg(rows.size()).arg(last + 1));
    for (int r = 0; r <= last; ++r) {
        const QStringList& written = rows[static_cast<std::size_t>(r)];
        int k = 0;
        for (int c = 0; c < table.cols; ++c) {
            const PlainCell& cell = table.at(r, c);
            if (cell.kind == PlainCell::Kind::Empty) continue;
            const QString prefix = ColumnLetters(c) + QLatin1Char(':');
            if (k >= written.size() || !written[k].startsWith(prefix))
                return differ(r, QStringLiteral("no cell in column %1").arg(ColumnLetters(c)));
            const QString w = written[k++].mid(prefix.size());
            const QString text = QString::fromStdString(cell.text);
            bool isNumber = false;
            const double shown =
                cell.kind == PlainCell::Kind::Number ? cell.number : text.toDouble(&isNumber);
            if (cell.kind == PlainCell::Kind::Number || (isNumber && w.startsWith(u"n:"))) {
                const double read = w.mid(2).toDouble();
                if (!w.startsWith(u"n:") ||
                    std::abs(read - shown) > 1e-12 * std::max(1.0, std::abs(shown)))
                    return differ(r, QStringLiteral("%1 shows %2, the sheet holds %3")
                                         .arg(ColumnLetters(c))
                                         .arg(shown)
                                         .arg(w));
            } else if (w != QStringLiteral("s:") + text) {
                return differ(r, QStringLiteral("%1 shows \"%2\", the sheet holds \"%3\"")
                                     .arg(ColumnLetters(c), text.left(80), w.left(80)));
            }
        }
        if (k != written.size()) return differ(r, QStringLiteral("the sheet has more cells"));
    }
    return true;
}

// Export > Excel of `grid` as the program does it, until the workbook is saved, against
// libxlsxwriter alone writing `plain`, interleaved. After both, in every iteration (outside both
// timings), each workbook's cells must be what the table shows; else the benchmark is skipped
// with `differs`. Counts "rows" and "longest_stall_ms", the longest time the program's window
// could not repaint during an export.
inline void RunExportAgainstLibrary(benchmark::State& state, const zar::CGXGridWnd& grid,
                                    const PlainTable& plain, int rows, const char* differs) {
    QTemporaryDir folder;
    const QString run = folder.filePath(QStringLiteral("BSA2.mzML"));
    const QString anchorPath = folder.filePath(QStringLiteral("anchor.xlsx"));
    double longestStall = 0.0;
    zar::Status status = zar::Status::Failed();
    QString out;
    bool anchorWritten = false;
    QString difference;
    RunInterleaved(
        state, "library",
        [&] {
            StallWatch watch;
            if (!out.isEmpty()) QFile::remove(out);
            out.clear();
            status = zar::ExportToExcel(grid, run, QStringLiteral("SorvexSummary.xlt"),
                                        QStringLiteral("SorvexSummaryReport"), &out);
            longestStall = std::max(longestStall, watch.Longest());
        },
        [&] {
            QFile::remove(anchorPath);
            anchorWritten = WriteWithLibrary(plain, anchorPath);
        },
        [&] {
            // Ours starts below the title row and a blank one.
            QString why;
            if (difference.isEmpty() && !WorkbookShowsTable(WorkbookCells(out, 3), plain, &why))
                difference = QStringLiteral("ours: ") + why;
            if (difference.isEmpty() &&
                (!anchorWritten || !WorkbookShowsTable(WorkbookCells(anchorPath, 1), plain, &why)))
                difference = QStringLiteral("the library's: ") + why;
        });
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longestStall;
    if (!status.ok()) {
        state.SkipWithError("the export failed");
        return;
    }
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(difference));
        state.SkipWithError(differs);
    }
}

}  // namespace zarbench
