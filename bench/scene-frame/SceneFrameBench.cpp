// Measures the frames of a location with its HUD: a story level at "Candy" of the game's data, in
// its 1024 x 768 window on the OpenGL back-end. Once the HUD has faded in, each frame runs the
// frame tasks and draws the scene tree as the render task does; the frame is then finished
// (glFinish). Prints the median and 95th percentile of the frame's wall time, of the engine's CPU
// time (the main thread's CPU time for the frame tasks and the draw walk into the batches, without
// the hand-over of the batches to OpenGL and the swap) against the 4 ms target, and the draw calls
// a frame against the runs of one texture among the recorded draws (target: one call a run).
//
//   bench-scene-frame [frames, default 600] [data folder, default the build's game data]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/GameBench.h"
#include "../support/BenchStats.h"
#include "app/FrameTasks.h"
#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "gui/SceneManager.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/opengl/RendererOpenGL.h"
#include "scene/GameTree.h"
#include "scenegame/SceneGame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using VQ2Bench::median;
using VQ2Bench::percentile;

using VQ2Bench::nowMs;

constexpr int kFrameMs = 16;
constexpr int kWarmUpFrames = 30;
constexpr double kEngineTargetMs = 4.0;
// Game time the play scene is given after it shows: its HUD fades in over 1333 ms.
constexpr double kSettleMs = 1500.0;
constexpr double kGiveUpMs = 60000.0;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What one frame's recorded draws would need at best: a run is a stretch of draws of one kind and
// one texture (clears between draws are not drawn as calls).
struct Recorded {
    int draws = 0, runs = 0, textures = 0;
};

Recorded recorded(const VQ2::Graphics& graphics)
{
    Recorded r;
    std::set<const VQ2::ImageData*> textures;
    const VQ2::BatchEntry* previous = nullptr;
    for (uint32_t i = 0; i < graphics.getBatchCount(); ++i) {
        const VQ2::BatchEntry& entry = graphics.getBatchEntry(i);
        if (entry.kind == VQ2::kBatchClear)
            continue;
        ++r.draws;
        if (entry.texture)
            textures.insert(entry.texture.get());
        if (!previous || previous->kind != entry.kind || previous->texture != entry.texture)
            ++r.runs;
        previous = &entry;
    }
    r.textures = static_cast<int>(textures.size());
    return r;
}

struct Figures {
    int windowWidth = 0, windowHeight = 0;
    std::vector<double> frame, engine, calls, runs, draws, textures;
};

// The game up to the play scene as usual; then the measured frames.
class FrameApp : public VQ2Bench::BenchGameApp {
public:
    using BenchGameApp::BenchGameApp;

    static int frames;
    static Figures figures;

    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager || !m_TaskRender || !m_Renderer || !reachLevel()) {
            m_Running = false;
            return;
        }
        auto* renderer = dynamic_cast<VQ2::RendererOpenGL*>(m_Renderer.get());
        figures.windowWidth = m_GameWindow->getWidth();
        figures.windowHeight = m_GameWindow->getHeight();
        m_TaskRender->setEnabled(false);
        for (int frame = 0; frame < kWarmUpFrames + frames && m_Running; ++frame) {
            while (m_GameWindow->dispatchPendingMessage()) {
            }
            const double start = nowMs();
            const double startCpu = threadCpuMs();
            m_TaskManager->run(kFrameMs);
            const std::shared_ptr<VQ2::Graphics> graphics = m_Renderer->getWindowGraphics();
            if (!graphics)
                break;
            graphics->begin();
            VQ2::TaskRender::drawNode(*graphics, m_GameTree.get());
            const double walkedCpu = threadCpuMs();
            const Recorded r = recorded(*graphics);
            if (renderer)
                renderer->resetDrawCallCount();
            if (graphics->end())
                m_Renderer->present();
            glFinish();
            const double done = nowMs();
            if (frame < kWarmUpFrames)
                continue;
            figures.frame.push_back(done - start);
            figures.engine.push_back(walkedCpu - startCpu);
            figures.calls.push_back(renderer ? renderer->getDrawCallCount() : 0);
            figures.runs.push_back(r.runs);
            figures.draws.push_back(r.draws);
            figures.textures.push_back(r.textures);
        }
        m_Running = false;
    }

private:
    // Plays the usual frames until the play scene has shown for kSettleMs of game time.
    bool reachLevel()
    {
        const double begin = nowMs();
        double shownAt = 0;
        while (m_Running && nowMs() - begin < kGiveUpMs) {
            if (m_GameWindow->dispatchPendingMessage())
                continue;
            m_TaskManager->stamp();
            m_TaskManager->tick();
            VQ2::SceneManager* scenes = getSceneManager();
            auto* scene = dynamic_cast<SceneGame*>(scenes ? scenes->getCurrentScene() : nullptr);
            if (!scene || scene->getState() != VQ2::Scene::kActive)
                continue;
            if (shownAt == 0)
                shownAt = nowMs();
            else if (nowMs() - shownAt >= kSettleMs)
                return true;
        }
        std::printf("the play scene was not reached\n");
        return false;
    }
};

int FrameApp::frames = 0;
Figures FrameApp::figures;

} // namespace

int main(int argc, char** argv)
{
    const VQ2Bench::GameBench bench(argc, argv, {"scene-frame", 600, 10, "level:Candy:story"}, FARWANDER_DATA_DIR);
    if (!bench.ready())
        return 1;
    FrameApp::frames = bench.count;
    bench.play<FrameApp>(nullptr);
    const Figures& f = FrameApp::figures;
    if (f.frame.empty())
        return 1;
    std::printf("a story level at Candy with its HUD, %d frames of %d ms, %d x %d window, OpenGL, data folder %s\n",
                static_cast<int>(f.frame.size()), kFrameMs, f.windowWidth, f.windowHeight, bench.dataDir.c_str());
    std::printf("                         median       p95\n");
    std::printf("frame ms (glFinish)   %9.3f %9.3f\n", percentile(f.frame, 0.5), percentile(f.frame, 0.95));
    std::printf("engine CPU ms         %9.3f %9.3f   (target: under %.0f ms)\n", percentile(f.engine, 0.5),
                percentile(f.engine, 0.95), kEngineTargetMs);
    std::printf("draw calls            %9.0f %9.0f   (target: one per run of one texture)\n", percentile(f.calls, 0.5),
                percentile(f.calls, 0.95));
    std::printf("runs of one texture   %9.0f %9.0f\n", percentile(f.runs, 0.5), percentile(f.runs, 0.95));
    std::printf("queued entries        %9.0f %9.0f   (a quad that continues the entry before grows it)\n",
                percentile(f.draws, 0.5), percentile(f.draws, 0.95));
    std::printf("textures              %9.0f %9.0f\n", percentile(f.textures, 0.5), percentile(f.textures, 0.95));
    const double engine = percentile(f.engine, 0.5);
    const double calls = percentile(f.calls, 0.5), runs = percentile(f.runs, 0.5);
    std::printf("engine CPU a frame: %.3f ms (%s the %.0f ms target); draw calls a frame: %.0f for %.0f runs of one "
                "texture (%s)\n",
                engine, engine < kEngineTargetMs ? "within" : "over", kEngineTargetMs, calls, runs,
                calls <= runs ? "one call a run" : "more calls than runs");
    return 0;
}
