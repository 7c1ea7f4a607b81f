#include "render/GLTestWindow.h"

#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/direct3d/RendererD3D.h"
#include "render/iRenderTarget.h"
#include "render/opengl/RendererOpenGL.h"
#include "render/softdevice/SystemDisplays.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace VQ2;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A soft ball: colour rings, alpha falling to nothing at the edge (which also leaves the
// texture's border transparent, where the two back-ends' edge rules differ).
uint32_t ball(int x, int y)
{
    const float dx = x - 7.5f, dy = y - 7.5f;
    const float d = std::sqrt(dx * dx + dy * dy) / 7.5f;
    const int alpha = d >= 1.0f ? 0 : static_cast<int>(255 * (1.0f - d * d));
    const uint32_t ring = (static_cast<int>(d * 4) % 2) ? 0xE04020u : 0x30C0F0u;
    return static_cast<uint32_t>(alpha) << 24 | ring;
}

std::shared_ptr<ImageFrame> makeFrame(Renderer& renderer, int w, int h, uint32_t (*pixel)(int, int), bool hasAlpha)
{
    std::shared_ptr<Image> image = renderer.createImage("texture", w, h, true);
    std::shared_ptr<ImageFrame> frame = image->getFirstFrame();
    ImageData& data = *frame->imageData;
    if (data.lock(kLockWrite)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *data.getPixel(x, y) = pixel(x, y);
        data.unlock();
    }
    data.hasAlpha = hasAlpha;
    return frame;
}

void fill(Graphics& g, const RectangleF& rect, const Color& color, int blendMode = 0)
{
    g.reset();
    g.setColor(color);
    g.setBlendMode(blendMode);
    g.setOwnQuad(rect);
    g.fillQuad();
}

void drawFrame(Graphics& g, const std::shared_ptr<ImageFrame>& frame, const RectangleF& rect, int blendMode = 0,
               const Color& color = Color::white)
{
    g.reset();
    g.setImageFrame(frame);
    g.setColor(color);
    g.setBlendMode(blendMode);
    g.setOwnQuad(rect);
    g.drawImage();
}

// The demo scene: stripes, every blend mode the two back-ends share (fills, sprites 1:1 and
// scaled), a turned sprite under a turned clip, a mask coloured by the vertices, a picture
// drawn into a render target, and an outline.
void drawScene(Renderer& renderer, Graphics& g)
{
    const auto sprite = makeFrame(renderer, 16, 16, ball, true);
    // Textures drawn larger than 1:1 have the same border all round: Direct3D wraps at the edges,
    // OpenGL's rectangle textures clamp, and a border that matches its opposite looks the same both
    // ways (image resources pad their frames for this).
    const auto mask = makeFrame(
        renderer, 8, 8, [](int x, int y) { return x > 0 && x < 7 && y > 0 && y < 7 && (x + y) % 3 ? 0xFF000000u : 0u; },
        true);
    mask->imageData->maskOnly = true;
    std::shared_ptr<Image> picture = renderer.createBufferImage("picture", 16, 16);
    std::shared_ptr<Graphics> pg =
        std::dynamic_pointer_cast<iRenderTarget>(picture->getFirstFrame()->imageData)->createGraphics();
    pg->begin();
    fill(*pg, RectangleF(0, 0, 16, 16), Color::blue);
    fill(*pg, RectangleF(2, 2, 12, 6), Color::red);
    fill(*pg, RectangleF(4, 4, 8, 8), Color(0.5f, 0.0f, 1.0f, 0.0f));
    pg->end();
    picture->getFirstFrame()->imageData->hasAlpha = false;

    g.begin();
    g.reset();
    g.setColor(Color(1.0f, 0.15f, 0.15f, 0.2f));
    g.addBatchEntry();
    for (int i = 0; i < 8; ++i)
        fill(g, RectangleF(static_cast<float>(i * 20), 0, 10, kHeight), Color(1.0f, 0.3f, 0.5f + i * 0.05f, 0.2f));
    for (int mode = 0; mode <= 6; ++mode) {
        const float y = 4.0f + mode * 16.0f;
        fill(g, RectangleF(2, y, 14, 12), Color(0.6f, 1.0f, 0.8f, 0.2f), mode);
        drawFrame(g, sprite, RectangleF(20, y - 2, 16, 16), mode);
        drawFrame(g, sprite, RectangleF(40, y - 5, 24, 24), mode, Color(0.8f, 1.0f, 1.0f, 0.6f));
    }
    // Turned by 30 degrees about (110, 40), under a clip turned the other way.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    g.pushTransform(Matrix3x3(c, s, 110, -s, c, 40));
    g.pushClipRect(RectangleF(-20, -20, 40, 40));
    g.popTransform();
    g.pushTransform(Matrix3x3(c, -s, 110, s, c, 40));
    drawFrame(g, sprite, RectangleF(-24, -24, 48, 48));
    g.popTransform();
    g.popClip();
    drawFrame(g, mask, RectangleF(80, 80, 16, 16), 0, Color::green);
    drawFrame(g, picture->getFirstFrame(), RectangleF(110, 80, 32, 32));
    g.reset();
    g.setColor(Color::white);
    g.setOwnQuad(RectangleF(100, 70, 50, 45));
    g.drawOutline();
    g.end();
}

struct Difference {
    int largest = 0;
    // Pixels differing by more than the tolerance in some channel.
    int outliers = 0;
    double mean = 0.0;
};

Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    Difference d;
    long long total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int shift : {16, 8, 0})
            worst = std::max(
                worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
        d.largest = std::max(d.largest, worst);
        d.outliers += worst > tolerance ? 1 : 0;
        total += worst;
    }
    d.mean = a.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(a.size());
    return d;
}

} // namespace

TEST(BackEndComparisonTest, OneSceneDrawsTheSamePictureThroughBothBackEnds)
{
    GLTestWindow glWindow(kWidth, kHeight);
    if (!glWindow.nativeWindow())
        GTEST_SKIP() << "no display";
    RendererOpenGL gl(nullptr, &glWindow);
    if (gl.createDevice() != 0 || !gl.supportsRenderTargets())
        GTEST_SKIP() << "no OpenGL device with render targets";
    drawScene(gl, *gl.getWindowGraphics());
    std::vector<uint32_t> viaOpenGL(static_cast<size_t>(kWidth * kHeight));
    glReadBuffer(GL_BACK);
    for (int y = 0; y < kHeight; ++y)
        glReadPixels(0, kHeight - 1 - y, kWidth, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     viaOpenGL.data() + static_cast<size_t>(y) * kWidth);

    GLTestWindow d3dWindow(kWidth, kHeight);
    RendererD3D d3d(&d3dWindow, nullptr, nullptr);
    ASSERT_EQ(d3d.createDevice(), 0);
    drawScene(d3d, *d3d.getWindowGraphics());
    std::shared_ptr<ImageData> back = d3d.getBackBuffer();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->lock(kLockRead));
    std::vector<uint32_t> viaDirect3D;
    for (int y = 0; y < kHeight; ++y)
        viaDirect3D.insert(viaDirect3D.end(), back->getPixel(0, y), back->getPixel(0, y) + kWidth);
    back->unlock();

    // The scene really drew something of every kind.
    std::vector<uint32_t> distinct = viaDirect3D;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 100);
    // Within a few steps of 255 everywhere; a GL rasteriser may place an odd edge pixel of the
    // turned sprite differently, so a handful of pixels may differ more.
    const Difference d = compare(viaOpenGL, viaDirect3D, 8);
    EXPECT_LE(d.outliers, kWidth * kHeight / 200) << "largest difference " << d.largest;
    EXPECT_LT(d.mean, 1.0);
}
