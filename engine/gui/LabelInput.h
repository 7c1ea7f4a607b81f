#pragma once

#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "geometry/Color.h"
#include "gui/CursorRequest.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/iGuiMethod.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class Label;
class ModifierBlink;

// A single-line text entry field: its own image is the background, a child label shows the text
// (or one mask character per character in password mode), a blinking caret sprite marks the
// insertion point and a rectangle lies behind the selection. Typing, the editing keys, the mouse
// and the clipboard change the text; a filter, a maximum length and a maximum width in pixels
// limit it. Return, Escape and Tab give up the focus and tell Lua "onReturn", "onEscape" and
// "onTab"; every change of the text tells "textChanged" through the field's own GUI method, so a
// dialog that binds the field hears it as a command. Positions count characters, not bytes.
class LabelInput : public Sprite, public iInputListener, public iGuiMethod {
public:
    // The text cursor, asked for while the pointer is over the field or a drag selection runs.
    static constexpr int kTextCursorId = 3;
    // The bullet shown for each character of a password.
    static const char* const kDefaultPasswordMask;

    LabelInput(float x = 0.0f, float y = 0.0f, float width = 0.0f, float height = 0.0f);
    ~LabelInput() override;

    LabelInput(const LabelInput&) = delete;
    LabelInput& operator=(const LabelInput&) = delete;

    // One body each for the node and the input listener.
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void setProperties(const LuaVar& table) override { set(table); }
    void reset() override;
    // The background image, then the selection's outline and fill under the label.
    void draw(Graphics& graphics) override;
    // On the field's own quad, or else on its label.
    bool isInside(float x, float y) override;
    bool acceptsInput() const override { return true; }
    // Withdraws the text cursor.
    void resetInput() override;

    // A focused field consumes every key; the mouse events always go on to the listeners below.
    bool onKeyDown(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onKeyUp(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onChar(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseDown(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseUp(const std::shared_ptr<MouseMessageData>& mouse) override;

    // Filters the text, cuts it from its end until it fits the maximum width, shows it and fires
    // "textChanged" when it differs from the present text. The one way the text changes.
    void setText(const UTF8String& text);
    const UTF8String& getText() const { return m_Text; }
    void setFocused(bool focused);
    bool isFocused() const { return m_Focused; }
    // Applies to later input, not to the present text.
    void setFilter(const UTF8String& filter) { m_Filter = filter; }
    const UTF8String& getFilter() const { return m_Filter; }
    // Both show the label's text again in the new mode.
    void setPassword(bool on);
    bool isPassword() const { return m_Password; }
    void setPasswordMask(const UTF8String& mask);
    const UTF8String& getPasswordMask() const { return m_PasswordMask; }
    // 0 or less: no limit. They apply to later input.
    void setMaxLength(int length) { m_MaxLength = length; }
    int getMaxLength() const { return m_MaxLength; }
    void setMaxWidth(int width) { m_MaxWidth = width; }
    int getMaxWidth() const { return m_MaxWidth; }
    // The label that shows the text (the old one leaves the tree); it becomes the field's last
    // child when it has no parent. In password mode it shows the mask at once.
    void setLabel(const SmartPtr<Label>& label);
    // An image makes the caret (once) and shows it; none removes the caret.
    void setCursorImage(const std::shared_ptr<Image>& image);
    // Milliseconds shown and hidden in turn; both 0 (or less) keep the caret shown steadily.
    void setBlinkDurations(int on, int off);
    int getBlinkOn() const { return m_BlinkOn; }
    int getBlinkOff() const { return m_BlinkOff; }
    UTF8String selectedText() const;

    // Editing steps, as the keys and the mouse run them.
    void insertText(const UTF8String& text);
    void typeCharacter(uint32_t codePoint);
    void deleteCharacters(bool backwards);
    void moveCursor(int position, bool extend, bool collapse);
    // The character boundary nearest to a point on the screen (the later one on a tie).
    int charIndexAt(float x, float y);
    // The pixel position of the boundary before the character, by a measuring extent of the font.
    float caretOffset(int index, int extent) const;
    // The text as the label shows it: the text, or the mask once per character.
    UTF8String displayText(const UTF8String& text) const;

    int getCursorIndex() const { return m_CursorIndex; }
    int getSelectionStart() const { return m_SelectionStart; }
    int getSelectionEnd() const { return m_SelectionEnd; }
    float getSelectionStartX() const { return m_SelectionStartX; }
    float getSelectionEndX() const { return m_SelectionEndX; }
    Label* getLabel() const { return m_Label.get(); }
    Label* getCaption() const { return m_Caption.get(); }
    Sprite* getCaret() const { return m_Caret.get(); }
    const std::shared_ptr<ModifierBlink>& getCaretBlink() const { return m_CaretBlink; }
    const Color& getSelectionColor() const { return m_SelectionColor; }
    const Color& getBorderColor() const { return m_BorderColor; }
    bool isCursorRequested() const { return m_HoverCursor.active; }

    // The events Return, Escape and Tab fire through (their Lua handlers only, as a rule).
    iGuiMethod& returnEvent() { return m_ReturnEvent; }
    iGuiMethod& escapeEvent() { return m_EscapeEvent; }
    iGuiMethod& tabEvent() { return m_TabEvent; }

    // The Lua class "LabelInput", base "Sprite"; no methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<LabelInput>;

private:
    UTF8String filterText(const UTF8String& text) const;
    bool fontHas(uint32_t codePoint) const;
    // The measure of a whole text (extent 0: its right edge) in the label's font.
    float widthOf(const UTF8String& text) const;
    void updateCursor();
    void normaliseSelection();
    void collapseSelection(int index);
    void createCaretBlink();
    void dropCaretBlink();
    // Asks for the text cursor or withdraws it.
    void wantHoverCursor(bool wanted);
    // The peer's handler of that name, through the carrying event method.
    void fire(iGuiMethod& method, const char* name);
    void copyToClipboard();
    // A label or caption from a Lua value: an engine object or a table for the class registry.
    SmartPtr<Label> labelFromLua(const LuaVar& value) const;
    // Drops the old one from the tree and links the new one as the last child when it has no
    // parent yet.
    void takeLabel(SmartPtr<Label>& slot, SmartPtr<Label> label);
    void sendMessage(int id);
    int clampToText(int index) const;

    UTF8String m_Text;
    UTF8String m_Filter;
    bool m_Focused = false;
    bool m_Password = false;
    UTF8String m_PasswordMask;
    bool m_LeftHeld = false;
    bool m_RightHeld = false;
    bool m_DeleteHeld = false;
    bool m_MouseSelecting = false;
    bool m_WordSelected = false;
    int m_SelectionStart = 0;
    int m_SelectionEnd = 0;
    int m_LeftOffset = 0;
    int m_TopOffset = 0;
    int m_RightOffset = 0;
    int m_BottomOffset = 0;
    float m_SelectionStartX = 0.0f;
    float m_SelectionEndX = 0.0f;
    Color m_SelectionColor;
    Color m_BorderColor;
    int m_MaxLength = -1;
    int m_CursorIndex = 0;
    SmartPtr<Sprite> m_Caret;
    float m_CaretX = 0.0f;
    float m_CaretY = 0.0f;
    int m_BlinkOn = 500;
    int m_BlinkOff = 500;
    int m_MaxWidth = -1;
    iGuiMethod m_ReturnEvent;
    iGuiMethod m_EscapeEvent;
    iGuiMethod m_TabEvent;
    SmartPtr<Label> m_Label;
    std::shared_ptr<ModifierBlink> m_CaretBlink;
    SmartPtr<Label> m_Caption;
    CursorRequest m_HoverCursor;
};

} // namespace VQ2
