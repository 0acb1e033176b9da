#pragma once
// The heaps of a results load: a load of a large folder takes hundreds of megabytes a little at a
// time on a dozen threads, and on a virtual machine each page first touched and each step a heap
// grows by costs tens of microseconds. A load's threads take their share of the memory it will
// keep at once, its pages made present in one call, and the heaps keep it free for them until the
// load ends.

#include <cstddef>

namespace zar {

// Held while a folder is read: the heaps keep up to kLoadHeapKept bytes free at their end instead
// of giving them back at once. Loads that run together share it; the last to end gives the heaps
// back their own rule.
class LoadHeapScope {
  public:
    static constexpr std::size_t kLoadHeapKept = std::size_t{64} << 20;

    LoadHeapScope();
    ~LoadHeapScope();
    LoadHeapScope(const LoadHeapScope&) = delete;
    LoadHeapScope& operator=(const LoadHeapScope&) = delete;
};

// What a load's threads touch, about, measured on folders of 10,000 and 100,000 of a search's
// files at 12 hits each, on 3 and on 8 reading threads: each thread's share of what the load
// keeps of each file (the reading threads': the record's texts, the rows' peptides, about 800
// bytes; the filing threads': the rows under their proteins with the room their lists grow by,
// about 800 too), and what each thread touches whatever the folder's size (a reading thread's
// parsed files in flight, about 1.2 MB; a filing thread's proteins and their look-ups, about 2
// MB). A page first touched costs a fault, about twenty times what it costs in a call that makes
// many present: a share somewhat above the need costs less than one below it.
inline constexpr std::size_t kReadBytesPerFile = 850;
inline constexpr std::size_t kFiledBytesPerFile = 850;
inline constexpr std::size_t kBytesPerReadingThread = std::size_t{5} << 18;  // 1.25 MB
inline constexpr std::size_t kBytesPerFilingThread = std::size_t{2} << 20;

// Takes one of `threads` threads' share of `files` files at `perFile` bytes each, and
// `ownBytes`, from the calling thread's heap (at most kMostPrepared; nothing when the files'
// share is below kLeastPrepared, a small folder's), makes their pages present and gives them
// back to the heap, which keeps them while a LoadHeapScope is held: the thread's next
// allocations find them ready.
inline constexpr std::size_t kLeastPrepared = std::size_t{512} << 10;
inline constexpr std::size_t kMostPrepared = std::size_t{32} << 20;
void PrepareThreadHeap(std::size_t files, std::size_t threads, std::size_t perFile,
                       std::size_t ownBytes);
// The same for `bytes` the calling thread is about to take (at most kMostPrepared; nothing below
// kLeastPrepared).
void PrepareHeap(std::size_t bytes);

}  // namespace zar
