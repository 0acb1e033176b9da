#pragma once
// The allocator keeps what a large piece of work freed (a run read whole, a result set, a
// workbook's cells) for reuse, and the program would go on holding hundreds of megabytes it no
// longer uses: work of that size gives it back to the system when it ends.
//
// The window's thread never lets large data go itself (freeing it takes a while): it hands the
// data to a thread of its own, which frees it into the heaps it came from. Each heap gives its
// free end back as a free joins it (beyond kTrimmedFrom); only after a New, when no other work
// runs, does that thread walk every heap.

#include <functional>
#include <memory>

namespace zar {

// The allocator's rules, set once in the program's entry before any thread starts (the
// allocator reads some of them only when a second thread first allocates), and never changed
// after: giving memory back never touches them. Eight heaps (arenas) share the threads (as fast
// as one each on the open of a run of 100,000 spectra, and each heap keeps what it freed).
// Blocks of a megabyte or more are mapped and go back to the system when freed. Small freed
// blocks are joined to their neighbours at once instead of waiting in quick lists, so that a
// heap's free end grows as data goes; it goes back to the system once it is larger than
// kTrimmedFrom (each giving back costs the system a flush of every processor's address cache,
// so small free ends are kept for reuse). A thread's heap keeps its free end through every
// walk of the heaps (the walk gives back what lies between blocks, not the end), so the free
// ends kept are what the eight heaps hold after a New: 2 MB each held a large session's
// private memory at 1.4 times a fresh program's.
inline constexpr int kTrimmedFrom = 256 << 10;
void SetAllocatorRules();

// Gives back the memory the calling thread's own heap holds free at its end (beyond
// kTrimmedFrom): a worker at its end. No other heap is locked or walked, so the
// window never waits on it, whatever window is shown meanwhile.
void GiveFreedMemoryBack();

// Lets `data` go (if it holds the last reference) on the program's thread for it, in the order
// handed over, and then gives back that thread's own free memory; the caller does not wait.
// Plain data only, never a QObject. Work handed over while that thread is busy is done after
// what it does now, with one giving back for all of it.
void GiveFreedMemoryBackSoon(std::shared_ptr<const void> data = nullptr);

// After the program lets go of everything (File > New): once that thread has let go of all that
// was handed to it, it gives back every heap's free memory, the middle of a heap too, which only
// a walk of every heap finds (a large session kept hundreds of megabytes without it). The walk
// gives each free range back to the system, every processor dropping its cached address of the
// range (a second and more after a large session): the window's thread, which let go of all it
// held, does none of it, and takes a heap's lock meanwhile only for the few blocks its input
// needs (after a New no other work runs).
void GiveEveryHeapBackSoon();

// Memory kept on purpose for what may follow (the heap of the thread that writes workbooks,
// kept for the next export) is let go when every heap is given back: `letGo` runs on the
// caller's thread at each GiveEveryHeapBackSoon, before the walk is handed over. It only asks
// (it never waits for the memory to go). Returns nothing to take back: kept for the program's
// life.
void LetGoOfKeptMemoryWithEveryHeap(std::function<void()> letGo);

// Lets `data` go (if it holds the last reference) on that thread, without giving the memory
// back: data of large blocks, which go back to the system as they are freed (a megabyte or
// more), and cost the window's thread their unmapping (a table's list of 1.4 MB, 0.3 ms).
void LetGoSoon(std::shared_ptr<const void> data);

// Whether that thread, or the window's thread for it, has work it has not finished.
bool IsGivingFreedMemoryBack();

// How many times work was handed to that thread since the program started.
unsigned long long FreedMemoryHandOvers();

}  // namespace zar
