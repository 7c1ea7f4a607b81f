// The main thread's CPU time of every frame of a played level, in real time (16 ms frames, every
// frame drawn), by the tests' scripted player, which finds the listed items one a second and then
// takes the wormhole. Two ways into the level:
//   map   the way a new player goes (the default): the name entry, the main menu, the vignettes and
//         the map into the first level; the frames are counted from the first frame of the way from
//         the map into the level;
//   hook  a story level at the location given, opened by the start hook as the program's first
//         scene, so that its first frame is also the first the program draws.
// With "menu", the player also opens the level's menu (the HUD's menu button) every few seconds,
// keeps it a moment and resumes, and each opening's frames are told apart: the frames of the first
// second from the press, their slowest and how many are over the frame's time.
// A frame is the window's messages and the frame tasks; the player's own work (reading the scene
// tree, its pictures) is left out. Prints the distribution against the 16.7 ms of a frame at 60
// frames a second, and the slowest frames with the texture bytes they handed to the driver and the
// monotonic clock at their start (to set beside a profile taken with
// `perf record -k CLOCK_MONOTONIC`).
//
//   bench-level-frames [frames, default 1200] [data folder] [location, default Candy] [map|hook] [menu]
//
// Run it on two cores (`taskset -c 2,3`). Needs a display (under Xvfb: DISPLAY=:N
// SDL_VIDEODRIVER=x11). The settings and user-data folders go to a temporary folder.

#include "../support/BenchStats.h"
#include "../support/GameBench.h"
#include "../support/ThreadClock.h"
#include "ScriptedPlayer.h"

#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "gui/SceneManager.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scenegame/SceneGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace {

constexpr int kFrameMs = 16;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr size_t kSlowestShown = 8;
// The level's menu: opened first this long into the level and then as long after each resume,
// held open this long; an opening's frames are those of this long from the press.
constexpr int kMenuEveryMs = 5000;
constexpr int kMenuHeldMs = 2000;
constexpr int kMenuOpeningMs = 1000;

struct FrameRecord {
    double cpuMs = 0;   // the main thread's, the player's own work left out
    double wallMs = 0;  // from the frame's start to its end, the frame pacing's sleep included
    double startMs = 0; // the monotonic clock at the frame's start
    double uploadedMb = 0;
    std::string place;
    int menuPress = 0;     // the press on the menu button (1, 2, ...) whose first second this is; 0: none
    int loadsAtLookup = 0; // resources the frame loaded at their lookup, not the loader
    int newDrawStates = 0; // drawing states the frame drew for the first time
};

// What a frame did to the counters of the resource manager and the renderer.
struct FrameCounters {
    int loadsAtLookup = 0;
    int drawStates = 0;
    static FrameCounters of(VQ2::Application& application)
    {
        FrameCounters counters;
        if (VQ2::ResourceManager* resources = application.getResourceManager())
            counters.loadsAtLookup = resources->loadsAtLookup();
        if (VQ2::Renderer* renderer = application.getRenderer())
            counters.drawStates = renderer->drawStatesFirstDrawn;
        return counters;
    }
};

// The scripted player, with the thread CPU time of its own work counted per frame.
class TimedDriver : public GameDriver {
public:
    explicit TimedDriver(ScriptedPlayer& player) : m_Player(player) {}
    bool onFrame(GameView& view, int frame) override
    {
        const double start = VQ2Bench::threadCpuNs();
        const FrameCounters before = FrameCounters::of(view.application());
        const size_t pictured = m_Player.pictured().size();
        const bool going = m_Player.onFrame(view, frame);
        nowMs = m_Player.nowMs();
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        inLevel = scene != nullptr;
        place = view.currentSceneName();
        for (const std::string& dialog : view.openDialogs())
            place += "+" + dialog;
        if (m_Player.pictured().size() != pictured)
            place += " (pictured)";
        ownMs += (VQ2Bench::threadCpuNs() - start) / 1e6;
        const FrameCounters after = FrameCounters::of(view.application());
        ownCounters.loadsAtLookup += after.loadsAtLookup - before.loadsAtLookup;
        ownCounters.drawStates += after.drawStates - before.drawStates;
        return going;
    }
    // The player's own work in the frame.
    double ownMs = 0;
    FrameCounters ownCounters;
    bool inLevel = false;
    std::string place;
    int nowMs = 0;
    int menuPresses = 0;          // presses on the menu button so far
    int menuPressedAt = -1;       // the game time of the last
    std::vector<bool> menuOpened; // by press: whether the menu opened

private:
    ScriptedPlayer& m_Player;
};

class LevelApp : public VQ2Bench::BenchGameApp {
public:
    using BenchGameApp::BenchGameApp;

    static int frames;
    static TimedDriver* driver;
    static std::vector<FrameRecord> records;

    // The application's loop, a frame at a time: every waiting message, then the frame tasks.
    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager) {
            m_Running = false;
            return;
        }
        while (m_Running && static_cast<int>(records.size()) < frames) {
            const double startMs = VQ2Bench::nowMs();
            const double startCpu = VQ2Bench::threadCpuNs();
            const uint64_t startUploaded = m_Renderer ? m_Renderer->textureBytesUploaded : 0;
            const FrameCounters startCounters = FrameCounters::of(*this);
            driver->ownMs = 0;
            driver->ownCounters = FrameCounters();
            while (m_GameWindow->dispatchPendingMessage()) {
            }
            m_TaskManager->stamp();
            m_TaskManager->tick();
            const double cpuMs = (VQ2Bench::threadCpuNs() - startCpu) / 1e6 - driver->ownMs;
            if (!driver->inLevel) {
                // Once measured frames have begun, the level is over when the play scene goes.
                if (!records.empty())
                    break;
                continue;
            }
            const uint64_t uploaded = m_Renderer ? m_Renderer->textureBytesUploaded - startUploaded : 0;
            const bool opening = driver->menuPressedAt >= 0 && driver->nowMs - driver->menuPressedAt < kMenuOpeningMs;
            const FrameCounters counters = FrameCounters::of(*this);
            records.push_back({cpuMs, VQ2Bench::nowMs() - startMs, startMs, uploaded / 1048576.0, driver->place,
                               opening ? driver->menuPresses : 0,
                               counters.loadsAtLookup - startCounters.loadsAtLookup - driver->ownCounters.loadsAtLookup,
                               counters.drawStates - startCounters.drawStates - driver->ownCounters.drawStates});
        }
        m_Running = false;
    }
};

int LevelApp::frames = 0;
TimedDriver* LevelApp::driver = nullptr;
std::vector<FrameRecord> LevelApp::records;

} // namespace

int main(int argc, char** argv)
{
    const std::string location = argc > 3 ? argv[3] : "Candy";
    const std::string way = argc > 4 ? argv[4] : "map";
    if (way != "hook" && way != "map") {
        std::printf("the way into the level is map or hook, not %s\n", way.c_str());
        return 1;
    }
    const bool menu = argc > 5 && std::string(argv[5]) == "menu";
    const std::string start = way == "hook" ? "level:" + location + ":story" : std::string();
    const VQ2Bench::GameBench bench(argc, argv, {"level-frames", 1200, 60, start.c_str()}, FARWANDER_DATA_DIR);
    if (!bench.ready())
        return 1;
    unsetenv("VQ2_FIXED_FRAME_MS");
    setenv("VQ2_RANDOM_SEED", "20261215", 1);

    ScriptedPlayer::Options options;
    options.pictureFolder = bench.home;
    options.frameMs = kFrameMs;
    options.actionGapMs = 1000;
    options.pictureDelayMs = 500;
    auto knowledge = std::make_shared<const GameKnowledge>(bench.dataDir);
    ScriptedPlayer player(options, [](GameView&, ScriptedPlayer&) { return false; });
    TimedDriver driver(player);
    int resumedAt = -1; // game time of the level's first frame, then of the last resume
    if (menu)
        player.addTactic([&](GameView& view, ScriptedPlayer& self) {
            if (!dynamic_cast<SceneGame*>(view.currentScene()))
                return false;
            if (resumedAt < 0)
                resumedAt = self.nowMs();
            const std::vector<std::string> dialogs = view.openDialogs();
            if (dialogs.size() == 1 && dialogs[0] == "DIALOG_MENU") {
                if (driver.menuPresses > 0)
                    driver.menuOpened[static_cast<size_t>(driver.menuPresses - 1)] = true;
                // Held open: nothing else is pressed meanwhile.
                if (self.nowMs() - driver.menuPressedAt < kMenuHeldMs)
                    return true;
                resumedAt = self.nowMs();
                return ScriptedPlayer::clickFirst(view, {"BUTTON_RESUMEGAME"}, "DIALOG_MENU");
            }
            if (!dialogs.empty() || self.nowMs() - resumedAt < kMenuEveryMs ||
                !ScriptedPlayer::clickFirst(view, {"BUTTON_MENU"}))
                return false;
            ++driver.menuPresses;
            driver.menuOpened.push_back(false);
            driver.menuPressedAt = self.nowMs();
            return true;
        });
    addFrontEndTactics(player, "Bench");
    player.addTactic(findListedItems(knowledge));
    LevelApp::frames = bench.count;
    LevelApp::driver = &driver;
    bench.play<LevelApp>(&driver);

    const std::vector<FrameRecord>& records = LevelApp::records;
    if (records.empty()) {
        std::printf("the play scene was not reached%s%s\n", player.failure().empty() ? "" : ": ",
                    player.failure().c_str());
        return 1;
    }
    std::vector<double> cpu;
    for (const FrameRecord& r : records)
        cpu.push_back(r.cpuMs);
    const long over = std::count_if(cpu.begin(), cpu.end(), [](double ms) { return ms > kFrameBudgetMs; });
    if (way == "hook")
        std::printf("a story level at %s opened by the start hook", location.c_str());
    else
        std::printf("a new player's first story level, from the first frame of the way from the map");
    std::printf(", played in real time, %zu frames of %d ms, data folder %s\n", records.size(), kFrameMs,
                bench.dataDir.c_str());
    std::printf("main-thread CPU a frame (ms): median %.2f  p95 %.2f  p99 %.2f  p99.9 %.2f  max %.2f\n",
                VQ2Bench::percentile(cpu, 0.5), VQ2Bench::percentile(cpu, 0.95), VQ2Bench::percentile(cpu, 0.99),
                VQ2Bench::percentile(cpu, 0.999), *std::max_element(cpu.begin(), cpu.end()));
    std::printf("frames over %.1f ms of main-thread CPU: %ld of %zu (target: none)\n", kFrameBudgetMs, over,
                records.size());
    if (menu) {
        std::printf("the level menu's openings (the first %d ms from the press on the menu button; a press the level "
                    "did not take is left out):\n",
                    kMenuOpeningMs);
        for (int press = 1, opening = 0; press <= driver.menuPresses; ++press) {
            if (!driver.menuOpened[static_cast<size_t>(press - 1)])
                continue;
            double worst = 0;
            int frames = 0, slow = 0, loads = 0, states = 0;
            for (const FrameRecord& r : records)
                if (r.menuPress == press) {
                    ++frames;
                    worst = std::max(worst, r.cpuMs);
                    slow += r.cpuMs > kFrameBudgetMs;
                    loads += r.loadsAtLookup;
                    states += r.newDrawStates;
                }
            std::printf(
                "  opening %d: %d frames, slowest %.2f ms, %d over %.1f ms; %d resources loaded at their lookup, "
                "%d drawing states drawn for the first time\n",
                ++opening, frames, worst, slow, kFrameBudgetMs, loads, states);
        }
    }
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return records[a].cpuMs > records[b].cpuMs; });
    std::printf("slowest frames:  frame   CPU ms  wall ms  textures sent MB  monotonic ms  place\n");
    for (size_t i = 0; i < std::min(kSlowestShown, order.size()); ++i) {
        const FrameRecord& r = records[order[i]];
        std::printf("               %6zu %8.2f %8.2f %17.2f %13.1f  %s\n", order[i], r.cpuMs, r.wallMs, r.uploadedMb,
                    r.startMs, r.place.c_str());
    }
    return 0;
}
