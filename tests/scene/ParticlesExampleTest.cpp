// The particles example's script, run headless on the recording renderer over the data folder
// the build made: bursts come and go by themselves, the glow follows its carrier, and the
// fountain starts when the script says.
#include "particles/ParticlesScript.h"

#include "app/Application.h"
#include "app/EngineFactories.h"
#include "app/FrameTasks.h"
#include "render/particles/PyroParticles.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"
#include "resources/particles/ParticleManager.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierRoot.h"
#include "scene/ParticleEffect.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class ExampleApplication : public Application {
public:
    ExampleApplication() : Application("no-manifest.xml") {}
    using Application::createAnimTree;
    void installParticleManager(ParticleManager* manager) { m_ParticleManager.reset(manager); }
};

class ParticlesExample : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(VQ2_PARTICLES_EXAMPLE_DATA), 0);
        app.reset(new ExampleApplication());
        setApplication(app.get());
        app->initScripting();
        app->loadEngineScripts();
        app->createAnimTree();
        lua = app->getLuaState();
        ASSERT_EQ(renderer.createDevice(), 0);
        registerRendererFactories(*app->getObjectFactory(), &renderer);
        auto* manager = new ParticleManager();
        ASSERT_EQ(manager->initialize(&renderer), 0);
        app->installParticleManager(manager);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("properties/resources.xml");
        app->getResourceManager()->loadResourceFiles();
        gameTree = SmartPtr<GameTree>(new GameTree(lua));
        scene = makeModifierRoot("Scene Particles");
        app->getAnimTree()->add(scene);
        AnimTree::setCurrentSceneRootLookup([this] { return scene; });
        ASSERT_TRUE(ParticlesScript::run(*lua, *gameTree));
    }
    // The example's end: the application's run tears it down, Lua state included, before the
    // example lets go of its scene root and its effects.
    void TearDown() override
    {
        app->teardown();
        AnimTree::setCurrentSceneRootLookup(nullptr);
        app.reset();
        setApplication(nullptr);
        scene.reset();
        gameTree = SmartPtr<GameTree>();
    }
    ParticleEffect* effect(const std::string& name) const
    {
        return dynamic_cast<ParticleEffect*>(gameTree->findChild(name, true));
    }
    // The frame tasks' node tick, animation tick and purges, 20 ms a frame.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            TaskTickUpdate::tickChildren(gameTree.get(), 20);
            app->getAnimTree()->frameStep(20);
            GameNode::purgeRemovedNodes(gameTree.get());
            purgeModifiers(app->getAnimTree());
        }
    }

    CurrentDirGuard dirGuard;
    RecordingRenderer renderer;
    std::unique_ptr<ExampleApplication> app;
    LuaState* lua = nullptr;
    SmartPtr<GameTree> gameTree;
    std::shared_ptr<ModifierRoot> scene;
};

} // namespace

TEST_F(ParticlesExample, BurstsEndByThemselvesTheGlowFollowsAndTheFountainStartsLater)
{
    ASSERT_NE(effect("glow"), nullptr);
    ASSERT_NE(effect("burst 1"), nullptr);
    ASSERT_NE(effect("fountain"), nullptr);
    EXPECT_TRUE(effect("glow")->isRunning());
    EXPECT_TRUE(effect("burst 1")->isRunning());
    EXPECT_FALSE(effect("fountain")->isRunning());

    run(1600);
    EXPECT_EQ(effect("burst 1"), nullptr) << "the first burst ended and left the tree";
    ASSERT_NE(effect("burst 2"), nullptr);
    EXPECT_TRUE(effect("glow")->getEmitter()->hasParticles());
    EXPECT_FALSE(effect("fountain")->isRunning());

    run(600);
    ASSERT_NE(effect("fountain"), nullptr) << "stopped effects of the script stay";
    EXPECT_TRUE(effect("fountain")->isRunning());
    EXPECT_GT(effect("fountain")->getEmitter()->getParticleCount(), 100u) << "pre-warmed";

    // Drawn through the device: every effect's particles become quads, over a backdrop that
    // covers the whole window first, so that nothing of an earlier frame stays.
    auto g = renderer.getWindowGraphics();
    renderer.clearRecords();
    g->begin();
    TaskRender::drawNode(*g, gameTree.get());
    g->end();
    size_t quads = 0;
    for (const auto& draw : renderer.draws)
        quads += draw.vertices.size() / 4;
    EXPECT_GT(quads, 150u);
    ASSERT_FALSE(renderer.draws.empty());
    const RecordingRenderer::Draw& first = renderer.draws.front();
    ASSERT_GE(first.vertices.size(), 4u);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (size_t i = 0; i < 4; ++i) {
        left = std::min(left, first.vertices[i].x);
        right = std::max(right, first.vertices[i].x);
        top = std::min(top, first.vertices[i].y);
        bottom = std::max(bottom, first.vertices[i].y);
    }
    EXPECT_TRUE(first.texture) << "the backdrop is an image";
    // Within the half pixel by which quads are moved onto pixel centres.
    EXPECT_NEAR(left, 0.0f, 0.5f);
    EXPECT_NEAR(top, 0.0f, 0.5f);
    EXPECT_NEAR(right, 800.0f, 0.5f);
    EXPECT_NEAR(bottom, 600.0f, 0.5f);
}
