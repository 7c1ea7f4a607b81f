#pragma once

#include "geometry/Color.h"
#include "gui/Label.h"

#include <string>

namespace VQ2 {

// The usual face of the tooltip service: a label that draws a padded box with a one-pixel border
// behind its text and takes its text from the service (through setTooltip). With a maximum width
// the text wraps there and the box hugs the widest line.
class ToolTipLabel : public Label {
public:
    ToolTipLabel();
    ~ToolTipLabel() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void draw(Graphics& graphics) override;
    // Shows the text, wrapped at the tooltip's maximum width when there is one.
    void setTooltip(const std::string& text) override;

    const Color& getBackgroundColor() const { return m_BackgroundColor; }
    const Color& getBorderColor() const { return m_BorderColor; }
    float getPadding() const { return m_Padding; }
    float getTooltipMaxWidth() const { return m_TooltipMaxWidth; }

    // The Lua class "ToolTipLabel", base "Label", without methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<ToolTipLabel>;

private:
    // Word wrap when there is a width to wrap at.
    void applyWrapRule();

    Color m_BackgroundColor;
    Color m_BorderColor;
    float m_Padding = 3.0f;
    float m_TooltipMaxWidth = 0.0f;
};

} // namespace VQ2
