/*
 * Shows a window onto an area that may be larger than the panel. Components hang under the scroll
 * area, which is clipped to the visible part and moved by negative offsets. Both description
 * readers take sizes, then components, then scrollbars, and end in finishSetup, which lays
 * everything out again. The scrollbar callbacks lead to scrollHorizontal and scrollVertical, which
 * place the area from a fraction and write that fraction back to the bar.
 */
#include "gui/ScrollPanel.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "core/PropertyTree.h"
#include "gui/Button.h"
#include "gui/Slider.h"
#include "script/LuaCall.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// Null without an application; descriptions then make neither components nor scrollbars.
ObjectFactory* scrollPanelRegistry()
{
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

// A fraction within 0 to 1; none at all is 0.
float withinEnds(float fraction)
{
    if (fraction > 1.0f)
        return 1.0f;
    // A NaN fails both comparisons and so comes out as 0, which keeps it out of the area's
    // position.
    return fraction >= 0.0f ? fraction : 0.0f;
}

} // namespace

// The size setters and the scroll methods use the area without a check, so it is made here and has
// to stay for the panel's whole life.
ScrollPanel::ScrollPanel() : Sprite(0.0f, 0.0f), m_ScrollArea(new Sprite())
{
    setLuaClass("ScrollPanel");
    m_ScrollArea->setName("Scroll Area");
    GameNode::addChild(m_ScrollArea.get(), this);
}

// The scrollbars and the scroll area go first (the members, in reverse), then the input listener
// (which leaves the input handler) and the sprite.
ScrollPanel::~ScrollPanel() = default;

// --- sizes --------------------------------------------------------------------------------------

float ScrollPanel::getVisibleWidth()
{
    // Only the vertical bar takes width away: a panel 200 wide with a bar of 16 shows 184.
    return getWidth() - (m_ScrollbarVertical ? m_ScrollbarVertical->getWidth() : 0.0f);
}

float ScrollPanel::getVisibleHeight()
{
    return getHeight() - (m_ScrollbarHorizontal ? m_ScrollbarHorizontal->getHeight() : 0.0f);
}

void ScrollPanel::clipScrollArea()
{
    // In the panel's space: the window stays put while the area moves under it.
    m_ScrollArea->setClipRect(0.0f, 0.0f, getVisibleWidth(), getVisibleHeight());
}

void ScrollPanel::setWidth(float width)
{
    // The panel cannot become narrower than its horizontal bar is long.
    if (m_ScrollbarHorizontal && width < m_ScrollbarHorizontal->getTotalWidth())
        width = m_ScrollbarHorizontal->getTotalWidth();
    if (Slider* bar = m_ScrollbarVertical.get()) {
        const float barWidth = bar->getWidth();
        if (width < barWidth)
            width = barWidth;
        // Keeps the vertical bar at the right edge: a width of 200 and a bar of 16 put it at x
        // 184.
        bar->setX(width - barWidth);
    }
    Sprite::setWidth(width);
    // The area is widened to fill the window but not narrowed. Without a vertical bar, shrinking a
    // panel from 300 to 200 leaves an area of 300, which can then be scrolled by 100.
    if (getVisibleWidth() > m_ScrollArea->getWidth())
        m_ScrollArea->setWidth(getVisibleWidth());
    clipScrollArea();
}

// Mirrors setWidth with the bars' roles swapped: the vertical bar sets the least height, and the
// horizontal one is kept at the bottom edge.
void ScrollPanel::setHeight(float height)
{
    if (m_ScrollbarVertical && height < m_ScrollbarVertical->getTotalHeight())
        height = m_ScrollbarVertical->getTotalHeight();
    if (Slider* bar = m_ScrollbarHorizontal.get()) {
        const float barHeight = bar->getHeight();
        if (height < barHeight)
            height = barHeight;
        bar->setY(height - barHeight);
    }
    Sprite::setHeight(height);
    if (getVisibleHeight() > m_ScrollArea->getHeight())
        m_ScrollArea->setHeight(getVisibleHeight());
    clipScrollArea();
}

void ScrollPanel::addComponent(GameNode* node)
{
    if (!node)
        return;
    // Linked under the area rather than the panel, so that it moves with the scrolling. A node
    // that is not a sprite is still linked, but does not change the area's size.
    GameNode::addChild(node, m_ScrollArea.get());
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite)
        return;
    // The area only grows; the scroll position is not applied again.
    const float right = sprite->getX() - sprite->getAnchor().x + sprite->getWidth();
    // The right edge allows for the anchor: x 150, anchor 10 and width 80 give 220, so an area of
    // 200 grows to 220.
    if (right > m_ScrollArea->getWidth())
        m_ScrollArea->setWidth(right);
    const float bottom = sprite->getY() - sprite->getAnchor().y + sprite->getHeight();
    if (bottom > m_ScrollArea->getHeight())
        m_ScrollArea->setHeight(bottom);
}

// --- scrolling ----------------------------------------------------------------------------------

void ScrollPanel::scrollHorizontal(float fraction)
{
    // Never past the ends, whatever the scrollbar's range.
    fraction = withinEnds(fraction);
    // The overflow is the part of the area that does not fit. An area of 500 in a window of 200
    // overflows by 300, so a fraction of 0.5 puts it at x -150; an area that fits stays at 0.
    const float overflow = m_ScrollArea->getWidth() - getVisibleWidth();
    m_ScrollArea->setX(overflow > 0.0f ? -(overflow * fraction) : 0.0f);
    // The scrollbar fires nothing when it holds the value already, so its callback ends here.
    if (m_ScrollbarHorizontal)
        m_ScrollbarHorizontal->setValue(fraction);
}

void ScrollPanel::scrollVertical(float fraction)
{
    fraction = withinEnds(fraction);
    const float overflow = m_ScrollArea->getHeight() - getVisibleHeight();
    m_ScrollArea->setY(overflow > 0.0f ? -(overflow * fraction) : 0.0f);
    if (m_ScrollbarVertical)
        m_ScrollbarVertical->setValue(fraction);
}

// The target is the panel that takeScrollbar set on the bar, and the event has to be the bar
// itself; with other types the call does nothing.
void ScrollPanel::onHorizontalScrollbar(BaseObject* target, BaseObject* event)
{
    auto* panel = dynamic_cast<ScrollPanel*>(target);
    auto* bar = dynamic_cast<Slider*>(event);
    if (panel && bar)
        panel->scrollHorizontal(bar->getValue());
}

void ScrollPanel::onVerticalScrollbar(BaseObject* target, BaseObject* event)
{
    auto* panel = dynamic_cast<ScrollPanel*>(target);
    auto* bar = dynamic_cast<Slider*>(event);
    if (panel && bar)
        panel->scrollVertical(bar->getValue());
}

bool ScrollPanel::onWheel(const std::shared_ptr<ScrollMessageData>& wheel)
{
    // Only the panel under the pointer scrolls; the vertical scrollbar comes first.
    if (!wheel || !Sprite::isInside(wheel->x, wheel->y))
        return false;
    Slider* bar = m_ScrollbarVertical ? m_ScrollbarVertical.get() : m_ScrollbarHorizontal.get();
    if (!bar)
        return false;
    // The wheel turned away from the user goes towards the start.
    Button* arrow = wheel->up ? bar->getDecreaseButton() : bar->getIncreaseButton();
    const LuaVar handler = m_LuaPeer.isTable() ? m_LuaPeer.getField("onScroll") : LuaVar();
    if (arrow) {
        // As a click of the arrow: a Lua "onScroll" (panel, scrollbar) instead of its step.
        arrow->invoke(handler, this);
    } else if (handler.isCallable()) {
        // A scrollbar without arrows (one made from a table) takes the same steps itself.
        handler.callWith(static_cast<LuaObject*>(this), static_cast<LuaObject*>(bar));
    } else {
        bar->stepBy(wheel->up ? -1 : 1);
    }
    // True whenever the panel has a bar and the pointer is inside, even if the bar was at its end
    // already.
    return true;
}

// --- descriptions -------------------------------------------------------------------------------

void ScrollPanel::takeScrollbar(bool vertical, SmartPtr<GameNode> made)
{
    SmartPtr<Slider>& slot = vertical ? m_ScrollbarVertical : m_ScrollbarHorizontal;
    // A new description replaces the bar on that side, so the old one is flagged as removed before
    // the slot lets go of it.
    if (slot)
        slot->setRemoved(true);
    // A null or an object that is not a slider leaves the slot empty, and the panel goes on
    // without that bar.
    slot = dynamicPointerCast<Slider>(made);
    Slider* bar = slot.get();
    if (!bar)
        return;
    GameNode::addChild(bar, this);
    bar->setTarget(this);
    bar->m_Callback = vertical ? &ScrollPanel::onVerticalScrollbar : &ScrollPanel::onHorizontalScrollbar;
    // The decrease arrow stands before the track's start: the track moves in by it.
    if (Button* decrease = bar->getDecreaseButton()) {
        // The shift is along the bar's own axis, while setWidth and setHeight place each bar on
        // the other axis, so they do not undo it.
        if (vertical)
            bar->setY(bar->getY() + decrease->getHeight());
        else
            bar->setX(bar->getX() + decrease->getWidth());
    }
}

void ScrollPanel::finishSetup()
{
    // A track end of 0 along the bar's axis counts as no length given. The fitting comes before
    // the size setters below, which read the bars' total lengths.
    if (m_ScrollbarVertical && m_ScrollbarVertical->getMaxPos().y == 0.0f)
        m_ScrollbarVertical->fitTrackToButton();
    if (m_ScrollbarHorizontal && m_ScrollbarHorizontal->getMaxPos().x == 0.0f)
        m_ScrollbarHorizontal->fitTrackToButton();
    // Setting the same size again has an effect: the bars may have come after the sizes were read,
    // and this puts them at their edges, applies their least lengths and clips the area to the
    // smaller window.
    setWidth(getWidth());
    setHeight(getHeight());
}

void ScrollPanel::set(const LuaVar& table)
{
    Sprite::set(table);
    iInputListener::setProperties(table);
    if (!table.isTable())
        return;
    float number = 0.0f;
    if (table.readNumberField("width", number))
        setWidth(number);
    if (table.readNumberField("height", number))
        setHeight(number);
    ObjectFactory* registry = scrollPanelRegistry();
    const LuaVar components = table.getField("components");
    if (components.isTable() && registry) {
        for (const auto& entry : components) {
            const LuaVar description = entry.value();
            // Other entries are skipped, and a table that makes no node gives a null, which
            // addComponent ignores.
            if (description.isTable())
                addComponent(registry->createFromTable(description).get());
        }
    }
    const LuaVar horizontal = table.getField("scrollbar_horizontal|scrollbarHorizontal");
    // Without a registry a null is passed on, so a bar that was there before is still removed.
    if (horizontal.isTable())
        takeScrollbar(false, registry ? registry->createFromTable(horizontal) : SmartPtr<GameNode>());
    const LuaVar vertical = table.getField("scrollbar_vertical|scrollbarVertical");
    if (vertical.isTable())
        takeScrollbar(true, registry ? registry->createFromTable(vertical) : SmartPtr<GameNode>());
    finishSetup();
}

void ScrollPanel::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Sprite::loadFromProperties(node);
    if (node->hasProperty("width"))
        setWidth(propertyToFloat(node->getPropertyRef("width")));
    if (node->hasProperty("height"))
        setHeight(propertyToFloat(node->getPropertyRef("height")));
    ObjectFactory* registry = scrollPanelRegistry();
    const std::shared_ptr<PropertyVector> components = node->getVector("components");
    if (components && registry) {
        for (int32_t i = 0; i < components->size(); ++i)
            addComponent(registry->createFromNode(components->getNodeAt(i).get()).get());
    }
    if (node->hasProperty("scrollbar_horizontal"))
        takeScrollbar(false, registry ? registry->createFromNode(node->getNode("scrollbar_horizontal").get())
                                      : SmartPtr<GameNode>());
    if (node->hasProperty("scrollbar_vertical"))
        takeScrollbar(true, registry ? registry->createFromNode(node->getNode("scrollbar_vertical").get())
                                     : SmartPtr<GameNode>());
    // Comes last because the layout depends on both bars.
    finishSetup();
}

} // namespace VQ2
