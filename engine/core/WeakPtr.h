/*
 * Refers to a counted object without keeping it alive, by pairing the raw pointer with a
 * WeakCountBlock that can still be read after the object has gone. Construction and assignment end
 * in the private assign, which moves this pointer's count from the old block to the new one. To
 * use the object, call lock and work through the SmartPtr it returns.
 */
#pragma once

#include "core/RefCountable.h"
#include "core/SmartPtr.h"

namespace VQ2 {

// Weak pointer to a reference-counted object: reads as empty once the object is gone or dying.
template <typename T> class WeakPtr {
public:
    WeakPtr() = default;
    explicit WeakPtr(T* object) { assign(object); }
    WeakPtr(const SmartPtr<T>& object) { assign(object.get()); }
    // Copies through the block, so copying a pointer whose object has gone never touches that
    // object.
    WeakPtr(const WeakPtr& other) { assign(other.m_Object, other.m_Block); }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (this != &other)
            assign(other.m_Object, other.m_Block);
        return *this;
    }
    WeakPtr& operator=(T* object)
    {
        assign(object);
        return *this;
    }
    WeakPtr& operator=(const SmartPtr<T>& object)
    {
        assign(object.get());
        return *this;
    }
    ~WeakPtr() { WeakCountBlock::drop(m_Block); }

    void assign(T* object)
    {
        if (!object) {
            reset();
            return;
        }
        assign(object, object->getWeakCountBlock());
    }

    void reset()
    {
        WeakCountBlock* block = m_Block;
        m_Object = nullptr;
        m_Block = nullptr;
        WeakCountBlock::drop(block);
    }

    SmartPtr<T> lock() const
    {
        // The order matters: dead is tested first because isUnreferenced goes through the object
        // itself.
        if (!m_Object || !m_Block || m_Block->dead.load(std::memory_order_acquire) || m_Object->isUnreferenced())
            return SmartPtr<T>();
        return SmartPtr<T>(m_Object);
    }

    // The raw pointer, without any liveness check (for comparisons only).
    T* unsafeGet() const { return m_Object; }
    WeakCountBlock* block() const { return m_Block; }

private:
    void assign(T* object, WeakCountBlock* block)
    {
        // With the same block the count already covers this pointer, so only m_Object is
        // rewritten.
        if (block != m_Block) {
            if (block)
                block->count.fetch_add(1, std::memory_order_relaxed);
            WeakCountBlock::drop(m_Block);
            m_Block = block;
        }
        m_Object = block ? object : nullptr;
    }

    T* m_Object = nullptr;
    WeakCountBlock* m_Block = nullptr;
};

} // namespace VQ2
