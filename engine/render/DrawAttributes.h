#pragma once

#include "scene/Color.h"
#include "scene/Rectangle_t.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class ImageFrame;
class Matrix3x3;

// Render flag bits of the drawing attributes.
enum RenderFlag : uint32_t {
    kIgnoreParentsColor = 0x1,
    kIgnoreParentsAlpha = 0x2,
    kIgnoreParentsTransform = 0x4,
    kColorChildren = 0x200,
    kAlphaChildren = 0x400,
    kTransformChildren = 0x800,
    kUseAlpha = 0x2000,
    kRoundPos = 0x8000,
    kDefaultRenderFlags = kAlphaChildren | kTransformChildren | kUseAlpha,
};

enum DrawMode { kDrawImage = 0, kDrawColor = 1, kDrawLines = 2 };
enum BlendMode {
    kBlendNormal = 0,
    kBlendAdditive = 1,
    kBlendMultiply = 2,
    kBlendCopy = 3,
    kBlendCopyColor = 4,
    kBlendBuffer = 5
};
enum FlipBit : uint32_t { kFlipHorizontal = 1, kFlipVertical = 2 };

// The drawing attributes a context reads from the thing it draws: colour, tile rectangle,
// flips, blend mode, frame, render flags and draw mode. The node attributes with their own
// transform, anchor and pivot build on these; here the frame placement is the frame's offset.
class DrawAttributes {
public:
    virtual ~DrawAttributes();

    virtual void copyFrom(const DrawAttributes& other);
    virtual void reset();
    // Appends the node's own transform and the frame placement to m; true when m changed.
    virtual bool applyFrameTransform(Matrix3x3& m);
    virtual float getX() const { return 0.0f; }
    virtual float getY() const { return 0.0f; }

    void setImageFrame(const std::shared_ptr<ImageFrame>& frame) { m_ImageFrame = frame; }
    void setBlendMode(int mode) { m_BlendMode = mode; }
    void setDrawMode(int mode) { m_DrawMode = mode; }
    void setColor(const Color& color) { m_Color = color; }
    void setAlpha(float alpha)
    {
        m_Color.a = alpha;
        m_Color.updatePacked();
    }
    void setTileRect(float x, float y, float w, float h) { m_TileRect = RectangleF(x, y, w, h); }
    void setFlip(uint32_t flip) { m_Flip = flip; }
    void setRenderFlag(uint32_t flag, bool on)
    {
        m_RenderFlags = on ? (m_RenderFlags | flag) : (m_RenderFlags & ~flag);
    }

    Color m_Color;
    RectangleF m_TileRect{0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_Flip = 0;
    int m_BlendMode = kBlendNormal;
    std::shared_ptr<ImageFrame> m_ImageFrame;
    uint32_t m_RenderFlags = kDefaultRenderFlags;
    int m_DrawMode = kDrawImage;
};

} // namespace VQ2
