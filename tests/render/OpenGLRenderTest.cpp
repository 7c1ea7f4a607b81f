/*
 * Draws small scenes through Graphics into the window or a render target and compares the
 * resulting pixels, upload counters and texture lifetimes with worked-out values. A test calls
 * begin, queues quads, and calls end, which issues the draw calls; pixels are checked after that.
 * Pictures start in memory, go to a texture when drawn or when prepareTexture sends them in bands,
 * and may then lose their memory copy until a lock reads it back. The fixture's renderer and
 * window graphics are shared by the helpers, and a new context needs a newly fetched graphics
 * object.
 */
#include "OpenGLWindowTest.h"

#include "core/Mutex.h"
#include "geometry/Matrix3x3.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/iRenderTarget.h"
#include "render/opengl/ImageDataBufferOpenGL.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "render/opengl/RendererOpenGL.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace VQ2;

namespace {

// Channels are signed ints in the order alpha, red, green, blue, so that differences can go below
// zero.
struct Rgba {
    int a, r, g, b;
};

// Splits a packed ARGB pixel from the top byte down: 0x80FFFFFF becomes {128, 255, 255, 255}.
Rgba unpack(uint32_t p)
{
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

::testing::AssertionResult near(uint32_t actual, Rgba expected, bool checkAlpha = true, int tolerance = 2)
{
    // The default tolerance of 2 absorbs rounding, such as 0.5 * 255 = 127.5 ending as 127 or 128.
    // Tests that need exact texels pass 0, and checkAlpha is turned off where just the visible
    // colour matters.
    const Rgba a = unpack(actual);
    if ((checkAlpha && std::abs(a.a - expected.a) > tolerance) || std::abs(a.r - expected.r) > tolerance ||
        std::abs(a.g - expected.g) > tolerance || std::abs(a.b - expected.b) > tolerance)
        return ::testing::AssertionFailure()
               << "got argb(" << a.a << ", " << a.r << ", " << a.g << ", " << a.b << ") expected (" << expected.a
               << ", " << expected.r << ", " << expected.g << ", " << expected.b << ")";
    return ::testing::AssertionSuccess();
}

// The drawing helpers here only queue work, so they must be called between begin and end of the
// context they are given.
class OpenGLRenderTest : public OpenGLWindowTest {
protected:
    // An entry added right after reset, with no quad of its own, covers the whole target, which
    // makes it a clear.
    void clearTo(Graphics& context, const Color& color)
    {
        context.reset();
        context.setColor(color);
        context.addBatchEntry();
    }

    void fill(Graphics& context, const RectangleF& rect, const Color& color, int blendMode = 0)
    {
        // Reset comes first, so that no image, colour or blend mode from the entry before leaks
        // into this one.
        context.reset();
        context.setColor(color);
        context.setBlendMode(blendMode);
        context.setOwnQuad(rect);
        context.fillQuad();
    }

    // Takes a plain function pointer, so only lambdas without captures fit. The picture comes back
    // marked as opaque; a test that wants its alpha blended has to set hasAlpha again.
    std::shared_ptr<ImageFrame> makeTexture(int w, int h, uint32_t (*pixel)(int x, int y))
    {
        auto image = renderer->createImage("texture", w, h, false);
        auto frame = image->getFirstFrame();
        EXPECT_TRUE(frame->imageData->lock(kLockWrite));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *frame->imageData->getPixel(x, y) = pixel(x, y);
        frame->imageData->unlock();
        frame->imageData->hasAlpha = false;
        return frame;
    }

    // Sets no colour after the reset, so the texels come out untinted.
    void drawFrame(Graphics& context, const std::shared_ptr<ImageFrame>& frame, const RectangleF& rect)
    {
        context.reset();
        context.setImageFrame(frame);
        context.setOwnQuad(rect);
        context.drawImage();
    }

    uint32_t targetPixel(const std::shared_ptr<ImageData>& target, int x, int y)
    {
        // A render target's newest picture may be on the device; the read lock brings it into
        // memory. The value is copied before unlock, after which the pointer must not be used.
        EXPECT_TRUE(target->lock(kLockRead));
        const uint32_t p = *target->getPixel(x, y);
        target->unlock();
        return p;
    }
};

const Rgba kBlack{255, 0, 0, 0};
const Rgba kRed{255, 255, 0, 0};
const Rgba kGreen{255, 0, 255, 0};
const Rgba kBlue{255, 0, 0, 255};

} // namespace

TEST_F(OpenGLRenderTest, FilledQuadCoversExactlyItsPixels)
{
    g->begin();
    clearTo(*g, Color::black);
    // The quad spans x 10 to 14 and y 20 to 26: its far edges, 10 + 5 = 15 and 20 + 7 = 27, are
    // the first pixels outside. The checks below take a pixel on both sides of the edges.
    fill(*g, RectangleF(10, 20, 5, 7), Color::red);
    fill(*g, RectangleF(0, 0, 1, 1), Color::green);
    // One pixel in the far corner shows that the mapping reaches the last row and column without a
    // shift.
    fill(*g, RectangleF(kSize - 1, kSize - 1, 1, 1), Color::blue);
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(10, 20), kRed));
    EXPECT_TRUE(near(windowPixel(14, 26), kRed));
    EXPECT_TRUE(near(windowPixel(15, 26), kBlack));
    EXPECT_TRUE(near(windowPixel(9, 20), kBlack));
    EXPECT_TRUE(near(windowPixel(14, 27), kBlack));
    EXPECT_TRUE(near(windowPixel(10, 19), kBlack));
    EXPECT_TRUE(near(windowPixel(0, 0), kGreen));
    EXPECT_TRUE(near(windowPixel(1, 0), kBlack));
    EXPECT_TRUE(near(windowPixel(kSize - 1, kSize - 1), kBlue));
}

TEST_F(OpenGLRenderTest, TexturedQuadShowsEveryTexelInPlace)
{
    auto frame = makeTexture(
        4, 3, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 60 << 16 | y * 80 << 8 | 7); });
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(8, 8, 4, 3));
    ASSERT_TRUE(g->end());
    // Drawn at its own size, the picture must not mix neighbouring texels, hence tolerance 0.
    // Texel (3, 2), for example, is 0xFFB4A007: red 180, green 160, blue 7.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(near(windowPixel(8 + x, 8 + y), {255, x * 60, y * 80, 7}, true, 0)) << x << ", " << y;
    EXPECT_TRUE(near(windowPixel(12, 8), kBlack));
    EXPECT_TRUE(near(windowPixel(8, 11), kBlack));
}

TEST_F(OpenGLRenderTest, TexturesKeepTheirOwnWidthAndHeight)
{
    // 264, 66 and 3 are no powers of two, and the long strips are far from square, so rounding up
    // or squaring a size would show.
    const struct {
        int w, h;
    } sizes[] = {{264, 66}, {1024, 16}, {16, 1024}, {4, 3}};
    for (const auto& size : sizes) {
        auto data = renderer->createImageData("sheet", size.w, size.h, false);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->textureWidth, size.w) << size.w << " x " << size.h;
        EXPECT_EQ(data->textureHeight, size.h) << size.w << " x " << size.h;
    }
    // A wide sheet still shows each texel in place: columns striped by x, rows by y.
    auto frame = makeTexture(264, 66, [](int x, int y) {
        // Stripes repeat after 4 columns and 3 rows, so a shift by a single texel changes the
        // colour.
        return 0xFF000000u | static_cast<uint32_t>((x % 4) * 60 << 16 | (y % 3) * 100 << 8);
    });
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(-200, -20, 264, 66)); // texels from (200, 20) at (0, 0)
    ASSERT_TRUE(g->end());
    // Steps of 7 rows and 5 columns move one stripe on each time (7 mod 3 and 5 mod 4 are both 1),
    // so the samples visit all the stripe colours.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 64; x += 5)
            EXPECT_TRUE(near(windowPixel(x, y), {255, ((200 + x) % 4) * 60, ((20 + y) % 3) * 100, 0}, true, 0))
                << x << ", " << y;
}

TEST_F(OpenGLRenderTest, TwoSpritesOfOneTextureAreOneDrawCall)
{
    auto frame = makeTexture(8, 8, [](int, int) { return 0xFFFF0000u; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 8, 8));
    drawFrame(*g, frame, RectangleF(20, 0, 8, 8));
    // Reset after both sprites are queued and before end, so the count holds what end itself
    // issues for the two quads.
    renderer->resetDrawCallCount();
    ASSERT_TRUE(g->end());
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_TRUE(near(windowPixel(24, 4), kRed));
}

TEST_F(OpenGLRenderTest, BlendModesCombineSourceAndDestination)
{
    // Destination (1, 0.2, 0.4, 0.6) and source (0.5, 1, 0.5, 0) in 8 bits.
    const Rgba d{255, 51, 102, 153};
    const Rgba s{128, 255, 128, 0};
    // Source alpha 128 gives a weight of about 0.502. mix rounds and caps at 255, as an 8-bit
    // target stores it.
    const double sa = s.a / 255.0;
    auto mix = [](double x) { return static_cast<int>(std::lround(std::min(255.0, x))); };
    // Green for some of the modes: 0 blends to 64 + 51 = 115, 1 adds the weighted source for 64 +
    // 102 = 166, 2 adds it in full for 230, and 3 multiplies to 51 before source weights are
    // involved...
    struct Case {
        int mode;
        Rgba expected;
    } cases[] = {
        {0,
         {mix(s.a * sa + d.a * (1 - sa)), mix(s.r * sa + d.r * (1 - sa)), mix(s.g * sa + d.g * (1 - sa)),
          mix(d.b * (1 - sa))}},
        {1, {255, mix(s.r * sa + d.r), mix(s.g * sa + d.g), d.b}},
        {2, {255, 255, mix(s.g + d.g), d.b}},
        {3, {mix(s.a * d.a / 255.0), mix(s.r * d.r / 255.0), mix(s.g * d.g / 255.0), 0}},
        {4, s},
        {5, s},
        {6, {255, mix(s.r * sa + d.r * (1 - sa)), mix(s.g * sa + d.g * (1 - sa)), mix(d.b * (1 - sa))}},
        {7, {s.a, d.r, d.g, d.b}},
    };
    // The target has an alpha channel, so the cases can compare alpha as well: modes 0 and 6 share
    // their colours and differ only there, 191 against 255.
    auto target = renderer->createRenderTarget("blend", 8, 8, true, false);
    ASSERT_NE(target, nullptr);
    auto tg = std::dynamic_pointer_cast<iRenderTarget>(target)->createGraphics();
    for (const Case& c : cases) {
        tg->begin();
        // The target keeps its picture between passes, so each case must lay the destination
        // colour down again.
        clearTo(*tg, Color(1.0f, 0.2f, 0.4f, 0.6f));
        fill(*tg, RectangleF(0, 0, 4, 4), Color(0.5f, 1.0f, 0.5f, 0.0f), c.mode);
        ASSERT_TRUE(tg->end());
        EXPECT_TRUE(near(targetPixel(target, 1, 1), c.expected)) << "blend mode " << c.mode;
        // Pixel (6, 6) lies outside the 4 x 4 quad and must keep the destination colour, whichever
        // mode the quad used.
        EXPECT_TRUE(near(targetPixel(target, 6, 6), d)) << "blend mode " << c.mode;
    }
}

TEST_F(OpenGLRenderTest, ClipRectanglesCutAtTheirEdges)
{
    g->begin();
    clearTo(*g, Color::black);
    // Leaves x 10 to 29 and y 12 to 26 of a fill that asks for the whole window.
    g->pushClipRect(RectangleF(10, 12, 20, 15));
    fill(*g, RectangleF(0, 0, kSize, kSize), Color::red);
    // Popped before end does the drawing, so the clip must have been recorded with the fill when
    // that was queued.
    g->popClip();
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(10, 12), kRed));
    EXPECT_TRUE(near(windowPixel(29, 26), kRed));
    EXPECT_TRUE(near(windowPixel(9, 12), kBlack));
    EXPECT_TRUE(near(windowPixel(10, 11), kBlack));
    EXPECT_TRUE(near(windowPixel(30, 26), kBlack));
    EXPECT_TRUE(near(windowPixel(29, 27), kBlack));
}

TEST_F(OpenGLRenderTest, EmptyClipsStayEmptyAtAnyDepth)
{
    // Each chain of clips, pushed in order, leaves no area at all.
    struct Case {
        const char* name;
        std::vector<RectangleF> clips;
    };
    // The third clip in the first two chains overlaps earlier ones, so comparing it with just its
    // neighbour could open an area again; emptiness has to carry through the stack. A size of -20
    // at 40 must count as empty too, not as the square from 20 to 40.
    const Case cases[] = {
        {"inside two disjoint clips", {{0, 0, 10, 10}, {20, 20, 10, 10}, {0, 0, 64, 64}}},
        {"between two disjoint clips", {{0, 0, 10, 10}, {20, 20, 10, 10}, {5, 5, 20, 20}}},
        {"negative size inside a clip", {{0, 0, 64, 64}, {40, 40, -20, -20}}},
        {"negative size, then a clip", {{0, 0, 64, 64}, {40, 40, -20, -20}, {10, 10, 40, 40}}},
        {"zero width inside a clip", {{0, 0, 64, 64}, {10, 10, 0, 20}, {0, 0, 64, 64}}},
        {"four deep", {{0, 0, 30, 30}, {40, 40, 10, 10}, {0, 0, 64, 64}, {0, 0, 64, 64}}},
    };
    std::vector<uint32_t> pixels(kSize * kSize);
    for (const Case& c : cases) {
        g->begin();
        clearTo(*g, Color::black);
        for (const RectangleF& clip : c.clips)
            g->pushClipRect(clip);
        fill(*g, RectangleF(0, 0, kSize, kSize), Color::red);
        // As many pops as pushes, so the next case starts with no clip left on the stack.
        for (size_t i = 0; i < c.clips.size(); ++i)
            g->popClip();
        ASSERT_TRUE(g->end());
        // The whole back buffer is searched, since a wrong clip might let red through anywhere.
        // The clear is black, so a pixel with some red in it can come only from the fill.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        int drawn = 0;
        for (uint32_t p : pixels)
            drawn += (p & 0x00FF0000u) != 0;
        EXPECT_EQ(drawn, 0) << c.name;
    }
}

TEST_F(OpenGLRenderTest, RotatedClipKeepsTextureCoordinates)
{
    // Drawn at x = 16, the colour change at texel 16 falls on window column 32. Columns 28 and 36
    // are texels 12 and 20, one on each side of it.
    auto frame = makeTexture(32, 32, [](int x, int) { return x < 16 ? 0xFF00FF00u : 0xFF0000FFu; });
    g->begin();
    clearTo(*g, Color::black);
    // A diamond around (32, 32): the square (-12..12) turned by 45 degrees.
    const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
    // The third value of each row is the translation, which puts the square's centre at (32, 32).
    // Its corners reach 12 * 1.414, about 17 pixels, from there; (17, 17) is 15 away on both axes
    // and so falls outside the slanted edge.
    g->pushTransform(Matrix3x3(c, -s, 32, s, c, 32));
    g->pushClipRect(RectangleF(-12, -12, 24, 24));
    // The clip took on the transform when it was pushed. Popping the transform now leaves the
    // diamond in place while the picture is drawn upright.
    g->popTransform();
    drawFrame(*g, frame, RectangleF(16, 16, 32, 32));
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(28, 32), kGreen));
    EXPECT_TRUE(near(windowPixel(36, 32), kBlue));
    EXPECT_TRUE(near(windowPixel(17, 17), kBlack)); // corner outside the diamond
    EXPECT_TRUE(near(windowPixel(46, 46), kBlack));
}

TEST_F(OpenGLRenderTest, OutlineDrawsTheRectanglesBorderPixels)
{
    g->begin();
    clearTo(*g, Color::black);
    g->reset();
    g->setColor(Color::green);
    g->setOwnQuad(RectangleF(4, 4, 10, 10));
    g->drawOutline();
    ASSERT_TRUE(g->end());
    // The border lies inside the rectangle: its last row and column are 4 + 10 - 1 = 13. The
    // second loop checks the inside and the pixels just beyond.
    for (auto [x, y] : {std::pair{4, 4}, {13, 4}, {13, 13}, {4, 13}, {8, 4}, {13, 8}})
        EXPECT_TRUE(near(windowPixel(x, y), kGreen)) << x << ", " << y;
    for (auto [x, y] : {std::pair{8, 8}, {14, 4}, {4, 14}, {3, 4}})
        EXPECT_TRUE(near(windowPixel(x, y), kBlack)) << x << ", " << y;
}

TEST_F(OpenGLRenderTest, RenderTargetLargerThanTheWindowKeepsItsPicture)
{
    auto target = renderer->createRenderTarget("big", 256, 128, true, true);
    ASSERT_NE(target, nullptr);
    auto tg = std::dynamic_pointer_cast<iRenderTarget>(target)->createGraphics();
    tg->begin();
    fill(*tg, RectangleF(200, 100, 10, 5), Color::red);
    ASSERT_TRUE(tg->end());
    // The second pass starts without a clear, so the red quad survives only if begin keeps the
    // target's earlier picture.
    tg->begin();
    fill(*tg, RectangleF(10, 10, 4, 4), Color::green);
    ASSERT_TRUE(tg->end());
    EXPECT_TRUE(near(targetPixel(target, 205, 102), kRed));
    EXPECT_TRUE(near(targetPixel(target, 11, 11), kGreen));
    // Red covers rows 100 to 104. Flipped in a height of 128 these would be rows 23 to 27, so row
    // 27 would catch a picture stored upside down.
    EXPECT_EQ(targetPixel(target, 205, 27), 0x00FFFFFFu); // still the transparent clear, not a mirror image
    EXPECT_EQ(targetPixel(target, 100, 60), 0x00FFFFFFu);
}

TEST_F(OpenGLRenderTest, RenderTargetIsSampledTheRightWayUp)
{
    auto image = renderer->createBufferImage("picture", 16, 16);
    ASSERT_EQ(image->getFrameCount(), 1);
    auto target = image->getFirstFrame()->imageData;
    auto tg = std::dynamic_pointer_cast<iRenderTarget>(target)->createGraphics();
    tg->begin();
    fill(*tg, RectangleF(0, 0, 16, 8), Color::red);
    fill(*tg, RectangleF(0, 8, 16, 8), Color::blue);
    ASSERT_TRUE(tg->end());
    // Makes the copy into the window opaque, so it doesn't depend on the alpha left in the target.
    target->hasAlpha = false;
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, image->getFirstFrame(), RectangleF(20, 20, 16, 16));
    ASSERT_TRUE(g->end());
    // With the picture at (20, 20), these are its rows 1 and 14, one in the red top half and one
    // in the blue bottom half.
    EXPECT_TRUE(near(windowPixel(25, 21), kRed));
    EXPECT_TRUE(near(windowPixel(25, 34), kBlue));
}

TEST_F(OpenGLRenderTest, LockedPixelsSeedTheNextPassAndReadBackAfterIt)
{
    auto target = renderer->createRenderTarget("seed", 16, 16, true, true);
    // Written in memory before the first pass. The pass has to send this pixel to the texture
    // before it draws, or reading the result back would wipe it out.
    ASSERT_TRUE(target->lock(kLockWrite));
    *target->getPixel(1, 1) = 0xFFFFFF00u;
    target->unlock();
    auto tg = std::dynamic_pointer_cast<iRenderTarget>(target)->createGraphics();
    tg->begin();
    fill(*tg, RectangleF(8, 8, 4, 4), Color::blue);
    ASSERT_TRUE(tg->end());
    // The memory equals the drawn picture, rows top first, without a further lock.
    auto* gl = dynamic_cast<ImageDataBufferOpenGL*>(target.get());
    ASSERT_NE(gl, nullptr);
    // False means the memory is up to date, so getPixels can be read directly here: index 17 is
    // pixel (1, 1) and index 153 is (9, 9).
    EXPECT_FALSE(gl->textureNewer);
    EXPECT_TRUE(near(gl->getPixels()[1 * 16 + 1], {255, 255, 255, 0}));
    EXPECT_TRUE(near(gl->getPixels()[9 * 16 + 9], kBlue));
    // A second pass keeps both.
    tg->begin();
    fill(*tg, RectangleF(0, 14, 2, 2), Color::red);
    ASSERT_TRUE(tg->end());
    EXPECT_TRUE(near(targetPixel(target, 1, 1), {255, 255, 255, 0}));
    EXPECT_TRUE(near(targetPixel(target, 9, 9), kBlue));
    // Row 15 is the bottom row, which would come out as row 0 if one of the passes or the read
    // back turned the picture over.
    EXPECT_TRUE(near(targetPixel(target, 1, 15), kRed));
}

TEST_F(OpenGLRenderTest, ARegionWriteUploadsOnlyItsRectangle)
{
    auto frame = makeTexture(32, 16, [](int, int) { return 0xFF0000FFu; });
    // The same scene is drawn three times; the upload counter read around each run shows what that
    // draw sent.
    auto draw = [&] {
        g->begin();
        clearTo(*g, Color::black);
        drawFrame(*g, frame, RectangleF(0, 0, 32, 16));
        return g->end();
    };
    const uint64_t before = renderer->textureBytesUploaded;
    ASSERT_TRUE(draw());
    // The first draw makes the texture and sends the full picture, 32 * 16 * 4 = 2048 bytes.
    EXPECT_EQ(renderer->textureBytesUploaded - before, 32u * 16u * 4u);

    // A 3 x 2 block of red at (20, 5): 24 bytes go up, and the picture holds both colours.
    ASSERT_TRUE(frame->imageData->lockRegion(kLockWrite, Rectangle_t<int>(20, 5, 3, 2)));
    for (int y = 5; y < 7; ++y)
        for (int x = 20; x < 23; ++x)
            *frame->imageData->getPixel(x, y) = 0xFFFF0000u;
    frame->imageData->unlock();
    // Read after the unlock and before the draw, so the difference is what the draw itself sends
    // for the changed rectangle.
    const uint64_t drawn = renderer->textureBytesUploaded;
    ASSERT_TRUE(draw());
    EXPECT_EQ(renderer->textureBytesUploaded - drawn, 3u * 2u * 4u);
    EXPECT_TRUE(near(windowPixel(20, 5), kRed));
    EXPECT_TRUE(near(windowPixel(22, 6), kRed));
    // Columns 23 and 19 touch the block on either side and must still be blue: the partial upload
    // may not spill over or disturb the rest.
    EXPECT_TRUE(near(windowPixel(23, 6), kBlue));
    EXPECT_TRUE(near(windowPixel(19, 5), kBlue));
    // Nothing changed: nothing goes up.
    const uint64_t again = renderer->textureBytesUploaded;
    ASSERT_TRUE(draw());
    EXPECT_EQ(renderer->textureBytesUploaded, again);
}

TEST_F(OpenGLRenderTest, MaskTexturesColourWithTheVertexColour)
{
    auto frame = makeTexture(8, 8, [](int x, int) { return x < 4 ? 0xFF000000u : 0x00000000u; });
    frame->imageData->maskOnly = true;
    // makeTexture marked the picture opaque; the transparent right half needs blending to let the
    // black through.
    frame->imageData->hasAlpha = true;
    g->begin();
    clearTo(*g, Color::black);
    g->reset();
    g->setImageFrame(frame);
    g->setColor(Color::green);
    g->setOwnQuad(RectangleF(0, 0, 8, 8));
    g->drawImage();
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(1, 1), kGreen));
    EXPECT_TRUE(near(windowPixel(6, 1), kBlack));
}

// A mask whose pixels share one colour, or a white picture, is stored as its alpha alone; it draws
// as before, a lock still reads back every pixel as written, and a write of another colour makes
// the texture whole again.
TEST_F(OpenGLRenderTest, AMaskOfOneColourOrAWhitePictureLivesInAnAlphaTextureAndReadsBackWhole)
{
    struct Case {
        uint32_t colour; // of every pixel, or of all but column 3 when that one is red
        bool redColumn, mask;
        long long bytesPerPixel;
    };
    // A mask draws in the vertex colour, so one shared colour, whatever it is, need not be in the
    // texture. A plain picture does show its colour: white merely passes the tint on and can be
    // left out, while 0x123456 takes all 4 bytes.
    const Case cases[] = {
        {0x00FFFFFFu, false, true, 1},  {0x00123456u, false, true, 1},  {0x00000000u, true, true, 4},
        {0x00FFFFFFu, false, false, 1}, {0x00123456u, false, false, 4},
    };
    // Held to the end, so that no picture let go of on the way changes the count.
    std::vector<std::shared_ptr<ImageFrame>> frames;
    for (const Case& c : cases) {
        auto pixel = [&c](int x, int y) {
            // Alpha differs from pixel to pixel, so misplaced rows or columns show up on reading
            // back. Pixel (2, 1) has 2 * 29 + 7 = 65.
            const uint32_t alpha = static_cast<uint32_t>((x * 29 + y * 7) & 0xFF) << 24;
            return alpha | (c.redColumn && x == 3 ? 0x00FF0000u : c.colour);
        };
        // Written out here because the pixel lambda captures the case and so cannot become the
        // function pointer makeTexture takes.
        auto frame = renderer->createImage("texture", 8, 4, false)->getFirstFrame();
        frames.push_back(frame);
        auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->lock(kLockWrite));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                *gl->getPixel(x, y) = pixel(x, y);
        gl->unlock();
        gl->maskOnly = c.mask;
        gl->hasAlpha = true;
        // Taken before the draw that makes the texture, so the difference is this texture alone:
        // 32 bytes as alpha, 128 in full.
        const long long before = ImageDataOpenGL::deviceBytes();
        g->begin();
        clearTo(*g, Color::black);
        g->reset();
        g->setImageFrame(frame);
        g->setColor(Color::green);
        g->setOwnQuad(RectangleF(0, 0, 8, 4));
        g->drawImage();
        ASSERT_TRUE(g->end());
        EXPECT_EQ(ImageDataOpenGL::deviceBytes() - before, 8 * 4 * c.bytesPerPixel);
        // Green times the texture's own green unless a mask, blended over black by its alpha.
        const int alpha = static_cast<int>(pixel(2, 1) >> 24);
        // At (2, 1), outside the red column, alpha is 65: a mask gives green 65, and the plain
        // 0x123456 picture has green 52, so (52 * 65 + 127) / 255 = 13. Adding 127 rounds the
        // division to the nearest.
        const int green = c.mask ? 255 : static_cast<int>((c.colour >> 8) & 0xFF);
        EXPECT_TRUE(near(windowPixel(2, 1), Rgba{255, 0, (green * alpha + 127) / 255, 0}, false));
        // The memory copy is gone by now, so the lock has to rebuild the pixels from the texture
        // and, for one kept as alpha, put the shared colour back.
        ASSERT_TRUE(gl->pixelsDropped());
        ASSERT_TRUE(gl->lock(kLockRead));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(*gl->getPixel(x, y), pixel(x, y)) << x << ", " << y;
        gl->unlock();
    }

    auto frame = makeTexture(8, 4, [](int, int) { return 0x80FFFFFFu; });
    frame->imageData->maskOnly = true;
    frame->imageData->hasAlpha = true;
    auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
    const long long before = ImageDataOpenGL::deviceBytes();
    g->begin();
    // This draw stores the picture as alpha alone, the state from which the write below has to
    // lead back to a full texture.
    drawFrame(*g, frame, RectangleF(0, 0, 8, 4));
    ASSERT_TRUE(g->end());
    ASSERT_TRUE(gl->lock(kLockWrite));
    *gl->getPixel(5, 2) = 0xFF123456u;
    gl->unlock();
    g->begin();
    clearTo(*g, Color::black);
    g->reset();
    g->setImageFrame(frame);
    g->setColor(Color::green);
    g->setOwnQuad(RectangleF(0, 0, 8, 4));
    g->drawImage();
    ASSERT_TRUE(g->end());
    // The count before the first draw is the base, so 128 bytes means the full texture replaced
    // the alpha one; both together would be 160.
    EXPECT_EQ(ImageDataOpenGL::deviceBytes() - before, 8 * 4 * 4);
    // The new pixel's own colour now sits in the texture, yet a mask must still show the vertex
    // colour. The neighbour has alpha 0x80, which puts green 128 over black.
    EXPECT_TRUE(near(windowPixel(5, 2), kGreen));
    EXPECT_TRUE(near(windowPixel(1, 1), Rgba{255, 0, 128, 0}, false));
    ASSERT_TRUE(gl->lock(kLockRead));
    EXPECT_EQ(*gl->getPixel(5, 2), 0xFF123456u);
    EXPECT_EQ(*gl->getPixel(1, 1), 0x80FFFFFFu);
    gl->unlock();
}

TEST_F(OpenGLRenderTest, TexturesDroppedOnAnotherThreadAreDeletedOnTheMainThread)
{
    auto frame = makeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 4, 4));
    ASSERT_TRUE(g->end());
    auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->textureName);
    // The bare number is kept because the object that owns the name is about to be destroyed, and
    // glIsTexture can still be asked about it.
    const GLuint name = gl->textureName->get();
    EXPECT_TRUE(glIsTexture(name));

    // The second reference keeps the data alive past frame.reset(). It is then moved into the
    // thread, so the reset there lets go of it on that thread rather than here.
    std::shared_ptr<ImageData> data = frame->imageData;
    frame.reset();
    std::thread([held = std::move(data)]() mutable { held.reset(); }).join();
    EXPECT_TRUE(glIsTexture(name)); // no GL call off the main thread

    // Drawing another frame gives the main thread its chance to delete the names handed over; the
    // scene itself doesn't matter.
    g->begin();
    fill(*g, RectangleF(0, 0, 1, 1), Color::red);
    ASSERT_TRUE(g->end());
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(OpenGLRenderTest, ImageDataOutlivingTheRendererLetsGoQuietly)
{
    auto frame = makeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 4, 4));
    ASSERT_TRUE(g->end());
    // The graphics object is let go before the renderer it came from.
    g.reset();
    renderer.reset(); // the context and its names are gone
    auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
    ASSERT_NE(gl, nullptr);
    // The name object outlives its context and must know it: the number means nothing now, and in
    // a later context it could belong to another texture.
    EXPECT_FALSE(gl->textureName->isCurrent());
    frame.reset(); // no GL call without a context
}

TEST_F(OpenGLRenderTest, APictureOnceUploadedLivesInItsTextureAndALockReadsItBack)
{
    // Alpha varies and is zero at (0, 0), where the pixel is 0x00000005. Colour under zero alpha
    // has to survive the trip to the texture and back as well.
    auto pattern = [](int x, int y) {
        return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 24 | static_cast<uint32_t>(x << 16 | y << 8 | 5);
    };
    auto frame = makeTexture(16, 8, pattern);
    auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
    ASSERT_NE(gl, nullptr);
    const long long before = MemoryImageData::pixelBytes();
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 16, 8));
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(gl->pixelsDropped());
    EXPECT_EQ(gl->getPixels(), nullptr);
    // Upload frees the memory copy of 16 * 8 * 4 = 512 bytes, while the data stays valid because
    // the texture holds the picture.
    EXPECT_EQ(before - MemoryImageData::pixelBytes(), 16 * 8 * 4);
    EXPECT_TRUE(gl->isValid());

    // Every pixel comes back as it was written, alpha included.
    ASSERT_TRUE(gl->lock(kLockRead));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(*gl->getPixel(x, y), pattern(x, y)) << x << ", " << y;
    gl->unlock();
    // Read once, the pixels stay in memory, and drawing sends nothing up again.
    const uint64_t uploaded = renderer->textureBytesUploaded;
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(0, 0, 16, 8));
    ASSERT_TRUE(g->end());
    EXPECT_EQ(renderer->textureBytesUploaded, uploaded);
    // A copy is dropped as part of an upload; this draw had nothing to upload, so the pixels that
    // the lock brought back remain.
    EXPECT_FALSE(gl->pixelsDropped());
    EXPECT_NE(gl->getPixels(), nullptr);
}

TEST_F(OpenGLRenderTest, AWriteToAnUploadedPictureKeepsItsOtherPixels)
{
    auto frame = makeTexture(8, 8, [](int, int) { return 0xFF0000FFu; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 8, 8));
    ASSERT_TRUE(g->end());
    // After the upload the pixels live in the texture, so a write lock must read them back first.
    // Otherwise the next upload would replace the 63 untouched pixels with whatever the new memory
    // held.
    ASSERT_TRUE(frame->imageData->lock(kLockWrite));
    *frame->imageData->getPixel(2, 3) = 0xFFFF0000u;
    frame->imageData->unlock();
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(0, 0, 8, 8));
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(2, 3), kRed));
    EXPECT_TRUE(near(windowPixel(3, 3), kBlue));
    EXPECT_TRUE(near(windowPixel(7, 7), kBlue));
}

TEST_F(OpenGLRenderTest, PicturesThatOthersWriteOrTheSettingKeepsStayInMemory)
{
    auto guarded = makeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    // A guard marks pixels that other code writes under a mutex, so their memory must stay where
    // it is after an upload.
    guarded->imageData->pixelGuard = Mutex::create("atlas");
    ImageDataOpenGL::setKeepsPixelsAfterUpload(true);
    auto kept = makeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    g->begin();
    drawFrame(*g, guarded, RectangleF(0, 0, 4, 4));
    drawFrame(*g, kept, RectangleF(4, 0, 4, 4));
    const bool drawn = g->end();
    // The setting is static and would carry over into later tests. It is put back before the
    // assertion on the draw, which could leave the test early.
    ImageDataOpenGL::setKeepsPixelsAfterUpload(false);
    ASSERT_TRUE(drawn);
    EXPECT_NE(guarded->imageData->getPixels(), nullptr);
    EXPECT_NE(kept->imageData->getPixels(), nullptr);
}

TEST_F(OpenGLRenderTest, UploadedPicturesCannotBeLockedOffTheContextsThread)
{
    auto frame = makeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 4, 4));
    ASSERT_TRUE(g->end());
    // Starts as true, so that false afterwards proves the thread ran and was refused. The picture
    // is in its texture by then, and reading that needs the context, which is current on the main
    // thread.
    bool locked = true;
    std::thread([&] { locked = frame->imageData->lock(kLockRead); }).join();
    EXPECT_FALSE(locked);
    // The owner thread still can.
    ASSERT_TRUE(frame->imageData->lock(kLockRead));
    EXPECT_EQ(*frame->imageData->getPixel(3, 3), 0xFFFFFFFFu);
    frame->imageData->unlock();
}

TEST_F(OpenGLRenderTest, ANewContextShowsPicturesThatLivedInTheOldOne)
{
    auto frame = makeTexture(4, 4, [](int, int) { return 0xFF00FF00u; });
    g->begin();
    drawFrame(*g, frame, RectangleF(0, 0, 4, 4));
    ASSERT_TRUE(g->end());
    // Confirms that the picture has no copy in memory, so the old texture is the one place the new
    // context's picture can come from.
    ASSERT_TRUE(dynamic_cast<ImageDataOpenGL*>(frame->imageData.get())->pixelsDropped());
    // The window graphics belong to the old device, so they are dropped before createDevice and
    // fetched anew after it.
    g.reset();
    ASSERT_EQ(renderer->createDevice(), 0);
    g = renderer->getWindowGraphics();
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(0, 0, 4, 4));
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(near(windowPixel(1, 1), kGreen));
}

// A picture already on the device that is written whole (a particle atlas taking a new library's
// shapes) goes to the device again a band a frame, not all in the frame that next draws it.
TEST_F(OpenGLRenderTest, APictureRewrittenOnTheDeviceIsSentAgainInBands)
{
    auto frame = makeTexture(8, 6, [](int, int) { return 0xFF0000FFu; });
    // An unlimited budget lets the first call make the texture and send the picture in one go,
    // which sets up the rewrite.
    uint64_t budget = UINT64_MAX;
    renderer->present();
    ASSERT_TRUE(renderer->prepareTexture(*frame->imageData, budget));
    ASSERT_TRUE(frame->imageData->lock(kLockWrite));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            *frame->imageData->getPixel(x, y) = 0xFF00FF00u;
    frame->imageData->unlock();
    const uint64_t row = uint64_t(frame->imageData->textureWidth) * 4u;
    const uint64_t uploaded = renderer->textureBytesUploaded;
    int frames = 0;
    // The cap of 100 frames turns an upload that makes no progress into a failed check instead of
    // an endless loop.
    for (bool done = false; !done && frames < 100; ++frames) {
        // present ends the frame, and with it the limit on how much texture work one frame does.
        renderer->present();
        budget = row;
        done = renderer->prepareTexture(*frame->imageData, budget);
    }
    // The texture exists already, so the budget of one row goes entirely into rows: one a frame,
    // with the last one reporting done.
    EXPECT_EQ(frames, frame->imageData->textureHeight);
    EXPECT_EQ(renderer->textureBytesUploaded - uploaded, row * uint64_t(frame->imageData->textureHeight));
    g->begin();
    clearTo(*g, Color::black);
    drawFrame(*g, frame, RectangleF(0, 0, 8, 6));
    ASSERT_TRUE(g->end());
    EXPECT_EQ(renderer->textureBytesUploaded - uploaded, row * uint64_t(frame->imageData->textureHeight))
        << "the draw sent the picture again";
    EXPECT_TRUE(near(windowPixel(1, 1), kGreen));
}

TEST_F(OpenGLRenderTest, APictureSentInBandsAheadOfItsDrawShowsWhole)
{
    auto pattern = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 30 << 16 | y * 40 << 8 | 9); };
    auto drawsPattern = [&](const std::shared_ptr<ImageFrame>& frame) {
        g->begin();
        clearTo(*g, Color::black);
        drawFrame(*g, frame, RectangleF(0, 0, 8, 6));
        ASSERT_TRUE(g->end());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_TRUE(near(windowPixel(x, y), unpack(pattern(x, y)), true, 0)) << x << ", " << y;
    };
    // Bands sent before the draw: none, one, or every one; then a write between two bands.
    for (int bands : {0, 1, -1}) {
        SCOPED_TRACE(bands);
        auto frame = makeTexture(8, 6, pattern);
        auto* gl = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
        ASSERT_NE(gl, nullptr);
        const uint64_t row = uint64_t(gl->textureWidth) * 4u;
        int sent = 0;
        // With bands at -1 the count never matches and the loop runs until the picture is
        // finished; with 0 it doesn't run at all.
        for (bool done = false; !done && sent != bands; ++sent) {
            // A frame each.
            renderer->present();
            uint64_t budget = row;
            // The first call spends its budget on making the texture, and the later ones send a
            // row each. In both cases the budget comes back as zero.
            done = renderer->prepareTexture(*gl, budget);
            EXPECT_EQ(budget, 0u);
        }
        // The memory copy may go only after the last row has been sent, since an unfinished
        // picture still needs it.
        EXPECT_EQ(gl->pixelsDropped(), bands < 0);
        const uint64_t uploaded = renderer->textureBytesUploaded;
        drawsPattern(frame);
        // A picture drawn before all its rows were sent is sent whole, once.
        EXPECT_EQ(renderer->textureBytesUploaded - uploaded, bands < 0 ? 0u : row * gl->textureHeight);
        uint64_t budget = row;
        // A finished picture costs nothing: the call reports done and leaves the budget for other
        // textures.
        EXPECT_TRUE(renderer->prepareTexture(*gl, budget));
        EXPECT_EQ(budget, row);
    }

    // Making the texture costs its whole size (the device clears all its storage); what is left
    // sends rows.
    {
        auto fresh = makeTexture(8, 6, pattern);
        const uint64_t row = uint64_t(fresh->imageData->textureWidth) * 4u;
        const uint64_t whole = row * uint64_t(fresh->imageData->textureHeight);
        const uint64_t uploaded = renderer->textureBytesUploaded;
        // With rows of 32 bytes this is 192 + 64 = 256. Making the texture takes 192, and the
        // remaining 64 send two rows.
        uint64_t budget = whole + 2 * row;
        EXPECT_FALSE(renderer->prepareTexture(*fresh->imageData, budget));
        EXPECT_EQ(budget, 0u);
        EXPECT_EQ(renderer->textureBytesUploaded - uploaded, 2 * row);
        // A frame makes one texture bigger than its budget at most, as its first work: another
        // waits for the next frame.
        auto second = makeTexture(8, 6, pattern);
        budget = row;
        EXPECT_FALSE(renderer->prepareTexture(*second->imageData, budget));
        // Refused without being charged, so the caller can still spend the budget on something
        // else in this frame.
        EXPECT_EQ(budget, row);
        renderer->present();
        EXPECT_FALSE(renderer->prepareTexture(*second->imageData, budget));
        // As the first work of a new frame the texture is made although it costs more than the
        // budget; this uses the budget up and leaves no rows sent.
        EXPECT_EQ(budget, 0u);
        EXPECT_EQ(renderer->textureBytesUploaded - uploaded, 2 * row);
    }

    auto frame = makeTexture(8, 6, [](int, int) { return 0xFF0000FFu; });
    uint64_t budget = uint64_t(frame->imageData->textureWidth) * 4u;
    renderer->present();
    ASSERT_FALSE(renderer->prepareTexture(*frame->imageData, budget));
    // The write falls between two bands of the blue picture. Rows counted as sent before it would
    // be out of date, so sending has to cover the new pixels in full; the last check would find
    // blue left behind.
    ASSERT_TRUE(frame->imageData->lock(kLockWrite));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            *frame->imageData->getPixel(x, y) = pattern(x, y);
    frame->imageData->unlock();
    for (bool done = false; !done;) {
        renderer->present();
        budget = uint64_t(frame->imageData->textureWidth) * 4u;
        done = renderer->prepareTexture(*frame->imageData, budget);
    }
    drawsPattern(frame);
}

// Textured draws go through the renderer's programs where the context has them; they must leave
// the very pixels the fixed-function texture environment leaves: a tinted picture magnified at a
// fraction of a pixel, a turned one added, a white picture and a mask kept as alpha only, and a
// render target's picture drawn again, each blended over the one before.
TEST_F(OpenGLRenderTest, TexturePrograms_DrawTheFixedFunctionPipelinesPixels)
{
    if (!renderer->hasTexturePrograms())
        GTEST_SKIP() << "the context has no programs for textured draws";
    auto picture = makeTexture(16, 16, [](int x, int y) {
        // Colour and alpha vary independently, so a mistake in how either one is filtered, tinted
        // or blended changes some pixel.
        return static_cast<uint32_t>((x * 16 + y * 3) & 0xFF) << 24 | static_cast<uint32_t>(x * 15) << 16 |
               static_cast<uint32_t>(y * 13) << 8 | static_cast<uint32_t>((x ^ y) * 17);
    });
    picture->imageData->hasAlpha = true;
    auto white =
        makeTexture(8, 8, [](int x, int y) { return static_cast<uint32_t>(x * 31 + y * 4) << 24 | 0xFFFFFFu; });
    white->imageData->hasAlpha = true;
    auto mask = makeTexture(8, 8, [](int x, int y) { return static_cast<uint32_t>(y * 30 + x) << 24 | 0x123456u; });
    mask->imageData->maskOnly = true;
    mask->imageData->hasAlpha = true;
    auto image = renderer->createBufferImage("again", 16, 16);
    auto target = image->getFirstFrame()->imageData;
    auto tg = std::dynamic_pointer_cast<iRenderTarget>(target)->createGraphics();

    // The turn is pushed before the quad is set and popped after the draw, so it applies to this
    // picture and not to the next.
    auto draw = [&](const std::shared_ptr<ImageFrame>& frame, const Color& tint, int blendMode, const Matrix3x3& turn,
                    const RectangleF& rect) {
        g->reset();
        g->setImageFrame(frame);
        g->setColor(tint);
        g->setBlendMode(blendMode);
        g->pushTransform(turn);
        g->setOwnQuad(rect);
        g->drawImage();
        g->popTransform();
    };
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // Turns by half a radian about the quad's centre, which lands at (30.25, 20.5), off the pixel
    // grid.
    const Matrix3x3 none(1, 0, 0, 0, 1, 0), turned(c, -s, 30.25f, s, c, 20.5f);
    // Draws the same scene with programs off or on. The render target is drawn again as well, so a
    // difference there would also reach the window through its picture.
    auto frameWith = [&](bool programs) {
        renderer->useTexturePrograms(programs);
        tg->begin();
        clearTo(*tg, Color(0.5f, 0.1f, 0.2f, 0.3f));
        tg->reset();
        tg->setImageFrame(picture);
        tg->setColor(Color(0.8f, 1.0f, 0.7f, 0.9f));
        tg->setOwnQuad(RectangleF(1.5f, 2.25f, 13, 11));
        tg->drawImage();
        EXPECT_TRUE(tg->end());
        g->begin();
        clearTo(*g, Color(1.0f, 0.2f, 0.3f, 0.1f));
        // 16 texels stretched over 37 x 29 pixels from a fractional corner, so nearly all pixels
        // depend on how the texture is filtered.
        draw(picture, Color(0.9f, 0.6f, 1.0f, 0.4f), 0, none, RectangleF(3.3f, 4.6f, 37, 29));
        draw(picture, Color(0.7f, 1.0f, 0.5f, 0.8f), 1, turned, RectangleF(-8, -8, 16, 16));
        draw(white, Color(0.6f, 0.2f, 0.9f, 0.7f), 0, none, RectangleF(40.5f, 3.75f, 20, 13));
        draw(mask, Color(0.75f, 0.1f, 0.4f, 0.95f), 0, none, RectangleF(20.2f, 40.1f, 21, 17));
        draw(image->getFirstFrame(), Color(1.0f, 1.0f, 0.8f, 0.6f), 0, none, RectangleF(44.4f, 44.7f, 18, 15));
        EXPECT_TRUE(g->end());
        std::vector<uint32_t> pixels;
        auto copy = renderer->getBackBuffer();
        EXPECT_TRUE(copy && copy->lock(kLockRead));
        // Without a readable copy the vector stays empty, and the size checks below stop the test
        // before it is indexed.
        if (copy && copy->getPixels()) {
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    pixels.push_back(*copy->getPixel(x, y));
            copy->unlock();
        }
        return pixels;
    };
    // The fixed-function frame is drawn first, so the renderer is left with its programs switched
    // on.
    const std::vector<uint32_t> fixed = frameWith(false), programmed = frameWith(true);
    ASSERT_EQ(fixed.size(), size_t(kSize) * kSize);
    ASSERT_EQ(programmed.size(), fixed.size());
    int differing = 0, first = -1;
    for (size_t i = 0; i < fixed.size(); ++i) {
        // Compared bit for bit, with no tolerance. The index of the first difference becomes a
        // position through the remainder and quotient by kSize.
        if (fixed[i] != programmed[i]) {
            first = first < 0 ? static_cast<int>(i) : first;
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << first % kSize << ", " << first / kSize << "): fixed function "
                            << std::hex << fixed[size_t(std::max(first, 0))] << ", programs "
                            << programmed[size_t(std::max(first, 0))];
    // The frame drew something of every picture: a blank frame would match as well.
    EXPECT_NE(fixed[size_t(10 * kSize + 10)], fixed[size_t(10 * kSize + 62)]);
}
