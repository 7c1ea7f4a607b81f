#pragma once

#include "core/Interface.h"
#include "geometry/Color.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Point_t.h"
#include "geometry/Rectangle_t.h"
#include "render/AnchorPoint.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace VQ2 {

class ImageFrame;
class Quad;
class LuaVar;
class PropertyNode;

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

// Within this a position, skew, scale or frame offset counts as none.
constexpr float kTransformTolerance = 0.001f;

// The value travels unchanged to the renderer; 6 and 7 have no name and are set from code only.
enum BlendMode {
    kBlendNormal = 0,
    kBlendAdditive = 1,
    kBlendMultiply = 2,
    kBlendCopy = 3,
    kBlendCopyColor = 4,
    kBlendBuffer = 5
};
enum DrawMode { kDrawImage = 0, kDrawColor = 1, kDrawLines = 2 };
enum FlipBit : uint32_t { kFlipHorizontal = 1, kFlipVertical = 2 };

// The drawing attributes of anything drawn as an image: skew, scale, rotation, anchor and pivot
// with the cached local transform and its inverse, colour, tile rectangle, flips, blend mode,
// frame, render flags and draw mode. Sprites and the drawing context build on it; the position
// comes from the derived class through getX and getY.
//
// The transform is cached: setters mark it dirty only when a value really changes, and it is
// rebuilt on the next read, so animated attributes cost nothing while they stand still.
class GraphicsSettings : public virtual Interface {
public:
    // Names in Lua tables and property files, ended by a null entry.
    static const char* const kBlendNames[7];
    static const char* const kDrawNames[4];
    static const char* const kFlipNames[5];

    GraphicsSettings();
    GraphicsSettings(const GraphicsSettings& other);
    GraphicsSettings& operator=(const GraphicsSettings&) = delete;
    ~GraphicsSettings() override;

    virtual void copyFrom(const GraphicsSettings& other);
    virtual void reset();
    // Reads the attributes a Lua table gives; absent keys and keys of another type change nothing.
    virtual void set(const LuaVar& table);
    // Writes the attributes that differ from their defaults (and "linkPivot" while linked).
    virtual void writeProperties(LuaVar& table);

    virtual void setColorRGB(const Color& color);
    virtual void setColor32(uint32_t argb);
    virtual void setColor(const Color& color);
    virtual void setAlpha(float alpha);
    virtual void setTileRect(float x, float y, float width, float height);
    virtual void setFlipHorizontal(bool on);
    virtual void setFlipVertical(bool on);
    virtual void setBlendMode(int mode);
    virtual std::shared_ptr<ImageFrame>& getImageFrameRef() { return m_ImageFrame; }
    virtual int getFrameWidth() const;
    virtual int getFrameHeight() const;

    // Rebuilds the matrices when dirty.
    virtual void updateTransform();
    // Whether the transform differs from the identity (by more than 0.001 in any attribute).
    virtual bool hasTransform()
    {
        if (m_TransformDirty)
            updateTransform();
        return m_HasTransform;
    }
    // Appends the node's transform and the frame placement (frame offset minus anchor) to m;
    // true when m changed.
    virtual bool applyFrameTransform(Matrix3x3& m);
    virtual float getX() const { return 0.0f; }
    virtual float getY() const { return 0.0f; }
    // The origin the transform is built from: the position, which a label moves by its text
    // offset.
    virtual float getTransformX() const { return getX(); }
    virtual float getTransformY() const { return getY(); }

    virtual void setSkewX(float kx);
    virtual void setSkewY(float ky);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    virtual void setScaleUniform(float s);
    virtual void setRotation(float radians);

    // Anchor setters copy to the pivot while the pivot is linked; pivot setters unlink it.
    virtual void setAnchorKind(int type);
    virtual void setAnchorPoint(const AnchorPoint& point);
    virtual void setAnchorXY(float x, float y);
    virtual void setPivotKind(int type);
    virtual void setPivotPoint(const AnchorPoint& point);
    virtual void setPivotXY(float x, float y);
    virtual bool getLinkPivot() const { return m_LinkPivot; }
    virtual void setLinkPivot(bool linked) { m_LinkPivot = linked; }

    // The property-file keys of the attributes ("alpha", "color", "rotation" in radians, "skewx",
    // "skewy", "roundpos", "usealphachannel", "scale" or "scalex"/"scaley", "flip", "blendmode",
    // "anchorpoint" or "anchorpointx"/"anchorpointy", "pivotpoint" likewise). Flips are only
    // ever switched on here.
    void readSettingsProperties(const PropertyNode& node);
    // Writes the same keys for the attributes that differ from their defaults.
    void writeSettingsProperties(PropertyNode& node) const;

    float getScaleX() const { return m_ScaleX; }
    float getScaleY() const { return m_ScaleY; }
    float getSkewX() const { return m_SkewX; }
    float getSkewY() const { return m_SkewY; }
    float getRotation() const { return m_Rotation; }
    float getAlpha() const { return m_Color.a; }
    const Color& getColor() const { return m_Color; }
    const RectangleF& getTileRect() const { return m_TileRect; }
    uint32_t getFlip() const { return m_Flip; }
    bool isFlipHorizontal() const { return (m_Flip & kFlipHorizontal) != 0; }
    bool isFlipVertical() const { return (m_Flip & kFlipVertical) != 0; }
    int getBlendMode() const { return m_BlendMode; }
    int getDrawMode() const { return m_DrawMode; }
    void setDrawMode(int mode) { m_DrawMode = static_cast<int8_t>(mode); }
    uint32_t getRenderFlags() const { return m_RenderFlags; }
    bool hasRenderFlag(uint32_t flag) const { return (m_RenderFlags & flag) != 0; }
    void setRenderFlag(uint32_t flag, bool on)
    {
        m_RenderFlags = on ? (m_RenderFlags | flag) : (m_RenderFlags & ~flag);
    }
    const AnchorPoint& getAnchor() const { return m_Anchor; }
    const AnchorPoint& getPivot() const { return m_Pivot; }
    const std::shared_ptr<ImageFrame>& getImageFrame() const { return m_ImageFrame; }
    // Marks the transform dirty when the new frame's offset differs from the old one's.
    void setImageFrame(const std::shared_ptr<ImageFrame>& frame);

    // The cached matrices, rebuilt first when dirty.
    const Matrix3x3& getTransformMatrix()
    {
        updateTransform();
        return m_Transform;
    }
    const Matrix3x3& getInverseTransformMatrix();
    bool isTransformDirty() const { return m_TransformDirty; }
    // Whether the transform is a translation alone: no rotation, skew or scale.
    bool isPlacedOnly() const
    {
        return m_Rotation == 0.0f && m_SkewX == 0.0f && m_SkewY == 0.0f && m_ScaleX == 1.0f && m_ScaleY == 1.0f;
    }
    // Derived classes call this when the position that getX and getY report changes.
    void markTransformDirty() { m_TransformDirty = true; }

protected:
    // Takes the other's transform when it is built already: only for settings just copied from it
    // with the same position, whose transform it then is.
    void takeBuiltTransform(const GraphicsSettings& other);
    // Copies every attribute of settings whose transform is built, and that transform with them,
    // for a drawing placed at (x, y): the transform holds when it was built there, else it is
    // built again from (x, y). Neither may be these settings.
    void copyBuiltFrom(const GraphicsSettings& other, float x, float y);
    // Copies every attribute but the picture's frame and the transform.
    void copyAttributesFrom(const GraphicsSettings& other)
    {
        m_Color = other.m_Color;
        m_TileRect = other.m_TileRect;
        m_Flip = other.m_Flip;
        m_BlendMode = other.m_BlendMode;
        m_SkewX = other.m_SkewX;
        m_SkewY = other.m_SkewY;
        m_ScaleX = other.m_ScaleX;
        m_ScaleY = other.m_ScaleY;
        m_Rotation = other.m_Rotation;
        m_Anchor = other.m_Anchor;
        m_Pivot = other.m_Pivot;
        m_LinkPivot = other.m_LinkPivot;
        m_RenderFlags = other.m_RenderFlags;
        m_DrawMode = other.m_DrawMode;
    }
    // Copies every attribute of settings whose transform is not built (it is left so) and builds
    // these settings' own for a drawing placed at (x, y), as a later read would. Not these
    // settings.
    void copyUnbuiltFrom(const GraphicsSettings& other, float x, float y)
    {
        copyAttributesFrom(other);
        if (m_ImageFrame != other.m_ImageFrame)
            m_ImageFrame = other.m_ImageFrame;
        if (isPlacedOnly())
            buildPlacementAt(x, y);
        else
            buildTransformAt(x, y);
    }
    // Builds the transform (and clears the dirty mark) for the origin (x, y), as updateTransform
    // does for the origin getTransformX and getTransformY give.
    void buildTransformAt(float x, float y);
    // The same for settings that are only placed (isPlacedOnly): the position alone is tested
    // against the tolerance, and the matrix is a translation, written in place.
    void buildPlacementAt(float x, float y)
    {
        m_HasTransform = std::fabs(x) > kTransformTolerance || std::fabs(y) > kTransformTolerance;
        m_Transform.setTranslation(m_HasTransform ? x : 0.0f, m_HasTransform ? y : 0.0f);
        m_TranslationOnly = true;
        m_BuiltAt = PointF(x, y);
        m_TransformDirty = false;
        m_InverseDirty = true;
    }
    // applyFrameTransform's work once whether there is a transform is known.
    bool applyFrameTransformWith(Matrix3x3& m, bool hasTransform) const;
    // The offset the anchor and the frame add to the node's place; false when it counts as none.
    bool placeOffset(PointF& o) const;

    // First what a move and a draw touch, so that they share few lines of memory: the flags (right
    // after a derived node's position), then what the draw reads, then the rest. A node's flags,
    // attributes, position and quad then lie in three lines.
    bool m_HasTransform = false;
    bool m_TransformDirty = true;
    // The inverse is built when first asked for after the transform was, from the same position.
    bool m_InverseDirty = true;
    bool m_LinkPivot = true;
    // Flip bits, blend mode and draw mode are small: the flips are kFlipHorizontal and
    // kFlipVertical, the modes the kinds the renderers know (0 to 7). Scripts and property files
    // reach them only by name, so they never hold another value; the setters take an int as
    // before and getters give back the value set.
    uint8_t m_Flip = 0;
    int8_t m_BlendMode = kBlendNormal;
    int8_t m_DrawMode = kDrawImage;
    // The transform is a translation as Matrix3x3::setTranslation writes it (the identity too):
    // a copy takes its two elements and a draw moves the quad without the matrix's other ones.
    bool m_TranslationOnly = true;
    Color m_Color;
    uint32_t m_RenderFlags = kDefaultRenderFlags;
    std::shared_ptr<ImageFrame> m_ImageFrame;
    // The attributes that a draw copies come before the built transform: a node moved since its
    // transform was last built is drawn without reading the matrix, and then its draw reads the
    // flags, attributes and position in three lines of memory instead of four.
    float m_SkewX = 0.0f;
    float m_SkewY = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Rotation = 0.0f;
    AnchorPoint m_Anchor;
    AnchorPoint m_Pivot;
    RectangleF m_TileRect{0.0f, 0.0f, 1.0f, 1.0f};
    PointF m_BuiltAt;
    // The quad a draw with these settings places: a sprite's own, set when it is made (it never
    // changes, and a copy of the settings does not take it); the drawing context's, the one its
    // next draw uses. Kept here, beside what the draw reads of the settings, so that a sprite's
    // draw finds it without reading another line of the sprite.
    Quad* m_DrawnQuad = nullptr;
    Matrix3x3 m_Transform;
    Matrix3x3 m_InverseTransform;
};

} // namespace VQ2
