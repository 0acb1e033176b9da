/*
 * Holds the hits and proteins of one loaded search and the lookups over them. Initialize resets
 * the parameters and trims the hit block to a single spare record before a load fills it.
 * FreeResults moves every container into one heap holder and hands it off to be released. Each
 * reset draws a new generation number, and the position table built by RebuildHitPositions records
 * the generation and count it was built for. Statuses are queued under a lock and drained by
 * TakeStatuses.
 */
#include "document/SearchResults.h"

#include "document/ConsensusShards.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

namespace zar {

// filing_ points at this object's own protein maps, so filing through it fills them and not
// copies.
CSearchResults::CSearchResults(QObject* owner) : owner_(owner) {
    filing_.byReference = &proteinByReference_;
    filing_.byGi = &proteinByGi_;
    filing_.peptides = &proteinPeptides_;
}

CSearchResults::~CSearchResults() {
    FreeResults();
    UnmapFastaDatabase();
}

// The status and progress callbacks are optional; when one is unset, the call does nothing.
void CSearchResults::SetStatus(const QString& text) const {
    if (status_) status_(text);
}

void CSearchResults::SetProgress(int percent) const {
    if (progress_) progress_(percent);
}

// The lock lets any thread queue a status while another drains the queue with TakeStatuses.
void CSearchResults::Tell(const QString& text, StatusKind kind) {
    std::lock_guard<std::mutex> hold(statusesLock_);
    statuses_.push_back({kind, text});
}

// The exchange returns the queue and leaves it empty, so each status is taken exactly once.
std::vector<Status> CSearchResults::TakeStatuses() {
    std::lock_guard<std::mutex> hold(statusesLock_);
    return std::exchange(statuses_, {});
}

// A non-empty directory always ends in '/', so file names can be appended directly. An empty one
// stays empty.
void CSearchResults::SetDirectory(const QString& directory) {
    directory_ = PortablePath(directory);
    if (!directory_.isEmpty() && !directory_.endsWith(QLatin1Char('/')))
        directory_.append(QLatin1Char('/'));
}

// The counter is function-local and static, so every instance draws from it. The first call
// returns 1, and no two calls return the same number.
int CSearchResults::NextGeneration() {
    static std::atomic<int> readings{0};
    return ++readings;
}

bool CSearchResults::Initialize() {
    SetStatus(QStringLiteral("Initializing results ..."));
    // A new generation marks anything built for the previous reading, such as the position table,
    // as out of date.
    generation_ = NextGeneration();
    // What an earlier load had to tell and nobody took belongs to that load.
    TakeStatuses();
    hitCount_ = 0;
    params_.revision = 0;
    sortKey_ = 0;
    cancel_.store(false);
    params_.proteinMassesWanted = 1;
    params_.databaseFile.clear();
    params_.databaseName.clear();
    params_.secondDatabaseName.clear();
    params_.ionSeriesText = QStringLiteral("000000000");
    // What the modifications line sets must not survive from the previous result.
    params_.modificationText.clear();
    params_.differentialMasses = {};
    params_.differentialSymbols = {QLatin1Char(' '), QLatin1Char(' '), QLatin1Char(' ')};
    params_.nTermPeptide = params_.cTermPeptide = 0.0;
    params_.nTermProtein = params_.cTermProtein = 0.0;
    failedIndexedName_.clear();
    incompleteAt_.clear();
    incompleteReason_.clear();
    filesRead_ = filesListed_ = 0;
    filesByFolder_.clear();
    SetProgress(10);
    // Allocation runs on the first load, or after FreeResults has cleared proteinsAllocated_.
    if (hits_.empty() || !proteinsAllocated_) {
        if (!AllocateHits()) {
            Tell(QStringLiteral("Unable to allocate the required memory"), StatusKind::Error);
            return false;
        }
    }
    SetProgress(40);
    // Nothing of the previous result stays: the block shrinks to its spare record, which keeps
    // no texts either. A folder's load makes room for what that folder needs.
    hits_.resize(1);
    ResetHits(0, 1);
    // Until RebuildHitPositions runs, FindHitPosition returns -1 for every hit.
    positionOfIndex_.clear();
    SetProgress(80);
    ClearProteins();
    SetProgress(0);
    return true;
}

// If allocation throws std::bad_alloc, this returns false, and Initialize then reports the memory
// error.
bool CSearchResults::AllocateHits() {
    try {
        // The first block's capacity counts from here; records are made as files are read.
        if (hits_.empty()) {
            ResizeHitBlock(1);
            capacity_ = kInitialHitCapacity;
        }
        proteins_.clear();
        proteinsAllocated_ = true;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The range is clamped to the block. With 3 records, ResetHits(-2, 10) resets records 0 to 2.
void CSearchResults::ResetHits(int from, int to) {
    generation_ = NextGeneration();
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(hits_.size()));
    for (int i = from; i < to; ++i) hits_[static_cast<size_t>(i)].reset();
}

void CSearchResults::ClearProteins() {
    proteinPeptides_.clear();
    proteins_.clear();
    proteinByReference_.clear();
    proteinByGi_.clear();
}

// The swaps leave the members empty at once. ClearProteins then empties proteinByGi_, which the
// holder does not take.
void CSearchResults::FreeResults() {
    generation_ = NextGeneration();
    // The records are let go, and their memory given back, on a thread of their own: those of
    // a large search held the window's thread for a second.
    struct Held {
        ProteinArray proteins;
        QSet<ProteinPeptide> proteinPeptides;
        QHash<QString, CProteinRecord*> byReference;
        std::vector<SearchHitRecord> hits;
        std::vector<SearchHitRecord> display;
        std::vector<int> positions;
        std::vector<HitSortEntry> sortEntries;
        std::array<TextPlacesOfKey, kSortReference + 1> textPlaces;
        QHash<const CProteinRecord*, std::int32_t> proteinReadOrder;
    };
    auto held = std::make_shared<Held>();
    held->proteins.swap(proteins_);
    held->proteinPeptides.swap(proteinPeptides_);
    held->byReference.swap(proteinByReference_);
    held->hits.swap(hits_);
    held->display.swap(display_);
    held->positions.swap(positionOfIndex_);
    held->sortEntries.swap(sortEntries_);
    held->textPlaces.swap(textPlaces_);
    held->proteinReadOrder.swap(proteinReadOrder_);
    ClearProteins();
    proteinsAllocated_ = false;
    // The holder's last reference is handed over with the move, so the records are released where
    // that call drops it.
    GiveFreedMemoryBackSoon(std::move(held));
    hitCount_ = 0;
    capacity_ = 0;
    displayCount_ = 0;
    incompleteAt_.clear();
    incompleteReason_.clear();
    filesRead_ = filesListed_ = 0;
    filesByFolder_.clear();
}

// The bound is hitCount_, not the block's size, so the spare records past the count are never
// returned.
SearchHitRecord* CSearchResults::GetHit(int position) {
    if (position < 0 || position >= hitCount_) return nullptr;
    return &hits_[static_cast<size_t>(position)];
}

const SearchHitRecord* CSearchResults::GetHit(int position) const {
    if (position < 0 || position >= hitCount_) return nullptr;
    return &hits_[static_cast<size_t>(position)];
}

// The table can be out of date, so the record found must still carry the asked index. If index 7
// maps to position 3 but hits_[3].recordIndex is 5, the result is -1.
int CSearchResults::FindHitPosition(HitNumber hit) const {
    const int index = hit.recordIndex();
    if (index < 0 || index >= static_cast<int>(positionOfIndex_.size())) return -1;
    const int position = positionOfIndex_[static_cast<size_t>(index)];
    if (position < 0 || position >= hitCount_) return -1;
    return hits_[static_cast<size_t>(position)].recordIndex == index ? position : -1;
}

SearchHitRecord* CSearchResults::FindHit(HitNumber hit) {
    // A -1 from FindHitPosition fails GetHit's bounds check, which returns nullptr.
    return GetHit(FindHitPosition(hit));
}

const SearchHitRecord* CSearchResults::FindHit(HitNumber hit) const {
    return GetHit(FindHitPosition(hit));
}

const SearchHitRecord* CSearchResults::GetDisplayRecord(int i) const {
    if (i < 0 || i >= displayCount_) return nullptr;
    return &display_[static_cast<size_t>(i)];
}

void CSearchResults::RebuildHitPositions() {
    // Indices outside 0 to hitCount_ - 1 are skipped. If two records share an index, the later
    // position wins.
    positionOfIndex_.assign(static_cast<size_t>(std::max(hitCount_, 0)), -1);
    for (int p = 0; p < hitCount_; ++p) {
        const int index = hits_[static_cast<size_t>(p)].recordIndex;
        if (index >= 0 && index < hitCount_) positionOfIndex_[static_cast<size_t>(index)] = p;
    }
    positionsOf_ = generation_;
    positionsCount_ = hitCount_;
}

}  // namespace zar
