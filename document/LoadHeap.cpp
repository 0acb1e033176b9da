#include "document/LoadHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace zar {

namespace {

std::mutex scopeLock;
int scopes = 0;  // under scopeLock

// The allocator's own rule: 128 KB kept free at a heap's end.
constexpr int kAllocatorKept = 128 << 10;

void KeepAtHeapEnd(std::size_t bytes) {
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
#else
    (void)bytes;
#endif
}

}  // namespace

LoadHeapScope::LoadHeapScope() {
    std::lock_guard<std::mutex> hold(scopeLock);
    if (scopes++ == 0) KeepAtHeapEnd(kLoadHeapKept);
}

LoadHeapScope::~LoadHeapScope() {
    std::lock_guard<std::mutex> hold(scopeLock);
    if (--scopes == 0) KeepAtHeapEnd(kAllocatorKept);
}

void PrepareThreadHeap(std::size_t files, std::size_t threads, std::size_t perFile,
                       std::size_t ownBytes) {
    const std::size_t share = files * perFile / std::max<std::size_t>(threads, 1);
    if (share >= kLeastPrepared) PrepareHeap(share + ownBytes);
}

void PrepareHeap(std::size_t bytes) {
    // Blocks below the least size the allocator maps on its own (128 KiB, a threshold that only
    // rises), so that they come from the heap and stay in it when freed.
    constexpr std::size_t kBlock = 96 << 10;
    if (bytes < kLeastPrepared) return;
    bytes = std::min(bytes, kMostPrepared);
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (std::size_t taken = 0; taken < bytes; taken += kBlock) {
        void* const block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(block);
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (void* block : blocks) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
        const auto end = (reinterpret_cast<std::uintptr_t>(block) + kBlock) / page * page;
#ifdef MADV_POPULATE_WRITE
        if (page != 0 && end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

}  // namespace zar
