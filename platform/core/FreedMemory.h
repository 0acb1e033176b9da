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

// Gives the freed memory back now, on the calling thread: a worker at its end.
void GiveFreedMemoryBack();

// Lets `data` go (if it holds the last reference) and then gives the freed memory back, both on
// the program's thread for it, in the order handed over; the caller does not wait. Plain data
// only, never a QObject. Work handed over while that thread is busy is done after what it does
// now, with one giving back for all of it.
void GiveFreedMemoryBackSoon(std::shared_ptr<const void> data = nullptr);

// Whether that thread has work it has not finished.
bool IsGivingFreedMemoryBack();

}  // namespace zar
