/*
 * Checks how colours and quads are read from Lua values and how a colour is written back. Each
 * test evaluates a Lua expression through the fixture's eval(), hands the value to Color or Quad
 * and compares the channels, packed words or vertices. What a value does not supply keeps the
 * colour the caller started with, or the position the rectangle gives.
 */
#include "geometry/Color.h"
#include "geometry/Quad.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

class LuaReaders : public ::testing::Test {
protected:
    // The script runs statements, so the expression is assigned to a global and read back from
    // there. The next call overwrites that global.
    LuaVar eval(const std::string& expression)
    {
        lua.doString("_value = " + expression);
        return LuaVar::globalsOf(&lua).getField("_value");
    }
    LuaState lua;
};

} // namespace

TEST_F(LuaReaders, ColorFromEachKindOfValue)
{
    struct Case {
        const char* lua;
        Color expected; // starting from opaque white
    };
    const Case cases[] = {
        {"{0.5}", {0.5f, 1.0f, 1.0f, 1.0f}},
        {"{r = 0, g = 0}", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"{alpha = 0.25, blue = 0.5}", {0.25f, 1.0f, 1.0f, 0.5f}},
        {"{a = 'x', 0.75}", {0.75f, 1.0f, 1.0f, 1.0f}}, // a name that is not a number falls back to its position
        {"4278255360", {1.0f, 0.0f, 1.0f, 0.0f}},       // 0xFF00FF00
        {"'grey'", {}},
        {"'Gray'", Color::white},
        {"'orange'", Color::white},
        {"true", Color::white},
        {"nil", Color::white},
    };
    // The expected grey is taken from the name lookup, so the {} in the table for 'grey' is only a
    // filler that the loop replaces.
    Color grey = Color::white;
    Color::fromName("gray", grey);
    for (const Case& c : cases) {
        // Starts from white on each round, so a value that cannot be read must leave white behind.
        Color out = Color::white;
        Color::fromLua(eval(c.lua), out);
        const Color expected = std::string(c.lua) == "'grey'" ? grey : c.expected;
        EXPECT_EQ(out, expected) << c.lua;
    }
    Color half = Color::white;
    Color::fromLua(eval("{0.5}"), half);
    EXPECT_EQ(half.packed, 0xFFFFFFFFu); // the caller repacks
    // 0.5 * 255 = 127.5 rounds up to 128, which is 0x80 in the alpha byte.
    half.updatePacked();
    EXPECT_EQ(half.packed, 0x80FFFFFFu);
}

TEST_F(LuaReaders, ColorToLuaWritesOnlyChannelsThatAreNotOne)
{
    // Starts from nil to show that toLua() makes the table itself when there is none.
    LuaVar table = eval("nil");
    Color::toLua(table, Color{1.0f, 1.0f, 0.25f, 1.0f});
    ASSERT_TRUE(table.isTable());
    EXPECT_TRUE(table.getField("a").isNil());
    EXPECT_FLOAT_EQ(table.getField("g").toFloat(), 0.25f);
    LuaVar white = eval("{}");
    Color::toLua(white, Color::white);
    EXPECT_EQ(white.begin(), white.end());
}

TEST_F(LuaReaders, QuadFromRectangleAndCorners)
{
    // The four numbers are x, y, width and height, so the corner opposite the first lies at 10 +
    // 30 = 40 and 20 + 40 = 60.
    Quad rect = Quad::fromLua(eval("{10, 20, 30, 40}"));
    EXPECT_EQ(rect.vertex[0].x, 10.0f);
    EXPECT_EQ(rect.vertex[2].x, 40.0f);
    EXPECT_EQ(rect.vertex[2].y, 60.0f);
    EXPECT_TRUE(rect.boundsDirty && rect.rectangleDirty && rect.convexDirty);

    Quad keyed = Quad::fromLua(eval("{aX = 1, aY = 2, w = 3, h = 4}"));
    EXPECT_EQ(keyed.getBounds().width, 3.0f);

    // A corner takes x, y, u, v and colour by position or by name. What it omits keeps its
    // default, such as y = 0 and white.
    Quad corners = Quad::fromLua(eval("{{x = -5, color = 'red'}, {10, 0}, {15, 15, 1, 1, 0xFF0000FF}}"));
    EXPECT_EQ(corners.vertex[0].x, -5.0f);
    EXPECT_EQ(corners.vertex[0].y, 0.0f);
    EXPECT_EQ(corners.vertex[1].x, 10.0f);
    EXPECT_EQ(corners.vertex[3].x, 0.0f); // absent corner: placed by the (empty) rectangle
    EXPECT_EQ(corners.vertex[0].packed, 0xFFFF0000u);
    EXPECT_EQ(corners.vertex[2].x, 15.0f);
    EXPECT_EQ(corners.vertex[2].u, 1.0f);
    EXPECT_EQ(corners.vertex[2].packed, 0xFF0000FFu);
    EXPECT_EQ(corners.vertex[1].packed, 0xFFFFFFFFu);

    // Corners adjust a rectangle given by name.
    Quad adjusted = Quad::fromLua(eval("{aX = 0, aY = 0, w = 10, h = 10, [3] = {u = 0.5}}"));
    EXPECT_EQ(adjusted.vertex[2].x, 10.0f);
    EXPECT_EQ(adjusted.vertex[2].u, 0.5f);
}
