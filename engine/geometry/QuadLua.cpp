/*
 * Reads a quad from a Lua value in two steps: the rectangle places all four corners, then each
 * corner table found overrides just the values it carries.
 */
#include "geometry/Quad.h"
#include "script/LuaVar.h"

namespace VQ2 {

Quad Quad::fromLua(const LuaVar& value)
{
    RectangleF bounds;
    value.toRect(bounds);
    Quad quad = fromShapeRect(bounds);
    if (value.isTable()) {
        for (int i = 0; i < 4; ++i) {
            const LuaVar corner = value.get(i + 1);
            // In the plain form {x, y, width, height} the positions 1 to 4 hold numbers, so every
            // corner is skipped and stays on the rectangle.
            if (!corner.isTable())
                continue;
            QuadCorner& vertex = quad.vertex[i];
            auto number = [&](const char* key, int position, float& target) {
                if (!corner.readNumberField(key, target))
                    corner.readIndexedNumberField(position, target);
            };
            number("x", 1, vertex.x);
            number("y", 2, vertex.y);
            number("u", 3, vertex.u);
            number("v", 4, vertex.v);
            LuaVar color = corner.getField("color");
            if (color.isNil())
                color = corner.get(5);
            if (!color.isNil()) {
                Color c = quad.getCornerColor(i);
                Color::fromLua(color, c);
                // setCornerColor copies the packed word as given, so it has to match the channels
                // first.
                c.updatePacked();
                quad.setCornerColor(i, c);
            }
        }
    }
    quad.markDirty();
    return quad;
}

} // namespace VQ2
