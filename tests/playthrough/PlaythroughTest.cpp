// Whole-game runs by the scripted player on the game's own data folder.
#include "ScriptedPlayer.h"

#include "scenegame/SceneGame.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace VQ2;
using namespace VQ2Test;
namespace fs = std::filesystem;

namespace {

constexpr int kFrameMs = 16;

class PlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kFrameMs));
        environment.set("VQ2_RANDOM_SEED", "20261214");
    }

    // The folder a run's pictures go to, emptied first.
    static std::string pictureFolder(const std::string& run)
    {
        const fs::path folder = fs::path(VQ2_BUILD_DIR) / "playthrough" / run;
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder.string();
    }

    // Plays in the data folder until the goal or a failure; the player's verdict.
    static void play(ScriptedPlayer& player, const std::string& dataFolder)
    {
        ASSERT_TRUE(Platform::setCurrentDirectory(dataFolder));
        FunctionDriver driver([&](GameView& view, int frame) { return player.onFrame(view, frame); },
                              std::numeric_limits<int>::max());
        runGame(driver);
    }

    // The front end as a player goes through it on a first start: a name, the main menu's play
    // button, and every vignette to its end.
    static void addFrontEndTactics(ScriptedPlayer& player)
    {
        player.addTactic(enterName("Tester"));
        player.addTactic(confirmDialogs());
        player.addTactic([](GameView& view, ScriptedPlayer&) {
            if (!view.openDialogs().empty())
                return false;
            const std::string scene = view.currentSceneName();
            if (scene == "SCENE_SELECTION")
                return ScriptedPlayer::clickFirst(view, {"BUTTON_PLAY"});
            if (scene == "SCENE_VIGNETTE")
                return ScriptedPlayer::clickFirst(view, {"VIG_CONTINUE_BUTTON"});
            if (scene == "SCENE_MAP")
                return ScriptedPlayer::clickFirst(view, {"BUTTON_CONTINUE", "BUTTON_PLAY"});
            return false;
        });
    }

    static bool onTheMap(GameView& view, ScriptedPlayer&)
    {
        return view.currentSceneName() == "SCENE_MAP" && view.openDialogs().empty();
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
};

// A copy of the game's data folder whose vignette script never lets the player go on.
class BrokenDataCopy {
public:
    BrokenDataCopy()
    {
        char pattern[] = "/tmp/vq2-broken-data-XXXXXX";
        m_Root = mkdtemp(pattern);
        const fs::path source(VQ2_GAME_DATA_FOLDER);
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "script")
                fs::create_symlink(fs::canonical(entry.path()), m_Root / entry.path().filename());
        fs::create_directory(m_Root / "script");
        for (const fs::directory_entry& entry : fs::directory_iterator(source / "script")) {
            const fs::path target = m_Root / "script" / entry.path().filename();
            if (entry.path().filename() != "FarwanderVignettes.lua") {
                fs::create_symlink(fs::canonical(entry.path()), target);
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string script = text.str();
            for (size_t at; (at = script.find("\"allowUserInput\"")) != std::string::npos;)
                script.replace(at, 16, "\"neverSentByThisCopy\"");
            std::ofstream(target) << script;
        }
    }
    ~BrokenDataCopy() { fs::remove_all(m_Root); }
    std::string root() const { return m_Root.string(); }

private:
    fs::path m_Root;
};

} // namespace

TEST_F(PlaythroughTest, FirstStartThroughTheMenuAndTheVignettesToTheMap)
{
    ScriptedPlayer::Options options;
    options.pictureFolder = pictureFolder("story");
    options.frameMs = kFrameMs;
    options.limitMs = 10 * 60 * 1000;
    ScriptedPlayer player(options, onTheMap);
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    const std::vector<std::string>& seen = player.pictured();
    auto met = [&](const std::string& place) { return std::find(seen.begin(), seen.end(), place) != seen.end(); };
    EXPECT_TRUE(met("SCENE_SELECTION+DIALOG_NEWPLAYER"));
    EXPECT_TRUE(met("SCENE_SELECTION"));
    EXPECT_TRUE(met("SCENE_VIGNETTE"));
}

TEST_F(PlaythroughTest, TheFirstLevelIsPlayedAndAWormholeLeadsToTheNextPlace)
{
    ScriptedPlayer::Options options;
    options.pictureFolder = pictureFolder("first-level");
    options.frameMs = kFrameMs;
    options.limitMs = 10 * 60 * 1000;
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    ASSERT_GT(knowledge->itemCount(), 0u);
    // The place is the play scene's location root: the scene's first sprite named after a place.
    auto place = [](GameView& view) {
        for (const NodeView& node : ScriptedPlayer::visibleNodes(view))
            if (node.kind == "Sprite" && SceneGame::locationNumberOf(node.name.substr(0, node.name.find("ALT"))) > 0)
                return node.name;
        return std::string();
    };
    std::string first;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        if (view.currentSceneName() != "SCENE_GAME")
            return false;
        const std::string now = place(view);
        if (first.empty())
            first = now;
        return !now.empty() && now.substr(0, now.find("ALT")) != first.substr(0, first.find("ALT"));
    });
    addFrontEndTactics(player);
    player.addTactic(findListedItems(knowledge));
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_FALSE(first.empty());
}

TEST_F(PlaythroughTest, AVignetteThatNeverLetsThePlayerOnIsReportedAsASoftLock)
{
    BrokenDataCopy broken;
    ScriptedPlayer::Options options;
    options.pictureFolder = pictureFolder("broken-vignette");
    options.frameMs = kFrameMs;
    options.limitMs = 10 * 60 * 1000;
    ScriptedPlayer player(options, onTheMap);
    addFrontEndTactics(player);
    play(player, broken.root());

    EXPECT_FALSE(player.reachedGoal());
    EXPECT_NE(player.failure().find("soft-lock"), std::string::npos) << player.failure();
    EXPECT_NE(player.failure().find("SCENE_VIGNETTE"), std::string::npos) << player.failure();
    EXPECT_TRUE(fs::exists(options.pictureFolder + "/failure.png"));
    EXPECT_TRUE(fs::exists(options.pictureFolder + "/failure-tree.txt"));
}
