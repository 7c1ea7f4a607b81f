#include "app/FrameTasks.h"
#include "geometry/Matrix3x3.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace VQ2;

namespace {

// Sprites of a 256 x 64 sheet of four frames in a game tree, drawn by the render task on the
// recording renderer and animated by an animation tree ticked as the main loop does.
class SpriteDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        sheet = std::make_shared<Image>(renderer.createImageData("sheet", 256, 64, true), 4, 4);
        tree = SmartPtr<GameTree>(new GameTree());
        anim = std::make_shared<AnimTree>();
        render.reset(new TaskRender(tree, &renderer));
    }
    void TearDown() override
    {
        render.reset();
        tree.reset();
    }
    Sprite* addSprite(float x, float y, int frameTime)
    {
        auto* s = new Sprite(x, y, sheet);
        GameNode::addChild(s, tree.get());
        if (frameTime > 0) {
            s->startFrameAnimation(frameTime, 0);
            anim->add(s->getFrameAnimation());
        }
        return s;
    }
    // One frame of the main loop: animation tick, then drawing.
    void frame(int ms)
    {
        anim->frameStep(ms);
        render->run(ms);
    }
    // The frame a recorded draw showed, from the texture's u of its first corner.
    static int shownFrame(const RecordingRenderer::Draw& draw, size_t quad = 0)
    {
        return static_cast<int>(std::lround(draw.vertices.at(quad * 4).u * 4.0f));
    }

    RecordingRenderer renderer;
    std::shared_ptr<Image> sheet;
    SmartPtr<GameTree> tree;
    std::shared_ptr<AnimTree> anim;
    std::unique_ptr<TaskRender> render;
};

} // namespace

TEST_F(SpriteDrawTest, EveryFrameIsDrawnInTurnByFrameTime)
{
    addSprite(10.0f, 10.0f, 80);
    // Frame n shows from n x 80 ms on.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 1};
    for (int shown : expected) {
        renderer.draws.clear();
        frame(40);
        ASSERT_EQ(renderer.draws.size(), 1u);
        EXPECT_EQ(shownFrame(renderer.draws[0]), shown);
    }
    EXPECT_EQ(renderer.beginFrames, 10);
    EXPECT_EQ(renderer.endFrames, 10);
}

TEST_F(SpriteDrawTest, SpritesOfOneSheetShareOneDraw)
{
    for (int i = 0; i < 20; ++i)
        addSprite(static_cast<float>(i * 30), 100.0f, 40 + i);
    frame(16);
    ASSERT_EQ(renderer.draws.size(), 1u) << "one texture, one blend mode: one batch";
    EXPECT_EQ(renderer.draws[0].vertices.size(), 80u);
}

TEST_F(SpriteDrawTest, HiddenSpritesAndFramesOutsideTheImageDrawNothing)
{
    Sprite* hidden = addSprite(0.0f, 0.0f, 0);
    hidden->setVisible(false);
    Sprite* outside = addSprite(0.0f, 0.0f, 0);
    outside->setFrame(7);
    frame(16);
    EXPECT_TRUE(renderer.draws.empty());
}

// A copy draws its own quad, made from the original's (the original resized afterwards keeps the
// copy's picture as it was), and is cut by the clip rectangle it shares with the original.
TEST_F(SpriteDrawTest, ACopyDrawsItsOwnQuadWithinTheClipItWasGiven)
{
    Sprite* original = addSprite(0.0f, 0.0f, 0);
    original->setClipRect(0.0f, 0.0f, 8.0f, 200.0f);
    auto* copy = new Sprite(*original);
    GameNode::addChild(copy, tree.get());
    copy->setLocation(0.0f, 100.0f);
    original->setSize(32.0f, 32.0f);
    frame(16);

    // Extents of what was drawn above and below y = 90: the original's and the copy's.
    float minX[2] = {1e9f, 1e9f}, maxX[2] = {-1e9f, -1e9f}, minY[2] = {1e9f, 1e9f}, maxY[2] = {-1e9f, -1e9f};
    for (const RecordingRenderer::Draw& draw : renderer.draws) {
        for (const Vertex& v : draw.vertices) {
            const int i = v.y < 90.0f ? 0 : 1;
            minX[i] = std::min(minX[i], v.x);
            maxX[i] = std::max(maxX[i], v.x);
            minY[i] = std::min(minY[i], v.y);
            maxY[i] = std::max(maxY[i], v.y);
        }
    }
    const char* names[2] = {"original", "copy"};
    const float heights[2] = {32.0f, 64.0f};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(maxX[i] - minX[i], 8.0f, 1e-3f) << names[i] << " cut by the clip";
        EXPECT_NEAR(maxY[i] - minY[i], heights[i], 1e-3f) << names[i];
    }
    EXPECT_NEAR(minY[1] - minY[0], 100.0f, 1e-3f);
}

TEST_F(SpriteDrawTest, QuadIsPlacedByPositionAnchorAndFlip)
{
    Sprite* s = addSprite(100.0f, 100.0f, 0);
    s->setAnchorKind(AnchorPoint::kCenter);
    s->setFlipHorizontal(true);
    frame(16);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x + 0.5f, 68.0f);
    EXPECT_FLOAT_EQ(v[2].x + 0.5f, 132.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f) << "the flip mirrors the frame's own part of the texture";
}

// A sprite moved after it was drawn (as a script moves sprites every frame) draws the corners of
// a sprite made where it now stands, with the same attributes, and its transform answers for the
// new place.
TEST_F(SpriteDrawTest, AMovedSpriteDrawsAsOneMadeWhereItStands)
{
    struct Case {
        const char* name;
        float rotation, scale, x, y;
    };
    const Case cases[] = {
        {"placed", 0.0f, 1.0f, 100.25f, 70.5f},
        {"placed back at the origin, within the tolerance", 0.0f, 1.0f, 0.0004f, 0.0f},
        {"rotated", 0.5f, 1.0f, 150.0f, 120.0f},
        {"scaled", 0.0f, 2.0f, 60.0f, 200.0f},
    };
    std::vector<std::pair<Sprite*, Sprite*>> pairs;
    for (const Case& c : cases) {
        Sprite* moved = addSprite(40.0f, 30.0f, 0);
        Sprite* made = addSprite(c.x, c.y, 0);
        for (Sprite* s : {moved, made}) {
            s->setRotation(c.rotation);
            s->setScaleUniform(c.scale);
        }
        pairs.emplace_back(moved, made);
    }
    frame(16);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i].first->setLocation(cases[i].x, cases[i].y);
    renderer.draws.clear();
    frame(16);
    std::vector<Vertex> vertices;
    for (const RecordingRenderer::Draw& draw : renderer.draws)
        vertices.insert(vertices.end(), draw.vertices.begin(), draw.vertices.end());
    ASSERT_EQ(vertices.size(), 8 * pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (size_t corner = 0; corner < 4; ++corner) {
            const Vertex& moved = vertices[8 * i + corner];
            const Vertex& made = vertices[8 * i + 4 + corner];
            EXPECT_FLOAT_EQ(moved.x, made.x) << corner;
            EXPECT_FLOAT_EQ(moved.y, made.y) << corner;
            EXPECT_FLOAT_EQ(moved.u, made.u) << corner;
        }
        Matrix3x3 movedTransform, madeTransform;
        movedTransform.identity();
        madeTransform.identity();
        EXPECT_EQ(pairs[i].first->getTransform(movedTransform), pairs[i].second->getTransform(madeTransform));
        EXPECT_FLOAT_EQ(movedTransform.m02, madeTransform.m02);
        EXPECT_FLOAT_EQ(movedTransform.m12, madeTransform.m12);
        EXPECT_FLOAT_EQ(movedTransform.m00, madeTransform.m00);
    }
}
