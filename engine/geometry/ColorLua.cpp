/*
 * Carries colours to and from Lua values. Reading picks a route by the value's type; writing
 * leaves out channels equal to 1, which a default Color already holds when the table is read back
 * into it.
 */
#include "geometry/Color.h"
#include "script/LuaVar.h"

namespace VQ2 {

void Color::fromLua(const LuaVar& value, Color& out)
{
    if (value.isTable()) {
        // The name is tried first and the position only if that fails. Only the float is written,
        // so packed is stale after a table.
        auto channel = [&](const char* names, int position, float& target) {
            if (!value.readNumberField(names, target))
                value.readIndexedNumberField(position, target);
        };
        channel("alpha|a", 1, out.a);
        channel("red|r", 2, out.r);
        channel("green|g", 3, out.g);
        channel("blue|b", 4, out.b);
    } else if (value.isNumber()) {
        out.setFromNumber(value.toNumber());
    } else if (value.isString()) {
        fromName(value.toString(), out);
    }
}

void Color::toLua(LuaVar& table, const Color& color)
{
    if (!table.isTable())
        table.setNewTable();
    if (color.a != 1.0f)
        table["a"] = static_cast<double>(color.a);
    if (color.r != 1.0f)
        table["r"] = static_cast<double>(color.r);
    if (color.g != 1.0f)
        table["g"] = static_cast<double>(color.g);
    if (color.b != 1.0f)
        table["b"] = static_cast<double>(color.b);
}

} // namespace VQ2
