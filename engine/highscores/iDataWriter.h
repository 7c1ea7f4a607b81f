#pragma once
// The sink that a request hands its received bytes to, and the source it would take upload
// bytes from.

#include <cstdint>

namespace VQ2 {

class iDataWriter {
public:
    virtual ~iDataWriter() = default;
    virtual void write(const char* data, int32_t length) = 0;
};

class iDataReader {
public:
    virtual ~iDataReader() = default;
    // Fills up to maxLength bytes of the buffer; the number of bytes given.
    virtual int32_t read(char* buffer, int32_t maxLength) = 0;
};

} // namespace VQ2
