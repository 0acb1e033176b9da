#pragma once
// How many processors this process may keep busy at once.

namespace zar {

// The processors of the process's affinity mask (taskset, a container's cpuset), fewer where its
// control group holds it to a share of the machine (a container's CPU quota); at least 1. The
// machine's count is no guide: a process held to one core that starts a thread for each of eight
// only makes them wait for each other.
unsigned UsableCores();

}  // namespace zar
