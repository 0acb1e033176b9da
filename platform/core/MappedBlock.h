#pragma once
// Large blocks of memory mapped straight from the system, for arrays that a fill writes through
// once: a block of kMappedBlockBytes or more starts on a huge-page boundary and asks for huge
// pages, which spares the fill most page faults and address translations (many arrays written
// side by side, row by row, each cost a translation per small page). Smaller blocks are left to
// the heap, where mapping would cost more than it saves.

#include <cstddef>
#include <memory>
#include <new>

namespace zar {

inline constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 18;

// Zeroed memory of `bytes` (kMappedBlockBytes or more); with `populate`, its pages are taken at
// once, which costs a fraction of taking the page faults one by one as they are first written.
// Without `largePages` it asks for small pages only: a block written here and there (a table's
// cells, most of them never written) would take a whole huge page, zeroed and often compacted
// for, for each cell it writes. Null when the system refuses.
void* MapBlock(std::size_t bytes, bool populate, bool largePages = true);
// Gives back a block MapBlock returned for the same size.
void UnmapBlock(void* block, std::size_t bytes);

// A vector's allocator that maps its large blocks (see above).
template <typename T>
struct MappedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = MappedAllocator<U>;
    };
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBlockBytes) return std::allocator<T>::allocate(n);
        void* block = MapBlock(bytes, false);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBlockBytes)
            std::allocator<T>::deallocate(p, n);
        else
            UnmapBlock(p, bytes);
    }
};

}  // namespace zar
