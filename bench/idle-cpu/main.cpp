// Measures the CPU time the main loop takes with the game window open and nothing drawn, at the
// default frame period (16 ms), and with the window minimised. Prints the share of one core for
// each. Then a still picture beside LÖVE 11.4: an 800 x 600 window cleared and one 16 x 16 image
// drawn and presented every 16 ms, by the real application (OpenGL back-end, which draws and
// presents a frame only when its picture changes) and by a LÖVE game paced to the same period,
// each in a process of its own, the CPU time of the whole process
// (driver threads included) over the phase. The rounds interleave the two; the figures are the
// medians over the rounds and the ratio is project / peer. Without `love` the peer is skipped
// with a line saying so.
//
//   bench-idle-cpu [seconds per phase, default 5] [rounds of the still picture, default 3]

#include "../support/BenchHome.h"
#include "../support/BenchStats.h"
#include "../support/LovePeer.h"
#include "../support/OneImageGame.h"
#include "app/Application.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/MessageSender.h"
#include "platform/GameWindowSdl.h"
#include "platform/Platform.h"
#include "render/Graphics.h"
#include "resources/PngWriter.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace VQ2;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ends the main loop at a deadline, from inside the message pump (the loop's own thread).
class TimedWindow : public GameWindowSdl {
public:
    using GameWindowSdl::GameWindowSdl;
    uint64_t deadline = 0;
    uint64_t frames = 0;
    bool dispatchPendingMessage() override
    {
        if (Platform::milliseconds() >= deadline) {
            if (Application* application = getApplication())
                application->setRunning(false);
            return false;
        }
        return GameWindowSdl::dispatchPendingMessage();
    }
};

struct FrameCounter : iTask {
    uint64_t frames = 0;
    void run(int) override { ++frames; }
};

class BenchApp : public Application {
public:
    BenchApp() : Application("none.xml")
    {
        window = new TimedWindow(m_MessageSender.get());
        m_GameWindow.reset(window);
        m_TaskManager.reset(new TaskManagerTimed());
        m_GameTree = new GameTree();
        m_InputHandler.reset(new InputHandler(m_GameTree.get(), window));
        m_TaskManager->addTask(m_InputHandler.get());
        m_TaskManager->addTask(&counter);
        m_MessageSender->addListener(m_InputHandler.get());
    }
    ~BenchApp() override { teardown(); }
    TimedWindow* window;
    FrameCounter counter;
};

void phase(BenchApp& app, const char* name, double seconds)
{
    app.window->deadline = Platform::milliseconds() + static_cast<uint64_t>(seconds * 1000);
    app.counter.frames = 0;
    app.setRunning(true);
    const double cpu0 = cpuSeconds();
    const uint64_t wall0 = Platform::milliseconds();
    app.mainLoop();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = (Platform::milliseconds() - wall0) / 1000.0;
    std::printf("%-10s %6.2f s wall  %6.3f s CPU  %5.2f %% of one core  %6.1f frames/s\n", name, wall, cpu,
                100.0 * cpu / wall, app.counter.frames / wall);
}

// The peer's still picture: the same clear and image every 16 ms, after the global seconds.
const char* const kPeerStill = R"(
local lg = love.graphics
function love.run()
    return function()
        local image = lg.newImage("dot.png")
        local period = 16
        local startWall, startCpu = wallMs(), processCpuMs()
        local nextFrame, frames = startWall, 0
        while wallMs() - startWall < seconds * 1000 do
            love.event.pump()
            for name in love.event.poll() do
                if name == "quit" then return 1 end
            end
            lg.origin()
            lg.clear(0.1, 0.1, 0.15)
            lg.draw(image, 392, 292)
            lg.present()
            frames = frames + 1
            nextFrame = nextFrame + period
            local rest = nextFrame - wallMs()
            if rest > 0 then love.timer.sleep(rest / 1000) else nextFrame = wallMs() end
        end
        print(string.format("%.4f %.4f %d", (processCpuMs() - startCpu) / 1000, (wallMs() - startWall) / 1000, frames))
        io.stdout:flush()
        return 0
    end
end
)";

// Clears the window to the peer's colour and counts the frames drawn.
class StillBackdrop : public GameNode {
public:
    void draw(Graphics& graphics) override
    {
        graphics.reset();
        graphics.setColor(Color(1.0f, 0.1f, 0.1f, 0.15f));
        graphics.addBatchEntry();
        ++frames;
    }
    uint64_t frames = 0;
};

// The real application showing the still picture for a while; prints CPU seconds, wall seconds
// and frames drawn.
class StillApp : public Application {
public:
    StillApp(std::string folder, double seconds)
        : Application("properties/application.xml"), m_Folder(std::move(folder)), m_Seconds(seconds)
    {
    }
    std::string executableDir() const override { return m_Folder; }
    void startGame() override
    {
        if (!getGameTree() || !getLuaState())
            return;
        m_Backdrop = new StillBackdrop();
        GameNode::addChild(m_Backdrop, getGameTree().get());
        getLuaState()->doString("gameTree:newChild({ class = 'Sprite', image = 'dot:still', x = 392, y = 292 })");
    }
    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager || !m_Backdrop) {
            m_Running = false;
            return;
        }
        // The application's own loop, ended at the deadline.
        const double cpu0 = cpuSeconds();
        const uint64_t wall0 = Platform::milliseconds();
        const uint64_t deadline = wall0 + static_cast<uint64_t>(m_Seconds * 1000);
        while (m_Running && Platform::milliseconds() < deadline) {
            if (m_GameWindow->dispatchPendingMessage())
                continue;
            m_TaskManager->stamp();
            m_TaskManager->tick();
        }
        std::printf("%.4f %.4f %llu\n", cpuSeconds() - cpu0, (Platform::milliseconds() - wall0) / 1000.0,
                    static_cast<unsigned long long>(m_Backdrop->frames));
        std::fflush(stdout);
        m_Running = false;
    }

private:
    std::string m_Folder;
    double m_Seconds;
    StillBackdrop* m_Backdrop = nullptr;
};

const std::vector<uint32_t> kDotPixels(16 * 16, 0xFFE0C080u);

// The share of one core a still-picture run took, and its frames a second; false without figures.
bool readStill(const std::string& report, double& share, double& rate)
{
    double cpu = 0, wall = 0;
    unsigned long long frames = 0;
    if (std::sscanf(report.c_str(), "%lf %lf %llu", &cpu, &wall, &frames) != 3 || wall <= 0)
        return false;
    share = 100.0 * cpu / wall;
    rate = frames / wall;
    return true;
}

void stillPicture(double seconds, int rounds)
{
    const std::string base = VQ2Bench::makeBenchHome("idle-cpu");
    if (base.empty())
        return;
    const std::string data = base + "/data", peer = base + "/peer";
    mkdir(data.c_str(), 0700);
    mkdir(peer.c_str(), 0700);
    if (!VQ2Bench::writeOneImageGame(data, "IdleStill", "still", "dot", kDotPixels, 16, "", "", VQ2_ENGINE_SCRIPTS) ||
        !writePngFile(peer + "/dot.png", 16, 16, kDotPixels.data(), 16 * 4)) {
        std::fprintf(stderr, "idle-cpu: cannot write the data folders under %s\n", base.c_str());
        return;
    }
    const std::string love = VQ2Bench::findLove();
    const std::string peerMain = "seconds = " + std::to_string(seconds) + "\n" + kPeerStill;
    std::vector<double> ownShares, ownRates, peerShares, peerRates, ratios;
    for (int round = 0; round < rounds; ++round) {
        double share = 0, rate = 0, peerShare = 0, peerRate = 0;
        const bool own = readStill(
            VQ2Bench::runAndRead("/proc/self/exe", {"/proc/self/exe", "--still", data, std::to_string(seconds)}), share,
            rate);
        if (own) {
            ownShares.push_back(share);
            ownRates.push_back(rate);
        }
        if (!love.empty() && readStill(VQ2Bench::runLovePeer(love, peer, peerMain), peerShare, peerRate)) {
            peerShares.push_back(peerShare);
            peerRates.push_back(peerRate);
            if (own && peerShare > 0)
                ratios.push_back(share / peerShare);
        }
    }
    std::printf("Still picture, 800 x 600, one image, a frame every 16 ms; whole process, %d interleaved rounds, "
                "medians\n",
                rounds);
    if (!ownShares.empty())
        std::printf("%-10s %5.2f %% of one core  %6.1f frames/s\n", "project", VQ2Bench::median(ownShares),
                    VQ2Bench::median(ownRates));
    else
        std::printf("project: no figures (no display, or the start-up failed)\n");
    if (love.empty())
        VQ2Bench::printNoPeer("idle-cpu");
    else if (!peerShares.empty())
        std::printf("%-10s %5.2f %% of one core  %6.1f frames/s\n", "LÖVE", VQ2Bench::median(peerShares),
                    VQ2Bench::median(peerRates));
    if (!ratios.empty())
        std::printf("project / LÖVE: %.3f (target: at most 0.8)\n", VQ2Bench::median(ratios));
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--still") {
        const std::string folder = argv[2];
        const double stillSeconds = std::atof(argv[3]);
        return runApplication([&] { return std::unique_ptr<Application>(new StillApp(folder, stillSeconds)); });
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    BenchApp app;
    setApplication(&app);
    if (!app.window->create("Idle CPU", 800, 600)) {
        std::fprintf(stderr, "The window could not be opened.\n");
        setApplication(nullptr);
        return 1;
    }
    std::printf("Main loop, window open, nothing drawn (target: under 2 %% of one core at 60 frames/s)\n");
    phase(app, "open", seconds);
    app.window->setMinimized(true);
    phase(app, "minimised", seconds);
    setApplication(nullptr);
    stillPicture(seconds, rounds);
    return 0;
}
