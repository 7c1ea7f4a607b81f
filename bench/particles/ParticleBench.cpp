// 20 particle effects of about 300 live particles each (pre-warmed to their steady state) in an
// 800x600 window, through each back-end: OpenGL (finished each frame with glFinish) and
// Direct3D 9 on the software device. Each frame ticks every effect by 16 ms and draws it through
// the particle device. Prints the frame time, the engine's CPU time of the ticks (the particle
// simulation) and of the draws (recording the quads), quads and draw calls per frame, and the
// particle batches the device had to drop for lack of room in the renderer's buffers (target:
// none), with the renderer's default buffer size.
// Needs a display (set DISPLAY and SDL_VIDEODRIVER=x11 under Xvfb).
// Usage: bench_particles [frames] [opengl|direct3d]   (both back-ends without the second argument)

#include "app/GameWindow.h"
#include "platform/GLContext.h"
#include "render/Graphics.h"
#include "render/direct3d/RendererD3D.h"
#include "render/opengl/RendererOpenGL.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/PyroParticles.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "resources/FileArchive.h"
#include "resources/particles/ParticleLibrary.h"
#include "resources/particles/ParticleManager.h"
#include "scene/ParticleEffect.h"

#include "EffectDescription.h"
#include "PyroWriter.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEffects = 20;

// 300 a second that live a second: about 300 live particles, two images, one of them additive.
const char* const kDescription = R"(
shape dot
  frame disc 16
shape spark
  frame spark 24 ffe080
emitter steady
  spread 360
  areaWidth 20
  areaHeight 20
  layer dots
    useShape dot
    rate 200
    life 1
    speed 60
    speedVariation 30
    size 14
    sizeOverLife 0:1 1:0.3
    color 0:ff80c0ff 1:0040a0ff
  layer sparks
    useShape spark
    blend additive
    rate 100
    life 1
    speed 90
    size 18
    spin 180
    gravity 60
)";

class BenchWindow : public GameWindow {
public:
    BenchWindow()
    {
        setGameSize(kWidth, kHeight);
        m_Native = Platform::createGLWindow("particle bench", kWidth, kHeight, true);
    }
    ~BenchWindow() override { Platform::destroyGLWindow(m_Native); }
    void* nativeWindow() const override { return m_Native; }

private:
    void* m_Native = nullptr;
};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The effect file, written once where the bench runs.
std::string effectFile()
{
    static const std::string path = [] {
        PyroParticles::PyroFileData data;
        std::string error;
        if (!PyroWriter::parseEffectDescription(kDescription, data, error)) {
            std::fprintf(stderr, "bench_particles: %s\n", error.c_str());
            std::exit(1);
        }
        const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
        const char* tmp = std::getenv("TMPDIR");
        const std::string file =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-particles-" + std::to_string(getpid()) + ".pyro";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return file;
    }();
    return path;
}

void run(const char* name, Renderer& renderer, const std::function<long()>& drawCalls,
         const std::function<void()>& finish, int frameCount)
{
    ParticleManager manager;
    manager.initialize(&renderer);
    auto library = std::make_shared<ParticleLibrary>(&manager);
    if (library->load(effectFile(), FileArchive::kModeFile) != 0) {
        std::fprintf(stderr, "bench_particles: the effect did not load\n");
        return;
    }
    std::vector<SmartPtr<ParticleEffect>> effects;
    for (int i = 0; i < kEffects; ++i) {
        SmartPtr<ParticleEffect> effect(new ParticleEffect(library));
        effect->setX(80.0f + float(i % 5) * 160.0f);
        effect->setY(75.0f + float(i / 5) * 150.0f);
        effect->start();
        effect->getEmitter()->setSeed(uint32_t(i + 1));
        effect->addInitialTime(1000);
        effects.push_back(effect);
    }
    ParticleDevice& device = *manager.getDevice();
    double tickMs = 0.0, drawMs = 0.0, frameMs = 0.0;
    long quads = 0, dropped = 0, calls = 0, particles = 0;
    const int warmUp = 5;
    for (int f = 0; f < warmUp + frameCount; ++f) {
        const Clock::time_point start = Clock::now();
        for (auto& effect : effects)
            effect->tick(16);
        const Clock::time_point ticked = Clock::now();
        std::shared_ptr<Graphics> context = renderer.getWindowGraphics();
        if (!context)
            break;
        Graphics& g = *context;
        const long quadsBefore = device.getDrawnQuads(), droppedBefore = device.getDroppedBatches();
        g.begin();
        g.reset();
        g.setColor(Color::black);
        g.addBatchEntry();
        for (auto& effect : effects)
            effect->draw(g);
        const Clock::time_point recorded = Clock::now();
        const long callsBefore = drawCalls();
        const bool drawn = g.end();
        finish();
        if (drawn)
            renderer.present();
        const Clock::time_point done = Clock::now();
        if (f >= warmUp) {
            tickMs += milliseconds(ticked - start);
            drawMs += milliseconds(recorded - ticked);
            frameMs += milliseconds(done - start);
            quads += device.getDrawnQuads() - quadsBefore;
            dropped += device.getDroppedBatches() - droppedBefore;
            calls += drawCalls() - callsBefore;
            for (auto& effect : effects)
                particles += long(effect->getEmitter()->getParticleCount());
        }
        if (Platform::pollQuitRequest())
            break;
    }
    const double n = frameCount;
    std::printf("  %-8s %d effects, %.0f particles: %8.3f ms/frame, ticks %.3f ms, draws %.3f ms (engine CPU), "
                "%.0f quads/frame, %.1f draw calls/frame, %ld batches dropped (target 0)\n",
                name, kEffects, particles / n, frameMs / n, tickMs / n, drawMs / n, quads / n, calls / n, dropped);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const char* only = argc > 2 ? argv[2] : "";
    std::printf("%d particle effects in %dx%d, %d frames:\n", kEffects, kWidth, kHeight, frames);
    if (std::strcmp(only, "direct3d") != 0) {
        BenchWindow window;
        if (!window.nativeWindow()) {
            std::fprintf(stderr, "bench_particles: no display\n");
            return 1;
        }
        RendererOpenGL renderer(nullptr, &window);
        if (renderer.createDevice() != 0) {
            std::fprintf(stderr, "bench_particles: no OpenGL device\n");
            return 1;
        }
        run(
            "OpenGL", renderer, [&renderer] { return long(renderer.getDrawCallCount()); }, [] { glFinish(); }, frames);
    }
    if (std::strcmp(only, "opengl") != 0) {
        BenchWindow window;
        RendererD3D renderer(&window, nullptr, nullptr);
        const int code = renderer.createDevice();
        if (code != 0) {
            std::fprintf(stderr, "bench_particles: no Direct3D device: %s\n", Renderer::errorText(code).c_str());
            return 1;
        }
        run(
            "Direct3D", renderer, [&renderer] { return long(renderer.getDevice()->drawCallCount()); }, [] {}, frames);
    }
    std::remove(effectFile().c_str());
    return 0;
}
