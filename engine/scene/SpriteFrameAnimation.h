#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Steps its client sprite through all frames of its image, frameTime ms per frame, without end.
// Time is carried over between ticks, so a long frame advances several frames.
class SpriteFrameAnimation : public Modifier {
public:
    SpriteFrameAnimation(int frameTime, int direction);

    int tick(int ms) override;

    int getFrameTime() const { return m_FrameTime; }
    int getDirection() const { return m_Direction; }
    void setDirection(int direction) { m_Direction = direction; }

private:
    int m_FrameTime;
    int m_Direction;
    int m_Elapsed = 0;
};

} // namespace VQ2
