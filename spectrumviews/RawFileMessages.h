#pragma once
// The messages the spectrum engines show when they cannot use a run.

#include <QString>

namespace zar {

constexpr const char* kRawFileOpenFailedText =
    "Error - failed to open raw file.\nThe raw file may be a newer revision or damaged.";
constexpr const char* kRawFileNoMSDataText =
    "Error - this raw file does not contain any MS data.\n\nRaw files used within Zarvik "
    "Browser must contain MS/MS data.";

// The reader's own reason first: the fixed words after it guess at a cause ("a newer revision")
// that is seldom the true one.
inline QString RawFileOpenFailedText(const QString& why) {
    return (why.isEmpty() ? QString() : why + QStringLiteral("\n\n")) +
           QString::fromLatin1(kRawFileOpenFailedText);
}

}  // namespace zar
