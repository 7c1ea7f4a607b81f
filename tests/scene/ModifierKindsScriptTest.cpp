// The timed modifier kinds as scripts see them: made by class name through the registry, set up
// from tables, and given their own fraction curve by a Lua method.
#include "ModifierTestSupport.h"

#include "render/PolygonF.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierLocationPolygonicPath.h"
#include "scene/Sprite.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Adds one sprite to the scripted app, which scripts reach as the global sprite. TearDown reverses
// SetUp: the sprite is released while the base fixture is still up.
class ScriptedKinds : public ScriptAppFixture {
protected:
    void SetUp() override
    {
        ScriptAppFixture::SetUp();
        sprite = SmartPtr<Sprite>(new Sprite());
        publish("sprite", sprite.get());
    }
    void TearDown() override
    {
        sprite = SmartPtr<Sprite>();
        ScriptAppFixture::TearDown();
    }
    // Runs a script that leaves its modifier in the global m; the modifier behind it.
    template <typename M> M* made(const std::string& source)
    {
        run("m = " + source);
        // The pointer owns nothing and is null when the object behind m is of another class, so
        // callers check it first and use it while the modifier lives.
        return dynamic_cast<M*>(eval("m").getInterface());
    }

    SmartPtr<Sprite> sprite;
};

} // namespace

TEST_F(ScriptedKinds, AlphaTablesChooseTheirStart)
{
    struct Case {
        const char* table;
        float nodeAlpha;
        float atHalf;
        float atEnd;
        bool fromClient;
    };
    // A lone endAlpha starts from the node, so 0.7 is 0.35 at half time. With both ends given the
    // fade runs from 0 through 0.5 to 1. A startAlpha without a numeric alpha gives no fade from
    // 0: the node is already at 1 at half time. The text 'x' counts as no alpha.
    const Case cases[] = {
        {"endAlpha = 0", 0.7f, 0.35f, 0.0f, true},
        {"alpha = 1, startAlpha = 0", 0.7f, 0.5f, 1.0f, false},
        {"startAlpha = 0", 0.7f, 1.0f, 1.0f, false},
        {"alpha = 'x', startAlpha = 0", 0.7f, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        sprite->setAlpha(c.nodeAlpha);
        auto* m = made<ModifierAlpha>(
            std::string("anim.animtree:add({ class = 'ModifierAlpha', client = sprite, duration = 200, ") + c.table +
            " })");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((m->getOptions() & Modifier::startFromClient) != 0, c.fromClient);
        // Two frames of 100 ms use up the duration of 200, so the fade of one case does not run on
        // into the next.
        frame(100);
        EXPECT_FLOAT_EQ(sprite->getAlpha(), c.atHalf);
        frame(100);
        EXPECT_FLOAT_EQ(sprite->getAlpha(), c.atEnd);
    }
    // The properties of the class.
    run("m = anim.animtree:add({ class = 'ModifierAlpha', duration = 100, alpha = 0.25 })"
        " m.startAlpha = 0.5 e = m.endAlpha s = m:getStartAlpha() m:setEndAlpha(0.75)");
    // e was read before setEndAlpha and keeps 0.25. These fractions are exact in binary, so
    // EXPECT_EQ can compare them.
    EXPECT_EQ(eval("e").toNumber(), 0.25);
    EXPECT_EQ(eval("s").toNumber(), 0.5);
    EXPECT_EQ(eval("m.endAlpha").toNumber(), 0.75);
    EXPECT_TRUE(eval("isInstanceOf(m, 'ModifierFraction') and isInstanceOf(m, 'Modifier')").toBoolean());
    // The engine scripts' helper makes one.
    auto* fade = made<ModifierAlpha>("anim.animtree:add(fadeTo(0, 400))");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getDuration(), 400);
    EXPECT_EQ(fade->getEndAlpha(), 0.0f);
}

TEST_F(ScriptedKinds, CalcFractionReplacesTheEasing)
{
    sprite->setAlpha(0.0f);
    run("m = anim.animtree:add({ class = 'ModifierAlpha', client = sprite, duration = 100, startAlpha = 0, alpha = 1,"
        "  calcFraction = function(self, t) return 1 - t end })");
    // t is 25 / 100 = 0.25, the function returns 0.75, and alpha becomes 0 + 0.75 * (1 - 0).
    frame(25);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.75f) << "runs backwards";
    EXPECT_FLOAT_EQ(eval("m.fraction").toFloat(), 0.75f);

    // A method of the class counts as well; values are not clamped.
    run("Overshooting = defineClass('Overshooting', 'ModifierAlpha')"
        " function Overshooting:calcFraction(t) return 2 end"
        " o = anim.animtree:add({ class = 'ModifierAlpha', client = sprite, duration = 100, startAlpha = 0, alpha = 1 "
        "})"
        " setmetatable(o, Overshooting)");
    frame(10);
    // The first fade is still running, at 35 of 100 ms, but o was added later and its value is the
    // one that remains: 0 + 2 * (1 - 0) = 2.
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 2.0f);

    // Nil stops the lookups; a function starts them again; a failing one gives 0.
    run("o.calcFraction = nil");
    auto* o = dynamic_cast<ModifierFraction*>(eval("o").getInterface());
    ASSERT_NE(o, nullptr);
    // Assigning nil wins over the class: Overshooting still has its method, but it is no longer
    // asked.
    EXPECT_FALSE(o->hasCalcFraction());
    run("o:setCalcFraction(function(self, t) error('broken') end)");
    EXPECT_TRUE(o->hasCalcFraction());
    frame(10);
    EXPECT_FLOAT_EQ(o->getFraction(), 0.0f);
    EXPECT_FALSE(reports.empty());
    run("o.calcFraction = function(self, t) return '0.5' end");
    // Only 30 of o's 100 ms are used by now; the checks need it still running, since a finished
    // step would not ask for a new fraction.
    frame(10);
    EXPECT_FLOAT_EQ(o->getFraction(), 0.5f) << "numeric text counts";
}

TEST_F(ScriptedKinds, PlainFractionAndFrameByClassName)
{
    run("p = anim.animtree:add({ class = 'ModifierFraction', duration = 100, repeatCount = 2 })");
    auto* p = dynamic_cast<ModifierFraction*>(eval("p").getInterface());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getDuration(), 100);
    EXPECT_EQ(p->getLoops(), 2);
    // Two cycles of 100 ms last 200: after 150 the modifier is still busy, after 250 there are 50
    // left over.
    EXPECT_EQ(frame(150), -1);
    EXPECT_EQ(frame(100), 50);

    auto* f = made<ModifierFrame>("anim.animtree:add({ class = 'ModifierFrame', loopCount = 2.9, frameTime = 30,"
                                  " frameDirection = 'backward', name = 'not read' })");
    ASSERT_NE(f, nullptr);
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(f->getLoops(), 2);
    EXPECT_EQ(f->getFrameTime(), 30);
    EXPECT_EQ(f->getDirection(), ModifierFrame::kBackward);
    EXPECT_EQ(f->getName(), "") << "the frame modifier reads its own keys only";
    EXPECT_TRUE(eval("getmetatable(m) == getClass('Modifier')").toBoolean()) << "its peer stays a Modifier";
}

TEST_F(ScriptedKinds, PathUnderAnUnboundedCalcFractionStillEndsEachTick)
{
    auto path = std::make_shared<PolygonF>();
    path->addPoint(0.0f, 0.0f);
    path->addPoint(10.0f, 0.0f);
    auto m = makeModifierPath(sprite, path, 1000, 1, 0);
    tree->add(m);
    // 1e300 fits a double but not a float, and with the NaN below every ordered comparison is
    // false. The walk along the path must end all the same; -1 shows that the frame came back with
    // the modifier still running.
    m->setCalcFraction(lua->doString("return function(self, t) return 1e300 end"));
    EXPECT_EQ(frame(10), -1);
    m->setCalcFraction(lua->doString("return function(self, t) return 0 / 0 end"));
    EXPECT_EQ(frame(10), -1);
}
