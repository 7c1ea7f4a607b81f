/*
 * Stores the start point and write flags for moving a client, and writes positions to it axis by
 * axis.
 */
#include "scene/ModifierLocation.h"

namespace VQ2 {

ModifierLocation::ModifierLocation(int duration, int loops, float startX, float startY, const EasingPair& easing)
    : ModifierFraction(duration, loops, easing), m_StartX(startX), m_StartY(startY)
{
}

// Deliberately does not call the base, so nothing the base does on start happens here.
void ModifierLocation::start() {}

void ModifierLocation::writePosition(float x, float y)
{
    SmartPtr<GameNode> client = lockClient();
    if (!client)
        return;
    if (m_WriteX)
        client->setX(x);
    if (m_WriteY)
        client->setY(y);
}

} // namespace VQ2
