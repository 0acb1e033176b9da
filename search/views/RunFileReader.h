#pragma once
// The reader the launchers and the Dta dialog ask about a run: the document's own when it has
// that run open (no second reading of the file), else one the caller keeps.

#include <QString>

#include <memory>

namespace zar {

// The mass and scan range a launcher or the Dta dialog offers when no run is open to give one.
constexpr double kFallbackLowMass = 700.0;
constexpr double kFallbackHighMass = 3500.0;
constexpr int kFallbackRangeLastScan = 1000;

class VRawfile;

// The reader with path open, or null when the file cannot be opened.
VRawfile* RunFileReader(const QString& path, std::unique_ptr<VRawfile>& own);

}  // namespace zar
