/*
 * Turns pointer drags, arrow presses and values set in code into one number on a straight track,
 * and keeps the thumb in step with it. setValue goes from the number to the thumb's place,
 * setValueFromPointer from a screen point to the thumb's place and then to the number; both report
 * through fireValueChanged. The thumb hangs under a holder node, so only the holder is moved. A
 * drag lives in the thumb's pressed flag and the grab offset: a press sets both, moves read them,
 * a release clears the flag. Setup from a table or a property node takes the thumb before placing
 * it.
 */
#include "gui/Slider.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "core/Rand.h"
#include "gui/Button.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <cmath>

namespace VQ2 {

namespace {

ObjectFactory* sliderRegistry()
{
    // Null without an application; the callers then take an empty button instead of making one.
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

float distance(const PointF& a, const PointF& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

} // namespace

// The holder exists from construction, so a value can be placed before any setup; linkThumbHolder
// puts it in the tree later.
Slider::Slider() : Sprite(0.0f, 0.0f), m_ThumbHolder(new GameNode())
{
    setLuaClass("Slider");
}

// The arrows, the thumb and the holder go first (the members, in reverse), then the GUI method,
// the input listener (which leaves the input handler) and the sprite.
Slider::~Slider() = default;

void Slider::linkThumbHolder()
{
    // The parent test lets set and loadFromProperties run repeatedly without linking the holder
    // twice.
    if (!m_ThumbHolder->getParent())
        GameNode::addChild(m_ThumbHolder.get(), this);
}

// --- the value ----------------------------------------------------------------------------------

void Slider::fireValueChanged()
{
    invoke(m_LuaPeer.isTable() ? m_LuaPeer.getField("valueChanged") : LuaVar(), this);
}

void Slider::setValue(float value)
{
    // A NaN on either side counts as a change.
    const bool changed = !(value == m_Value);
    // The value is stored and the thumb placed before the event, so a handler sees the new state.
    // A handler that sets the same number again fires nothing, which ends the recursion. The range
    // is not applied here; stepBy limits its own result.
    m_Value = value;
    updateButtonPosition();
    if (changed)
        fireValueChanged();
}

void Slider::setMinValue(float value)
{
    // Only the thumb follows a new range end; the value stays and no event fires. With value 5,
    // moving the range from 0..10 to 5..10 takes the thumb from the middle to the start.
    m_MinValue = value;
    updateButtonPosition();
}

void Slider::setMaxValue(float value)
{
    m_MaxValue = value;
    updateButtonPosition();
}

void Slider::updateButtonPosition()
{
    const float range = m_MaxValue - m_MinValue;
    // A range that runs downwards works because the signs cancel: 15 in 20..10 gives -5 / -10 =
    // 0.5. Equal ends would divide by zero, so they give 0.
    float f = range != 0.0f ? (m_Value - m_MinValue) / range : 0.0f;
    // A value before the start of the range (or none at all) stands at the start.
    if (!(f >= 0.0f))
        f = 0.0f;
    m_ThumbHolder->setX(m_MinPos.x + (m_MaxPos.x - m_MinPos.x) * f);
    m_ThumbHolder->setY(m_MinPos.y + (m_MaxPos.y - m_MinPos.y) * f);
}

void Slider::setValueFromPointer(float x, float y)
{
    // Taking off the grab offset turns the screen point into the place wanted for the holder in
    // the slider's own space.
    const PointF p(x - m_GrabOffset.x, y - m_GrabOffset.y);
    PointF q = m_MinPos;
    closestPointOnSegment(m_MinPos, m_MaxPos, &q, p);
    m_ThumbHolder->setLocation(q.x, q.y);
    // A track of no length has only its start.
    const float length = distance(m_MinPos, m_MaxPos);
    // The nearest point lies on the segment, so the fraction stays within 0 to 1. On a track from
    // x 10 to 110, a point at 60 gives 50 / 100 = 0.5, which is 10 in a range of 0 to 20.
    const float f = length > 0.0f ? distance(m_MinPos, q) / length : 0.0f;
    // Written directly, since the holder already stands at that point and needs no second placing.
    m_Value = (m_MaxValue - m_MinValue) * f + m_MinValue;
    fireValueChanged();
}

void Slider::stepBy(int direction)
{
    // A direction of 0 counts as down. Over 0 to 1, a step up from 0.95 gives 1.05 and stops at 1;
    // over 10 to 0, a step up from 0.5 gives -0.5 and stops at 0. Only the end ahead is checked,
    // so 15 over 0 to 10 steps down to 14.
    const float travel = (m_MaxValue - m_MinValue) / 10.0f * (direction > 0 ? 1.0f : -1.0f);
    const float end = direction > 0 ? m_MaxValue : m_MinValue;
    float value = m_Value + travel;
    // A step past the end it heads for stops there (a range may run downwards).
    if ((travel > 0.0f && value > end) || (travel < 0.0f && value < end))
        value = end;
    setValue(value);
}

void Slider::stepUp(BaseObject* target, BaseObject*)
{
    // A null target or one that is no slider makes the cast null, and the press does nothing.
    if (auto* slider = dynamic_cast<Slider*>(target))
        slider->stepBy(1);
}

void Slider::stepDown(BaseObject* target, BaseObject*)
{
    if (auto* slider = dynamic_cast<Slider*>(target))
        slider->stepBy(-1);
}

void Slider::setEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    for (Button* button : {m_Button.get(), m_IncreaseButton.get(), m_DecreaseButton.get()}) {
        if (button)
            button->setEnabled(enabled);
    }
}

// --- layout -------------------------------------------------------------------------------------

void Slider::fitTrackToButton()
{
    if (!m_Button)
        return;
    const float W = getWidth(), H = getHeight();
    const float w = m_Button->getWidth(), h = m_Button->getHeight();
    // Half a thumb is kept free at both ends, so a thumb centred on the holder stops flush with
    // the edges: height 200 and a thumb of 20 give a vertical track from y 10 to 190.
    if (m_Vertical) {
        m_MinPos = PointF(W / 2.0f, h / 2.0f);
        m_MaxPos = PointF(W / 2.0f, H - h / 2.0f);
    } else {
        m_MinPos = PointF(w / 2.0f, H / 2.0f);
        m_MaxPos = PointF(W - w / 2.0f, H / 2.0f);
    }
    updateButtonPosition();
}

void Slider::layoutArrowButtons()
{
    // The arrows sit on the middle of the end edges: a horizontal slider of 200 by 20 has decrease
    // at (0, 10) and increase at (200, 10).
    const float W = getWidth(), H = getHeight();
    if (Button* decrease = m_DecreaseButton.get()) {
        decrease->setAnchorKind(m_Vertical ? 7 : 5);
        decrease->setX(m_Vertical ? W / 2.0f : 0.0f);
        decrease->setY(m_Vertical ? 0.0f : H / 2.0f);
    }
    if (Button* increase = m_IncreaseButton.get()) {
        increase->setAnchorKind(m_Vertical ? 1 : 3);
        increase->setX(m_Vertical ? W / 2.0f : W);
        increase->setY(m_Vertical ? H : H / 2.0f);
    }
}

float Slider::getTotalWidth()
{
    float width = getWidth();
    // Arrows add to the width only when they stand beside the slider: 200 with two arrows of 20
    // gives 240, while a vertical slider reports 200.
    if (!m_Vertical) {
        for (Button* button : {m_DecreaseButton.get(), m_IncreaseButton.get()})
            width += button ? button->getWidth() : 0.0f;
    }
    return width;
}

float Slider::getTotalHeight()
{
    float height = getHeight();
    if (m_Vertical) {
        for (Button* button : {m_DecreaseButton.get(), m_IncreaseButton.get()})
            height += button ? button->getHeight() : 0.0f;
    }
    return height;
}

// --- input --------------------------------------------------------------------------------------

// A slider without a thumb takes no mouse input.

bool Slider::onMouseMove(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse || !m_Enabled || !m_Button)
        return false;
    // No inside test is made while the thumb is held, so a drag goes on when the pointer leaves
    // the slider, and hover stays as it was.
    if (m_Button->hasFlag(Button::kPressed))
        setValueFromPointer(mouse->x, mouse->y);
    else
        m_Button->setFlag(Button::kHover, m_Button->isInside(mouse->x, mouse->y));
    return false;
}

bool Slider::onMouseDown(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse || !m_Button || !m_Enabled)
        return false;
    const bool onThumb = m_Button->isInside(mouse->x, mouse->y);
    if (!onThumb && !Sprite::isInside(mouse->x, mouse->y))
        return false;
    // Starts as the slider's screen origin, which alone sends the holder to the pointer on a
    // groove press.
    m_GrabOffset = getScreenPoint();
    if (onThumb) {
        // The thumb keeps its distance to the pointer instead of jumping to it.
        const PointF holder = m_ThumbHolder->getScreenPoint();
        // With the slider at screen x 100, the holder at 130 and the pointer at 134, the offset is
        // 100 + 4 = 104. The press itself gives 134 - 104 = 30, the holder's present place, and a
        // move to 144 gives 40.
        m_GrabOffset.x += mouse->x - holder.x;
        m_GrabOffset.y += mouse->y - holder.y;
    }
    // Fires "valueChanged" even when the thumb stays put, and does so before the pressed flag is
    // set.
    setValueFromPointer(mouse->x, mouse->y);
    m_Button->setFlag(Button::kPressed, true);
    m_Button->setFlag(Button::kHover, true);
    return true;
}

bool Slider::onMouseUp(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse || !m_Button)
        return false;
    const bool onThumb = m_Button->isInside(mouse->x, mouse->y);
    // Must be worked out before the pressed flag is cleared below. A release outside the slider,
    // or on a disabled one, still ends the drag but is not consumed.
    const bool consumed =
        m_Enabled && (onThumb || Sprite::isInside(mouse->x, mouse->y)) && m_Button->hasFlag(Button::kPressed);
    m_Button->setFlag(Button::kHover, onThumb);
    m_Button->setFlag(Button::kPressed, false);
    return consumed;
}

// --- buttons ------------------------------------------------------------------------------------

void Slider::takeButton(SmartPtr<Button>& slot, SmartPtr<GameNode> made)
{
    if (slot)
        slot->setRemoved(true);
    // An empty or non-button object leaves the slot empty, which reset uses to drop its buttons.
    slot = dynamicPointerCast<Button>(made);
}

void Slider::fitInButton()
{
    if (!m_Button)
        return;
    // The slider sets the thumb's hover and pressed flags itself, so the thumb must not also react
    // to the mouse on its own.
    if (m_Button->selfInputActive) {
        m_Button->selfInputActive = false;
        m_Button->resetInput();
    }
    GameNode::addChild(m_Button.get(), m_ThumbHolder.get());
    // Setting the value it already has places the thumb without an event.
    setValue(m_Value);
}

// --- descriptions -------------------------------------------------------------------------------

void Slider::reset()
{
    Sprite::reset();
    iInputListener::reset();
    // The fields are written directly rather than through the setters, so a reset fires no
    // "valueChanged".
    m_Value = 0.0f;
    m_MinValue = 0.0f;
    m_MaxValue = 1.0f;
    m_Enabled = true;
    m_Vertical = false;
    m_MinPos = m_MaxPos = m_GrabOffset = PointF();
    for (SmartPtr<Button>* slot : {&m_Button, &m_IncreaseButton, &m_DecreaseButton})
        takeButton(*slot, SmartPtr<GameNode>());
}

void Slider::set(const LuaVar& table)
{
    Sprite::set(table);
    iInputListener::setProperties(table);
    linkThumbHolder();
    if (!table.isTable())
        return;
    bool tookButton = false;
    const LuaVar button = table.getField("button");
    // A native object, bare or behind a table with a native field, is used as it is; a plain table
    // is a description to build a button from.
    if (button.isLightUserdata() || (button.isTable() && !button.getNativeField().isNil())) {
        takeButton(m_Button, SmartPtr<GameNode>(dynamic_cast<GameNode*>(button.getInterface())));
        tookButton = true;
    } else if (button.isTable()) {
        ObjectFactory* registry = sliderRegistry();
        takeButton(m_Button, registry ? registry->createFromTable(button) : SmartPtr<GameNode>());
        tookButton = true;
    }
    bool flag = false;
    // Read after the thumb is taken, so a change of state reaches the new thumb too.
    if (table.readBoolField("enabled", flag))
        setEnabled(flag);
    table.readBoolField("vertical", m_Vertical);
    table.readNumberField("minX", m_MinPos.x);
    table.readNumberField("minY", m_MinPos.y);
    table.readNumberField("maxX", m_MaxPos.x);
    table.readNumberField("maxY", m_MaxPos.y);
    float number = 0.0f;
    if (table.readNumberField("minValue", number))
        setMinValue(number);
    if (table.readNumberField("maxValue", number))
        setMaxValue(number);
    // The range comes first, so a "valueChanged" handler run from here already sees the new ends.
    if (table.readNumberField("value", number))
        setValue(number);
    if (tookButton)
        fitInButton();
    layoutArrowButtons();
    // The track ends were written straight into the fields, so a table that changes only them
    // needs this to move the thumb.
    updateButtonPosition();
}

void Slider::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Sprite::loadFromProperties(node);
    linkThumbHolder();
    if (node->hasProperty("enabled"))
        setEnabled(propertyToBool(node->getPropertyRef("enabled")));
    if (node->hasProperty("minvalue"))
        setMinValue(propertyToFloat(node->getPropertyRef("minvalue")));
    if (node->hasProperty("maxvalue"))
        setMaxValue(propertyToFloat(node->getPropertyRef("maxvalue")));
    if (node->hasProperty("vertical"))
        m_Vertical = propertyToBool(node->getPropertyRef("vertical"));
    // One given coordinate is enough to keep the track as described; the others then hold their
    // earlier values.
    bool hasTrack = false;
    const struct {
        const char* key;
        float* coordinate;
    } track[] = {{"minx", &m_MinPos.x}, {"miny", &m_MinPos.y}, {"maxx", &m_MaxPos.x}, {"maxy", &m_MaxPos.y}};
    for (const auto& entry : track) {
        if (node->hasProperty(entry.key)) {
            *entry.coordinate = propertyToFloat(node->getPropertyRef(entry.key));
            hasTrack = true;
        }
    }
    ObjectFactory* registry = sliderRegistry();
    auto made = [&](const char* key) {
        return registry ? registry->createFromNode(node->getNode(key).get()) : SmartPtr<GameNode>();
    };
    if (node->hasProperty("button")) {
        // Comes after the range and track are read, since fitInButton places the thumb by them,
        // and before fitTrackToButton, which needs the thumb's size.
        takeButton(m_Button, made("button"));
        fitInButton();
    }
    const struct {
        const char* key;
        SmartPtr<Button>* slot;
        Callback callback;
    } arrows[] = {{"incbutton", &m_IncreaseButton, &Slider::stepUp},
                  {"decbutton", &m_DecreaseButton, &Slider::stepDown}};
    for (const auto& arrow : arrows) {
        if (!node->hasProperty(arrow.key))
            continue;
        takeButton(*arrow.slot, made(arrow.key));
        if (Button* button = arrow.slot->get()) {
            // stepUp and stepDown find their slider through this target; without it the arrows
            // would do nothing.
            button->setTarget(this);
            button->m_Callback = arrow.callback;
            GameNode::addChild(button, this);
        }
    }
    if (!hasTrack)
        fitTrackToButton();
}

void Slider::writeProperties(LuaVar& table)
{
    Sprite::writeProperties(table);
    iInputListener::writeProperties(table);
    if (!m_Enabled)
        table["enabled"] = false;
    if (m_Vertical)
        table["vertical"] = true;
    // The keys are those set reads, and the last column repeats the defaults of the fields and of
    // reset. The three must change together, as a number equal to its default is left out:
    // maxValue 1 is not written, 10 is.
    const struct {
        const char* key;
        float value;
        float standard;
    } numbers[] = {{"minX", m_MinPos.x, 0.0f}, {"minY", m_MinPos.y, 0.0f},     {"maxX", m_MaxPos.x, 0.0f},
                   {"maxY", m_MaxPos.y, 0.0f}, {"minValue", m_MinValue, 0.0f}, {"maxValue", m_MaxValue, 1.0f},
                   {"value", m_Value, 0.0f}};
    for (const auto& entry : numbers) {
        if (entry.value != entry.standard)
            table[entry.key] = static_cast<double>(entry.value);
    }
}

} // namespace VQ2
