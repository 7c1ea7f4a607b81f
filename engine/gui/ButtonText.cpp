/*
 * Draws and tints a caption label that stands in for a button's image. The two loading methods let
 * the base read the button first, then take the four state colours, the box switch and a label
 * description, from which the application's object factory makes the caption. Each change of state
 * or colour goes through updateFrame, which asks stateColor for the colour of the moment and puts
 * it on the label. The label is optional: without one, captions are ignored and only the box is
 * drawn.
 */
#include "gui/ButtonText.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "geometry/Quad.h"
#include "gui/Label.h"
#include "render/Graphics.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <memory>

namespace VQ2 {

namespace {

// Null while there is no application; callers then end up with no caption instead of a label.
ObjectFactory* applicationRegistry()
{
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

// Red, green and blue of the source; the target's alpha stays.
void takeRGB(Color& target, const Color& source)
{
    target = Color(target.a, source.r, source.g, source.b);
}

// A colour value read from white: the channels it does not give are 1.
bool readColor(const LuaVar& value, Color& out)
{
    // A field that is nil or of another type leaves the target as it was, so a table may give just
    // some of the four colours.
    if (!value.isTable() && !value.isNumber() && !value.isString())
        return false;
    Color read(1.0f, 1.0f, 1.0f, 1.0f);
    Color::fromLua(value, read);
    takeRGB(out, read);
    return true;
}

} // namespace

// Color takes alpha first, so these are opaque black, blue, a darker blue and grey. The
// updateFrame call in the body finds no label yet and so only does the button's part.
ButtonText::ButtonText()
    : m_TextColor(1.0f, 0.0f, 0.0f, 0.0f), m_HighlightColor(1.0f, 0.0f, 0.4f, 0.6f),
      m_PressedColor(1.0f, 0.0f, 0.2f, 0.4f), m_DisabledColor(1.0f, 0.5f, 0.5f, 0.5f)
{
    setThreshold(-1.0f);
    updateFrame();
    setLuaClass("ButtonText");
}

// The caption is released, not removed: the tree lets go of its children itself.
ButtonText::~ButtonText() = default;

const Color& ButtonText::stateColor() const
{
    // The order decides between bits set together: disabled wins over the rest, and a press shows
    // its own colour only while the pointer is still over the button. Flags 3 (hover and pressed)
    // give the pressed colour, 2 (held, pointer moved off) the highlight colour, 5 (hover and
    // disabled) the disabled one.
    if (m_Flags & kDisabled)
        return m_DisabledColor;
    if (m_Flags & kPressed)
        return (m_Flags & kHover) ? m_PressedColor : m_HighlightColor;
    if (m_Flags & kHover)
        return m_HighlightColor;
    return m_TextColor;
}

void ButtonText::updateFrame()
{
    Button::updateFrame();
    if (m_Label)
        m_Label->setLayerColor(stateColor(), 0);
}

void ButtonText::setCaption(const std::string& text)
{
    if (m_Label)
        m_Label->setText(UTF8String(text));
}

std::string ButtonText::getCaption() const
{
    return m_Label ? m_Label->getText().bytes() : std::string();
}

void ButtonText::setTextColor(const Color& color)
{
    takeRGB(m_TextColor, color);
    updateFrame();
}

void ButtonText::setHighlightColor(const Color& color)
{
    takeRGB(m_HighlightColor, color);
    updateFrame();
}

void ButtonText::setPressedColor(const Color& color)
{
    takeRGB(m_PressedColor, color);
    updateFrame();
}

void ButtonText::setDisabledColor(const Color& color)
{
    takeRGB(m_DisabledColor, color);
    updateFrame();
}

// Takes the place of any earlier caption, which is marked as removed from the tree. A null label
// therefore just takes the caption away.
void ButtonText::placeCaption(SmartPtr<Label> label)
{
    if (m_Label)
        m_Label->setRemoved(true);
    m_Label = label;
    if (!m_Label)
        return;
    const float w = getWidth(), h = getHeight();
    m_Label->setSize(w, h);
    m_Label->setAlignH(Label::kAlignCenter);
    m_Label->setAnchorKind(AnchorPoint::kCenter);
    // A child is placed relative to the button's anchor, so the anchor is subtracted from the
    // middle of the quad. For a button of 200 by 40, an anchor at (0, 0) gives (100, 20) and one
    // at (100, 20) gives (0, 0).
    m_Label->setLocation(w * 0.5f - m_Anchor.x, h * 0.5f - m_Anchor.y);
    GameNode::addChild(m_Label.get(), this);
}

void ButtonText::draw(Graphics& graphics)
{
    // Written as a negated comparison so that a size that is not a number is turned away as well
    // as zero and negative ones.
    if (!m_DrawBox || !(getWidth() > 0.0f) || !(getHeight() > 0.0f))
        return;
    graphics.copyFrom(*this);
    graphics.setQuad(m_Quad);
    graphics.setPosition(getX(), getY());
    graphics.setColorRGB(Color(1.0f, 0.0f, 0.0f, 0.0f));
    graphics.drawOutline();
    graphics.setColorRGB(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // A copy is grown, because m_Quad is the button's own shape and must keep its size from one
    // draw to the next.
    auto grown = std::make_shared<Quad>(*m_Quad);
    grown->growByOnePixel();
    graphics.setQuad(grown);
    graphics.drawOutline();
}

void ButtonText::set(const LuaVar& table)
{
    // The base comes first: placeCaption below reads the width, height and anchor it has set.
    Button::set(table);
    if (!table.isTable())
        return;
    readColor(table.getField("textColor"), m_TextColor);
    readColor(table.getField("highlightColor"), m_HighlightColor);
    readColor(table.getField("pressedColor"), m_PressedColor);
    readColor(table.getField("disabledColor"), m_DisabledColor);
    table.readBoolField("drawBox", m_DrawBox);
    const LuaVar label = table.getField("label");
    if (label.isTable()) {
        ObjectFactory* registry = applicationRegistry();
        // The cast gives null for a description that makes something other than a Label, and the
        // button is then left without a caption.
        placeCaption(registry ? dynamicPointerCast<Label>(registry->createFromTable(label)) : SmartPtr<Label>());
    }
}

void ButtonText::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Button::loadFromProperties(node);
    const struct {
        const char* key;
        Color* color;
    } colors[] = {{"textcolor", &m_TextColor},
                  {"highlightcolor", &m_HighlightColor},
                  {"pressedcolor", &m_PressedColor},
                  {"disabledcolor", &m_DisabledColor}};
    // A key that is absent leaves its colour alone; one that is present holds a packed number
    // written as text.
    for (const auto& entry : colors) {
        if (node->hasProperty(entry.key))
            entry.color->setRGB32(static_cast<uint32_t>(stringToInt(node->getString(entry.key))));
    }
    if (node->hasProperty("drawbox"))
        m_DrawBox = propertyToBool(node->getPropertyRef("drawbox"));
    if (node->hasProperty("label")) {
        ObjectFactory* registry = applicationRegistry();
        placeCaption(registry ? dynamicPointerCast<Label>(registry->createFromNode(node->getNode("label").get()))
                              : SmartPtr<Label>());
    }
}

} // namespace VQ2
