// A fresh program's first results load as a whole process of its own, for the results benchmark
// (ResultsBench.cpp), which starts it as zar-bench-load FOLDER: the allocator's rules of the
// program's entry, then the load of the folder on a thread of its own, as the program's worker
// loads it. It links only what a load needs: the program's start-up, before the user opens
// anything, is no part of a load. It prints the hits, the files read, its peak memory (KiB) and
// the load's wall-clock and processor seconds, and ends without letting the set go, as a program
// goes on holding what it loaded.

#include "document/SorvexResults.h"
#include "platform/core/FreedMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <ctime>

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program's entry sets them before any thread starts.
    zar::SetAllocatorRules();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    qputenv("ZAR_CONFIG_DIR", QFile::encodeName(settings.path()));
    const QString folder = QFile::decodeName(argv[1]);
    int hits = 0;
    int read = 0;
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::thread worker([&] {
        auto* results = new zar::CSorvexResults;
        results->Initialize();
        results->ReadResults(folder);
        hits = results->GetHitCount();
        read = results->FilesRead();
    });
    worker.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d %d %ld %.6f %.6f\n", hits, read, PeakKiB(), wall, ProcessCpuSeconds() - cpu0);
    std::fflush(stdout);
    // The process ends without its destructors: its settings folder goes first.
    settings.remove();
    std::_Exit(hits > 0 ? 0 : 1);
}
