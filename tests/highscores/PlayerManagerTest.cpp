/*
 * Checks the player store against real files under the test's user folder: how names are matched,
 * what is written, and what happens to files that cannot be used. The list file holds the players
 * and the name of the current one, while a player's further data goes to a file of its own. That
 * file is written by a save while its player is current, or when the player stops being current,
 * and it is read back when the player becomes current. Tests either save through one store and
 * load through a second, or plant enciphered text and look at what a load makes of it.
 */
#include "highscores/HighScoreFixtures.h"

#include "core/Files.h"
#include "core/PropertyNode.h"
#include "highscores/PlayerManager.h"
#include "script/LuaVarProxy.h"

#include <sys/stat.h>

using namespace VQ2;

namespace VQ2Test {
namespace {

class PlayerManagerTest : public HighScoreFixture {
protected:
    // A save-game folder with a file in a sub-folder; its path.
    std::string makeSaveGames(const std::string& folder)
    {
        // The file sits one level down, so the folder disappears only if the deletion goes through
        // its sub-folders too.
        const std::string path = userPath("savegames/" + folder);
        createDirectories(path + "/slot");
        writeEnciphered(path + "/slot/game.sav", "saved");
        return path;
    }
    // Uses lstat, so a symbolic link counts as existing even when its target is gone. Any failure
    // of the call reads as "does not exist".
    static bool exists(const std::string& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }
    // Keeps the store's order, so comparing the result checks the order of the players as well as
    // their names.
    static std::vector<std::string> names(const PlayerManager& store)
    {
        std::vector<std::string> list;
        for (const auto& each : store.getPlayers())
            list.push_back(each->getName().bytes());
        return list;
    }
};

TEST_F(PlayerManagerTest, TheFirstPlayerBecomesCurrentAndNamesMatchBySanitisedCaseSensitiveText)
{
    PlayerManager store("1.0");
    auto ann = player("Ann");
    store.addPlayer(ann);
    store.addPlayer(player("Bob"));
    store.addPlayer(player("a/b"));
    EXPECT_EQ(store.getCurrentPlayer(), ann);

    EXPECT_TRUE(store.isNameTaken("Bob"));
    EXPECT_FALSE(store.isNameTaken("bob")) << "letter case makes another name";
    EXPECT_TRUE(store.isNameTaken("a/b"));
    // The result is dereferenced at once, which is valid only because Ann is current here. Without
    // a current player the empty name finds nobody.
    EXPECT_EQ(*store.findPlayer(""), ann) << "the empty name stands for the current player";
    EXPECT_EQ(store.findPlayer("Ann"), store.getPlayers().begin());
    EXPECT_EQ(store.findPlayer("nobody"), store.getPlayers().end());
    // The slash is written as # and its hex code 2F, so the name "a/b" stays a single file name
    // and does not become a folder "a". The path lacks the ".!" ending that the file on disk
    // carries.
    EXPECT_EQ(store.getPlayerFilePath("a/b"), userPath("players/a#2Fb.plr"));
    EXPECT_EQ(store.getPlayerFilePath(""), userPath("players/Ann.plr"));
    EXPECT_EQ(store.getListFilePath(), userPath("players/players.plrs"));
}

TEST_F(PlayerManagerTest, PlayersAndTheCurrentPlayerComeBackInANewStore)
{
    {
        PlayerManager store("1.0");
        store.addPlayer(player("Ann", 3));
        store.addPlayer(player("Bob", 7));
        store.addPlayer(player("Zoë", 1));
        // Bob is second in the list, so the reloaded store cannot arrive at him by falling back to
        // the first player.
        store.setCurrentPlayer("Bob");
        store.save();
    }
    const std::string text = decipheredText(userPath("players/players.plrs.!"));
    EXPECT_NE(text.find("<Players id=\"players\" version=\"1.0\" currentplayer=\"Bob\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<TestPlayer name=\"Ann\" level=\"3\" />"), std::string::npos) << text;

    PlayerManager reloaded("1.0");
    reloaded.load();
    EXPECT_EQ(names(reloaded), (std::vector<std::string>{"Ann", "Bob", "Zoë"}));
    ASSERT_TRUE(reloaded.getCurrentPlayer());
    // Compares pointers: a separate copy of Bob with the same name and level would fail here.
    EXPECT_EQ(reloaded.getCurrentPlayer(), reloaded.getPlayers()[1]) << "the listed object itself";
    auto bob = std::dynamic_pointer_cast<TestPlayer>(reloaded.getCurrentPlayer());
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->level, 7);
}

TEST_F(PlayerManagerTest, APlayerFileIsWrittenOnlyWhenTheProfileAddsData)
{
    PlayerManager store("1.0");
    auto ann = player("Ann");
    auto bob = player("Bob");
    store.addPlayer(ann);
    store.addPlayer(bob);
    store.save();
    EXPECT_FALSE(exists(userPath("players/Ann.plr.!"))) << "nothing to keep, no file";

    ann->diary = "dear diary";
    // The switch alone must write Ann's file, since no save is called between filling the diary
    // and looking for the file.
    store.setCurrentPlayer("Bob");
    EXPECT_EQ(ann->deactivations, 1);
    EXPECT_TRUE(exists(userPath("players/Ann.plr.!"))) << "the player that stops being current is saved";
    // Data goes only to the name ending in ".!"; nothing may be left under the plain name.
    EXPECT_FALSE(exists(userPath("players/Ann.plr")));
    const std::string text = decipheredText(userPath("players/Ann.plr.!"));
    EXPECT_NE(text.find("<String id=\"version\">1.0</String>"), std::string::npos) << text;
    EXPECT_NE(text.find("<AbstractPlayer id=\"player\">"), std::string::npos) << text;

    // Emptied in memory after the file was written, so the text checked after the switch can only
    // come from that file.
    ann->diary.clear();
    store.setCurrentPlayer("Ann");
    EXPECT_EQ(ann->diary, "dear diary") << "read back when the player becomes current";
    // Records Ann as the current player in the list, so the load that follows picks her and reads
    // her player file too.
    store.save();

    PlayerManager reloaded("1.0");
    reloaded.load();
    auto current = std::dynamic_pointer_cast<TestPlayer>(reloaded.getCurrentPlayer());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->getName().bytes(), "Ann");
    EXPECT_EQ(current->diary, "dear diary");

    // A player file of another version is not read, and kept aside before anything replaces it.
    const std::string old = "<root><String id=\"version\">0.9</String><AbstractPlayer id=\"player\">"
                            "<String id=\"diary\">old</String></AbstractPlayer></root>";
    // Planted while Ann is current, because Bob's file is read at the moment he becomes current.
    // Its version 0.9 differs from the store's 1.0.
    writeEnciphered(userPath("players/Bob.plr.!"), old);
    store.setCurrentPlayer("Bob");
    EXPECT_EQ(bob->diary, "");
    EXPECT_EQ(decipheredText(userPath("players/Bob.plr.!.old-0.9")), old);
}

TEST_F(PlayerManagerTest, RemovingAPlayerDeletesItsSaveGamesAndTheFileAsItIsStored)
{
    PlayerManager store("1.0");
    auto ann = player("Ann");
    // A player without extra data gets no file, so the diary is what gives the removal a player
    // file to delete.
    ann->diary = "kept";
    store.addPlayer(ann);
    store.addPlayer(player("Bob"));
    store.save();
    const std::string annGames = makeSaveGames("Ann");
    const std::string bobGames = makeSaveGames("Bob");
    ASSERT_TRUE(exists(userPath("players/Ann.plr.!")));

    store.removePlayer("Ann");
    EXPECT_EQ(ann->deactivations, 1);
    EXPECT_FALSE(store.getCurrentPlayer()) << "the caller picks the next current player";
    EXPECT_EQ(names(store), std::vector<std::string>{"Bob"});
    EXPECT_FALSE(exists(annGames));
    EXPECT_FALSE(exists(userPath("players/Ann.plr.!")));
    EXPECT_TRUE(exists(bobGames + "/slot/game.sav"));

    // Removing Ann left nobody current. Bob is made current so that his removal also covers the
    // last player being the current one.
    store.setCurrentPlayer("Bob");
    store.removePlayer("Bob");
    EXPECT_TRUE(store.getPlayers().empty());
    EXPECT_FALSE(store.getCurrentPlayer());
    // No save was called since both players were listed, so the empty list read here was written
    // by removePlayer itself.
    const std::string text = decipheredText(userPath("players/players.plrs.!"));
    EXPECT_NE(text.find("<Players id=\"players\" version=\"1.0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Vector id=\"playernames\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("currentplayer"), std::string::npos) << text;
}

TEST_F(PlayerManagerTest, UnknownAndEmptyNamesNeverReachTheFileSystem)
{
    PlayerManager store("1.0");
    store.addPlayer(player("Ann"));
    store.save();
    const std::string annGames = makeSaveGames("Ann");
    const std::string strayGames = makeSaveGames("stray");
    // Taken as stored, without deciphering, to show that the refused calls leave the file's bytes
    // as they were.
    const std::string listBefore = readFileText(userPath("players/players.plrs.!"));

    // Below the save-game folder, ".." would lead to the user folder and "../savegames" to the
    // folder of all save games. "stray" has a real folder but no listed player, so a folder that
    // merely exists is not enough for deletion.
    for (const char* name : {"nobody", "..", "../savegames", "stray"}) {
        store.removePlayer(name);
        store.deleteSaveGames(name);
        EXPECT_EQ(store.getPlayerFilePath(name), "") << name;
    }
    EXPECT_EQ(names(store), std::vector<std::string>{"Ann"});
    EXPECT_EQ(readFileText(userPath("players/players.plrs.!")), listBefore);
    EXPECT_TRUE(exists(strayGames + "/slot/game.sav"));

    // Without a current player the empty name names nobody; it must not stand for the folder
    // of all save games.
    store.removePlayer("Ann");
    store.deleteSaveGames("");
    EXPECT_TRUE(exists(strayGames + "/slot/game.sav"));
    EXPECT_FALSE(exists(annGames));
    // A player whose name is empty has no folder of its own either.
    store.addPlayer(player(""));
    // The nameless player was added to an empty list and so is current. The empty name now does
    // find a player, and still must not lead to the folder of all save games.
    store.deleteSaveGames("");
    store.removePlayer("");
    EXPECT_TRUE(store.getPlayers().empty());
    EXPECT_TRUE(exists(strayGames + "/slot/game.sav"));
}

TEST_F(PlayerManagerTest, AListOfAnotherVersionOrUnreadableIsKeptAsideAndReplacedOnSave)
{
    struct Case {
        const char* what;
        std::string content;
        const char* backup;
    };
    // The ending of the backup's name tells why the list was refused: its own version, "none" when
    // it carries no version, or "unreadable" when it cannot be parsed.
    const Case cases[] = {
        {"older version",
         "<root><Players id=\"players\" version=\"0.9\"><Vector id=\"playernames\">"
         "<TestPlayer name=\"Old\"/></Vector></Players></root>",
         "players.plrs.!.old-0.9"},
        {"no version", "<root><Players id=\"players\"/></root>", "players.plrs.!.old-none"},
        {"not XML", "<root><Players", "players.plrs.!.old-unreadable"},
    };
    // Each round overwrites the list that the round before saved, and deletes its backup at the
    // end, so the rounds do not affect one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string list = userPath("players/players.plrs.!");
        writeEnciphered(list, c.content);
        PlayerManager store("1.0");
        store.load();
        EXPECT_TRUE(store.getPlayers().empty());
        EXPECT_FALSE(exists(list)) << "moved out of the way";
        EXPECT_EQ(decipheredText(userPath(std::string("players/") + c.backup)), c.content);

        store.addPlayer(player("New"));
        store.save();
        PlayerManager reloaded("1.0");
        reloaded.load();
        EXPECT_EQ(names(reloaded), std::vector<std::string>{"New"});
        ::unlink(userPath(std::string("players/") + c.backup).c_str());
    }
    // A second backup of the same version takes the next free name.
    for (int i = 0; i < 2; ++i) {
        // The loop above deleted its 0.9 backup, so the first pass takes the plain name and the
        // second, finding it in use, gets "-2".
        writeEnciphered(userPath("players/players.plrs.!"), "<root><Players id=\"players\" version=\"0.9\"/></root>");
        PlayerManager("1.0").load();
    }
    EXPECT_TRUE(exists(userPath("players/players.plrs.!.old-0.9")));
    EXPECT_TRUE(exists(userPath("players/players.plrs.!.old-0.9-2")));
}

TEST_F(PlayerManagerTest, BrokenEntriesLoadWithoutEmptyPlayersOrAnUnlistedCurrentPlayer)
{
    const std::string list = userPath("players/players.plrs.!");
    // The version matches, so the list is read rather than set aside. Of its four entries, one has
    // an unknown kind and one is no player at all, which leaves Ann and Bob. "Gone" names none of
    // them.
    const std::string stored = "<root><Players id=\"players\" version=\"1.0\" currentplayer=\"Gone\">"
                               "<Vector id=\"playernames\"><TestPlayer name=\"Ann\"/><UnknownKind name=\"X\"/>"
                               "<Integer value=\"5\"/><TestPlayer name=\"Bob\"/></Vector></Players></root>";
    writeEnciphered(list, stored);
    // X is dropped from the list, but its own file must survive both the load and the save, so the
    // data is not lost.
    writeEnciphered(userPath("players/X.plr.!"), "the player file of X");
    PlayerManager store("1.0");
    store.load();
    EXPECT_EQ(names(store), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(store.getCurrentPlayer(), store.getPlayers()[0]) << "an unknown current name leaves the first";

    // An unknown name given to setCurrentPlayer leaves the current player as it was.
    store.setCurrentPlayer("Gone");
    EXPECT_EQ(store.getCurrentPlayer(), store.getPlayers()[0]);

    // The next save writes the two it read; the list as it was, with X, stays beside it.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(decipheredText(list).find("\"X\""), std::string::npos);
    EXPECT_EQ(decipheredText(list + ".old-damaged"), stored);
    EXPECT_TRUE(exists(userPath("players/X.plr.!")));
}

TEST_F(PlayerManagerTest, PlayerFilesAndTheirFolderAreTheOwnersAlone)
{
    PlayerManager store("1.0");
    auto ann = player("Ann");
    // Without a diary no player file would be written, and the loop below would have only the list
    // to check.
    ann->diary = "private";
    store.addPlayer(ann);
    store.save();
    for (const char* file : {"players/players.plrs.!", "players/Ann.plr.!"}) {
        struct stat info;
        ASSERT_EQ(::stat(userPath(file).c_str(), &info), 0) << file;
        // The mask keeps just the permission bits: 0600 lets the owner read and write and gives
        // nothing to group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    struct stat folder;
    ASSERT_EQ(::stat(userPath("players").c_str(), &folder), 0);
    // Only the bits of group and others are tested; the owner's own rights to the folder are left
    // open.
    EXPECT_EQ(folder.st_mode & 077, 0u);
}

TEST_F(PlayerManagerTest, ScriptsReadThePlayersName)
{
    auto ann = player("Ann");
    app->getLuaState()->getGlobals()["ann"] = ann->getLuaVar();
    EXPECT_EQ(eval("ann:getName()").toString(), "Ann");
    EXPECT_EQ(eval("ann.name").toString(), "Ann");

    // A plain AbstractPlayer shows that the base class reads the name by itself, without help from
    // TestPlayer.
    AbstractPlayer plain;
    plain.readFromLua(eval("{ name = 'Lua' }"));
    EXPECT_EQ(plain.getName().bytes(), "Lua");
    // Lua readily converts numbers to strings, so the reader has to look at the value's type. A
    // value of the wrong type leaves the earlier name in place instead of clearing it.
    plain.readFromLua(eval("{ name = 5 }"));
    EXPECT_EQ(plain.getName().bytes(), "Lua") << "a number is not a name";
}

} // namespace
} // namespace VQ2Test
