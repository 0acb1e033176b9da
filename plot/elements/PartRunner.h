#pragma once
// Passes over the points of a long trace split into parts run at once, on threads kept for them
// and on the thread that asks.

#include <cstddef>
#include <functional>

namespace zar::plot {

// Points from which a pass over a trace's points is run in parts: fewer are passed as fast alone.
inline constexpr std::size_t kPointsRunInParts = std::size_t{1} << 18;

// How many threads a pass over this many points is run on: one below kPointsRunInParts, else
// the processors this process may use.
std::size_t PartThreads(std::size_t points);

// How many parts a pass over this many points is split into on that many threads: several a
// thread, so that a thread that starts late finds the parts taken and the drawing does not wait
// for it, each part at least `least` points.
std::size_t PartCount(std::size_t points, std::size_t threads, std::size_t least);

// Runs work(part) for every part 0 .. parts - 1 on this thread and up to threads - 1 kept ones
// at once, and returns when all are done. Each thread takes the next part no thread has taken,
// so parts no kept thread reaches in time are done here and a busy thread never holds the
// caller up.
void RunParts(std::size_t parts, std::size_t threads, const std::function<void(std::size_t)>& work);

// Whether the kept threads have been started. They run this library's code until the process
// ends, so the library must not be unloaded from then on.
bool PartThreadsStarted();

}  // namespace zar::plot
