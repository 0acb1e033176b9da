/*
 * Hands out each detector type's axis defaults and compares whole configurations. The non-const
 * getter grows storage on demand, while the const getter lets readers see one shared record of
 * initial values.
 */
#include "platform/fileio/VXConfiguration.h"

namespace zar {

CVXAxesDefaults* CVXConfiguration::GetAxesDefaults(int detectorType) {
    if (detectorType < 0 || detectorType >= kVXDetectorTypeCount) return nullptr;
    if (detectorType >= static_cast<int>(axesDefaults_.size()))
        axesDefaults_.resize(detectorType + 1);
    return &axesDefaults_[detectorType];
}

const CVXAxesDefaults* CVXConfiguration::GetAxesDefaults(int detectorType) const {
    static const CVXAxesDefaults kInitial;
    if (detectorType < 0 || detectorType >= kVXDetectorTypeCount) return nullptr;
    // A type not stored yet reads as the shared initial record, so is_equal treats an untouched
    // type as equal to a default one.
    if (detectorType >= static_cast<int>(axesDefaults_.size())) return &kInitial;
    return &axesDefaults_[detectorType];
}

bool CVXConfiguration::is_equal(const CVXConfiguration& other) const {
    if (!(axesPositions == other.axesPositions)) return false;
    for (int type = 0; type < kVXDetectorTypeCount; ++type) {
        if (!(*GetAxesDefaults(type) == *other.GetAxesDefaults(type))) return false;
    }
    return true;
}

}  // namespace zar
