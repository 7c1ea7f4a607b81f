// Animation descriptions built through the node's Lua face: beginAnimation, blocks of
// simultaneous steps and one addSequentialAnimation per step, in an application with the engine
// scripts and a current scene.
#include "ModifierTestSupport.h"

#include "render/Image.h"
#include "render/PolygonF.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierBlink.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierLocationPolygonicPath.h"
#include "scene/ModifierLuaFunction.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierRoot.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierSound.h"
#include "scene/ModifierVisible.h"
#include "scene/Sprite.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Notes the positions written to it and the commands it is handed.
class TrackedStageNode : public TrackedNode {
public:
    // The name shows up in reported text and in the default name beginAnimation gives a sequence,
    // "Lua animation on hero".
    explicit TrackedStageNode(const std::string& name) { setName(name); }
    void handleEvent(const std::string& command, void* data) override
    {
        commands.push_back(command);
        // Kept only to compare addresses with the sending node; it is not owned and never
        // dereferenced here.
        lastData = data;
    }
    std::vector<std::string> commands;
    void* lastData = nullptr;
};

// Gives each test a current scene, one sound and a published node "hero". Tests pass Lua source to
// run or step, advance time with frame or frames, then look at the node, at the tree's current
// step or at the reports.
class AnimationDescriptions : public ScriptAppFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use its tree and Lua state.
        ScriptAppFixture::SetUp();
        scene = makeModifierRoot("Scene Test");
        tree->add(scene);
        // The lookup captures this fixture, so TearDown has to clear it before the fixture goes
        // away. The same holds for the sound lookup below.
        AnimTree::setCurrentSceneRootLookup([this] { return scene; });
        click = std::make_shared<FakeSound>(1200);
        // Descriptions name a sound as "click:sfx", which arrives here split at the colon into
        // name and section. Any other pair yields a null sound.
        ModifierSound::setSoundLookup([this](const std::string& name, const std::string& section) {
            return name == "click" && section == "sfx" ? click : ModifierSound::SoundPtr();
        });
        hero = SmartPtr<TrackedStageNode>(new TrackedStageNode("hero"));
        // The relative moves in the tests count from this point, so changing it changes their
        // expected values.
        hero->setLocation(10.0f, 20.0f);
        publish("hero", hero.get());
    }
    void TearDown() override
    {
        // The Lua globals let go of the nodes while the state can still run a script. Setting
        // "other" to nil is harmless in tests that never published it.
        run("hero = nil other = nil");
        ModifierSound::setSoundLookup(nullptr);
        AnimTree::setCurrentSceneRootLookup(nullptr);
        hero = SmartPtr<TrackedStageNode>();
        scene.reset();
        ScriptAppFixture::TearDown();
    }
    // Begins a sequence on the hero and adds one step; the modifier the step made last.
    ModifierPtr step(const std::string& description)
    {
        // The description is pasted in as Lua source, so it may be any expression that yields a
        // table, a setmetatable call included. A new sequence each time keeps the step from
        // waiting for one made by an earlier call.
        run("hero:beginAnimation('test') hero:addSequentialAnimation(1, " + description + ")");
        return tree->getCurrentStep();
    }
    // Null when no animation has this name or when the one found is not a group, so tests can use
    // it as a plain existence check.
    std::shared_ptr<ModifierGroup> named(const std::string& name) const
    {
        return std::dynamic_pointer_cast<ModifierGroup>(findAnimation(name));
    }
    void frames(int count, int ms)
    {
        for (int i = 0; i < count; ++i)
            frame(ms);
    }
    // Looks for a part of the text in any report so far. Reports pile up during a test, so clear
    // them first when an older one could match.
    bool reported(const std::string& text) const
    {
        for (const std::string& report : reports)
            if (report.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::shared_ptr<ModifierRoot> scene;
    std::shared_ptr<FakeSound> click;
    SmartPtr<TrackedStageNode> hero;
};

} // namespace

// Each case starts from (10, 20): dx = 10 ends at x 20 and dY = -5 at y 15, while x and y are
// taken as they stand.
TEST_F(AnimationDescriptions, StraightMovesAreAbsoluteOrRelativePerAxis)
{
    const struct {
        const char* description;
        float x, y;
        bool writesX, writesY;
    } cases[] = {
        {"{ x = 100, duration = 100 }", 100.0f, 20.0f, true, false},
        {"{ dx = 10, y = 50, duration = 100 }", 20.0f, 50.0f, true, true},
        {"{ dY = -5, duration = 100 }", 10.0f, 15.0f, false, true},
        {"{ x = 30, y = 40, style = 'easeIn', duration = 100 }", 30.0f, 40.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        hero->setLocation(10.0f, 20.0f);
        // Counting writes tells an axis left alone from one rewritten with its old value, which
        // the coordinates cannot show.
        hero->xWrites = hero->yWrites = 0;
        ModifierPtr m = step(c.description);
        ASSERT_TRUE(std::dynamic_pointer_cast<ModifierLocationLine>(m));
        // Two frames make 120 ms, past the duration of 100, so the move must stop exactly on its
        // target, the eased one too.
        frames(2, 60);
        EXPECT_FLOAT_EQ(hero->getX(), c.x);
        EXPECT_FLOAT_EQ(hero->getY(), c.y);
        EXPECT_EQ(hero->xWrites > 0, c.writesX);
        EXPECT_EQ(hero->yWrites > 0, c.writesY);
    }
}

TEST_F(AnimationDescriptions, StyleNamesAreMatchedExactlyOrInLowerCase)
{
    const struct {
        const char* style;
        int expected;
    } styles[] = {{"easeInOut", 1}, {"easeinout", 1}, {"easeIn", 2}, {"easein", 2}, {"easeOut", 3},
                  {"easeout", 3},   {"EaseIn", 0},    {"linear", 0}, {"", 0}};
    // "EaseIn" gives 0 because the text is not lowered before comparing: just the camel-case
    // spelling and the fully lower-case one count.
    for (const auto& s : styles)
        EXPECT_EQ(GameNode::readAnimationStyle(eval(std::string("{ style = '") + s.style + "' }")), s.expected)
            << s.style;
    // The number of a style is not accepted in place of its name, though 2 is what "easeIn" reads
    // as.
    EXPECT_EQ(GameNode::readAnimationStyle(eval("{ style = 2 }")), 0);
}

TEST_F(AnimationDescriptions, PathsAreSmoothedAndLoopedWithTheirDurationMultiplied)
{
    // Three of the six entries count as points. {5} has one coordinate, 'x' is no table, and {x =
    // 1, 2} mixes a key with a position and so lacks a y.
    auto path = std::dynamic_pointer_cast<ModifierLocationPolygonicPath>(
        step("{ path = { {0, 0}, {10, 0}, {x = 10, y = 10}, {5}, 'x', {x = 1, 2} }, pathLoops = 2, duration = 300 }"));
    ASSERT_TRUE(path);
    // Two loops of 300 ms each: the duration in the description is that of one loop.
    EXPECT_EQ(path->getDuration(), 600);
    EXPECT_EQ(path->getLoops(), 2);
    // The expected path is smoothed from the three good corners with the same function, so the
    // comparison holds whatever number of points smoothing yields.
    PolygonF corners;
    corners.addPoint(0, 0);
    corners.addPoint(10, 0);
    corners.addPoint(10, 10);
    corners.closed = false;
    PolygonF smoothed;
    PolygonF::smoothPath(corners, smoothed, 0, 2, 10, false);
    EXPECT_EQ(path->getPath()->count(), smoothed.count()) << "only the complete points, smoothed in 10 steps";
    EXPECT_FALSE(path->getPath()->closed);

    auto closed = std::dynamic_pointer_cast<ModifierLocationPolygonicPath>(
        step("{ path = { {0, 0}, {10, 0}, {10, 10} }, closed = true, smooth = 0, duration = 300 }"));
    ASSERT_TRUE(closed);
    // With smooth = 0 the corners stay as given, and without pathLoops the duration stays at 300.
    EXPECT_EQ(closed->getPath()->count(), 3) << "not smoothed";
    EXPECT_TRUE(closed->getPath()->closed);
    EXPECT_EQ(closed->getDuration(), 300);
}

TEST_F(AnimationDescriptions, InstantStepsAndTheirValues)
{
    // The second column is a class name, a word from the modifier's describe text or a label for
    // the branches below. For visible just false hides: 0 and the unknown word 'hidden' both show,
    // as both are true in Lua. The delay 250.9 loses its fraction, and remove = false still makes
    // the step, since the key is there.
    const struct {
        const char* description;
        const char* kind;
    } cases[] = {
        {"{ remove = false }", "ModifierObsolete"},
        {"{ visible = 'flip' }", "toggle"},
        {"{ visible = 'invert' }", "toggle"},
        {"{ visible = 'hidden' }", "show"},
        {"{ visible = false }", "hide"},
        {"{ visible = 0 }", "show"},
        {"{ call = function() end }", "call"},
        {"{ delay = 250.9 }", "delay 250"},
        {"{ delay = function() end }", "callDelay"},
        {"{ newChild = { name = 'spark' } }", "newChild"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ModifierPtr m = step(c.description);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->lockClient(), hero) << "the node is the client";
        const std::string kind = c.kind;
        const std::string text = m->describe();
        // The describe text says "flip" for a toggle, hence the swap. A plain call must also not
        // be a ModifierLuaFunctionDelay, so that a function under "call" is told from one under
        // "delay".
        if (kind == "ModifierObsolete")
            EXPECT_TRUE(std::dynamic_pointer_cast<ModifierObsolete>(m));
        else if (kind == "toggle" || kind == "show" || kind == "hide")
            EXPECT_NE(text.find(kind == "toggle" ? "flip" : kind), std::string::npos) << text;
        else if (kind == "call")
            EXPECT_TRUE(std::dynamic_pointer_cast<ModifierLuaFunction>(m) &&
                        !std::dynamic_pointer_cast<ModifierLuaFunctionDelay>(m));
        else if (kind == "callDelay")
            EXPECT_TRUE(std::dynamic_pointer_cast<ModifierLuaFunctionDelay>(m));
        else if (kind == "delay 250")
            EXPECT_EQ(std::dynamic_pointer_cast<ModifierDelay>(m)->getRemaining(), 250);
        else
            EXPECT_NE(text.find("ModifierLuaNewChild"), std::string::npos) << text;
    }
}

TEST_F(AnimationDescriptions, SoundsPlayLoopOrWaitForTheirEnd)
{
    ModifierPtr once = step("{ play = 'click:sfx', loop = true, duration = 10 }");
    ASSERT_TRUE(std::dynamic_pointer_cast<ModifierSound>(once));
    frame(16);
    // One entry means a single start, and its value is the loop flag handed to the sound.
    EXPECT_EQ(click->plays, std::vector<bool>{true}) << "looped";

    // playAndWait hands the sound's length to a block, which then lasts that long.
    run("hero:beginAnimation('waits') hero:beginSimultaneousAnimation()"
        " hero:addSequentialAnimation(1, { playAndWait = 'click:sfx' })"
        " hero:addSequentialAnimation(2, { sound = 'nothing:sfx', duration = 50 })"
        " hero:endSimultaneousAnimation()");
    // Ending a block makes a delay the current step, and the next step waits for it. It lasts as
    // long as the longest member, here 1200 ms of sound against the 50 of the other step.
    auto wait = std::dynamic_pointer_cast<ModifierDelay>(tree->getCurrentStep());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->getRemaining(), 1200);
    EXPECT_EQ(wait->getName(), "endSimultaneousAnimation");
}

TEST_F(AnimationDescriptions, CommandsGoToTheirTargetWithTheDescribingNode)
{
    SmartPtr<TrackedStageNode> other(new TrackedStageNode("other"));
    publish("other", other.get());
    // With a target the command goes to that node, but the data it gets is the describing node, so
    // the receiver can tell who sent it.
    ModifierPtr m = step("{ command = 'open', target = other }");
    EXPECT_EQ(m->lockClient(), other) << "the target is the client";
    frame(16);
    EXPECT_EQ(other->commands, std::vector<std::string>{"open"});
    EXPECT_EQ(other->lastData, hero.get());
    // Without a target the describing node gets the command itself.
    step("{ command = 'close' }");
    frame(16);
    EXPECT_EQ(hero->commands, std::vector<std::string>{"close"});
}

TEST_F(AnimationDescriptions, StepsOfADescriptionRunTogetherAndTheNextWaitsForTheLastMade)
{
    // One description with two keys makes two modifiers that start together, a move of 300 ms and
    // an immediate call.
    run("log = {}"
        " hero:beginAnimation('walk')"
        " hero:addSequentialAnimation(1, { x = 100, call = function() log[#log + 1] = 'called' end, duration = 300 })"
        " hero:addSequentialAnimation(2, { call = function() log[#log + 1] = 'next' end })");
    auto group = named("walk");
    ASSERT_TRUE(group);
    // Step 2 is not counted here, since it hangs on the call instead of standing beside it in the
    // group.
    ASSERT_EQ(group->getContents().size(), 2u) << "move and call side by side in the group";
    frame(16);
    // Both entries appear after a single 16 ms frame, so a finished step starts its follower
    // within the same frame. The order of keys matters: had the move been made last, step 2 would
    // have waited 300 ms.
    EXPECT_EQ(eval("table.concat(log, ',')").toString(), "called,next") << "the next step follows the call";
    EXPECT_FALSE(hero->getX() == 100.0f) << "the move still runs";
}

TEST_F(AnimationDescriptions, SimultaneousBlocksLastAsLongAsTheirLongestStep)
{
    // The lengths 300, 800 and 500 are out of order on purpose: taking the first or the last
    // instead of the longest would end the block too early. The second block starts after the
    // first, so step 5 is due at 800 + 100 = 900 ms.
    run("log = {}"
        " hero:beginAnimation({ 'block' })"
        " hero:beginSimultaneousAnimation()"
        " hero:addSequentialAnimation(1, { delay = 300, duration = 300 })"
        " hero:addSequentialAnimation(2, { delay = 800, duration = 800 })"
        " hero:addSequentialAnimation(3, { delay = 500, duration = 500 })"
        " hero:endSimultaneousAnimation()"
        " hero:beginSimultaneousAnimation()"
        " hero:addSequentialAnimation(4, { delay = 100, duration = 100 })"
        " hero:endSimultaneousAnimation()"
        " hero:addSequentialAnimation(5, { call = function() log[#log + 1] = 'after' end })");
    ASSERT_TRUE(named("block"));
    // Eight frames of 100 ms use up exactly the first block; the ninth uses up the second.
    frames(8, 100);
    EXPECT_EQ(eval("#log").toNumber(), 0.0) << "800 ms: the second block has only begun";
    frame(100);
    EXPECT_EQ(eval("#log").toNumber(), 1.0) << "900 ms: both blocks are over";
}

TEST_F(AnimationDescriptions, NamesOfBeginAnimationAndWhatIsNeededForIt)
{
    run("hero:beginAnimation()");
    EXPECT_TRUE(named("Lua animation on hero"));
    run("hero.beginAnimation()");
    EXPECT_TRUE(named("Lua animation")) << "without self, the plain name";
    // A name may be a string or the first element of a table.
    run("hero:beginAnimation('x') hero:beginAnimation({ 'y' }) hero:beginAnimation(5)");
    EXPECT_TRUE(named("x"));
    EXPECT_TRUE(named("y"));
    EXPECT_TRUE(named("Lua animation on hero"));

    // Without a current scene nothing begins.
    AnimTree::setCurrentSceneRootLookup(nullptr);
    // A begin that fails must leave the current step as it was, so that later steps still follow
    // the sequence before it.
    const ModifierPtr before = tree->getCurrentStep();
    run("hero:beginAnimation('nowhere')");
    EXPECT_FALSE(named("nowhere"));
    EXPECT_EQ(tree->getCurrentStep(), before);
}

TEST_F(AnimationDescriptions, AddSequentialAnimationReportsItsArgumentErrors)
{
    run("hero:beginAnimation('errors')");
    const ModifierPtr begun = tree->getCurrentStep();
    reports.clear();
    // Parameters are counted with self as the first, so the description is number 3.
    run("hero:addSequentialAnimation(1, 'x')");
    EXPECT_TRUE(reported("Parameter 3 is wrong. Missing description table."));
    // Called with a dot and nil as self, and the description names no node either, so two reports
    // come and no step is made.
    run("hero.addSequentialAnimation(nil, 2, { x = 5 })");
    EXPECT_TRUE(reported("'self' was not provided"));
    EXPECT_TRUE(reported("Failed to provide self pointer or a 'target' field."));
    EXPECT_EQ(tree->getCurrentStep(), begun);

    // The node may come from the description instead of self.
    SmartPtr<TrackedStageNode> other(new TrackedStageNode("other"));
    publish("other", other.get());
    run("hero.addSequentialAnimation(nil, 3, { client = other, x = 5 })");
    EXPECT_EQ(tree->getCurrentStep()->lockClient(), other);
    // A node named in the description wins over self, here through the key "sprite".
    run("hero:addSequentialAnimation(4, { sprite = other, y = 5 })");
    EXPECT_EQ(tree->getCurrentStep()->lockClient(), other);

    // A description in which nothing applies leaves the step and composes a diagnostic.
    const ModifierPtr current = tree->getCurrentStep();
    reports.clear();
    // The step number is cut from 7.9 to 7 for the message. "colour" is not a known key and x is
    // not a number, so nothing is made, and the message lists what was given with its type.
    run("hero:addSequentialAnimation(7.9, { colour = 'red', x = 'far' })");
    EXPECT_EQ(tree->getCurrentStep(), current);
    EXPECT_TRUE(reported("Animation sequence 7 may be invalid or have only nil values:\n"));
    EXPECT_TRUE(reported("\t\tcolour = (string) red\n"));
}

namespace {

// A sprite of five 8 x 8 frames on the recording renderer, as the Lua global "sprite".
class SpriteAnimationKeys : public AnimationDescriptions {
protected:
    void SetUp() override
    {
        AnimationDescriptions::SetUp();
        ASSERT_EQ(renderer.createDevice(), 0);
        // A sheet 40 wide cut into five gives frames 0 to 4, each 8 wide. The frame runs below
        // rely on 4 being the last.
        auto image = std::make_shared<Image>(renderer.createImageData("sheet", 40, 8, true), 5, 5);
        sprite = SmartPtr<Sprite>(new Sprite(0.0f, 0.0f, image));
        publish("sprite", sprite.get());
    }
    void TearDown() override
    {
        // Lua lets go of the sprite first, while the base class still keeps the state alive.
        run("sprite = nil");
        sprite = SmartPtr<Sprite>();
        AnimationDescriptions::TearDown();
    }
    // Begins a sequence on the sprite and adds one step; every modifier the step made.
    ModifierList build(const std::string& description)
    {
        // The counter makes each name unique, so named finds this group and not an older one still
        // in the tree.
        const std::string name = "keys " + std::to_string(++builds);
        run("sprite:beginAnimation('" + name + "') sprite:addSequentialAnimation(1, " + description + ")");
        return named(name)->getContents();
    }

    RecordingRenderer renderer;
    SmartPtr<Sprite> sprite;
    int builds = 0;
};

} // namespace

TEST_F(SpriteAnimationKeys, AlphaColourAndScaleFollowTheDurationAndStyle)
{
    ModifierList made = build("{ alpha = 0, scale = 3, duration = 500, style = 'easeIn' }");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ModifierAlpha>(made[0])) << "alpha first";
    EXPECT_TRUE(std::dynamic_pointer_cast<ModifierScale>(made[1]));
    // Half the time is 0.5 squared = 0.25 of the way: alpha goes from 1 to 0.75, and scale from 1
    // to 1 + 2 * 0.25 = 1.5.
    frame(250);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.75f) << "eased in: a quarter of the way at half time";
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    frame(250);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 3.0f);

    build("{ scaleX = 2, duration = 100 }");
    // Set after the step was built, so a step that also wrote y would overwrite it and fail the
    // check.
    sprite->setScaleY(0.5f);
    frame(100);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f) << "only x is animated";

    build("{ rScale = 2, duration = 100 }");
    // The scale changes between building and running. The result 1.5 * 2 = 3 shows that the factor
    // applies to the scale at the start, not to the 2 found while building.
    sprite->setScaleUniform(1.5f);
    frame(100);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.0f) << "doubles the scale it has when it starts";

    build("{ skewY = 0.25, duration = 100 }");
    frame(100);
    EXPECT_FLOAT_EQ(sprite->getSkewY(), 0.25f);
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 0.0f);

    // Colour: at once without a duration; alpha only when it is given.
    sprite->setAlpha(0.5f);
    build("{ color = { r = 0, g = 0.5, b = 1 } }");
    // A frame of no time is enough to run a step without a duration.
    frame(0);
    EXPECT_FLOAT_EQ(sprite->getColor().g, 0.5f);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f);
    build("{ color = { a = 1, r = 1, g = 1, b = 1 }, duration = 200 }");
    // Halfway through 200 ms alpha is between 0.5 and 1, so 0.75, and red between 0 and 1, so 0.5.
    frame(100);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(sprite->getColor().r, 0.5f);
}

TEST_F(SpriteAnimationKeys, RotationsAreDegreesAtOnceOverTimeOrWithoutEnd)
{
    // A right angle in radians: descriptions give degrees, the sprite keeps radians.
    const float quarter = 1.5707963f;
    build("{ rotation = 90 }");
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0.0f) << "not before the step runs";
    frame(0);
    EXPECT_NEAR(sprite->getRotation(), quarter, 1e-6f);

    // dRotation without a duration adds to the angle the sprite had when it was built.
    build("{ dRotation = 45 }");
    // The target was fixed at 90 + 45 = 135 degrees while building, so turning the sprite back to
    // 0 now has no effect on it.
    sprite->setRotation(0.0f);
    frame(0);
    EXPECT_NEAR(sprite->getRotation(), quarter * 1.5f, 1e-6f);

    build("{ drotation = 90, duration = 100 }");
    // With a duration it is the other way round: the start angle is read when the step runs, so
    // this later value counts.
    sprite->setRotation(1.0f);
    frame(100);
    EXPECT_NEAR(sprite->getRotation(), 1.0f + quarter, 1e-6f) << "relative to the start";

    ModifierList spin = build("{ rotation = 'clockwise', duration = 400 }");
    // A full turn takes the duration, so 100 of 400 ms is a quarter turn. It counts from 0 and not
    // from the angle the sprite had before.
    frame(100);
    EXPECT_NEAR(sprite->getRotation(), quarter, 1e-5f);
    // An endless spin would go on writing the rotation beside the next one, so it has to be
    // removed.
    spin[0]->setRemoved(true);
    ModifierList counter = build("{ rotation = 'anticlockwise', duration = 400 }");
    ASSERT_EQ(counter.size(), 1u);
    frame(100);
    EXPECT_NEAR(sprite->getRotation(), -quarter, 1e-5f);
    frame(400);
    EXPECT_FALSE(counter[0]->getIsDone()) << "endless";
}

TEST_F(SpriteAnimationKeys, FramesAndFrameRuns)
{
    // A frame lasts 40 ms unless frametime says otherwise, and without an endFrame the run goes to
    // the last frame. In the third case two loops of two frames at 80 ms end at 320 ms, the eighth
    // check. Pingpong shows its end frames once per turn. The value loop = true does not repeat,
    // unlike 'forever' and 'infinite'.
    const struct {
        const char* description;
        std::vector<int> shown; // after each 40 ms frame; -1 once done
    } cases[] = {
        {"{ startFrame = 2 }", {3, 4, -1}},
        {"{ startFrame = 0, endFrame = 1, loop = 'forever' }", {1, 0, 1, 0, 1}},
        {"{ startframe = 1, endframe = 2, loops = 2, frametime = 80 }", {1, 2, 2, 1, 1, 2, 2, -1}},
        {"{ startFrame = 3, endFrame = 1, direction = 'backward' }", {2, 1, -1}},
        {"{ startFrame = 0, endFrame = 2, type = 'pingpong', loop = 'infinite' }", {1, 2, 1, 0, 1}},
        {"{ startFrame = 1, loop = true }", {2, 3, 4, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ModifierList made = build(c.description);
        ASSERT_EQ(made.size(), 1u);
        auto frames = std::dynamic_pointer_cast<ModifierFrame>(made[0]);
        ASSERT_TRUE(frames);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            frame(40);
            if (c.shown[i] < 0)
                EXPECT_TRUE(frames->getIsDone()) << "frame " << i;
            else
                EXPECT_EQ(sprite->getFrame(), c.shown[i]) << "frame " << i;
        }
        // Some runs are endless and would keep changing the sprite's frame during the next case.
        frames->setRemoved(true);
        frame(0);
    }

    // "frame" sets one frame; without "startFrame" the frame-run keys make nothing.
    ModifierList made = build("{ frame = 3, startFrame = 0, endFrame = 4 }");
    EXPECT_EQ(made.size(), 2u) << "a frame setting and a frame run";
    // The run would write the frame as well; with it gone, the 3 can come just from the single
    // setting.
    made[1]->setRemoved(true);
    frame(0);
    EXPECT_EQ(sprite->getFrame(), 3);
    const ModifierPtr before = tree->getCurrentStep();
    run("sprite:addSequentialAnimation(2, { endFrame = 4, frameTime = 10 })");
    EXPECT_EQ(tree->getCurrentStep(), before);
}

TEST_F(SpriteAnimationKeys, BlinkTablesByKeyOrPosition)
{
    run("sprite:beginAnimation('b') sprite:beginSimultaneousAnimation()"
        " sprite:addSequentialAnimation(1, { blink = { startAlpha = 1, endAlpha = 0, fadeIn = 100, fadeOut = 100,"
        "  fadedIn = 50, loops = 3 } })"
        " sprite:endSimultaneousAnimation()");
    auto wait = std::dynamic_pointer_cast<ModifierDelay>(tree->getCurrentStep());
    ASSERT_TRUE(wait);
    // One blink is 100 in, 50 held and 100 out, so 250 ms, and three of them take 750.
    EXPECT_EQ(wait->getRemaining(), 750);

    run("sprite:beginAnimation('c') sprite:beginSimultaneousAnimation()"
        " sprite:addSequentialAnimation(1, { blink = { 1, 0, 100, 100, 50, 0, 3 }, duration = 10 })"
        " sprite:endSimultaneousAnimation()");
    wait = std::dynamic_pointer_cast<ModifierDelay>(tree->getCurrentStep());
    ASSERT_TRUE(wait);
    // The positions are start alpha, end alpha, fade in, fade out, hold, hold again and loops. The
    // sixth sets the hold to 0, so 3 * 200 = 600, and the description's duration of 10 is not
    // used.
    EXPECT_EQ(wait->getRemaining(), 600) << "the sixth element overrides the hold";

    // Endless by default: the description's duration goes to the block.
    run("sprite:beginAnimation('d') sprite:beginSimultaneousAnimation()"
        " sprite:addSequentialAnimation(1, { blink = { fadeIn = 20, fadeOut = 20 }, duration = 70 })"
        " sprite:endSimultaneousAnimation()");
    wait = std::dynamic_pointer_cast<ModifierDelay>(tree->getCurrentStep());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->getRemaining(), 70);
    auto blink = std::dynamic_pointer_cast<ModifierBlink>(named("d")->getContents().at(0));
    ASSERT_TRUE(blink);
    // Ten of the 20 ms of a fade, so alpha is halfway. The blinks of 'b' and 'c' still run on this
    // sprite, but the newest one decides the value seen.
    frame(10);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f);
    EXPECT_EQ(blink->getTargetCount(), 1u);
}

TEST_F(AnimationDescriptions, InheritedAndManyKeysAreStillRead)
{
    // A description may take keys from its metatable, or name many keys at once.
    hero->setLocation(0.0f, 0.0f);
    // The x is found through __index alone, so reading the table's own keys would miss it.
    step("setmetatable({ duration = 100 }, { __index = { x = 40 } })");
    // Fourteen keys, twelve of them unknown, must not keep y and duration from being read. This
    // sequence runs beside the first, each moving its own axis.
    step("{ a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8, a9 = 9, a10 = 10, a11 = 11,"
         "  a12 = 12, y = 30, duration = 100 }");
    frame(100);
    EXPECT_FLOAT_EQ(hero->getX(), 40.0f);
    EXPECT_FLOAT_EQ(hero->getY(), 30.0f);
}
