/*
 * Holds the engine's state (sequence, options, rules, masses, bond markers and peptide list) and
 * feeds it to the digest and matching functions. digestInput copies that state into one
 * PepmapDigestInput, which Digest uses directly and MakeRunRequest hands to a worker. Digest and
 * RunPepmap run on the calling thread. A worker's list comes back through AdoptRunResult, which
 * swaps it in.
 */
#include "databases/PepmapEngine.h"

#include <algorithm>
#include <limits>

namespace zar {

// rules_ holds kPepmapRuleCount default-built rules until BuildEnzymeRules replaces them from the
// enzyme table.
CPepmapEngine::CPepmapEngine() : rules_(kPepmapRuleCount), masses_(PepmapMassTables::Standard()) {}

CPepmapEngine::~CPepmapEngine() = default;

void CPepmapEngine::FreePeptides() {
    DropDigest();
    // The whole range is set here; RunPepmapMatching later clamps it to the scans the opened run
    // actually has.
    options_.firstScan = 1;
    options_.lastScan = std::numeric_limits<int>::max();
}

void CPepmapEngine::DropDigest() {
    // Swapping with an empty list releases the storage, where clear() would keep the capacity.
    PepmapPeptideList().swap(peptides_);
    hasDigest_ = false;
    peptideCount_ = 0;
    std::vector<int>().swap(markers_);
    markersSet_ = false;
}

void CPepmapEngine::BuildEnzymeRules(const CEnzymeTable::Records& records) {
    rules_ = BuildPepmapRules(records.data(), static_cast<int>(records.size()));
}

const PepmapRule& CPepmapEngine::SelectedRule() const {
    // A static empty rule lets the reference stay valid for an enzyme index outside the rules,
    // such as -1 or one left over after the rules were rebuilt shorter.
    static const PepmapRule kNoRule;
    const int index = options_.enzyme;
    if (index < 0 || index >= static_cast<int>(rules_.size())) return kNoRule;
    return rules_[static_cast<size_t>(index)];
}

void CPepmapEngine::GetOptions(PepmapOptions& options) const {
    // The TIC belongs to the caller's block, so it is saved and put back after the whole copy.
    const double tic = options.tic;
    options = options_;
    options.tic = tic;
}

void CPepmapEngine::SetSpecificBonds(const int* markers, int count) {
    if (!markers) return;
    // A negative count gives an empty marker list, but markersSet_ is still true.
    markers_.assign(markers, markers + std::max(count, 0));
    markersSet_ = true;
}

// Everything is copied, so a worker's request shares no storage with the engine.
PepmapDigestInput CPepmapEngine::digestInput() const {
    PepmapDigestInput in;
    in.sequence = sequence_;
    in.rule = SelectedRule();
    in.options = options_;
    in.masses = masses_;
    in.bondMarkers = markers_;
    in.markersSet = markersSet_;
    return in;
}

Status CPepmapEngine::Digest() {
    PepmapKeptMessages progress;
    // Nothing here ever sets the flag, so the digest always runs to its end.
    PepmapCancelFlag cancel{false};
    PepmapPeptideList rows;
    switch (DigestSequence(digestInput(), &rows, cancel, progress)) {
        // The earlier list, hasDigest_ and count stay as they were.
        case PepmapDigestStatus::kEmptySequence:
            break;
        case PepmapDigestStatus::kNoMemory:
            peptides_.swap(rows);
            hasDigest_ = true;
            // The list taken is empty; -1 tells the views that memory ran out rather than that the
            // digest made no rows.
            peptideCount_ = -1;
            break;
        case PepmapDigestStatus::kDone:
        case PepmapDigestStatus::kCancelled:
            peptides_.swap(rows);
            hasDigest_ = true;
            peptideCount_ = static_cast<int>(peptides_.size());
            break;
    }
    return progress.first();
}

Status CPepmapEngine::RunPepmap(PepmapSpectrumSource& source) {
    PepmapKeptMessages progress;
    PepmapCancelFlag cancel{false};
    // The hydrogen mass of the selected kind serves as the proton mass for the m/z of each charge.
    const bool mono = options_.monoisotopic != 0;
    RunPepmapMatching(sequence_, peptides_, source,
                      PepmapMatchSettings::From(options_, masses_.hydrogen(mono)), cancel,
                      progress);
    return progress.first();
}

void CPepmapEngine::SortPeptides(int mode) {
    if (mode == kPepmapSortStored) mode = options_.sortMode;
    SortPepmapPeptides(peptides_, mode, options_.descending != 0, options_.monoisotopic != 0);
}

PepmapRunRequest CPepmapEngine::MakeRunRequest(const QString& sequence,
                                               const QString& rawFilePath) {
    sequence_ = sequence;
    PepmapRunRequest request;
    request.digest = digestInput();
    request.rawFilePath = rawFilePath;
    return request;
}

void CPepmapEngine::AdoptRunResult(PepmapRunResult&& result) {
    // The worker left the engine's list in place, so only the stored sort is applied again.
    if (result.keepsList) {
        SortPeptides(kPepmapSortStored);
        return;
    }
    // The swap hands the engine's old rows to the result, and they are freed with it.
    peptides_.swap(result.peptides);
    hasDigest_ = result.hasDigest;
    peptideCount_ = result.peptideCount;
}

void CPepmapEngine::GetNTermMasses(double out[2]) const {
    out[0] = masses_.averageH;
    out[1] = masses_.monoH;
}

void CPepmapEngine::GetCTermMasses(double out[2]) const {
    out[0] = masses_.averageOH;
    out[1] = masses_.monoOH;
}

void CPepmapEngine::SetScanRangeFromTimes(double startTime, double endTime) {
    // Without a listener, the times are dropped.
    if (scanRangeListener_) scanRangeListener_(startTime, endTime);
}

}  // namespace zar
