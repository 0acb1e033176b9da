#pragma once
// What a window says of a run it could not open.

#include <QString>

namespace zar {

// The words for a run that could not be opened when nothing tells why.
inline constexpr const char* kRunOpenFailedText =
    "Error - failed to open raw file.\nThe raw file may be a newer revision or damaged.";

// "Error - failed to open raw file." and the reader's reason (VRawfile::lastError): the true
// one, so no guess at another follows it. Without a reason, the guess stands.
QString RunOpenFailedText(const QString& why);

}  // namespace zar
