/*
 * Reads back an .xlsx workbook. ZipEntry pulls one entry's bytes out of the archive with minizip,
 * and the two sheet readers stream that XML with QXmlStreamReader. Both readers look only at
 * xl/worksheets/sheet1.xml. SheetCells resolves shared-string cells through the order of the <t>
 * elements in sharedStrings.xml. SheetNumberFormats maps each cell's style index to a
 * number-format id through the cellXfs list, then maps that id to a format code.
 */
#include "tests/support/shared/WorkbookSheet.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cstddef>
#include <vector>

namespace zartest {

QByteArray ZipEntry(const QString& archive, const char* name) {
    // minizip takes the file name in the local 8-bit encoding, which is why the path goes through
    // QFile::encodeName.
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip) return {};
    QByteArray out;
    // If the entry is missing or cannot be opened, the result stays empty, and the archive is
    // still closed below.
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[1 << 16];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

std::map<QString, QString> SheetCells(const QString& path) {
    QStringList strings;
    // Each <t> element is appended in document order, so list index n is the string that cell
    // values refer to as n.
    QXmlStreamReader shared(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    std::map<QString, QString> cells;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    // These keep the last <c> seen, so each <v> is filed under the most recent cell's reference. A
    // cell without a t attribute has an empty type and keeps its raw value.
    QString name, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
        if (sheet.name() == u"c") {
            name = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // For shared-string cells the value is an index: "2" gives strings[2].
            // QStringList::value returns an empty string for an index out of range.
            cells[name] = type == u"s" ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

std::map<QString, QString> SheetNumberFormats(const QString& path) {
    // The styles: the formats a workbook defines (from id 164 on), then each cell style's format.
    std::map<int, QString> codes{{0, QStringLiteral("General")}};
    std::vector<int> styleFormats;
    QXmlStreamReader styles(ZipEntry(path, "xl/styles.xml"));
    // xf elements also occur outside cellXfs. The flag keeps only the cellXfs ones, so the index
    // of each entry in styleFormats equals the s attribute of the cells that use it.
    bool inCellStyles = false;
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = styles.attributes();
        if (styles.name() == u"numFmt")
            codes[a.value(QStringLiteral("numFmtId")).toInt()] =
                a.value(QStringLiteral("formatCode")).toString();
        else if (styles.name() == u"cellXfs")
            inCellStyles = true;
        else if (inCellStyles && styles.name() == u"xf")
            styleFormats.push_back(a.value(QStringLiteral("numFmtId")).toInt());
    }
    std::map<QString, QString> formats;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"c") continue;
        const QXmlStreamAttributes a = sheet.attributes();
        // A cell without an s attribute uses style 0.
        const int style =
            a.hasAttribute(QStringLiteral("s")) ? a.value(QStringLiteral("s")).toInt() : 0;
        // A style index outside the list falls back to id 0, which reads "General".
        const int id = style >= 0 && static_cast<std::size_t>(style) < styleFormats.size()
                           ? styleFormats[static_cast<std::size_t>(style)]
                           : 0;
        const auto code = codes.find(id);
        // Every <c> gets an entry, with or without a style. An id that no numFmt defines and that
        // is not 0, such as 14, reads "built-in 14".
        formats[a.value(QStringLiteral("r")).toString()] =
            code != codes.end() ? code->second : QStringLiteral("built-in %1").arg(id);
    }
    return formats;
}

}  // namespace zartest
