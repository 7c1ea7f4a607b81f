#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds ".pyro" bytes field by field, written from the file format alone (not from the engine's
// layout code), so that tests can check where the reader puts each field.
namespace PyroTest {

class Bytes {
public:
    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& raw(const std::vector<uint8_t>& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // u8 length below 255, else 0xFF and a u16 length.
    Bytes& str(const std::string& s)
    {
        if (s.size() < 255)
            u8(uint8_t(s.size()));
        else
            u8(0xFF).u16(uint16_t(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& header(uint32_t magic = 0x4F525950, uint32_t version = 0x24000) { return u32(magic).u32(version); }
    // A curve of one key (time, value, five carried words) and the smooth flag.
    Bytes& curve(float time, float value, uint32_t smooth = 0)
    {
        u32(1).f32(time).f32(value);
        for (uint32_t i = 0; i < 5; ++i)
            u32(0xC0 + i);
        return u32(smooth);
    }
    Bytes& emptyCurve() { return u32(0).u32(0); }
    Bytes& emptyCurves(int count)
    {
        for (int i = 0; i < count; ++i)
            emptyCurve();
        return *this;
    }
    Bytes& emptyMesh() { return u32(0).u32(0).u32(0).u32(0); }
    // The words that end every file.
    Bytes& trailer()
    {
        u32(600);
        for (uint32_t i = 0; i < 12; ++i)
            u32(700 + i);
        return *this;
    }
    // An emitter record with empty curves, the given layers (already encoded) and a name written
    // as given, length prefix included.
    Bytes& emitterRecord(const std::vector<uint8_t>& rawName, const std::vector<Bytes>& layers = {})
    {
        emptyCurves(15).u32(0).u32(0).emptyCurve().u32(uint32_t(layers.size()));
        for (const Bytes& layer : layers)
            raw(layer.data);
        raw(rawName);
        for (int i = 0; i < 10; ++i)
            u32(0);
        return emptyCurves(3).u32(0).u32(0);
    }
    Bytes& emitter(const std::string& name, const std::vector<Bytes>& layers = {})
    {
        return emitterRecord(Bytes().str(name).data, layers);
    }

    std::vector<uint8_t> data;
};

// A file with no mesh, no shapes and the given emitters (already encoded).
inline std::vector<uint8_t> fileWithEmitters(const std::vector<Bytes>& emitters)
{
    Bytes b;
    b.header().emptyMesh().u32(0).u32(uint32_t(emitters.size()));
    for (const Bytes& e : emitters)
        b.raw(e.data);
    return b.trailer().data;
}

} // namespace PyroTest
