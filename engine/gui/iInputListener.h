#pragma once

#include "core/Interface.h"

#include <memory>

namespace VQ2 {

class KeyboardMessageData;
class LuaVar;
class MouseMessageData;
class ScaleMessageData;
class ScrollMessageData;

// Everything that takes mouse and keyboard events. The input handler offers each event to the
// listeners topmost first until one returns true (consumed). Its destructor takes it out of every
// input handler, so a listener destroyed during a dispatch is not called again.
// A class that is also a node routes reset, setProperties, writeProperties, resetInput and
// isInside to its node operations of the same role, so that either path reaches one body.
class iInputListener : public virtual Interface {
public:
    ~iInputListener() override;

    // The flags at their defaults: self and children active, not modal.
    virtual void reset();
    // The keys "inputActive", "selfInputActive", "childrenInputActive" and "modal", each only
    // when it is a Lua boolean. Switching self input off drops the transient input state.
    virtual void setProperties(const LuaVar& table);
    // The flags that differ from their defaults; "inputActive" = false stands for both.
    virtual void writeProperties(LuaVar& table);

    virtual bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) { return false; }
    virtual bool onKeyUp(const std::shared_ptr<KeyboardMessageData>&) { return false; }
    virtual bool onChar(const std::shared_ptr<KeyboardMessageData>&) { return false; }
    virtual bool onMouseMove(const std::shared_ptr<MouseMessageData>&) { return false; }
    // Left button; a double click arrives here with the double-click flag set.
    virtual bool onMouseDown(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onMouseUp(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onMiddleDown(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onMiddleUp(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onRightDown(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onRightUp(const std::shared_ptr<MouseMessageData>&) { return false; }
    virtual bool onWheel(const std::shared_ptr<ScrollMessageData>&) { return false; }
    virtual bool onMouseLeave() { return false; }
    virtual bool onScale(const std::shared_ptr<ScaleMessageData>&) { return false; }
    // Forgets transient input state (hover, press, drag).
    virtual void resetInput() {}
    virtual bool isInside(float x, float y)
    {
        (void)x;
        (void)y;
        return false;
    }

    void setChildrenInputActive(bool active) { childrenInputActive = active; }

    bool selfInputActive = true;
    bool childrenInputActive = true;
    // Shuts every listener beneath it in the tree out of the input.
    bool modal = false;
};

} // namespace VQ2
