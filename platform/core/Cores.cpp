#include "platform/core/Cores.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sched.h>

namespace zar {

namespace {

// Processors the control group's quota allows (quota / period, rounded up); 0 when unlimited or
// unknown. cgroup v2 says "max 100000" or "200000 100000" in cpu.max; v1 has the two numbers in
// files of their own (-1: no quota).
unsigned QuotaCores() {
    const auto cores = [](double quota, double period) -> unsigned {
        if (!(quota > 0.0) || !(period > 0.0)) return 0;
        return static_cast<unsigned>(std::max(1.0, std::ceil(quota / period)));
    };
    std::string group;
    {
        std::ifstream cgroup("/proc/self/cgroup");
        for (std::string line; std::getline(cgroup, line);)
            if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    for (const std::string& path :
         {"/sys/fs/cgroup" + group + "/cpu.max", std::string("/sys/fs/cgroup/cpu.max")}) {
        std::ifstream file(path);
        std::string quota;
        double period = 0.0;
        if (file >> quota >> period)
            return quota == "max" ? 0 : cores(std::atof(quota.c_str()), period);
    }
    std::ifstream quotaFile("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream periodFile("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    double quota = 0.0;
    double period = 0.0;
    if (quotaFile >> quota && periodFile >> period) return cores(quota, period);
    return 0;
}

}  // namespace

unsigned UsableCores() {
    // The processors this thread may run on; the count of the system's only when the kernel
    // does not say (that count is read from a file each time, and loops ask for it often).
    cpu_set_t mask;
    CPU_ZERO(&mask);
    unsigned usable = sched_getaffinity(0, sizeof mask, &mask) == 0
                          ? static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)))
                          : std::max(1u, std::thread::hardware_concurrency());
    static const unsigned quota = QuotaCores();
    if (quota > 0) usable = std::min(usable, quota);
    return usable;
}

}  // namespace zar
