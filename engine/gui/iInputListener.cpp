/*
 * Keeps the input flags of a listener and carries them to and from Lua tables. Flags at their
 * defaults are not written, so a table read back should start from a listener that was reset.
 */
#include "gui/iInputListener.h"

#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

// The destructor lives with the input handler (app/InputHandler.cpp), which it leaves.

void iInputListener::reset()
{
    selfInputActive = true;
    childrenInputActive = true;
    modal = false;
}

void iInputListener::setProperties(const LuaVar& table)
{
    bool value = false;
    if (table.readBoolField("inputActive", value)) {
        if (value != selfInputActive) {
            selfInputActive = value;
            if (!value)
                resetInput();
        }
        childrenInputActive = value;
    }
    // Read after "inputActive", so the narrower keys win: inputActive = false with selfInputActive
    // = true ends with self on and children off.
    if (table.readBoolField("selfInputActive", value) && value != selfInputActive) {
        selfInputActive = value;
        if (!value)
            resetInput();
    }
    if (table.readBoolField("childrenInputActive", value))
        childrenInputActive = value;
    if (table.readBoolField("modal", value))
        modal = value;
}

void iInputListener::writeProperties(LuaVar& table)
{
    // setProperties expands this single key to both flags again.
    if (!selfInputActive && !childrenInputActive) {
        table["inputActive"] = false;
    } else {
        if (!selfInputActive)
            table["selfInputActive"] = false;
        if (!childrenInputActive)
            table["childrenInputActive"] = false;
    }
    if (modal)
        table["modal"] = true;
}

} // namespace VQ2
