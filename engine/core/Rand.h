#pragma once

#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <memory>

namespace VQ2 {

// The 48-bit linear congruential generator of the rand48 family with mrand48's 32-bit output
// and a seeding of its own: a seed gives the same sequence on every machine. The state is
// atomic so that the shared generator may serve several threads.
class Rand {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr uint64_t kMask = (1ULL << 48) - 1;
    static constexpr uint64_t kAddend = 11;

    explicit Rand(uint64_t seed);
    virtual ~Rand() = default;

    // The next value: bits 16 to 47 of the advanced state, as a signed 32-bit number.
    int32_t next32();
    // low when low equals high; otherwise low + (next32 modulo (high - low), with the sign of
    // high - low): [low, high) for high > low, (high, low] for high < low.
    int32_t randomInt(int32_t low, int32_t high);
    // 256 bytes, four from each next32 value, low byte first.
    void fillBytes256(uint8_t* buffer);

    uint64_t getState() const { return m_State.load(); }

private:
    std::atomic<uint64_t> m_State;
};

// The program's shared generator.
class Random : public Rand {
public:
    using Rand::Rand;
};

class PropertyNode;

// The shared generator: empty until the manifest's "random" command made one.
std::shared_ptr<Random> getRandom();
void setRandom(std::shared_ptr<Random> random);

// The manifest's "random" command: makes (or replaces) the shared generator, seeded with the
// integer "value" of the command's child node "seed" (sign-extended), or else with the clock's
// milliseconds. Returns the new generator.
std::shared_ptr<Random> createSharedRandom(const PropertyNode* command);
// The same with a given seed.
std::shared_ptr<Random> createSharedRandom(uint64_t seed);

// The process-wide generator (the C library's), which list shuffles draw from: seeding it, and a
// whole number from 0 to n - 1 (0 when n is below 1).
void seedProcessRandom(uint32_t seed);
int processRandomBelow(int n);

// Shuffles a list in place with the process-wide generator: each position from the second on is
// swapped with a position drawn uniformly from 0 up to and including it.
template <typename List> void shuffleProcessWide(List& list)
{
    const int count = static_cast<int>(list.size());
    for (int i = 1; i < count; ++i) {
        const int j = processRandomBelow(i + 1);
        if (j != i) {
            auto held = list[i];
            list[i] = list[j];
            list[j] = held;
        }
    }
}

// The remainder of a by b with the sign of b: a - b * floor(a / b), the quotient rounded to a
// float first. For b > 0 the result lies in [0, b).
float floatMod(float a, float b);

// The point of the segment a-b nearest to p, written to out when given. Returns a negative
// value when it is a (p lies before a), a positive one when it is b (p lies beyond b), and 0
// when it lies inside. P is any point type with float members x and y.
template <typename P> float closestPointOnSegment(const P& a, const P& b, P* out, const P& p)
{
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float t1 = abx * (p.x - a.x) + aby * (p.y - a.y);
    if (t1 < 0.0f) {
        if (out)
            *out = a;
        return t1;
    }
    const float t2 = -abx * (p.x - b.x) - aby * (p.y - b.y);
    if (t2 < 0.0f) {
        if (out)
            *out = b;
        return -t2;
    }
    if (out) {
        const float sum = t1 + t2;
        // A segment of length 0 has its one point as the nearest.
        const float f = sum > 0.0f ? t1 / sum : 0.0f;
        P nearest = a;
        nearest.x = a.x + abx * f;
        nearest.y = a.y + aby * f;
        *out = nearest;
    }
    return 0.0f;
}

} // namespace VQ2
