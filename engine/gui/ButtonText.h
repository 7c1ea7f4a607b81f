#pragma once

#include "core/SmartPtr.h"
#include "geometry/Color.h"
#include "gui/Button.h"

#include <string>

namespace VQ2 {

class Label;

// A button whose face is a caption: a label centred on the button, tinted by the button's state
// (normal, hover, pressed, disabled). In place of an image it draws an optional box: the outline
// of its quad in black with a white outline one pixel outside it. Hit test, clicks, fire keys,
// sounds and the hand cursor are the button's.
class ButtonText : public Button {
public:
    ButtonText();
    ~ButtonText() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    // The box only; the caption is a child and the tree draws it.
    void draw(Graphics& graphics) override;
    // The button's frame and cursor, then the caption's colour for the state.
    void updateFrame() override;

    void setDrawBox(bool on) { m_DrawBox = on; }
    bool isDrawBox() const { return m_DrawBox; }
    // The caption's text; nothing without a caption (empty when asked).
    void setCaption(const std::string& text);
    std::string getCaption() const;
    Label* getLabel() const { return m_Label.get(); }
    // Red, green and blue of the colour (its alpha stays), shown at once.
    void setTextColor(const Color& color);
    void setHighlightColor(const Color& color);
    void setPressedColor(const Color& color);
    void setDisabledColor(const Color& color);
    const Color& getTextColor() const { return m_TextColor; }
    const Color& getHighlightColor() const { return m_HighlightColor; }
    const Color& getPressedColor() const { return m_PressedColor; }
    const Color& getDisabledColor() const { return m_DisabledColor; }
    // The colour the caption shows for the present state.
    const Color& stateColor() const;

    // The Lua class "ButtonText", base "Button".
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<ButtonText>;

private:
    // Sizes the caption to the button, centres it and links it as the last child.
    void placeCaption(SmartPtr<Label> label);

    SmartPtr<Label> m_Label;
    Color m_TextColor;
    Color m_HighlightColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    bool m_DrawBox = true;
};

} // namespace VQ2
