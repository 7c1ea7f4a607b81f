/*
 * Drives Graphics contexts against a RecordingRenderer and compares what it recorded (draws,
 * vertices, indices, frame counts) with numbers worked out by hand. In the usual path begin()
 * opens a frame, state setters and draw calls queue batch entries, and end() passes these to the
 * renderer and returns whether the frame was drawn. Neighbouring draws with matching state merge
 * into one entry, so getBatchCount() is read before end() and the recorded draws after it.
 * Contexts of one renderer share its vertex and index buffers, which is why several tests open a
 * second context inside the frame of the first.
 */
#include "render/Graphics.h"
#include "render/Fans_t.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/VertexBuffer.h"
#include "render/iRenderTarget.h"
#include "render/recording/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>

using namespace VQ2;

namespace {

// Gives each test its own renderer, the window's context and two textures. Nothing is begun here,
// so a test opens its own frames.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests use g and the
        // textures without checking them again.
        ASSERT_EQ(renderer.createDevice(), 0);
        g = renderer.getWindowGraphics();
        ASSERT_NE(g, nullptr);
        textureA = makeFrame("a");
        textureB = makeFrame("b");
    }

    std::shared_ptr<ImageFrame> makeFrame(const std::string& name, int w = 32, int h = 32)
    {
        auto image = renderer.createImage(name, w, h, false);
        return image->getFirstFrame();
    }

    // A sprite-like draw of the frame at (x, y).
    void sprite(const std::shared_ptr<ImageFrame>& frame, float x, float y, int blendMode = 0)
    {
        // Resetting first keeps one sprite's state out of the next. Pushed colours, translations
        // and clips are still in force after it, and several tests push one and then call this
        // helper.
        g->reset();
        g->setImageFrame(frame);
        g->setBlendMode(blendMode);
        // The quad is 32 x 32 whatever the frame's size, which matches the default frame, so one
        // texel covers one pixel.
        g->setOwnQuad(RectangleF(x, y, 32, 32));
        g->drawImage();
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the context
    // and frames below came from this renderer.
    RecordingRenderer renderer;
    std::shared_ptr<Graphics> g;
    std::shared_ptr<ImageFrame> textureA, textureB;
};

} // namespace

TEST_F(GraphicsTest, SpritesOfOneTextureMergeIntoOneDraw)
{
    g->begin();
    sprite(textureA, 0, 0);
    sprite(textureA, 40, 0);
    EXPECT_EQ(g->getBatchCount(), 1u) << "the second quad grows the first one's entry";
    // Pairs of first vertex and vertex count: the second quad reports {4, 4} and not {0, 8},
    // although it joined the first one's entry.
    const std::vector<std::pair<int, int>> told = {{0, 4}, {4, 4}};
    EXPECT_EQ(renderer.committed, told) << "the back-end is told of each quad's own vertices, once";
    EXPECT_TRUE(g->end());
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    EXPECT_EQ(draw.vertices.size(), 8u);
    ASSERT_EQ(draw.indices.size(), 12u);
    // Each quad is two triangles, 0-1-2 and 0-2-3, with the second quad's indices moved up by its
    // first vertex, 4.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(draw.indices[static_cast<size_t>(i)], expected[i]);
    EXPECT_EQ(draw.texture, textureA->imageData);
    EXPECT_EQ(renderer.beginFrames, 1);
    EXPECT_EQ(renderer.endFrames, 1);
}

// A quad grows the entry before it only where its vertices follow that entry's: a context begun
// in between leaves its own in the gap, and both contexts' quads are drawn where they were put.
TEST_F(GraphicsTest, QuadsGrowTheEntryBeforeOnlyRightAfterItsVertices)
{
    auto targetData = renderer.createRenderTarget("label", 64, 64, true, false);
    auto inner = std::dynamic_pointer_cast<iRenderTarget>(targetData)->createGraphics();
    g->begin();
    sprite(textureA, 0, 0);
    // The inner quad takes the vertices right after the outer context's first quad, so the outer
    // sprite at 40 can't extend the entry of the sprite at 0. The sprite at 80 follows the one at
    // 40 directly and does merge, giving two outer entries.
    inner->begin();
    inner->reset();
    inner->setImageFrame(textureA);
    inner->setOwnQuad(RectangleF(8, 0, 8, 8));
    inner->drawImage();
    EXPECT_TRUE(inner->end());
    sprite(textureA, 40, 0);
    sprite(textureA, 80, 0);
    EXPECT_EQ(g->getBatchCount(), 2u);
    EXPECT_TRUE(g->end());
    std::vector<std::pair<float, size_t>> lefts; // each draw's first left edge and its vertices
    for (const auto& draw : renderer.draws)
        lefts.emplace_back(draw.vertices.empty() ? -1.0f : draw.vertices[0].x + 0.5f, draw.vertices.size());
    // The inner context ends first, so its quad at 8 leads. The last draw holds the sprites at 40
    // and 80, hence eight vertices.
    const std::vector<std::pair<float, size_t>> expected = {{8.0f, 4}, {0.0f, 4}, {40.0f, 8}};
    EXPECT_EQ(lefts, expected);
}

TEST_F(GraphicsTest, RunsSplitOnTextureBlendModeBlendingAndOutlines)
{
    g->begin();
    sprite(textureA, 0, 0);
    sprite(textureB, 0, 0);    // other texture
    sprite(textureB, 0, 0, 1); // other blend mode
    // From here the draws skip sprite() and its reset, so frame, quad and mode carry over and each
    // draw differs from the one before by a single setting.
    g->setBlendMode(kBlendBuffer);
    g->drawImage(); // blending switched off
    g->setDrawMode(kDrawLines);
    g->drawImage(); // outline
    g->setDrawMode(kDrawImage);
    sprite(textureB, 0, 0);
    sprite(textureB, 0, 0);
    g->end();
    // Seven images give six draws, because only the last two sprites share their whole state.
    ASSERT_EQ(renderer.draws.size(), 6u);
    EXPECT_EQ(renderer.draws[3].blending, false);
    EXPECT_EQ(renderer.draws[4].kind, kBatchLines);
    EXPECT_EQ(renderer.draws[5].vertices.size(), 8u);
}

TEST_F(GraphicsTest, ClearsMergeOnlyWithTheSameColour)
{
    g->begin();
    g->setColor(Color::red);
    // With no image set, the entry is a clear in the current colour. The two red ones collapse
    // into one, and the blue one has to stay separate.
    g->addBatchEntry();
    g->addBatchEntry();
    g->setColor(Color::blue);
    g->addBatchEntry();
    g->end();
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].kind, kBatchClear);
    EXPECT_EQ(renderer.draws[0].color, Color::red);
    EXPECT_EQ(renderer.draws[1].color, Color::blue);
}

TEST_F(GraphicsTest, InvisibleImagesAddNothingButFillsStillDo)
{
    g->begin();
    g->setImageFrame(textureA);
    g->setOwnQuad(RectangleF(0, 0, 10, 10));
    // At zero alpha drawImage() queues nothing, while fillQuad() with the same quad and alpha
    // still adds an entry.
    g->setAlpha(0.0f);
    g->drawImage();
    EXPECT_EQ(g->getBatchCount(), 0u);
    g->fillQuad();
    EXPECT_EQ(g->getBatchCount(), 1u);
    g->end();
}

TEST_F(GraphicsTest, EmptyFrameIsNotDrawnOrPresented)
{
    g->begin();
    // With nothing queued, end() returns false and the renderer sees neither the start nor the end
    // of a frame.
    EXPECT_FALSE(g->end());
    EXPECT_EQ(renderer.beginFrames, 0);
    EXPECT_EQ(renderer.endFrames, 0);
}

TEST_F(GraphicsTest, FullBuffersRefuseOnlyWhatNeverFits)
{
    g->begin();
    VertexBuffer* vb = renderer.getVertexBuffer();
    IndexBuffer* ib = renderer.getIndexBuffer();
    // Moving the positions by hand puts each buffer at its limit without filling it. Four vertices
    // into the last four places must succeed and leave the position at the capacity.
    vb->position = vb->capacity - 4;
    EXPECT_NE(g->newBatchEntry(4, 0), nullptr); // exactly four left
    EXPECT_EQ(vb->position, vb->capacity);
    // Seven places are left for six indices, so one remains free afterwards. The vertex position
    // goes back to 0 because that buffer was just filled, and only the index limit is to be tested
    // here.
    ib->position = ib->capacity - 7;
    vb->position = 0;
    EXPECT_NE(g->newBatchEntry(4, 6), nullptr); // six indices need one spare
    EXPECT_EQ(ib->position, ib->capacity - 1);
    EXPECT_EQ(g->getBatchCount(), 2u);
    // These two requests could not fit even into empty buffers: one vertex too many, and a full
    // buffer of indices with no room for the spare one. Both give null and leave the entry count
    // alone.
    EXPECT_EQ(g->newBatchEntry(vb->capacity + 1, 0), nullptr);
    EXPECT_EQ(g->newBatchEntry(4, ib->capacity), nullptr);
    EXPECT_EQ(g->getBatchCount(), 2u);
    g->end();
}

TEST_F(GraphicsTest, EveryQuadOfAFrameIsDrawnWhenItOverflowsTheBuffers)
{
    // Buffers of four quads; ten sprites, alone and inside an outer context that has queued
    // nothing yet.
    for (bool nested : {false, true}) {
        RecordingRenderer small;
        // Set before the device is created. Sixteen vertices hold four quads, so ten sprites need
        // the buffer at least three times, as in 4 + 4 + 2.
        small.vertexCount = 16;
        ASSERT_EQ(small.createDevice(), 0);
        auto window = small.getWindowGraphics();
        auto frame = small.createImage("a", 32, 32, false)->getFirstFrame();
        auto targetData = small.createRenderTarget("label", 64, 64, true, false);
        auto inner = std::dynamic_pointer_cast<iRenderTarget>(targetData)->createGraphics();
        Graphics& drawing = nested ? *inner : *window;
        window->begin();
        if (nested)
            inner->begin();
        for (int i = 0; i < 10; ++i) {
            drawing.reset();
            drawing.setImageFrame(frame);
            drawing.setOwnQuad(RectangleF(float(i * 10), 0, 8, 8));
            drawing.drawImage();
        }
        if (nested) {
            EXPECT_TRUE(inner->end());
        }
        // The result isn't checked because it differs: in the nested round the window's own
        // context has queued nothing, and an empty frame returns false.
        window->end();
        std::vector<float> lefts;
        for (const auto& draw : small.draws) {
            // Steps by four to take each quad's first vertex, and adds back the half pixel to get
            // the x the sprite was given. How the sprites are spread over the draws doesn't
            // matter, only that ten come out in order.
            for (size_t v = 0; v < draw.vertices.size(); v += 4)
                lefts.push_back(draw.vertices[v].x + 0.5f);
        }
        ASSERT_EQ(lefts.size(), 10u) << nested;
        for (int i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(lefts[size_t(i)], float(i * 10)) << nested;
        EXPECT_EQ(Graphics::activeCount(), 0u);
    }
}

TEST_F(GraphicsTest, BatchGrowsPastItsFirstSize)
{
    g->begin();
    // Alternating textures stop neighbours from merging, so 150 sprites really need 150 entries
    // and the batch has to grow with its earlier entries intact.
    for (int i = 0; i < 150; ++i)
        sprite(i % 2 ? textureA : textureB, static_cast<float>(i), 0);
    EXPECT_EQ(g->getBatchCount(), 150u);
    g->end();
    EXPECT_EQ(renderer.draws.size(), 150u);
}

TEST_F(GraphicsTest, OutlineFallsOnTheLastColumnAndRow)
{
    g->begin();
    g->setOwnQuad(RectangleF(0, 0, 10, 10));
    g->setColor(Color::green);
    g->drawOutline();
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    ASSERT_EQ(v.size(), 5u);
    // A quad 10 wide covers columns 0 to 9, so the line runs at 9 and not at 10. The fifth point
    // repeats the first to close the strip, and unlike filled quads the points carry no half pixel
    // shift.
    const float expected[5][2] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(i)].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(i)].y, expected[i][1]) << i;
        EXPECT_EQ(v[static_cast<size_t>(i)].color, 0xFF00FF00u);
    }
    EXPECT_EQ(renderer.draws[0].primitive, kPrimitiveStrip);
}

TEST_F(GraphicsTest, VerticesAreShiftedHalfAPixelAndCarryTheCombinedColour)
{
    g->begin();
    // The first component is alpha. The sprite's own colour leaves the pushed one unchanged, so
    // the vertices carry exactly this value.
    g->pushColor(Color(0.5f, 1.0f, 0.0f, 1.0f));
    g->pushTranslation(100, 50);
    sprite(textureA, 0, 0);
    // Comes after the draw and must not reach it: the vertex colour was fixed when the sprite was
    // queued.
    g->setColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    // Translation 100 plus sprite x 0 less half a pixel gives 99.5. Vertex 2 is the opposite
    // corner, 32 further on at 131.5.
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[0].y, 49.5f);
    EXPECT_FLOAT_EQ(v[2].x, 131.5f);
    EXPECT_FLOAT_EQ(v[2].y, 81.5f);
    EXPECT_EQ(v[0].color, Color::pack(0.5f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(renderer.draws[0].blending); // alpha below 1
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
}

TEST_F(GraphicsTest, TileRectAndFlipsMapTextureCoordinates)
{
    g->begin();
    g->reset();
    g->setImageFrame(textureA);
    g->setOwnQuad(RectangleF(0, 0, 32, 32));
    g->setFlipHorizontal(true);
    g->drawImage();
    g->setFlipHorizontal(false);
    g->setTileRect(0.5f, 0.0f, 0.5f, 1.0f);
    g->drawImage();
    g->end();
    // Flip and tile rectangle change only the vertices' texture coordinates, so both images still
    // share one draw and the second one starts at vertex 4.
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    EXPECT_FLOAT_EQ(v[0].u, 1.0f); // flipped
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(v[4].u, 0.5f); // right half of the texture
    EXPECT_FLOAT_EQ(v[5].u, 1.0f);
}

TEST_F(GraphicsTest, BlendingFollowsModeAlphaAndTheUseAlphaFlag)
{
    // An opaque texture drawn at full alpha gives no reason to blend by itself, which leaves the
    // mode and the flag to decide.
    textureA->imageData->hasAlpha = false;
    struct Case {
        int mode;
        // The flag matters for the additive mode, which blends with it and not without it. The
        // normal, copy and buffer modes stay unblended here even with the flag set.
        bool useAlpha;
        bool expected;
    } cases[] = {{kBlendNormal, true, false},  {kBlendCopyColor, true, false}, {kBlendBuffer, true, false},
                 {kBlendAdditive, true, true}, {kBlendAdditive, false, false}, {kBlendMultiply, true, true}};
    for (const Case& c : cases) {
        // Drops the previous case's records, since each case expects exactly one draw.
        renderer.clearRecords();
        g->begin();
        g->reset();
        g->setImageFrame(textureA);
        g->setBlendMode(c.mode);
        g->setRenderFlag(kUseAlpha, c.useAlpha);
        g->setOwnQuad(RectangleF(0, 0, 8, 8));
        g->drawImage();
        g->end();
        ASSERT_EQ(renderer.draws.size(), 1u);
        EXPECT_EQ(renderer.draws[0].blending, c.expected) << "mode " << c.mode << " useAlpha " << c.useAlpha;
        EXPECT_EQ(renderer.draws[0].blendMode, c.mode);
    }
}

TEST_F(GraphicsTest, ClipRectCutsTheQuad)
{
    g->begin();
    g->pushClipRect(RectangleF(0, 0, 16, 20));
    // The sprite spans 8 to 40 both ways. Cut at 16 and 20 it keeps 8 x 12 pixels, so its far
    // edges lie at 15.5 and 19.5 after the half pixel shift.
    sprite(textureA, 8, 8);
    g->popClip();
    g->pushClipRect(RectangleF(0, 0, 4, 4));
    sprite(textureA, 100, 100); // wholly outside: nothing
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    ASSERT_EQ(v.size(), 4u); // a rectangle cut by a rectangle stays one quad
    float maxX = -1e9f, maxY = -1e9f, maxU = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        maxX = std::max(maxX, v[i].x);
        maxY = std::max(maxY, v[i].y);
        maxU = std::max(maxU, v[i].u);
    }
    EXPECT_FLOAT_EQ(maxX, 15.5f);
    EXPECT_FLOAT_EQ(maxY, 19.5f);
    EXPECT_NEAR(maxU, 0.25f, 1e-5f); // 8 of 32 texels
    // The root region and the 4 x 4 clip that was not popped: end() leaves the clip stack as it
    // stands.
    EXPECT_EQ(g->getClipDepth(), 2u);
}

TEST_F(GraphicsTest, PushColorOnAnEmptyStackKeepsItsPackedValue)
{
    Color odd = Color::red;
    // The packed value deliberately disagrees with the components, so a result shows which of the
    // two it came from.
    odd.packed = 0x12345678u;
    g->pushColor(odd);
    g->setColor(Color::white);
    g->pushColor(Color::white);
    g->popColor();
    // After the pop the odd colour is on top again, combined with the white set above. The answer
    // is red packed anew from the components, not 0x12345678.
    EXPECT_EQ(g->getCurrentColor().packed, Color::pack(1, 1, 0, 0));
    g->popColor();
    g->pushAlpha(0.5f);
    EXPECT_FLOAT_EQ(g->getCurrentColor().a, 0.5f);
    // With the flag set, the pushed 0.5 no longer counts and only the context's own alpha of 1
    // remains.
    g->setRenderFlag(kIgnoreParentsAlpha, true);
    EXPECT_FLOAT_EQ(g->getCurrentColor().a, 1.0f);
    g->popColor();
    g->popColor(); // an empty stack stays empty
}

TEST_F(GraphicsTest, RoundPosRoundsTheTranslation)
{
    g->begin();
    // 10.5 goes down to 10 and 10.6 up to 11. Rounding halves away from zero, as std::round does,
    // would give 11 for the first and fail. The half pixel shift is applied after rounding.
    g->pushTranslation(10.5f, 10.6f);
    g->reset();
    g->setRenderFlag(kRoundPos, true);
    g->setImageFrame(textureA);
    g->setOwnQuad(RectangleF(0, 0, 4, 4));
    g->drawImage();
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_FLOAT_EQ(renderer.draws[0].vertices[0].x, 10.0f - 0.5f);
    EXPECT_FLOAT_EQ(renderer.draws[0].vertices[0].y, 11.0f - 0.5f);
}

TEST_F(GraphicsTest, FrameOffsetMovesTheQuad)
{
    textureA->offsetX = 3;
    textureA->offsetY = 4;
    g->begin();
    sprite(textureA, 0, 0);
    g->end();
    // The offset adds to the position: 0 + 3 - 0.5 = 2.5 across and 0 + 4 - 0.5 = 3.5 down.
    EXPECT_FLOAT_EQ(renderer.draws[0].vertices[0].x, 2.5f);
    EXPECT_FLOAT_EQ(renderer.draws[0].vertices[0].y, 3.5f);
}

TEST_F(GraphicsTest, QuadsOutsideAnyClipGetTheVerticesTheClippingPathWrites)
{
    // The same draw twice: once with only the root region, which takes the direct path, and
    // once inside a triangle region holding the whole window, which goes through clipping.
    Fans_t everywhere;
    // The long side is the line x + y = 10000, far beyond the window's corner at 800 + 600, so
    // this clip cuts nothing away and any difference comes from the path taken.
    everywhere.fans.push_back({PointF(-5000, -5000), PointF(15000, -5000), PointF(-5000, 15000)});
    // Each case changes the basic draw just before drawImage(), after the reset and the quad are
    // set, so its change is still in force when the vertices are written.
    const std::function<void()> cases[] = {
        [] {},
        [&] { g->setPosition(7.25f, 3.5f); },
        [&] { g->setAnchorXY(3.0f, 5.0f); },
        [&] {
            textureA->offsetX = 2;
            textureA->offsetY = -1;
        },
        [&] { g->setTileRect(0.25f, 0.0f, 0.5f, 0.5f); },
        [&] { g->setFlipHorizontal(true); },
        [&] { g->setFlipVertical(true); },
        [&] { g->setColor(Color(0.5f, 1.0f, 0.25f, 0.75f)); },
        [&] {
            // A frame that is a part of its texture.
            textureA->u = 0.25f, textureA->v = 0.5f, textureA->du = 0.5f, textureA->dv = 0.25f;
            g->setPosition(40.0f, 30.0f);
        },
    };
    // Some cases alter the frame itself, so it is restored from this copy before each draw.
    // Otherwise an offset or texture part would leak into the later cases.
    const ImageFrame original = *textureA;
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::vector<Vertex> drawn[2];
        for (int clipped = 0; clipped < 2; ++clipped) {
            *textureA = original;
            renderer.draws.clear();
            g->begin();
            if (clipped)
                g->pushClipShape(everywhere);
            g->reset();
            g->setImageFrame(textureA);
            g->setOwnQuad(RectangleF(10, 20, 32, 32));
            cases[c]();
            g->drawImage();
            if (clipped)
                g->popClip();
            g->end();
            ASSERT_EQ(renderer.draws.size(), 1u) << c;
            drawn[clipped] = renderer.draws[0].vertices;
        }
        // The clipping path writes fans: the same corners, some of them twice.
        std::set<std::tuple<float, float, float, uint32_t, float, float>> corners[2];
        for (int k = 0; k < 2; ++k) {
            for (const Vertex& v : drawn[k])
                corners[k].insert(std::make_tuple(v.x, v.y, v.z, v.color, v.u, v.v));
        }
        EXPECT_EQ(drawn[0].size(), 4u) << c;
        // Four distinct corners on the direct path make sure the comparison isn't between
        // collapsed quads.
        EXPECT_EQ(corners[0].size(), 4u) << c;
        EXPECT_EQ(corners[0], corners[1]) << "case " << c;
    }
}

TEST_F(GraphicsTest, InnerContextLeavesTheOuterFrameIntact)
{
    auto target = renderer.createBufferImage("label", 64, 64);
    auto inner = target->createGraphics();
    ASSERT_EQ(inner, nullptr); // no application renderer in this test

    auto targetData = renderer.createRenderTarget("label", 64, 64, true, false);
    inner = std::dynamic_pointer_cast<iRenderTarget>(targetData)->createGraphics();
    g->begin();
    sprite(textureA, 1, 1);
    inner->begin();
    inner->setImageFrame(textureB);
    inner->setOwnQuad(RectangleF(5, 5, 10, 10));
    inner->drawImage();
    EXPECT_TRUE(inner->end());
    sprite(textureA, 50, 1);
    EXPECT_TRUE(g->end());
    // The inner frame is drawn first; the outer one's two sprites are not adjacent in the
    // buffers any more and stay two draws, each with its own vertices.
    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_EQ(renderer.draws[0].texture, textureB->imageData);
    EXPECT_EQ(renderer.draws[0].target.get(), dynamic_cast<iRenderTarget*>(targetData.get()));
    for (size_t i : {1u, 2u}) {
        const auto& outer = renderer.draws[i];
        EXPECT_EQ(outer.target, renderer.getWindowTarget());
        ASSERT_EQ(outer.vertices.size(), 4u);
        ASSERT_EQ(outer.indices.size(), 6u);
        // Indices count from the start of the shared buffer, not from the draw's own first vertex.
        // If the inner frame had disturbed them, an outer draw would point at another quad's
        // vertices.
        EXPECT_EQ(outer.indices[0], outer.vertexStart);
    }
    EXPECT_FLOAT_EQ(renderer.draws[1].vertices[0].x, 0.5f);
    EXPECT_FLOAT_EQ(renderer.draws[2].vertices[0].x, 49.5f);
    EXPECT_EQ(Graphics::activeCount(), 0u);
    // Ending the inner context must also give the renderer its former target back, or later
    // drawing would land in the label.
    EXPECT_EQ(renderer.getRenderTarget(), renderer.getWindowTarget());
}

TEST_F(GraphicsTest, ContextDroppedBetweenBeginAndEndLeavesTheBuffersFree)
{
    auto targetData = renderer.createRenderTarget("label", 64, 64, true, false);
    auto target = std::dynamic_pointer_cast<iRenderTarget>(targetData);
    // Alone, and inside another context's frame.
    for (bool nested : {false, true}) {
        renderer.draws.clear();
        if (nested)
            g->begin();
        auto dropped = target->createGraphics();
        dropped->begin();
        dropped->setImageFrame(textureB);
        dropped->setOwnQuad(RectangleF(5, 5, 10, 10));
        dropped->drawImage();
        // Lets go of the context in place of calling end(). Its queued quad must vanish, and it
        // must no longer count as active or keep the shared buffers locked.
        dropped.reset();
        // In the first round the window's frame begins only after the drop, in the second it was
        // open all along. Both must draw just the one sprite of textureA.
        if (!nested)
            g->begin();
        sprite(textureA, 1, 1);
        EXPECT_TRUE(g->end()) << nested;
        ASSERT_EQ(renderer.draws.size(), 1u) << nested;
        EXPECT_EQ(renderer.draws[0].texture, textureA->imageData);
        EXPECT_EQ(Graphics::activeCount(), 0u);
        EXPECT_FALSE(renderer.getVertexBuffer()->isLocked());
    }
}

TEST_F(GraphicsTest, FailedFrameSkipsEndDrawAndTargetsThatAreNotReadyDrawNothing)
{
    auto window = std::dynamic_pointer_cast<RecordingTarget>(renderer.getWindowTarget());
    // The target's beginDraw has already happened when the frame fails, so it is counted, but
    // endDraw is left out and end() returns false.
    renderer.failEndFrame = true;
    g->begin();
    sprite(textureA, 0, 0);
    EXPECT_FALSE(g->end());
    EXPECT_EQ(window->beginDraws, 1);
    EXPECT_EQ(window->endDraws, 0);

    renderer.failEndFrame = false;
    window->ready = false;
    g->begin();
    sprite(textureA, 0, 0);
    EXPECT_FALSE(g->end());
    // Still 1 from the first frame: a target that isn't ready is not even begun.
    EXPECT_EQ(window->beginDraws, 1);
}

TEST_F(GraphicsTest, LostDeviceWritesNoIndices)
{
    g->begin();
    // Set after begin(), so the device goes missing in the middle of a frame. The sprite still
    // gets its entry, with one commit recorded instead of a crash or a refusal.
    renderer.deviceLost = true;
    sprite(textureA, 0, 0);
    EXPECT_EQ(g->getBatchCount(), 1u);
    EXPECT_EQ(renderer.commits, 1);
    g->end();
}

TEST_F(GraphicsTest, RootClipCoversTargetAndWindow)
{
    auto targetData = renderer.createRenderTarget("wide", 1000, 100, true, false);
    auto inner = std::dynamic_pointer_cast<iRenderTarget>(targetData)->createGraphics();
    inner->begin();
    // Each side takes the larger of target and window: 1000 from the 1000 x 100 target and 600
    // from the 800 x 600 window.
    EXPECT_EQ(inner->getRootClip(), RectangleF(0, 0, 1000, 600));
    inner->end();
}

TEST_F(GraphicsTest, NestedClipsIntersectAndFollowTheTransform)
{
    g->begin();
    g->pushTranslation(10, 10);
    g->pushClipRect(RectangleF(0, 0, 20, 20)); // (10, 10)-(30, 30) on the target
    // The clip was turned into target coordinates when it was pushed, so dropping the translation
    // doesn't move it.
    g->popTransform();
    g->pushClipRect(RectangleF(20, 0, 100, 100)); // leaves (20, 10)-(30, 30)
    // Two rectangles intersect in a rectangle, so the top region still has its plain form and not
    // just a general shape.
    ASSERT_TRUE(g->getTopClip().rect.has_value());
    EXPECT_EQ(*g->getTopClip().rect, RectangleF(20, 10, 10, 20));
    g->reset();
    g->setColor(Color::red);
    g->fillRect(RectangleF(0, 0, 100, 100));
    g->fillRect(RectangleF(500, 500, 10, 10)); // outside: nothing
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The 100 x 100 fill is cut to (20, 10)-(30, 30), and the half pixel shift gives 19.5, 9.5 and
    // 29.5.
    EXPECT_FLOAT_EQ(v[0].x, 19.5f);
    EXPECT_FLOAT_EQ(v[0].y, 9.5f);
    EXPECT_FLOAT_EQ(v[2].x, 29.5f);
    EXPECT_FLOAT_EQ(v[2].y, 29.5f);
    EXPECT_EQ(v[0].color, 0xFFFF0000u);
}

TEST_F(GraphicsTest, ImagesOutsideTheDrawableAreaAreSkipped)
{
    g->begin();
    sprite(textureA, 900, 0);   // right of the 800 x 600 window
    // 32 pixels from -40 reach only to -8, so no part of the sprite comes inside.
    sprite(textureA, -40, -40); // wholly above and left
    EXPECT_EQ(g->getBatchCount(), 0u);
    sprite(textureA, 790, 590); // partly inside
    EXPECT_EQ(g->getBatchCount(), 1u);
    g->end();
}

TEST_F(GraphicsTest, EveryDrawHoldsItsTextureWhileEntriesOfARunShareTheFirstOnesHold)
{
    g->begin();
    for (int i = 0; i < 3; ++i)
        sprite(textureA, float(40 * i), 0);
    sprite(textureB, 0, 40);
    sprite(textureA, 0, 80);
    sprite(textureA, 40, 80, kBlendAdditive);
    // Six sprites make four entries: the three of textureA merge, then textureB, textureA again,
    // and the additive one, which has the same texture but another mode.
    ASSERT_EQ(g->getBatchCount(), 4u);
    const ImageData* a = textureA->imageData.get();
    const ImageData* expected[4] = {a, textureB->imageData.get(), a, a};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(g->getBatchEntry(i).texture.get(), expected[i]) << i;
    EXPECT_TRUE(g->end());
    ASSERT_EQ(renderer.draws.size(), 4u);
    // A count above zero means the recorded pointer really owns the texture, where a bare address
    // in a shared_ptr would report 0.
    for (const auto& draw : renderer.draws)
        EXPECT_GT(draw.texture.use_count(), 0) << "a texture the renderer may keep is held";
    EXPECT_EQ(renderer.draws[0].vertices.size(), 12u);
}

TEST_F(GraphicsTest, EntriesHoldNoTextureOnceTheirFrameEndsDrawnOrNot)
{
    auto window = std::dynamic_pointer_cast<RecordingTarget>(renderer.getWindowTarget());
    for (const bool ready : {true, false}) {
        window->ready = ready;
        g->begin();
        sprite(textureA, 0, 0);
        sprite(textureA, 40, 0);
        sprite(textureB, 0, 40);
        sprite(textureA, 0, 80);
        ASSERT_EQ(g->getBatchCount(), 3u);
        EXPECT_EQ(g->end(), ready);
        // The entries can still be read after end(), and their count of 0 shows that they let go
        // of the textures. This must hold for a target that wasn't ready too, or an undrawn frame
        // would keep its textures alive.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(g->getBatchEntry(i).texture.use_count(), 0) << "entry " << i << (ready ? " drawn" : " not drawn");
    }
}

// The context remembers, as it fills an entry, that the entry continues the run before it; an
// entry filled by its caller (as the particle device fills its own) is judged on its state alone,
// whatever the entry that held its place in an earlier frame had joined.
TEST_F(GraphicsTest, EntriesFilledByTheirCallerJoinARunOnlyByTheirOwnState)
{
    // The first frame is there to leave its mark: its second and third sprites joined the run
    // before them, and the next frame reuses those places.
    g->begin();
    for (int i = 0; i < 3; ++i)
        sprite(textureA, float(40 * i), 0);
    EXPECT_TRUE(g->end());
    ASSERT_EQ(renderer.draws.size(), 1u);
    renderer.draws.clear();

    // Reserves a quad and fills in the state by hand, bypassing the context's own draw calls. The
    // vertices stay unwritten because only their number is checked below.
    const auto callerEntry = [&](const std::shared_ptr<ImageFrame>& frame) {
        BatchEntry* entry = g->newBatchEntry(4, 6);
        ASSERT_NE(entry, nullptr);
        entry->texture = frame->imageData;
        entry->kind = kBatchTriangles;
        entry->primitive = kPrimitiveList;
        entry->blendMode = kBlendNormal;
        entry->blending = true;
        uint16_t* indices = g->getIndexData(*entry);
        // Indices are absolute, so they start at the entry's place in the shared buffer: for
        // vertexStart 4 they are 4, 5, 6, 4, 6, 7.
        const uint16_t s = static_cast<uint16_t>(entry->vertexStart);
        const uint16_t quad[6] = {s, uint16_t(s + 1), uint16_t(s + 2), s, uint16_t(s + 2), uint16_t(s + 3)};
        std::copy(std::begin(quad), std::end(quad), indices);
    };
    g->begin();
    sprite(textureA, 0, 0);
    callerEntry(textureB); // where a joining quad of textureA stood
    callerEntry(textureB); // continues the entry before it
    sprite(textureA, 0, 40);
    EXPECT_TRUE(g->end());
    // A stale mark from the first frame would pull the textureB quads into the first draw. Judged
    // by their own state they split from textureA on both sides and merge with each other into
    // eight vertices.
    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_EQ(renderer.draws[0].texture, textureA->imageData);
    EXPECT_EQ(renderer.draws[0].vertices.size(), 4u);
    EXPECT_EQ(renderer.draws[1].texture, textureB->imageData);
    EXPECT_EQ(renderer.draws[1].vertices.size(), 8u);
    EXPECT_EQ(renderer.draws[2].texture, textureA->imageData);
}
