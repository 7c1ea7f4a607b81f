#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace VQ2 {

// The framework's growable array: one heap block that grows by doubling from 16 elements.
// Elements that are trivially copyable move between blocks as one byte copy; any other element
// is moved with its own move constructor, because a raw byte copy corrupts objects that point
// into themselves (a short standard string, for one). Positions are element pointers and are
// invalidated by every operation that may reallocate.
template <typename T> class VQVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr int32_t kMinimumCapacity = 16;

    VQVector() = default;

    // The copy gets a block of exactly the source's count.
    VQVector(const VQVector& other)
    {
        if (other.m_Count == 0)
            return;
        m_Data = allocate(other.m_Count);
        m_Capacity = other.m_Count;
        try {
            for (int32_t i = 0; i < other.m_Count; ++i) {
                new (m_Data + i) T(other.m_Data[i]);
                ++m_Count;
            }
        } catch (...) {
            // No destructor runs for a half-made object: release what was made here.
            destroyRange(0, m_Count);
            std::free(m_Data);
            throw;
        }
    }

    VQVector(VQVector&& other) noexcept
        : m_Data(std::exchange(other.m_Data, nullptr)), m_Count(std::exchange(other.m_Count, 0)),
          m_Capacity(std::exchange(other.m_Capacity, 0))
    {
    }

    VQVector(std::initializer_list<T> values)
    {
        if (values.size() > 0)
            insert(end(), values.begin(), static_cast<int32_t>(values.size()));
    }

    ~VQVector()
    {
        destroyRange(0, m_Count);
        std::free(m_Data);
    }

    VQVector& operator=(const VQVector& other)
    {
        if (this != &other) {
            VQVector copy(other);
            swap(copy);
        }
        return *this;
    }

    VQVector& operator=(VQVector&& other) noexcept
    {
        if (this != &other) {
            VQVector moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    void swap(VQVector& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Count, other.m_Count);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // Appends a copy and returns a pointer to it. The value may be an element of this array:
    // it is copied into the new block before the old one is freed.
    T* push_back(const T& value) { return emplaceBack(value); }
    T* push_back(T&& value) { return emplaceBack(std::move(value)); }

    template <typename... Args> T* emplaceBack(Args&&... args)
    {
        if (m_Count < m_Capacity) {
            new (m_Data + m_Count) T(std::forward<Args>(args)...);
            return m_Data + m_Count++;
        }
        const int32_t capacity = grownCapacity(static_cast<int64_t>(m_Count) + 1);
        T* block = allocate(capacity);
        try {
            new (block + m_Count) T(std::forward<Args>(args)...);
        } catch (...) {
            std::free(block);
            throw;
        }
        relocate(block, m_Data, m_Count);
        std::free(m_Data);
        m_Data = block;
        m_Capacity = capacity;
        return m_Data + m_Count++;
    }

    // Grows to the grown capacity for n when the capacity is below n; never shrinks.
    void reserve(int32_t n)
    {
        if (m_Capacity < n)
            reallocate(grownCapacity(n));
    }

    // Grows to exactly n when the capacity is below n: for a list whose final length is known
    // (later growth doubles as usual).
    void reserveExactly(int32_t n)
    {
        if (m_Capacity < n)
            reallocate(n);
    }

    // Inserts n elements copied from source before position and returns the position just after
    // the last inserted one. The source may lie inside this array.
    T* insert(T* position, const T* source, int32_t n)
    {
        const int32_t index = static_cast<int32_t>(position - m_Data);
        if (n <= 0)
            return m_Data + index;
        if (source >= m_Data && source < m_Data + m_Count) {
            VQVector copy;
            copy.reserve(n);
            for (int32_t k = 0; k < n; ++k)
                copy.push_back(source[k]);
            return insert(m_Data + index, copy.m_Data, n);
        }
        const int64_t needed = static_cast<int64_t>(m_Count) + n;
        const int32_t tail = m_Count - index;
        int32_t capacity = m_Capacity;
        if (tail == 0) {
            if (needed > m_Capacity)
                capacity = grownCapacity(needed);
        } else if (!(needed <= m_Capacity && (n > tail || index > tail))) {
            // A fresh block: the same size when the elements already fit, but never below 16.
            capacity = grownCapacity(needed);
        }
        if (capacity != m_Capacity) {
            T* block = allocate(capacity);
            relocate(block, m_Data, index);
            relocate(block + index + n, m_Data + index, tail);
            std::free(m_Data);
            m_Data = block;
            m_Capacity = capacity;
        } else if (tail > 0) {
            shiftUp(index, tail, n);
        }
        // The gap [index, index + n) is raw memory now; the count covers only what is built.
        int32_t built = 0;
        try {
            for (; built < n; ++built)
                new (m_Data + index + built) T(source[built]);
        } catch (...) {
            // Close the gap again so that the array stays whole.
            destroyRange(index, index + built);
            shiftDown(index + n, tail, n);
            throw;
        }
        m_Count += n;
        return m_Data + index + n;
    }

    T* insert(T* position, const T& value) { return insert(position, &value, 1) - 1; }

    // Removes [first, last) and returns the position of the element that followed them.
    T* erase(T* first, T* last)
    {
        const int32_t index = static_cast<int32_t>(first - m_Data);
        const int32_t n = static_cast<int32_t>(last - first);
        if (n <= 0)
            return first;
        const int32_t end = index + n;
        const int32_t tail = m_Count - end;
        destroyRange(index, end);
        if (tail > 0) {
            if (index == 0 && n < tail && m_Capacity < kMinimumCapacity) {
                // Erasing from the start with a longer tail takes a fresh block of at least 16.
                const int32_t capacity = grownCapacity(m_Count - n);
                T* block = allocate(capacity);
                relocate(block, m_Data + end, tail);
                std::free(m_Data);
                m_Data = block;
                m_Capacity = capacity;
            } else {
                shiftDown(end, tail, n);
            }
        }
        m_Count -= n;
        return m_Data + index;
    }

    T* erase(T* position) { return erase(position, position + 1); }

    // Erases the first element equal to value; end when there is none.
    template <typename U> T* remove(const U& value)
    {
        T* found = find(value);
        if (found == end())
            return found;
        return erase(found, found + 1);
    }

    template <typename U> T* find(const U& value)
    {
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_Data[i] == value)
                return m_Data + i;
        return end();
    }

    template <typename U> const T* find(const U& value) const { return const_cast<VQVector*>(this)->find(value); }

    template <typename U> bool contains(const U& value) const { return find(value) != end(); }

    // New elements are value-initialised (points become 0, 0); a shorter count destroys the tail.
    void resize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n < m_Count) {
            destroyRange(n, m_Count);
            m_Count = n;
            return;
        }
        reserve(n);
        while (m_Count < n) {
            new (m_Data + m_Count) T();
            ++m_Count;
        }
    }

    void pop_back()
    {
        if (m_Count > 0)
            erase(end() - 1, end());
    }

    // Destroys every element; the block is kept.
    void clear()
    {
        destroyRange(0, m_Count);
        m_Count = 0;
    }

    int32_t size() const { return m_Count; }
    int32_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Count == 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }

    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Count; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Count; }

    T& operator[](int32_t i) { return m_Data[i]; }
    const T& operator[](int32_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Count - 1]; }
    const T& back() const { return m_Data[m_Count - 1]; }

    // The capacity that growth gives for a needed size: the larger of the capacity and 16,
    // doubled until it holds n.
    int32_t grownCapacity(int64_t n) const
    {
        if (n > INT32_MAX)
            throw std::length_error("VQVector: too many elements");
        int64_t capacity = m_Capacity > kMinimumCapacity ? m_Capacity : kMinimumCapacity;
        while (capacity < n)
            capacity *= 2;
        return capacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(capacity);
    }

private:
    static constexpr bool kBytewise = std::is_trivially_copyable<T>::value;
    static_assert(alignof(T) <= alignof(std::max_align_t), "VQVector: over-aligned element type");

    static T* allocate(int32_t count)
    {
        void* block = std::malloc(static_cast<size_t>(count) * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    // Moves count elements into raw memory that does not overlap the source; the source is left raw.
    static void relocate(T* to, T* from, int32_t count)
    {
        if (count <= 0)
            return;
        if (kBytewise) {
            std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), static_cast<size_t>(count) * sizeof(T));
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
    }

    // Moves the tail [index, index + tail) up by n within the block (capacity suffices).
    void shiftUp(int32_t index, int32_t tail, int32_t n)
    {
        if (kBytewise) {
            std::memmove(static_cast<void*>(m_Data + index + n), static_cast<const void*>(m_Data + index),
                         static_cast<size_t>(tail) * sizeof(T));
            return;
        }
        for (int32_t i = index + tail - 1; i >= index; --i) {
            new (m_Data + i + n) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
    }

    // Moves the tail [from, from + tail) down by n within the block.
    void shiftDown(int32_t from, int32_t tail, int32_t n)
    {
        if (tail <= 0)
            return;
        if (kBytewise) {
            std::memmove(static_cast<void*>(m_Data + from - n), static_cast<const void*>(m_Data + from),
                         static_cast<size_t>(tail) * sizeof(T));
            return;
        }
        for (int32_t i = from; i < from + tail; ++i) {
            new (m_Data + i - n) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
    }

    void reallocate(int32_t capacity)
    {
        T* block = allocate(capacity);
        relocate(block, m_Data, m_Count);
        std::free(m_Data);
        m_Data = block;
        m_Capacity = capacity;
    }

    void destroyRange(int32_t first, int32_t last)
    {
        if (std::is_trivially_destructible<T>::value)
            return;
        for (int32_t i = first; i < last; ++i)
            m_Data[i].~T();
    }

    T* m_Data = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
};

} // namespace VQ2
