/*
 * Turns elapsed milliseconds into whole frame steps on the client sprite and wraps at both ends of
 * the image.
 */
#include "scene/SpriteFrameAnimation.h"

#include "scene/Sprite.h"

namespace VQ2 {

SpriteFrameAnimation::SpriteFrameAnimation(int frameTime, int direction)
    : m_FrameTime(frameTime > 0 ? frameTime : 1), m_Direction(direction)
{
}

int SpriteFrameAnimation::tick(int ms)
{
    SmartPtr<GameNode> client = lockClient();
    auto* sprite = dynamic_cast<Sprite*>(client.get());
    if (!sprite)
        return ms; // the sprite is gone: the animation is done
    if (ms > 0)
        m_Elapsed += ms;
    const int steps = m_Elapsed / m_FrameTime;
    m_Elapsed %= m_FrameTime;
    const int count = sprite->getFrameCount();
    if (steps > 0 && count > 1) {
        // A backward step becomes a forward one: with 4 frames, 1 step gives 3, so frame 0 goes to
        // 3.
        const int delta = (m_Direction == 1 ? count - steps % count : steps % count);
        sprite->setFrame((sprite->getFrame() % count + delta + count) % count);
    }
    return -1;
}

} // namespace VQ2
