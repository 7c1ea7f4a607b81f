// Moving 32x32 sprites of one texture in an 800x600 window, finished each frame with glFinish.
// Prints the frame time, the engine's CPU time per sprite (recording the quads, before the
// driver draws), draw calls and quads per frame. Needs a display (set DISPLAY and
// SDL_VIDEODRIVER=x11 under Xvfb).

#include "app/GameWindow.h"
#include "platform/GLContext.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/opengl/RendererOpenGL.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class BenchWindow : public GameWindow {
public:
    BenchWindow()
    {
        setGameSize(kWidth, kHeight);
        m_Native = Platform::createGLWindow("sprite bench", kWidth, kHeight, true);
    }
    ~BenchWindow() override { Platform::destroyGLWindow(m_Native); }
    void* nativeWindow() const override { return m_Native; }

private:
    void* m_Native = nullptr;
};

struct Sprite {
    float x, y, dx, dy;
};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void run(RendererOpenGL& renderer, const std::shared_ptr<ImageFrame>& frame, int count, int frames)
{
    std::mt19937 random(count);
    std::uniform_real_distribution<float> px(0.0f, kWidth - 32.0f), py(0.0f, kHeight - 32.0f), speed(-3.0f, 3.0f);
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (Sprite& s : sprites)
        s = {px(random), py(random), speed(random), speed(random)};

    Graphics& g = *renderer.getWindowGraphics();
    double recordMs = 0.0, frameMs = 0.0;
    long drawCalls = 0, quads = 0;
    const int warmUp = 5;
    for (int f = 0; f < warmUp + frames; ++f) {
        const Clock::time_point start = Clock::now();
        g.begin();
        g.reset();
        g.setColor(Color::black);
        g.addBatchEntry();
        g.setImageFrame(frame);
        for (Sprite& s : sprites) {
            s.x += s.dx;
            s.y += s.dy;
            if (s.x < 0.0f || s.x > kWidth - 32.0f)
                s.dx = -s.dx;
            if (s.y < 0.0f || s.y > kHeight - 32.0f)
                s.dy = -s.dy;
            g.setOwnQuad(RectangleF(s.x, s.y, 32.0f, 32.0f));
            g.drawImage();
        }
        const Clock::time_point recorded = Clock::now();
        const long entries = static_cast<long>(g.getBatchCount()) - 1;
        renderer.resetDrawCallCount();
        g.end();
        glFinish();
        renderer.present();
        const Clock::time_point done = Clock::now();
        if (f >= warmUp) {
            recordMs += milliseconds(recorded - start);
            frameMs += milliseconds(done - start);
            drawCalls += renderer.getDrawCallCount();
            quads += entries;
        }
        if (Platform::pollQuitRequest())
            break;
    }
    std::printf("%6d sprites: %8.3f ms/frame, engine CPU %7.3f ms/frame = %6.1f ns/sprite, %.1f draw calls/frame, "
                "%.0f quads/frame\n",
                count, frameMs / frames, recordMs / frames, recordMs * 1e6 / frames / count,
                static_cast<double>(drawCalls) / frames, static_cast<double>(quads) / frames);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    BenchWindow window;
    if (!window.nativeWindow()) {
        std::fprintf(stderr, "bench_sprites: no display\n");
        return 1;
    }
    RendererOpenGL renderer(nullptr, &window);
    // 10,000 quads need 60,000 indices, one more than the default buffers take.
    renderer.vertexCount = 65536;
    if (renderer.createDevice() != 0) {
        std::fprintf(stderr, "bench_sprites: no OpenGL device\n");
        return 1;
    }
    std::shared_ptr<Image> image = renderer.createImage("sprite", 32, 32, false);
    std::shared_ptr<ImageFrame> frame = image->getFirstFrame();
    ImageData& data = *frame->imageData;
    if (data.lock(kLockWrite)) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                *data.getPixel(x, y) = ((x / 8 + y / 8) % 2) ? 0xFFE0A020u : 0x80204080u;
        data.unlock();
    }
    run(renderer, frame, 1000, frames);
    run(renderer, frame, 10000, frames);
    return 0;
}
