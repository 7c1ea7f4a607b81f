// The game on what it keeps for the player: a player list damaged by one flipped bit is kept
// whole beside the new one and the player is told once, on the main menu; and the online score
// list of the game, as it ships, is filled by the stand-in service started as a player starts it.
#include "SeededRunSupport.h"

#include "core/Decipher.h"
#include "highscores/TestServer.h"
#include "resources/PngWriter.h"
#include "scenes/SceneFlashbackHighScores.h"

#include "gui/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace SavedDataTest {

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SavedDataTest : public SeededRunFixture {
protected:
    // Writes a store of the players (NAME=POINT each) into the fresh user folder; its path.
    static std::string seedPlayers(const std::string& players)
    {
        const char* home = std::getenv("XDG_DATA_HOME");
        EXPECT_NE(home, nullptr);
        const std::string command =
            std::string(VQ2_PLAYER_STORES) + " --data '" + VQ2_GAME_DATA_FOLDER + "' --home '" + home + "' " + players;
        std::string path;
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, out))
                path += line;
            EXPECT_EQ(::pclose(out), 0) << command;
        }
        while (!path.empty() && path.back() == '\n')
            path.pop_back();
        return path;
    }
};

TEST_F(SavedDataTest, AFlippedBitInThePlayerListKeepsTheListWholeBesideItAndIsToldOnce)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::string list = seedPlayers("Ann=completed:2 Bea=flashback Cy=new");
    ASSERT_EQ(list.substr(list.size() - 2), ".!") << "the tool names the file as it lies on disk";
    // One bit of the list's id: the container of every player, not one entry.
    std::string text = readWhole(list);
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    const size_t at = text.find("\"playernames\"");
    ASSERT_NE(at, std::string::npos);
    text[at + 5] = static_cast<char>(text[at + 5] ^ 0x02);
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    std::ofstream(list, std::ios::binary | std::ios::trunc) << text;

    std::vector<std::string> said;
    ScriptedPlayer player(seededOptions("damaged-player-list"), onTheMap);
    player.addFault([&](GameView& view, ScriptedPlayer&) {
        if (GameNode* box = view.find("CTEXT_SAVE_SET_ASIDE"))
            for (const NodeView& node : view.describeTree(box))
                if (node.visible && !node.text.empty() && std::find(said.begin(), said.end(), node.text) == said.end())
                    said.push_back(node.text);
        return std::string();
    });
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_TRUE(met(player, "SCENE_SELECTION+DIALOG_NEWPLAYER+CTEXT_SAVE_SET_ASIDE")) << "before the name entry";
    EXPECT_EQ(player.log().lines("Dialog shown: CTEXT_SAVE_SET_ASIDE").size(), 1u);
    EXPECT_NE(std::find(said.begin(), said.end(), "Damaged save file"), said.end());
    // The damaged list, byte for byte, beside the new one.
    EXPECT_TRUE(readWhole(list + ".old-damaged") == text) << "the copy is the damaged list, byte for byte";
    EXPECT_FALSE(readWhole(list) == text);
}

TEST_F(SavedDataTest, TheShippedGamesOnlineListIsFilledByTheStandInServiceAsAPlayerStartsIt)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    // As the README says to start it: no options but the entries it begins with.
    const std::unique_ptr<TestServer> server = TestServer::gameService(30, 60000);
    ASSERT_TRUE(server->running()) << "port 8765 stayed taken";
    seedPlayer("flashback");
    const std::string pictures = pictureFolder("online-list");
    std::vector<std::string> rows;
    ScriptedPlayer player(seededOptions("online-list"), [&](GameView& view, ScriptedPlayer&) {
        auto* scores = dynamic_cast<SceneFlashbackHighScores*>(view.currentScene());
        if (!scores || !scores->isShowingGlobal() || scores->isWaitingOnline() || !view.openDialogs().empty())
            return false;
        for (int r = 0; r < 12; ++r) {
            const Label* place = scores->rowLabel(0, r);
            const Label* name = scores->rowLabel(1, r);
            rows.push_back((place ? place->getText().bytes() : "") + " " + (name ? name->getText().bytes() : ""));
        }
        DrawnFrame frame = drawFrame(view);
        if (!frame.pixels.empty())
            writePngFile(pictures + "/online-list.png", frame.width, frame.height, frame.pixels.data(),
                         frame.width * 4);
        return true;
    });
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(confirmDialogs());
    player.addTactic(clickIn("SCENE_SELECTION", {"BUTTON_HIGHSCORES"}));
    player.addTactic(clickIn("SCENE_FLASHBACKHIGHSCORES", {"BUTTON_GLOBAL"}));
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    ASSERT_TRUE(player.reachedGoal());
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "1. Seed 0");
    EXPECT_EQ(rows[11], "12. Seed 11");
}

} // namespace SavedDataTest
