/*
 * Draws pseudo-random numbers from one atomic state: next32 advances it, and randomInt and
 * fillBytes256 take their values from next32. A mutex-guarded pointer holds the shared generator,
 * which createSharedRandom builds, publishes through setRandom and returns. The process-wide
 * functions use the C library's generator instead, so seeding one leaves the other's sequence
 * alone.
 */
#include "core/Rand.h"

#include "core/PropertyTree.h"

#include <chrono>
#include <mutex>

namespace VQ2 {

Rand::Rand(uint64_t seed) : m_State((seed ^ kMultiplier) & kMask) {}

int32_t Rand::next32()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    // A failed exchange reloads state with the current value, so next is recomputed and no two
    // calls consume the same step.
    do {
        next = (state * kMultiplier + kAddend) & kMask;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int32_t>(static_cast<uint32_t>(next >> 16));
}

int32_t Rand::randomInt(int32_t low, int32_t high)
{
    if (low == high)
        return low;
    // 64-bit arithmetic: the span of two 32-bit bounds may not fit in 32 bits.
    const int64_t span = static_cast<int64_t>(high) - low;
    // For low 5 and high 2 the span is -3: a draw of 7 leaves r = 1, the signs differ, r becomes
    // -2 and the result is 3.
    int64_t r = static_cast<int64_t>(next32()) % span;
    if (r != 0 && ((r < 0) != (span < 0)))
        r += span;
    return static_cast<int32_t>(low + r);
}

void Rand::fillBytes256(uint8_t* buffer)
{
    for (int i = 0; i < 256; i += 4) {
        const uint32_t v = static_cast<uint32_t>(next32());
        buffer[i] = static_cast<uint8_t>(v);
        buffer[i + 1] = static_cast<uint8_t>(v >> 8);
        buffer[i + 2] = static_cast<uint8_t>(v >> 16);
        buffer[i + 3] = static_cast<uint8_t>(v >> 24);
    }
}

namespace {

std::mutex g_RandomMutex;
std::shared_ptr<Random> g_Random;

} // namespace

std::shared_ptr<Random> getRandom()
{
    std::lock_guard<std::mutex> lock(g_RandomMutex);
    return g_Random;
}

void setRandom(std::shared_ptr<Random> random)
{
    std::lock_guard<std::mutex> lock(g_RandomMutex);
    g_Random = std::move(random);
}

std::shared_ptr<Random> createSharedRandom(const PropertyNode* command)
{
    uint64_t seed;
    std::shared_ptr<PropertyNode> seedNode = command ? command->getNode("seed") : nullptr;
    if (seedNode && seedNode->hasProperty("value")) {
        seed = static_cast<uint64_t>(static_cast<int64_t>(propertyToInt(seedNode->getPropertyRef("value"))));
    } else {
        using namespace std::chrono;
        seed = static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    return createSharedRandom(seed);
}

std::shared_ptr<Random> createSharedRandom(uint64_t seed)
{
    auto random = std::make_shared<Random>(seed);
    setRandom(random);
    return random;
}

void seedProcessRandom(uint32_t seed)
{
    std::srand(seed);
}

int processRandomBelow(int n)
{
    // For n of 1 or less nothing is drawn, so the sequence does not advance.
    return n > 1 ? std::rand() % n : 0;
}

float floatMod(float a, float b)
{
    const float q = a / b;
    return a - b * std::floor(q);
}

} // namespace VQ2
