#include "tests/support/shared/WorkbookSheet.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace zartest {

QByteArray ZipEntry(const QString& archive, const char* name) {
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

std::map<QString, QString> SheetCells(const QString& path) {
    QStringList strings;
    QXmlStreamReader shared(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    std::map<QString, QString> cells;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    QString name, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
        if (sheet.name() == u"c") {
            name = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            cells[name] = type == u"s" ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

}  // namespace zartest
