#pragma once

#include "core/SmartPtr.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"
#include "script/Factory.h"

#include <memory>

namespace VQ2 {

class Slider;

// Shows a larger area of content through a window of its own size: the content is the children
// of one inner sprite, the scroll area, which the panel clips to the visible part and moves to
// scroll. Up to two sliders are its scrollbars (working over 0 to 1); the mouse wheel over the
// panel steps its vertical scrollbar, else its horizontal one. Components grow the scroll area
// to hold them.
class ScrollPanel : public Sprite, public iInputListener {
public:
    ScrollPanel();
    ~ScrollPanel() override;

    ScrollPanel(const ScrollPanel&) = delete;
    ScrollPanel& operator=(const ScrollPanel&) = delete;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void setProperties(const LuaVar& table) override { set(table); }
    bool acceptsInput() const override { return true; }
    // Keep the scrollbars at the right and bottom edges, the scroll area at least as large as
    // the visible part and its clip on that part. Never below the scrollbars' own extent.
    void setWidth(float width) override;
    void setHeight(float height) override;
    // Links the node under the scroll area, which grows to hold a sprite.
    virtual void addComponent(GameNode* node);

    // Moves the scroll area to the fraction of its overflow (within 0 to 1) and gives the
    // scrollbar that value.
    void scrollHorizontal(float fraction);
    void scrollVertical(float fraction);
    // The callbacks bound to the scrollbars: the target is the panel, the event the scrollbar.
    static void onHorizontalScrollbar(BaseObject* target, BaseObject* event);
    static void onVerticalScrollbar(BaseObject* target, BaseObject* event);
    // One wheel message over the panel is one step of a scrollbar.
    bool onWheel(const std::shared_ptr<ScrollMessageData>& wheel) override;

    // The panel's size less the scrollbar across that direction.
    float getVisibleWidth();
    float getVisibleHeight();
    Sprite* getScrollArea() const { return m_ScrollArea.get(); }
    Slider* getScrollbarHorizontal() const { return m_ScrollbarHorizontal.get(); }
    Slider* getScrollbarVertical() const { return m_ScrollbarVertical.get(); }

    // The Lua class "ScrollPanel", base "Sprite"; no methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<ScrollPanel>;

private:
    // The made object becomes the scrollbar when it is a slider; the one it replaces leaves.
    void takeScrollbar(bool vertical, SmartPtr<GameNode> made);
    // The end of both setups: tracks fitted where none was given, then the sizes applied.
    void finishSetup();
    void clipScrollArea();

    SmartPtr<Sprite> m_ScrollArea;
    SmartPtr<Slider> m_ScrollbarHorizontal;
    SmartPtr<Slider> m_ScrollbarVertical;
};

} // namespace VQ2
