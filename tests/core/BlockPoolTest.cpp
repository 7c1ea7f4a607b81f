#include "core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using VQ2::BlockPool;

namespace {

bool onLine(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) % BlockPool::kLine == 0;
}

} // namespace

// Every block starts on a cache line and holds its whole size, small or above the pooled sizes;
// blocks in use never overlap.
TEST(BlockPoolTest, BlocksAreAlignedAndApart)
{
    const size_t sizes[] = {1, 24, 64, 65, 624, 1000, BlockPool::kLargest, BlockPool::kLargest + 1, 20000};
    std::vector<std::pair<char*, size_t>> blocks;
    for (int round = 0; round < 50; ++round) {
        for (size_t size : sizes) {
            char* block = static_cast<char*>(BlockPool::allocate(size));
            EXPECT_TRUE(onLine(block)) << size;
            std::memset(block, round & 0xff, size);
            blocks.emplace_back(block, size);
        }
    }
    std::set<std::pair<char*, size_t>> sorted(blocks.begin(), blocks.end());
    const std::pair<char*, size_t>* previous = nullptr;
    for (const auto& block : sorted) {
        if (previous)
            EXPECT_LE(previous->first + previous->second, block.first);
        previous = &block;
    }
    for (const auto& block : blocks)
        BlockPool::release(block.first, block.second);
    BlockPool::release(nullptr, 64);
}

// What a program makes one after another lies side by side, and a released block is the next
// one handed out for its size.
TEST(BlockPoolTest, MakesRunsAndReusesReleasedBlocks)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "blocks come from the general heap under AddressSanitizer";
#endif
    // A size no other test here uses, so that its free list starts empty.
    constexpr size_t kSize = 2500;
    std::vector<char*> run;
    for (int i = 0; i < 200; ++i)
        run.push_back(static_cast<char*>(BlockPool::allocate(kSize)));
    int sideBySide = 0;
    for (size_t i = 1; i < run.size(); ++i)
        sideBySide += run[i] == run[i - 1] + 2560;
    // Only the first block of each new slab starts elsewhere; slabs grow, so there are few.
    EXPECT_GE(sideBySide, 190);
    BlockPool::release(run[50], kSize);
    EXPECT_EQ(BlockPool::allocate(kSize + 20), run[50]);
    for (char* block : run)
        BlockPool::release(block, kSize);
}

// Threads that make and release blocks of many sizes at once each keep what they wrote.
TEST(BlockPoolTest, ThreadsKeepTheirOwnBlocks)
{
    std::vector<std::thread> threads;
    std::vector<int> damaged(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &damaged] {
            std::vector<std::pair<unsigned char*, size_t>> held;
            for (int i = 0; i < 20000; ++i) {
                const size_t size = 8 + size_t((i * 37 + t * 11) % 1500);
                auto* block = static_cast<unsigned char*>(BlockPool::allocate(size));
                std::memset(block, t + 1, size);
                held.emplace_back(block, size);
                if (i % 3 == 2) {
                    // Release from the middle, so that the free lists are shared and reused.
                    const auto victim = held[held.size() / 2];
                    held.erase(held.begin() + long(held.size() / 2));
                    for (size_t k = 0; k < victim.second; ++k)
                        damaged[t] += victim.first[k] != t + 1;
                    BlockPool::release(victim.first, victim.second);
                }
            }
            for (const auto& block : held) {
                for (size_t k = 0; k < block.second; ++k)
                    damaged[t] += block.first[k] != t + 1;
                BlockPool::release(block.first, block.second);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged, std::vector<int>(4, 0));
}

// Shared objects made through the allocator live and die in pool blocks.
TEST(BlockPoolTest, AllocatorServesSharedObjects)
{
    struct Counted {
        explicit Counted(int* alive) : alive(alive) { ++*alive; }
        ~Counted() { --*alive; }
        int* alive;
        char payload[150] = {};
    };
    int alive = 0;
    {
        auto first = std::allocate_shared<Counted>(VQ2::BlockPoolAllocator<Counted>(), &alive);
        auto second = std::allocate_shared<Counted>(VQ2::BlockPoolAllocator<Counted>(), &alive);
        EXPECT_EQ(alive, 2);
        std::shared_ptr<Counted> copy = first;
        first.reset();
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}
