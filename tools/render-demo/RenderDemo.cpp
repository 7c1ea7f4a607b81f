// Opens an 800x600 window and draws, for every blend mode (one row each), a filled quad, a
// textured quad, a textured quad under a turning clip region and an outline, over a striped
// background so that each blend shows. Esc or closing the window ends it; in non-interactive
// mode it draws a few frames and ends. An optional argument names a PPM file for the last frame.

#include "app/GameWindow.h"
#include "geometry/Matrix3x3.h"
#include "platform/GLContext.h"
#include "platform/Platform.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/opengl/RendererOpenGL.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace VQ2;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kModes = 8;
const char* const kModeNames[kModes] = {"blend", "additive", "multiply", "copy", "copy_color", "buffer", "6", "7"};

class DemoWindow : public GameWindow {
public:
    DemoWindow()
    {
        setGameSize(kWidth, kHeight);
        m_Native = Platform::createGLWindow("render demo", kWidth, kHeight, true);
    }
    ~DemoWindow() override { Platform::destroyGLWindow(m_Native); }
    void* nativeWindow() const override { return m_Native; }

private:
    void* m_Native = nullptr;
};

// A round, soft-edged sprite: colour rings with alpha falling off toward the edge.
std::shared_ptr<ImageFrame> makeSprite(Renderer& renderer)
{
    std::shared_ptr<Image> image = renderer.createImage("ball", 64, 64, true);
    std::shared_ptr<ImageFrame> frame = image->getFirstFrame();
    ImageData& data = *frame->imageData;
    if (!data.lock(kLockWrite))
        return frame;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = x - 31.5f, dy = y - 31.5f;
            const float r = std::sqrt(dx * dx + dy * dy) / 32.0f;
            const uint32_t alpha = r >= 1.0f ? 0u : static_cast<uint32_t>(255.0f * (1.0f - r * r));
            const uint32_t ring = (static_cast<int>(r * 6.0f) % 2) ? 0xFFC040u : 0x40A0FFu;
            *data.getPixel(x, y) = alpha << 24 | ring;
        }
    }
    data.unlock();
    data.hasAlpha = true;
    return frame;
}

void drawBackground(Graphics& g)
{
    g.reset();
    g.setColor(Color(1.0f, 0.15f, 0.15f, 0.2f));
    g.addBatchEntry();
    for (int i = 0; i < kWidth / 40; ++i) {
        g.reset();
        g.setColor(i % 2 ? Color(1.0f, 0.5f, 0.5f, 0.55f) : Color(1.0f, 0.25f, 0.3f, 0.35f));
        g.fillRect(RectangleF(i * 40.0f, 0.0f, 20.0f, kHeight));
    }
}

void drawRow(Graphics& g, const std::shared_ptr<ImageFrame>& sprite, int mode, float time)
{
    const float y = 8.0f + mode * 74.0f;
    // Filled.
    g.reset();
    g.setBlendMode(mode);
    g.setColor(Color(0.6f, 1.0f, 0.3f, 0.2f));
    g.setOwnQuad(RectangleF(20.0f, y, 140.0f, 64.0f));
    g.fillQuad();
    // Textured.
    g.reset();
    g.setBlendMode(mode);
    g.setImageFrame(sprite);
    g.setOwnQuad(RectangleF(200.0f, y, 64.0f, 64.0f));
    g.drawImage();
    g.setOwnQuad(RectangleF(270.0f + 40.0f * std::sin(time), y, 64.0f, 64.0f));
    g.drawImage();
    // Clipped by a turning square.
    const float c = std::cos(time), s = std::sin(time);
    g.pushTransform(Matrix3x3(c, -s, 460.0f, s, c, y + 32.0f));
    g.pushClipRect(RectangleF(-28.0f, -28.0f, 56.0f, 56.0f));
    g.popTransform();
    g.setOwnQuad(RectangleF(428.0f, y, 64.0f, 64.0f));
    g.drawImage();
    g.popClip();
    // Outlined.
    g.reset();
    g.setBlendMode(mode);
    g.setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    g.setDrawMode(kDrawLines);
    g.setOwnQuad(RectangleF(560.0f, y, 100.0f, 64.0f));
    g.drawImage();
}

} // namespace

// The back buffer as a binary PPM, top row first.
void saveScreenshot(const char* path)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int row = kHeight - 1; row >= 0; --row)
        std::fwrite(&rgb[static_cast<size_t>(row) * kWidth * 3], 1, static_cast<size_t>(kWidth) * 3, file);
    std::fclose(file);
}

int main(int argc, char** argv)
{
    // An argument names a PPM file that receives the last frame drawn.
    const char* screenshot = argc > 1 ? argv[1] : nullptr;
    DemoWindow window;
    if (!window.nativeWindow()) {
        std::fprintf(stderr, "render-demo: no display\n");
        return 1;
    }
    RendererOpenGL renderer(nullptr, &window);
    const int error = renderer.createDevice();
    if (error != 0) {
        std::fprintf(stderr, "render-demo: %s [%d].\n", Renderer::errorText(error).c_str(), error);
        return 1;
    }
    std::shared_ptr<ImageFrame> sprite = makeSprite(renderer);
    std::printf("Rows, top to bottom:");
    for (const char* name : kModeNames)
        std::printf(" %s", name);
    std::printf("\n");

    const bool interactive = !Platform::isNonInteractive();
    const uint64_t start = Platform::milliseconds();
    for (int frame = 0; interactive || frame < 3; ++frame) {
        if (Platform::pollQuitRequest())
            break;
        const float time = static_cast<float>(Platform::milliseconds() - start) / 1000.0f;
        Graphics& g = *renderer.getWindowGraphics();
        g.begin();
        drawBackground(g);
        for (int mode = 0; mode < kModes; ++mode)
            drawRow(g, sprite, mode, time);
        if (g.end()) {
            if (screenshot)
                saveScreenshot(screenshot);
            renderer.present();
        }
        Platform::sleepMilliseconds(16);
    }
    return 0;
}
