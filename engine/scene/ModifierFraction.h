#pragma once

#include "scene/Easing.h"
#include "scene/Modifier.h"

namespace VQ2 {

// The base of the timed modifiers: runs for a duration, in one or more cycles, and turns the
// time spent into an eased fraction from which the kinds compute the value they write. A script
// may replace the easing with a Lua method "calcFraction" (peer, raw fraction).
class ModifierFraction : public Modifier {
public:
    ModifierFraction();
    ModifierFraction(int duration, int loops, const EasingPair& easing);

    void setup(const LuaVar& table) override;
    // Advances the time and ends cycles; the time left over once the last cycle ended, else -1.
    int tick(int ms) override;
    // Done, fraction 1 and the whole duration spent; the kinds then write their end value.
    void finish() override;
    std::string describe() const override;
    // At the end of every cycle; last is true for the final one.
    virtual void cycleEnded(bool last);

    int getDuration() const { return m_Duration; }
    void setDuration(int duration) { m_Duration = duration; }
    int getElapsed() const { return m_Elapsed; }
    // 1: the current cycle is the last; 0 or less: endless; n: this cycle and n - 1 more.
    int getLoops() const { return m_Loops; }
    void setLoops(int loops) { m_Loops = loops; }
    float getFraction() const { return m_Fraction; }
    const EasingPair& getEasing() const { return m_Easing; }
    void setEasing(const EasingPair& easing) { m_Easing = easing; }
    bool hasCalcFraction() const { return m_HasCalcFraction; }
    // Installs (or, with nil, drops) the Lua handler "calcFraction" of the peer.
    void setCalcFraction(const LuaVar& handler);

    static void registerLuaClass(LuaState* state);

protected:
    // The last cycle ended in this tick: finish has written the end value, the kinds write
    // nothing more.
    bool reachedEnd() const { return m_Loops >= 0 && m_Elapsed >= m_Duration; }

private:
    void updateFraction();

    int m_Duration = 0;
    int m_Elapsed = 0;
    int m_Loops = 1;
    float m_Fraction = 0.0f;
    EasingPair m_Easing;
    bool m_HasCalcFraction = true;
};

} // namespace VQ2
