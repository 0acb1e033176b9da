/*
 * Writes and reads back the "<program> note: <text>" lines a search program prints.
 */
#include "search/ProgramNotes.h"

#include <QRegularExpression>

namespace zar {

QString ProgramNoteLine(const char* program, const QString& text) {
    return QStringLiteral("%1 note: %2").arg(QLatin1String(program), text);
}

QStringList ReadProgramNotes(const QString& output, const char* program) {
    // The program name is escaped so its characters match literally. Multiline mode makes ^ and $
    // match at each line, and the lazy capture stops before an optional \r so CRLF output gives
    // clean text.
    const QRegularExpression line(QStringLiteral("^%1 note: (.+?)\\r?$")
                                      .arg(QRegularExpression::escape(QLatin1String(program))),
                                  QRegularExpression::MultilineOption);
    QStringList notes;
    for (auto it = line.globalMatch(output); it.hasNext();) notes << it.next().captured(1);
    return notes;
}

}  // namespace zar
