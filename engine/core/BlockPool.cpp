#include "core/BlockPool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace VQ2 {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// A size's first slab is small, so that sizes with few objects waste little; each next one is
// twice as large, up to kLargestSlab, so that many objects of a size lie in long runs.
constexpr size_t kFirstSlab = 16 * 1024;
constexpr size_t kLargestSlab = 1024 * 1024;
constexpr size_t kClasses = BlockPool::kLargest / BlockPool::kLine;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    size_t nextSlab = kFirstSlab;
};

struct Pools {
    std::mutex lock;
    SizeClass classes[kClasses];
    // Every slab, kept reachable for memory checkers.
    std::vector<void*> slabs;
};

// Never destroyed: objects released while static objects are torn down still find it.
Pools& pools()
{
    static Pools* const instance = new Pools;
    return *instance;
}

size_t roundedSize(size_t size)
{
    return (std::max<size_t>(size, 1) + BlockPool::kLine - 1) & ~(BlockPool::kLine - 1);
}

} // namespace

void* BlockPool::allocate(size_t size)
{
    if (!kPooled || size > kLargest)
        return ::operator new(size, std::align_val_t(kLine));
    const size_t rounded = roundedSize(size);
    Pools& all = pools();
    std::lock_guard<std::mutex> guard(all.lock);
    SizeClass& sizeClass = all.classes[rounded / kLine - 1];
    if (FreeBlock* block = sizeClass.free) {
        sizeClass.free = block->next;
        return block;
    }
    if (static_cast<size_t>(sizeClass.end - sizeClass.cursor) < rounded) {
        const size_t bytes = std::max(sizeClass.nextSlab, rounded);
        sizeClass.nextSlab = std::min(sizeClass.nextSlab * 2, kLargestSlab);
        // Room first, so that the slab is not lost when the list cannot grow.
        if (all.slabs.size() == all.slabs.capacity())
            all.slabs.reserve(2 * all.slabs.size() + 16);
        char* slab = static_cast<char*>(::operator new(bytes, std::align_val_t(kLine)));
        all.slabs.push_back(slab);
        sizeClass.cursor = slab;
        sizeClass.end = slab + bytes;
    }
    void* block = sizeClass.cursor;
    sizeClass.cursor += rounded;
    return block;
}

void BlockPool::release(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (!kPooled || size > kLargest) {
        ::operator delete(block, std::align_val_t(kLine));
        return;
    }
    Pools& all = pools();
    std::lock_guard<std::mutex> guard(all.lock);
    SizeClass& sizeClass = all.classes[roundedSize(size) / kLine - 1];
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
}

} // namespace VQ2
