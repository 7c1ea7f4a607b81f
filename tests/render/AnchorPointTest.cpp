/*
 * Checks how an anchor point turns a named place into coordinates within a box, and how it passes
 * to and from Lua. The plain tests call resolve and the name lookups directly. The fixture's tests
 * run Lua source through eval, hand the value to fromLua, and send toLua's result through describe
 * so that tables compare as text. Both helpers pass values through globals of the fixture's one
 * Lua state.
 */
#include "render/AnchorPoint.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

class AnchorPointLua : public ::testing::Test {
protected:
    LuaVar eval(const std::string& expression)
    {
        // The expression is assigned afresh each time, so a case of "nil" clears the global and
        // can't read the previous case's value.
        lua.doString("_value = " + expression);
        return LuaVar::globalsOf(&lua).getField("_value");
    }
    // The Lua text of a value, for comparing tables: fields in a fixed order.
    std::string describe(const LuaVar& value)
    {
        LuaVar::globalsOf(&lua)["_probe"] = value;
        // tostring turns an absent field into "nil", so the expected texts also show which fields
        // toLua left out.
        lua.doString("local v = _probe\n"
                     "if type(v) ~= 'table' then _text = tostring(v) else\n"
                     "  _text = string.format('type=%s x=%s y=%s roundDown=%s', tostring(v.type), tostring(v.x),\n"
                     "                        tostring(v.y), tostring(v.roundDown)) end");
        return LuaVar::globalsOf(&lua).getField("_text").toString();
    }
    LuaState lua;
};

} // namespace

TEST(AnchorPoint, ResolvesTheNineNamesAgainstABox)
{
    struct Case {
        int type;
        float x, y;
    };
    // Halves round down by default: 101 / 2 = 50.5 gives 50, and 51 / 2 = 25.5 gives 25.
    const Case cases[] = {{0, 0, 0},    {1, 50, 0}, {2, 101, 0}, {3, 0, 25},  {4, 50, 25},
                          {5, 101, 25}, {6, 0, 51}, {7, 50, 51}, {8, 101, 51}};
    for (const Case& c : cases) {
        AnchorPoint p(c.type);
        p.resolve(101.0f, 51.0f);
        EXPECT_EQ(p.x, c.x) << AnchorPoint::kNames[c.type];
        EXPECT_EQ(p.y, c.y) << AnchorPoint::kNames[c.type];
        EXPECT_EQ(AnchorPoint::kindFromName(AnchorPoint::kNames[c.type]), c.type);
    }
    AnchorPoint exact(AnchorPoint::kCenter);
    exact.roundDown = false;
    exact.resolve(101.0f, 51.0f);
    EXPECT_EQ(exact.x, 50.5f);
    EXPECT_EQ(exact.y, 25.5f);

    // Rounding is towards minus infinity, and sizes are not clamped.
    AnchorPoint corner(AnchorPoint::kBottomRight);
    corner.resolve(-3.0f, 0.0f);
    EXPECT_EQ(corner.x, -3.0f);
    EXPECT_EQ(corner.y, 0.0f);
    AnchorPoint middle(AnchorPoint::kCenter);
    // -3 / 2 = -1.5 goes down to -2 and -1 / 2 = -0.5 to -1; truncation would give -1 and 0.
    middle.resolve(-3.0f, -1.0f);
    EXPECT_EQ(middle.x, -2.0f);
    EXPECT_EQ(middle.y, -1.0f);
}

TEST(AnchorPoint, ExplicitPointIsNeverMovedOrRounded)
{
    AnchorPoint p(7.5f, 2.25f);
    p.resolve(100.0f, 100.0f);
    EXPECT_EQ(p.type, AnchorPoint::kExplicit);
    EXPECT_EQ(p.x, 7.5f);
    EXPECT_EQ(p.y, 2.25f);
    // Names match by exact case, and -1 marks an unknown one.
    EXPECT_EQ(AnchorPoint::kindFromName("Center"), -1);
    EXPECT_EQ(AnchorPoint::kindFromName(""), -1);
    EXPECT_STREQ(AnchorPoint::nameOf(9), "");
}

TEST_F(AnchorPointLua, ReadsNamesTablesAndFallsBackToTopLeft)
{
    struct Case {
        const char* lua;
        int type;
        float x, y;
        bool roundDown;
    };
    // Type 9 is an explicit point, which needs both coordinates as numbers, by key or by position.
    // A "type" field decides alone: an unknown name gives top left even beside a usable x and y.
    // Named anchors keep x and y at 0, as nothing is resolved here. For roundDown, 0 counts as
    // true, as it does in Lua.
    const Case cases[] = {
        {"'bottomright'", 8, 0, 0, true},
        {"'Center'", 0, 0, 0, true},
        {"'middle'", 0, 0, 0, true},
        {"{x = 3}", 0, 0, 0, true},
        {"{3, 4}", 9, 3, 4, true},
        {"{x = 3, [2] = 4}", 9, 3, 4, true},
        {"{x = 'a', y = 2}", 0, 0, 0, true},
        {"{type = 'center', x = 3, y = 4}", 4, 0, 0, true},
        {"{type = 'middle', x = 3, y = 4}", 0, 0, 0, true},
        {"{roundDown = false, type = 'top'}", 1, 0, 0, false},
        {"{roundDown = 0, type = 'top'}", 1, 0, 0, true},
        {"{roundDown = false, x = -1.5, y = 2}", 9, -1.5f, 2, false},
        {"nil", 0, 0, 0, true},
        {"4", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        const AnchorPoint p = AnchorPoint::fromLua(eval(c.lua));
        EXPECT_EQ(p.type, c.type) << c.lua;
        EXPECT_EQ(p.x, c.x) << c.lua;
        EXPECT_EQ(p.y, c.y) << c.lua;
        EXPECT_EQ(p.roundDown, c.roundDown) << c.lua;
    }
}

TEST_F(AnchorPointLua, WritesNamesOrTablesAndRoundTrips)
{
    AnchorPoint bottom(AnchorPoint::kBottom);
    AnchorPoint top(AnchorPoint::kTop);
    top.roundDown = false;
    AnchorPoint point(7.5f, 2.0f);
    AnchorPoint unroundedPoint(-1.0f, 0.25f);
    unroundedPoint.roundDown = false;
    struct Case {
        AnchorPoint point;
        const char* text;
    };
    // A bare name can't carry roundDown = false, so that anchor becomes a table. When rounding is
    // on the field is left out, and reading it back gives true.
    const Case cases[] = {
        {bottom, "bottom"},
        {top, "type=top x=nil y=nil roundDown=false"},
        {point, "type=nil x=7.5 y=2 roundDown=nil"},
        {unroundedPoint, "type=nil x=-1 y=0.25 roundDown=false"},
    };
    for (const Case& c : cases) {
        LuaVar out(&lua);
        AnchorPoint::toLua(out, c.point);
        EXPECT_EQ(describe(out), c.text);
        const AnchorPoint back = AnchorPoint::fromLua(out);
        EXPECT_EQ(back.type, c.point.type) << c.text;
        EXPECT_EQ(back.roundDown, c.point.roundDown) << c.text;
        // A named anchor's coordinates aren't written, so only explicit points can be compared by
        // x and y.
        if (c.point.type == AnchorPoint::kExplicit) {
            EXPECT_EQ(back.x, c.point.x) << c.text;
            EXPECT_EQ(back.y, c.point.y) << c.text;
        }
    }
}
