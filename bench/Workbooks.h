#pragma once
// Workbooks read back for comparing them: the cells of a workbook's first sheet, and whether
// they are what a grid shows.

#include "platform/grid/GridWnd.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <vector>

namespace zarbench {

inline QByteArray ZipEntry(const QString& archive, const char* name) {
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip) return {};
    QByteArray out;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[1 << 16];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

// A workbook's cells from its row `firstRow` (from 1) on: row by row, "n:" and the number or
// "s:" and the text; empty cells are not there.
inline std::vector<QStringList> WorkbookCells(const QString& path, int firstRow) {
    QStringList strings;
    QXmlStreamReader shared(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    std::vector<QStringList> rows;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    QString type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
        if (sheet.name() == u"row") {
            if (sheet.attributes().value(QStringLiteral("r")).toInt() >= firstRow)
                rows.emplace_back();
        } else if (sheet.name() == u"c") {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.name() == u"v" && !rows.empty()) {
            const QString v = sheet.readElementText();
            rows.back().append(type == u"s" ? QStringLiteral("s:") + strings.value(v.toInt())
                                            : QStringLiteral("n:") + v);
        }
    }
    return rows;
}

// Whether the workbook our export wrote of a grid (a title row and a blank one, then the
// grid's titles and rows) holds the grid's cells as the grid holds them now: each text as
// shown, each number as the cell's number.
inline bool WorkbookShowsGrid(const QString& path, const zar::CGXGridWnd& grid) {
    const std::vector<QStringList> rows = WorkbookCells(path, 3);
    const zar::CGXGridModel& cells = *grid.GetModel();
    int shownRows = grid.GetRowCount();
    // Rows the table keeps empty below its last row are not written.
    while (shownRows > 0) {
        bool empty = true;
        for (int c = 1; c <= grid.GetColCount() && empty; ++c) empty = cells.IsEmpty(shownRows, c);
        if (!empty) break;
        --shownRows;
    }
    if (static_cast<int>(rows.size()) != shownRows + 1) return false;
    for (int r = 0; r <= shownRows; ++r) {
        const QStringList& written = rows[static_cast<std::size_t>(r)];
        int k = 0;
        for (int c = 1; c <= grid.GetColCount(); ++c) {
            if (cells.IsEmpty(r, c)) continue;
            if (k >= written.size()) return false;
            const QString& w = written[k++];
            if (cells.IsNumber(r, c)) {
                const double number = cells.GetNumber(r, c);
                const double read = w.mid(2).toDouble();
                if (!w.startsWith(QLatin1String("n:")) ||
                    std::abs(read - number) > 1e-9 * std::max(1.0, std::abs(number)))
                    return false;
            } else if (w != QStringLiteral("s:") + grid.GetDisplayTextRowCol(r, c)) {
                return false;
            }
        }
        if (k != written.size()) return false;
    }
    return true;
}

}  // namespace zarbench
