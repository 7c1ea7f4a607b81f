// The road a game takes with many sprites: the real application on a data folder of its own (an
// 800 x 600 window, the OpenGL back-end), N sprites of 16 x 16 from one image under one node of
// the game tree, each moving at its own constant speed and bouncing off the window's edges. The
// motion is native (a C++ loop over the nodes) or scripted (one Lua onTick that moves every
// sprite through its bound setLocation). For N = 1,000 and 10,000 it runs 600 frames unsynced
// and 600 frames with glFinish after each, and prints the median and 95th percentile of the
// frame time, and the engine's own CPU time a frame outside the driver: the main thread's CPU time
// for the frame tasks and the draw walk into the batches, without the hand-over of the batches
// to OpenGL and the swap.
//
//   bench-bunnymark [frames, default 600] [sprite counts..., default 1000 10000]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). Each run is a process of its
// own; the data folder, settings and lock folders are made in a temporary folder.

#include "../support/BenchHome.h"
#include "../support/BenchStats.h"
#include "app/Application.h"
#include "app/FrameTasks.h"
#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "render/Graphics.h"
#include "render/Renderer.h"
#include "resources/PngWriter.h"
#include "scene/GameNode.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"

#include <GL/gl.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace VQ2;

namespace {

using VQ2Bench::median;
using VQ2Bench::percentile;

constexpr float kWidth = 800.0f, kHeight = 600.0f, kSide = 16.0f;
constexpr int kFrameMs = 16;
constexpr int kWarmUpFrames = 30;

int64_t clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// The main thread's own CPU time: on a busy machine the engine's figure leaves out the time the
// thread waited for a core.
int64_t threadCpuNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

const char* const kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <Vector id="commands">
    <Node name="application" gameid="Bunnymark" widescreencontent="false"/>
    <Node name="basicproperties"/>
    <Node name="gametree"/>
    <Node name="animtree"/>
    <Node name="imagemanager"/>
    <Node name="taskmanager" max_fps="1000"/>
    <Node name="gamewindow" width="800" height="600" fullscreen="false"/>
    <!-- Room for 16,384 quads: 10,000 sprites are drawn in one hand-over to the driver. -->
    <Node name="renderer" win_opengl="true" vertices="65536"/>
    <Node name="resourcemanager">
      <Vector id="files">
        <Node file="properties/resources.xml"/>
      </Vector>
      <Vector id="loadsections">
        <Node section="bunnies"/>
      </Vector>
    </Node>
    <Node name="inputhandler"/>
  </Vector>
</root>
)";

const char* const kResources = R"(<?xml version="1.0" encoding="utf-8"?>
<Resources>
  <Vector id="Sections">
    <Section name="bunnies">
      <Image id="bunny" file="images/bunny.png"/>
    </Section>
  </Vector>
</Resources>
)";

// Makes the sprites (the same places and speeds in both modes) and, for scripted motion, the
// onTick that moves them. The globals bunnyCount and scriptedMotion are set before it runs.
const char* const kScript = R"(-- The bunnymark's sprites under one node; speeds in pixels a millisecond.
local field = gameTree:newChild({ class = "GameNode", name = "bunnies" })
local seed = 12345
local function random()
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
end
local sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
local maxX, maxY = 800 - 16, 600 - 16
for i = 1, bunnyCount do
    local x, y = random() * maxX, random() * maxY
    sprites[i] = field:newChild({ class = "Sprite", image = "bunny:bunnies", x = x, y = y })
    xs[i], ys[i] = x, y
    vxs[i], vys[i] = (random() - 0.5) * 0.5, (random() - 0.5) * 0.5
end
bunnySpeeds = { vxs = vxs, vys = vys }
if scriptedMotion then
    field.onTick = function(self, ms)
        for i = 1, #sprites do
            local x, y = xs[i] + vxs[i] * ms, ys[i] + vys[i] * ms
            if x < 0 then x, vxs[i] = -x, -vxs[i] elseif x > maxX then x, vxs[i] = 2 * maxX - x, -vxs[i] end
            if y < 0 then y, vys[i] = -y, -vys[i] elseif y > maxY then y, vys[i] = 2 * maxY - y, -vys[i] end
            xs[i], ys[i] = x, y
            sprites[i]:setLocation(x, y)
        end
    end
end
)";

bool writeFile(const std::string& path, const char* text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// A round, shaded 16 x 16 picture with a transparent border, so blending does real work.
bool writeDataFolder(const std::string& folder)
{
    for (const char* sub : {"/properties", "/images", "/scripts"})
        mkdir((folder + sub).c_str(), 0700);
    std::vector<uint32_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float dx = x - 7.5f, dy = y - 7.5f;
            const float d = dx * dx + dy * dy;
            if (d < 56.0f) {
                const uint32_t shade = 255 - static_cast<uint32_t>(d * 2.0f);
                pixels[size_t(y * 16 + x)] = 0xFF000000u | shade << 16 | shade << 8 | (shade / 2 + 100);
            }
        }
    }
    std::error_code ignored;
    std::filesystem::create_directory_symlink(VQ2_ENGINE_SCRIPTS, folder + "/engine", ignored);
    return writePngFile(folder + "/images/bunny.png", 16, 16, pixels.data(), 16 * 4) &&
           writeFile(folder + "/properties/application.xml", kManifest) &&
           writeFile(folder + "/properties/resources.xml", kResources) &&
           writeFile(folder + "/scripts/bunnies.lua", kScript);
}

// The figures of one run.
struct Figures {
    double unsyncedMedian = 0, unsyncedP95 = 0, finishedMedian = 0, finishedP95 = 0, engineMedian = 0,
           engineP95 = 0;
};

class BunnyApp : public Application {
public:
    BunnyApp(std::string dataDir, int count, bool scripted, int frames)
        : Application("properties/application.xml"), m_Folder(std::move(dataDir)), m_Count(count),
          m_Scripted(scripted), m_Frames(frames)
    {
    }
    std::string executableDir() const override { return m_Folder; }

    void startGame() override
    {
        LuaState* lua = getLuaState();
        if (!lua || !getGameTree())
            return;
        lua->doString("bunnyCount = " + std::to_string(m_Count) + "; scriptedMotion = " +
                      (m_Scripted ? "true" : "false"));
        lua->doFile("scripts/bunnies.lua");
        if (GameNode* field = getGameTree()->getFirstChild()) {
            LuaVar speeds = lua->getGlobal("bunnySpeeds");
            const LuaVar vxs = speeds.getField("vxs"), vys = speeds.getField("vys");
            int i = 1;
            for (GameNode* node = field->getFirstChild(); node; node = node->getSibling(), ++i)
                m_Bunnies.push_back({node, node->getX(), node->getY(), float(vxs.get(i).toNumber()),
                                     float(vys.get(i).toNumber())});
        }
    }

    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager || !m_TaskRender || !m_Renderer ||
            int(m_Bunnies.size()) != m_Count) {
            std::fprintf(stderr, "bunnymark: the application did not start (%zu of %d sprites)\n", m_Bunnies.size(),
                         m_Count);
            m_Running = false;
            return;
        }
        // The frame runs the tasks in their order and then draws as the render task does, timing
        // the walk apart from the hand-over to the driver and the swap.
        m_TaskRender->setEnabled(false);
        std::vector<double> engine, unsynced, finished;
        for (int phase = 0; phase < 2 && m_Running; ++phase) {
            for (int frame = 0; frame < kWarmUpFrames + m_Frames && m_Running; ++frame) {
                while (m_GameWindow->dispatchPendingMessage()) {
                }
                const int64_t start = monotonicNs();
                const int64_t startCpu = threadCpuNs();
                if (!m_Scripted)
                    moveNatively(kFrameMs);
                m_TaskManager->run(kFrameMs);
                const std::shared_ptr<Graphics> graphics = m_Renderer->getWindowGraphics();
                if (!graphics)
                    break;
                graphics->begin();
                TaskRender::drawNode(*graphics, m_GameTree.get());
                const int64_t walkedCpu = threadCpuNs();
                if (graphics->end())
                    m_Renderer->present();
                if (phase == 1)
                    glFinish();
                const int64_t done = monotonicNs();
                if (frame < kWarmUpFrames)
                    continue;
                (phase == 0 ? unsynced : finished).push_back((done - start) / 1e6);
                engine.push_back((walkedCpu - startCpu) / 1e6);
            }
        }
        m_Figures.unsyncedMedian = median(unsynced);
        m_Figures.unsyncedP95 = percentile(unsynced, 0.95);
        m_Figures.finishedMedian = median(finished);
        m_Figures.finishedP95 = percentile(finished, 0.95);
        m_Figures.engineMedian = median(engine);
        m_Figures.engineP95 = percentile(engine, 0.95);
        if (!unsynced.empty() && !finished.empty()) {
            const Figures& f = m_Figures;
            std::printf("%.4f %.4f %.4f %.4f %.4f %.4f\n", f.unsyncedMedian, f.unsyncedP95, f.finishedMedian,
                        f.finishedP95, f.engineMedian, f.engineP95);
            std::fflush(stdout);
        }
        m_Running = false;
    }

private:
    struct Bunny {
        GameNode* node;
        float x, y, vx, vy;
    };

    void moveNatively(int ms)
    {
        const float maxX = kWidth - kSide, maxY = kHeight - kSide;
        for (Bunny& b : m_Bunnies) {
            b.x += b.vx * ms;
            b.y += b.vy * ms;
            if (b.x < 0)
                b.x = -b.x, b.vx = -b.vx;
            else if (b.x > maxX)
                b.x = 2 * maxX - b.x, b.vx = -b.vx;
            if (b.y < 0)
                b.y = -b.y, b.vy = -b.vy;
            else if (b.y > maxY)
                b.y = 2 * maxY - b.y, b.vy = -b.vy;
            b.node->setLocation(b.x, b.y);
        }
    }

    std::string m_Folder;
    int m_Count;
    bool m_Scripted;
    int m_Frames;
    std::vector<Bunny> m_Bunnies;
    Figures m_Figures;
};

std::string startRun(const std::vector<std::string>& arguments)
{
    return VQ2Bench::runAndRead("/proc/self/exe", arguments);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--child") {
        const std::string folder = argv[2];
        const int count = std::atoi(argv[3]);
        const bool scripted = std::string(argv[4]) == "scripted";
        const int frames = std::atoi(argv[5]);
        return runApplication([&] {
            return std::unique_ptr<Application>(new BunnyApp(folder, count, scripted, frames));
        });
    }

    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {1000, 10000};

    const std::string base = VQ2Bench::makeBenchHome("bunnymark");
    if (base.empty())
        return 1;
    mkdir((base + "/data").c_str(), 0700);
    const std::string data = base + "/data";
    if (!writeDataFolder(data)) {
        std::fprintf(stderr, "bunnymark: cannot write the data folder %s\n", data.c_str());
        return 1;
    }

    std::printf("bunnymark: %d frames of %d ms, 16 x 16 sprites in an 800 x 600 window, OpenGL\n", frames,
                kFrameMs);
    std::printf("%7s %-9s %21s %21s %21s\n", "sprites", "motion", "frame ms (unsynced)", "frame ms (glFinish)",
                "engine CPU ms");
    std::printf("%7s %-9s %10s %10s %10s %10s %10s %10s\n", "", "", "median", "p95", "median", "p95", "median",
                "p95");
    bool all = true;
    double nativeEngine10k = -1, scriptedEngine10k = -1;
    for (int count : counts) {
        for (const char* mode : {"native", "scripted"}) {
            const std::string report =
                startRun({"/proc/self/exe", "--child", data, std::to_string(count), mode, std::to_string(frames)});
            Figures f;
            if (std::sscanf(report.c_str(), "%lf %lf %lf %lf %lf %lf", &f.unsyncedMedian, &f.unsyncedP95,
                            &f.finishedMedian, &f.finishedP95, &f.engineMedian, &f.engineP95) != 6) {
                std::printf("%7d %-9s no figures (no display, or the start-up failed)\n", count, mode);
                all = false;
                continue;
            }
            std::printf("%7d %-9s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", count, mode, f.unsyncedMedian,
                        f.unsyncedP95, f.finishedMedian, f.finishedP95, f.engineMedian, f.engineP95);
            std::fflush(stdout);
            if (count == 10000)
                (std::string(mode) == "native" ? nativeEngine10k : scriptedEngine10k) = f.engineMedian;
        }
    }
    if (nativeEngine10k >= 0)
        std::printf("engine CPU a frame, 10,000 sprites, native motion: %.3f ms (target: at most 1.0 ms)\n",
                    nativeEngine10k);
    if (nativeEngine10k >= 0 && scriptedEngine10k >= 0)
        std::printf("scripted motion on top of native, 10,000 sprites: %.3f ms (target: at most 4 ms)\n",
                    scriptedEngine10k - nativeEngine10k);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return all ? 0 : 1;
}
