#pragma once

#include "core/Interface.h"

#include <atomic>
#include <cstdint>

namespace VQ2 {

// Shared by a reference-counted object and the weak pointers on it. The object holds one
// count from the first request until it dies; each WeakPtr holds one more. Whoever drops
// the last count frees the block.
struct WeakCountBlock {
    std::atomic<int32_t> count{1};
    std::atomic<bool> dead{false};

    // Drops one count and frees the block when it was the last.
    static void drop(WeakCountBlock* block)
    {
        if (block && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete block;
    }
};

// The reference-count interface of scene-tree nodes.
class RefCountable : public virtual Interface {
public:
    ~RefCountable() override = default;
    virtual bool isUnreferenced() const = 0;
    virtual void retain() = 0;
    virtual void release() = 0;
    virtual WeakCountBlock* getWeakCountBlock() = 0;
};

// The intrusive count itself. Counts are atomic: nodes may be made on the loader thread.
class iRefCountImpl : public RefCountable {
public:
    iRefCountImpl() = default;
    iRefCountImpl(const iRefCountImpl&) : iRefCountImpl() {}
    iRefCountImpl& operator=(const iRefCountImpl&) { return *this; }

    ~iRefCountImpl() override
    {
        WeakCountBlock* block = m_WeakBlock.load(std::memory_order_acquire);
        if (block) {
            block->dead.store(true, std::memory_order_release);
            WeakCountBlock::drop(block);
        }
    }

    bool isUnreferenced() const override { return m_RefCount.load(std::memory_order_acquire) == 0; }
    void retain() override { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void release() override
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    WeakCountBlock* getWeakCountBlock() override
    {
        WeakCountBlock* block = m_WeakBlock.load(std::memory_order_acquire);
        if (block)
            return block;
        auto* fresh = new WeakCountBlock();
        if (m_WeakBlock.compare_exchange_strong(block, fresh, std::memory_order_acq_rel))
            return fresh;
        delete fresh; // another thread won the race
        return block;
    }

    int32_t refCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_RefCount{0};
    std::atomic<WeakCountBlock*> m_WeakBlock{nullptr};
};

} // namespace VQ2
