/*
 * Builds a neutral-mass spectrum: each candidate mass on a regular grid sums the interpolated
 * intensity at every m/z where it appears as mass / z + adduct, optionally leaving out the ions of
 * chosen masses. ZarmassMzIndex speeds the per-ion lookups, BuildSeriesBlocks and
 * IsInSelectedSeries decide the exclusions, and RunZarmassTransform does the work from a
 * self-contained job. CZarmassTransform prepares that job (PrepareTransform, then MakeTransformJob
 * or MakeSelectedJob) and takes a result back only when its serial matches the current one; Clear,
 * a new preparation and AdoptTransform each raise the serial, making older results stale.
 */
#include "interpretation/ZarmassTransform.h"

#include "interpretation/ZarmassPeakSearch.h"

#include <algorithm>
#include <cmath>

namespace zar {

namespace {

// Bins of the m/z index: one per integer m/z, wider only for spectra that span more than this
// many u, so that the index never outgrows the data.
constexpr int kMaxIndexBins = 1'000'000;
// A chosen mass keeps the ions of candidate masses within this fraction of itself.
constexpr double kSeriesMassTolerance = 0.005;
// Grid points between two looks at the stop flag.
constexpr int kStopCheckInterval = 256;
// Divisor of the progress step: a grid of 1000 points reports at every 100th point, at 0 through
// 90 per cent.
constexpr int kProgressReports = 10;

// Lowest charge whose ion M / z + adduct is not above last, starting at first.
int FirstChargeWithin(double mass, double adduct, double last, int first, double& x) {
    // Example: mass 10000, adduct 1, last 2000, first 1 steps up to z = 6 (x ≈ 1667.7), since z =
    // 5 still gives 2001. The charge limit ends the walk even if x is still above last.
    int z = std::max(first, 1);
    x = mass / z + adduct;
    while (x > last && z < kZarmassMaxChargeState) {
        ++z;
        x = mass / z + adduct;
    }
    return z;
}

}  // namespace

// ---- m/z index ---------------------------------------------------------------------------

ZarmassMzIndex::ZarmassMzIndex(std::span<const PeakRecord> peaks) : peaks_(peaks) {
    const int n = static_cast<int>(peaks.size());
    if (n == 0) return;
    // Bins start at the integer below the first mass, so bin k covers origin + k × width up to
    // origin + (k + 1) × width.
    origin_ = std::floor(peaks.front().mass);
    const double span = peaks.back().mass - origin_;
    // A span of 3,000,000 u gives a width of 3, keeping the index at a million bins.
    if (span / binWidth_ > kMaxIndexBins) binWidth_ = span / kMaxIndexBins;
    const int bins = static_cast<int>(span / binWidth_) + 1;
    // The extra end entry, and each bin above the last peak, hold n, so first_[b + 1] is always a
    // valid upper bound for a search.
    first_.assign(bins + 1, n);
    int bin = 0;
    // Each bin up to and including peak i's bin that has no entry yet gets i, so first_[k] is the
    // first peak at or above bin k's start.
    for (int i = 0; i < n; ++i) {
        // The min keeps a peak on the exact top edge of the span inside the last bin.
        const int b = std::min(static_cast<int>((peaks[i].mass - origin_) / binWidth_), bins - 1);
        while (bin <= b) first_[bin++] = i;
    }
}

int ZarmassMzIndex::Find(double x) const {
    const int n = static_cast<int>(peaks_.size());
    if (n == 0) return -1;
    const double position = (x - origin_) / binWidth_;
    const int bins = static_cast<int>(first_.size()) - 1;
    // The negated test catches both negative positions and NaN, which give the first peak.
    if (!(position >= 0.0)) return 0;
    // Beyond the last bin the last peak is returned, as FindPeakIndex does when no peak reaches x.
    if (position >= bins) return n - 1;
    const int b = static_cast<int>(position);
    // The first peak at or above x lies in its own bin or is the first peak of the next one.
    return FindPeakIndex(peaks_, first_[b], first_[b + 1], x);
}

double ZarmassMzIndex::IntensityAt(double x) const {
    return InterpolateIntensity(peaks_, Find(x), x);
}

// ---- series of chosen masses -------------------------------------------------------------

std::vector<ZarmassSeriesBlock> BuildSeriesBlocks(std::span<const PeakRecord> peaks,
                                                  std::span<const double> masses, double adduct) {
    std::vector<ZarmassSeriesBlock> blocks;
    const int n = static_cast<int>(peaks.size());
    if (n == 0) return blocks;
    const double first = peaks.front().mass;
    const double last = peaks.back().mass;
    // Masses past kZarmassMaxSeriesBlocks are ignored, and non-finite or non-positive ones take no
    // block.
    const int count = std::min(static_cast<int>(masses.size()), kZarmassMaxSeriesBlocks);
    for (int i = 0; i < count; ++i) {
        const double mass = masses[i];
        if (!std::isfinite(mass) || mass <= 0.0) continue;
        ZarmassSeriesBlock block;
        block.mass = mass;
        // At mass 20000 the tolerance is 100, so grid masses from 19900 to 20100 keep their own
        // ions.
        block.tolerance = mass * kSeriesMassTolerance;
        double x = 0.0;
        // Start one charge below the highest ion that fits, never below charge 1.
        const double z0 = std::trunc(mass / last) - 1.0;
        int z = FirstChargeWithin(
            mass, adduct, last, static_cast<int>(std::clamp(z0, 1.0, 1.0 * kZarmassMaxChargeState)),
            x);
        // hi only shrinks: ions come in descending m/z, so each bisection searches the peaks up to
        // the previous ion's.
        int hi = n - 1;
        // Ends at the ion limit, the charge limit, or when the next ion falls to or below the
        // first peak.
        while (static_cast<int>(block.mz.size()) < kZarmassMaxSeriesIons && x > first &&
               z <= kZarmassMaxChargeState) {
            hi = FindPeakIndex(peaks, 0, hi, x);
            block.mz.push_back(x);
            block.intensity.push_back(InterpolateIntensity(peaks, hi, x));
            ++z;
            x = mass / z + adduct;
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

bool FindInSeries(double x, std::span<const double> list, double tolerance) {
    int lo = 0;
    int hi = static_cast<int>(list.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (x - tolerance <= list[mid] && list[mid] <= x + tolerance) return true;
        // The list descends, so an x at or above list[mid] can only match among the earlier,
        // larger values.
        if (x >= list[mid])
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return false;
}

bool IsInSelectedSeries(std::span<const ZarmassSeriesBlock> blocks, double x, double mass,
                        double width) {
    for (const ZarmassSeriesBlock& block : blocks) {
        // Blocks are tried in order, so a candidate near this block's mass keeps x only when no
        // earlier block's series already held x.
        if (mass >= block.mass - block.tolerance && mass <= block.mass + block.tolerance)
            return false;
        if (FindInSeries(x, block.mz, width)) return true;
    }
    return false;
}

// ---- the transform -----------------------------------------------------------------------

ZarmassTransformResult RunZarmassTransform(const ZarmassTransformJob& job,
                                           const std::atomic<bool>* stop,
                                           const std::function<void(int)>& progress) {
    ZarmassTransformResult result;
    result.kind = job.kind;
    result.serial = job.serial;
    // An empty spectrum or an empty grid returns no points and is not marked cancelled.
    if (job.peaks.empty() || job.gridSize < 1) return result;

    const std::span<const PeakRecord> peaks(job.peaks);
    const ZarmassMzIndex index(peaks);
    const double first = peaks.front().mass;
    const double last = peaks.back().mass;
    const std::vector<ZarmassSeriesBlock> blocks =
        BuildSeriesBlocks(peaks, job.excludedMasses, job.adduct);
    const int progressStep = std::max(1, job.gridSize / kProgressReports);

    result.points.reserve(job.gridSize);
    for (int s = 0; s < job.gridSize; ++s) {
        // The flag is read only every kStopCheckInterval points; a cancelled result carries no
        // points, never a partial spectrum.
        if (stop && s % kStopCheckInterval == 0 && stop->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            result.points.clear();
            return result;
        }
        const double mass = job.massLow + s * job.massStep;
        double x = 0.0;
        // Unlike BuildSeriesBlocks there is no − 1: mass 10000 with last 2000 gives z0 = 5, whose
        // ion 2001 (adduct 1) is above last, so the walk starts at z = 6.
        const double z0 = std::trunc(mass / last);
        int z = FirstChargeWithin(
            mass, job.adduct, last,
            static_cast<int>(std::clamp(z0, 1.0, 1.0 * kZarmassMaxChargeState)), x);
        double sum = 0.0;
        double minimum = 0.0;
        bool haveMinimum = false;
        int included = 0;
        // Ions fall towards the adduct as the charge rises; the charge limit ends the walk when
        // the lowest peak lies at or below the adduct.
        while (x >= first && z <= kZarmassMaxChargeState) {
            const double intensity = index.IntensityAt(x);
            // The minimum is taken over every ion, including those left out.
            if (!haveMinimum || intensity < minimum) {
                minimum = intensity;
                haveMinimum = true;
            }
            // With no exclusions, included stays 0, so the minimum term below never applies to a
            // plain transform.
            if (blocks.empty()) {
                sum += intensity;
            } else if (!IsInSelectedSeries(blocks, x, mass, job.peakWidth)) {
                ++included;
                sum += intensity;
            }
            ++z;
            x = mass / z + job.adduct;
        }
        // Each kept ion adds the lowest intensity once more: three kept ions summing 90 with a
        // minimum of 5 give 90 + 15 = 105.
        if (included > 1) sum += included * minimum;

        PeakRecord point;
        point.mass = mass;
        point.intensity = sum;
        result.points.push_back(point);
        result.totalIntensity += sum;
        // Strictly greater, so the first of equal maxima stays the base peak.
        if (sum > result.basePeak.intensity) result.basePeak = point;
        // s stays below gridSize, so the reported value never reaches 100.
        if (progress && s % progressStep == 0) progress(static_cast<int>(s * 100.0 / job.gridSize));
    }
    return result;
}

// ---- the engine --------------------------------------------------------------------------

CZarmassTransform::CZarmassTransform(QObject* owner) : CZarmassDeconvolution(owner) {}

Status CZarmassTransform::PrepareTransform(const ZarmassParams& params,
                                           std::span<const PeakRecord> peaks,
                                           const ZarmassScanInfo& scan) {
    // A failed preparation leaves nothing that a re-transform could run on.
    prepared_ = false;
    gridSize_ = 0;
    inRangePeaks_.clear();
    belowRangeCount_ = 0;
    outputPeaks_.clear();
    workPeaks_.clear();
    retransformed_.clear();
    ResetMW();
    // Raising the serial marks every job made before this call as stale, even if this preparation
    // fails.
    ++serial_;

    inputPeaks_ = CopyAscendingPeaks(peaks);
    if (inputPeaks_.empty()) return Status::Failed();
    // The base peak is of the whole input, so the relative threshold is a fraction of the most
    // intense peak even when that lies outside the m/z limits.
    basePeak_ = inputPeaks_[BasePeakIndex(inputPeaks_)];

    // Must come before the threshold and grid steps, which read the limits it sets.
    TakeParams(params);
    TakeScan(scan);

    const double threshold = relativeThreshold_ * basePeak_.intensity;
    for (const PeakRecord& p : inputPeaks_) {
        // The input is ascending, so peaks below mzLow_ are only counted and the first peak above
        // mzHigh_ ends the loop.
        if (p.mass < mzLow_) {
            ++belowRangeCount_;
            continue;
        }
        if (p.mass > mzHigh_) break;
        if (p.intensity < threshold) continue;
        inRangePeaks_.push_back(p);
        // Once the cap is reached, the remaining higher in-range peaks are left out.
        if (static_cast<int>(inRangePeaks_.size()) >= kZarmassMaxInRangePeaks) break;
    }
    if (inRangePeaks_.empty()) {
        PostToOwner(kMsgZarmassNoPeaksInRange, 1, 0);
        return Status::Failed();
    }

    // The + 0.5 rounds the count: 5000 to 30000 with step 1 gives 25000.5, truncated to 25000
    // points.
    const double points = (massHigh_ - massLow_) / massStep_ + 0.5;
    // The negated step test also rejects NaN; fewer than 1 point means the range is reversed or
    // shorter than half a step.
    if (!(massStep_ > 0.0) || !std::isfinite(points) || points < 1.0 ||
        points > kZarmassMaxGridPoints) {
        // Emptied so that a failed grid leaves no prepared peaks behind.
        inRangePeaks_.clear();
        return Status::Failed(
            QStringLiteral("The mass range and step give no transform grid: the step "
                           "must be greater than 0 and smaller than the mass range."));
    }
    gridSize_ = static_cast<int>(points);
    gridLow_ = massLow_;
    gridStep_ = massStep_;
    prepared_ = true;
    return Status::Done();
}

ZarmassTransformJob CZarmassTransform::MakeTransformJob() const {
    ZarmassTransformJob job;
    job.kind = ZarmassTransformKind::Spectrum;
    job.serial = serial_;
    // An unprepared engine gives a job with no peaks and gridSize 0, which RunZarmassTransform
    // returns at once.
    if (!prepared_) return job;
    job.peaks = inRangePeaks_;
    job.massLow = gridLow_;
    job.massStep = gridStep_;
    job.gridSize = gridSize_;
    job.adduct = adduct_;
    job.peakWidth = peakWidth_;
    return job;
}

std::optional<ZarmassTransformJob> CZarmassTransform::MakeSelectedJob(const ZarmassParams& params) {
    if (!prepared_) return std::nullopt;
    // Overwrites selected_ and selectedCount_ from params before the exclusions are copied below.
    TakeSelected(params);

    ZarmassTransformJob job = MakeTransformJob();
    job.kind = ZarmassTransformKind::Selected;
    // The m/z limits may have been narrowed since the preparation.
    const auto end =
        std::upper_bound(job.peaks.begin(), job.peaks.end(), mzHigh_,
                         [](double limit, const PeakRecord& p) { return limit < p.mass; });
    // upper_bound keeps peaks equal to mzHigh_, as PrepareTransform does, which stops only at
    // masses above it.
    job.peaks.erase(end, job.peaks.end());
    // Capped at kZarmassMaxSeriesBlocks, the same cap BuildSeriesBlocks applies.
    job.excludedMasses.assign(
        selected_.begin(), selected_.begin() + std::min(selectedCount_, kZarmassMaxSeriesBlocks));
    return job;
}

void CZarmassTransform::Clear() {
    CZarmassDeconvolution::Clear();
    inRangePeaks_.clear();
    retransformed_.clear();
    belowRangeCount_ = 0;
    gridSize_ = 0;
    prepared_ = false;
    transformDone_ = false;
    // A result still in flight now carries an older serial and AcceptTransform refuses it.
    ++serial_;
}

bool CZarmassTransform::AcceptTransform(const ZarmassTransformResult& result) {
    if (result.cancelled || result.serial != serial_ || !prepared_) return false;
    if (result.kind == ZarmassTransformKind::Spectrum) {
        outputPeaks_ = result.points;
        // A new plain transform discards the previous re-transform, so GetDeconvolutedPeaks falls
        // back to the output.
        retransformed_.clear();
    } else {
        retransformed_ = result.points;
    }
    // Both kinds replace the work spectrum and base peak; SetInputFromTransform later puts the
    // input spectrum back.
    workPeaks_ = result.points;
    basePeak_ = result.basePeak;
    totalIntensity_ = result.totalIntensity;
    return true;
}

bool CZarmassTransform::AdoptTransform(const CZarmassTransform& staged,
                                       const ZarmassTransformResult& result) {
    // Adopting from itself is a plain accept, without the copies and the serial bump below.
    if (&staged == this) return AcceptTransform(result);
    // Checked against the staged engine's serial and preparation, since the job was made from
    // them.
    if (result.cancelled || result.serial != staged.serial_ || !staged.prepared_) return false;
    inputPeaks_ = staged.inputPeaks_;
    inRangePeaks_ = staged.inRangePeaks_;
    belowRangeCount_ = staged.belowRangeCount_;
    gridSize_ = staged.gridSize_;
    gridLow_ = staged.gridLow_;
    gridStep_ = staged.gridStep_;
    adduct_ = staged.adduct_;
    massLow_ = staged.massLow_;
    massHigh_ = staged.massHigh_;
    massStep_ = staged.massStep_;
    mzLow_ = staged.mzLow_;
    mzHigh_ = staged.mzHigh_;
    peakWidth_ = staged.peakWidth_;
    overwriteLabels_ = staged.overwriteLabels_;
    scanTime_ = staged.scanTime_;
    scanNumber_ = staged.scanNumber_;
    polarity_ = staged.polarity_;
    directIndex_ = staged.directIndex_;
    filterText_ = staged.filterText_;
    // The old spectrum's weight and selection do not belong to the adopted spectrum.
    ResetMW();
    ClearSelection();
    prepared_ = true;
    // Results of a run started on this engine's own earlier preparation no longer apply.
    ++serial_;
    ZarmassTransformResult own = result;
    // Re-stamped with this engine's new serial so AcceptTransform takes it.
    own.serial = serial_;
    return AcceptTransform(own);
}

std::span<const PeakRecord> CZarmassTransform::GetDeconvolutedPeaks() const {
    if (transformDone_ && !retransformed_.empty()) return retransformed_;
    return outputPeaks_;
}

bool CZarmassTransform::SetInputFromTransform(const ZarmassParams& params) {
    ResetMW();
    if (!prepared_ || inputPeaks_.empty()) {
        // With no work spectrum and a zero count, CalculateFromSelectedMass and
        // IdentifyFromSelectedMass both return false.
        workPeaks_.clear();
        selectedCount_ = 0;
        return false;
    }
    workPeaks_ = inputPeaks_;
    // Recomputed because AcceptTransform left the transform's base peak in basePeak_.
    basePeak_ = inputPeaks_[BasePeakIndex(inputPeaks_)];
    TakeSelected(params);
    TakeParams(params);
    if (overwriteLabels_) labelsBuilt_ = 0;
    return true;
}

bool CZarmassTransform::CalculateFromSelectedMass() {
    mode_ = kZarmassModeSelectedMass;
    ResetMW();
    // Needs SetInputFromTransform first, which supplies the work spectrum and the selected masses;
    // only the first selected mass is used.
    if (!HasSpectrum() || selectedCount_ < 1) return false;
    GenerateSeries(selected_[0]);
    RefineSeries();
    const bool ok = CalculateCore(false);
    // Labels only after a successful fit; a failed one clears the weight again so none is
    // reported.
    if (ok)
        BuildLabels();
    else
        ResetMW();
    return ok;
}

bool CZarmassTransform::IdentifyFromSelectedMass() {
    mode_ = kZarmassModeConvolute;
    // Unlike mode 2 the weight is not reset, and labels come from the generated series without
    // refinement or a fit.
    if (!HasSpectrum() || selectedCount_ < 1) return false;
    GenerateSeries(selected_[0]);
    AssignFromSeries();
    BuildLabels();
    return true;
}

}  // namespace zar
