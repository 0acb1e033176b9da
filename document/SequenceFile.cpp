#include "document/SequenceFile.h"

#include "platform/core/TextFile.h"

namespace zar {
namespace {

// A long line is read in pieces of this many characters: a file without line ends (no text at
// all) is refused at its first characters, not read whole first.
constexpr qsizetype kPieceChars = qsizetype{1} << 16;

QString CharacterText(QChar c) {
    if (c.isPrint()) return QStringLiteral("\"%1\"").arg(c);
    return QStringLiteral("the character U+%1")
        .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

Status NoSequence(const QString& path, const QString& why) {
    return Status::Failed(QStringLiteral("The file\n%1\nholds no sequence: %2\nA sequence file "
                                         "holds residue letters (A-Z), or one FASTA entry.")
                              .arg(path, why));
}

Status NotResidue(const QString& path, QChar c, qint64 line) {
    return NoSequence(path, QStringLiteral("line %1 holds %2, which is no residue letter.")
                                .arg(line)
                                .arg(CharacterText(c)));
}

Status Unreadable(const char* what, const QString& path, const QString& why) {
    QString text = QString::fromLatin1(what) + QLatin1Char('\n') + path;
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    return Status::Failed(text);
}

}  // namespace

QString SequenceResidues(QStringView text) {
    QString residues;
    residues.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) residues.append(c);
    return residues;
}

bool IsResidueLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

Status ReadSequenceFile(const QString& path, QString& sequence) {
    TextLineReader reader;
    if (path.isEmpty() || !reader.open(path, kPieceChars))
        return Unreadable("Unable to open the sequence file", path, reader.errorString());
    QString residues;
    QString piece;
    qint64 line = 0;
    bool lineStart = true;
    bool inHeader = false;
    bool headerRead = false;
    // The line of the '*' that ends a protein, as FASTA entries often end: nothing may follow it.
    qint64 endMark = 0;
    while (reader.readLine(piece)) {
        const bool starts = lineStart;
        lineStart = !reader.lastLineWasCut();
        if (starts) {
            ++line;
            inHeader = false;
            // A FASTA file: its first entry's header names the protein and the next one ends it.
            if (piece.trimmed().startsWith(QLatin1Char('>'))) {
                if (headerRead || !residues.isEmpty()) break;
                headerRead = inHeader = true;
                continue;
            }
        }
        if (inHeader) continue;  // the rest of a long header
        for (const QChar c : piece) {
            if (c.isSpace()) continue;
            if (endMark > 0) return NotResidue(path, QLatin1Char('*'), endMark);
            if (c == QLatin1Char('*')) {
                endMark = line;
                continue;
            }
            if (!IsResidueLetter(c)) return NotResidue(path, c, line);
            residues.append(c.toUpper());
        }
    }
    if (reader.hadError())
        return Unreadable("Unable to read the sequence file", path, reader.errorString());
    // Nothing read would put an empty sequence in place of the one there is.
    if (residues.isEmpty())
        return NoSequence(path, line == 0 ? QStringLiteral("it is empty.")
                                          : QStringLiteral("it holds no residue letters."));
    sequence = residues;
    return Status::Done();
}

}  // namespace zar
