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

}  // namespace zar
