/*
 * Builds the text a window shows for a run it could not open, with the reader's reason when given.
 */
#include "platform/rawfile/RunOpenFailure.h"

namespace zar {

QString RunOpenFailedText(const QString& why) {
    const QString reason = why.trimmed();
    if (reason.isEmpty()) return QString::fromLatin1(kRunOpenFailedText);
    return QStringLiteral("Error - failed to open raw file.\n") + reason;
}

}  // namespace zar
