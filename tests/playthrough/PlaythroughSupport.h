#pragma once
// The set-up every whole-game run shares: the fixed frame step and seed, a fresh user-data folder,
// a folder for the run's pictures, and the tactics of the front end (name entry, main menu,
// vignettes, map). A run's test derives its fixture from PlaythroughFixture.

#include "PrivateDisplay.h"
#include "ScriptedPlayer.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace VQ2Test {

// The sanitizer pass plays only the runs that find faults no other run finds: each run costs
// minutes there. The files all of whose tests it skips are not compiled there (their list is in
// tests/CMakeLists.txt).
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kPlaythroughUnderSanitizers = true;
#else
inline constexpr bool kPlaythroughUnderSanitizers = false;
#endif

inline constexpr int kPlaythroughFrameMs = 16;
// The runs draw one frame in this many into the window: the player reads the scene tree, and the
// software renderer would otherwise take four fifths of a run's time.
inline constexpr int kPlaythroughDrawEvery = 10;

// The X server of this test program's runs. Every whole-game run plays on a server the program
// starts for itself, so that the runs go side by side with each other and with the other window
// tests: without a window manager every new window takes its server's input focus, and a game that
// loses the focus pauses. CTest runs each suite as a process of its own, so a suite's runs share
// one server, which ends with the process.
inline const PrivateDisplay& playthroughDisplay()
{
    static const PrivateDisplay display;
    return display;
}

class PlaythroughFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        const PrivateDisplay& display = playthroughDisplay();
        ASSERT_FALSE(display.name().empty()) << "The run's own X server did not start. " << display.error();
        environment.set("DISPLAY", display.name());
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kPlaythroughFrameMs));
        environment.set("VQ2_RANDOM_SEED", "20261214");
        // The software renderer draws on the game's own thread: its helper threads only wait for
        // each other on the two cores of a test machine, and runs side by side spend their time.
        environment.set("LP_NUM_THREADS", "0");
    }

    // The folder a run's pictures go to, emptied first.
    static std::string pictureFolder(const std::string& run)
    {
        const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "playthrough" / run;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder.string();
    }

    // A run's options: its picture folder (emptied), the frame step and the game-time limit.
    static ScriptedPlayer::Options runOptions(const std::string& run, int frameMs, int limitMs)
    {
        ScriptedPlayer::Options options;
        options.pictureFolder = pictureFolder(run);
        options.frameMs = frameMs;
        options.limitMs = limitMs;
        options.drawEvery = kPlaythroughDrawEvery;
        return options;
    }

    // Plays in the data folder until the goal or a failure; the player's verdict.
    static void play(ScriptedPlayer& player, const std::string& dataFolder)
    {
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(dataFolder));
        runGame(player);
    }

    // The front end as a player goes through it on a first start: a name, the main menu's play
    // button, and every vignette to its end.
    static void addFrontEndTactics(ScriptedPlayer& player) { VQ2Test::addFrontEndTactics(player, "Tester"); }

    static bool onTheMap(GameView& view, ScriptedPlayer&)
    {
        return view.currentSceneName() == "SCENE_MAP" && view.openDialogs().empty();
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
};

// A copy of the game's data folder in which one file (a path below the folder) is replaced by
// an edited copy; everything else links to the original.
class BrokenDataCopy {
public:
    BrokenDataCopy(const std::string& file, const std::function<std::string(std::string)>& edit)
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/vq2-broken-data-XXXXXX";
        m_Root = mkdtemp(pattern);
        fs::path source(VQ2_GAME_DATA_FOLDER);
        fs::path target = m_Root;
        for (const fs::path& part : fs::path(file)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(source))
                if (entry.path().filename() != part)
                    fs::create_symlink(fs::canonical(entry.path()), target / entry.path().filename());
            source /= part;
            target /= part;
            if (fs::is_directory(source))
                fs::create_directory(target);
        }
        std::ifstream in(source);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(target) << edit(text.str());
    }
    ~BrokenDataCopy() { std::filesystem::remove_all(m_Root); }
    std::string root() const { return m_Root.string(); }

private:
    std::filesystem::path m_Root;
};

} // namespace VQ2Test
