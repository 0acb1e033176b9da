#pragma once
// Work over many small files (reading a search's spectra, writing its results) spread over the
// machine's threads.

#include <cstddef>
#include <functional>

namespace zar {

// Runs work(0) .. work(count - 1), each index once, on as many threads as the machine has; the
// calling thread takes its share. Returns when all are done. work must be safe to run at once
// for different indices.
void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work);

// The same, the indices handed out in blocks of `block` in order: opening(first, last) runs
// before any index of [first, last) is worked on, once per block, in block order and never
// alongside another call of it, on whichever thread first reaches the block. Threads go on
// from one block to the next without waiting for the slowest of a block.
void ForEachIndexInBlocks(std::size_t count, std::size_t block,
                          const std::function<void(std::size_t, std::size_t)>& opening,
                          const std::function<void(std::size_t)>& work);

}  // namespace zar
