// The animations example's script, run headless on the recording renderer: it makes its
// sprites through the Lua faces alone, and its repeating sequences keep them moving.
#include "ModifierTestSupport.h"

#include "app/EngineFactories.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"
#include "scene/GameTree.h"
#include "scene/ModifierRoot.h"
#include "scene/Sprite.h"
#include "support/TestSupport.h"

#include <unistd.h>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class AnimationsExample : public ScriptAppFixture {
protected:
    void SetUp() override
    {
        ScriptAppFixture::SetUp();
        ASSERT_EQ(renderer.createDevice(), 0);
        registerRendererFactories(*app->getObjectFactory(), &renderer);
        ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/examples/animations/data"), 0);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("properties/resources.xml");
        app->getResourceManager()->loadResourceFiles();
        gameTree = SmartPtr<GameTree>(new GameTree(lua));
        scene = makeModifierRoot("Scene Animations");
        tree->add(scene);
        AnimTree::setCurrentSceneRootLookup([this] { return scene; });
        lua->doFile("scripts/animations.lua");
    }
    // The example's end: the application's run tears it down, Lua state included, before the
    // example lets go of its scene root, its sprites and their animations.
    void TearDown() override
    {
        app->teardown();
        AnimTree::setCurrentSceneRootLookup(nullptr);
        ScriptAppFixture::TearDown();
        scene.reset();
        gameTree = SmartPtr<GameTree>();
    }
    Sprite* sprite(const std::string& name) const { return dynamic_cast<Sprite*>(gameTree->findChild(name, true)); }
    // The frame tasks' animation tick and purges, 20 ms a frame.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            tree->frameStep(20);
            GameNode::purgeRemovedNodes(gameTree.get());
            purgeModifiers(tree);
        }
    }
    using ScriptAppFixture::run;

    CurrentDirGuard dirGuard;
    RecordingRenderer renderer;
    SmartPtr<GameTree> gameTree;
    std::shared_ptr<ModifierRoot> scene;
};

} // namespace

TEST_F(AnimationsExample, TheScriptMakesItsSpritesAndKeepsThemMoving)
{
    for (const char* name :
         {"ghost", "tinted", "grower", "spinner", "blinker", "rover", "walker", "dropper", "star 1"}) {
        ASSERT_NE(sprite(name), nullptr) << name;
        EXPECT_TRUE(sprite(name)->getImageRef()) << name << " shows its sheet";
    }
    EXPECT_EQ(sprite("ghost")->getAnchor().type, AnchorPoint::kCenter) << "properties set from the script";
    EXPECT_FLOAT_EQ(sprite("ghost")->getAlpha(), 0.0f);
    const float roverX = sprite("rover")->getX();

    run(1000);
    EXPECT_GT(sprite("ghost")->getAlpha(), 0.5f);
    EXPECT_NE(sprite("spinner")->getRotation(), 0.0f);
    EXPECT_GT(sprite("walker")->getX(), 200.0f);
    EXPECT_LT(sprite("walker")->getX(), 680.0f);
    EXPECT_NE(sprite("rover")->getX(), roverX);
    EXPECT_GT(sprite("grower")->getScaleX(), 1.1f) << "shrinking back after growing";

    // Stars fade, are removed, and new ones come; the sequences begin again and again.
    run(2000);
    EXPECT_EQ(sprite("star 1"), nullptr) << "removed by its last step";
    EXPECT_NE(sprite("star 3"), nullptr);
    run(10000);
    EXPECT_TRUE(findAnimation("pulse"));
    EXPECT_TRUE(findAnimation("walk"));
    EXPECT_TRUE(reports.empty()) << reports.front();
}
