// Whole-game runs by the scripted player on the game's own data folder.
#include "PlaythroughSupport.h"

#include "app/Application.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

using namespace VQ2;
using namespace VQ2Test;
namespace fs = std::filesystem;

namespace {

class PlaythroughTest : public PlaythroughFixture {};

} // namespace

TEST_F(PlaythroughTest, FirstStartThroughTheMenuAndTheVignettesToTheMap)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const ScriptedPlayer::Options options = runOptions("story", kPlaythroughFrameMs, 10 * 60 * 1000);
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
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const ScriptedPlayer::Options options = runOptions("first-level", kPlaythroughFrameMs, 10 * 60 * 1000);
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
    // The sleeper's first level turns into the place's own look when its list is done: by the
    // time the tutorial says so, that look has been loaded in the background, so that the click
    // that reveals it reads no picture.
    bool revealReady = false;
    player.addFault([&](GameView& view, ScriptedPlayer&) {
        const std::vector<std::string> dialogs = view.openDialogs();
        if (revealReady || first.size() <= 3 || first.compare(first.size() - 3, 3, "ALT") != 0 ||
            std::find(dialogs.begin(), dialogs.end(), "DIALOG_TUTORIAL_FIRSTSCENE_END") == dialogs.end())
            return std::string();
        const std::string section = "scenegame_" + first.substr(0, first.size() - 3);
        const std::shared_ptr<ResourceSection> own = view.application().getResourceManager()->findSection(section);
        revealReady = true;
        return own && own->isLoaded() ? std::string() : section + " is not loaded when the level's list is done";
    });
    addFrontEndTactics(player);
    player.addTactic(findListedItems(knowledge));
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(revealReady) << "the level's list was never done";
}

TEST_F(PlaythroughTest, AVignetteThatNeverLetsThePlayerOnIsReportedAsASoftLock)
{
    // The vignette script never lets the player go on.
    BrokenDataCopy broken("script/FarwanderVignettes.lua", [](std::string script) {
        for (size_t at; (at = script.find("\"allowUserInput\"")) != std::string::npos;)
            script.replace(at, 16, "\"neverSentByThisCopy\"");
        return script;
    });
    const ScriptedPlayer::Options options = runOptions("broken-vignette", kPlaythroughFrameMs, 10 * 60 * 1000);
    ScriptedPlayer player(options, onTheMap);
    addFrontEndTactics(player);
    play(player, broken.root());

    EXPECT_FALSE(player.reachedGoal());
    EXPECT_NE(player.failure().find("soft-lock"), std::string::npos) << player.failure();
    EXPECT_NE(player.failure().find("SCENE_VIGNETTE"), std::string::npos) << player.failure();
    EXPECT_TRUE(fs::exists(options.pictureFolder + "/failure.png"));
    EXPECT_TRUE(fs::exists(options.pictureFolder + "/failure-tree.txt"));
}

TEST_F(PlaythroughTest, AHomeThatTakesNoSaveIsToldOnceInAMessageBoxAsAreSettingsThatCannotBeSaved)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    // The user-data folder would lie below a file: no save of the run can be written; nor can the
    // settings.
    const std::string blocked = folders.path() + "/not-a-folder";
    std::ofstream(blocked) << "a file";
    environment.set("XDG_DATA_HOME", blocked + "/share");
    environment.set("XDG_CONFIG_HOME", blocked + "/config");
    const ScriptedPlayer::Options options = runOptions("unsaved", kPlaythroughFrameMs, 10 * 60 * 1000);
    // What the box says, read while it is open.
    std::set<std::string> said;
    ScriptedPlayer player(options, onTheMap);
    player.addFault([&](GameView& view, ScriptedPlayer&) {
        for (const char* key : {"CTEXT_SAVE_FAILED", "CTEXT_SETTINGS_NOT_SAVED"})
            if (GameNode* box = view.find(key))
                for (const NodeView& node : view.describeTree(box))
                    if (node.visible && !node.text.empty())
                        said.insert(node.text);
        return std::string();
    });
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal()) << "the game plays on";
    EXPECT_TRUE(met(player, "SCENE_SELECTION+CTEXT_SAVE_FAILED"));
    EXPECT_EQ(player.log().lines("Dialog shown: CTEXT_SAVE_FAILED").size(), 1u) << "told once, saved never";
    EXPECT_TRUE(said.count("Progress not saved"));
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& text) {
        return text.find("could not be saved") != std::string::npos;
    })) << "the message is the text, not its key";
    // The settings too: told once, in a box of their own.
    EXPECT_TRUE(met(player, "SCENE_SELECTION+DIALOG_NEWPLAYER+CTEXT_SETTINGS_NOT_SAVED")) << "over the name entry";
    EXPECT_EQ(player.log().lines("Dialog shown: CTEXT_SETTINGS_NOT_SAVED").size(), 1u);
    EXPECT_TRUE(said.count("Settings not saved"));
}

TEST_F(PlaythroughTest, AScenesFileCutInHalfIsSaidAndTheGameEnds)
{
    BrokenDataCopy broken("properties/scenes.xml", [](std::string text) { return text.substr(0, text.size() / 2); });
    ScriptedPlayer player(runOptions("broken-scenes", kPlaythroughFrameMs, 10 * 60 * 1000), onTheMap);
    addFrontEndTactics(player);
    ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(broken.root()));
    testing::internal::CaptureStderr();
    const int status = runGame(player);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, VQ2::Application::kFatalExitCode) << "a fatal error is no success";

    // The file's fault with its line and column, once, and no word of the scene the game then
    // could not show; the game ends by itself at once, where it stood as a black window before.
    auto count = [&said](const std::string& text) {
        size_t found = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("Broken data file: The data file properties/scenes.xml could not be read; the game cannot run "
                    "without it."),
              1u)
        << said;
    EXPECT_EQ(count("properties/scenes.xml("), 1u) << said;
    EXPECT_EQ(count(" : column "), 1u) << said;
    EXPECT_EQ(count("Missing scene"), 0u) << said;
    EXPECT_FALSE(player.reachedGoal());
    EXPECT_EQ(player.failure(), "");
    EXPECT_EQ(player.nowMs(), 0) << "no frame was played";
}
