#pragma once

#include <cstdint>
#include <string>

namespace VQ2 {

class LuaVar;

// A point of a width × height box (y down): one of nine named positions, resolved against the
// box size, or an explicit point. Anchors and pivots of drawn things are these.
struct AnchorPoint {
    enum Kind : int32_t {
        kTopLeft = 0,
        kTop = 1,
        kTopRight = 2,
        kLeft = 3,
        kCenter = 4,
        kRight = 5,
        kBottomLeft = 6,
        kBottom = 7,
        kBottomRight = 8,
        kExplicit = 9,
    };

    // The nine names in kind order, ended by a null entry: the vocabulary of Lua values and
    // property files alike.
    static const char* const kNames[10];

    int32_t type = kTopLeft;
    float x = 0.0f;
    float y = 0.0f;
    bool roundDown = true;

    AnchorPoint() = default;
    AnchorPoint(int32_t kind) : type(kind) {}
    AnchorPoint(float px, float py) : type(kExplicit), x(px), y(py) {}

    bool isNamed() const { return type >= kTopLeft && type <= kBottomRight; }

    // Recomputes x and y of a named position for the size (floored when roundDown); an explicit
    // point stays where it is.
    void resolve(float width, float height);

    // The kind of an exact, case-sensitive name; -1 for any other text.
    static int32_t kindFromName(const std::string& name);
    // The name of a named kind; empty for any other.
    static const char* nameOf(int32_t kind);

    // A point from a Lua value: a name, or a table with "type" (a name) or x/y ([1]/[2]) and
    // "roundDown". Not resolved. Anything else gives the rounded top-left.
    static AnchorPoint fromLua(const LuaVar& value);
    // The Lua form: the name for a rounded named point, else a table. `out` must be bound to a
    // state; it is rebound to the new value.
    static void toLua(LuaVar& out, const AnchorPoint& point);
};

} // namespace VQ2
