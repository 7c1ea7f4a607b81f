/*
 * Turns elapsed time into a position on a polygon. The base class advances a fraction on each
 * tick, the fraction times the total length gives a target distance, and the walk goes segment by
 * segment from the distance already covered up to that target. The current segment, its start
 * distance and the distance travelled persist between ticks, so a tick resumes where the last one
 * stopped. These three must change together, and a new cycle sets them all back to zero.
 */
#include "scene/ModifierLocationPolygonicPath.h"

#include "render/PolygonF.h"

#include <cmath>

namespace VQ2 {

ModifierLocationPolygonicPath::ModifierLocationPolygonicPath(int duration, std::shared_ptr<PolygonF> path, int loops,
                                                             const EasingPair& easing)
    : ModifierLocation(duration, loops, 0.0f, 0.0f, easing), m_Path(std::move(path)),
      m_TotalLength(m_Path ? m_Path->length() : 0.0)
{
    if (pointCount() > 0)
        pointAt(0, m_StartX, m_StartY);
}

int ModifierLocationPolygonicPath::pointCount() const
{
    return m_Path ? m_Path->count() : 0;
}

void ModifierLocationPolygonicPath::pointAt(int i, float& x, float& y) const
{
    const int n = pointCount();
    // The double modulo also brings negative indices into range: with 4 points, -1 gives 3 and 4
    // gives 0. The caller must make sure that there is at least one point, as n is the divisor.
    const QuadVertex& p = m_Path->points[static_cast<size_t>(((i % n) + n) % n)];
    x = p.x;
    y = p.y;
}

int ModifierLocationPolygonicPath::tick(int ms)
{
    const int n = pointCount();
    if (n == 0) {
        // No point to start from: there is nothing to walk.
        finish();
        return ms;
    }
    const int left = ModifierFraction::tick(ms);
    if (reachedEnd())
        return left;
    const double target = getFraction() * m_TotalLength;
    double remaining = target - m_Travelled;
    // A fraction far past 1 (a script's calcFraction may give any number) would walk round
    // the path without end; one tick walks at most twice round.
    for (int steps = 2 * n + 2; remaining > 0.001 && steps > 0; --steps) {
        float ax, ay, bx, by;
        pointAt(m_Segment, ax, ay);
        pointAt(m_Segment + 1, bx, by);
        const float length = std::hypot(bx - ax, by - ay);
        const double room = length - (m_Travelled - m_SegmentStart);
        // The length test keeps segments of almost no length out of the division below; they are
        // stepped over instead. For points (0,0), (10,0), (10,10) and a target of 15, the first
        // segment uses up 10, then t = (15 - 10) / 10 = 0.5 gives (10,5).
        if (remaining <= room && length > 0.001f) {
            const float t = static_cast<float>((target - m_SegmentStart) / length);
            writePosition(ax + t * (bx - ax), ay + t * (by - ay));
            m_Travelled = target;
            break;
        }
        m_SegmentStart += length;
        m_Segment = (m_Segment + 1) % n;
        remaining -= room;
        m_Travelled = m_SegmentStart;
        writePosition(bx, by);
    }
    return left;
}

void ModifierLocationPolygonicPath::cycleEnded(bool last)
{
    if (last)
        return;
    m_Travelled = 0.0;
    m_SegmentStart = 0.0;
    m_Segment = 0;
}

void ModifierLocationPolygonicPath::finish()
{
    ModifierFraction::finish();
    const int n = pointCount();
    if (n == 0)
        return;
    float x, y;
    // A closed path ends where it began, an open one on its last point.
    pointAt(m_Path->closed ? 0 : n - 1, x, y);
    writePosition(x, y);
}

std::shared_ptr<ModifierLocationPolygonicPath> makeModifierPath(SmartPtr<GameNode> node, std::shared_ptr<PolygonF> path,
                                                                int duration, int loops, int style)
{
    auto m = std::make_shared<ModifierLocationPolygonicPath>(duration, std::move(path), loops, selectEasing(style));
    m->setClientNode(node);
    return m;
}

} // namespace VQ2
