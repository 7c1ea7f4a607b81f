/*
 * Converts anchor points to and from Lua values, in forms chosen so that what toLua writes fromLua
 * can read back. Reading starts from the default rounded top-left and replaces only what the value
 * supplies, so unusable input leaves that default.
 */
#include "render/AnchorPoint.h"
#include "script/LuaVar.h"

namespace VQ2 {

AnchorPoint AnchorPoint::fromLua(const LuaVar& value)
{
    AnchorPoint point;
    if (value.isString()) {
        const int32_t kind = kindFromName(value.toString());
        if (kind >= 0)
            point.type = kind;
    } else if (value.isTable()) {
        value.readBoolField("roundDown", point.roundDown);
        std::string typeName;
        if (value.readStringField("type", typeName)) {
            // A type name that matches nothing stays top-left; the coordinates are not consulted.
            const int32_t kind = kindFromName(typeName);
            if (kind >= 0)
                point.type = kind;
        } else {
            float px = 0.0f, py = 0.0f;
            // The named field comes first and the array slot is the fallback. Both coordinates
            // must be found; a lone one is dropped and the point stays top-left.
            const bool hasX = value.readNumberField("x", px) || value.readIndexedNumberField(1, px);
            const bool hasY = value.readNumberField("y", py) || value.readIndexedNumberField(2, py);
            if (hasX && hasY) {
                point.type = kExplicit;
                point.x = px;
                point.y = py;
            }
        }
    }
    return point;
}

void AnchorPoint::toLua(LuaVar& out, const AnchorPoint& point)
{
    LuaState* state = out.getState();
    if (point.isNamed() && point.roundDown) {
        out = LuaVar::fromString(state, nameOf(point.type));
        return;
    }
    out.setNewTable();
    // Rounding is the default when read, so only its absence needs writing.
    if (!point.roundDown)
        out["roundDown"] = false;
    if (point.isNamed()) {
        out["type"] = LuaVar::fromString(state, nameOf(point.type));
    } else {
        out["x"] = LuaVar::fromNumber(state, point.x);
        out["y"] = LuaVar::fromNumber(state, point.y);
    }
}

} // namespace VQ2
