#pragma once

#include "core/KeyStroke.h"
#include "gui/CursorRequest.h"
#include "gui/iHitMask.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/LuaVar.h"
#include "script/iGuiMethod.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

// A sprite that reacts to the pointer and to fire keys: one image frame per state (normal,
// hover, pressed, disabled), a sound for a press, for the pointer coming over it and for a press
// while disabled, the hand cursor while it is hovered or held, and a click when a press is
// released over it or a fire key is let go. The click runs the peer's Lua "onClick" when there
// is one, else the native callback of its GUI method (how a dialog hears its buttons).
class Button : public Sprite, public iInputListener, public iGuiMethod, public iHitMask {
public:
    // Bits of the state.
    enum Flag { kHover = 1, kPressed = 2, kDisabled = 4, kChecked = 8 };
    // The system hand cursor, asked for while hovered or held.
    static constexpr int kHandCursorId = 2;

    Button(float x = 0.0f, float y = 0.0f, BaseObject* target = nullptr, Callback callback = Callback(),
           std::shared_ptr<Image> image = std::shared_ptr<Image>());
    ~Button() override;

    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // One body each for the node, the input listener and the hit mask.
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void setProperties(const LuaVar& table) override { set(table); }
    void reset() override;
    void writeProperties(LuaVar& table) override;
    // Inside the quad, and on a solid pixel when there is a usable hit mask.
    bool isInside(float x, float y) override;
    bool acceptsInput() const override { return true; }
    // Hover and press are dropped, and the hand cursor with them.
    void resetInput() override;
    // A new image shows the frame of the present state.
    void assignImage(const std::shared_ptr<Image>& image) override;

    // Shows the frame of the state and asks for (or gives back) the hand cursor.
    virtual void updateFrame();
    virtual void setEnabled(bool enabled);
    // Sets or clears the bits; nothing happens when all of them already are as asked.
    virtual void setFlag(int bits, bool on);
    // The sound of the event ("click", "over", "disabled", ...) from the section in `sounds`.
    virtual void playSound(const std::string& event);

    bool isEnabled() const { return (m_Flags & kDisabled) == 0; }
    int getFlags() const { return m_Flags; }
    bool hasFlag(int bits) const { return (m_Flags & bits) == bits; }
    bool getHighlightFrame() const { return m_HighlightFrame; }
    void setHighlightFrame(bool on);
    // An empty id removes the event's sound.
    void setSoundId(const std::string& event, const std::string& id);
    const LuaVar& getSounds() const { return m_Sounds; }
    // A fire key made from a character alone (key code 0).
    void addFireKey(int character);
    const std::vector<KeyStroke>& getFireKeys() const { return m_FireKeys; }
    bool isCursorRequested() const { return m_CursorRequest.active; }

    // iInputListener.
    bool onKeyDown(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onKeyUp(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onChar(const std::shared_ptr<KeyboardMessageData>& key) override;
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseDown(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseUp(const std::shared_ptr<MouseMessageData>& mouse) override;

    // iHitMask: the first frame of the image, whatever frame is shown.
    std::shared_ptr<ImageFrame> getMaskImage() override;

    // A fire key from its written form: "#" and hexadecimal digits, else the first character.
    static int fireKeyCode(const std::string& piece);

    // The Lua class "Button", base "Sprite".
    static LuaVar registerLuaClass(LuaState* state);

    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };

protected:
    // Runs the Lua "onClick" (looked up through the peer's class too), else the native callback.
    void fireClick();
    // A press released over the enabled button: its click.
    virtual void releasedOver() { fireClick(); }
    bool matchesFireKey(const std::shared_ptr<KeyboardMessageData>& key) const;
    // The `sounds` table, made in the button's Lua state when it is none yet; unbound without Lua.
    LuaVar& soundsTable();
    void abandonLuaValues() override { m_Sounds.abandon(); }

    CursorRequest m_CursorRequest;
    int m_Flags = 0;
    // Event name to sound id, and "section"; nil until something is set.
    LuaVar m_Sounds;
    std::vector<KeyStroke> m_FireKeys;
    // The image has a hover frame: four frames (normal, hover, pressed, disabled), else three.
    bool m_HighlightFrame = true;
    // A key down of a fire key pressed the button: its key up clicks, the character between them
    // does not (letters and digits come as key events and as a character).
    bool m_FireKeyHeld = false;
};

} // namespace VQ2
