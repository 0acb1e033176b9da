#include "search/SearchScratch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zar {

int RemoveSearchScratch(const QString& resultsFolder, const QDateTime& since) {
    static const QRegularExpression scratch(QStringLiteral("^sorvex27-[A-Za-z0-9]{6}$"));
    if (resultsFolder.isEmpty()) return 0;
    const QDir folder(resultsFolder);
    int removed = 0;
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("sorvex27-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() || !scratch.match(entry.fileName()).hasMatch()) continue;
        if (since.isValid() && entry.lastModified() < since.addSecs(-1)) continue;
        if (QDir(entry.filePath()).removeRecursively()) ++removed;
    }
    return removed;
}

}  // namespace zar
