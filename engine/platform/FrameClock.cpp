/*
 * Reads the two environment switches and runs the frame clock on either real or stepped time. Both
 * switches go through one parser that tells unset, valid and malformed text apart, and a nonzero
 * step makes the clock count in m_Time instead of asking the system.
 */
#include "platform/FrameClock.h"

#include "core/Log.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace VQ2 {
namespace Platform {

namespace {

// The whole number of the variable: 0 unset, 1 a number in `value`, -1 some other text.
int readWholeNumber(const char* name, long long& value)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    // Trailing text and overflow are both refused: "16ms" stops at the m, and a number beyond long
    // long sets errno, which is why errno is cleared first.
    if (errno != 0 || end == text || *end != '\0')
        return -1;
    return 1;
}

} // namespace

uint32_t fixedFrameMilliseconds()
{
    long long value = 0;
    const int read = readWholeNumber("VQ2_FIXED_FRAME_MS", value);
    if (read == 0)
        return 0;
    if (read < 0 || value < 1 || value > 1000) {
        logFormat("VQ2_FIXED_FRAME_MS must be a whole number of milliseconds from 1 to 1000 ('%s'); frames run "
                  "in real time\n",
                  std::getenv("VQ2_FIXED_FRAME_MS"));
        return 0;
    }
    return static_cast<uint32_t>(value);
}

bool randomSeedFromEnvironment(int64_t& seed)
{
    long long value = 0;
    const int read = readWholeNumber("VQ2_RANDOM_SEED", value);
    if (read < 0)
        logFormat("VQ2_RANDOM_SEED must be a whole decimal number ('%s'); it is ignored\n",
                  std::getenv("VQ2_RANDOM_SEED"));
    // The caller's seed stays untouched unless a number was read.
    if (read <= 0)
        return false;
    seed = static_cast<int64_t>(value);
    return true;
}

FrameClock::FrameClock() : FrameClock(fixedFrameMilliseconds()) {}

FrameClock::FrameClock(uint32_t fixedStepMs) : m_Step(fixedStepMs) {}

uint64_t FrameClock::now() const
{
    // m_Time starts at 0, so with a step of 16 it reads 48 after three nextFrame calls.
    return m_Step ? m_Time : milliseconds();
}

void FrameClock::nextFrame()
{
    if (m_Step)
        m_Time += m_Step;
}

void FrameClock::sleep(uint32_t ms) const
{
    if (!m_Step)
        sleepMilliseconds(ms);
}

} // namespace Platform
} // namespace VQ2
