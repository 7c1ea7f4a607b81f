#pragma once

#include <memory>

namespace VQ2 {

class ImageFrame;
class LuaVar;
class Mask;
class PropertyNode;

// Lets an interactive sprite ignore the pointer over its transparent pixels: a hit mask, taken
// from the resources or built on first use from the sprite's own image with an alpha
// threshold, tested at points in the sprite's local pixel coordinates.
class iHitMask {
public:
    // What testPoint answers.
    enum HitResult { kHit = 0, kMiss = 1, kNoMask = 2 };

    virtual ~iHitMask();

    // "hitmask" (a mask resource, with "section") and "hitmaskthreshold". A null node does nothing.
    virtual void loadFromProperties(const PropertyNode* node);
    // "hitmask|hitMask" (a native mask, or a resource name with "section") and
    // "hitmaskThreshold|hitMaskThreshold".
    virtual void setProperties(const LuaVar& table);
    // No mask, no threshold; the tolerance stays.
    virtual void reset();
    // "hitMaskThreshold" when there is a threshold; the mask itself is not written.
    virtual void writeProperties(LuaVar& table);
    // kHit when a solid mask pixel lies in the square of the tolerance around the point, kMiss
    // when none does, kNoMask when there is no usable mask. An alpha mask is tested through a
    // bit mask of its own made with the threshold; a shared mask resource is never changed.
    virtual int testPoint(float x, float y);
    virtual bool isHit(float x, float y) { return testPoint(x, y) == kHit; }
    // The frame a mask is built from when there is a threshold but no mask.
    virtual std::shared_ptr<ImageFrame> getMaskImage() = 0;

    const std::shared_ptr<Mask>& getMask() const { return m_Mask; }
    void setMask(const std::shared_ptr<Mask>& mask) { m_Mask = mask; }
    float getThreshold() const { return m_Threshold; }
    // A threshold that is not a number is refused with a log line; the threshold stays.
    void setThreshold(float threshold);
    int getTolerance() const { return m_Tolerance; }

protected:
    // The bit mask to test, made or converted now when needed; null when there is none.
    const Mask* usableBitMask();

    std::shared_ptr<Mask> m_Mask;
    // Between 0 and 1; negative means none.
    float m_Threshold = -1.0f;
    // Half the side of the tested square, in pixels.
    int m_Tolerance = 0;
};

} // namespace VQ2
