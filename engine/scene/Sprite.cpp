/*
 * Keeps a textured quad in the scene tree together with its image frame, anchor, pivot, clip
 * shape, hit mask and frame animation. A size change goes to the quad, then resolves anchor and
 * pivot to pixels again and marks the transform dirty; updateTransform builds it anew when it is
 * next needed. A new image shows its first frame, and while m_AutoSize holds, each change of frame
 * resizes the quad. The constructors create the quad and the methods here change it in place,
 * because m_DrawnQuad keeps a bare pointer to it. Property nodes and Lua tables feed these same
 * setters, in an order where later keys can override earlier ones.
 */
#include "scene/Sprite.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/PropertyTree.h"
#include "core/UTF8String.h"
#include "render/Fans_t.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/BasicProperties.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/ModifierFrame.h"
#include "script/LuaWrapper.h"

#include <cmath>
#include <typeinfo>

namespace VQ2 {

namespace {

// A size counts as nothing only when neither side exceeds this; see setSize.
constexpr float kMinSize = 0.001f;
// The index of a name is handed to startFrameAnimation as the direction, so the order here has to
// agree with ModifierFrame's constants. The null ends the list.
const char* const kFrameDirections[] = {"forward", "backward", nullptr};

// Null without an application; callers check before they look anything up.
ResourceManager* spriteResources()
{
    Application* application = getApplication();
    return application ? application->getResourceManager() : nullptr;
}

// A sprite's quad is read with the sprite at every draw: it comes from the same pool, so that the
// quads of sprites made one after another lie side by side too.
template <typename... Args> std::shared_ptr<Quad> makeQuad(const Args&... from)
{
    // With a quad as argument the new one is a copy of it, which the sprite's copy constructor
    // relies on.
    return std::allocate_shared<Quad>(BlockPoolAllocator<Quad>(), from...);
}

} // namespace

Sprite::Sprite(float x, float y, std::shared_ptr<Image> image) : m_Quad(makeQuad())
{
    m_DrawnQuad = m_Quad.get();
    m_MayHaveClipShape = false;
    setX(x);
    setY(y);
    assignImage(image);
    setLuaClass("Sprite");
}

Sprite::Sprite(float x, float y, float width, float height) : m_Quad(makeQuad())
{
    m_DrawnQuad = m_Quad.get();
    m_MayHaveClipShape = false;
    setX(x);
    setY(y);
    setSize(width, height);
    setLuaClass("Sprite");
}

// The copy gets a quad of its own, so that resizing one sprite leaves the other alone. The frame
// animation is not carried over: it drives the sprite it was made for.
Sprite::Sprite(const Sprite& other)
    : GameNode(other), GraphicsSettings(other), m_Quad(makeQuad(*other.m_Quad)), m_ClipShape(other.m_ClipShape),
      m_FrameIndex(other.m_FrameIndex), m_Image(other.m_Image), m_Tooltip(other.m_Tooltip), m_HitMask(other.m_HitMask)
{
    // Has to point at this sprite's own quad; the other sprite's may be gone by the next draw.
    m_DrawnQuad = m_Quad.get();
    m_MayHaveClipShape = m_ClipShape != nullptr;
    markTransformDirty();
    setLuaClass("Sprite");
}

Sprite::~Sprite()
{
    // Modifiers let go of the sprite before its parts go.
    cancelAnimations();
    // The animation tree was handed this modifier as well, so dropping the pointer alone would not
    // mark it as finished.
    if (m_FrameAnimation)
        m_FrameAnimation->setRemoved(true);
}

void Sprite::setX(float x)
{
    // An unchanged value leaves the built transform valid, which spares the next draw a rebuild.
    if (x != m_X) {
        m_X = x;
        markTransformDirty();
    }
}

void Sprite::setY(float y)
{
    if (y != m_Y) {
        m_Y = y;
        markTransformDirty();
    }
}

void Sprite::setLocation(float x, float y)
{
    if (x != m_X || y != m_Y) {
        m_X = x;
        m_Y = y;
        markTransformDirty();
    }
}

float Sprite::getWidth()
{
    return m_Quad->getBounds().width;
}

float Sprite::getHeight()
{
    return m_Quad->getBounds().height;
}

void Sprite::setWidth(float w)
{
    setSize(w, getHeight());
}

void Sprite::setHeight(float h)
{
    setSize(getWidth(), h);
}

void Sprite::setQuadRect(float x, float y, float w, float h)
{
    // Only the corners' places and texture coordinates: their colours stay.
    m_Quad->bounds = RectangleF(x, y, w, h);
    // Has to follow the assignment: the corners are derived from the new bounds.
    m_Quad->rebuildFromBounds();
}

// Anchor and pivot are kept in pixels, so they go stale with the size they were resolved against,
// and the transform goes stale with them.
void Sprite::resolvePointsAgainst(float w, float h)
{
    m_Anchor.resolve(w, h);
    m_Pivot.resolve(w, h);
    markTransformDirty();
}

void Sprite::setSize(float w, float h)
{
    if (w == getWidth() && h == getHeight())
        return;
    // One side is enough to keep the rectangle, because setWidth and setHeight arrive one at a
    // time. From 0x0, a width of 50 gives 50x0 and a height of 20 then 50x20; if both sides were
    // required, the width would be lost at the first step.
    if (w > kMinSize || h > kMinSize)
        setQuadRect(0.0f, 0.0f, w, h);
    else
        m_Quad->reset();
    // Reads the size back from the quad, since the reset branch does not store w and h.
    resolvePointsAgainst(getWidth(), getHeight());
}

void Sprite::sizeToFrame()
{
    const std::shared_ptr<ImageFrame>& frame = getImageFrame();
    if (!frame) {
        setSize(0.0f, 0.0f);
        return;
    }
    const float fw = static_cast<float>(frame->getWidth()), fh = static_cast<float>(frame->getHeight());
    setQuadRect(0.0f, 0.0f, fw, fh);
    // The quad covers the frame alone, but anchor and pivot see the offset on both sides: a frame
    // 40 wide with offsetX 5 resolves them against 50. This bypasses setSize, whose early return
    // would miss two frames of equal size with different offsets.
    resolvePointsAgainst(fw + 2.0f * frame->offsetX, fh + 2.0f * frame->offsetY);
}

void Sprite::setAnchorKind(int type)
{
    // The base setter stores the new kind first; resolving before it would give the old point. A
    // linked pivot is resolved along with the anchor.
    GraphicsSettings::setAnchorKind(type);
    markTransformDirty();
    m_Anchor.resolve(getWidth(), getHeight());
    if (getLinkPivot())
        m_Pivot.resolve(getWidth(), getHeight());
}

void Sprite::setAnchorPoint(const AnchorPoint& point)
{
    GraphicsSettings::setAnchorPoint(point);
    markTransformDirty();
    m_Anchor.resolve(getWidth(), getHeight());
    if (getLinkPivot())
        m_Pivot.resolve(getWidth(), getHeight());
}

void Sprite::setPivotKind(int type)
{
    GraphicsSettings::setPivotKind(type);
    m_Pivot.resolve(getWidth(), getHeight());
    markTransformDirty();
}

void Sprite::setPivotPoint(const AnchorPoint& point)
{
    GraphicsSettings::setPivotPoint(point);
    m_Pivot.resolve(getWidth(), getHeight());
    markTransformDirty();
}

// Changes the anchor while the picture stays put, by moving the position as far as the anchor
// moved. Unrotated and unscaled, 100 wide at x 10, going from anchor 0 to 50 puts x at 60, and the
// left edge stays at 60 - 50 = 10.
void Sprite::relocateAnchorKind(int type)
{
    const float ox = m_Anchor.x, oy = m_Anchor.y;
    setAnchorKind(type);
    setX(getX() + m_Anchor.x - ox);
    setY(getY() + m_Anchor.y - oy);
}

void Sprite::relocateAnchorPoint(const AnchorPoint& point)
{
    const float ox = m_Anchor.x, oy = m_Anchor.y;
    setAnchorPoint(point);
    setX(getX() + m_Anchor.x - ox);
    setY(getY() + m_Anchor.y - oy);
}

void Sprite::relocateAnchorKindWithChildren(int type)
{
    const float ox = m_Anchor.x, oy = m_Anchor.y;
    relocateAnchorKind(type);
    // Children are placed relative to this position, so they move back by what it gained. With a
    // shift of 50, a child at 20 goes to -30: 60 - 30 is the same place as 10 + 20 before.
    const float dx = m_Anchor.x - ox, dy = m_Anchor.y - oy;
    for (GameNode* c = getFirstChild(); c; c = c->getSibling()) {
        c->setX(c->getX() - dx);
        c->setY(c->getY() - dy);
    }
}

void Sprite::relocatePivotKind(int type)
{
    // The cached matrix may be stale, so it is brought up to date before its translation is noted.
    updateTransform();
    const float tx = m_Transform.m02, ty = m_Transform.m12;
    setPivotKind(type);
    updateTransform();
    // The second update above has worked in the new pivot, so the difference in translation is
    // what the change displaced. If it went from 30 to 42, x drops by 12 and the picture stays
    // where it was.
    setLocation(getX() + tx - m_Transform.m02, getY() + ty - m_Transform.m12);
}

void Sprite::relocatePivotPoint(const AnchorPoint& point)
{
    updateTransform();
    const float tx = m_Transform.m02, ty = m_Transform.m12;
    setPivotPoint(point);
    updateTransform();
    setLocation(getX() + tx - m_Transform.m02, getY() + ty - m_Transform.m12);
}

void Sprite::assignImage(const std::shared_ptr<Image>& image)
{
    if (image == m_Image)
        return;
    m_Image = image;
    assignImageFrame(image ? image->getFirstFrame() : std::shared_ptr<ImageFrame>());
    // Not redundant: assignImageFrame returns early when the new image's first frame is the one
    // already shown, and the quad may have been given another size since.
    if (m_AutoSize)
        sizeToFrame();
    // Index 0 is shown now whatever index was stored before.
    m_FrameIndex = -1;
    // Without the -1 above, a stored index of 0 would make this return at once. Without an image
    // it only records the index.
    setFrame(0);
}

void Sprite::assignImageFrame(const std::shared_ptr<ImageFrame>& frame)
{
    if (frame == getImageFrame())
        return;
    setImageFrame(frame);
    if (m_AutoSize)
        sizeToFrame();
}

void Sprite::setFrame(int index)
{
    if (index == m_FrameIndex)
        return;
    // Stored without a range check, and also while there is no image; which frame an index gives
    // is up to the image.
    m_FrameIndex = index;
    if (m_Image)
        assignImageFrame(m_Image->getFrame(index));
}

int Sprite::getFrameCount() const
{
    return m_Image ? m_Image->getFrameCount() : 1;
}

void Sprite::showLastFrame()
{
    // An image with 8 frames shows index 7; without an image the index goes back to 0.
    setFrame(m_Image ? getFrameCount() - 1 : 0);
}

void Sprite::setTooltip(const std::string& text)
{
    // Empty text drops the object altogether, and getTooltip then gives an empty string.
    if (text.empty()) {
        m_Tooltip.reset();
    } else if (m_Tooltip) {
        *m_Tooltip = UTF8String(text);
    } else {
        m_Tooltip = std::make_shared<UTF8String>(text);
    }
}

void Sprite::setTooltipByKey(const std::string& key)
{
    Application* application = getApplication();
    const BasicProperties* texts = application ? application->getBasicProperties().get() : nullptr;
    // Without the text table the present tooltip stays.
    if (texts)
        setTooltip(texts->getString(key));
}

std::string Sprite::getTooltip() const
{
    return m_Tooltip ? m_Tooltip->bytes() : std::string();
}

void Sprite::setClipRect(float x, float y, float w, float h)
{
    if (!m_ClipShape)
        m_ClipShape = std::make_shared<Fans_t>();
    m_ClipShape->setRectangle(RectangleF(x, y, w, h));
    // This flag has to be set whenever a clip shape exists; the constructors and reset keep the
    // two in step as well.
    m_MayHaveClipShape = true;
}

// A node's local origin is its anchor, a sprite's is the quad's origin. With the anchor at 50, a
// point 50 left of it is -50 for the node and 0 here. localToGlobal takes the same amount off
// again.
PointF Sprite::globalToLocal(float x, float y)
{
    PointF p = GameNode::globalToLocal(x, y);
    p.x += m_Anchor.x;
    p.y += m_Anchor.y;
    return p;
}

PointF Sprite::localToGlobal(float x, float y)
{
    return GameNode::localToGlobal(x - m_Anchor.x, y - m_Anchor.y);
}

bool Sprite::getTransform(Matrix3x3& out)
{
    updateTransform();
    // False leaves out untouched, so a caller must not read it then.
    if (!m_HasTransform)
        return false;
    out = m_Transform;
    return true;
}

bool Sprite::getInverseTransform(Matrix3x3& out)
{
    updateTransform();
    if (!m_HasTransform)
        return false;
    out = getInverseTransformMatrix();
    return true;
}

bool Sprite::isInside(float x, float y)
{
    // Written as a negated comparison so that a NaN size is rejected too.
    if (!(getWidth() > 0.0f) || !(getHeight() > 0.0f))
        return false;
    const PointF p = globalToLocal(x, y);
    // The quad is tested in local coordinates, the clips in global ones, hence both p and x, y.
    if (!m_Quad->contains(p) || !isWithinClips(x, y))
        return false;
    if (!m_HitMask)
        return true;
    // The mask lies on the frame; a point outside it is never solid.
    const float px = std::floor(p.x), py = std::floor(p.y);
    // Rounding down before the cast matters left of and above the frame: -0.5 becomes -1, where
    // the cast alone would give 0 and hit the first column.
    return m_HitMask->isSolidAt(static_cast<int>(px), static_cast<int>(py));
}

BoxF Sprite::getBounds(const Matrix3x3& m)
{
    if (!(getWidth() > 0.0f) || !(getHeight() > 0.0f))
        return BoxF::empty();
    Matrix3x3 t = m;
    applyFrameTransform(t);
    // Works on a copy, as transforming the sprite's own quad would move its corners for good. Each
    // corner is added to the box, because after a rotation any of them can be the outermost.
    Quad q = *m_Quad;
    q.transform(t);
    BoxF box = BoxF::empty();
    for (const QuadCorner& v : q.vertex)
        extendBounds(PointF(v.x, v.y), box);
    return box;
}

bool Sprite::hasNativeTick() const
{
    // True for a derived class, whether or not it overrides tick; a plain sprite has nothing of
    // its own to do there.
    return typeid(*this) != typeid(Sprite);
}

void Sprite::prefetchForDraw() const
{
    // The quad lives apart from the sprite; its corners are read last and would be waited for.
    // A draw reads it from its first corner to the bounds' dirty flag (two lines at most).
    const Quad* quad = m_DrawnQuad;
    __builtin_prefetch(&quad->vertex[0]);
    __builtin_prefetch(&quad->boundsDirty);
}

void Sprite::draw(Graphics& graphics)
{
    // A transform beyond a translation is built here, where it is built only when the sprite
    // changed, and the context copies it. A translation is built by the context itself: a sprite
    // moved every frame (by a script, say) would only build it again and again, and write it
    // into a line of its memory that the draw need not touch.
    if (m_TransformDirty && !isPlacedOnly())
        updateTransform();
    // The position travels beside the sprite, so the context can place a translation without the
    // sprite's matrix.
    graphics.setupFromSprite(*this, *m_DrawnQuad, m_X, m_Y);
    graphics.drawImage();
}

void Sprite::startFrameAnimation(int frameTime, int direction)
{
    if (m_FrameAnimation)
        m_FrameAnimation->setRemoved(true);
    auto animation = ModifierFrame::createWithFrameTime(SmartPtr<GameNode>(this), frameTime);
    // Another value, such as the -1 for a missing or unknown name, leaves the modifier with its
    // own direction.
    if (direction == ModifierFrame::kForward || direction == ModifierFrame::kBackward)
        animation->setDirection(direction);
    m_FrameAnimation = animation;
    Application* application = getApplication();
    if (application && application->getAnimTree())
        application->getAnimTree()->add(animation);
}

void Sprite::loadFromProperties(const PropertyNode* node)
{
    GameNode::loadFromProperties(node);
    if (!node)
        return;
    // Read before the image: while m_AutoSize holds, an image found below replaces this size with
    // its frame's.
    if (node->hasProperty("width"))
        setWidth(propertyToFloat(node->getPropertyRef("width")));
    if (node->hasProperty("height"))
        setHeight(propertyToFloat(node->getPropertyRef("height")));
    // Alpha, colour, rotation, skew, flags, scale, flip, blend mode, anchor and pivot.
    readSettingsProperties(*node);
    if (node->hasProperty("image")) {
        // The format requires a section; without one any section is searched.
        const std::string name = node->getString("image");
        const std::string section = node->getString("section");
        ResourceManager* manager = spriteResources();
        if (manager)
            assignImage(section.empty() ? manager->getImageByName(name) : manager->getImage(name, section));
        // assignImage does nothing when the same image is already set, so frame and size are put
        // right here as well. With width 200 read above and a frame 64 wide, the sprite ends up 64
        // wide.
        if (m_Image) {
            setFrame(0);
            if (m_AutoSize)
                sizeToFrame();
        }
    }
    // Has to come after the image, which always starts at frame 0.
    if (node->hasProperty("currentframe"))
        setFrame(propertyToInt(node->getPropertyRef("currentframe")));
    if (node->hasProperty("frametime")) {
        const int frameTime = propertyToInt(node->getPropertyRef("frametime"));
        // Zero or less starts nothing and leaves a running animation alone.
        if (frameTime > 0) {
            startFrameAnimation(frameTime, node->getEnumIndex("framedirection", kFrameDirections, -1));
        }
    }
    if (node->hasProperty("hitmask")) {
        ResourceManager* manager = spriteResources();
        if (manager)
            m_HitMask = manager->getMask(node->getString("hitmask"), node->getString("section"));
    }
    if (node->hasProperty("tooltip"))
        setTooltipByKey(node->getString("tooltip"));
    if (node->hasProperty("command"))
        m_Command = node->getString("command");
}

void Sprite::set(const LuaVar& table)
{
    GameNode::set(table);
    GraphicsSettings::set(table);
    if (!table.isTable())
        return;
    const LuaVar image = table.getField("image");
    if (image.isString()) {
        const std::string name = image.toString();
        ResourceManager* manager = spriteResources();
        std::string section;
        // A name with a colon is looked up by itself; one without needs "section", and without it
        // the image stays.
        if (name.find(':') != std::string::npos) {
            if (manager)
                assignImage(manager->getImageByName(name));
        } else if (table.readStringField("section", section)) {
            if (manager)
                assignImage(manager->getImage(name, section));
        }
    } else if (image.isLightUserdata() || (image.isTable() && !image.getNativeField().isNil())) {
        // Only a native object assigns; numbers, Booleans and plain tables change nothing.
        auto* object = dynamic_cast<BaseObject*>(image.getInterface());
        // A native object that is no BaseObject clears the image.
        assignImage(object ? object->sharedFromThis<Image>() : std::shared_ptr<Image>());
    }
    float number = 0.0f;
    if (table.readNumberField("currentFrame", number))
        setFrame(LuaBind::toInt(number));
    table.readStringField("command", m_Command);
    table.readBoolField("autoSize", m_AutoSize);
    std::string tooltip;
    if (table.readStringField("tooltip", tooltip))
        setTooltipByKey(tooltip);
    // Unlike in loadFromProperties, size is read after image and frame, so an explicit width or
    // height replaces the frame's. A later change of frame resizes the quad again while m_AutoSize
    // holds.
    if (table.readNumberField("width", number))
        setWidth(number);
    if (table.readNumberField("height", number))
        setHeight(number);
    const LuaVar shape = table.getField("shape");
    // Assigns the quad's contents, not the pointer, so m_DrawnQuad stays valid.
    if (shape.isTable())
        *m_Quad = Quad::fromLua(shape);
    int frameTime = 0;
    if (table.readIntField("frameTime", frameTime) && frameTime > 0) {
        startFrameAnimation(frameTime, table.readEnumField("frameDirection", kFrameDirections));
    }
}

void Sprite::reset()
{
    GameNode::reset();
    GraphicsSettings::reset();
    // Cleared in place for the same reason: a new quad would leave m_DrawnQuad dangling.
    m_Quad->reset();
    m_ClipShape.reset();
    m_MayHaveClipShape = false;
    m_Image.reset();
    m_Tooltip.reset();
    m_HitMask.reset();
    m_FrameIndex = 0;
    m_Command.clear();
    // True is also what writeProperties takes as the default: it writes the key only when this is
    // false.
    m_AutoSize = true;
    if (m_FrameAnimation) {
        m_FrameAnimation->setRemoved(true);
        m_FrameAnimation.reset();
    }
}

void Sprite::writeProperties(LuaVar& table)
{
    GameNode::writeProperties(table);
    GraphicsSettings::writeProperties(table);
    // The cast to Interface comes before the one to void because set reads the value back as an
    // Interface, whose address may differ from the image's own. The table gets a bare pointer,
    // which is good only while the image lives.
    if (m_Image)
        table["image"] = static_cast<const void*>(static_cast<Interface*>(m_Image.get()));
    if (m_FrameIndex != 0)
        table["currentFrame"] = m_FrameIndex;
    if (!m_Command.empty())
        table["command"] = m_Command;
    if (!m_AutoSize)
        table["autoSize"] = false;
    if (m_Tooltip && !m_Tooltip->bytes().empty())
        table["tooltip"] = m_Tooltip->bytes();
}

std::string Sprite::describe() const
{
    // getWidth and getHeight are not const, hence the cast.
    auto* self = const_cast<Sprite*>(this);
    const int w = static_cast<int>(self->getWidth()), h = static_cast<int>(self->getHeight());
    // Whole coordinates print without decimals only when both are whole: 10 and 20 give "10,20",
    // but 10 and 20.5 give "10.0,20.5".
    const bool whole = std::floor(m_X) == m_X && std::floor(m_Y) == m_Y;
    const std::string tail = whole ? formatString("%d,%d %dx%d %s=%.1f ", static_cast<int>(m_X), static_cast<int>(m_Y),
                                                  w, h, "a", static_cast<double>(getAlpha()))
                                   : formatString("%.1f,%.1f %dx%d %s=%.1f ", static_cast<double>(m_X),
                                                  static_cast<double>(m_Y), w, h, "a", static_cast<double>(getAlpha()));
    return GameNode::describe() + tail;
}

} // namespace VQ2
