#include "GuiTestSupport.h"

#include "app/EngineFactories.h"
#include "app/FrameTasks.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"
#include "scene/Sprite.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace VQ2;
using namespace VQ2Test;

// The sprites example's scene from its own data, its clickable sprites made as plain sprites. The
// back-end does not clear the window between frames, so the scene must paint all of it: its first
// draw is an opaque quad over the whole window.
TEST_F(GuiFixture, SpritesExampleScenePaintsTheWholeWindowEachFrame)
{
    ObjectFactory* registry = app->getObjectFactory();
    registerRendererFactories(*registry, renderer);
    registry->registerFactory("ClickSprite", Sprite::_Factory::make(lua));
    ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/examples/sprites/data"), 0);
    app->createResourceManager();
    app->getResourceManager()->addResourceFile("properties/resources.xml");
    app->getResourceManager()->loadResourceFiles();
    app->loadData({"properties/data.xml"});
    SmartPtr<GameNode> sprites = app->getDataManager()->createFromBlueprint("SPRITES");
    ASSERT_TRUE(sprites);
    GameNode::addChild(sprites.get(), root());

    TaskRender render(app->getGameTree(), renderer);
    render.run(16);
    ASSERT_FALSE(renderer->draws.empty());
    const RecordingRenderer::Draw& first = renderer->draws.front();
    ASSERT_GE(first.vertices.size(), 4u);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (size_t i = 0; i < 4; ++i) {
        left = std::min(left, first.vertices[i].x + 0.5f);
        top = std::min(top, first.vertices[i].y + 0.5f);
        right = std::max(right, first.vertices[i].x + 0.5f);
        bottom = std::max(bottom, first.vertices[i].y + 0.5f);
    }
    EXPECT_LE(left, 0.0f);
    EXPECT_LE(top, 0.0f);
    EXPECT_GE(right, 800.0f);
    EXPECT_GE(bottom, 600.0f);
    EXPECT_EQ(first.vertices[0].color >> 24, 0xFFu) << "opaque";
    EXPECT_TRUE(first.texture);
}
