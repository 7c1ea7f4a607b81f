/*
 * Holds the attributes a thing is drawn with and turns its position, scale, skew, rotation, anchor
 * and pivot into one matrix. Setters that bear on the matrix only mark it dirty; updateTransform
 * builds it on demand, and every build marks the inverse stale in turn, to be made when asked for.
 * The anchor and the frame's offset are not placed by the matrix: applyFrameTransformWith adds
 * them behind it as a last shift. Copies either compare attributes to see whether a rebuild is
 * due, or take a matrix already built.
 */
#include "render/GraphicsSettings.h"

#include "render/ImageFrame.h"

#include <cmath>

namespace VQ2 {

namespace {

constexpr float kFullTurn = 6.2831855f;

// The remainder of a division whose sign follows the divisor, so a full turn counts as none.
float turnMod(float value, float divisor)
{
    // fmod keeps the sign of the value, so a remainder of the wrong sign is moved by one divisor:
    // -1 by a full turn gives -1, then about 5.283.
    float r = std::fmod(value, divisor);
    if (r != 0.0f && ((r < 0.0f) != (divisor < 0.0f)))
        r += divisor;
    return r;
}

PointF frameOffset(const std::shared_ptr<ImageFrame>& frame)
{
    // No frame counts as an offset of zero, so going from none to a frame without an offset leaves
    // the transform valid.
    return frame ? PointF(frame->offsetX, frame->offsetY) : PointF();
}

} // namespace

// The bound counts the closing null: seven entries for six names.
const char* const GraphicsSettings::kBlendNames[7] = {"blend",      "additive", "multiply", "copy",
                                                      "copy_color", "buffer",   nullptr};
const char* const GraphicsSettings::kDrawNames[4] = {"image", "color", "lines", nullptr};
const char* const GraphicsSettings::kFlipNames[5] = {"none", "horizontal", "vertical", "both", nullptr};

GraphicsSettings::GraphicsSettings()
{
    m_Anchor.resolve(0.0f, 0.0f);
    m_Pivot.resolve(0.0f, 0.0f);
}

GraphicsSettings::GraphicsSettings(const GraphicsSettings& other) : Interface(other)
{
    // During construction the virtual call reaches this class's copyFrom, not an override, so a
    // derived class has to copy its own fields itself.
    copyFrom(other);
}

GraphicsSettings::~GraphicsSettings() = default;

void GraphicsSettings::copyFrom(const GraphicsSettings& other)
{
    if (&other == this) {
        m_TransformDirty = true;
        return;
    }
    // The transform is combined again only when something it is made of changes (the frame's
    // offset is watched by setImageFrame, the position by the derived class).
    if (m_SkewX != other.m_SkewX || m_SkewY != other.m_SkewY || m_ScaleX != other.m_ScaleX ||
        m_ScaleY != other.m_ScaleY || m_Rotation != other.m_Rotation || m_Anchor.x != other.m_Anchor.x ||
        m_Anchor.y != other.m_Anchor.y || m_Pivot.x != other.m_Pivot.x || m_Pivot.y != other.m_Pivot.y)
        m_TransformDirty = true;
    // The comparison above must run before the attributes are copied; afterwards both sides would
    // be equal and a change would go unmarked.
    setImageFrame(other.m_ImageFrame);
    copyAttributesFrom(other);
}

void GraphicsSettings::reset()
{
    m_Color = Color();
    m_TileRect = RectangleF(0.0f, 0.0f, 1.0f, 1.0f);
    m_Flip = 0;
    m_BlendMode = kBlendNormal;
    // The frame is dropped without setImageFrame's offset check, since the transform is marked
    // dirty below in any case.
    m_ImageFrame.reset();
    m_SkewX = m_SkewY = 0.0f;
    m_Rotation = 0.0f;
    m_ScaleX = m_ScaleY = 1.0f;
    m_Anchor.type = AnchorPoint::kTopLeft;
    m_Anchor.resolve(0.0f, 0.0f);
    m_Pivot.type = AnchorPoint::kTopLeft;
    m_Pivot.resolve(0.0f, 0.0f);
    m_LinkPivot = true;
    m_RenderFlags = kDefaultRenderFlags;
    m_DrawMode = kDrawImage;
    m_TransformDirty = true;
}

void GraphicsSettings::setColorRGB(const Color& color)
{
    m_Color.r = color.r;
    m_Color.g = color.g;
    m_Color.b = color.b;
    // The packed form is derived from the channels and has to be renewed after they are written
    // one by one.
    m_Color.updatePacked();
}

void GraphicsSettings::setColor32(uint32_t argb)
{
    m_Color.setARGB(argb);
}

void GraphicsSettings::setColor(const Color& color)
{
    m_Color = color;
}

void GraphicsSettings::setAlpha(float alpha)
{
    m_Color.a = alpha;
    m_Color.updatePacked();
}

void GraphicsSettings::setTileRect(float x, float y, float width, float height)
{
    m_TileRect = RectangleF(x, y, width, height);
}

void GraphicsSettings::setFlipHorizontal(bool on)
{
    m_Flip = static_cast<uint8_t>(on ? (m_Flip | kFlipHorizontal) : (m_Flip & ~uint32_t(kFlipHorizontal)));
}

void GraphicsSettings::setFlipVertical(bool on)
{
    m_Flip = static_cast<uint8_t>(on ? (m_Flip | kFlipVertical) : (m_Flip & ~uint32_t(kFlipVertical)));
}

void GraphicsSettings::setBlendMode(int mode)
{
    m_BlendMode = static_cast<int8_t>(mode);
}

int GraphicsSettings::getFrameWidth() const
{
    return m_ImageFrame ? m_ImageFrame->getWidth() : 0;
}

int GraphicsSettings::getFrameHeight() const
{
    return m_ImageFrame ? m_ImageFrame->getHeight() : 0;
}

void GraphicsSettings::setImageFrame(const std::shared_ptr<ImageFrame>& frame)
{
    if (frame == m_ImageFrame)
        return;
    // Only a different offset matters here, so stepping through frames that share one offset costs
    // no rebuild.
    if (frameOffset(frame) != frameOffset(m_ImageFrame))
        m_TransformDirty = true;
    m_ImageFrame = frame;
}

void GraphicsSettings::updateTransform()
{
    if (!m_TransformDirty)
        return;
    buildTransformAt(getTransformX(), getTransformY());
}

void GraphicsSettings::buildTransformAt(float x, float y)
{
    // Most nodes are only placed.
    if (isPlacedOnly()) {
        buildPlacementAt(x, y);
        return;
    }
    // Values within the tolerance of neutral count as no transform, which lets
    // applyFrameTransformWith skip the multiplication. Rotation is reduced first, so exactly
    // kFullTurn leaves 0 and counts as none; the test against zero spares the usual unrotated case
    // the fmod.
    m_HasTransform = std::fabs(x) > kTransformTolerance || std::fabs(y) > kTransformTolerance ||
                     std::fabs(m_SkewX) > kTransformTolerance || std::fabs(m_SkewY) > kTransformTolerance ||
                     std::fabs(m_ScaleX - 1.0f) > kTransformTolerance ||
                     std::fabs(m_ScaleY - 1.0f) > kTransformTolerance ||
                     (m_Rotation != 0.0f && std::fabs(turnMod(m_Rotation, kFullTurn)) > kTransformTolerance);
    if (!m_HasTransform) {
        m_Transform.identity();
        m_TranslationOnly = true;
    } else {
        // The pivot is given relative to the anchor because placeOffset takes the anchor off
        // separately. A pivot equal to the anchor gives (0, 0); anchor (4, 4) with pivot (20, 12)
        // gives (16, 8).
        const PointF d(m_Pivot.x - m_Anchor.x, m_Pivot.y - m_Anchor.y);
        m_Transform.setTransform(d, x, y, m_Rotation, m_ScaleX, m_ScaleY, m_SkewX, m_SkewY);
        m_TranslationOnly = false;
    }
    // The exact position is kept even when it was small enough to be dropped, as copyBuiltFrom
    // compares against it.
    m_BuiltAt = PointF(x, y);
    m_TransformDirty = false;
    m_InverseDirty = true;
}

const Matrix3x3& GraphicsSettings::getInverseTransformMatrix()
{
    // This comes first because a rebuild sets m_InverseDirty. The inverse is then made from the
    // same attributes and the position of that build, not by inverting the matrix, and it leaves
    // out the shift of placeOffset.
    updateTransform();
    if (m_InverseDirty) {
        if (!m_HasTransform) {
            m_InverseTransform.identity();
        } else {
            const PointF d(m_Pivot.x - m_Anchor.x, m_Pivot.y - m_Anchor.y);
            m_InverseTransform.setInverseTransform(d, m_BuiltAt.x, m_BuiltAt.y, m_Rotation, m_ScaleX, m_ScaleY, m_SkewX,
                                                   m_SkewY);
        }
        m_InverseDirty = false;
    }
    return m_InverseTransform;
}

void GraphicsSettings::takeBuiltTransform(const GraphicsSettings& other)
{
    // A stale matrix is not worth taking: this object keeps its own matrix and dirty flag.
    // Otherwise the attributes must already match the other's, because a later inverse is built
    // from the ones held here.
    if (other.m_TransformDirty)
        return;
    m_Transform = other.m_Transform;
    m_TranslationOnly = other.m_TranslationOnly;
    m_HasTransform = other.m_HasTransform;
    m_BuiltAt = other.m_BuiltAt;
    m_TransformDirty = false;
    m_InverseDirty = true;
}

void GraphicsSettings::copyBuiltFrom(const GraphicsSettings& other, float x, float y)
{
    // The other's dirty flag is not looked at, so its matrix must be up to date before this call.
    copyAttributesFrom(other);
    // The frame's offset would only mark the transform dirty, which is decided below.
    if (m_ImageFrame != other.m_ImageFrame)
        m_ImageFrame = other.m_ImageFrame;
    // A node that is only placed had its transform written one element at a time, often just
    // now: the translation is taken the same way, since a copy of the matrix in wide reads would
    // wait for those writes to reach memory.
    const Matrix3x3& t = other.m_Transform;
    if (other.m_TranslationOnly)
        m_Transform.setTranslation(t.m02, t.m12);
    else
        m_Transform = t;
    m_TranslationOnly = other.m_TranslationOnly;
    m_HasTransform = other.m_HasTransform;
    m_BuiltAt = other.m_BuiltAt;
    // The matrix holds only for the place it was built at: built at (10, 20) and wanted there, it
    // is clean; wanted at (12, 20), it is built again on the next update.
    m_TransformDirty = x != m_BuiltAt.x || y != m_BuiltAt.y;
    m_InverseDirty = true;
}

bool GraphicsSettings::applyFrameTransform(Matrix3x3& m)
{
    return applyFrameTransformWith(m, hasTransform());
}

bool GraphicsSettings::placeOffset(PointF& o) const
{
    const PointF frame = frameOffset(m_ImageFrame);
    // Anchor (8, 8) with frame offset (2, 3) gives (-6, -5). The result is written even when the
    // answer is false.
    o = PointF(-m_Anchor.x + frame.x, -m_Anchor.y + frame.y);
    return std::fabs(o.x) > kTransformTolerance || std::fabs(o.y) > kTransformTolerance;
}

bool GraphicsSettings::applyFrameTransformWith(Matrix3x3& m, bool hasTransform) const
{
    bool changed = false;
    // m_Transform is used as it stands, so a caller passing true must have had it built.
    if (hasTransform) {
        if (m.isIdentity())
            m = m_Transform;
        else
            m.multiply(m_Transform);
        changed = true;
    }
    PointF o;
    if (placeOffset(o)) {
        // The shift is multiplied in from the right, which changes only the translation. With a
        // scale of 2, a translation of (100, 50) and a shift of (-6, -5), it becomes (88, 40).
        m.m02 += m.m00 * o.x + m.m01 * o.y;
        m.m12 += m.m10 * o.x + m.m11 * o.y;
        return true;
    }
    return changed;
}

void GraphicsSettings::setSkewX(float kx)
{
    if (kx != m_SkewX) {
        m_SkewX = kx;
        m_TransformDirty = true;
    }
}

void GraphicsSettings::setSkewY(float ky)
{
    if (ky != m_SkewY) {
        m_SkewY = ky;
        m_TransformDirty = true;
    }
}

void GraphicsSettings::setScaleX(float sx)
{
    if (sx != m_ScaleX) {
        m_ScaleX = sx;
        m_TransformDirty = true;
    }
}

void GraphicsSettings::setScaleY(float sy)
{
    if (sy != m_ScaleY) {
        m_ScaleY = sy;
        m_TransformDirty = true;
    }
}

void GraphicsSettings::setScaleUniform(float s)
{
    setScaleX(s);
    setScaleY(s);
}

void GraphicsSettings::setRotation(float radians)
{
    if (radians != m_Rotation) {
        m_Rotation = radians;
        m_TransformDirty = true;
    }
}

void GraphicsSettings::setAnchorKind(int type)
{
    // There is no early return for an unchanged kind, since the same kind can resolve to other
    // coordinates once the frame's size differs. Without a frame the size is 0 by 0, and
    // setImageFrame does not resolve the point again.
    m_TransformDirty = true;
    const float w = static_cast<float>(getFrameWidth()), h = static_cast<float>(getFrameHeight());
    m_Anchor.type = type;
    m_Anchor.resolve(w, h);
    if (m_LinkPivot) {
        m_Pivot.type = type;
        m_Pivot.resolve(w, h);
    }
}

void GraphicsSettings::setAnchorXY(float x, float y)
{
    if (m_Anchor.type == AnchorPoint::kExplicit && m_Anchor.x == x && m_Anchor.y == y)
        return;
    m_TransformDirty = true;
    m_Anchor.type = AnchorPoint::kExplicit;
    m_Anchor.x = x;
    m_Anchor.y = y;
    if (m_LinkPivot) {
        m_Pivot.type = AnchorPoint::kExplicit;
        m_Pivot.x = x;
        m_Pivot.y = y;
    }
}

namespace {

// A named point is the same by kind alone; an explicit one by its coordinates too.
bool sameAnchor(const AnchorPoint& a, const AnchorPoint& b)
{
    if (a.type != b.type)
        return false;
    return a.type != AnchorPoint::kExplicit || (a.x == b.x && a.y == b.y);
}

} // namespace

void GraphicsSettings::setAnchorPoint(const AnchorPoint& point)
{
    if (sameAnchor(m_Anchor, point))
        return;
    m_TransformDirty = true;
    // The coordinates are taken as the point brings them, not resolved against this object's
    // frame.
    m_Anchor = point;
    if (m_LinkPivot)
        m_Pivot = point;
}

void GraphicsSettings::setPivotKind(int type)
{
    m_TransformDirty = true;
    m_Pivot.type = type;
    m_Pivot.resolve(static_cast<float>(getFrameWidth()), static_cast<float>(getFrameHeight()));
    // Setting a pivot cuts it loose from the anchor, so later anchor changes leave it alone until
    // reset links them again.
    m_LinkPivot = false;
}

void GraphicsSettings::setPivotXY(float x, float y)
{
    // A linked pivot goes on even when the coordinates match, because the link must still be cut:
    // linked at (5, 5) and set to (5, 5), it stays there when the anchor moves to (9, 9).
    if (!m_LinkPivot && m_Pivot.type == AnchorPoint::kExplicit && m_Pivot.x == x && m_Pivot.y == y)
        return;
    m_TransformDirty = true;
    m_LinkPivot = false;
    m_Pivot.type = AnchorPoint::kExplicit;
    m_Pivot.x = x;
    m_Pivot.y = y;
}

void GraphicsSettings::setPivotPoint(const AnchorPoint& point)
{
    if (!m_LinkPivot && sameAnchor(m_Pivot, point))
        return;
    m_TransformDirty = true;
    m_LinkPivot = false;
    m_Pivot = point;
}

} // namespace VQ2
