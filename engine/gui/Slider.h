#pragma once

#include "core/SmartPtr.h"
#include "geometry/Point_t.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/iGuiMethod.h"

#include <memory>

namespace VQ2 {

class Button;

// Picks a number from a range by a thumb moved along a straight track: the segment from minPos
// (the thumb at minValue) to maxPos (at maxValue) in the slider's own space, in any direction.
// The thumb is a button that the slider drives itself, under a holder node that the slider
// moves; optional arrow buttons step the value by a tenth of the range. Every change of the
// value is told through the slider's own GUI method as "valueChanged".
class Slider : public Sprite, public iInputListener, public iGuiMethod {
public:
    Slider();
    ~Slider() override;

    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    // One body each for the node, the input listener and the drawing settings.
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void setProperties(const LuaVar& table) override { set(table); }
    void reset() override;
    void writeProperties(LuaVar& table) override;
    bool acceptsInput() const override { return true; }

    // Drags the thumb while it is held; else its hover follows the pointer. Never consumed.
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& mouse) override;
    // On the thumb it is grabbed where it is; on the groove it jumps to the pointer.
    bool onMouseDown(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseUp(const std::shared_ptr<MouseMessageData>& mouse) override;

    // Stores the value, places the thumb, and fires "valueChanged" when the value changed.
    void setValue(float value);
    void setEnabled(bool enabled);
    // Places the thumb holder on the track from the value: a value below the range at minPos,
    // one beyond it past maxPos. An empty range places it at minPos.
    void updateButtonPosition();
    // Moves the thumb to the track point nearest to the screen point less the grab offset, and
    // takes the value from there; fires "valueChanged" always.
    void setValueFromPointer(float x, float y);
    // The track from the sizes of the slider and its thumb, inset by half the thumb.
    void fitTrackToButton();
    // The decrease arrow before the start of the slider, the increase arrow after its end.
    void layoutArrowButtons();
    // The extent with the arrow buttons along the slider's direction.
    float getTotalWidth();
    float getTotalHeight();
    // A tenth of the range up or down, within the range.
    void stepBy(int direction);

    // The native callbacks of the arrow buttons; the target is the slider.
    static void stepUp(BaseObject* target, BaseObject* event);
    static void stepDown(BaseObject* target, BaseObject* event);

    bool isEnabled() const { return m_Enabled; }
    float getValue() const { return m_Value; }
    float getMinValue() const { return m_MinValue; }
    float getMaxValue() const { return m_MaxValue; }
    void setMinValue(float value);
    void setMaxValue(float value);
    bool isVertical() const { return m_Vertical; }
    // Lays nothing out again.
    void setVertical(bool vertical) { m_Vertical = vertical; }
    const PointF& getMinPos() const { return m_MinPos; }
    const PointF& getMaxPos() const { return m_MaxPos; }
    // The thumb moves only when the value is next applied.
    void setMinPos(float x, float y) { m_MinPos = PointF(x, y); }
    void setMaxPos(float x, float y) { m_MaxPos = PointF(x, y); }
    const PointF& getGrabOffset() const { return m_GrabOffset; }
    GameNode* getThumbHolder() const { return m_ThumbHolder.get(); }
    Button* getButton() const { return m_Button.get(); }
    Button* getIncreaseButton() const { return m_IncreaseButton.get(); }
    Button* getDecreaseButton() const { return m_DecreaseButton.get(); }

    // The Lua class "Slider", base "Sprite".
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<Slider>;

private:
    // Runs the peer's "valueChanged", else the native callback.
    void fireValueChanged();
    // Links the thumb holder as the last child the first time the slider is set up.
    void linkThumbHolder();
    // The thumb's own input goes off, it goes under the holder and is placed by the value.
    void fitInButton();
    // The description made through the class registry, kept when it is a button; the button it
    // replaces leaves the tree.
    void takeButton(SmartPtr<Button>& slot, SmartPtr<GameNode> made);

    bool m_Enabled = true;
    float m_Value = 0.0f;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_Vertical = false;
    PointF m_MinPos;
    PointF m_MaxPos;
    PointF m_GrabOffset;
    // Released last of the four, after the buttons.
    SmartPtr<GameNode> m_ThumbHolder;
    SmartPtr<Button> m_Button;
    SmartPtr<Button> m_IncreaseButton;
    SmartPtr<Button> m_DecreaseButton;
};

} // namespace VQ2
