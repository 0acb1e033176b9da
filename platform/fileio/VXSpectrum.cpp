/*
 * Hands out mass ranges and peaks of a spectrum by index, growing the list to reach an index past
 * its end; OnCreate resets the version and working ranges.
 */
#include "platform/fileio/VXSpectrum.h"

namespace zar {

void CVX_FMObject::OnCreate() {
    version_ = kCurrentVersion;
    workingRanges_.clear();
}

CVX_MassRange* CVXSpec::GetMassRange(int i) {
    if (i < 0) return nullptr;
    // Asking for index 5 of two ranges grows the list to six. Growing may move the vector, so
    // pointers returned before no longer hold.
    if (i >= GetMassRangeCount()) massRanges.resize(i + 1);
    return &massRanges[i];
}

CVXDataPeak* CVXSpec::GetPeakAt(int i) {
    if (i < 0) return nullptr;
    if (i >= GetPeakCount()) peaks.resize(i + 1);
    return &peaks[i];
}

}  // namespace zar
