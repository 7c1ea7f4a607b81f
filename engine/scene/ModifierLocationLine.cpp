/*
 * Moves a node along a straight line by blending from the start to the end point with the eased
 * fraction. The start is read from the client in start, unless that option is cleared, so start
 * must run before the first tick. The end position is written by finish, which the base tick calls
 * when the last cycle ends.
 */
#include "scene/ModifierLocationLine.h"

#include <cmath>

namespace VQ2 {

ModifierLocationLine::ModifierLocationLine(int duration, float endX, float endY, bool relative,
                                           const EasingPair& easing)
    : ModifierLocation(duration, 1, 0.0f, 0.0f, easing), m_EndX(endX), m_EndY(endY)
{
    m_Options |= startFromClient | (relative ? Modifier::relative : 0u);
}

void ModifierLocationLine::start()
{
    SmartPtr<GameNode> client = lockClient();
    if ((m_Options & startFromClient) && client) {
        m_StartX = client->getX();
        m_StartY = client->getY();
    }
}

int ModifierLocationLine::tick(int ms)
{
    const int left = ModifierFraction::tick(ms);
    // finish has already written the exact end position, so the blend is skipped.
    if (reachedEnd())
        return left;
    const float f = getFraction();
    // From 10 to 50, a fraction of 0.25 gives 10 + 40 * 0.25 = 20.
    writePosition(m_StartX + (getEffectiveEndX() - m_StartX) * f, m_StartY + (getEffectiveEndY() - m_StartY) * f);
    return left;
}

void ModifierLocationLine::finish()
{
    ModifierFraction::finish();
    writePosition(getEffectiveEndX(), getEffectiveEndY());
}

// An axis that is not written adds nothing: offsets of 3 and 4 give 5, or 3 when only x is
// written.
double ModifierLocationLine::getLength() const
{
    const double dx = m_WriteX ? getEffectiveEndX() - m_StartX : 0.0;
    const double dy = m_WriteY ? getEffectiveEndY() - m_StartY : 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

std::shared_ptr<ModifierLocationLine> makeModifierLocationLine(SmartPtr<GameNode> node, float x, float y, int duration,
                                                               bool relative, int easing)
{
    auto m = std::make_shared<ModifierLocationLine>(duration, x, y, relative, selectEasing(easing));
    m->setClientNode(node);
    return m;
}

std::shared_ptr<ModifierLocationLine> makeModifierLocationLineFromTo(SmartPtr<GameNode> node, float fromX, float fromY,
                                                                     float toX, float toY, int duration)
{
    auto m = std::make_shared<ModifierLocationLine>(duration, toX, toY, false, selectEasing(1));
    // Otherwise start would replace the given start point with the client's position.
    m->setOptions(m->getOptions() & ~Modifier::startFromClient);
    m->setStart(fromX, fromY);
    // An axis with equal ends is left to the client: from (0, 5) to (100, 5) only x is written,
    // and y keeps whatever value the node has.
    m->setWrite(fromX != toX, fromY != toY);
    m->setClientNode(node);
    return m;
}

} // namespace VQ2
