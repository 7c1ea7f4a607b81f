#pragma once

#include <cstddef>
#include <cstdint>

namespace PyroParticles {

// A file handed to the particle layer by its host, read from the current position.
class IPyroFileIO {
public:
    virtual ~IPyroFileIO() = default;
    // Bytes actually read; fewer than asked at the end.
    virtual size_t read(void* destination, size_t count) = 0;
    virtual size_t write(const void* source, size_t count) = 0;
    // Origin 0 start, 1 current position, 2 end; the new position.
    virtual int64_t seek(int64_t offset, int origin) = 0;
    virtual int64_t tell() = 0;
};

} // namespace PyroParticles
