#include "document/SequenceFile.h"

#include "platform/core/TextFile.h"

namespace zar {

QString SequenceResidues(QStringView text) {
    QString residues;
    residues.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) residues.append(c);
    return residues;
}

bool ReadSequenceFile(const QString& path, QString& sequence) {
    TextLineReader reader;
    if (path.isEmpty() || !reader.open(path)) return false;
    QString residues;
    QString line;
    bool headerRead = false;
    while (reader.readLine(line)) {
        // A FASTA file: its first entry's header names the protein and the next one ends it.
        if (line.trimmed().startsWith(QLatin1Char('>'))) {
            if (headerRead || !residues.isEmpty()) break;
            headerRead = true;
            continue;
        }
        residues += SequenceResidues(line);
    }
    if (reader.hadError()) return false;
    sequence = residues;
    return true;
}

}  // namespace zar
