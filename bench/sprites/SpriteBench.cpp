// Moving 32x32 sprites in an 800x600 window through each back-end: OpenGL (finished each frame
// with glFinish) and Direct3D 9 on the software device (which draws as the batches arrive).
// Prints the frame time, the engine's CPU time per sprite (recording the quads, before the
// device draws), draw calls and quads per frame. Sprites of one texture make one batch; the
// mixed scene switches texture, mask and blend mode every ten sprites and puts a fill between
// groups, and for Direct3D the render and texture-stage state calls per frame are counted with
// the ones that repeated a state already in effect (target: none, one call per actual change).
// Needs a display (set DISPLAY and SDL_VIDEODRIVER=x11 under Xvfb).
// Usage: bench_sprites [frames] [opengl|direct3d]   (both back-ends without the second argument)

#include "app/GameWindow.h"
#include "platform/GLContext.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/direct3d/RendererD3D.h"
#include "render/opengl/RendererOpenGL.h"
#include "render/softdevice/IDirect3DDevice9.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// What a back-end counts, read before and after each frame.
struct Counters {
    long drawCalls = 0;
    long stateCalls = 0;
    long repeatedStateCalls = 0;
};

struct BackEnd {
    const char* name;
    Renderer* renderer;
    std::function<Counters()> counters;
    std::function<void()> finish;
    bool countsStates;
};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::shared_ptr<ImageFrame> makeSprite(Renderer& renderer, uint32_t light, uint32_t dark, bool maskOnly)
{
    std::shared_ptr<ImageFrame> frame = renderer.createImage("sprite", 32, 32, false)->getFirstFrame();
    ImageData& data = *frame->imageData;
    if (data.lock(kLockWrite)) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                *data.getPixel(x, y) = ((x / 8 + y / 8) % 2) ? light : dark;
        data.unlock();
    }
    data.maskOnly = maskOnly;
    return frame;
}

void run(const BackEnd& backEnd, const std::vector<std::shared_ptr<ImageFrame>>& frames, int count, bool mixed,
         int frameCount)
{
    std::mt19937 random(count);
    std::uniform_real_distribution<float> px(0.0f, kWidth - 32.0f), py(0.0f, kHeight - 32.0f), speed(-3.0f, 3.0f);
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (Sprite& s : sprites)
        s = {px(random), py(random), speed(random), speed(random)};

    Renderer& renderer = *backEnd.renderer;
    double recordMs = 0.0, frameMs = 0.0;
    long quads = 0;
    Counters total;
    const int warmUp = 5;
    for (int f = 0; f < warmUp + frameCount; ++f) {
        const Clock::time_point start = Clock::now();
        std::shared_ptr<Graphics> context = renderer.getWindowGraphics();
        if (!context)
            break;
        Graphics& g = *context;
        g.begin();
        g.reset();
        g.setColor(Color::black);
        g.addBatchEntry();
        for (size_t i = 0; i < sprites.size(); ++i) {
            Sprite& s = sprites[i];
            s.x += s.dx;
            s.y += s.dy;
            if (s.x < 0.0f || s.x > kWidth - 32.0f)
                s.dx = -s.dx;
            if (s.y < 0.0f || s.y > kHeight - 32.0f)
                s.dy = -s.dy;
            const size_t group = i / 10;
            g.reset();
            if (mixed) {
                g.setBlendMode(static_cast<int>(group % 3));
                if (group % 5 == 4 && i % 10 == 0) {
                    g.setColor(Color(0.5f, 0.2f, 0.4f, 0.8f));
                    g.setOwnQuad(RectangleF(s.x, s.y, 8.0f, 8.0f));
                    g.fillQuad();
                    g.setColor(Color::white);
                }
            }
            g.setImageFrame(frames[mixed ? group % frames.size() : 0]);
            g.setOwnQuad(RectangleF(s.x, s.y, 32.0f, 32.0f));
            g.drawImage();
        }
        const Clock::time_point recorded = Clock::now();
        // A quad that continues the entry before it grows that entry: the quads are counted by
        // their indices.
        long entries = 0;
        for (uint32_t e = 0; e < g.getBatchCount(); ++e) {
            const BatchEntry& entry = g.getBatchEntry(e);
            if (entry.kind == kBatchTriangles)
                entries += entry.indexCount / 6;
        }
        const Counters before = backEnd.counters();
        const bool drawn = g.end();
        backEnd.finish();
        if (drawn)
            renderer.present();
        const Counters after = backEnd.counters();
        const Clock::time_point done = Clock::now();
        if (f >= warmUp) {
            recordMs += milliseconds(recorded - start);
            frameMs += milliseconds(done - start);
            total.drawCalls += after.drawCalls - before.drawCalls;
            total.stateCalls += after.stateCalls - before.stateCalls;
            total.repeatedStateCalls += after.repeatedStateCalls - before.repeatedStateCalls;
            quads += entries;
        }
        if (Platform::pollQuitRequest())
            break;
    }
    const double n = frameCount;
    std::printf("  %-8s %6d sprites%s: %8.3f ms/frame, engine CPU %7.3f ms/frame = %6.1f ns/sprite, %.1f draw "
                "calls/frame, %.0f quads/frame",
                backEnd.name, count, mixed ? " (mixed)" : "        ", frameMs / n, recordMs / n,
                recordMs * 1e6 / n / count, total.drawCalls / n, quads / n);
    if (backEnd.countsStates)
        std::printf(", %.1f state calls/frame of which %.1f repeated (target 0)", total.stateCalls / n,
                    total.repeatedStateCalls / n);
    std::printf("\n");
}

void runAll(const BackEnd& backEnd, int frames)
{
    Renderer& renderer = *backEnd.renderer;
    std::vector<std::shared_ptr<ImageFrame>> textures = {
        makeSprite(renderer, 0xFFE0A020u, 0x80204080u, false),
        makeSprite(renderer, 0xFF20A0E0u, 0x40FFFFFFu, false),
        makeSprite(renderer, 0xFF000000u, 0x00000000u, true),
    };
    run(backEnd, textures, 1000, false, frames);
    run(backEnd, textures, 10000, false, frames);
    run(backEnd, textures, 1000, true, frames);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const char* only = argc > 2 ? argv[2] : "";
    // 10,000 quads need 60,000 indices, one more than the default buffers take.
    const int vertices = 65536;
    std::printf("moving 32x32 sprites in %dx%d, %d frames:\n", kWidth, kHeight, frames);
    if (std::strcmp(only, "direct3d") != 0) {
        BenchWindow window;
        if (!window.nativeWindow()) {
            std::fprintf(stderr, "bench_sprites: no display\n");
            return 1;
        }
        RendererOpenGL renderer(nullptr, &window);
        renderer.vertexCount = vertices;
        if (renderer.createDevice() != 0) {
            std::fprintf(stderr, "bench_sprites: no OpenGL device\n");
            return 1;
        }
        runAll({"OpenGL", &renderer,
                [&renderer] {
                    Counters c;
                    c.drawCalls = renderer.getDrawCallCount();
                    return c;
                },
                [] { glFinish(); }, false},
               frames);
    }
    if (std::strcmp(only, "opengl") != 0) {
        BenchWindow window;
        RendererD3D renderer(&window, nullptr, nullptr);
        renderer.vertexCount = vertices;
        const int code = renderer.createDevice();
        if (code != 0) {
            std::fprintf(stderr, "bench_sprites: no Direct3D device: %s\n", Renderer::errorText(code).c_str());
            return 1;
        }
        runAll({"Direct3D", &renderer,
                [&renderer] {
                    Counters c;
                    c.drawCalls = renderer.getDevice()->drawCallCount();
                    c.stateCalls = renderer.getDevice()->stateCallCount();
                    c.repeatedStateCalls = renderer.getDevice()->repeatedStateCallCount();
                    return c;
                },
                [] {}, true},
               frames);
    }
    return 0;
}
