/*
 * Checks that score tables and the installation number survive a save and a load through the
 * enciphered file in the user's directory, and what becomes of a stored file that cannot be taken
 * over as it is. Most tests write such a file with the fixture's helpers, let a manager load it,
 * and compare the tables in memory with the deciphered text now in place and with the copies kept
 * beside it under a suffix. The last test goes through the application's commands and its shutdown
 * instead, so there the order of the commands matters.
 */
#include "highscores/HighScoreFixtures.h"

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "highscores/HighScoreManager.h"
#include "highscores/OnlineHighscoreSubmit.h"
#include "highscores/PlayerManager.h"
#include "highscores/StoreNotice.h"
#include "highscores/SubmitCheck.h"
#include "resources/BasicProperties.h"

#include <sys/stat.h>

using namespace VQ2;

namespace VQ2Test {
namespace {

class HighScoreManagerTest : public HighScoreFixture {
protected:
    std::string scoresFile() const { return userPath("players/scores.xml.!"); }
    static bool exists(const std::string& path)
    {
        // lstat does not follow links, so a symbolic link that points nowhere still counts as
        // existing. Any failure of the call, not only an absent file, reads as "does not exist".
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }
};

TEST_F(HighScoreManagerTest, TablesAndTheInstallationNumberComeBackInANewManager)
{
    // Kept outside the block because the first manager ends with it: the number is compared with
    // that of a second manager that never lives beside the first.
    int32_t uid = 0;
    {
        HighScoreManager scores("game", "2.0");
        uid = scores.getUid();
        auto main = std::make_shared<HighScoreTable>();
        main->maxEntries = 10;
        main->uid = 1234;
        main->addEntry(std::make_shared<HighScoreEntry>(uid, "Ann", 300));
        auto prefilled = std::make_shared<HighScoreEntry>(uid, "Default Dan", 100);
        prefilled->setPrefilled(true);
        main->addEntry(prefilled);
        main->addEntry(std::make_shared<HighScoreEntry>(uid, "Zoë", 200));
        // Zoë's 200 goes between 300 and 100, so the entry added last stands at index 1, and that
        // index is what the file records as lastscore.
        EXPECT_EQ(main->lastScore, 1);
        scores.getTables()["0"] = main;
        // A table with nothing set shows the defaults as they are written: -1 for the limit and
        // the last score, 0 for the uid.
        scores.getTables()["empty"] = std::make_shared<HighScoreTable>();
        scores.save();
    }
    const std::string text = decipheredText(scoresFile());
    EXPECT_NE(text.find("<HighScoreTables id=\"highscoretables\" version=\"2.0\" uid=\"" + std::to_string(uid) + "\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<ScoreTable id=\"0\" maxentries=\"10\" lastscore=\"1\" uid=\"1234\">"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<HighScoreEntry scorevalue=\"100\" playername=\"Default Dan\" isprefilledscore=\"true\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<ScoreTable id=\"empty\" maxentries=\"-1\" lastscore=\"-1\" uid=\"0\" />"), std::string::npos)
        << "no entries, no vector: " << text;

    HighScoreManager reloaded("game", "2.0");
    reloaded.load();
    EXPECT_EQ(reloaded.getUid(), uid);
    ASSERT_EQ(reloaded.getTables().size(), 2u);
    const HighScoreTablePtr main = reloaded.getTable("0");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->maxEntries, 10);
    EXPECT_EQ(main->uid, 1234);
    EXPECT_EQ(main->lastScore, -1) << "forgotten on loading";
    ASSERT_EQ(main->entries.size(), 3);
    // The order is by score and not by time of adding: Default Dan was added second and comes back
    // last, which is why only index 2 is prefilled.
    const char* names[] = {"Ann", "Zoë", "Default Dan"};
    const int values[] = {300, 200, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(main->entries[i]->getName().bytes(), names[i]);
        EXPECT_EQ(main->entries[i]->getScore(), values[i]);
        EXPECT_EQ(main->entries[i]->isPrefilled(), i == 2);
    }
    EXPECT_TRUE(reloaded.getTable("empty")->entries.empty());
}

TEST_F(HighScoreManagerTest, WithoutAFileNothingIsWrittenUntilTheFirstSave)
{
    HighScoreManager scores("game", "2.0");
    scores.load();
    EXPECT_TRUE(scores.getTables().empty());
    EXPECT_FALSE(exists(scoresFile()));
    scores.save();
    EXPECT_TRUE(exists(scoresFile()));
}

TEST_F(HighScoreManagerTest, AFileOfAnotherVersionIsKeptAsideAndReplacedAtOnce)
{
    // The markup is well formed and holds a complete entry, so the version alone, 1.0 against the
    // manager's 2.0, keeps it from being taken over.
    const std::string old = "<root><HighScoreTables id=\"highscoretables\" version=\"1.0\" uid=\"77\">"
                            "<Vector id=\"scoretables\"><ScoreTable id=\"0\"><Vector id=\"entries\">"
                            "<HighScoreEntry scorevalue=\"5\" playername=\"Old\"/></Vector></ScoreTable>"
                            "</Vector></HighScoreTables></root>";
    writeEnciphered(scoresFile(), old);
    HighScoreManager scores("game", "2.0");
    // Read before the load, so that the comparison below shows the manager keeping its own number
    // instead of taking 77 from the file.
    const int32_t uid = scores.getUid();
    scores.load();
    EXPECT_TRUE(scores.getTables().empty());
    EXPECT_EQ(scores.getUid(), uid) << "the number of another version is not taken";
    EXPECT_EQ(decipheredText(scoresFile() + ".old-1.0"), old);
    // No save is called in this test: the new file was written by the load itself, already with
    // the manager's version and number.
    const std::string text = decipheredText(scoresFile());
    EXPECT_NE(text.find("version=\"2.0\" uid=\"" + std::to_string(uid) + "\""), std::string::npos) << text;

    // An unreadable file is kept aside too, and nothing is written in its place.
    writeEnciphered(scoresFile(), "<root><HighScoreTables");
    HighScoreManager("game", "2.0").load();
    EXPECT_FALSE(exists(scoresFile()));
    EXPECT_EQ(decipheredText(scoresFile() + ".old-unreadable"), "<root><HighScoreTables");
}

TEST_F(HighScoreManagerTest, UnreadableEntriesAreLeftOutAndTheFileIsKeptAsItWasBeforeItIsReplaced)
{
    // Two of the seven children of the inner vector are complete: "Kept" in the local form and
    // "Online" in the form with a uid. The others lack a name or a score, or are elements that are
    // no entry at all. The Integer beside the table is no table either.
    const std::string stored = "<root><HighScoreTables id=\"highscoretables\" version=\"2.0\" uid=\"77\">"
                               "<Vector id=\"scoretables\"><ScoreTable id=\"0\" lastscore=\"4\"><Vector id=\"entries\">"
                               "<HighScoreEntry scorevalue=\"5\" playername=\"Kept\"/>"
                               "<HighScoreEntry scorevalue=\"4\"/>"
                               "<HighScoreEntry playername=\"NoScore\"/>"
                               "<HighScoreEntry uid=\"3\" name=\"NoOnlineScore\"/>"
                               "<OtherEntry scorevalue=\"3\" playername=\"Unknown\"/>"
                               "<String>5</String>"
                               "<HighScoreEntry uid=\"3\" name=\"Online\" score=\"2\"/>"
                               "</Vector></ScoreTable><Integer value=\"1\"/></Vector></HighScoreTables></root>";
    writeEnciphered(scoresFile(), stored);
    HighScoreManager scores("game", "2.0");
    scores.load();
    // Here the versions agree, so the number in the file replaces the one the manager started
    // with.
    EXPECT_EQ(scores.getUid(), 77);
    ASSERT_EQ(scores.getTables().size(), 1u);
    const HighScoreTablePtr table = scores.getTable("0");
    ASSERT_EQ(table->entries.size(), 2);
    EXPECT_EQ(table->entries[0]->getName().bytes(), "Kept");
    EXPECT_EQ(table->entries[1]->getName().bytes(), "Online");
    EXPECT_EQ(table->maxEntries, -1) << "a missing limit means none";
    // The load rewrites the file at once: what it left out stays in a copy, and the player hears of it.
    EXPECT_EQ(decipheredText(scoresFile() + ".old-damaged"), stored);
    EXPECT_EQ(decipheredText(scoresFile()).find("Unknown"), std::string::npos);
    StoreNotice::Kind told;
    // The kind is not set before this call, so the test must stop here when no notice is waiting.
    ASSERT_TRUE(app->getStoreNotice().take(told));
    EXPECT_EQ(told, StoreNotice::Kind::SetAside);

    // A file read whole is copied nowhere.
    HighScoreManager("game", "2.0").load();
    // This load reads the file as the first one rewrote it, with nothing left to leave out. A
    // second copy would have shown up under this numbered name.
    EXPECT_FALSE(exists(scoresFile() + ".old-damaged-2"));
}

TEST_F(HighScoreManagerTest, ManifestCommandsLoadTheFilesAndShutdownSavesBoth)
{
    auto command = [](const std::string& name) {
        auto node = std::make_shared<PropertyNode>("", "Node");
        node->addValue(new PropertyValue("name", name, true));
        return node;
    };
    // The settings come first: the manager commands below take the game's name, the versions and
    // the submission key from them, so they have to be filled in before those commands run.
    app->handleCommand(*command("basicproperties"));
    app->getBasicProperties()->setString("HIGHSCORES_VERSION", "3.0");
    app->getBasicProperties()->setString("PLAYERS_VERSION", "4.0");
    app->getBasicProperties()->setString("GAME_HIGHSCORE_NAME", "farwander");
    app->getBasicProperties()->setString("HIGHSCORE_SUBMIT_KEY", "the game's key");
    app->handleCommand(*command("highscoremanager"));
    auto players = command("playermanager");
    // PLAYERS_VERSION says 4.0 and the command says 5.0, so the expectation below tells which of
    // the two wins.
    players->addValue(new PropertyValue("version", "5.0", true));
    app->handleCommand(*players);
    ASSERT_NE(app->getHighScoreManager(), nullptr);
    ASSERT_NE(app->getPlayerManager(), nullptr);
    EXPECT_EQ(app->getHighScoreManager()->getGameName(), "farwander");
    EXPECT_EQ(app->getHighScoreManager()->getVersion(), "3.0");
    EXPECT_EQ(app->getPlayerManager()->getVersion(), "5.0") << "the command's own version first";
    // Submissions carry the check value made with the key of the game's settings.
    HighScoreEntry entry(1, "Ann", 10);
    // Only the address is looked at, and the test starts no transfer. The URL is copied because
    // the pointer to the request is a temporary that ends with this statement.
    const URL submitted = app->getHighScoreManager()->submitScore("http://127.0.0.1:1/ok", entry)->getUrl();
    EXPECT_NE(
        submitted.getQueryString().find("&score=" + submitCheckValue("farwander", "Ann", 10, "the game's key") + "&"),
        std::string::npos);

    app->getPlayerManager()->addPlayer(player("Ann"));
    // Nothing was saved by hand, so both files checked below owe their contents to the shutdown.
    app->shutdown();
    EXPECT_NE(decipheredText(scoresFile()).find("version=\"3.0\""), std::string::npos);
    EXPECT_NE(decipheredText(userPath("players/players.plrs.!")).find("name=\"Ann\""), std::string::npos);

    // The next start finds them.
    app->handleCommand(*players);
    ASSERT_EQ(app->getPlayerManager()->getPlayers().size(), 1);
    // The test never chooses a player, yet Ann is the current one after the restart.
    EXPECT_EQ(app->getPlayerManager()->getCurrentPlayer()->getName().bytes(), "Ann");
}

} // namespace
} // namespace VQ2Test
