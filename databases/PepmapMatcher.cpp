/*
 * Reads the spectra of a run and scores each digest peptide against them. A PepmapSpectrumSource,
 * here possibly the in-memory PepmapScanList, must be opened (OpenPepmapSource) before matching,
 * because the scan range is taken from it. RunPepmapMatching builds one PepmapMatchEntry per row,
 * clamps the user's scan limits, and lets MatchSpectra walk the scans. For each peptide in each
 * scan, MatchSpectra gets a sum from SumMatchedIntensity and tracks runs of consecutive matching
 * scans. Only the best sums above the threshold are then written back into the rows.
 */
#include "databases/PepmapMatcher.h"

#include "platform/rawfile/RunOpenFailure.h"

#include <algorithm>
#include <new>

namespace zar {

PepmapScanList::PepmapScanList(int firstScanNumber, std::vector<PepmapScan> scans)
    : first_(firstScanNumber), scans_(std::move(scans)) {
    // SumMatchedIntensity binary-searches the peaks, so they must be in ascending m/z order. A
    // stable sort keeps peaks of equal m/z in their given order.
    for (PepmapScan& s : scans_)
        std::stable_sort(s.peaks.begin(), s.peaks.end(),
                         [](const PepmapPeak& a, const PepmapPeak& b) { return a.mz < b.mz; });
}

// The path is not used; an empty list reports no MS data.
PepmapSpectrumSource::OpenResult PepmapScanList::open(const QString& /*path*/) {
    return scans_.empty() ? OpenResult::kNoMsData : OpenResult::kOpened;
}

bool PepmapScanList::readScan(int scanNumber, PepmapScan* scan) {
    // The subtraction is done in long long so that extreme scan numbers cannot overflow. For
    // example, first_ 5 and scan 7 give index 2.
    const long long index = static_cast<long long>(scanNumber) - first_;
    if (index < 0 || index >= static_cast<long long>(scans_.size())) return false;
    *scan = scans_[static_cast<size_t>(index)];
    return true;
}

bool ShowPepmapOpenFailure(PepmapSpectrumSource::OpenResult result, PepmapProgress& progress,
                           const QString& why) {
    // kOpened shows nothing and returns false. kOpenFailed shows the reader's reason. kNoMsData
    // leaves the switch and shows the message below it.
    switch (result) {
        case PepmapSpectrumSource::OpenResult::kOpened:
            return false;
        case PepmapSpectrumSource::OpenResult::kOpenFailed:
            progress.showMessage(RunOpenFailedText(why));
            return true;
        case PepmapSpectrumSource::OpenResult::kNoMsData:
            break;
    }
    progress.showMessage(QStringLiteral(
        "Error - this raw file does not contain any MS data.\n\nRaw files used within Zarvik "
        "Browser must contain MS/MS data."));
    return true;
}

bool OpenPepmapSource(PepmapSpectrumSource& source, const QString& path, PepmapProgress& progress) {
    const PepmapSpectrumSource::OpenResult result = source.open(path);
    // True only when the source opened with MS data.
    return !ShowPepmapOpenFailure(result, progress, source.lastError());
}

double SumMatchedIntensity(const PepmapPeak* peaks, std::size_t count, double mass, int maxCharge,
                           double proton, double floor, double tolerance) {
    if (!peaks || count == 0) return 0.0;
    double sum = 0.0;
    // Peaks [0, available) lie below every window looked at so far; the m/z falls as the
    // charge rises, so each charge only looks below the window of the charge before.
    std::size_t available = count;
    for (int z = 1; z <= maxCharge && available > 0; ++z) {
        // Worked example: mass 1000 with proton 1.007 at z = 2 gives 501.007, so the window runs
        // from 500.507 to 501.507 at tolerance 0.5.
        const double mz = (z * proton + mass) / z;
        const double low = mz - tolerance;
        const double high = mz + tolerance;
        // This finds the first peak at or above low, searching only among the peaks still
        // available.
        const PepmapPeak* first = std::partition_point(
            peaks, peaks + available, [low](const PepmapPeak& p) { return p.mz < low; });
        const std::size_t lo = static_cast<std::size_t>(first - peaks);
        for (std::size_t k = lo; k < available && peaks[k].mz <= high; ++k)
            if (peaks[k].intensity > floor) sum += peaks[k].intensity;
        // The next charge has a lower m/z, so it searches only below this window. A peak inside
        // two overlapping windows is therefore summed once, for the lower charge.
        available = lo;
    }
    return sum;
}

PepmapMatchSettings PepmapMatchSettings::From(const PepmapOptions& options, double proton) {
    PepmapMatchSettings s;
    s.firstScan = options.firstScan;
    s.lastScan = options.lastScan;
    s.scanWidth = options.scanWidth;
    s.threshold = options.threshold;
    s.tic = options.tic;
    s.monoisotopic = options.monoisotopic != 0;
    s.proton = proton;
    return s;
}

void ClampPepmapScanRange(int fileFirst, int fileLast, int* first, int* last) {
    *first = std::max(*first, fileFirst);
    *last = std::min(*last, fileLast);
}

PepmapMatchStatus MatchSpectra(PepmapSpectrumSource& source, int first, int last,
                               const PepmapMatchSettings& settings,
                               std::vector<PepmapMatchEntry>& entries,
                               const PepmapCancelFlag& cancel, PepmapProgress& progress) {
    // Peaks at or below 0.5% of the TIC never count; for example, a TIC of 1e6 gives a floor of
    // 5000.
    const double floor = settings.tic * 0.005;
    // The count is computed in long long so it cannot overflow. A range with first > last gives n
    // ≤ 0, and the loop does not run.
    const long long n = static_cast<long long>(last) - first + 1;
    PepmapScan scan;
    // A long long counter lets a last of INT_MAX end the loop.
    for (long long s = first; s <= last; ++s) {
        if (!source.readScan(static_cast<int>(s), &scan)) {
            progress.showMessage(QStringLiteral("Failed to read spectrum from raw file."));
            return PepmapMatchStatus::kReadFailed;
        }
        const double t = scan.retentionTime;
        // MS/MS scans neither match nor break a run.
        const std::size_t matched = scan.msLevel <= 1 ? entries.size() : 0;
        for (std::size_t k = 0; k < matched; ++k) {
            PepmapMatchEntry& e = entries[k];
            const double sum =
                SumMatchedIntensity(scan.peaks.data(), scan.peaks.size(), e.mass, e.maxCharge,
                                    settings.proton, floor, settings.tolerance);
            // A matching scan lengthens the run and keeps the run's strongest scan. A scan with no
            // match resets the run to empty.
            if (sum > 0) {
                ++e.runLength;
                if (sum > e.runIntensity) {
                    e.runIntensity = sum;
                    e.runTime = t;
                    e.runScan = static_cast<int>(s);
                }
            } else {
                e.runIntensity = 0.0;
                e.runLength = 0;
            }
            // A run counts only once it has scanWidth scans. With width 3, the best is updated
            // from the third consecutive matching scan onward, using the run's strongest sum so
            // far.
            if (e.runLength >= settings.scanWidth && e.runIntensity > e.bestIntensity) {
                e.bestIntensity = e.runIntensity;
                e.bestTime = e.runTime;
                e.bestScan = e.runScan;
            }
        }
        // The flag is checked after each whole scan, so every entry is left consistent.
        if (cancel) return PepmapMatchStatus::kCancelled;
        if (n > 0 && (s - n) % 10 == 0)
            progress.setProgress(static_cast<int>((s - first) * 100.0 / static_cast<double>(n)));
    }
    return PepmapMatchStatus::kDone;
}

PepmapMatchStatus RunPepmapMatching(const QString& sequence, PepmapPeptideList& rows,
                                    PepmapSpectrumSource& source,
                                    const PepmapMatchSettings& settings,
                                    const PepmapCancelFlag& cancel, PepmapProgress& progress) {
    if (cancel) return PepmapMatchStatus::kCancelled;
    if (sequence.isEmpty()) {
        progress.showMessage(QStringLiteral("Please enter a sequence"));
        return PepmapMatchStatus::kNoSequence;
    }
    if (rows.empty()) {
        progress.showMessage(QStringLiteral("No digest information is available"));
        return PepmapMatchStatus::kNoDigest;
    }
    progress.setStatusText(QStringLiteral("Performing pepmap ..."));
    progress.setProgress(0);
    std::vector<PepmapMatchEntry> entries;
    try {
        // If allocation fails, the message is shown and the rows are left untouched.
        entries.resize(rows.size());
    } catch (const std::bad_alloc&) {
        progress.showMessage(QStringLiteral("Unable to allocate the required memory"));
        return PepmapMatchStatus::kDone;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        entries[k].mass = rows.mass(rows[k], settings.monoisotopic);
        entries[k].maxCharge = rows[k].maxCharge;
    }
    int first = settings.firstScan;
    int last = settings.lastScan;
    // source.firstScan/lastScan are valid only after a successful open.
    ClampPepmapScanRange(source.firstScan(), source.lastScan(), &first, &last);
    const PepmapMatchStatus status =
        MatchSpectra(source, first, last, settings, entries, cancel, progress);
    // Nothing is written into the rows on cancel. After a read failure, the scans read so far
    // still produce results.
    if (status == PepmapMatchStatus::kCancelled) return status;
    // For example, a threshold of 5 with a TIC of 2e6 gives a level of 100000, which a best sum
    // must exceed to be kept.
    const double level = settings.threshold * settings.tic * 0.01;
    for (size_t k = 0; k < rows.size(); ++k) {
        const PepmapMatchEntry& e = entries[k];
        CPepmapPeptide& row = rows[k];
        if (e.bestIntensity <= level) {
            row.matchedIntensity = 0.0;
            row.matchedTime = 0.0;
            row.matchedScan = 0;
        } else {
            row.matchedIntensity = e.bestIntensity;
            row.matchedTime = e.bestTime;
            row.matchedScan = e.bestScan;
        }
    }
    progress.setStatusText(QStringLiteral("Pepmap finished"));
    progress.setProgress(100);
    return status;
}

}  // namespace zar
