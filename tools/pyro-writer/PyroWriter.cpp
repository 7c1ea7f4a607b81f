/*
 * Turns effect data into file bytes by handing an appending archive to the shared layout
 * functions, which decide the order of the fields. The archive only fixes how each basic type is
 * encoded: integers low byte first, floats as their raw bits, strings and blobs behind a length.
 */
#include "PyroWriter.h"

#include "render/particles/PyroLayout.h"

#include <cstring>
#include <string>

namespace PyroWriter {

namespace {

// The writing archive of the file layout: every field is appended in order.
class WriteArchive {
public:
    static constexpr bool kReading = false;

    void u8(uint8_t& value) { bytes.push_back(value); }
    // Taken by value, unlike its neighbours, so that the literal marker in text() can be passed.
    void u16(uint16_t value)
    {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
    void u32(uint32_t& value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    }
    void f32(float& value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void text(std::string& value)
    {
        uint32_t length = static_cast<uint32_t>(value.size());
        // The prefix grows with the length: 10 is 0A, 300 is FF 2C 01, and 70000 is FF FF FF 70 11
        // 01 00. The two-byte form covers 255 to 65533. No terminator follows the characters.
        if (length < 0xFF) {
            bytes.push_back(uint8_t(length));
        } else {
            bytes.push_back(0xFF);
            if (length < 0xFFFE) {
                u16(uint16_t(length));
            } else {
                u16(0xFFFF);
                u32(length);
            }
        }
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    void blob(std::vector<uint8_t>& value)
    {
        uint32_t size = static_cast<uint32_t>(value.size());
        u32(size);
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    void enterEmitter() {}
    void leaveEmitter() {}

    std::vector<uint8_t> bytes;
};

} // namespace

std::vector<uint8_t> writePyroFile(const PyroParticles::PyroFileData& data)
{
    // The layout's functions take the records by reference for reading; writing only reads them.
    auto& file = const_cast<PyroParticles::PyroFileData&>(data);
    WriteArchive ar;
    PyroParticles::serializeBody(ar, file);
    PyroParticles::serializeTrailer(ar, file);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // buffer would be copied.
    return std::move(ar.bytes);
}

} // namespace PyroWriter
