/*
 * Replaces the program's global operator new with one that bumps an atomic counter, read by
 * allocationCount(), and takes memory from malloc, which is why both delete forms use free.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_Allocations{0};

} // namespace

namespace VQ2Bench {

long allocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

} // namespace VQ2Bench

void* operator new(std::size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
