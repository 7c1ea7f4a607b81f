// A played run by the tests' scripted player on the game's generated data, under the fixed frame
// step the whole-game tests use. Prints, for each part of the run:
//   - game time against wall time, and frames per second of wall time (the fixed step makes
//     every frame the same game time, so the ratio is how much faster or slower than real time a
//     run goes), with how many of the frames were drawn;
//   - the memory curve: after each level (a location of the play scene, once it has stood 1.5 s)
//     the resident size, the Lua heap after a full collection, and the nodes, modifiers and
//     image data alive, with the loaded resource sections.
// The parts: a first dream (a new player from the main menu through the vignettes and the map
// into the first level, played until a wormhole leads on), a flashback run of several locations
// from the score screen as a player who has seen every place, and the whole story as the story
// test plays it (a new player to the credits and back to the main menu, at the story test's step
// of 100 ms, one frame in ten drawn).
//
//   bench-playthrough [seconds of wall time of the flashback run, default 180] [data folder]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/BenchHome.h"
#include "ScriptedPlayer.h"

#include "app/Application.h"
#include "app/FarwanderApp.h"
#include "platform/Platform.h"
#include "scenegame/SceneGame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace VQ2Test;

namespace {

constexpr int kFrameMs = 16;
// The first dream goes on until its wormhole, however long that takes, up to this.
constexpr double kFirstDreamSeconds = 900;

double benchWallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class BenchApp : public FarwanderApp {
public:
    explicit BenchApp(std::string dataDir) : m_Folder(std::move(dataDir)) {}

protected:
    std::string executableDir() const override { return m_Folder; }

private:
    std::string m_Folder;
};

class RunDriver : public GameDriver {
public:
    RunDriver(ScriptedPlayer& player, LevelMemoryLog& log) : m_Player(player), m_Log(log) {}
    bool onFrame(GameView& view, int frame) override
    {
        frames = frame;
        drawnFrames += m_Drawn ? 1 : 0;
        const bool going = m_Player.onFrame(view, frame);
        m_Log.onFrame(view, m_Player.nowMs());
        return going;
    }
    bool drawsFrame(int frame) const override
    {
        m_Drawn = m_Player.drawsFrame(frame);
        return m_Drawn;
    }
    int frames = 0;
    int drawnFrames = 0;

private:
    ScriptedPlayer& m_Player;
    LevelMemoryLog& m_Log;
    mutable bool m_Drawn = true; // whether the present frame was drawn (the first always is)
};

struct Part {
    const char* name;
    const char* start;  // FARWANDER_START, empty for the usual start
    const char* point;  // the player-store point of the player, empty for a first start
    bool wholeStory;    // played to the story's end, at the story test's step
};

// The story test's frame step and drawing.
constexpr int kStoryFrameMs = 100;
constexpr int kStoryDrawEvery = 10;
constexpr double kStorySeconds = 1800;

void runPart(const Part& part, const std::string& dataDir, const std::string& home, double seconds)
{
    if (*part.start)
        setenv("FARWANDER_START", part.start, 1);
    else
        unsetenv("FARWANDER_START");
    const std::string pictures = home + "/" + part.name;
    std::filesystem::create_directories(pictures);
    const int frameMs = part.wholeStory ? kStoryFrameMs : kFrameMs;
    setenv("VQ2_FIXED_FRAME_MS", std::to_string(frameMs).c_str(), 1);
    ScriptedPlayer::Options options;
    options.pictureFolder = pictures;
    options.frameMs = frameMs;
    options.limitMs = 60 * 60 * 1000;
    if (part.wholeStory) {
        options.actionGapMs = 100;
        options.pictureDelayMs = 600;
        options.drawEvery = kStoryDrawEvery;
    }
    auto knowledge = std::make_shared<const GameKnowledge>(dataDir);
    const double begin = benchWallMs();
    bool stored = !*part.point;
    bool timeUp = false;
    std::string first;
    // A first dream ends once a wormhole has led from the first level to the next place; any part
    // ends when its wall time is spent.
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        if (part.wholeStory) {
            timeUp = benchWallMs() - begin >= kStorySeconds * 1000.0;
            return storyEnded(view, self) || timeUp;
        }
        if (!stored) {
            std::string error;
            stored = true;
            if (!becomeStoredPlayer(view, "Bench", part.point, error))
                std::printf("  no player at %s: %s\n", part.point, error.c_str());
        }
        if (!*part.point) {
            auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
            if (scene && scene->getLocationNumber() > 0) {
                const std::string now = SceneGame::locationName(scene->getLocationNumber());
                if (first.empty())
                    first = now;
                if (now != first)
                    return true;
            }
        }
        timeUp = benchWallMs() - begin >= (*part.point ? seconds : kFirstDreamSeconds) * 1000.0;
        return timeUp;
    });
    if (part.wholeStory) {
        addStoryTactics(player, knowledge, "Bench");
    } else {
        addFrontEndTactics(player, "Bench");
        player.addTactic(playAgainFromFlashbackScores());
        player.addTactic(findListedItems(knowledge));
    }
    LevelMemoryLog log;
    RunDriver driver(player, log);
    VQ2::Platform::setCurrentDirectory(dataDir);
    VQ2::runApplication([&] {
        auto app = std::make_unique<BenchApp>(dataDir);
        app->setDriver(&driver);
        return std::unique_ptr<VQ2::Application>(std::move(app));
    });
    const double wall = (benchWallMs() - begin) / 1000.0;
    const double game = player.nowMs() / 1000.0;
    std::printf("%s: %s\n", part.name,
                player.failure().empty() ? (timeUp ? "stopped when its wall time was spent" : "played to its end")
                                         : player.failure().c_str());
    std::printf("  game time %.1f s in wall time %.1f s: %.2f s of game a second (real time is 1.00)\n", game, wall,
                wall > 0 ? game / wall : 0.0);
    std::printf("  frames %d at a fixed step of %d ms: %.1f frames a second of wall time (the step asks for %.1f); "
                "%d of them drawn\n",
                driver.frames, frameMs, wall > 0 ? driver.frames / wall : 0.0, 1000.0 / frameMs, driver.drawnFrames);
    std::printf("  memory after each level:\n");
    std::printf("  %5s  %-16s %9s %9s  %11s %9s %6s %9s %9s %8s\n", "level", "mode:location", "game s", "wall s",
                "resident MB", "Lua KB", "nodes", "modifiers", "textures", "sections");
    for (const LevelMemoryLog::Entry& e : log.entries())
        std::printf("  %5d  %-16s %9.1f %9.1f  %11.1f %9ld %6ld %9ld %9ld %8zu\n", e.levelNumber, e.level.c_str(),
                    e.gameMs / 1000.0, e.wallMs / 1000.0, e.figures.residentKb / 1024.0, e.figures.luaKb,
                    e.figures.nodes, e.figures.modifiers, e.figures.textures, e.figures.sections.size());
    // The soak test's measure: after three levels of warm-up, the resident size stays within
    // 10 MB of where it stood at the third.
    if (log.entries().size() >= 4) {
        const MemoryFigures& warm = log.entries()[2].figures;
        long highest = warm.residentKb;
        for (size_t i = 3; i < log.entries().size(); ++i)
            highest = std::max(highest, log.entries()[i].figures.residentKb);
        std::printf("  resident size after the third level: at most %+.1f MB over it (target: within 10 MB)\n",
                    (highest - warm.residentKb) / 1024.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(10.0, std::atof(argv[1])) : 180.0;
    const std::string dataDir = argc > 2 ? argv[2] : FARWANDER_DATA_DIR;
    setenv("VQ2_RANDOM_SEED", "20261214", 1);
    std::printf("played runs on %s: a first dream to its first wormhole, a flashback run for %.0f s of wall time, "
                "the whole story\n",
                dataDir.c_str(), seconds);
    const Part parts[] = {
        {"first-dream", "", "", false},
        {"flashback-run", "scene:SCENE_FLASHBACKHIGHSCORES", "end", false},
        {"whole-story", "", "", true},
    };
    // Each part starts with its own settings and players, as a fresh install would.
    for (const Part& part : parts) {
        const std::string home = VQ2Bench::makeBenchHome("playthrough");
        if (home.empty())
            return 1;
        runPart(part, dataDir, home, seconds);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return 0;
}
