#pragma once
// The clock that paces frames, and the two switches that make a run repeatable: a fixed step of
// game time per frame (VQ2_FIXED_FRAME_MS) and a seed for the random sources (VQ2_RANDOM_SEED).

#include <cstdint>

namespace VQ2 {
namespace Platform {

// VQ2_FIXED_FRAME_MS: a whole number of milliseconds from 1 to 1000; 0 (real time) when it is
// unset or empty. Any other text is logged and counts as unset.
uint32_t fixedFrameMilliseconds();

// VQ2_RANDOM_SEED: a whole decimal number (a sign is allowed); false when it is unset, empty or
// not such a number (the last is logged).
bool randomSeedFromEnvironment(int64_t& seed);

// Game time for the frame pacing. In real time it is the monotonic clock and sleeping sleeps; with
// a fixed step every frame advances exactly the step, reading the clock never moves it, and
// nothing sleeps.
class FrameClock {
public:
    // The step from the environment.
    FrameClock();
    // A step of 0 is real time.
    explicit FrameClock(uint32_t fixedStepMs);

    bool isFixed() const { return m_Step != 0; }
    uint32_t getStep() const { return m_Step; }
    // Milliseconds of game time.
    uint64_t now() const;
    // One frame begins: a fixed clock moves on by its step.
    void nextFrame();
    void sleep(uint32_t ms) const;

private:
    uint32_t m_Step;
    uint64_t m_Time = 0;
};

} // namespace Platform
} // namespace VQ2
