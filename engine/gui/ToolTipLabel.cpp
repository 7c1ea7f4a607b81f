/*
 * Draws a padded, bordered box behind a label's text. Both loaders let the base label read its
 * keys first, then take the colours, padding and maximum width, and finish with the wrap rule.
 * Each new text is laid out against that stored maximum, and drawing grows the box outward from
 * the resulting size.
 */
#include "gui/ToolTipLabel.h"

#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "geometry/Rectangle_t.h"
#include "render/Graphics.h"
#include "script/LuaVar.h"

namespace VQ2 {

// Colours are given alpha first, so the default box is an opaque pale yellow with a black border.
ToolTipLabel::ToolTipLabel()
    : Label(0.0f, 0.0f, 0.0f, 0.0f, kAutoWidth), m_BackgroundColor(1.0f, 1.0f, 1.0f, 0.882f),
      m_BorderColor(1.0f, 0.0f, 0.0f, 0.0f), m_TooltipMaxWidth(getMaxWidth())
{
    setLuaClass("ToolTipLabel");
    setPadStyle(kPadNone);
    updateLayout();
}

ToolTipLabel::~ToolTipLabel() = default;

void ToolTipLabel::applyWrapRule()
{
    // The label's own maximum and the tooltip's must both be set; otherwise the wrap style stays
    // as it was.
    if (getMaxWidth() > 0.0f && m_TooltipMaxWidth != 0.0f)
        setWrapStyleValue(kWordWrap);
}

void ToolTipLabel::setTooltip(const std::string& text)
{
    // The previous call shrank the label to its text, so the full maximum is restored first. With
    // a maximum of 200 and a text 140 wide the label ends at 140, and the next text would
    // otherwise wrap there.
    if (m_TooltipMaxWidth > 0.0f)
        setMaxWidth(m_TooltipMaxWidth);
    setText(UTF8String(text));
    if (m_TooltipMaxWidth > 0.0f)
        setMaxWidth(getTextWidth());
}

void ToolTipLabel::draw(Graphics& graphics)
{
    const float p = m_Padding;
    const float w = getWidth(), h = getHeight();
    graphics.copyFrom(*this);
    graphics.setQuad(m_Quad);
    graphics.setPosition(getX(), getY());
    graphics.setColorRGB(m_BorderColor);
    // With padding 3, a 100 by 20 label gets a border of 106 by 26 at (-3, -3) and a background of
    // 104 by 24 at (-2, -2).
    graphics.setOwnQuad(RectangleF(-p, -p, w + 2.0f * p, h + 2.0f * p));
    graphics.drawOutline();
    graphics.setColorRGB(m_BackgroundColor);
    graphics.setOwnQuad(RectangleF(1.0f - p, 1.0f - p, w + 2.0f * p - 2.0f, h + 2.0f * p - 2.0f));
    const int mode = graphics.getDrawMode();
    graphics.setDrawMode(1);
    graphics.drawImage();
    graphics.setDrawMode(mode);
    Label::draw(graphics);
}

void ToolTipLabel::set(const LuaVar& table)
{
    Label::set(table);
    if (!table.isTable())
        return;
    for (const auto& entry :
         {std::make_pair("backgroundColor", &m_BackgroundColor), std::make_pair("borderColor", &m_BorderColor)}) {
        const LuaVar value = table.getField(entry.first);
        if (!value.isTable() && !value.isNumber())
            continue;
        Color read(1.0f, 1.0f, 1.0f, 1.0f);
        // Only red, green and blue are taken; the present alpha stays.
        Color::fromLua(value, read);
        *entry.second = Color(entry.second->a, read.r, read.g, read.b);
    }
    table.readNumberField("padding", m_Padding);
    table.readNumberField("maxWidth", m_TooltipMaxWidth);
    applyWrapRule();
}

void ToolTipLabel::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Label::loadFromProperties(node);
    if (node->hasProperty("backgroundcolor"))
        m_BackgroundColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("backgroundcolor"))));
    if (node->hasProperty("bordercolor"))
        m_BorderColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("bordercolor"))));
    if (node->hasProperty("padding"))
        m_Padding = propertyToFloat(node->getPropertyRef("padding"));
    if (node->hasProperty("maxwidth"))
        m_TooltipMaxWidth = propertyToFloat(node->getPropertyRef("maxwidth"));
    applyWrapRule();
}

} // namespace VQ2
