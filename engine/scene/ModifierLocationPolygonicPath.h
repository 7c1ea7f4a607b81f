#pragma once

#include "scene/ModifierLocation.h"

#include <memory>

namespace VQ2 {

class PolygonF;

// Moves its client along a path of points at an even speed: the fraction maps to a distance
// along the path. The client passes exactly over every point it goes by and only ever moves
// forward. Each new cycle starts again from point 0; a path without points ends at once.
class ModifierLocationPolygonicPath : public ModifierLocation {
public:
    ModifierLocationPolygonicPath(int duration, std::shared_ptr<PolygonF> path, int loops, const EasingPair& easing);

    int tick(int ms) override;
    void finish() override;
    void cycleEnded(bool last) override;
    double getLength() const override { return m_TotalLength; }

    const std::shared_ptr<PolygonF>& getPath() const { return m_Path; }

private:
    int pointCount() const;
    // The point of index i modulo the point count.
    void pointAt(int i, float& x, float& y) const;

    std::shared_ptr<PolygonF> m_Path;
    double m_TotalLength;
    double m_Travelled = 0.0;
    double m_SegmentStart = 0.0;
    int m_Segment = 0;
};

// A path modifier for the node over the path, eased by the animation style (0 to 3).
std::shared_ptr<ModifierLocationPolygonicPath> makeModifierPath(SmartPtr<GameNode> node, std::shared_ptr<PolygonF> path,
                                                                int duration, int loops, int style);

} // namespace VQ2
