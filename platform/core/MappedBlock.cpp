#include "platform/core/MappedBlock.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace zar {

namespace {
constexpr std::size_t kHugePageBytes = std::size_t{1} << 21;

std::size_t roundUp(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}
std::size_t pageBytes() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
}  // namespace

void* MapBlock(std::size_t bytes, bool populate, bool largePages) {
    const std::size_t page = pageBytes();
    const std::size_t alignment = largePages && bytes >= kHugePageBytes ? kHugePageBytes : page;
    const std::size_t length = roundUp(bytes, page);
    // Mapped with room to spare, then trimmed to a block on the boundary.
    const std::size_t span = length + alignment - page;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, alignment);
    if (aligned > start) munmap(mapped, aligned - start);
    if (start + span > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), start + span - aligned - length);
    void* block = reinterpret_cast<void*>(aligned);
    // Where the system cannot, the pages stay small or fault in as they are written.
    if (alignment == kHugePageBytes) madvise(block, length, MADV_HUGEPAGE);
    if (populate) madvise(block, length, MADV_POPULATE_WRITE);
    return block;
}

void UnmapBlock(void* block, std::size_t bytes) {
    if (block) munmap(block, roundUp(bytes, pageBytes()));
}

}  // namespace zar
