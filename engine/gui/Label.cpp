/*
 * Holds a text node's settings and keeps the text block, the text size and the node's own size in
 * step with them. A changed setting goes on to updateLayout, which remakes the lines and then
 * sizes the node; character spacing alone waits for the next layout. Drawing only hands the
 * finished block to the font. Lua tables and property nodes feed the same fields, with the text
 * read after the other layout settings so that its layout sees them. Without a font there is no
 * layout and nothing is drawn.
 */
#include "gui/Label.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "render/BitmapFont.h"
#include "render/Graphics.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "script/LuaVar.h"

#include <cmath>

namespace VQ2 {

namespace {

ResourceManager* resourceManager()
{
    Application* application = getApplication();
    return application ? application->getResourceManager() : nullptr;
}

BasicProperties* textTable()
{
    Application* application = getApplication();
    return application ? application->getBasicProperties().get() : nullptr;
}

// The text table's text for a key (empty without a table).
std::string tableText(const std::string& key)
{
    BasicProperties* texts = textTable();
    return texts ? texts->getString(key) : std::string();
}

// A named point is the same by kind alone; an explicit one by its coordinates too.
bool samePoint(const AnchorPoint& a, const AnchorPoint& b)
{
    if (a.type != b.type)
        return false;
    return a.type != AnchorPoint::kExplicit || (a.x == b.x && a.y == b.y);
}

} // namespace

// The index in each list is the value stored for the style, so the order must follow the enums:
// "truncate" at 2 is kTruncate. The null ends the list.
const char* const Label::kWrapStyleNames[4] = {"autowidth", "wordwrap", "truncate", nullptr};
const char* const Label::kAlignNames[4] = {"left", "center", "right", nullptr};
const char* const Label::kPadStyleNames[3] = {"offset", "none", nullptr};

Label::Label(float x, float y, float width, float height, int wrapStyle, std::shared_ptr<Font> font)
    : Sprite(x, y, width, height), m_Font(std::move(font)), m_WrapStyle(wrapStyle), m_MaxWidth(getWidth()),
      m_MaxHeight(getHeight())
{
    setRenderFlag(kRoundPos, true);
    setLuaClass("Label");
}

Label::~Label() = default;

// Fields are written directly here rather than through the setters, so no layout runs on a
// half-reset label. The line height of -1 hands the choice back to the font.
void Label::reset()
{
    Sprite::reset();
    m_Font.reset();
    m_Text = UTF8String();
    m_TextOffset = PointF();
    m_TextWidth = m_TextHeight = 0.0f;
    m_Block.lines.clear();
    m_Block.layerColors.clear();
    m_Block.charSpacing = 0.0f;
    m_MaxWidth = m_MaxHeight = 0.0f;
    m_WrapStyle = kAutoWidth;
    m_AlignH = kAlignLeft;
    m_LineHeight = -1.0f;
    m_PadStyle = kPadOffset;
    m_AutoFitHeight = true;
}

// The replacement comes before the comparison, so setting the same escaped text twice lays out
// once: a, backslash, n, b (four characters) is stored as three and compared as three.
void Label::setText(const UTF8String& text)
{
    UTF8String broken = text;
    broken.replaceAll("\\n", "\n");
    changeLayout(m_Text, broken);
}

void Label::setAlignH(int mode)
{
    changeLayout(m_AlignH, mode);
}

void Label::setMaxWidth(float width)
{
    changeLayout(m_MaxWidth, width);
}

void Label::setMaxHeight(float height)
{
    changeLayout(m_MaxHeight, height);
}

void Label::setFontRef(const std::shared_ptr<Font>& font)
{
    m_Font = font;
    updateLayout();
}

// Layer 2 on an empty list adds entries 0, 1 and 2 in opaque black and then colours entry 2. The
// alpha of the given colour is not copied; the entry keeps its own.
void Label::setLayerColor(const Color& color, int layer)
{
    if (layer < 0)
        return;
    while (m_Block.layerColors.size() <= layer)
        m_Block.layerColors.push_back(Color(1.0f, 0.0f, 0.0f, 0.0f));
    Color& entry = m_Block.layerColors[layer];
    if (entry == color)
        return;
    entry.r = color.r;
    entry.g = color.g;
    entry.b = color.b;
    entry.updatePacked();
    updateLayout();
}

void Label::setWrapStyleValue(int style)
{
    changeLayout(m_WrapStyle, style);
}

void Label::setAutoFitHeight(bool on)
{
    changeLayout(m_AutoFitHeight, on);
}

void Label::setLineHeight(float height)
{
    changeLayout(m_LineHeight, height);
}

void Label::setPadStyle(int style)
{
    changeLayout(m_PadStyle, style);
}

// A line height of 20 is returned as it is, -1 gives way to the font's; without a font the -1
// itself comes back.
float Label::getEffectiveLineHeight() const
{
    return m_Font && m_LineHeight < 0.0f ? m_Font->getLineHeight() : m_LineHeight;
}

float Label::measureText(const UTF8String& text, int extent, int count) const
{
    return m_Font ? m_Font->measureText(text, m_Block.charSpacing, extent, 0, count) : 0.0f;
}

void Label::setAnchorKind(int type)
{
    if (type == m_Anchor.type)
        return;
    // The base takes the new anchor first, because the layout works out the text offset from it.
    Sprite::setAnchorKind(type);
    updateLayout();
}

void Label::setAnchorPoint(const AnchorPoint& point)
{
    if (samePoint(point, m_Anchor))
        return;
    Sprite::setAnchorPoint(point);
    updateLayout();
}

void Label::setAnchorXY(float x, float y)
{
    if (samePoint(AnchorPoint(x, y), m_Anchor))
        return;
    Sprite::setAnchorXY(x, y);
    updateLayout();
}

void Label::updateLayout()
{
    if (!m_Font) {
        m_TextOffset = PointF();
        m_TextWidth = m_TextHeight = 0.0f;
        // The text offset is part of getTransformX and getTransformY, so clearing it makes the
        // stored transform out of date.
        markTransformDirty();
        return;
    }
    // Runs before the exits below, so the lines follow the text even where the label's size is
    // left alone.
    layoutLines();
    // An empty text, or a wrapped one without room, keeps the label's size.
    if (m_Text.empty())
        return;
    if (m_WrapStyle != kAutoWidth && m_MaxWidth <= 0.0f)
        return;
    // Word wrap with text 120.3 wide and 40 high, a maximum of 100 by 30 and automatic height off
    // gives 100 by 30; automatic height gives 100 by 40, and automatic width makes the label 121
    // wide.
    float width = m_TextWidth, height = m_TextHeight;
    if (m_WrapStyle != kAutoWidth && m_MaxWidth < width)
        width = m_MaxWidth;
    if (!m_AutoFitHeight && m_MaxHeight < height)
        height = m_MaxHeight;
    setSize(std::ceil(width), std::ceil(height));
}

void Label::draw(Graphics& graphics)
{
    if (!m_Font || m_Block.lines.empty())
        return;
    graphics.copyFrom(*this);
    graphics.setQuad(m_Quad);
    // The label's colour comes from the stack alone, so that its alpha counts once; the font
    // sets red, green and blue per layer.
    graphics.pushColor(getColor());
    graphics.setColor(Color::white);
    m_Font->draw(graphics, m_Block);
    graphics.popColor();
}

std::string Label::describe() const
{
    return Sprite::describe() + " \"" + m_Text.bytes() + "\"; ";
}

std::string Label::toString() const
{
    return Sprite::toString() + " \"" + m_Text.bytes() + "\"; ";
}

// True with an empty font and false are different answers: set removes the font for an object of
// another kind, but keeps it when the field holds no object. On false the font argument is
// untouched.
bool Label::fontOfObject(const LuaVar& value, std::shared_ptr<Font>& font)
{
    LuaVar holder = value;
    if (value.isTable())
        holder = value.getNativeField();
    if (!holder.isLightUserdata())
        return false;
    auto* object = dynamic_cast<BaseObject*>(holder.getInterface());
    font = object ? object->sharedFromThis<Font>() : std::shared_ptr<Font>();
    return true;
}

void Label::set(const LuaVar& table)
{
    Sprite::set(table);
    if (!table.isTable())
        return;
    const LuaVar font = table.getField("font");
    if (font.isString()) {
        ResourceManager* manager = resourceManager();
        std::string section;
        std::shared_ptr<Font> found;
        if (manager)
            found = table.readStringField("section", section) ? manager->getFont(font.toString(), section)
                                                              : manager->getFontByName(font.toString());
        // When the resource manager is missing, found is still empty and the label loses its font.
        setFontRef(found);
    } else {
        std::shared_ptr<Font> object;
        if (fontOfObject(font, object))
            setFontRef(object);
    }
    // The layers must be numbered without a gap: with color0, color1 and color3 the loop ends at
    // color2 and color3 is not read.
    for (int layer = 0;; ++layer) {
        const LuaVar value = table.getField("color" + intToString(layer));
        if (!value.isTable() && !value.isNumber())
            break;
        Color color;
        Color::fromLua(value, color);
        color.updatePacked();
        setLayerColor(color, layer);
    }
    const int wrap = table.readEnumField("wrapStyle", kWrapStyleNames);
    if (wrap >= 0)
        setWrapStyleValue(wrap);
    const int pad = table.readEnumField("padStyle", kPadStyleNames);
    if (pad >= 0)
        setPadStyle(pad);
    const int align = table.readEnumField("align|alignH", kAlignNames);
    if (align >= 0)
        setAlignH(align);
    bool flag = false;
    if (table.readBoolField("autoFitHeight", flag))
        setAutoFitHeight(flag);
    float number = 0.0f;
    if (table.readNumberField("lineHeight", number))
        setLineHeight(number);
    if (table.readNumberField("maxWidth", number))
        setMaxWidth(number);
    if (table.readNumberField("maxHeight", number))
        setMaxHeight(number);
    // Character spacing makes no layout of its own, so it has to be read before the text.
    if (table.readNumberField("charSpacing", number))
        setCharSpacing(number);
    std::string key, text;
    // A key for the text table wins over a literal text in the same Lua table.
    if (table.readStringField("textID|textId", key))
        setText(UTF8String(tableText(key)));
    else if (table.readStringField("text", text))
        setText(UTF8String(text));
}

void Label::loadFromProperties(const PropertyNode* node)
{
    Sprite::loadFromProperties(node);
    if (!node)
        return;
    // Taken from the size just loaded and before the first layout, which may resize the label and
    // would turn the limits into the text's own size.
    m_MaxWidth = getWidth();
    m_MaxHeight = getHeight();
    if (node->hasProperty("font") && node->hasProperty("section")) {
        ResourceManager* manager = resourceManager();
        std::shared_ptr<BaseObject> object =
            manager ? manager->getResourceObject(node->getString("font"), node->getString("section")) : nullptr;
        // A resource of another kind gives no font, as a non-font object does in Lua.
        setFontRef(std::dynamic_pointer_cast<Font>(object));
    }
    for (int layer = 0;; ++layer) {
        const std::string key = "color" + intToString(layer);
        if (!node->hasProperty(key))
            break;
        Color color;
        color.setARGB(static_cast<uint32_t>(stringToInt(node->getString(key))));
        setLayerColor(color, layer);
    }
    // Stored without a layout: the text below lays out with them.
    if (node->hasProperty("wrapstyle"))
        m_WrapStyle = node->getEnumIndex("wrapstyle", kWrapStyleNames, -1);
    if (node->hasProperty("padstyle"))
        m_PadStyle = node->getEnumIndex("padstyle", kPadStyleNames, -1);
    if (node->hasProperty("alignh"))
        m_AlignH = node->getEnumIndex("alignh", kAlignNames, -1);
    if (node->hasProperty("autofitheight"))
        m_AutoFitHeight = propertyToBool(node->getPropertyRef("autofitheight"));
    if (node->hasProperty("lineheight"))
        m_LineHeight = stringToFloat(node->getString("lineheight"));
    if (node->hasProperty("charspacing"))
        m_Block.charSpacing = stringToFloat(node->getString("charspacing"));
    const std::string key = node->getString("textid");
    if (!key.empty())
        setText(UTF8String(tableText(key)));
    else if (!node->getString("text").empty())
        setText(UTF8String(node->getString("text")));
    // The flag is forced on only when the node does not mention it; otherwise it stays as the base
    // class left it.
    if (!node->hasProperty("roundpos"))
        setRenderFlag(kRoundPos, true);
}

} // namespace VQ2
