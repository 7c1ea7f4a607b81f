// The game's memory as a player meets it, on its generated data and in real time: the resident
// size at the main menu a given time after the start, and in the first level (reached as a new
// player does: name entry, the opening vignettes, the map) while it is played: its tips closed,
// three items found by clicks on them, then played on for the given time with the item list, the
// timer and the hint pies running, no dialog over the level; with where the memory goes. These
// are measured inside the bench's own process (in MiB, and the played level's resident set in MB
// too); then the real program's resident set (the game's executable beside its data folder) is
// read from outside, in MB, at its main menu (in three runs, with where it lies by mapping: the
// anonymous memory, the pages read of the driver's compiler library, of the driver, of the
// program and of the other libraries, and the shared window picture), and in the first story level opened by its start
// hook, where it stands unplayed with its tips dialog open (the real program takes no player's
// clicks from the bench: that figure is a cross-check, the played one is the level's).
//
//   bench-game-memory [seconds at the menu, default 20] [seconds in the level, default 20] [data folder]
//
// Each configuration runs in a process of its own, side by side in one run of the bench:
//   - "kept": every picture keeps its pixels in main memory after its upload to GL, and the
//     allocator keeps its pages as glibc does by default (as the game did before; the vignettes
//     let go of their pictures in both);
//   - "dropped": the game as it is, its pictures in their GL textures only, large freed blocks
//     and the free pages after loads given back to the system.
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/BenchHome.h"
#include "../support/GameBench.h"
#include "../support/PlayedLevel.h"
#include "ScriptedPlayer.h"

#include "app/Application.h"
#include "platform/Platform.h"
#include "platform/audio/AudioMixer.h"
#include "render/ImageData.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "resources/SoundManager.h"
#include "scenegame/SceneGame.h"
#include "script/LuaState.h"

#include <csignal>
#include <fstream>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace VQ2Test;

namespace {

// The items found in the level before its time of play is counted.
constexpr int kItemsToFind = 3;

// One measuring point, in kB. Plain data: a child process hands it to the parent through a pipe.
struct Point {
    bool taken = false;
    double atSeconds = 0;
    long resident = 0, anonymous = 0, files = 0, shared = 0;
    long heapInUse = 0, heapFree = 0;
    long pixels = 0, textures = 0, sounds = 0, lua = 0;
    int itemsFound = 0, dialogsOpen = 0;
};

struct Run {
    Point menu, level;
    char failure[200] = {};
};

long statusKb(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long value = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Reads the process as it stands: nothing is collected or trimmed first.
Point measure(GameView& view, double atSeconds)
{
    Point point;
    point.taken = true;
    point.atSeconds = atSeconds;
    point.resident = statusKb("VmRSS");
    point.anonymous = statusKb("RssAnon");
    point.files = statusKb("RssFile");
    point.shared = statusKb("RssShmem");
    const struct mallinfo2 heap = mallinfo2();
    point.heapInUse = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    point.heapFree = static_cast<long>(heap.fordblks / 1024);
    point.pixels = static_cast<long>(VQ2::MemoryImageData::pixelBytes() / 1024);
    point.textures = static_cast<long>(VQ2::ImageDataOpenGL::deviceBytes() / 1024);
    VQ2::Application& application = view.application();
    if (VQ2::SoundManager* sounds = application.getSoundManager())
        if (VQ2::AudioMixer* mixer = sounds->getMixer())
            point.sounds = static_cast<long>(mixer->sampleBytes() / 1024);
    if (VQ2::LuaState* lua = application.getLuaState())
        point.lua = static_cast<long>(lua->getMemoryUsed() / 1024);
    return point;
}

class MemoryDriver : public GameDriver {
public:
    MemoryDriver(ScriptedPlayer& player) : m_Player(player) {}
    bool onFrame(GameView& view, int frame) override { return m_Player.onFrame(view, frame); }
    bool drawsFrame(int frame) const override { return m_Player.drawsFrame(frame); }

private:
    ScriptedPlayer& m_Player;
};

// Plays one configuration in this process and returns its figures.
Run playOnce(const std::string& dataDir, const std::string& home, double menuSeconds, double levelSeconds)
{
    Run run;
    ScriptedPlayer::Options options;
    options.pictureFolder = home + "/pictures";
    std::filesystem::create_directories(options.pictureFolder);
    options.softLockMs = 10 * 60 * 1000;
    options.limitMs = 10 * 60 * 1000;
    auto knowledge = std::make_shared<const GameKnowledge>(dataDir);
    const double start = VQ2Bench::nowMs();
    // When the level began to be played: its tips closed and kItemsToFind items found.
    double played = -1;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        const double at = (VQ2Bench::nowMs() - start) / 1000.0;
        if (!run.menu.taken) {
            VQ2::Scene* scene = view.currentScene();
            if (scene && view.currentSceneName() == "SCENE_SELECTION" && scene->getState() == VQ2::Scene::kActive &&
                at >= menuSeconds)
                run.menu = measure(view, at);
            return false;
        }
        // A level is the play scene at one location: leaving it starts the wait again.
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!scene || scene->getState() != VQ2::Scene::kActive || scene->getLocationNumber() <= 0) {
            played = -1;
            return false;
        }
        if (played < 0) {
            if (!view.openDialogs().empty() || VQ2Bench::itemsFoundInLevel(view) < kItemsToFind)
                return false;
            played = at;
        }
        if (at - played < levelSeconds)
            return false;
        run.level = measure(view, at);
        run.level.itemsFound = VQ2Bench::itemsFoundInLevel(view);
        run.level.dialogsOpen = static_cast<int>(view.openDialogs().size());
        return true;
    });
    // Nothing is done at the main menu until it has been measured.
    player.addTactic([&](GameView&, ScriptedPlayer&) { return !run.menu.taken; });
    addFrontEndTactics(player, "Bench");
    player.addTactic(VQ2Bench::findItemsUpTo(knowledge, kItemsToFind));
    MemoryDriver driver(player);
    VQ2::Platform::setCurrentDirectory(dataDir);
    VQ2::runApplication([&] {
        auto app = std::make_unique<VQ2Bench::BenchGameApp>(dataDir);
        app->setDriver(&driver);
        return std::unique_ptr<VQ2::Application>(std::move(app));
    });
    std::snprintf(run.failure, sizeof run.failure, "%s", player.failure().c_str());
    return run;
}

// Runs the configuration in a child process, so that each starts from a fresh process.
bool playInChild(bool keepPixels, const std::string& dataDir, double menuSeconds, double levelSeconds, Run& run)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(ends[0]);
        // A home of its own: the other run's player is no one this run knows.
        const std::string ownHome = VQ2Bench::makeBenchHome(keepPixels ? "memory-kept" : "memory-dropped");
        if (ownHome.empty())
            _exit(1);
        VQ2::ImageDataOpenGL::setKeepsPixelsAfterUpload(keepPixels);
        if (!keepPixels)
            VQ2::Platform::returnMemoryToSystem();
        const Run result = playOnce(dataDir, ownHome, menuSeconds, levelSeconds);
        std::error_code ignored;
        std::filesystem::remove_all(ownHome, ignored);
        const bool written = write(ends[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    size_t got = 0;
    ssize_t part = 0;
    auto* bytes = reinterpret_cast<char*>(&run);
    while (got < sizeof run && (part = read(ends[0], bytes + got, sizeof run - got)) > 0)
        got += static_cast<size_t>(part);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == sizeof run;
}

void printPoint(const char* name, const Point& kept, const Point& dropped)
{
    std::printf("%s\n", name);
    if (!kept.taken || !dropped.taken) {
        std::printf("  not reached (kept: %s, dropped: %s)\n", kept.taken ? "yes" : "no", dropped.taken ? "yes" : "no");
        return;
    }
    auto row = [](const char* what, long a, long b) {
        std::printf("  %-44s %9.1f %9.1f %+9.1f\n", what, a / 1024.0, b / 1024.0, (b - a) / 1024.0);
    };
    std::printf("  %-44s %9s %9s %9s\n", "MiB", "kept", "dropped", "change");
    row("resident", kept.resident, dropped.resident);
    row("  anonymous (heap, driver, stacks)", kept.anonymous, dropped.anonymous);
    row("  mapped files (program, libraries)", kept.files, dropped.files);
    row("  shared memory (window surfaces)", kept.shared, dropped.shared);
    row("heap in use (malloc)", kept.heapInUse, dropped.heapInUse);
    row("  pictures' pixels in main memory", kept.pixels, dropped.pixels);
    row("  GL textures (the driver's copies)", kept.textures, dropped.textures);
    row("  decoded sounds", kept.sounds, dropped.sounds);
    row("  Lua heap", kept.lua, dropped.lua);
    row("  the rest", kept.heapInUse - kept.pixels - kept.textures - kept.sounds - kept.lua,
        dropped.heapInUse - dropped.pixels - dropped.textures - dropped.sounds - dropped.lua);
    row("heap free, held by the allocator", kept.heapFree, dropped.heapFree);
    std::printf("  (measured %.1f s and %.1f s after the start", kept.atSeconds, dropped.atSeconds);
    if (kept.itemsFound || dropped.itemsFound)
        std::printf("; items found %d and %d, dialogs open %d and %d", kept.itemsFound, dropped.itemsFound,
                    kept.dialogsOpen, dropped.dialogsOpen);
    std::printf(")\n");
}

// Where the real program's resident set lies, in MB, summed from /proc/PID/smaps by mapping.
struct RealBreakdown {
    double anonymous = 0, graphicsLibraries = 0, driver = 0, program = 0, otherFiles = 0, shared = 0;
};

RealBreakdown readBreakdown(pid_t pid)
{
    RealBreakdown parts;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    // The mapping being read: where its file-backed pages count, and its resident size.
    double* files = nullptr;
    double resident = 0;
    while (std::getline(smaps, line)) {
        // A mapping's first line: "start-end perms offset dev inode [name]".
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
            line.find(':') > line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, name;
            fields >> range >> perms >> offset >> device >> inode;
            std::getline(fields >> std::ws, name);
            if (perms.size() > 3 && perms[3] == 's')
                files = &parts.shared;
            else if (name.empty() || name[0] == '[')
                files = nullptr;
            else if (name.find("libLLVM") != std::string::npos)
                files = &parts.graphicsLibraries;
            else if (name.find("_dri.so") != std::string::npos)
                files = &parts.driver;
            else if (name == FARWANDER_GAME)
                files = &parts.program;
            else
                files = &parts.otherFiles;
            continue;
        }
        const double mb = std::atof(line.c_str() + line.find(':') + 1) * 1024.0 / 1e6;
        if (line.rfind("Rss:", 0) == 0) {
            resident = mb;
        } else if (line.rfind("Anonymous:", 0) == 0) {
            // The pages a mapping holds privately (written data, the heap) are anonymous; the
            // rest of its resident pages are its file's, or shared.
            parts.anonymous += mb;
            if (files)
                *files += resident - mb;
        }
    }
    return parts;
}

// The real program's resident set in MB (10^6 bytes), read from /proc while it runs: the game's
// own executable beside its data folder, started as a player starts it (it stands at the main
// menu, the new player's name entry over it) or with the start hook opening the first story level,
// in a fresh home, measured that many seconds after the start; 0 when it could not be measured.
double realProgramMb(const char* start, double seconds, RealBreakdown* breakdown = nullptr)
{
    const std::string home = VQ2Bench::makeBenchHome("game-memory-real");
    if (home.empty())
        return 0;
    if (start)
        setenv("FARWANDER_START", start, 1);
    else
        unsetenv("FARWANDER_START");
    char* const args[] = {const_cast<char*>(FARWANDER_GAME), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, FARWANDER_GAME, nullptr, nullptr, args, environ) == 0;
    unsetenv("FARWANDER_START");
    double mb = 0;
    if (started) {
        usleep(static_cast<useconds_t>(seconds * 1e6));
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                mb = std::atof(line.c_str() + 6) * 1024.0 / 1e6;
        }
        if (breakdown)
            *breakdown = readBreakdown(pid);
        kill(pid, SIGTERM);
        for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
            usleep(100000);
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return mb;
}

} // namespace

int main(int argc, char** argv)
{
    const double menuSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    const double levelSeconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20.0;
    const std::string dataDir = argc > 3 ? argv[3] : FARWANDER_DATA_DIR;
    setenv("VQ2_RANDOM_SEED", "20261215", 1);
    unsetenv("FARWANDER_START");
    unsetenv("VQ2_FIXED_FRAME_MS");
    std::printf("memory of the game on %s: at the main menu %.0f s after the start, in the first level %.0f s "
                "after it came in\n",
                dataDir.c_str(), menuSeconds, levelSeconds);
    Run kept, dropped;
    const bool ran = playInChild(true, dataDir, menuSeconds, levelSeconds, kept) &&
                     playInChild(false, dataDir, menuSeconds, levelSeconds, dropped);
    if (!ran) {
        std::printf("a run did not report its figures\n");
        return 1;
    }
    for (const Run* run : {&kept, &dropped})
        if (run->failure[0])
            std::printf("%s run: %s\n", run == &kept ? "kept" : "dropped", run->failure);
    printPoint("at the main menu, this bench's own process", kept.menu, dropped.menu);
    printPoint("in the first level, played, this bench's own process", kept.level, dropped.level);
    if (dropped.level.taken)
        std::printf("the game as it is (dropped), resident set in the played level: %.1f MB (target: at most 190 MB)\n",
                    dropped.level.resident * 1024.0 / 1e6);
    // The main menu in several runs, one after another: a run's figure moves with what the loader
    // and the driver hold at that moment. The parts are those of the median run.
    constexpr int kMenuRuns = 3;
    std::vector<std::pair<double, RealBreakdown>> menuRuns;
    for (int run = 0; run < kMenuRuns; ++run) {
        RealBreakdown parts;
        const double mb = realProgramMb(nullptr, menuSeconds, &parts);
        menuRuns.emplace_back(mb, parts);
    }
    std::sort(menuRuns.begin(), menuRuns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double menuMb = menuRuns[kMenuRuns / 2].first;
    const RealBreakdown& menuParts = menuRuns[kMenuRuns / 2].second;
    const double levelMb = realProgramMb("level:Candy:story", levelSeconds);
    std::printf("the real program (%s), resident set read from /proc, MB of 10^6 bytes:\n", FARWANDER_GAME);
    std::printf("  at the main menu %.0f s after the start, median of %d runs: %6.1f MB (runs %.1f-%.1f; target: at "
                "most 135 MB)\n",
                menuSeconds, kMenuRuns, menuMb, menuRuns.front().first, menuRuns.back().first);
    // The file-backed parts count a mapping's pages less those it holds privately (counted as
    // anonymous): the relocated data of the libraries are anonymous.
    std::printf("    anonymous (heap, textures, buffers, stacks, libraries' written data): %6.1f MB\n"
                "    the graphics driver's compiler library (libLLVM), its pages read:  %6.1f MB\n"
                "    the graphics driver (swrast_dri), its pages read:                  %6.1f MB\n"
                "    the game's executable, its pages read:                             %6.1f MB\n"
                "    other libraries and files, their pages read:                       %6.1f MB\n"
                "    shared memory (the window's picture for the X server):             %6.1f MB\n",
                menuParts.anonymous, menuParts.graphicsLibraries, menuParts.driver, menuParts.program,
                menuParts.otherFiles, menuParts.shared);
    std::printf("  in the first story level, opened by the start hook, %.0f s in, unplayed, its tips dialog open: "
                "%6.1f MB\n",
                levelSeconds, levelMb);
    return kept.menu.taken && dropped.menu.taken && kept.level.taken && dropped.level.taken ? 0 : 1;
}
