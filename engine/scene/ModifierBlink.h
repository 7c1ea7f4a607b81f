#pragma once

#include "scene/Modifier.h"

#include <cstdint>
#include <vector>

namespace VQ2 {

// Makes sprites blink: their alpha fades from the start to the end alpha, holds, fades back and
// holds again, cycle after cycle. The first tick goes straight into the first fade; every later
// cycle begins with the hold at the start alpha. Ending restores the start alpha. A blink whose
// phases all last 0 ms has nothing to show and ends at once.
class ModifierBlink : public Modifier {
public:
    // Negative times count as 0; loops of 0 or less blink without end.
    ModifierBlink(float startAlpha, float endAlpha, int fadeInTime, int fadeOutTime, int holdAtEnd, int holdAtStart,
                  int loops);

    int tick(int ms) override;
    void finish() override;
    // A sprite becomes one more target; the blink has no client of its own.
    void setClientNode(SmartPtr<GameNode> node) override;
    void onNodeRemoved(GameNode* node) override;

    // New times of the two holds (negative counts as 0), from the next hold on.
    void setHoldTimes(int holdAtEnd, int holdAtStart);
    // Appends the sprite unless it is a target already.
    void addTarget(GameNode* sprite);
    size_t getTargetCount() const { return m_Targets.size(); }
    float getAlpha() const { return m_Alpha; }
    int getPhase() const { return m_Phase; }
    int getCyclesDone() const { return m_CyclesDone; }

private:
    void writeAlpha(float alpha);

    uint32_t m_PhaseElapsed = 0;
    uint32_t m_PhaseTime = 0;
    int m_Phase = 0;
    float m_StartAlpha;
    float m_EndAlpha;
    float m_Alpha;
    int m_FadeIn;
    int m_FadeOut;
    int m_HoldAtEnd;
    int m_HoldAtStart;
    int m_CyclesDone = 0;
    int m_Loops;
    std::vector<WeakPtr<GameNode>> m_Targets;
};

// A blink of the node, in the order of the constructor's values.
std::shared_ptr<ModifierBlink> makeModifierBlink(SmartPtr<GameNode> node, float startAlpha, float endAlpha,
                                                 int fadeInTime, int fadeOutTime, int holdAtEnd, int holdAtStart,
                                                 int loops);

} // namespace VQ2
