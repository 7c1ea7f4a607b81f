/*
 * Drives the alpha of a set of sprites through a cycle of four phases: 0 holds the start alpha, 1
 * fades to the end alpha, 2 holds that, and 3 fades back. tick() adds its time to m_PhaseElapsed,
 * steps over the phases that have ended and writes one alpha to the targets. These are held
 * weakly, and onNodeRemoved() takes a node off the list.
 */
#include "scene/ModifierBlink.h"

#include "scene/Sprite.h"

#include <algorithm>

namespace VQ2 {

ModifierBlink::ModifierBlink(float startAlpha, float endAlpha, int fadeInTime, int fadeOutTime, int holdAtEnd,
                             int holdAtStart, int loops)
    : m_StartAlpha(startAlpha), m_EndAlpha(endAlpha), m_Alpha(startAlpha), m_FadeIn(std::max(fadeInTime, 0)),
      m_FadeOut(std::max(fadeOutTime, 0)), m_HoldAtEnd(std::max(holdAtEnd, 0)), m_HoldAtStart(std::max(holdAtStart, 0)),
      m_Loops(loops)
{
}

void ModifierBlink::setHoldTimes(int holdAtEnd, int holdAtStart)
{
    // A hold already under way keeps its length, because tick() copies the time into m_PhaseTime
    // when it enters a phase.
    m_HoldAtEnd = std::max(holdAtEnd, 0);
    m_HoldAtStart = std::max(holdAtStart, 0);
}

void ModifierBlink::addTarget(GameNode* sprite)
{
    // The cast turns away null as well as nodes that are not sprites.
    if (!dynamic_cast<Sprite*>(sprite))
        return;
    for (const WeakPtr<GameNode>& target : m_Targets) {
        if (target.unsafeGet() == sprite)
            return;
    }
    m_Targets.emplace_back(sprite);
}

void ModifierBlink::setClientNode(SmartPtr<GameNode> node)
{
    addTarget(node.get());
}

void ModifierBlink::onNodeRemoved(GameNode* node)
{
    m_Targets.erase(std::remove_if(m_Targets.begin(), m_Targets.end(),
                                   [node](const WeakPtr<GameNode>& target) { return target.unsafeGet() == node; }),
                    m_Targets.end());
    Modifier::onNodeRemoved(node);
}

void ModifierBlink::writeAlpha(float alpha)
{
    m_Alpha = alpha;
    for (const WeakPtr<GameNode>& target : m_Targets) {
        // A target that no longer exists locks to an empty pointer, which fails the cast and is
        // skipped.
        SmartPtr<GameNode> node = target.lock();
        if (auto* sprite = dynamic_cast<Sprite*>(node.get()))
            sprite->setAlpha(alpha);
    }
}

int ModifierBlink::tick(int ms)
{
    if (m_FadeIn == 0 && m_FadeOut == 0 && m_HoldAtEnd == 0 && m_HoldAtStart == 0) {
        // Every phase over before it began: the cycle would turn without end within a tick.
        finish();
        return ms;
    }
    m_PhaseElapsed += static_cast<uint32_t>(std::max(ms, 0));
    // m_PhaseTime begins at 0, so the first tick leaves phase 0 at once. With a fade-in of 100 and
    // an end hold of 50, a first tick of 120 ms passes through phase 1 and stops 20 ms into phase
    // 2. Phases of 0 ms are stepped over in the same way.
    while (m_PhaseElapsed >= m_PhaseTime) {
        m_Phase = (m_Phase + 1) % 4;
        m_PhaseElapsed -= m_PhaseTime;
        switch (m_Phase) {
        case 0:
            m_PhaseTime = static_cast<uint32_t>(m_HoldAtStart);
            // A cycle counts as done when the fade back ends, so the last cycle is not followed by
            // a hold at the start alpha.
            ++m_CyclesDone;
            break;
        case 1:
            m_PhaseTime = static_cast<uint32_t>(m_FadeIn);
            break;
        case 2:
            m_PhaseTime = static_cast<uint32_t>(m_HoldAtEnd);
            break;
        default:
            m_PhaseTime = static_cast<uint32_t>(m_FadeOut);
            break;
        }
    }
    if (m_Loops >= 1 && m_CyclesDone >= m_Loops) {
        finish();
        // The time left over must not turn negative in the conversion, since a negative result
        // means still running.
        return static_cast<int>(std::min<uint32_t>(m_PhaseElapsed, 2147483647u));
    }
    // The loop above ends only with m_PhaseElapsed below m_PhaseTime, so the divisor is not 0
    // here.
    const float t = static_cast<float>(static_cast<double>(m_PhaseElapsed) / m_PhaseTime);
    switch (m_Phase) {
    case 0:
        writeAlpha(m_StartAlpha);
        break;
    case 1:
        writeAlpha(m_StartAlpha + (m_EndAlpha - m_StartAlpha) * t);
        break;
    case 2:
        writeAlpha(m_EndAlpha);
        break;
    default:
        writeAlpha(m_EndAlpha + (m_StartAlpha - m_EndAlpha) * t);
        break;
    }
    return -1;
}

void ModifierBlink::finish()
{
    // Setting the done bit through StateBits also tells the purge that it may have work.
    m_State |= kDone;
    writeAlpha(m_StartAlpha);
}

std::shared_ptr<ModifierBlink> makeModifierBlink(SmartPtr<GameNode> node, float startAlpha, float endAlpha,
                                                 int fadeInTime, int fadeOutTime, int holdAtEnd, int holdAtStart,
                                                 int loops)
{
    auto m =
        std::make_shared<ModifierBlink>(startAlpha, endAlpha, fadeInTime, fadeOutTime, holdAtEnd, holdAtStart, loops);
    // If the node is not a sprite, the blink has no target but still runs through its phases.
    m->addTarget(node.get());
    return m;
}

} // namespace VQ2
