/*
 * Checks ParticleDevice against a RecordingRenderer, which keeps each draw as data, so no window
 * is needed. The first tests follow images into the shared atlases: where they are placed, how
 * their pixels are changed and when an atlas goes away. The later ones set a Graphics context on
 * the device, bind a texture, render quads from a vertex buffer, end the frame and then read the
 * recorded vertices, indices, colours and blending. The last test holds the atlas guard to show
 * that packing on another thread waits for it.
 */
#include "render/particles/ParticleDevice.h"
#include "core/Mutex.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/particles/ParticleImageData.h"
#include "render/recording/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace VQ2;
using namespace PyroParticles::PyroGraphics;

namespace {

class ParticleDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Success is 0 here and for a vertex buffer's copy, but 1 for the device's own calls.
        ASSERT_EQ(renderer.createDevice(), 0);
        g = renderer.getWindowGraphics();
        device = std::make_shared<ParticleDevice>(&renderer);
    }

    // A texture of a w x h bitmap of one 0xAABBGGRR colour; empty when refused.
    std::unique_ptr<ITexture> texture(int w, int h, uint32_t colour = 0xFFFFFFFF, int* answer = nullptr)
    {
        // Negative sizes count as 0 here, since a cast to size_t would make them huge; the bitmap
        // still gets w and h as given, so refusing them is left to the device.
        std::vector<uint32_t> pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), colour);
        CBitmap bitmap{pixels.data(), w, h, 0};
        std::unique_ptr<ITexture> out;
        const int result = device->createTexture(out, &bitmap, 0);
        if (answer)
            *answer = result;
        return out;
    }

    // The atlas frame behind a texture; null for an empty texture, because dynamic_cast of a null
    // pointer gives null.
    static std::shared_ptr<ImageFrame> frameOf(const std::unique_ptr<ITexture>& t)
    {
        auto* image = dynamic_cast<ParticleImageData*>(t.get());
        return image ? image->getFrame() : nullptr;
    }

    // The texture's place in its atlas in pixels. Places start at 1, so the -1 answered without a
    // frame matches no real one and a test fails instead of crashing.
    static Rectangle_t<int> placeOf(const std::unique_ptr<ITexture>& t)
    {
        auto frame = frameOf(t);
        return frame ? frame->rect : Rectangle_t<int>(-1, -1, 0, 0);
    }

    // A vertex buffer of quads: quad i at (10 i, 0) to (10 i + 8, 8), texture corners (0, 0) to
    // (1, 1), every vertex of the given 0xAABBGGRR colour.
    std::unique_ptr<IVertexBuffer2> quads(int count, uint32_t colour)
    {
        std::unique_ptr<IVertexBuffer2> buffer;
        // Room for 2048 vertices, which is 512 quads of four; a larger count makes the copy below
        // fail.
        EXPECT_EQ(device->createVertexBuffer(buffer, 2048, sizeof(ParticleVertex), kParticleVertexFormat, 0), 1);
        std::vector<ParticleVertex> vertices;
        for (int i = 0; i < count; ++i) {
            const float x = 10.0f * float(i);
            vertices.push_back({x, 0, 0, 0, colour, 0, 0});
            vertices.push_back({x + 8, 0, 0, 0, colour, 1, 0});
            vertices.push_back({x + 8, 8, 0, 0, colour, 1, 1});
            vertices.push_back({x, 8, 0, 0, colour, 0, 1});
        }
        // Offset and size are in bytes, not vertices.
        EXPECT_EQ(buffer->copy(vertices.data(), 0, uint32_t(vertices.size() * sizeof(ParticleVertex)), true), 0);
        return buffer;
    }

    // Begins a frame of the context, sets it on the device and binds the texture (or nothing).
    void beginFrame(const std::shared_ptr<Graphics>& context, ITexture* bound)
    {
        context->begin();
        context->reset();
        // The context must be set before the texture, because setTexture answers 0 and binds
        // nothing without one.
        device->setGraphics(context);
        device->setTexture(0, bound);
    }
    bool endFrame(const std::shared_ptr<Graphics>& context)
    {
        // The device lets go of the context before the frame ends; the recorded draws are read
        // after this.
        device->setGraphics(nullptr);
        return context->end();
    }

    // Declared first and so destroyed last: the device is given a plain pointer to it.
    RecordingRenderer renderer;
    std::shared_ptr<Graphics> g;
    std::shared_ptr<ParticleDevice> device;
};

} // namespace

TEST_F(ParticleDeviceTest, ImagesArePackedTwoPixelsApartInSharedAtlases)
{
    auto a = texture(10, 20);
    auto b = texture(30, 5);
    auto c = texture(1000, 8); // no room beside b: back to x 1, below a and b
    // Image a covers x 1 to 11, and two free pixels put b at 13. Image b ends at 43, so c would
    // start at 45 and end at 1045, past the 1024 of the atlas. It goes to a new row at y 1 + 20 +
    // 2 = 23, below the taller a.
    EXPECT_EQ(placeOf(a), Rectangle_t<int>(1, 1, 10, 20));
    EXPECT_EQ(placeOf(b), Rectangle_t<int>(13, 1, 30, 5));
    EXPECT_EQ(placeOf(c), Rectangle_t<int>(1, 23, 1000, 8));
    ASSERT_EQ(device->getAtlases().size(), 1u);
    const auto atlas = frameOf(a)->imageData;
    EXPECT_EQ(atlas->name, "Pyro texture");
    EXPECT_EQ(atlas->width, 1024);
    EXPECT_EQ(atlas->height, 1024);
    EXPECT_EQ(atlas->pixelGuard, device->getAtlasGuard());
    EXPECT_EQ(frameOf(b)->imageData, atlas);

    // 1022 x 1022 fits only an empty atlas; 1023 in either direction or 0 is refused.
    auto big = texture(1022, 1022);
    EXPECT_EQ(placeOf(big), Rectangle_t<int>(1, 1, 1022, 1022));
    EXPECT_NE(frameOf(big)->imageData, atlas);
    EXPECT_EQ(device->getAtlases().size(), 2u);
    for (auto size : {std::pair<int, int>{1023, 4}, {4, 1023}, {0, 4}, {4, 0}}) {
        // Starts at a value that is neither answer, so the 0 below must come from createTexture.
        int answer = -1;
        EXPECT_EQ(texture(size.first, size.second, 0, &answer), nullptr);
        EXPECT_EQ(answer, 0) << size.first << " x " << size.second;
    }
    // A refused image leaves no new atlas behind.
    EXPECT_EQ(device->getAtlases().size(), 2u);

    // Later images go into the oldest atlas with room.
    auto d = texture(4, 4);
    EXPECT_EQ(frameOf(d)->imageData, atlas);
    // Image c starts at x 1 and is 1000 wide, so two pixels further is 1003.
    EXPECT_EQ(placeOf(d), Rectangle_t<int>(1003, 1, 4, 4)) << "right of the last frame, which it does not overlap";
}

TEST_F(ParticleDeviceTest, FreedPlacesAreReusedOnlyByTheRuleAndEmptyAtlasesGo)
{
    auto a = texture(10, 10);
    auto b = texture(10, 10);
    auto c = texture(10, 10);
    const auto atlas = frameOf(a)->imageData;
    b.reset();
    auto d = texture(10, 10);
    // Each 10-pixel image takes 12 with its gap, so a, b and c start at 1, 13 and 25 and the next
    // place is 37, although 13 is free again.
    EXPECT_EQ(placeOf(d), Rectangle_t<int>(37, 1, 10, 10)) << "the gap of b stays";
    ASSERT_EQ(device->getAtlases().size(), 1u);
    // The frame of b has left the list even though its place is not filled.
    EXPECT_EQ(device->getAtlases()[0]->frames.size(), 3u);

    a.reset();
    c.reset();
    d.reset();
    // An atlas goes with its last frame, so the next image starts a new one at (1, 1).
    EXPECT_TRUE(device->getAtlases().empty());
    auto e = texture(10, 10);
    EXPECT_EQ(placeOf(e), Rectangle_t<int>(1, 1, 10, 10));
    EXPECT_NE(frameOf(e)->imageData, atlas);

    // A texture outliving its device lets go quietly.
    device.reset();
    // The texture's release normally reaches the device's atlas list, so it must cope with the
    // device being gone.
    e.reset();
}

TEST_F(ParticleDeviceTest, PixelsAreSwappedPaddedAndBled)
{
    // 0xAABBGGRR rows: red, red, clear / green, green, green / blue, blue, blue.
    const uint32_t red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000;
    // The first image pixel lands at (1, 1) in the atlas, so image pixel (x, y) is read below at
    // (x + 1, y + 1), and column 0 and row 4 are border.
    std::vector<uint32_t> pixels = {red, red, 0, green, green, green, blue, blue, blue};
    CBitmap bitmap{pixels.data(), 3, 3, 0};
    std::unique_ptr<ITexture> t;
    ASSERT_EQ(device->createTexture(t, &bitmap, 0), 1);
    auto data = frameOf(t)->imageData;
    ASSERT_TRUE(data->lock(kLockRead));
    EXPECT_EQ(*data->getPixel(1, 1), 0xFFFF0000u);
    // Only the colour is filled in and alpha stays 0. Filtering between this pixel and its
    // neighbour then mixes red with red instead of darkening the edge.
    EXPECT_EQ(*data->getPixel(3, 1), 0x00FF0000u) << "the clear pixel takes its neighbour's colour";
    EXPECT_EQ(*data->getPixel(1, 2), 0xFF00FF00u);
    EXPECT_EQ(*data->getPixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(*data->getPixel(0, 1), 0xFFFF0000u) << "edge padded to the left";
    EXPECT_EQ(*data->getPixel(2, 4), 0xFF0000FFu) << "edge padded downward";
    EXPECT_EQ(*data->getPixel(4, 4), 0u) << "the corner of the border stays";
    data->unlock();
}

TEST_F(ParticleDeviceTest, NothingIsPlacedWithoutARendererOrPixels)
{
    auto bare = std::make_shared<ParticleDevice>(nullptr);
    std::vector<uint32_t> pixels(4, 0xFFFFFFFF);
    CBitmap bitmap{pixels.data(), 2, 2, 0};
    std::unique_ptr<ITexture> t;
    EXPECT_EQ(bare->createTexture(t, &bitmap, 0), 0);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(device->createTexture(t, nullptr, 0), 0);
    // A size without pixels is refused just like a missing bitmap.
    CBitmap empty{nullptr, 2, 2, 0};
    EXPECT_EQ(device->createTexture(t, &empty, 0), 0);
}

TEST_F(ParticleDeviceTest, BuffersAndBitmaps)
{
    std::unique_ptr<IVertexBuffer2> vertices;
    EXPECT_EQ(device->createVertexBuffer(vertices, 0, 28, kParticleVertexFormat, 0), 0);
    EXPECT_EQ(vertices, nullptr);
    // Three vertices of 24 bytes make 72 bytes: 8 bytes at offset 64 end exactly there, while at
    // 65 they end at 73 and are refused.
    ASSERT_EQ(device->createVertexBuffer(vertices, 3, 24, kMeshVertexFormat, 0), 1);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(vertices->copy(bytes, 64, 8, false), 0);
    EXPECT_EQ(vertices->copy(bytes, 65, 8, false), -1) << "past the 72 bytes";
    // In 32 bits this offset plus 16 wraps round to 8, so a bounds check on the plain sum would
    // let the copy through.
    EXPECT_EQ(vertices->copy(bytes, 0xFFFFFFF8u, 16, false), -1);

    std::unique_ptr<IIndexBuffer> indices;
    EXPECT_EQ(device->createIndexBuffer(indices, 0, 0, 0), 0);
    ASSERT_EQ(device->createIndexBuffer(indices, 6, 0, 0), 1);
    EXPECT_EQ(indices->lock(), 1);
    ASSERT_NE(indices->getIndices(), nullptr);
    // The last of the six indices, written between lock and unlock.
    indices->getIndices()[5] = 7;
    EXPECT_EQ(indices->unlock(), 1);

    uint32_t pixel = 0;
    std::unique_ptr<CBitmap> bitmap;
    // The bitmap keeps the caller's pointer rather than a copy. One pixel is enough behind a 3 x 4
    // size because nothing here reads the pixels.
    EXPECT_EQ(device->createBitmap(bitmap, &pixel, 3, 4, 9), 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels, &pixel);
    EXPECT_EQ(bitmap->width, 3);
    EXPECT_EQ(bitmap->height, 4);
    EXPECT_EQ(bitmap->format, 9u);
}

TEST_F(ParticleDeviceTest, BlendRequestsBecomeEngineBlendModes)
{
    // Kind and factor choose the mode together: kind 4 is additive only with factor 1, and kind 1
    // gives multiply with 1 but copy colour with 0. The last three rows are pairs with no mode of
    // their own, which fall back to normal.
    const struct {
        int kind, factor, mode;
    } cases[] = {
        {4, 1, kBlendAdditive}, {4, 5, kBlendNormal},    {4, 0, kBlendNormal},
        {1, 1, kBlendMultiply}, {1, 0, kBlendCopyColor}, {2, 0, kBlendCopy},
        {1, 5, kBlendNormal},   {2, 1, kBlendNormal},    {3, 1, kBlendNormal},
    };
    device->setGraphics(g);
    for (const auto& c : cases) {
        // No row expects the buffer mode, so a request that left the mode alone would fail.
        g->setBlendMode(kBlendBuffer);
        EXPECT_EQ(device->setBlendMode(c.kind, c.factor), 1);
        EXPECT_EQ(g->getBlendMode(), c.mode) << c.kind << ", " << c.factor;
    }
    EXPECT_EQ(device->setBlending(0, 0), 1);
    EXPECT_FALSE(g->hasRenderFlag(kUseAlpha));
    EXPECT_EQ(device->setBlending(1, 1), 1);
    EXPECT_FALSE(g->hasRenderFlag(kUseAlpha)) << "only state 0 is handled";
    // Any value but 0 turns the flag on, not just 1.
    device->setBlending(0, 5);
    EXPECT_TRUE(g->hasRenderFlag(kUseAlpha));

    // Without a context both calls still answer 1, unlike setTexture and renderPrimitives, which
    // answer 0.
    device->setGraphics(nullptr);
    EXPECT_EQ(device->setBlendMode(4, 1), 1);
    EXPECT_EQ(device->setBlending(0, 0), 1);
}

TEST_F(ParticleDeviceTest, SetTextureBindsTheFrameOrColourDrawing)
{
    auto t = texture(4, 4);
    EXPECT_EQ(device->setTexture(0, t.get()), 0) << "no context";
    EXPECT_EQ(device->getCurrentFrame(), nullptr);
    device->setGraphics(g);
    EXPECT_EQ(device->setTexture(0, t.get()), 1);
    EXPECT_EQ(device->getCurrentFrame(), frameOf(t));
    EXPECT_EQ(g->getImageFrame(), frameOf(t));
    EXPECT_EQ(g->getDrawMode(), kDrawImage);
    // Binding nothing is a valid request: it clears the frame and switches the context to plain
    // colour, so later quads are drawn untextured.
    EXPECT_EQ(device->setTexture(0, nullptr), 1);
    EXPECT_EQ(device->getCurrentFrame(), nullptr);
    EXPECT_EQ(g->getImageFrame(), nullptr);
    EXPECT_EQ(g->getDrawMode(), kDrawColor);
}

TEST_F(ParticleDeviceTest, QuadsReachTheRendererAsOneBatchEntry)
{
    auto t = texture(16, 8);
    auto frame = frameOf(t);
    auto buffer = quads(2, 0xFF332211);
    beginFrame(g, t.get());
    g->setPosition(100, 50);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 2, 0), 1);
    // Both quads share one entry, so they cost one draw.
    EXPECT_EQ(g->getBatchCount(), 1u);
    ASSERT_TRUE(endFrame(g));

    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    EXPECT_EQ(draw.kind, kBatchTriangles);
    EXPECT_EQ(draw.primitive, kPrimitiveList);
    EXPECT_EQ(draw.texture, frame->imageData);
    EXPECT_TRUE(draw.blending) << "the atlas has alpha";
    // Each quad is two triangles over its four corners, 0 1 2 and 0 2 3, and the second quad's
    // indices are 4 higher.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(draw.vertices.size(), 8u);
    // Vertex 6 is corner 2 of quad 1: x is 10 + 8 + 100 = 118 and y is 8 + 50 = 58.
    const Vertex& corner = draw.vertices[6]; // second quad, bottom right
    EXPECT_EQ(corner.x, 118.0f) << "moved by the context, no half-pixel offset";
    EXPECT_EQ(corner.y, 58.0f);
    // The particle's 0 to 1 texture range is mapped onto the frame's part of the atlas, so 0
    // becomes u and 1 becomes u + du.
    EXPECT_FLOAT_EQ(draw.vertices[0].u, frame->u);
    EXPECT_FLOAT_EQ(draw.vertices[0].v, frame->v);
    EXPECT_FLOAT_EQ(corner.u, frame->u + frame->du);
    EXPECT_FLOAT_EQ(corner.v, frame->v + frame->dv);
    EXPECT_EQ(corner.color, 0xFF112233u) << "opaque white context: red and blue only change places";
    EXPECT_EQ(renderer.commits, 1);
}

// Under a node that clips what it draws, particles are cut to the clip as sprites are: nothing of
// them reaches past it.
TEST_F(ParticleDeviceTest, UnderAClipTheQuadsAreCutToIt)
{
    auto t = texture(16, 8);
    auto frame = frameOf(t);
    auto buffer = quads(3, 0xFF332211); // at x 100-108, 110-118 and 120-128
    beginFrame(g, t.get());
    g->setPosition(100, 50);
    // The clip covers x 105 to 115 and y 50 to 58: it cuts the first quad on its left and the
    // second on its right, and leaves the third, from 120, wholly outside.
    g->pushClipRect(RectangleF(105, 50, 10, 8));
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 3, 0), 1);
    g->popClip();
    ASSERT_TRUE(endFrame(g));

    // The limits start inside out, so the first vertex read replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    size_t vertices = 0;
    for (const auto& draw : renderer.draws) {
        EXPECT_EQ(draw.texture, frame->imageData);
        for (const Vertex& v : draw.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            EXPECT_EQ(v.color, 0xFF112233u);
            // The texture follows the cut: x 104.5 is 4.5 eighths into the first quad.
            if (v.x == 104.5f) {
                EXPECT_FLOAT_EQ(v.u, frame->u + frame->du * 4.5f / 8.0f);
            }
        }
        vertices += draw.vertices.size();
    }
    // Keeps the test from passing on an empty record, where the checks in the loop would never
    // run.
    EXPECT_GT(vertices, 0u) << "what lies inside the clip is drawn";
    // A cut edge lies where a sprite's would, half a pixel up and left of the clip's edge (the
    // context writes its corners so); an uncut corner stays where the particle put it.
    EXPECT_EQ(left, 104.5f);
    EXPECT_EQ(right, 114.5f);
    // The clip's top edge lies at 49.5 by the same half pixel, above the quads, so their top
    // corners are uncut and stay at 50. The bottom is cut at 58 - 0.5 = 57.5.
    EXPECT_EQ(top, 50.0f);
    EXPECT_EQ(bottom, 57.5f);
}

TEST_F(ParticleDeviceTest, ContextColourModulatesAndDecidesBlending)
{
    auto t = texture(4, 4);
    auto buffer = quads(1, 0xFFFFFFFF);
    beginFrame(g, t.get());
    device->setBlendMode(1, 1); // multiply
    // Color takes alpha first, so this is white at half alpha.
    g->setColor(Color(0.5f, 1.0f, 1.0f, 1.0f));
    device->renderPrimitives(buffer.get(), 0, 1, 0);
    g->setColor(Color(0.0f, 1.0f, 1.0f, 1.0f));
    // At alpha 0 the call answers 1 but adds no entry, which is why four calls leave a batch count
    // of 3.
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 1, 0), 1) << "invisible: drawn as done";
    g->setColor(Color::white);
    device->setBlending(0, 0);
    device->renderPrimitives(buffer.get(), 0, 1, 0); // multiply takes the useAlpha flag
    // Set on the context directly, to reach a mode that the blend requests of the device do not
    // give.
    g->setBlendMode(kBlendBuffer);
    device->renderPrimitives(buffer.get(), 0, 1, 0);
    EXPECT_EQ(g->getBatchCount(), 3u);
    ASSERT_TRUE(endFrame(g));

    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_TRUE(renderer.draws[0].blending);
    EXPECT_EQ(renderer.draws[0].blendMode, kBlendMultiply);
    // 255 under 255 is 254; the alpha is scaled by the packed 128.
    EXPECT_EQ(renderer.draws[0].vertices[0].color, 0x7FFEFEFEu);
    EXPECT_FALSE(renderer.draws[1].blending);
    EXPECT_EQ(renderer.draws[1].blendMode, kBlendMultiply);
    // An opaque white context skips that multiplication, so 255 stays 255 and does not drop to
    // 254.
    EXPECT_EQ(renderer.draws[1].vertices[0].color, 0xFFFFFFFFu);
    EXPECT_FALSE(renderer.draws[2].blending) << "the buffer mode never blends";
}

TEST_F(ParticleDeviceTest, UntexturedAndRefusedDraws)
{
    auto buffer = quads(3, 0x80FF0000);

    // Bound to nothing: colour drawing with the whole 0..1 range.
    beginFrame(g, nullptr);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 1, 0), 1);
    // Image drawing without a frame draws nothing.
    g->setDrawMode(kDrawImage);
    // Answers 1 as if drawn, as does the count of 0 below; only a missing context answers 0. Of
    // these four calls one leaves a record.
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 1, 0), 1);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 0, 0), 1);
    device->setGraphics(nullptr);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 1, 0), 0) << "no context";
    endFrame(g);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, nullptr);
    EXPECT_FALSE(renderer.draws[0].blending) << "blend mode 0 without a texture";
    EXPECT_EQ(renderer.draws[0].vertices[2].u, 1.0f);
    EXPECT_EQ(renderer.draws[0].vertices[2].v, 1.0f);
    // Red and blue change places while the alpha of 0x80 stays.
    EXPECT_EQ(renderer.draws[0].vertices[2].color, 0x800000FFu);

    // A buffer of two quads is never read past its end.
    std::unique_ptr<IVertexBuffer2> small;
    // Eight vertices are two quads, so the 512 asked for below are cut down to the 8 vertices that
    // exist.
    ASSERT_EQ(device->createVertexBuffer(small, 8, sizeof(ParticleVertex), kParticleVertexFormat, 0), 1);
    // The records of the first frame would otherwise be counted with the next one.
    renderer.clearRecords();
    beginFrame(g, nullptr);
    EXPECT_EQ(device->renderPrimitives(small.get(), 0, 512, 0), 1);
    endFrame(g);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].vertices.size(), 8u);
}

TEST_F(ParticleDeviceTest, NoRoomInTheRenderersBuffersMeansNotDrawn)
{
    RecordingRenderer tiny;
    // Room for two quads. Three need 12 vertices and are refused as a whole, not cut to fit; one
    // needs 4 and still goes through after the refusal.
    tiny.vertexCount = 8;
    ASSERT_EQ(tiny.createDevice(), 0);
    auto context = tiny.getWindowGraphics();
    auto buffer = quads(3, 0xFFFFFFFF);
    // The context belongs to tiny although the device was made with the other renderer: the draws
    // go to the renderer of the context.
    beginFrame(context, nullptr);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 3, 0), 0);
    EXPECT_EQ(device->renderPrimitives(buffer.get(), 0, 1, 0), 1);
    endFrame(context);
    ASSERT_EQ(tiny.draws.size(), 1u);
    EXPECT_EQ(tiny.draws[0].vertices.size(), 4u);
    // The refused call counts as one dropped batch, and its three quads are not among the drawn
    // ones.
    EXPECT_EQ(device->getDroppedBatches(), 1) << "counted for the benchmark";
    EXPECT_EQ(device->getDrawnQuads(), 1);
}

TEST_F(ParticleDeviceTest, PackingWaitsWhileTheAtlasGuardIsHeld)
{
    // Packed before the guard is taken, so the atlas already exists and the second image lands at
    // x 1 + 4 + 2 = 7.
    auto first = texture(4, 4);
    std::shared_ptr<Mutex> guard = device->getAtlasGuard();
    guard->lock(); // as the main thread does while it uploads an atlas
    std::atomic<bool> packed{false};
    std::unique_ptr<ITexture> second;
    std::thread loader([&] {
        second = texture(4, 4);
        packed = true;
    });
    // Gives the loader time to start and reach the guard.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(packed);
    guard->unlock();
    // The loader writes second, so it may be read here only after the join.
    loader.join();
    EXPECT_TRUE(packed);
    EXPECT_EQ(placeOf(second), Rectangle_t<int>(7, 1, 4, 4));
}
