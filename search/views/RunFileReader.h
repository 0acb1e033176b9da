#pragma once
// The reader the launchers and the Dta dialog ask about a run: the document's own when it has
// that run open (no second reading of the file), else one the caller keeps.

#include <QString>

#include <memory>
#include <optional>

namespace zar {

// The mass and scan range a launcher or the Dta dialog offers when no run is open to give one.
constexpr double kFallbackLowMass = 700.0;
constexpr double kFallbackHighMass = 3500.0;
constexpr int kFallbackRangeLastScan = 1000;
constexpr int kFallbackFirstScan = 1;
constexpr int kFallbackLastScan = 100;

class VRawfile;

// A run's m/z range and scans, as a sheet offers them; the fallbacks until a run gives its own.
struct RunSpan {
    double low = kFallbackLowMass;
    double high = kFallbackHighMass;
    int first = kFallbackFirstScan;
    int last = kFallbackLastScan;
};

// The reader with path open, or null when the file cannot be opened.
VRawfile* RunFileReader(const QString& path, std::unique_ptr<VRawfile>& own);
// The reader with the run open and its MS data chosen; null when the run cannot be opened or
// holds no MS data, which is told, and path is cleared then (nothing is run on it).
VRawfile* OpenRunForMsData(QString& path, std::unique_ptr<VRawfile>& own);
// The span of the run the reader has open; none when it has none open or the run holds no
// spectra.
std::optional<RunSpan> ReadRunSpan(VRawfile& reader);

}  // namespace zar
