/*
 * Checks the modifiers that move a node's drawing attributes (scale, colour, alpha, skew and
 * rotation) from a start to an end. The tests set the sprite's attributes, attach a modifier
 * through run(), advance the tree by frames and compare the sprite with values worked out by hand.
 * A start that is not given is read from the node when the modifier starts, so attributes must be
 * set before its first frame. Later tests cover clients that are refused, modifiers that are never
 * attached, and nodes that die while a modifier still runs on them.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierAlpha.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierSkew.h"
#include "scene/Sprite.h"

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class ModifierGraphics : public AnimTreeFixture {
protected:
    void SetUp() override
    {
        AnimTreeFixture::SetUp();
        sprite = SmartPtr<Sprite>(new Sprite());
    }
    void TearDown() override
    {
        sprite = SmartPtr<Sprite>();
        AnimTreeFixture::TearDown();
    }
    // Attaches the modifier below the tree and runs frames of the given lengths.
    template <typename M> std::shared_ptr<M> run(std::shared_ptr<M> m, std::initializer_list<int> lengths)
    {
        tree->add(m);
        frames(lengths);
        return m;
    }
    // Advances whatever is in the tree, so a test can go on with the modifier it attached through
    // run(). Of several frames, the result of the last one is kept.
    void frames(std::initializer_list<int> lengths)
    {
        for (int ms : lengths)
            lastResult = frame(ms);
    }

    SmartPtr<Sprite> sprite;
    int lastResult = 0;
};

} // namespace

TEST_F(ModifierGraphics, ScaleRunsToItsEndOrByFactorsOfTheStart)
{
    sprite->setScaleUniform(0.5f);
    // Halfway from 0.5 to 2.0 is 1.25. The frame of 210 then reaches 410 of 400 ms, which leaves
    // 10.
    auto to = run(makeModifierScale(sprite.get(), 2.0f, 400, 0), {200});
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.25f) << "read from the node when it started";
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.25f);
    frames({210});
    EXPECT_EQ(lastResult, 10);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f) << "exactly the end";

    sprite->setScaleUniform(0.5f);
    // As a factor the end is 0.5 * 2.0 = 1.0; taken as an absolute value it would be 2.0.
    run(makeModifierScaleXY(sprite.get(), 2.0f, 2.0f, 400, true, 0), {400});
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f) << "relative: factors of the start";

    // One axis only; the uniform form starts from its own value, not the node's.
    auto oneAxis = makeModifierScaleFromTo(sprite.get(), 3.0f, 5.0f, 100, 0);
    oneAxis->setWrite(true, false);
    // A value outside the modifier's range from 3 to 5, so a write to the masked axis would show.
    sprite->setScaleY(7.0f);
    run(oneAxis, {50});
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 7.0f);

    // A duration of 0 ends in the first tick and passes the whole frame on.
    auto instant = makeModifierScale(sprite.get(), 9.0f, 0, 0);
    EXPECT_EQ(instant->tick(40), 40);
    EXPECT_TRUE(instant->getIsDone());
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 9.0f);
}

TEST_F(ModifierGraphics, AnticipatingEasingOvershootsBeforeTheExactEnd)
{
    sprite->setScaleUniform(1.0f);
    // At 885 of 1000 ms this easing is more than 4 percent of the way past the end; the remaining
    // 115 ms bring it back to exactly 2.0.
    run(makeModifierScale(sprite.get(), 2.0f, 1000, 5), {885});
    EXPECT_GT(sprite->getScaleX(), 2.04f);
    frames({115});
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);

    sprite->setScaleUniform(1.0f);
    // The mirrored moment, 115 ms after the start instead of 115 before the end, for the easing
    // that swings back first.
    run(makeModifierScale(sprite.get(), 2.0f, 1000, 4), {115});
    EXPECT_LT(sprite->getScaleX(), 1.0f) << "dips below the start first";
}

TEST_F(ModifierGraphics, ColourBlendsWithOrWithoutAlpha)
{
    // Alpha is the first component: the sprite starts at alpha 0.5 and the target has alpha 0, so
    // an alpha blended by mistake would fall below 0.5.
    sprite->setColor(Color(0.5f, 1.0f, 1.0f, 1.0f));
    run(makeModifierColor(sprite.get(), Color(0.0f, 0.0f, 0.5f, 1.0f), 200, false), {100});
    EXPECT_FLOAT_EQ(sprite->getColor().r, 0.5f);
    EXPECT_FLOAT_EQ(sprite->getColor().g, 0.75f);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f) << "alpha stays";
    frame(100);
    EXPECT_FLOAT_EQ(sprite->getColor().r, 0.0f);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f);
    // Packed as alpha, red, green, blue, one byte each: 0.5 becomes 80, 0 becomes 00 and 1 becomes
    // FF.
    EXPECT_EQ(sprite->getColor().packed, 0x800080FFu);

    // The node's alpha of 0.5 is the start, so half the time gives 0.75.
    auto withAlpha = run(makeModifierColor(sprite.get(), Color(1.0f, 1.0f, 1.0f, 1.0f), 200, true), {100});
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.75f);
    const std::string text = withAlpha->describe();
    EXPECT_NE(text.find("[#800080FF -> #FFFFFFFF] "), std::string::npos) << text;
}

TEST_F(ModifierGraphics, AlphaFadesFromItsStartOrTheNodes)
{
    sprite->setAlpha(1.0f);
    run(makeModifierAlpha(sprite.get(), -0.5f, 100, true), {100});
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f) << "relative: added to the start";

    // Starts from its own 0.0 although the node stands at 0.5: a quarter of the time gives 0.25.
    auto fromTo = run(makeModifierAlphaFromTo(sprite.get(), 0.0f, 1.0f, 400), {100});
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.25f);
    const std::string text = fromTo->describe();
    // The bracketed range and the space after it are 15 characters, so this compares the very end
    // of the text.
    EXPECT_EQ(text.substr(text.size() - 15), "[0.00 -> 1.00] ") << text;
}

TEST_F(ModifierGraphics, SkewAddsRelativeEndsAndWritesOnlyItsAxes)
{
    sprite->setSkewX(0.1f);
    auto relative = std::make_shared<ModifierSkew>(100, EasingPair(), 0.2f, 0.3f);
    // The flag is added to the options already set, so the others keep their values.
    relative->setOptions(relative->getOptions() | Modifier::relative);
    relative->setClientNode(sprite);
    run(relative, {100});
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 0.3f);
    EXPECT_FLOAT_EQ(sprite->getSkewY(), 0.3f);

    // X goes from the 0.3 left by the first run to 0, so half the time gives 0.15. The axis that
    // is not written is left blank in the debug text.
    auto onlyX = std::make_shared<ModifierSkew>(100, EasingPair(), 0.0f, 0.0f);
    onlyX->setWrite(true, false);
    onlyX->setClientNode(sprite);
    run(onlyX, {50});
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 0.15f);
    EXPECT_FLOAT_EQ(sprite->getSkewY(), 0.3f);
    const std::string text = onlyX->describe();
    EXPECT_NE(text.find("[0.30, -> 0.00,] "), std::string::npos) << text;
}

TEST_F(ModifierGraphics, RotationTurnsToAnAngleOrSpinsWithoutEnd)
{
    auto timed = std::make_shared<ModifierRotation>(EasingPair(), 0.0f, 3.14f, 1000, false);
    timed->setClientNode(sprite);
    run(timed, {500});
    EXPECT_FLOAT_EQ(sprite->getRotation(), 1.57f);
    // 500 + 480 + 40 = 1020 ms, which is 20 more than the duration.
    frames({480, 40});
    EXPECT_EQ(lastResult, 20) << "the overshoot";
    EXPECT_FLOAT_EQ(sprite->getRotation(), 3.14f);

    sprite->setRotation(1.0f);
    run(makeModifierRotationTo(EasingPair(), sprite.get(), 0.5f, 100, true), {100});
    EXPECT_FLOAT_EQ(sprite->getRotation(), 1.5f) << "relative to the angle when it started";

    const float quarter = 3.14159265f / 2.0f;
    const struct {
        bool increasing;
        std::initializer_list<int> frames;
        // A full turn takes 2000 ms, so 500 is a quarter of it. 2500 ms gives the same angle,
        // since whole turns are not added up.
        float angle;
    } spins[] = {{true, {500}, quarter}, {true, {1000, 1000, 500}, quarter}, {false, {500}, -quarter}};
    for (const auto& spin : spins) {
        auto m = run(makeModifierRotation(EasingPair(), sprite.get(), 2000, spin.increasing, 0.0f), spin.frames);
        EXPECT_NEAR(sprite->getRotation(), spin.angle, 1e-5f);
        EXPECT_FALSE(m->getIsDone()) << "never ends by itself";
        // Needed before the next pass: a spin still running in the tree would go on writing the
        // angle of the same sprite.
        m->finish();
        EXPECT_FLOAT_EQ(sprite->getRotation(), 0.0f) << "finishing puts it back at its start";
    }

    // A spin without a period ends at once instead of dividing by it.
    for (int period : {0, -100}) {
        // The start angle is still written and the whole frame of 30 ms is passed on.
        auto still = run(makeModifierRotation(EasingPair(), sprite.get(), period, true, 0.25f), {30});
        EXPECT_TRUE(still->getIsDone()) << period;
        EXPECT_EQ(lastResult, 30) << period;
        EXPECT_FLOAT_EQ(sprite->getRotation(), 0.25f) << period;
    }
}

TEST_F(ModifierGraphics, MakersTakeOnlyNodesAsClients)
{
    // Drawing attributes that are no node: neither target nor client; the time still runs.
    GraphicsSettings loose;
    // The object is no node, so nothing tells the modifier when it dies; it is therefore not taken
    // as a target and keeps its colour.
    auto colour = makeModifierColor(&loose, Color::red, 100, true);
    EXPECT_FALSE(colour->lockClient());
    EXPECT_EQ(colour->target(), nullptr);
    run(colour, {100});
    EXPECT_TRUE(colour->getIsDone());
    EXPECT_EQ(loose.getColor(), Color::white);

    // A plain node has no drawing attributes: refused the same way.
    SmartPtr<GameNode> plain(new DyingNode("plain"));
    auto alpha = std::make_shared<ModifierAlpha>(0.0f, 1.0f, 100);
    alpha->setClientNode(plain);
    EXPECT_FALSE(alpha->lockClient());

    // A made modifier that is never attached is never started.
    sprite->setScaleUniform(1.0f);
    {
        auto unused = makeModifierScale(sprite.get(), 3.0f, 100, 0);
        // The frame advances the tree, and the modifier is not in it, so the scale stays at 1.0.
        frame(100);
    }
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
}

TEST_F(ModifierGraphics, DestroyedNodesCancelTheirModifiersAndTheSequelMovesUp)
{
    for (bool clearing : {true, false}) {
        SCOPED_TRACE(clearing ? "colour (clearing form)" : "scale (cancelling form)");
        SmartPtr<Sprite> node(new Sprite());
        ModifierPtr m = clearing ? ModifierPtr(makeModifierColor(node.get(), Color::black, 500, true))
                                 : ModifierPtr(makeModifierScale(node.get(), 2.0f, 500, 0));
        // The sequel lasts longer than all the frames below, so it is still there when the tree's
        // children are looked at.
        tree->add(m)->addAtEnd(delay(clearing ? "after colour" : "after scale", 1000));
        frame(100);
        // The last reference: the modifier does not keep its node alive. The node's end marks it
        // removed at once, before another frame runs.
        node = SmartPtr<Sprite>();
        EXPECT_TRUE(m->isRemoved());
        EXPECT_FALSE(m->lockClient());
        frame(100);
        ASSERT_EQ(tree->getChildren().size(), 1u);
        EXPECT_NE(tree->getChildren()[0], m) << "dropped; its sequel took its place";
        frame(100);
        // The sequel would otherwise stay for the second pass and spoil its count of one child. A
        // frame of 0 ms lets the tree drop it without time passing.
        tree->getChildren()[0]->setRemoved(true);
        frame(0);
    }

    // Outside any tree nobody tells the modifier; it must still not touch the dead node.
    auto loose = makeModifierAlpha(sprite.get(), 0.0f, 500, false);
    // The first tick starts the modifier on the live sprite. The second comes after the sprite's
    // end and returns -1, because 200 of 500 ms have run and the time goes on without a target.
    loose->tick(100);
    sprite = SmartPtr<Sprite>();
    EXPECT_EQ(loose->tick(100), -1);
    EXPECT_EQ(loose->target(), nullptr);
}
