#pragma once

#include <cstdint>
#include <string>

namespace FarwanderData {

// A deterministic source of numbers, seeded from a name: the same world always gives the same
// pictures and the same placements.
class Dice {
public:
    explicit Dice(const std::string& seed)
    {
        uint32_t h = 2166136261u;
        for (char c : seed)
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        m_State = h ? h : 1u;
    }
    uint32_t next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
    double range(double a, double b) { return a + (b - a) * unit(); }
    bool chance(double p) { return unit() < p; }

private:
    uint32_t m_State;
};

} // namespace FarwanderData
