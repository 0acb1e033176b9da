#pragma once
// The allocator keeps what a large piece of work freed (a run read whole, a result set, a
// workbook's cells) for reuse, and the program would go on holding hundreds of megabytes it no
// longer uses: work of that size gives it back to the system when it ends.
//
// Giving it back walks every free block of the allocator's heaps, and the threads that allocate
// from a heap wait meanwhile: on a large session it took seconds. The window's thread never does
// it itself: it hands the data it lets go and the giving back to a thread of their own.

#include <memory>

namespace zar {

// The allocator's rules, set once before the program's threads allocate. Every thread that reads a
// run, parses result files or quantifies gets an arena of its own by default, and the end of an
// arena is kept however much of it was freed: after the XPRESS pass or File > New the program held
// hundreds of megabytes it no longer used. Eight arenas share the threads (as fast as one each,
// measured on the open of a run of 100,000 spectra): with four, the few threads that live as long
// as the program (the giver below, a display's event queue) held every arena but the window
// thread's, and a worker started then (an export) was often given the window thread's own, whose
// lock the window then waited on while the worker allocated, and while its memory went back; blocks
// of a megabyte or more are mapped and go back when freed. While the program works, an arena's free
// end goes back only beyond 32 MB: each giving back costs the system a flush of every processor's
// address cache, and with a threshold of a megabyte the window's own frees gave back a little at a
// time (File > New of 200,000 hits held it over a second doing so). The thread that lets go of
// large data gives back from a megabyte while it works (below).
void SetAllocatorRules();

// Gives the freed memory back now, on the calling thread: a worker at its end.
void GiveFreedMemoryBack();

// Lets `data` go (if it holds the last reference) and then gives the freed memory back, both on
// the program's thread for it, in the order handed over; the caller does not wait. Plain data
// only, never a QObject. Work handed over while that thread is busy is done after what it does
// now, with one giving back for all of it.
void GiveFreedMemoryBackSoon(std::shared_ptr<const void> data = nullptr);

// Lets `data` go (if it holds the last reference) on that thread, without giving the memory
// back: data of large blocks, which go back to the system as they are freed (a megabyte or
// more), and cost the window's thread their unmapping (a table's list of 1.4 MB, 0.3 ms).
void LetGoSoon(std::shared_ptr<const void> data);

// Whether that thread has work it has not finished.
bool IsGivingFreedMemoryBack();

// How many times work was handed to that thread since the program started.
unsigned long long FreedMemoryHandOvers();

}  // namespace zar
