#pragma once

#include <cstddef>

namespace VQ2 {

// Memory for many objects of a few sizes that come and go, such as scene nodes. A block is cut
// from a slab of blocks of its size, rounded up to a cache line, and starts on a line; a released
// block goes back to its size's free list and is handed out again before the slab grows. So the
// objects a program makes one after another lie side by side in memory and each touches as few
// lines as its size allows. Slabs are kept for the life of the process. Blocks above kLargest
// bytes come from the general heap, aligned alike. Thread-safe.
//
// Under AddressSanitizer every block comes from the general heap (aligned alike), so that a use
// after release is still caught.
class BlockPool {
public:
    static constexpr size_t kLine = 64;
    static constexpr size_t kLargest = 4096;

    // Never null: throws std::bad_alloc as operator new does.
    static void* allocate(size_t size);
    // The size given must be the one the block was allocated with.
    static void release(void* block, size_t size) noexcept;
};

// The pool as a standard allocator, for std::allocate_shared of objects that are made alongside
// pooled ones and read with them.
template <typename T> struct BlockPoolAllocator {
    using value_type = T;
    BlockPoolAllocator() = default;
    template <typename U> BlockPoolAllocator(const BlockPoolAllocator<U>&) noexcept {}
    T* allocate(size_t count) { return static_cast<T*>(BlockPool::allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { BlockPool::release(block, count * sizeof(T)); }
    template <typename U> bool operator==(const BlockPoolAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const BlockPoolAllocator<U>&) const noexcept { return false; }
};

} // namespace VQ2
