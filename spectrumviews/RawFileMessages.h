#pragma once
// The messages the spectrum engines show when they cannot use a run.

#include "platform/rawfile/RunOpenFailure.h"

#include <QString>

namespace zar {

constexpr const char* kRawFileNoMSDataText =
    "Error - this raw file does not contain any MS data.\n\nRaw files used within Zarvik "
    "Browser must contain MS/MS data.";

// The reader's own reason when it has one, else the fixed guess at a cause (RunOpenFailure.h).
inline QString RawFileOpenFailedText(const QString& why) {
    return RunOpenFailedText(why);
}

}  // namespace zar
