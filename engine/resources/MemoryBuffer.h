#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace VQ2 {

// A block of bytes read whole from a file. Owns its block; movable, not copyable.
template <typename T>
class MemoryBuffer_t {
public:
    MemoryBuffer_t() = default;
    MemoryBuffer_t(const MemoryBuffer_t&) = delete;
    MemoryBuffer_t& operator=(const MemoryBuffer_t&) = delete;
    MemoryBuffer_t(MemoryBuffer_t&& other) noexcept { swap(other); }
    MemoryBuffer_t& operator=(MemoryBuffer_t&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }
    virtual ~MemoryBuffer_t() { release(); }

    // Drops the old content and allocates size elements (not initialised).
    void allocate(int32_t size)
    {
        release();
        if (size > 0) {
            data = new T[static_cast<size_t>(size)];
            this->size = size;
        }
    }

    void release()
    {
        delete[] data;
        data = nullptr;
        size = 0;
    }

    T* data = nullptr;
    int32_t size = 0;

private:
    void swap(MemoryBuffer_t& other)
    {
        std::swap(data, other.data);
        std::swap(size, other.size);
    }
};

using MemoryBuffer = MemoryBuffer_t<unsigned char>;

} // namespace VQ2
