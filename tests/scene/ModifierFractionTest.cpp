/*
 * Checks the timing base that turns elapsed milliseconds into a fraction from 0 to 1, over one,
 * several or endless cycles. A table of ticks calls tick() directly and compares the result, the
 * fraction, the remaining loops and the cycle ends reported through cycleEnded(). Further tests
 * cover easing, finish(), the hand-over to a sequel in the tree, and the debug text.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierFraction.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Counts the cycle ends it is told of.
class CountingFraction : public ModifierFraction {
public:
    CountingFraction(int duration, int loops) : ModifierFraction(duration, loops, EasingPair()) {}
    void cycleEnded(bool last) override { (last ? lastEnds : otherEnds)++; }
    int lastEnds = 0;
    int otherEnds = 0;
};

// What is expected after one tick of ms. The two end counters are totals since the modifier was
// made, not counts for that tick.
struct TickStep {
    int ms;
    int result;
    float fraction;
    int loops;
    int otherEnds;
    int lastEnds;
};

struct CycleCase {
    const char* name;
    int duration;
    int loops;
    std::vector<TickStep> steps;
};

} // namespace

using ModifierFractionTest = AnimTreeFixture;

TEST_F(ModifierFractionTest, CyclesCountDownAndHandTheLeftoverTimeOn)
{
    // With three cycles of 100 ms, a tick of 250 ends two and stands 50 into the third, so the
    // loops fall from 3 to 1; the next 60 ends it with 10 over. The last cycle is not counted
    // down, so loops stays at 1. An endless run that lands exactly on a cycle's end shows 0.0 of
    // the next cycle, not 1.0.
    const CycleCase cases[] = {
        {"one cycle", 1000, 1, {{400, -1, 0.4f, 1, 0, 0}, {400, -1, 0.8f, 1, 0, 0}, {400, 200, 1.0f, 1, 0, 1}}},
        {"three cycles, two in one tick", 100, 3, {{250, -1, 0.5f, 1, 2, 0}, {60, 10, 1.0f, 1, 2, 1}}},
        {"endless (0)", 100, 0, {{250, -1, 0.5f, 0, 2, 0}, {1000, -1, 0.5f, 0, 12, 0}}},
        {"endless (-1)", 100, -1, {{100, -1, 0.0f, -1, 1, 0}, {30, -1, 0.3f, -1, 1, 0}}},
        {"no duration", 0, 1, {{70, 70, 1.0f, 1, 0, 1}}},
        {"negative duration", -5, 3, {{70, 70, 1.0f, 3, 0, 1}}},
    };
    for (const CycleCase& c : cases) {
        CountingFraction m(c.duration, c.loops);
        int i = 0;
        for (const TickStep& step : c.steps) {
            SCOPED_TRACE(std::string(c.name) + ", tick " + std::to_string(i++));
            EXPECT_EQ(m.tick(step.ms), step.result);
            EXPECT_FLOAT_EQ(m.getFraction(), step.fraction);
            EXPECT_EQ(m.getLoops(), step.loops);
            EXPECT_EQ(m.otherEnds, step.otherEnds);
            EXPECT_EQ(m.lastEnds, step.lastEnds);
            // A result of 0 also means done, with no time left over; -1 is the value for still
            // running.
            EXPECT_EQ(m.getIsDone(), step.result >= 0);
        }
    }
}

TEST_F(ModifierFractionTest, EasingShapesTheFractionAndFinishJumpsToTheEnd)
{
    // This easing gives 0.25 at half the time, which tells it apart from a linear run.
    ModifierFraction eased(1000, 1, selectEasing(2));
    eased.tick(500);
    EXPECT_FLOAT_EQ(eased.getFraction(), 0.25f);
    eased.finish();
    EXPECT_TRUE(eased.getIsDone());
    EXPECT_FLOAT_EQ(eased.getFraction(), 1.0f);
    EXPECT_EQ(eased.getElapsed(), 1000);

    // In a tree: the sequel starts in the frame in which the fraction ends, with the time left.
    auto timed = std::make_shared<ModifierFraction>(250, 1, EasingPair());
    // The third frame reaches 300 ms, 50 past the end. The sequel gets those 50 and still lacks
    // 50, noted as -50, so the fourth frame leaves 50.
    tree->add(timed)->addAtEnd(delay("after", 100));
    EXPECT_EQ(frame(100), -1);
    EXPECT_EQ(frame(100), -1);
    EXPECT_EQ(frame(100), -1);
    EXPECT_EQ(events, (std::vector<std::string>{"start after", "after 50->-50"}));
    EXPECT_EQ(frame(100), 50);
}

TEST_F(ModifierFractionTest, DebugTextGivesDurationAndProgress)
{
    ModifierFraction m(500, 1, EasingPair());
    m.setName("fade");
    // Progress is printed as elapsed milliseconds, 120 of 500, and not as the fraction 0.24.
    m.tick(120);
    const std::string text = m.describe();
    EXPECT_NE(text.find("\"fade\"; "), std::string::npos) << text;
    const std::string tail = "in 500ms, progress = 120. ";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}
