/*
 * Copies, resets and places the plain drawing attributes; the frame's offset is the only placement
 * applied here.
 */
#include "render/DrawAttributes.h"

#include "render/ImageFrame.h"
#include "scene/Matrix3x3.h"

#include <cmath>

namespace VQ2 {

DrawAttributes::~DrawAttributes() = default;

void DrawAttributes::copyFrom(const DrawAttributes& other)
{
    m_Color = other.m_Color;
    m_TileRect = other.m_TileRect;
    m_Flip = other.m_Flip;
    m_BlendMode = other.m_BlendMode;
    m_ImageFrame = other.m_ImageFrame;
    m_RenderFlags = other.m_RenderFlags;
    m_DrawMode = other.m_DrawMode;
}

void DrawAttributes::reset()
{
    m_Color = Color();
    m_TileRect = RectangleF(0.0f, 0.0f, 1.0f, 1.0f);
    m_Flip = 0;
    m_BlendMode = kBlendNormal;
    m_ImageFrame.reset();
    m_RenderFlags = kDefaultRenderFlags;
    m_DrawMode = kDrawImage;
}

bool DrawAttributes::applyFrameTransform(Matrix3x3& m)
{
    if (!m_ImageFrame)
        return false;
    const float ox = m_ImageFrame->offsetX, oy = m_ImageFrame->offsetY;
    // Offsets of at most 0.001 on both axes count as none and leave m untouched.
    if (std::fabs(ox) <= 0.001f && std::fabs(oy) <= 0.001f)
        return false;
    // The offset passes through m's linear part first, so under a scale of 2 an ox of 3 adds 6 to
    // m02.
    m.m02 += m.m00 * ox + m.m01 * oy;
    m.m12 += m.m10 * ox + m.m11 * oy;
    return true;
}

} // namespace VQ2
