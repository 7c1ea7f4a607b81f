/*
 * Drives ParticleEffect nodes through their life on a recording renderer, so no window is needed.
 * The fixture writes a small effect file and a resource list to disk, loads them, and keeps the
 * resulting library for the tests. Effects are made either directly by running(), or through the
 * object registry from a Lua table or an XML element. The tests then advance them with tick() in
 * milliseconds and look at the emitter's particles, the effect's times and flags, or the quads
 * that reached the renderer.
 */
#include "ResourceFixtures.h"

#include "core/PropertyStore.h"
#include "render/Graphics.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/PyroParticleEmitter.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"
#include "resources/particles/ParticleLibrary.h"
#include "resources/particles/ParticleManager.h"
#include "scene/ParticleEffect.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include "EffectDescription.h"
#include "PyroWriter.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// burst: five particles at once that live 0.5 s; glow: endless; still: one particle that stays
// 5 s where it was born; nothing: no particle ever.
const char* const kEffects = "shape dot\n frame disc 8\n"
                             "emitter burst\n layer\n  burst 5\n  life 0.5\n  size 10\n"
                             "emitter glow\n layer\n  useShape dot\n  rate 100\n  life 0.3\n  size 10\n"
                             "emitter still\n layer\n  burst 1\n  life 5\n  size 10\n"
                             "emitter nothing\n layer\n  life 1\n";

// Parses the text description into the effect data and serialises that to the binary file format,
// held in a string so that it can go straight into dir.write(). A parse error is reported with the
// parser's message but doesn't stop the caller.
std::string effectBytes(const char* description)
{
    PyroParticles::PyroFileData data;
    std::string error;
    EXPECT_TRUE(PyroWriter::parseEffectDescription(description, data, error)) << error;
    const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
    return std::string(bytes.begin(), bytes.end());
}

// An application with a particle manager on a recording renderer and the section "fx" holding
// the library "effects" (three emitters) and the library "empty", whose file is missing.
class ParticleEffectTest : public ResourceFixture {
protected:
    // The order matters: the manager is initialised on a renderer that already has its device and
    // is installed before any library is loaded, and both files are on disk before
    // loadResourceFiles() reads them.
    void SetUp() override
    {
        ResourceFixture::SetUp();
        ASSERT_EQ(renderer.createDevice(), 0);
        auto* manager = new ParticleManager();
        ASSERT_EQ(manager->initialize(&renderer), 0);
        app->installParticleManager(manager);
        dir.write("effects.pyro", effectBytes(kEffects));
        // The library "empty" names a file that is never written. Loading must get past it, and
        // effects made from it end up with no emitter.
        dir.write("res.xml", "<R><Vector id='Sections'><Section name='fx'>"
                             "<Particle id='effects' file='effects.pyro' archive='file'/>"
                             "<Particle id='empty' file='nothere.pyro' archive='file'/>"
                             "</Section></Vector></R>");
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("res.xml");
        app->getResourceManager()->loadResourceFiles();
        library = app->getResourceManager()->getParticleLibrary("effects", "fx");
        ASSERT_TRUE(library);
    }
    void TearDown() override
    {
        // A script test stores its effect in the Lua global e. Clearing it and collecting here
        // drops that reference while the Lua state and the application still exist.
        lua->doString("e = nil");
        lua->collectGarbage();
        ResourceFixture::TearDown();
    }

    // A running effect of the emitter, with the given seed.
    SmartPtr<ParticleEffect> running(const std::string& emitter, uint32_t seed = 3)
    {
        // The emitter has to be selected before start(), or there would be none of that name to
        // run.
        SmartPtr<ParticleEffect> effect(new ParticleEffect(library));
        effect->selectEmitter(emitter);
        effect->start();
        EXPECT_TRUE(effect->isRunning()) << emitter;
        // The expectation above doesn't end the function, so this check keeps a failed start from
        // going on to use the emitter. Seeding before the first tick makes the particles
        // repeatable from run to run.
        if (effect->isRunning())
            effect->getEmitter()->setSeed(seed);
        return effect;
    }
    // Splices the fields into a Lua table constructor and lets the registry pick the class by
    // name. The result is empty if the registry made nothing or made another kind of node, so
    // callers test it before use.
    SmartPtr<ParticleEffect> fromLua(const std::string& fields)
    {
        SmartPtr<GameNode> node =
            registry()->createFromTable(lua->doString("return {class = 'ParticleEffect', " + fields + "}"));
        return SmartPtr<ParticleEffect>(dynamic_cast<ParticleEffect*>(node.get()));
    }
    SmartPtr<ParticleEffect> fromXml(const std::string& attributes)
    {
        // The store lasts only for this call; the effect that is returned has to work from what it
        // read while it was being made.
        PropertyStore store;
        EXPECT_TRUE(store.parse("<R><ParticleEffect id='p' " + attributes + "/></R>"));
        SmartPtr<GameNode> node = registry()->createFromNode(store.getNode("p").get());
        return SmartPtr<ParticleEffect>(dynamic_cast<ParticleEffect*>(node.get()));
    }
    // Runs Lua source with the node as its one argument.
    void run(const std::string& source, GameNode* node)
    {
        LuaVar chunk(lua);
        // On success the compiled chunk is left on the Lua stack, and popFromStack() moves it into
        // the variable so that it can be called. The source reaches the node through "...".
        ASSERT_EQ(luaL_loadstring(lua->rawState(), source.c_str()), 0);
        chunk.popFromStack();
        chunk.callWith(static_cast<LuaObject*>(node));
    }
    // Draws the effect alone and answers the centres of the quads drawn.
    std::vector<PointF> drawnCentres(ParticleEffect& effect)
    {
        // Earlier draws are dropped, so the quads counted below come from this one call to draw().
        renderer.clearRecords();
        auto g = renderer.getWindowGraphics();
        g->begin();
        effect.draw(*g);
        g->end();
        std::vector<PointF> centres;
        for (const auto& draw : renderer.draws)
            for (size_t q = 0; q + 4 <= draw.vertices.size(); q += 4) {
                // Each of the four corners adds a quarter of its position: corners at x 95, 105,
                // 105 and 95 average to 100. The result doesn't depend on how the quad is turned
                // or scaled about its centre.
                PointF c(0.0f, 0.0f);
                for (size_t k = 0; k < 4; ++k) {
                    c.x += draw.vertices[q + k].x / 4.0f;
                    c.y += draw.vertices[q + k].y / 4.0f;
                }
                centres.push_back(c);
            }
        return centres;
    }

    // Members are destroyed in reverse order, so the library reference goes before the renderer.
    RecordingRenderer renderer;
    std::shared_ptr<ParticleLibrary> library;
};

} // namespace

TEST_F(ParticleEffectTest, TheLifeEndsOnceNoParticleLivedForMoreThan100Ms)
{
    for (const bool remove : {true, false}) {
        SmartPtr<ParticleEffect> effect = running("burst");
        effect->setRemoveWhenFinished(remove);
        int calls = 0;
        // The effect is captured by reference. A copied pointer would make the callback, which the
        // effect itself holds, keep the effect alive.
        effect->m_Callback = [&](BaseObject*, BaseObject* sender) {
            ++calls;
            EXPECT_EQ(sender, static_cast<BaseObject*>(effect.get()));
        };
        int ms = 0;
        float lastSeen = -1.0f;
        // The limit of 2000 ms ends the loop even if the effect never finishes.
        while (effect->isRunning() && ms < 2000) {
            effect->tick(10);
            ms += 10;
            // Sampled only while the effect runs, so that whatever ending does to its times can't
            // spoil the value.
            if (effect->isRunning())
                lastSeen = effect->getLastActiveTime();
        }
        // The particles die at 0.5 s; the life ends at the first tick more than 100 ms later.
        EXPECT_NEAR(lastSeen, 0.5f, 0.015f);
        // Adding 0.5 rounds the seconds to whole milliseconds. With lastSeen at 0.5 the end must
        // come after 600 ms and by 611 ms, which for 10 ms ticks means 610.
        EXPECT_GT(ms, int(lastSeen * 1000.0f + 0.5f) + 100);
        EXPECT_LE(ms, int(lastSeen * 1000.0f + 0.5f) + 111);
        EXPECT_EQ(calls, 1);
        // The flag decides only whether the finished effect is marked for removal; the callback
        // comes once in both cases.
        EXPECT_EQ(effect->isRemoved(), remove);
        EXPECT_EQ(effect->getPlayTime(), 0.0f) << "stopped";
        effect->tick(10);
        EXPECT_EQ(calls, 1) << "a stopped effect does nothing";
    }
}

TEST_F(ParticleEffectTest, ATickOfNoTimeStillStepsTheEmitter)
{
    SmartPtr<ParticleEffect> effect = running("burst");
    // The burst is born in this step although no time passes, and the play time stays at 0, so the
    // next tick alone accounts for the 0.016 s.
    effect->tick(0);
    EXPECT_EQ(effect->getEmitter()->getParticleCount(), 5u);
    effect->tick(16);
    EXPECT_FLOAT_EQ(effect->getPlayTime(), 0.016f);
}

TEST_F(ParticleEffectTest, PreWarmingRunsTheEmitterAheadOnlyWhileItRuns)
{
    SmartPtr<ParticleEffect> effect = running("glow");
    effect->addInitialTime(50);
    EXPECT_FLOAT_EQ(effect->getInitialTime(), 0.05f);
    // Time run ahead is kept apart from the play time, which only ticks advance. The steps give 2,
    // 2 and 1 particles, five in all.
    EXPECT_EQ(effect->getPlayTime(), 0.0f);
    // 100 a second over steps of 20, 20 and 10 ms.
    EXPECT_EQ(effect->getEmitter()->getParticleCount(), 5u);

    SmartPtr<ParticleEffect> stopped(new ParticleEffect(library));
    // Before start() there is no running emitter to advance, so the amount is only noted, and
    // start() then resets it. To have an effect, pre-warming must follow the start.
    stopped->addInitialTime(50);
    EXPECT_FLOAT_EQ(stopped->getInitialTime(), 0.05f);
    stopped->start();
    EXPECT_EQ(stopped->getInitialTime(), 0.0f) << "start begins at effect time 0";
}

TEST_F(ParticleEffectTest, AnEffectPreWarmedPastItsParticlesEndsAtOnce)
{
    // Its particles died 0.5 s into the 2 s of pre-warming: well over 100 ms of effect time
    // without particles when the first tick comes.
    SmartPtr<ParticleEffect> effect = running("burst");
    effect->addInitialTime(2000);
    EXPECT_FALSE(effect->getEmitter()->hasParticles());
    effect->tick(10);
    EXPECT_FALSE(effect->isRunning());
    // running() leaves the removal flag at its default, which is on.
    EXPECT_TRUE(effect->isRemoved());
}

TEST_F(ParticleEffectTest, AnEmitterThatNeverHadParticlesNeverEnds)
{
    // The 100 ticks make 2 s, far beyond the 100 ms limit. A last active time of -1 means that no
    // particle was ever seen; treated as an ordinary time it would look 3 s old and end the
    // effect.
    SmartPtr<ParticleEffect> effect = running("nothing");
    for (int i = 0; i < 100; ++i)
        effect->tick(20);
    EXPECT_TRUE(effect->isRunning());
    EXPECT_EQ(effect->getLastActiveTime(), -1.0f);
}

TEST_F(ParticleEffectTest, AFollowingEffectsParticlesAreBornWhereTheEffectIsAndMoveWithTheTarget)
{
    // The effect hangs 5 units right of a carrier at (10, 10) that is turned a quarter and
    // scaled by 2: it stands at (10, 20). The target hangs under a holder at (40, 30).
    struct Case {
        float rotation, scale;
    } cases[] = {{0.0f, 1.0f}, {1.5707964f, 1.0f}, {0.5f, 2.0f}, {3.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target turned " << c.rotation << ", scaled " << c.scale);
        // Holder and carrier are separate branches under the root, so the effect and its target
        // share no transform. The effect's local (5, 0) becomes (10, 0) by the scale, (0, 10) by
        // the quarter turn and (10, 20) by the carrier's position.
        SmartPtr<GameNode> root(new GameNode());
        SmartPtr<Sprite> holder(new Sprite(40.0f, 30.0f));
        SmartPtr<Sprite> target(new Sprite(200.0f, 100.0f));
        SmartPtr<Sprite> carrier(new Sprite(10.0f, 10.0f));
        carrier->setRotation(1.5707964f);
        carrier->setScaleUniform(2.0f);
        GameNode::addChild(holder.get(), root.get());
        GameNode::addChild(target.get(), holder.get());
        GameNode::addChild(carrier.get(), root.get());
        target->setRotation(c.rotation);
        target->setScaleUniform(c.scale);
        SmartPtr<ParticleEffect> effect = running("still");
        effect->setX(5.0f);
        GameNode::addChild(effect.get(), carrier.get());
        effect->setFollowTarget(target);
        // The single particle is born in this tick, so the tree and the follow target have to be
        // in place before it. It lives 5 s and therefore outlasts the drawings that follow.
        effect->tick(10);

        // Born in the target's frame at the effect's place.
        const PointF born = target->globalToLocal(10.0f, 20.0f);
        // The position is read through the concrete emitter class. In the first case the target
        // stands unturned at (240, 130), so the effect's (10, 20) becomes (-230, -110) in its
        // frame.
        auto* emitter = dynamic_cast<PyroParticles::PyroParticleEmitter*>(effect->getEmitter().get());
        ASSERT_NE(emitter, nullptr);
        EXPECT_NEAR(emitter->getX(), born.x, 1e-3f);
        EXPECT_NEAR(emitter->getY(), born.y, 1e-3f);
        // Drawn in the frame of the effect's parent, the carrier: at the effect's own place.
        std::vector<PointF> centres = drawnCentres(*effect);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, 5.0f, 1e-3f);
        EXPECT_NEAR(centres[0].y, 0.0f, 1e-3f);
        // The first edge of the quad is 10 units long, scaled and turned by the target, then
        // brought into the carrier's frame by halving and turning back a quarter. For a target
        // turned a quarter at scale 1 this gives 10 * 1 * cos(0) / 2 = 5; for an unturned one, 0.
        EXPECT_NEAR(renderer.draws[0].vertices[1].x - renderer.draws[0].vertices[0].x,
                    10.0f * c.scale * std::cos(c.rotation - 1.5707964f) / 2.0f, 1e-3f)
            << "the particles turn and scale with the target";

        // The particle lives in the target's frame: it moves along with it (in the carrier's
        // turned and halved frame a move of 100 to the right is 50 along its negative y).
        target->setX(300.0f);
        // There is no tick between the two drawings, so the shift comes from the target's frame
        // alone.
        centres = drawnCentres(*effect);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, 5.0f, 1e-3f);
        EXPECT_NEAR(centres[0].y, -50.0f, 1e-3f);

        // Once the target is gone, a particle is born in the effect's own frame.
        GameNode::removeAllChildren(holder.get());
        // With the holder's child list emptied, this pointer is the test's last reference to the
        // target.
        target.reset();
        // Starting again drops the old particle, which would otherwise still be alive and give a
        // second centre.
        effect->start();
        effect->tick(10);
        centres = drawnCentres(*effect);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, 5.0f, 1e-3f);
        EXPECT_NEAR(centres[0].y, 0.0f, 1e-3f);
    }
}

TEST_F(ParticleEffectTest, ScriptsMakeStartAndStopEffects)
{
    SmartPtr<ParticleEffect> effect = fromLua("library = 'effects', section = 'fx', emitter = 'glow', play = true");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->getLibrary(), library);
    EXPECT_EQ(effect->getEmitterName(), "glow");
    EXPECT_TRUE(effect->isRunning());
    EXPECT_TRUE(effect->getRemoveWhenFinished());
    // The script keeps the effect in the global e, which the later chunks use.
    run("e = ...; e:stop()", effect.get());
    EXPECT_FALSE(effect->isRunning());
    EXPECT_TRUE(lua->doString("return e.play == e.start and getClass('ParticleEffect') ~= nil").toBoolean());
    // Time added before play() is lost, since starting resets it. The same call after the start,
    // two steps below, stays at 0.04 s.
    run("e:addInitialTime(40); e:play()", effect.get());
    EXPECT_TRUE(effect->isRunning());
    EXPECT_EQ(effect->getInitialTime(), 0.0f);
    run("e:tick(10); e:addInitialTime(40)", effect.get());
    EXPECT_FLOAT_EQ(effect->getInitialTime(), 0.04f);

    // Without an emitter key the first one in the file, burst, is taken. Indices count from 0, so
    // 1 means glow, and names must match in case. The keys default and start work like emitter and
    // play. A removeWhenFinished of 0 still means true, as numbers do in Lua.
    struct Case {
        const char* fields;
        const char* emitter;
        bool running, remove;
    } cases[] = {
        {"library = 'effects', section = 'fx'", "burst", false, true},
        {"library = 'effects', section = 'fx', default = 'still', start = true", "still", true, true},
        {"library = 'effects', section = 'fx', emitter = 1, removeWhenFinished = false", "glow", false, false},
        // An index out of range or a name the file lacks leaves the emitter unselected.
        {"library = 'effects', section = 'fx', emitter = 9", "", false, true},
        {"library = 'effects', section = 'fx', emitter = 'Glow', play = true", "", false, true},
        {"library = 'effects', section = 'fx', removeWhenFinished = 0", "burst", false, true},
        {"library = 'empty', section = 'fx', play = true", "", false, true},
        {"library = 'effects', section = 'other', play = true", "", false, true},
    };
    for (const Case& c : cases) {
        SmartPtr<ParticleEffect> made = fromLua(c.fields);
        ASSERT_TRUE(made) << c.fields;
        EXPECT_EQ(made->getEmitterName(), c.emitter) << c.fields;
        // Where no emitter was selected, play = true leaves the effect stopped instead of failing.
        EXPECT_EQ(made->isRunning(), c.running) << c.fields;
        EXPECT_EQ(made->getRemoveWhenFinished(), c.remove) << c.fields;
    }
}

TEST_F(ParticleEffectTest, PropertyFilesNameTheLibraryAndTheEmitter)
{
    SmartPtr<ParticleEffect> effect = fromXml("library='effects' section='fx' default='glow' x='5'");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->getLibrary(), library);
    EXPECT_EQ(effect->getEmitterName(), "glow");
    EXPECT_EQ(effect->getX(), 5.0f);
    EXPECT_FALSE(effect->isRunning()) << "a property file cannot start an effect";
    // The fallback matches the Lua tables: no name selects the first emitter, while an unknown
    // name selects none.
    EXPECT_EQ(fromXml("library='effects' section='fx'")->getEmitterName(), "burst");
    EXPECT_EQ(fromXml("library='effects' section='fx' default='none'")->getEmitterName(), "");

    // The capture must exist before the effect is made, because the message is logged during its
    // creation.
    LogCapture log;
    SmartPtr<ParticleEffect> sectionless = fromXml("library='effects'");
    EXPECT_FALSE(sectionless->getLibrary());
    EXPECT_TRUE(log.contains("section"));
}

TEST_F(ParticleEffectTest, DrawingRendersTheLiveParticlesThroughTheDevice)
{
    SmartPtr<ParticleEffect> effect = running("burst");
    effect->setX(100.0f);
    effect->setY(50.0f);
    // A tick of no time gives birth to the burst without letting it move, so all five centres
    // coincide with the effect's position.
    effect->tick(0);
    const std::vector<PointF> centres = drawnCentres(*effect);
    ASSERT_EQ(centres.size(), 5u);
    for (const PointF& c : centres) {
        EXPECT_NEAR(c.x, 100.0f, 1e-3f);
        EXPECT_NEAR(c.y, 50.0f, 1e-3f);
    }
    EXPECT_FALSE(library->getManager()->getDevice()->getGraphics()) << "the context is lent for the render only";
    // Stopping takes the particles out of the drawing at once, without another tick.
    effect->stop();
    EXPECT_TRUE(drawnCentres(*effect).empty());
}
