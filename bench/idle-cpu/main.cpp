// Measures the CPU time the main loop takes with the game window open and nothing drawn, at the
// default frame period (16 ms), and with the window minimised. Prints the share of one core for
// each. Then a still picture beside LÖVE 11.4: an 800 x 600 window cleared and one 16 x 16 image
// drawn and presented every 16 ms, by the real application (OpenGL back-end) and by a LÖVE game
// paced to the same period, each in a process of its own, the CPU time of the whole process
// (driver threads included) over the phase. Like with like, the application draws and presents
// every frame as the peer does (its render task's walk, then the end of the frame and the swap);
// it is also run as it runs by itself, where a frame that would repeat the picture presented
// last is neither drawn nor presented, and the frames each side presented a second are printed.
// The rounds interleave the runs; the figures are the medians over the rounds with the lowest
// and highest round, and the ratio is project / peer. Without `love` the peer is skipped with a
// line saying so.
//
//   bench-idle-cpu [seconds per phase, default 5] [rounds of the still picture, default 3]

#include "../support/BenchHome.h"
#include "../support/BenchStats.h"
#include "../support/LovePeer.h"
#include "../support/OneImageGame.h"
#include "app/Application.h"
#include "app/FrameTasks.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/MessageSender.h"
#include "platform/GameWindowSdl.h"
#include "platform/Platform.h"
#include "render/Graphics.h"
#include "render/Renderer.h"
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

// The render task's walk, then the end of the frame and the swap: every frame, as the peer does,
// or as the render task does it (a frame that repeats the picture presented last is not drawn).
// Counts the frames presented.
class CountedRender : public iTask {
public:
    CountedRender(GameNode* root, Renderer* renderer, bool everyFrame)
        : m_Root(root), m_Renderer(renderer), m_EveryFrame(everyFrame)
    {
    }
    void run(int) override
    {
        const std::shared_ptr<Graphics> graphics = m_Renderer->getWindowGraphics();
        if (!graphics)
            return;
        graphics->begin();
        TaskRender::drawNode(*graphics, m_Root);
        if (m_EveryFrame ? graphics->end() : graphics->endPresented()) {
            m_Renderer->present();
            ++presented;
        }
    }
    uint64_t presented = 0;

private:
    GameNode* m_Root;
    Renderer* m_Renderer;
    bool m_EveryFrame;
};

// The real application showing the still picture for a while; prints CPU seconds, wall seconds
// and frames presented (every frame, or, as the application runs by itself, those whose picture
// changed: the walks the backdrop saw when nothing is counted apart).
class StillApp : public Application {
public:
    StillApp(std::string folder, double seconds, bool presentEveryFrame)
        : Application("properties/application.xml"), m_Folder(std::move(folder)), m_Seconds(seconds),
          m_PresentEveryFrame(presentEveryFrame)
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
        std::unique_ptr<CountedRender> presenter;
        if (m_TaskRender && m_Renderer) {
            // Last in the frame instead of after the tick: the still picture has no animation.
            m_TaskRender->setEnabled(false);
            presenter.reset(new CountedRender(m_GameTree.get(), m_Renderer.get(), m_PresentEveryFrame));
            m_TaskManager->addTask(presenter.get());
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
        const uint64_t presented = presenter ? presenter->presented : 0;
        std::printf("%.4f %.4f %llu\n", cpuSeconds() - cpu0, (Platform::milliseconds() - wall0) / 1000.0,
                    static_cast<unsigned long long>(presented));
        std::fflush(stdout);
        if (presenter)
            presenter->requestRemove();
        m_TaskManager->run(0);
        m_Running = false;
    }

private:
    std::string m_Folder;
    double m_Seconds;
    bool m_PresentEveryFrame;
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

struct StillFigures {
    std::vector<double> shares, rates;
};

void printStill(const char* name, const StillFigures& f)
{
    if (f.shares.empty()) {
        std::printf("%-34s no figures (no display, or the start-up failed)\n", name);
        return;
    }
    std::printf("%-34s %5.2f %% of one core (rounds %.2f-%.2f)  %6.1f frames/s presented\n", name,
                VQ2Bench::median(f.shares), *std::min_element(f.shares.begin(), f.shares.end()),
                *std::max_element(f.shares.begin(), f.shares.end()), VQ2Bench::median(f.rates));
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
    StillFigures every, itself, lovePeer;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double share = 0, rate = 0, ownShare = 0, peerShare = 0, peerRate = 0;
        const bool own = readStill(VQ2Bench::runAndRead("/proc/self/exe", {"/proc/self/exe", "--still", data,
                                                                           std::to_string(seconds), "every"}),
                                   ownShare, rate);
        if (own) {
            every.shares.push_back(ownShare);
            every.rates.push_back(rate);
        }
        if (readStill(VQ2Bench::runAndRead("/proc/self/exe",
                                           {"/proc/self/exe", "--still", data, std::to_string(seconds), "changed"}),
                      share, rate)) {
            itself.shares.push_back(share);
            itself.rates.push_back(rate);
        }
        if (!love.empty() && readStill(VQ2Bench::runLovePeer(love, peer, peerMain), peerShare, peerRate)) {
            lovePeer.shares.push_back(peerShare);
            lovePeer.rates.push_back(peerRate);
            if (own && peerShare > 0)
                ratios.push_back(ownShare / peerShare);
        }
    }
    std::printf("Still picture, 800 x 600, one image, a frame every 16 ms; whole process, %d interleaved rounds, "
                "medians\n",
                rounds);
    printStill("project, presenting every frame", every);
    if (love.empty())
        VQ2Bench::printNoPeer("idle-cpu");
    else
        printStill("LÖVE, presenting every frame", lovePeer);
    if (!ratios.empty())
        std::printf("project / LÖVE, both presenting: %.3f (rounds %.3f-%.3f; target: at most 0.8)\n",
                    VQ2Bench::median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    printStill("project, as it runs (repeats kept)", itself);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--still") {
        const std::string folder = argv[2];
        const double stillSeconds = std::atof(argv[3]);
        const bool everyFrame = std::string(argv[4]) == "every";
        return runApplication(
            [&] { return std::unique_ptr<Application>(new StillApp(folder, stillSeconds, everyFrame)); });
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
