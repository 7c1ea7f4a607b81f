// The game's own scenes drawn by the software device (the Direct3D back-end's stand-in, which
// rasterises on the CPU) at the game's 1024 x 768, on one core: the main menu as a named player
// sees it (a new player's name typed into the name entry and confirmed through window events by
// the scripted player), and the first story level as a new player reaches it (the name entry, the
// main menu, the opening vignettes, the map) and plays it: its tips dialog closed and three items
// found by clicks on them (the item list, the timer and the hint pies running), then standing a
// second. The game runs on a copy of its data folder whose manifest
// names the Direct3D back-end (everything else is linked to the real folder); once the scene
// stands, the frames run back to back without the frame period's sleep: the window's messages,
// then every frame task (the render task draws and presents each frame). Prints frames a second
// (1000 / the median frame's wall time) with the 95th percentile frame and the main thread's CPU
// time, each scene in a process of its own, over rounds that interleave the scenes, with the
// spread of the rounds.
//
//   bench-game-softdevice [frames, default 300] [data folder] [rounds, default 3]
//
// Each child pins itself to the first core it may run on; the display server, which takes every
// presented frame's pixels, is kept off that core for the run (on the other cores the bench may
// use, or on every other core when it may use only one) and gets its own cores back at the end;
// the bench prints where each ran. Run it as `taskset -c 5,6 bench-game-softdevice`: the game on
// core 5, the display server on core 6. Needs a display (under Xvfb:
// DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data folders go to a temporary folder.

#include "../support/BenchStats.h"
#include "../support/DisplayServer.h"
#include "../support/GameBench.h"
#include "../support/PlayedLevel.h"
#include "../support/ThreadClock.h"
#include "ScriptedPlayer.h"

#include "app/GameWindow.h"
#include "app/TaskManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace {

constexpr int kFrameMs = 16;
// Frames the scene stands before the timed frames, so that its pictures are loaded.
constexpr int kSettleFrames = 60;
// Items found in the level before it counts as played.
constexpr int kItemsToFind = 3;

// Hands the frames to the scripted player until the scene to measure stands with no dialog open
// over it (a level once that many items are found in it).
class SceneDriver : public GameDriver {
public:
    SceneDriver(ScriptedPlayer& player, std::string scene, int itemsToFind)
        : m_Player(player), m_Scene(std::move(scene)), m_ItemsToFind(itemsToFind)
    {
    }
    bool onFrame(GameView& view, int frame) override
    {
        place = view.currentSceneName();
        const std::vector<std::string> dialogs = view.openDialogs();
        for (const std::string& dialog : dialogs)
            place += "+" + dialog;
        if (view.currentSceneName() == m_Scene && dialogs.empty() &&
            VQ2Bench::itemsFoundInLevel(view) >= m_ItemsToFind) {
            ++standing;
            return true;
        }
        standing = 0;
        return m_Player.onFrame(view, frame);
    }
    int standing = 0;
    std::string place;

private:
    ScriptedPlayer& m_Player;
    std::string m_Scene;
    int m_ItemsToFind;
};

class SoftDeviceApp : public VQ2Bench::BenchGameApp {
public:
    using BenchGameApp::BenchGameApp;

    static int frames;
    static SceneDriver* driver;
    static std::vector<double> wallMs, cpuMs;

    void mainLoop() override
    {
        if (!m_GameWindow || !m_TaskManager) {
            m_Running = false;
            return;
        }
        while (m_Running && driver->standing < kSettleFrames) {
            while (m_GameWindow->dispatchPendingMessage()) {
            }
            m_TaskManager->stamp();
            m_TaskManager->tick();
        }
        for (int frame = 0; m_Running && frame < frames; ++frame) {
            const double start = VQ2Bench::nowMs();
            const double startCpu = VQ2Bench::threadCpuNs();
            while (m_GameWindow->dispatchPendingMessage()) {
            }
            m_TaskManager->run(kFrameMs);
            wallMs.push_back(VQ2Bench::nowMs() - start);
            cpuMs.push_back((VQ2Bench::threadCpuNs() - startCpu) / 1e6);
        }
        m_Running = false;
    }
};

int SoftDeviceApp::frames = 0;
SceneDriver* SoftDeviceApp::driver = nullptr;
std::vector<double> SoftDeviceApp::wallMs, SoftDeviceApp::cpuMs;

// A folder beside the data folder's entries that differs only in the manifest's back-end.
bool makeSoftDeviceData(const std::string& data, const std::string& copy)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(copy + "/properties", error);
    for (const fs::directory_entry& entry : fs::directory_iterator(data, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "properties")
            fs::create_symlink(fs::absolute(entry.path()), copy + "/" + name, error);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(data + "/properties", error)) {
        const std::string name = entry.path().filename().string();
        if (name != "application.xml")
            fs::create_symlink(fs::absolute(entry.path()), copy + "/properties/" + name, error);
    }
    std::ifstream in(data + "/properties/application.xml", std::ios::binary);
    std::stringstream manifest;
    manifest << in.rdbuf();
    std::string text = manifest.str();
    const std::string from = "win_opengl=\"true\"";
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), "win_opengl=\"false\"");
    std::ofstream out(copy + "/properties/application.xml", std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

struct SceneFigures {
    double fps = 0, p95Ms = 0, cpuMs = 0;
};

// One scene in this process: "menu" or "level"; prints frames a second, p95 ms, CPU ms.
int runChild(const std::string& scene, const std::string& data, int frames)
{
    VQ2Bench::pinToOneCore();
    const bool level = scene == "level";
    char* argv[] = {const_cast<char*>("bench-game-softdevice"), nullptr};
    const VQ2Bench::GameBench bench(1, argv, {"game-softdevice", 1, 1, ""}, data);
    if (!bench.ready())
        return 1;
    unsetenv("VQ2_FIXED_FRAME_MS");
    setenv("VQ2_RANDOM_SEED", "20261215", 1);
    ScriptedPlayer::Options options;
    options.pictureFolder = bench.home;
    options.frameMs = kFrameMs;
    options.actionGapMs = 300;
    // The player acts in a scene or dialog only once it has pictured it (in the home folder, removed
    // with it), as in the playthrough tests.
    ScriptedPlayer player(options, [](GameView&, ScriptedPlayer&) { return false; });
    addFrontEndTactics(player, "Bench");
    if (level)
        player.addTactic(VQ2Bench::findItemsUpTo(std::make_shared<const GameKnowledge>(data), kItemsToFind));
    SceneDriver driver(player, level ? "SCENE_GAME" : "SCENE_SELECTION", level ? kItemsToFind : 0);
    SoftDeviceApp::frames = frames;
    SoftDeviceApp::driver = &driver;
    bench.play<SoftDeviceApp>(&driver);
    if (SoftDeviceApp::wallMs.empty()) {
        std::fprintf(stderr, "game-softdevice: %s not reached; the last place: %s%s%s\n", scene.c_str(),
                     driver.place.c_str(), player.failure().empty() ? "" : "; ", player.failure().c_str());
        return 1;
    }
    const double median = VQ2Bench::median(SoftDeviceApp::wallMs);
    std::printf("%.3f %.3f %.3f\n", 1000.0 / median, VQ2Bench::percentile(SoftDeviceApp::wallMs, 0.95),
                VQ2Bench::median(SoftDeviceApp::cpuMs));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return runChild(argv[2], argv[3], std::atoi(argv[4]));
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    const std::string data = argc > 2 ? argv[2] : FARWANDER_DATA_DIR;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string home = VQ2Bench::makeBenchHome("game-softdevice-data");
    if (home.empty())
        return 1;
    const std::string copy = home + "/data";
    if (!makeSoftDeviceData(data, copy)) {
        std::fprintf(stderr, "game-softdevice: cannot make the data folder in %s\n", copy.c_str());
        return 1;
    }
    const char* const scenes[] = {"menu", "level"};
    std::vector<SceneFigures> results[2];
    // The children pin themselves to the first core this process may use.
    const int measuredCore = std::max(0, VQ2Bench::firstAllowedCore());
    const VQ2Bench::DisplayServerApart server(measuredCore);
    for (int round = 0; round < rounds; ++round) {
        for (int s = 0; s < 2; ++s) {
            const std::string report = VQ2Bench::runAndRead(
                "/proc/self/exe", {"/proc/self/exe", "--child", scenes[s], copy, std::to_string(frames)});
            SceneFigures f;
            if (std::sscanf(report.c_str(), "%lf %lf %lf", &f.fps, &f.p95Ms, &f.cpuMs) == 3)
                results[s].push_back(f);
            else
                std::fprintf(stderr, "game-softdevice: %s: no figures\n", scenes[s]);
        }
    }
    std::printf("the game's scenes on the software device at 1024 x 768, one core (core %d), %d frames back to back, "
                "%d rounds (target: at least 120 frames a second)\n",
                measuredCore, frames, rounds);
    std::printf("  %s\n", server.says().c_str());
    const char* const names[] = {"main menu", "first level"};
    for (int s = 0; s < 2; ++s) {
        if (results[s].empty()) {
            std::printf("  %-12s no figures (no display, or the scene was not reached)\n", names[s]);
            continue;
        }
        std::vector<double> fps, p95, cpu;
        for (const SceneFigures& f : results[s]) {
            fps.push_back(f.fps);
            p95.push_back(f.p95Ms);
            cpu.push_back(f.cpuMs);
        }
        std::printf("  %-12s %6.1f frames/s (rounds %.1f-%.1f), p95 frame %.2f ms, main-thread CPU %.2f ms a frame\n",
                    names[s], VQ2Bench::median(fps), *std::min_element(fps.begin(), fps.end()),
                    *std::max_element(fps.begin(), fps.end()), VQ2Bench::median(p95), VQ2Bench::median(cpu));
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
