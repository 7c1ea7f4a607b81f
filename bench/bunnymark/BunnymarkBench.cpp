// The road a game takes with many sprites, beside the same work in LÖVE 11.4. The project: the
// real application on a data folder of its own (an 800 x 600 window, the OpenGL back-end), a
// backdrop node that clears the window, then N sprites of 16 x 16 from one image made one by one
// straight under the game tree's root, as a user's program makes them. The motion is the
// bunnymark's (gravity, a damped bounce off the floor with a random kick), run natively (a C++
// loop over the nodes, step for step the script's, in the same arithmetic and random sequence, so
// that every run draws the same pictures) or scripted: the root's Lua onTick runs it and moves
// every sprite through its bound setLocation. The peer: LÖVE running the same Lua motion before
// it draws, clearing the window to the same colour and drawing each bunny with
// love.graphics.draw, the same image and filter. Both present every frame.
//
// The peer's motion is always scripted, so the like-for-like comparison, the one a scripted game
// meets, is the project's scripted run against it; the native run sets C++ motion against the
// peer's Lua motion and is printed beside it, never alone. The last lines say both.
//
// For each sprite count both run the frames unsynced and again with glFinish after each, and
// print the median and 95th percentile of the whole frame, and the main thread's CPU time a frame
// split by samples (bench/sampler, loaded by both sides) into the engine's own work, the Lua
// interpreter's and the driver's. The engine is everything outside the driver and the interpreter
// (the frame's tasks, the draw walk, the bound functions a script calls, the engine's end of the
// frame and its hand-over calls up to the driver; the peer's love.update, love.draw and present
// outside LuaJIT); the interpreter is Lua 5.1's library on our side and LuaJIT (with its compiled
// traces) on the peer's; the driver is OpenGL, Mesa, LLVM and X11. The engine's and the
// interpreter's CPU are also given as their mean a frame, their total over the frames as CPU
// samples by library count it: at 10,000 sprites a frame's engine work holds only a couple of the
// sampler's samples, so one frame's figure is coarse. The rounds interleave the runs (project
// native, project scripted, peer) and the figures are the medians over the rounds with their
// spread (the lowest and highest round); the ratios are project / peer, a round's figures against
// each other.
//
//   bench-bunnymark [--rounds=N, default 5] [frames, default 300] [sprite counts..., default 10000 50000 100000]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). Each run is a process of its
// own; the data folder, settings and lock folders are made in a temporary folder. Without
// `love` the peer's lines say that it was skipped.

#include "../support/BenchHome.h"
#include "../support/BenchStats.h"
#include "../support/LovePeer.h"
#include "../support/OneImageGame.h"
#include "MainThreadSampler.h"
#include "app/Application.h"
#include "app/FrameTasks.h"
#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "geometry/Color.h"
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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
// The sampler's period on both sides, in microseconds of wall time.
constexpr int kSamplePeriodUs = 500;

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

// The bunnymark's motion, run by the project's scripted mode and by the peer alike: speeds in
// pixels a millisecond, gravity, a damped bounce off the floor with a random kick. The global
// bunnyCount is set before it runs; bunnyXs and bunnyYs hold where the bunnies are, bunnySeed()
// gives where the random sequence stands.
const char* const kMotion = R"(
local seed = 12345
local function random()
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
end
local xs, ys, vxs, vys = {}, {}, {}, {}
local maxX, maxY = 800 - 16, 600 - 16
local gravity = 0.0005
for i = 1, bunnyCount do
    xs[i], ys[i] = random() * maxX, random() * maxY
    vxs[i], vys[i] = (random() - 0.5) * 0.5, (random() - 0.5) * 0.5
end
bunnyXs, bunnyYs, bunnySpeeds = xs, ys, { vxs = vxs, vys = vys }
function bunnySeed() return seed end
function moveBunnies(ms)
    for i = 1, #xs do
        local x, y, vy = xs[i] + vxs[i] * ms, ys[i] + vys[i] * ms, vys[i] + gravity * ms
        if x < 0 then x, vxs[i] = -x, -vxs[i] elseif x > maxX then x, vxs[i] = 2 * maxX - x, -vxs[i] end
        if y > maxY then
            y, vy = maxY, -vy * 0.85
            if random() > 0.5 then vy = vy - random() * 0.3 end
        elseif y < 0 then
            y, vy = 0, 0
        end
        xs[i], ys[i], vys[i] = x, y, vy
    end
end
)";

// The project's sprites at the motion's first places, each straight under the root and, for
// scripted motion, the root's onTick that moves them. The global scriptedMotion is set before it
// runs.
const char* const kScript = R"(
local sprites, xs, ys = {}, bunnyXs, bunnyYs
for i = 1, bunnyCount do
    sprites[i] = gameTree:newChild({ class = "Sprite", image = "bunny:bunnies", x = xs[i], y = ys[i] })
end
if scriptedMotion then
    gameTree.onTick = function(self, ms)
        moveBunnies(ms)
        for i = 1, #sprites do
            sprites[i]:setLocation(xs[i], ys[i])
        end
    end
end
)";

// The window's colour under the bunnies, in both.
const Color kBackdrop(1.0f, 0.1f, 0.1f, 0.15f);

// The peer's frame loop, after the globals bunnyCount, frameCount, warmUpFrames and frameMs and
// the motion: the figures of the project's child, in the same order.
const char* const kPeerMain = R"(
local lg = love.graphics
function love.run()
    return function()
        lg.setDefaultFilter("linear", "linear")
        local image = lg.newImage("bunny.png")
        local xs, ys = bunnyXs, bunnyYs
        local engine, interpreter, handover, unsynced, finished = {}, {}, {}, {}, {}
        ffi.cdef[[
        int vq2_sampler_start(int periodUs);
        void vq2_sampler_stop(void);
        double vq2_sampler_program_ms(void);
        double vq2_sampler_driver_ms(void);
        double vq2_sampler_interpreter_ms(void);
        ]]
        local sampler = ffi.load(samplerPath)
        sampler.vq2_sampler_start(samplePeriodUs)
        for phase = 0, 1 do
            for frame = 1, warmUpFrames + frameCount do
                love.event.pump()
                for name in love.event.poll() do
                    if name == "quit" then return 1 end
                end
                local start = wallMs()
                local program, driver = sampler.vq2_sampler_program_ms(), sampler.vq2_sampler_driver_ms()
                local lua = sampler.vq2_sampler_interpreter_ms()
                moveBunnies(frameMs)
                lg.origin()
                lg.clear(backdrop[1], backdrop[2], backdrop[3])
                for i = 1, #xs do
                    lg.draw(image, xs[i], ys[i])
                end
                lg.present()
                local programAfter, driverAfter = sampler.vq2_sampler_program_ms(), sampler.vq2_sampler_driver_ms()
                local luaAfter = sampler.vq2_sampler_interpreter_ms()
                if phase == 1 then glFinish() end
                local done = wallMs()
                if frame > warmUpFrames then
                    local times = phase == 0 and unsynced or finished
                    times[#times + 1] = done - start
                    engine[#engine + 1] = programAfter - program
                    interpreter[#interpreter + 1] = luaAfter - lua
                    handover[#handover + 1] = driverAfter - driver
                end
            end
        end
        sampler.vq2_sampler_stop()
        local function mean(values)
            local total = 0
            for _, ms in ipairs(values) do total = total + ms end
            return total / #values
        end
        print(string.format("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", percentile(unsynced, 0.5),
            percentile(unsynced, 0.95), percentile(finished, 0.5), percentile(finished, 0.95), percentile(engine, 0.5),
            mean(engine), percentile(engine, 0.95), percentile(interpreter, 0.5), mean(interpreter),
            percentile(handover, 0.5), percentile(handover, 0.95)))
        io.stdout:flush()
        return 0
    end
end
)";

// The project's sprites are drawn over a cleared window, as the peer's are.
class Backdrop : public GameNode {
public:
    void draw(Graphics& graphics) override
    {
        graphics.reset();
        graphics.setColor(kBackdrop);
        graphics.addBatchEntry();
    }
};

// A round, shaded 16 x 16 picture with a transparent border, so blending does real work.
std::vector<uint32_t> bunnyPixels()
{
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
    return pixels;
}

// Room for 16,384 quads in the renderer: 10,000 sprites are drawn in one hand-over to the driver.
bool writeDataFolder(const std::string& folder)
{
    using VQ2Bench::writeTextFile;
    return VQ2Bench::writeOneImageGame(folder, "Bunnymark", "bunnies", "bunny", bunnyPixels(), 16, "max_fps=\"1000\"",
                                       "vertices=\"65536\"", VQ2_ENGINE_SCRIPTS) &&
           writeTextFile(folder + "/scripts/motion.lua", kMotion) &&
           writeTextFile(folder + "/scripts/bunnies.lua", kScript);
}

// The figures of one run.
struct Figures {
    double unsyncedMedian = 0, unsyncedP95 = 0, finishedMedian = 0, finishedP95 = 0, engineMedian = 0, engineMean = 0,
           engineP95 = 0, interpreterMedian = 0, interpreterMean = 0, handoverMedian = 0, handoverP95 = 0;
};

constexpr double Figures::*kFigureFields[] = {
    &Figures::unsyncedMedian,  &Figures::unsyncedP95,    &Figures::finishedMedian, &Figures::finishedP95,
    &Figures::engineMedian,    &Figures::engineMean,     &Figures::engineP95,      &Figures::interpreterMedian,
    &Figures::interpreterMean, &Figures::handoverMedian, &Figures::handoverP95};

// The figures as a child prints them, in the order of kFigureFields.
bool readFigures(const std::string& report, Figures& f)
{
    const char* at = report.c_str();
    for (double Figures::*field : kFigureFields) {
        char* end = nullptr;
        f.*field = std::strtod(at, &end);
        if (end == at)
            return false;
        at = end;
    }
    return true;
}

class BunnyApp : public Application {
public:
    BunnyApp(std::string dataDir, int count, bool scripted, int frames)
        : Application("properties/application.xml"), m_Folder(std::move(dataDir)), m_Count(count), m_Scripted(scripted),
          m_Frames(frames)
    {
    }
    std::string executableDir() const override { return m_Folder; }

    void startGame() override
    {
        LuaState* lua = getLuaState();
        if (!lua || !getGameTree())
            return;
        GameNode* backdrop = new Backdrop();
        GameNode::addChild(backdrop, getGameTree().get());
        lua->doString("bunnyCount = " + std::to_string(m_Count) +
                      "; scriptedMotion = " + (m_Scripted ? "true" : "false"));
        lua->doFile("scripts/motion.lua");
        lua->doFile("scripts/bunnies.lua");
        // The native motion takes the places and speeds the script gave, and its random sequence
        // where the script's setting-out left it.
        LuaVar speeds = lua->getGlobal("bunnySpeeds");
        const LuaVar xs = lua->getGlobal("bunnyXs"), ys = lua->getGlobal("bunnyYs");
        const LuaVar vxs = speeds.getField("vxs"), vys = speeds.getField("vys");
        m_Seed = lua->getGlobal("bunnySeed").call0().toNumber();
        int i = 1;
        for (GameNode* node = backdrop->getSibling(); node; node = node->getSibling(), ++i)
            m_Bunnies.push_back(
                {node, xs.get(i).toNumber(), ys.get(i).toNumber(), vxs.get(i).toNumber(), vys.get(i).toNumber()});
    }

    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager || !m_TaskRender || !m_Renderer || int(m_Bunnies.size()) != m_Count) {
            std::fprintf(stderr, "bunnymark: the application did not start (%zu of %d sprites)\n", m_Bunnies.size(),
                         m_Count);
            m_Running = false;
            return;
        }
        // The frame runs the tasks in their order and then draws as the render task does, timing
        // the walk apart from the hand-over to the driver and the swap.
        m_TaskRender->setEnabled(false);
        if (!vq2_sampler_start(kSamplePeriodUs)) {
            std::fprintf(stderr, "bunnymark: the CPU sampler did not start\n");
            m_Running = false;
            return;
        }
        std::vector<double> engine, interpreter, handover, unsynced, finished;
        for (int phase = 0; phase < 2 && m_Running; ++phase) {
            for (int frame = 0; frame < kWarmUpFrames + m_Frames && m_Running; ++frame) {
                while (m_GameWindow->dispatchPendingMessage()) {
                }
                const int64_t start = monotonicNs();
                const double program = vq2_sampler_program_ms(), driver = vq2_sampler_driver_ms(),
                             lua = vq2_sampler_interpreter_ms();
                if (!m_Scripted)
                    moveNatively(kFrameMs);
                m_TaskManager->run(kFrameMs);
                const std::shared_ptr<Graphics> graphics = m_Renderer->getWindowGraphics();
                if (!graphics)
                    break;
                graphics->begin();
                TaskRender::drawNode(*graphics, m_GameTree.get());
                // Every frame is presented, as the peer's: the sprites move.
                if (graphics->end())
                    m_Renderer->present();
                const double programAfter = vq2_sampler_program_ms(), driverAfter = vq2_sampler_driver_ms(),
                             luaAfter = vq2_sampler_interpreter_ms();
                if (phase == 1)
                    glFinish();
                const int64_t done = monotonicNs();
                if (frame < kWarmUpFrames)
                    continue;
                (phase == 0 ? unsynced : finished).push_back((done - start) / 1e6);
                engine.push_back(programAfter - program);
                interpreter.push_back(luaAfter - lua);
                handover.push_back(driverAfter - driver);
            }
        }
        vq2_sampler_stop();
        if (!unsynced.empty() && !finished.empty()) {
            std::printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", median(unsynced),
                        percentile(unsynced, 0.95), median(finished), percentile(finished, 0.95), median(engine),
                        VQ2Bench::mean(engine), percentile(engine, 0.95), median(interpreter),
                        VQ2Bench::mean(interpreter), median(handover), percentile(handover, 0.95));
            std::fflush(stdout);
        }
        m_Running = false;
    }

private:
    struct Bunny {
        GameNode* node;
        double x, y, vx, vy;
    };

    // The motion of kMotion, step for step in the same double arithmetic and with the same
    // random sequence, so that the native run draws the peer's pictures.
    double random()
    {
        m_Seed = std::fmod(m_Seed * 1103515245.0 + 12345.0, 2147483648.0);
        return m_Seed / 2147483648.0;
    }

    void moveNatively(int ms)
    {
        const double maxX = kWidth - kSide, maxY = kHeight - kSide, gravity = 0.0005;
        for (Bunny& b : m_Bunnies) {
            double x = b.x + b.vx * ms, y = b.y + b.vy * ms, vy = b.vy + gravity * ms;
            if (x < 0)
                x = -x, b.vx = -b.vx;
            else if (x > maxX)
                x = 2 * maxX - x, b.vx = -b.vx;
            if (y > maxY) {
                y = maxY, vy = -vy * 0.85;
                if (random() > 0.5)
                    vy = vy - random() * 0.3;
            } else if (y < 0) {
                y = 0, vy = 0;
            }
            b.x = x, b.y = y, b.vy = vy;
            b.node->setLocation(float(x), float(y));
        }
    }

    std::string m_Folder;
    int m_Count;
    bool m_Scripted;
    int m_Frames;
    std::vector<Bunny> m_Bunnies;
    double m_Seed = 12345;
};

std::string startRun(const std::vector<std::string>& arguments)
{
    return VQ2Bench::runAndRead("/proc/self/exe", arguments);
}

// The peer's game for one sprite count: its settings, the motion and the frame loop.
std::string peerMain(int count, int frames)
{
    char settings[1024];
    std::snprintf(settings, sizeof settings,
                  "bunnyCount, frameCount, warmUpFrames, frameMs = %d, %d, %d, %d\nbackdrop = { %g, %g, %g }\n"
                  "samplerPath, samplePeriodUs = \"%s\", %d\n",
                  count, frames, kWarmUpFrames, kFrameMs, double(kBackdrop.r), double(kBackdrop.g), double(kBackdrop.b),
                  VQ2_SAMPLER_PATH, kSamplePeriodUs);
    return std::string(settings) + kMotion + kPeerMain;
}

// One row of figures; a ratio row prints project / peer.
void printRow(int count, const std::string& run, const Figures& f)
{
    std::printf("%7d %-16s", count, run.c_str());
    for (double Figures::*field : kFigureFields)
        std::printf(" %11.3f", f.*field);
    std::printf("\n");
    std::fflush(stdout);
}

// The lowest and highest round, figure by figure.
void printSpread(const std::vector<Figures>& rounds)
{
    std::printf("%7s %-16s", "", "  rounds' spread");
    for (double Figures::*field : kFigureFields) {
        double lo = 1e300, hi = -1e300;
        for (const Figures& f : rounds) {
            lo = std::min(lo, f.*field);
            hi = std::max(hi, f.*field);
        }
        char range[32];
        std::snprintf(range, sizeof range, "%.2f-%.2f", lo, hi);
        std::printf(" %11s", range);
    }
    std::printf("\n");
}

// The medians over the rounds, figure by figure.
Figures medianOf(const std::vector<Figures>& rounds)
{
    auto pick = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : rounds)
            values.push_back(f.*field);
        return median(values);
    };
    Figures m;
    for (double Figures::*field : kFigureFields)
        m.*field = pick(field);
    return m;
}

Figures ratioOf(const Figures& project, const Figures& peer)
{
    Figures r;
    for (double Figures::*field : kFigureFields)
        r.*field = peer.*field > 0 ? project.*field / peer.*field : 0;
    return r;
}

// The ratios of one of the project's runs to the peer's, a round against a round.
std::vector<Figures> ratiosOf(const std::vector<Figures>& own, const std::vector<Figures>& peer)
{
    std::vector<Figures> ratios;
    for (size_t r = 0; r < std::min(own.size(), peer.size()); ++r)
        ratios.push_back(ratioOf(own[r], peer[r]));
    return ratios;
}

// The median over the rounds of one figure, with the lowest and highest round, as "1.23x (1.01-1.40)".
std::string spreadText(const std::vector<double>& values)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", median(values),
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

// The lines to quote: the scripted run against the peer first, as a scripted game meets it, then the
// native run, whose C++ motion stands against the peer's Lua motion, with the interpreters' CPU
// added on both sides so that the motion counts on both.
void printHeadlines(const std::vector<int>& counts, const std::vector<std::vector<std::vector<Figures>>>& results)
{
    for (size_t c = 0; c < counts.size(); ++c) {
        const std::vector<Figures>& peer = results[c][2];
        const std::vector<Figures> scripted = ratiosOf(results[c][1], peer);
        if (!scripted.empty()) {
            std::vector<double> engineMedian, engineMean, unsynced, finished;
            for (const Figures& f : scripted) {
                engineMedian.push_back(f.engineMedian);
                engineMean.push_back(f.engineMean);
                unsynced.push_back(f.unsyncedMedian);
                finished.push_back(f.finishedMedian);
            }
            const Figures own = medianOf(results[c][1]), theirs = medianOf(peer);
            std::printf(
                "%d sprites, motion scripted on both sides: engine CPU outside the interpreters %s by the median "
                "frame, %s by the mean; the interpreters a frame (mean) %.3f ms (Lua 5.1) against %.3f ms "
                "(LuaJIT); whole frame %s unsynced, %s with glFinish\n",
                counts[c], spreadText(engineMedian).c_str(), spreadText(engineMean).c_str(), own.interpreterMean,
                theirs.interpreterMean, spreadText(unsynced).c_str(), spreadText(finished).c_str());
        }
        const std::vector<Figures>& nativeRounds = results[c][0];
        if (!nativeRounds.empty() && !peer.empty()) {
            std::vector<double> program, unsynced, finished;
            for (size_t r = 0; r < std::min(nativeRounds.size(), peer.size()); ++r) {
                const double theirs = peer[r].engineMean + peer[r].interpreterMean;
                program.push_back(theirs > 0 ? (nativeRounds[r].engineMean + nativeRounds[r].interpreterMean) / theirs
                                             : 0);
                unsynced.push_back(nativeRounds[r].unsyncedMedian / peer[r].unsyncedMedian);
                finished.push_back(nativeRounds[r].finishedMedian / peer[r].finishedMedian);
            }
            std::printf("%d sprites, native motion (C++ on our side, Lua on the peer's): engine and interpreter CPU "
                        "(mean) %s; whole frame %s unsynced, %s with glFinish\n",
                        counts[c], spreadText(program).c_str(), spreadText(unsynced).c_str(),
                        spreadText(finished).c_str());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--child") {
        const std::string folder = argv[2];
        const int count = std::atoi(argv[3]);
        const bool scripted = std::string(argv[4]) == "scripted";
        const int frames = std::atoi(argv[5]);
        return runApplication(
            [&] { return std::unique_ptr<Application>(new BunnyApp(folder, count, scripted, frames)); });
    }

    int rounds = 5;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(argument.c_str() + 9));
        else
            rest.push_back(argument);
    }
    const int frames = !rest.empty() ? std::max(10, std::atoi(rest[0].c_str())) : 300;
    std::vector<int> counts;
    for (size_t i = 1; i < rest.size(); ++i)
        counts.push_back(std::max(1, std::atoi(rest[i].c_str())));
    if (counts.empty())
        counts = {10000, 50000, 100000};

    const std::string base = VQ2Bench::makeBenchHome("bunnymark");
    if (base.empty())
        return 1;
    mkdir((base + "/data").c_str(), 0700);
    const std::string data = base + "/data";
    if (!writeDataFolder(data)) {
        std::fprintf(stderr, "bunnymark: cannot write the data folder %s\n", data.c_str());
        return 1;
    }
    const std::string love = VQ2Bench::findLove();
    const std::string peer = base + "/peer";
    std::error_code ignored;
    if (love.empty())
        VQ2Bench::printNoPeer("bunnymark");
    else if (!std::filesystem::create_directories(peer, ignored) ||
             !writePngFile(peer + "/bunny.png", 16, 16, bunnyPixels().data(), 16 * 4))
        std::fprintf(stderr, "bunnymark: cannot write the peer's folder\n");

    std::printf("bunnymark: %d frames of %d ms, 16 x 16 sprites in an 800 x 600 window, OpenGL; %d interleaved "
                "rounds, medians over the rounds\n",
                frames, kFrameMs, rounds);
    const char* const runs[] = {"native", "scripted", "LÖVE"};
    // results[count][run] holds one Figures a round.
    std::vector<std::vector<std::vector<Figures>>> results(counts.size(), std::vector<std::vector<Figures>>(3));
    bool all = true;
    for (int round = 0; round < rounds; ++round) {
        for (size_t c = 0; c < counts.size(); ++c) {
            const int count = counts[c];
            for (int run = 0; run < 3; ++run) {
                std::string report;
                if (run < 2)
                    report = startRun(
                        {"/proc/self/exe", "--child", data, std::to_string(count), runs[run], std::to_string(frames)});
                else if (!love.empty())
                    report = VQ2Bench::runLovePeer(love, peer, peerMain(count, frames));
                else
                    continue;
                Figures f;
                if (!readFigures(report, f)) {
                    std::fprintf(stderr,
                                 "bunnymark: %d sprites, %s: no figures (no display, or the start-up "
                                 "failed)\n",
                                 count, runs[run]);
                    all = false;
                    continue;
                }
                results[c][size_t(run)].push_back(f);
            }
        }
        std::fprintf(stderr, "bunnymark: round %d of %d done\n", round + 1, rounds);
    }

    std::printf("%7s %-16s %23s %23s %35s %23s %23s\n", "sprites", "run", "frame ms (unsynced)", "frame ms (glFinish)",
                "engine CPU ms (samples)", "Lua interpreter CPU ms", "driver CPU ms (samples)");
    std::printf("%7s %-16s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s\n", "", "", "median", "p95", "median",
                "p95", "median", "mean", "p95", "median", "mean", "median", "p95");
    for (size_t c = 0; c < counts.size(); ++c) {
        for (int run = 0; run < 3; ++run) {
            if (!results[c][size_t(run)].empty()) {
                printRow(counts[c], runs[run], medianOf(results[c][size_t(run)]));
                printSpread(results[c][size_t(run)]);
            }
        }
        for (int run = 0; run < 2; ++run) {
            const std::vector<Figures> ratios = ratiosOf(results[c][size_t(run)], results[c][2]);
            if (!ratios.empty()) {
                printRow(counts[c], std::string(runs[run]) + " / LÖVE", medianOf(ratios));
                printSpread(ratios);
            }
        }
    }
    printHeadlines(counts, results);
    if (love.empty())
        VQ2Bench::printNoPeer("bunnymark");
    std::filesystem::remove_all(base, ignored);
    return all ? 0 : 1;
}
