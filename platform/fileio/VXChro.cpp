/*
 * Derives values from trace records: the time and intensity ranges of a trace's points, indexed
 * access to the user's trace definitions, and a count of those that are enabled.
 */
#include "platform/fileio/VXChro.h"

#include <algorithm>

namespace zar {

void CVXChro::UpdateDataRanges() {
    if (points.empty()) {
        dataTimeStart = dataTimeEnd = dataIntensityLow = dataIntensityHigh = 0.0;
        return;
    }
    // The time range comes from the first and last points, so the points must be in time order.
    dataTimeStart = points.front().dPosition;
    dataTimeEnd = points.back().dPosition;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(),
        [](const CVXDataPeak& a, const CVXDataPeak& b) { return a.dIntensity < b.dIntensity; });
    dataIntensityLow = low->dIntensity;
    dataIntensityHigh = high->dIntensity;
}

CVXUserTraceDef* CVXUserTraceDefWrapper::GetAt(int i) {
    if (i < 0) return nullptr;
    // GetAt(3) on one definition grows the array to four, and the new ones are empty.
    if (i >= GetSize()) defs_.resize(i + 1);
    return &defs_[i];
}

const CVXUserTraceDef* CVXUserTraceDefWrapper::GetAt(int i) const {
    return i >= 0 && i < GetSize() ? &defs_[i] : nullptr;
}

int CVXUserTraceDefWrapper::CountEnabled() const {
    // Only definitions that have a detector and are enabled count.
    return static_cast<int>(std::count_if(defs_.begin(), defs_.end(), [](const CVXUserTraceDef& d) {
        return !d.IsEmpty() && d.enabled != 0;
    }));
}

}  // namespace zar
