#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

class Sprite;

// Plays the frames of its client sprite's image: forward or backward, once, several times,
// endlessly, or ping-pong (turning round at the end frame). A frame time of 0 or less shows the
// start frame and finishes. A negative start or end frame stands for the first or last frame of
// the run's direction: all frames of the image, played the way the direction says.
class ModifierFrame : public Modifier {
public:
    enum Direction { kForward = 0, kBackward = 1 };

    // All frames, 100 ms each, endless, forward.
    ModifierFrame();
    // All frames, endless, forward.
    explicit ModifierFrame(int frameTime);
    ModifierFrame(int frameTime, int startFrame, int endFrame, int loops, int direction, bool pingPong);

    void loadFromProperties(const std::shared_ptr<PropertyNode>& node) override;
    void setup(const LuaVar& table) override;
    int tick(int ms) override;
    // A node that is not a sprite leaves the modifier without client.
    void setClientNode(SmartPtr<GameNode> node) override;
    // Shows the end frame.
    void finish() override;
    std::string describe() const override;

    int getFrameTime() const { return m_FrameTime; }
    int getLoops() const { return m_Loops; }
    int getDirection() const { return m_Direction; }
    void setDirection(int direction) { m_Direction = direction; }
    int getStartFrame() const { return m_StartFrame; }
    int getEndFrame() const { return m_EndFrame; }

    // The start frame alone, then done.
    static std::shared_ptr<ModifierFrame> create(SmartPtr<GameNode> sprite);
    static std::shared_ptr<ModifierFrame> createWithFrameTime(SmartPtr<GameNode> sprite, int frameTime);
    static std::shared_ptr<ModifierFrame> createRange(SmartPtr<GameNode> sprite, int frameTime, int startFrame,
                                                      int endFrame, int loops, int direction, bool pingPong);

    static void registerLuaClass(LuaState* state);

private:
    Sprite* lockSprite(SmartPtr<GameNode>& hold) const;
    // The first and last frame of the run, the stored ones resolved against the image's last.
    void runEnds(int last, int& s, int& e) const;
    void show(Sprite* sprite, int frame);

    int m_Loops;
    int m_FrameTime;
    int m_StartFrame;
    int m_EndFrame;
    int m_Elapsed = 0;
    int m_Direction;
    bool m_PingPong;
    bool m_FirstTick = true;
    // The frame last shown, for a run that has lost its sprite.
    int m_Shown = 0;
};

} // namespace VQ2
