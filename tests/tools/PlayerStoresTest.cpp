// The player-store tool: the stores it writes at each point of the game load through the game's
// own player store and profile reader, on the game's data, and a wrong request writes nothing.
#include "PlayerStores.h"

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/FileArchive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace {

using FarwanderPlayers::StoreApp;

// Points the environment variable at a value for a scope.
class DataHome {
public:
    // Keeps the current value so that the destructor can put it back. The last argument of setenv
    // is 1 so that a value already in the environment is replaced.
    explicit DataHome(const std::string& path)
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Unset and set to the empty string are different states. Both leave m_Old empty, so this
        // flag is what tells the destructor whether to restore the variable or remove it.
        m_Had = old != nullptr;
        // The text is copied because the pointer getenv returns need not stay valid once setenv
        // changes the variable.
        m_Old = old ? old : "";
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome()
    {
        if (m_Had)
            setenv("XDG_DATA_HOME", m_Old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    bool m_Had;
    std::string m_Old;
};

// The arguments go to the shell as they stand, so one string can carry several requests parted by
// blanks. The result is the raw status of std::system, good only for comparing with 0, and the
// tool's output is thrown away.
int runTool(const std::string& home, const std::string& arguments)
{
    const std::string command = std::string(VQ2_PLAYER_STORES) + " --data " + VQ2_GAME_DATA_FOLDER + " --home " + home +
                                " " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Hands the players of the store under the home, as the game loads them at start-up, and the
// current player's name to the check while the game that loaded them is open (a profile lives
// no longer than the game's Lua state).
using Players = std::map<std::string, std::shared_ptr<FarwanderPlayer>>;
// An ASSERT in here leaves only this function: if the store does not open, the check is not run
// and the calling test goes on with a recorded failure.
void withStore(const std::string& home, const std::function<void(const Players&, const std::string&)>& check)
{
    // The guard comes before the app, so the variable already points at the home when the store is
    // opened and is restored only after the app is destroyed.
    DataHome guard(home);
    StoreApp app(VQ2_GAME_DATA_FOLDER);
    std::string error;
    ASSERT_TRUE(app.open(error)) << error;
    EXPECT_FALSE(app.getStoreNotice().isPending()) << "the store reads in full";
    // Declared after the app and so destroyed before it, which releases the profiles held here
    // while the game is still open.
    Players players;
    for (const auto& player : app.getPlayerManager()->getPlayers()) {
        // A player of another type is reported and left out of the map, so callers that compare
        // the number of players see the gap as well.
        auto profile = std::dynamic_pointer_cast<FarwanderPlayer>(player);
        EXPECT_NE(profile, nullptr) << "every stored player comes back as a game profile";
        if (profile)
            players[profile->getName().bytes()] = profile;
    }
    // With no current player the check gets an empty name.
    const auto& current = app.getPlayerManager()->getCurrentPlayer();
    check(players, current ? current->getName().bytes() : std::string());
}

int seenLocations(const FarwanderPlayer& p)
{
    int seen = 0;
    for (const FarwanderPlayer::LocationData& location : p.m_locations)
        seen += location.m_beenSeen ? 1 : 0;
    return seen;
}

// The tips recorded as seen, by number.
std::vector<int> tipsSeen(const FarwanderPlayer& p)
{
    std::vector<int> seen;
    // Tips are numbered from 1 and the array from 0, so tip 3 is read from entry 2.
    for (int tutorial = 1; tutorial <= FarwanderPlayer::kTutorialCount; ++tutorial)
        if (p.m_tutorialsSeen[size_t(tutorial - 1)])
            seen.push_back(tutorial);
    return seen;
}

int inState(const FarwanderPlayer& p, int state)
{
    int count = 0;
    for (const FarwanderPlayer::SleeperData& sleeper : p.m_sleepers)
        count += sleeper.m_sleeperState == state ? 1 : 0;
    return count;
}

} // namespace

// All requests go into one run of the tool and so into one store. Each case pairs a request with
// the name its player is found under: "Newcomer=new" names the player itself, while "story:Snow:2"
// gives the name "story Snow 2".
TEST(PlayerStoresTest, EveryPointIsWrittenAndLoadsInTheGame)
{
    struct Case {
        const char* argument;
        const char* name;
        std::function<void(const FarwanderPlayer&)> check;
    };
    const Case cases[] = {
        {"Newcomer=new", "Newcomer",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.findActiveSleeper(), 2);
             EXPECT_EQ(p.m_sleepers[2].m_sleeperState, 2);
             EXPECT_EQ(p.dreamingState(), 2);
             EXPECT_EQ(p.m_numHints, 5);
             EXPECT_FALSE(p.m_seenCurVignette) << "a new player watches the opening vignette";
             EXPECT_EQ(seenLocations(p), 0);
             EXPECT_EQ(tipsSeen(p), std::vector<int>{});
         }},
        {"completed:5", "completed 5",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 5);
             EXPECT_EQ(p.dreamingState(), 4);
             EXPECT_EQ(inState(p, 2), 1) << "the next story is playable";
             EXPECT_EQ(p.findActiveSleeper(), 7);
             EXPECT_GT(p.m_sleepers[2].m_levelsCompleted, 0) << "the first story's levels are done";
             EXPECT_TRUE(p.m_seenCurVignette);
             EXPECT_GE(seenLocations(p), 1);
             // Compares two records of the same progress: the log must hold as many entries as
             // there are locations marked as seen.
             EXPECT_EQ(p.m_globalLog.size(), seenLocations(p));
         }},
        {"story:Snow:2", "story Snow 2",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 2);
             ASSERT_EQ(p.findActiveSleeper(), 4);
             EXPECT_EQ(p.m_sleepers[4].m_sleeperState, 3) << "a story under way";
             EXPECT_EQ(p.m_curStage, 5);
             // Location numbers count from 1 here and in the log, while m_locations counts from 0.
             // Location 2 is therefore entry 1 below, and location 16 in the Feast case is the
             // last of the sixteen entries.
             EXPECT_EQ(p.m_curLocation, 2);
             EXPECT_EQ(std::vector<int>(p.m_locationLog.begin(), p.m_locationLog.end()), std::vector<int>{2});
             EXPECT_TRUE(p.m_locations[1].m_beenSeen);
             EXPECT_EQ(p.m_sleepers[1].m_sleeperState, 1) << "the sleeper of the place reached is unlocked";
             EXPECT_EQ(tipsSeen(p), (std::vector<int>{3, 4, 5, 7})) << "the map's tip and the first dream's";
         }},
        {"story:Bugs:1", "story Bugs 1",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 1);
             EXPECT_EQ(p.m_sleepers[size_t(p.findActiveSleeper())].m_levelsCompleted, 0);
             EXPECT_EQ(tipsSeen(p), (std::vector<int>{3, 4, 5, 7}))
                 << "the hints' tip came at the first dream's second place";
         }},
        {"story:Feast", "story Feast",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 0);
             EXPECT_EQ(p.findActiveSleeper(), 2);
             EXPECT_EQ(p.m_curStage, 3);
             EXPECT_EQ(p.m_curLocation, 16);
             EXPECT_EQ(tipsSeen(p), std::vector<int>{3}) << "the first dream's tips are still to come";
         }},
        {"bonus", "bonus",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 4);
             // The four sleepers in state 5 are the same number that countCompletedSleepers
             // reports, so that state counts as completed.
             EXPECT_EQ(inState(p, 5), 4) << "bonus mode wants a completed sleeper in state 5";
             EXPECT_EQ(tipsSeen(p), (std::vector<int>{3, 4, 5, 7, 12, 18})) << "bonus mode's tip waits for the map";
         }},
        {"flashback", "flashback",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), 3);
             EXPECT_GE(seenLocations(p), 1) << "a flashback run plays seen locations";
             EXPECT_FALSE(p.m_playedFirstFlashbackMode);
             EXPECT_EQ(tipsSeen(p), (std::vector<int>{3, 4, 5, 7})) << "the deja vu tip waits for the map";
         }},
        {"end", "end",
         [](const FarwanderPlayer& p) {
             // State 4 is not counted as completed: with every sleeper in it the count below is 0.
             // That is what sets this point apart from "completed:16", where the count is the full
             // sixteen.
             EXPECT_EQ(inState(p, 4), p.m_sleepers.size());
             EXPECT_TRUE(p.allSleepersFromState4());
             EXPECT_EQ(p.countCompletedSleepers(), 0);
             EXPECT_EQ(p.findActiveSleeper(), -1);
             EXPECT_EQ(tipsSeen(p), (std::vector<int>{3, 4, 5, 7, 10, 12, 18}));
         }},
        {"completed:16", "completed 16",
         [](const FarwanderPlayer& p) {
             EXPECT_EQ(p.countCompletedSleepers(), p.m_sleepers.size());
             EXPECT_EQ(p.findActiveSleeper(), -1);
             EXPECT_EQ(p.dreamingState(), 5);
         }},
    };
    VQ2Test::TempDir home;
    std::string arguments;
    for (const Case& c : cases)
        arguments += std::string(" ") + c.argument;
    // Nothing below makes sense without the written store, so a failed run ends the test here.
    ASSERT_EQ(runTool(home.path(), arguments), 0);

    withStore(home.path(), [&](const Players& players, const std::string& current) {
        EXPECT_EQ(current, "Newcomer") << "the first player is current";
        // Together with the lookup by name below, equal numbers mean that the store holds the
        // requested players and no others.
        ASSERT_EQ(players.size(), std::size(cases));
        for (const Case& c : cases) {
            // Names the request in the failure messages of the checks, which do not know which
            // case they belong to.
            SCOPED_TRACE(c.argument);
            const auto found = players.find(c.name);
            // Must stop before the iterator is dereferenced. It leaves the lambda, so the cases
            // after a missing player are not checked.
            ASSERT_NE(found, players.end());
            const FarwanderPlayer& p = *found->second;
            // The sizes are asserted first because the checks index sleepers and locations with
            // fixed numbers, such as m_sleepers[4] and m_locations[1].
            ASSERT_EQ(p.m_sleepers.size(), 16);
            ASSERT_EQ(p.m_locations.size(), 16);
            EXPECT_EQ(p.m_sleepers[0].m_sleeperName.bytes().find("SLEEPER_"), std::string::npos)
                << "sleeper names are the game's texts, not their keys";
            c.check(p);
        }
    });
}

// The store starts with one good player. Each wrong request then follows a good one, "Other=new",
// in the same run, so a tool that wrote as it went would leave Other behind or lose Keep. All runs
// share the home, so a stray write also shows in later rounds.
TEST(PlayerStoresTest, AWrongRequestWritesNothing)
{
    VQ2Test::TempDir home;
    ASSERT_EQ(runTool(home.path(), "Keep=completed:1"), 0);
    // The list covers counts out of range (17 where there are 16 sleepers), a number that is none,
    // a story name in the wrong case ("feast" for "Feast"), an unknown word, a value where "new"
    // takes none, one name used twice and an empty name.
    for (const char* wrong : {"completed:17", "completed:-1", "completed:x", "story:feast", "story:Snow:16", "sleepy",
                              "new:2", "A=new A=bonus", "=new"}) {
        EXPECT_NE(runTool(home.path(), std::string("Other=new ") + wrong), 0) << wrong;
        withStore(home.path(), [&](const Players& players, const std::string&) {
            ASSERT_EQ(players.size(), 1u) << wrong;
            EXPECT_EQ(players.begin()->first, "Keep");
            EXPECT_EQ(players.begin()->second->countCompletedSleepers(), 1);
        });
    }
    // The request itself is a good one here, so the failure has to come from the data folder.
    EXPECT_NE(runTool(home.path(), "--data /nonexistent-data new"), 0);
}

TEST(PlayerStoresTest, TheStoreCarriesTheVersionTheGameReadsPlayersWith)
{
    // The game reads a player list only under the version of its text table; any other is put
    // aside as an old store and the game starts without players.
    std::ifstream in(std::string(VQ2_GAME_DATA_FOLDER) + "/properties/strings.xml");
    std::stringstream texts;
    texts << in.rdbuf();
    std::smatch version;
    const std::string table = texts.str();
    // The capture runs up to the next "<", which makes version[1] the text of the entry.
    ASSERT_TRUE(std::regex_search(table, version, std::regex("<String id=\"PLAYERS_VERSION\">([^<]*)<")));
    // An empty version could match an empty one in the store, and the comparisons below would then
    // prove nothing.
    ASSERT_FALSE(version[1].str().empty());

    VQ2Test::TempDir home;
    ASSERT_EQ(runTool(home.path(), "bonus"), 0);
    std::string listFile;
    {
        // The inner scope closes the game and restores the environment before the file is read on
        // its own. Only the path is carried out of it.
        DataHome guard(home.path());
        StoreApp app(VQ2_GAME_DATA_FOLDER);
        std::string error;
        ASSERT_TRUE(app.open(error)) << error;
        EXPECT_EQ(app.getPlayerManager()->getVersion(), version[1].str());
        listFile = app.getPlayerManager()->getListFilePath();
    }
    // Reads the list file without the player manager, so the version is checked as stored and not
    // only as the manager reports it. The mode is set before loadAll, which does the reading.
    VQ2::PropertyStore store;
    store.setFileName(listFile);
    store.addFile(listFile);
    store.setMode(VQ2::FileArchive::kModeEnciphered);
    ASSERT_TRUE(store.loadAll());
    const std::shared_ptr<VQ2::PropertyNode> players = store.getNode("players");
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->getString("version"), version[1].str());
}

// The tool says one thing when it succeeds: the file it wrote, as it lies on disk.
TEST(PlayerStoresTest, TheToolPrintsTheFileItWroteAndNothingElse)
{
    VQ2Test::TempDir home;
    const std::string out = home.path() + "/out.txt";
    const std::string err = home.path() + "/err.txt";
    // The command is built here because runTool discards both output streams, and this test is
    // about what they carry.
    const std::string command = std::string(VQ2_PLAYER_STORES) + " --data " + VQ2_GAME_DATA_FOLDER + " --home " +
                                home.path() + " Ann=new >" + out + " 2>" + err;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string printed = VQ2Test::readFileText(out);
    EXPECT_EQ(VQ2Test::readFileText(err), "");
    ASSERT_FALSE(printed.empty());
    // The first line break is also the last character, so exactly one line was printed.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    const std::string file = printed.substr(0, printed.size() - 1);
    // The path has to end with the list's file name and, in the next check, to begin with the
    // home. What lies between is left open.
    EXPECT_EQ(file.substr(file.size() - std::string("/players.plrs.!").size()), "/players.plrs.!") << file;
    EXPECT_EQ(file.compare(0, home.path().size(), home.path()), 0) << file;
    std::ifstream stored(file);
    EXPECT_TRUE(stored.good()) << file;
}
