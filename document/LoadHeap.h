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

// What a load keeps of each file, about: the reading thread's share (the record's texts, the rows'
// peptides) and the filing threads' (the rows under their proteins), from a large folder of a
// search's files at 12 hits each.
inline constexpr std::size_t kReadBytesPerFile = 1000;
inline constexpr std::size_t kFiledBytesPerFile = 500;

// Takes `bytes` (at most kMostPrepared; nothing below kLeastPrepared) from the calling thread's
// heap, makes their pages present and gives them back to the heap, which keeps them while a
// LoadHeapScope is held: the thread's next allocations find them ready.
inline constexpr std::size_t kLeastPrepared = std::size_t{1} << 20;
inline constexpr std::size_t kMostPrepared = std::size_t{32} << 20;
void PrepareThreadHeap(std::size_t bytes);

}  // namespace zar
