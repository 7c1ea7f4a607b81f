#include "render/particles/PyroReader.h"

#include "render/particles/PyroError.h"
#include "render/particles/PyroLayout.h"

#include <cstring>

namespace PyroParticles {

namespace {

// The reading archive of the file layout: every field is taken from the bytes in order, and a
// field the bytes cannot fill ends the read.
class ReadArchive {
public:
    static constexpr bool kReading = true;

    ReadArchive(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    void u8(uint8_t& value) { take(&value, 1); }
    void u32(uint32_t& value)
    {
        uint8_t b[4];
        take(b, 4);
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    void f32(float& value)
    {
        uint32_t bits;
        u32(bits);
        std::memcpy(&value, &bits, 4);
    }
    // A u8 length; 255 means a u16 length follows, and a u16 of 0xFFFE or 0xFFFF means a u32.
    void text(std::string& value)
    {
        uint8_t shortLength;
        u8(shortLength);
        size_t length = shortLength;
        if (shortLength == 0xFF) {
            uint8_t b[2];
            take(b, 2);
            length = size_t(b[0]) | size_t(b[1]) << 8;
            if (length >= 0xFFFE) {
                uint32_t longLength;
                u32(longLength);
                length = longLength;
            }
        }
        require(length);
        value.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length;
    }
    void blob(std::vector<uint8_t>& value)
    {
        uint32_t size;
        u32(size);
        require(size);
        value.assign(m_Data + m_Position, m_Data + m_Position + size);
        m_Position += size;
    }

    size_t remaining() const { return m_Size - m_Position; }
    size_t position() const { return m_Position; }

    [[noreturn]] void fail(const std::string& text) { throw PyroError(text); }

    void enterEmitter()
    {
        if (++m_Depth > kMaxEmitterDepth)
            fail("Pyro emitters nested deeper than " + std::to_string(kMaxEmitterDepth) + " levels");
    }
    void leaveEmitter() { --m_Depth; }

private:
    // A field of count bytes must lie within the bytes left.
    void require(size_t count)
    {
        if (count > remaining()) {
            const size_t got = remaining();
            m_Position = m_Size;
            fail("Archive serialization error: Cannot read " + std::to_string(count) + " bytes, " +
                 std::to_string(got) + " readed");
        }
    }
    void take(void* out, size_t count)
    {
        require(count);
        std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    int m_Depth = 0;
};

} // namespace

PyroFileData readPyroData(const uint8_t* data, size_t size, const std::string& trailingBytesText,
                          const std::function<void(const PyroFileData&)>& afterEmitters)
{
    static const uint8_t kNothing = 0;
    ReadArchive ar(data ? data : &kNothing, data ? size : 0);
    PyroFileData file;
    serializeBody(ar, file);
    // References point back at records read before them, so they are resolved in one pass.
    file.resolveReferences();
    if (afterEmitters)
        afterEmitters(file);
    serializeTrailer(ar, file);
    if (ar.remaining() != 0)
        ar.fail(trailingBytesText);
    return file;
}

} // namespace PyroParticles
