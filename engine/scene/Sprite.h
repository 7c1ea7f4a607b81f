#pragma once

#include "geometry/Quad.h"
#include "render/GraphicsSettings.h"
#include "scene/GameNode.h"
#include "script/Factory.h"

#include <memory>
#include <string>

namespace VQ2 {

class Image;
class ImageFrame;
class Mask;
class Modifier;
class UTF8String;

// A node that shows one frame of an image. Its quad is its drawn and clickable area in frame
// coordinates; with auto size the quad follows the frame whenever the image or frame changes.
// Labels, buttons, dialogs and effects build on it.
class Sprite : public GameNode, public GraphicsSettings {
public:
    Sprite(float x = 0.0f, float y = 0.0f, std::shared_ptr<Image> image = std::shared_ptr<Image>());
    Sprite(float x, float y, float width, float height);
    // Shares image, tooltip and clip shape; the quad is its own; no command, no frame animation.
    Sprite(const Sprite& other);
    ~Sprite() override;

    // Property files give the rotation in radians; Lua tables give it in degrees.
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void reset() override;
    void writeProperties(LuaVar& table) override;

    const std::shared_ptr<Fans_t>& getClipShape() const override { return m_ClipShape; }
    void draw(Graphics& graphics) override;
    void prefetchForDraw() const override;
    GraphicsSettings* getGraphicsSettings() override { return this; }

    // One position serves both bases, so the transform follows the node.
    float getX() const final { return m_X; }
    float getY() const final { return m_Y; }
    void setX(float x) override;
    void setY(float y) override;
    // Both at once: one call and one dirty mark for a move.
    void setLocation(float x, float y) override;

    PointF globalToLocal(float x, float y) override;
    PointF localToGlobal(float x, float y) override;
    bool getTransform(Matrix3x3& out) override;
    bool getInverseTransform(Matrix3x3& out) override;
    BoxF getBounds(const Matrix3x3& m) override;
    bool isInside(float x, float y) override;
    bool hasTooltip() const override { return static_cast<bool>(m_Tooltip); }
    // A sprite itself keeps the empty tick.
    bool hasNativeTick() const override;

    virtual float getLeft() const { return getX() - m_Anchor.x; }
    virtual float getTop() const { return getY() - m_Anchor.y; }
    virtual void setWidth(float w);
    virtual void setHeight(float h);
    virtual void setSize(float w, float h);
    virtual void relocateAnchorKind(int type);
    virtual void relocateAnchorPoint(const AnchorPoint& point);
    virtual void relocateAnchorKindWithChildren(int type);
    virtual void relocatePivotKind(int type);
    virtual void relocatePivotPoint(const AnchorPoint& point);
    virtual void setTooltip(const std::string& text);
    // The tooltip of the text that key names in the application's text table (an unknown key
    // gives the empty text, so no tooltip); without a text table nothing changes.
    void setTooltipByKey(const std::string& key);
    virtual void setFrame(int index);
    virtual std::shared_ptr<Image>& getImageRef() { return m_Image; }
    virtual void assignImage(const std::shared_ptr<Image>& image);
    virtual void assignImageFrame(const std::shared_ptr<ImageFrame>& frame);

    // GraphicsSettings: named points resolve against the quad.
    void setAnchorKind(int type) override;
    void setAnchorPoint(const AnchorPoint& point) override;
    void setPivotKind(int type) override;
    void setPivotPoint(const AnchorPoint& point) override;

    std::string describe() const override;
    // The node's keys first, then the drawing attributes' (alpha, color, rotation, dRotation,
    // scale, rScale, skew, frame, frame runs led by startFrame, blink).
    using GameNode::buildAnimation;
    void buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent, const AnimationDescription& description,
                        int duration) override;

    float getWidth();
    float getHeight();
    void setQuadRect(float x, float y, float w, float h);
    void sizeToFrame();
    const std::shared_ptr<Quad>& getQuad() const { return m_Quad; }
    int getFrame() const { return m_FrameIndex; }
    int getFrameCount() const;
    void showFirstFrame() { setFrame(0); }
    void showLastFrame();
    std::string getTooltip() const;
    const std::string& getCommand() const { return m_Command; }
    void setCommand(const std::string& command) { m_Command = command; }
    bool getAutoSize() const { return m_AutoSize; }
    void setAutoSize(bool on) { m_AutoSize = on; }
    void setClipRect(float x, float y, float w, float h);
    const std::shared_ptr<Modifier>& getFrameAnimation() const { return m_FrameAnimation; }

    // Frame animation of all frames, endless: frameTime ms per frame, direction 0 forward and
    // 1 backward (any other value keeps the animation's forward default). Replaces (and removes)
    // the previous one; hung under the application's animation tree when there is one.
    void startFrameAnimation(int frameTime, int direction);

    // Optional pixel test on top of the shape: with a hit mask, a point inside the quad counts
    // only where the mask is solid (mask pixel = frame pixel from the mask's origin).
    void setHitMask(const std::shared_ptr<Mask>& mask) { m_HitMask = mask; }
    const std::shared_ptr<Mask>& getHitMask() const { return m_HitMask; }

    static LuaVar registerLuaClass(LuaState* state);
    static void registerLuaMethods(LuaVar classTable);

    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };

protected:
    void resolvePointsAgainst(float w, float h);

    // Made with the sprite and never replaced: the settings' m_DrawnQuad points at it.
    const std::shared_ptr<Quad> m_Quad;
    std::shared_ptr<Fans_t> m_ClipShape;
    int m_FrameIndex = 0;
    std::shared_ptr<Image> m_Image;
    std::shared_ptr<UTF8String> m_Tooltip;
    std::string m_Command;
    bool m_AutoSize = true;
    std::shared_ptr<Modifier> m_FrameAnimation;
    std::shared_ptr<Mask> m_HitMask;
};

} // namespace VQ2
