#pragma once
// A written workbook read back, for tests and benchmarks that check what an export wrote.

#include <QByteArray>
#include <QString>

#include <map>

namespace zartest {

// The bytes of one entry of a zip archive (an .xlsx workbook is one); empty when the archive
// or the entry cannot be read.
QByteArray ZipEntry(const QString& archive, const char* name);

// The cells of a workbook's first sheet by their names ("B7"): a number's value, a text's text.
std::map<QString, QString> SheetCells(const QString& path);

// The number format of each cell of a workbook's first sheet that has a style, by the cell's
// name: its format code ("0.000", "0.00E+00"), "General" for the built-in general format.
std::map<QString, QString> SheetNumberFormats(const QString& path);

}  // namespace zartest
