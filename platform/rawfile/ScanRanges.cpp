/*
 * Shares a run's spectrum indices among readers under one lock: each reader takes its own range in
 * order, ends it on failure, and once done splits off the later half of the largest range left.
 */
#include "platform/rawfile/ScanRanges.h"

namespace zar::rawfile {

ScanRanges::ScanRanges(std::size_t count, std::size_t readers) {
    // Range k is [count*k/readers, count*(k+1)/readers): 10 spectra for 3 readers give [0,3),
    // [3,6) and [6,10).
    for (std::size_t k = 0; k < readers; ++k)
        ranges_.push_back({count * k / readers, count * (k + 1) / readers});
}

bool ScanRanges::next(std::size_t k, std::size_t& index) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Range& range = ranges_[k];
    if (range.next >= range.end) return false;
    index = range.next++;
    return true;
}

void ScanRanges::stop(std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ranges_[k].end = ranges_[k].next;
}

bool ScanRanges::takeOver(std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Range* largest = nullptr;
    for (Range& range : ranges_)
        if (!largest || range.end - range.next > largest->end - largest->next) largest = &range;
    if (!largest || largest->end - largest->next < kLeastTakenOver) return false;
    const std::size_t middle = largest->next + (largest->end - largest->next) / 2;
    ranges_[k] = {middle, largest->end};
    largest->end = middle;
    return true;
}

}  // namespace zar::rawfile
