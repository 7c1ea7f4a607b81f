/*
 * Checks how the frame clock picks its step and how a random seed is read, both from environment
 * variables, and how a fixed clock differs from a real one. The environment tests run a table of
 * texts, each set by a scoped Variable that puts the former value back before the next row.
 */
#include "platform/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VQ2;

namespace {

// Sets one variable for a scope.
class Variable {
public:
    Variable(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied into a string at once, because setenv may invalidate the pointer
        // that getenv returned.
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Variable()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

} // namespace

TEST(FrameClock, TheEnvironmentChoosesAFixedStepOrRealTime)
{
    struct Case {
        const char* text;
        uint32_t step;
    };
    // Whole numbers from 1 to 1000 are taken as the step; other texts, even "16ms" with its
    // leading number, give 0, which means real time.
    const Case cases[] = {{nullptr, 0}, {"", 0},   {"16", 16},  {"1", 1},    {"1000", 1000},
                          {"0", 0},     {"-5", 0}, {"1001", 0}, {"16ms", 0}, {"abc", 0}};
    for (const Case& c : cases) {
        Variable step("VQ2_FIXED_FRAME_MS", c.text);
        EXPECT_EQ(Platform::fixedFrameMilliseconds(), c.step) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(Platform::FrameClock().getStep(), c.step) << (c.text ? c.text : "(unset)");
    }
}

TEST(FrameClock, TheSeedComesFromTheEnvironmentWhenItIsANumber)
{
    struct Case {
        const char* text;
        bool given;
        int64_t seed;
    };
    const Case cases[] = {{nullptr, false, 0}, {"", false, 0}, {"42", true, 42}, {"-7", true, -7}, {"4x", false, 0}};
    for (const Case& c : cases) {
        Variable seed("VQ2_RANDOM_SEED", c.text);
        // No row expects 99, so a seed that was never written shows up in the comparison.
        int64_t read = 99;
        EXPECT_EQ(Platform::randomSeedFromEnvironment(read), c.given) << (c.text ? c.text : "(unset)");
        if (c.given) {
            EXPECT_EQ(read, c.seed);
        }
    }
}

TEST(FrameClock, AFixedClockMovesOnlyFromFrameToFrame)
{
    Platform::FrameClock clock(25);
    EXPECT_TRUE(clock.isFixed());
    EXPECT_EQ(clock.now(), 0u);
    clock.sleep(1000); // returns at once and moves nothing
    EXPECT_EQ(clock.now(), 0u);
    clock.nextFrame();
    clock.nextFrame();
    // Two frames of 25 ms make 50; the sleep of 1000 adds nothing.
    EXPECT_EQ(clock.now(), 50u);

    Platform::FrameClock real(0);
    EXPECT_FALSE(real.isFixed());
    const uint64_t before = real.now();
    real.nextFrame();
    EXPECT_GE(real.now(), before);
}
