// The flashback mode: the score screen with its local table and online list, the plan of a run
// and its start, the dialogs at the end of a run, the camera flash, the reverse portal and the
// developers' keys of the play scene.
#include "../GameTestSupport.h"

#include "core/Message.h"
#include "dialogs/DialogFlashback.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "gui/Switch.h"
#include "highscores/HighScoreManager.h"
#include "highscores/HighScoreTable.h"
#include "highscores/PlayerManager.h"
#include "highscores/TestServer.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "resources/BasicProperties.h"
#include "scene/AnimTree.h"
#include "scene/ModifierRoot.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "scenes/SceneFlashbackHighScores.h"
#include "scenes/SceneSelection.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Brings inherited members of the play scene into public view, so a test can set up the middle of
// a run and read the result. It overrides nothing and adds no state, so what runs is the scene's
// own code. The last using line inherits the constructors as well.
class FlashProbe : public SceneGame {
public:
    using SceneGame::m_cameraFlashActive;
    using SceneGame::m_flashbackScenes;
    using SceneGame::m_flashFadeNodes;
    using SceneGame::m_flashSequencePending;
    using SceneGame::m_itemListLabels;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_locationNumber;
    using SceneGame::m_locationRoot;
    using SceneGame::m_reverseJumpCount;
    using SceneGame::m_reversePortalRunning;
    using SceneGame::m_timeLimit;
    using SceneGame::m_timerHeld;
    using SceneGame::m_visitedLocations;
    using SceneGame::m_whiteBackground;
    using SceneGame::m_zoomViewport;
    using SceneGame::SceneGame;
};

// Builds one button element. The command attribute is left out when the argument is empty, so the
// data then has a name and a size and no command at all.
std::string button(const std::string& name, const std::string& command = "")
{
    return "<Button name=\"" + name + "\" width=\"40\" height=\"20\"" +
           (command.empty() ? "" : " command=\"" + command + "\"") + "/>";
}

std::string label(const std::string& name)
{
    return "<Label name=\"" + name + "\" x=\"10\" y=\"10\"/>";
}

// Builds the game's data as one string: texts, scenes, dialogs and one blueprint. Tests look nodes
// up by the names used here and compare the texts ("updating", "no scores", "Ready"), so a changed
// name or text must be changed in the tests too. "Candy" is the one place given a blueprint; tests
// use "Snow", "Bugs" and "Nowhere" as places that cannot be built.
std::string dataFile()
{
    std::string scores = button("BUTTON_LOCAL") + button("BUTTON_GLOBAL") + button("ScrollUp") + button("ScrollDown") +
                         button("BUTTON_PLAY", "Start Flashback Game") +
                         "<Sprite name=\"global_local_title\" width=\"600\" height=\"40\"/>";
    // These labels are set apart because the statistics tests read four of them and the player's
    // name from the fifth.
    for (const char* name :
         {"LABEL_FLASHBACK_TOTALSTAGESCOMPLETED", "LABEL_FLASHBACK_TOTALITEMSFOUND", "LABEL_FLASHBACK_TOTALTIMESUSED",
          "LABEL_FLASHBACK_HIGHESTITEMCOUNT", "PLAYERNAME_CURRENT"})
        scores += label(name);
    // SCENE_A is the scene withGame() waits for. The portal in "Candy" measures 256 by 192, a
    // quarter of 1024 by 768 both ways, and the scales in the reverse jump test follow from that.
    return "<root>"
           "<String id=\"ONLINE_UPDATING\">updating</String>"
           "<String id=\"ONLINE_ERROR\">no scores</String>"
           "<String id=\"TEXT_READY\">Ready</String><String id=\"TEXT_SET\">Set</String>"
           "<String id=\"TEXT_GO\">Go</String>"
           "<Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/>"
           "<SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<TestScene id=\"SCENE_A\"/>"
           "<SceneGame id=\"SCENE_GAME\"><Vector id=\"components\"><Sprite name=\"GAME_UI_BLUEPRINT\"/>"
           "</Vector></SceneGame>"
           "<SceneFlashbackHighScores id=\"SCENE_FLASHBACKHIGHSCORES\"><Vector id=\"components\">" +
           scores +
           "</Vector></SceneFlashbackHighScores>"
           "</Node>"
           "<Node id=\"dialogs\">"
           "<DialogShareHS_OnLine id=\"DIALOG_SHAREHIGHSCORES_ONLINE\" width=\"300\" height=\"200\">"
           "<Vector id=\"components\"><Switch name=\"SWITCH_SHARE_BEST_TIMES\" width=\"20\" height=\"20\"/>" +
           button("BUTTON_CLOSE_FLASHBACKHIGHSCORES", "BlitzGoBackToMainMenu") +
           "</Vector></DialogShareHS_OnLine>"
           "<DialogFlashbackStats id=\"DIALOG_FLASHBACK_STATS\" width=\"300\" height=\"200\"/>"
           "<DialogFlashbackUnlock id=\"DIALOG_SHEEP\" width=\"300\" height=\"200\"/>"
           "</Node>"
           // A place whose layer of depth 100 holds the portal to "Snow".
           "<Node id=\"blueprints\"><Sprite id=\"Candy\" width=\"1024\" height=\"768\"><Vector id=\"children\">"
           "<Parallax name=\"LAYER\" data1=\"100\" width=\"1024\" height=\"768\"><Vector id=\"children\">"
           "<Portal name=\"PORTAL_SNOW\" data1=\"Snow\" x=\"300\" y=\"200\" width=\"256\" height=\"192\"/>"
           "</Vector></Parallax></Vector></Sprite></Node>"
           "</root>";
}

// Gives a test a data folder of its own, a running game with a current player, and helpers to open
// the scenes under test. The static helpers go through getApplication(), so they belong inside the
// body passed to withGame(), while the game is up.
class FlashbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp leaves out the test body as well, so a machine without a display
        // reports a skipped test and not a failed one.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.write("properties/application.xml",
                   GameFixtureData::manifest("<Node name=\"playermanager\"/>"
                                             "<Node name=\"highscoremanager\" online_name=\"game\"/>"));
        data.write("properties/data.xml", dataFile());
        // The game script gets a table named calls and a function note() that appends to it. Lua
        // functions defined by a test record their calls there, and the test reads them back as
        // one joined text.
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") +
                                                   GameFixtureData::gameScript() +
                                                   "calls = {}\nfunction note(text) table.insert(calls, text) end\n");
        // A switch set in the shell that runs the tests would turn the developers' keys on, so it
        // is cleared before the game starts.
        environment.unset(SceneGame::kDeveloperKeysSwitch);
    }

    // Runs the game; once SCENE_A is active, makes a player current and runs the body.
    void withGame(const std::function<void(FarwanderPlayer&)>& body)
    {
        // The callback returns true to let the game run on and false to end it, so the body runs
        // once. An ASSERT that fails inside the body returns from the body alone; the callback
        // still goes on to return false, and the game ends in the normal way.
        FunctionDriver driver([&](GameView& view, int) {
            Scene* current = view.currentScene();
            // Both the name and the state are checked, because the scene can be current before it
            // is active.
            if (!current || current->getName() != "SCENE_A" || current->getState() != Scene::kActive)
                return true;
            // The local shared pointer keeps the player alive for the whole body, which gets just
            // a reference.
            auto player = std::make_shared<FarwanderPlayer>(UTF8String("Tester"));
            getApplication()->getPlayerManager()->addPlayer(player);
            body(*player);
            return false;
        });
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut);
    }

    // The score screen made from its data, initialised and shown, with online scores as given.
    static SmartPtr<SceneFlashbackHighScores> openScores(bool online)
    {
        settings().setOnlineScores(online);
        // The cast gives null if the data makes a scene of another class. EXPECT is used here
        // because ASSERT needs a function that returns void; the null pointer goes back to the
        // caller, which asserts on it.
        SmartPtr<SceneFlashbackHighScores> scene(dynamic_cast<SceneFlashbackHighScores*>(
            getApplication()->getSceneManager()->createSceneByClass("SCENE_FLASHBACKHIGHSCORES", "")));
        EXPECT_TRUE(scene);
        if (scene) {
            // The scene is driven by hand and not made current, so initialising and showing are
            // called here, in this order. Online scores are set before both, since the screen
            // chooses its list while it opens.
            scene->onInitialize();
            scene->onShow();
        }
        return scene;
    }

    // A play scene in flashback mode at the location, its animations running.
    static SmartPtr<FlashProbe> flashScene(const std::string& location = "Snow")
    {
        // The scene is not handed to the scene manager. Its events come from handleEvent() or
        // direct calls, and its time from advance(), which needs the scene's modifier root
        // unpaused.
        SmartPtr<FlashProbe> scene(new FlashProbe(getApplication()->getSceneManager()));
        scene->startAt(location, SceneGame::kModeFlashback);
        scene->getModifierRoot()->setPaused(false);
        return scene;
    }

    // The scene standing at a place of its own, its root: a sprite named after the place.
    static SmartPtr<Sprite> standAt(FlashProbe& scene, const char* name)
    {
        // The returned pointer lets the caller go on reading the sprite after the scene has
        // dropped it, as the reverse jump test does when it checks that the old place is removed.
        SmartPtr<Sprite> root(new Sprite());
        root->setName(name);
        GameNode::addChild(root.get(), &scene);
        scene.m_locationRoot = SceneGame::NodePtr(root.get());
        return root;
    }

    static FarwanderGameSettings& settings()
    {
        return *dynamic_cast<FarwanderGameSettings*>(getApplication()->getGameSettings());
    }
    static std::string text(Label* label) { return label ? label->getText().bytes() : "<none>"; }
    // One row of the table from left to right: place, name, time and items.
    static std::vector<std::string> row(SceneFlashbackHighScores& scene, int r)
    {
        return {text(scene.rowLabel(0, r)), text(scene.rowLabel(1, r)), text(scene.rowLabel(2, r)),
                text(scene.rowLabel(3, r))};
    }
    // A node that is not found counts as not shown. A false result therefore covers both a hidden
    // node and a missing one.
    static bool shown(GameNode& scene, const char* name)
    {
        GameNode* node = scene.findChild(name, true);
        return node && node->isVisible();
    }
    // Evaluates a Lua expression and returns its value as text; the return keyword is added here,
    // so callers pass an expression and not a statement.
    static std::string luaText(const std::string& expression)
    {
        return getApplication()->getLuaState()->doString("return " + expression).toString();
    }
    static void lua(const std::string& source) { getApplication()->getLuaState()->doString(source); }
    // Moves the application's animation tree on in one step, without real time passing. Delayed
    // events and zooms follow this clock, while the score screen's wait for the service follows
    // the time given to its tick().
    static void advance(int ms) { getApplication()->getAnimTree()->frameStep(ms); }
    // Location numbers start at 1 and the array at 0, so number 6 marks entry 5. Zero must not be
    // passed.
    static void seeLocations(FarwanderPlayer& player, std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            player.m_locations[number - 1].m_beenSeen = true;
    }

    // Members are destroyed in reverse order: the data first, then the environment and directory
    // guards, and the user folders last.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

// Fills the local table by hand and reads the rows back. A score carries two values: the items
// times one million plus the seconds used. So 12000045 shows as 12 items in 0:45, and 3000125 as 3
// items in 125 seconds, which is 2:05.
TEST_F(FlashbackTest, LocalListShowsItemsAndTimeOfEachRunAndTheBestRunsStatistics)
{
    withGame([&](FarwanderPlayer& player) {
        // The statistics come from the player and the rows from the table, so each source gets its
        // own data. The 45 here reappears as "0:45" and the 12 as the highest item count.
        player.addFlashbackScore(12000045, 45, 12);
        const std::shared_ptr<HighScoreTable> table = SceneFlashbackHighScores::getLocalScoreTable();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->maxEntries, 10);
        // The local list is the high score manager's table named "0", the same object and not a
        // copy, so entries added through either are seen by both.
        EXPECT_EQ(getApplication()->getHighScoreManager()->getTable("0"), table);
        // The entries go in before the screen opens, because the rows are checked straight after
        // opening, with no tick between.
        table->addEntry(std::make_shared<FarwanderScoreEntry>(1, UTF8String("Ann"), 12000045));
        table->addEntry(std::make_shared<FarwanderScoreEntry>(2, UTF8String("Bob"), 3000125));
        // An entry of another class keeps its row empty.
        table->addEntry(std::make_shared<HighScoreEntry>(3, UTF8String("Plain"), 1));

        const SmartPtr<SceneFlashbackHighScores> scene = openScores(false);
        ASSERT_TRUE(scene);
        EXPECT_FALSE(scene->isShowingGlobal());
        EXPECT_EQ(row(*scene, 0), (std::vector<std::string>{"1.", "Ann", "0:45", "12"}));
        EXPECT_EQ(row(*scene, 1), (std::vector<std::string>{"2.", "Bob", "2:05", "3"}));
        EXPECT_EQ(row(*scene, 2), (std::vector<std::string>{"", "", "", ""}));
        // Rows lie 31 apart from y 264, so the twelfth, index 11, is at 605. The screen has this
        // row although the local table holds at most ten entries, because the online list fills
        // twelve.
        EXPECT_EQ(scene->rowLabel(0, 11)->getY(), 264.0f + 31.0f * 11);
        // With online scores off: no list buttons, no paging, no message.
        for (const char* name : {"BUTTON_LOCAL", "BUTTON_GLOBAL", "ScrollUp", "ScrollDown"})
            EXPECT_FALSE(shown(*scene, name)) << name;
        EXPECT_FALSE(scene->getMessageLabel()->isVisible());
        EXPECT_FALSE(scene->isWaitingOnline());
        EXPECT_EQ(text(dynamic_cast<Label*>(scene->findChild("PLAYERNAME_CURRENT", true))), "Tester");
        EXPECT_EQ(text(dynamic_cast<Label*>(scene->findChild("LABEL_FLASHBACK_TOTALTIMESUSED", true))), "0:45");
        EXPECT_EQ(text(dynamic_cast<Label*>(scene->findChild("LABEL_FLASHBACK_HIGHESTITEMCOUNT", true))), "12");
        // Opening the score screen marks the player as having played the mode. The menu reads this
        // same flag to choose between starting a run and showing the scores.
        EXPECT_TRUE(player.m_playedFirstFlashbackMode);
        EXPECT_TRUE(player.m_tutorialsSeen[0]);
    });
}

// With no run recorded the labels must still be filled: counts read "0" and the time reads "0:00",
// with two digits for the seconds.
TEST_F(FlashbackTest, AFreshPlayerSeesZeroStatistics)
{
    withGame([&](FarwanderPlayer&) {
        const SmartPtr<SceneFlashbackHighScores> scene = openScores(false);
        ASSERT_TRUE(scene);
        for (const char* name : {"LABEL_FLASHBACK_TOTALSTAGESCOMPLETED", "LABEL_FLASHBACK_TOTALITEMSFOUND",
                                 "LABEL_FLASHBACK_HIGHESTITEMCOUNT"})
            EXPECT_EQ(text(dynamic_cast<Label*>(scene->findChild(name, true))), "0") << name;
        EXPECT_EQ(text(dynamic_cast<Label*>(scene->findChild("LABEL_FLASHBACK_TOTALTIMESUSED", true))), "0:00");
    });
}

// Play follows the current player, who may be chosen after the screen shows: off while that
// player has seen no place (a press then starts nothing), on once the player has one.
TEST_F(FlashbackTest, PlayIsOffWhileTheCurrentPlayerHasNoPlaceToRevisit)
{
    withGame([&](FarwanderPlayer&) {
        SceneManager* manager = getApplication()->getSceneManager();
        const SmartPtr<SceneFlashbackHighScores> scene = openScores(false);
        ASSERT_TRUE(scene);
        auto* play = dynamic_cast<Button*>(scene->findChild("BUTTON_PLAY", true));
        ASSERT_NE(play, nullptr);
        EXPECT_FALSE(play->isEnabled());
        // The event is sent straight to the scene, past the disabled button, so the scene itself
        // has to refuse when there is no place to go to.
        scene->handleEvent("Start Flashback Game", nullptr);
        EXPECT_EQ(manager->getPendingScene(), nullptr);

        auto traveller = std::make_shared<FarwanderPlayer>(UTF8String("Ann"));
        seeLocations(*traveller, {6});
        PlayerManager* players = getApplication()->getPlayerManager();
        players->addPlayer(traveller);
        // withGame() already made "Tester" current, and adding a second player is not relied on to
        // change that, so "Ann" is chosen by name.
        players->setCurrentPlayer("Ann");
        // The button's state is looked up again in the tick. A step of zero milliseconds is
        // enough, as no time has to pass.
        scene->tick(0);
        EXPECT_TRUE(play->isEnabled());
    });
}

// Pages through 30 entries served by a local server. Pages start at 0, 12 and 24, and the last one
// holds six rows. Places shown count from 1 while the server's names count from 0, so the twelfth
// row reads "12." beside "Seed 11".
TEST_F(FlashbackTest, GlobalListFillsTwelveRowsAPageFromTheServiceWithoutHoldingAFrame)
{
    TestServer server("key", 30);
    ASSERT_TRUE(server.running());
    withGame([&](FarwanderPlayer&) {
        getApplication()->getBasicProperties()->setString("HIGHSCORE_REQUEST_URL", server.address("ok"));
        // The limit of one second is wide enough for a slow machine, yet it would still catch an
        // opening that waited for a service that does not answer.
        const auto start = std::chrono::steady_clock::now();
        const SmartPtr<SceneFlashbackHighScores> scene = openScores(true);
        ASSERT_TRUE(scene);
        // Showing the screen starts the requests and returns: it waits for none of them.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_TRUE(scene->isShowingGlobal());
        EXPECT_TRUE(shown(*scene, "BUTTON_LOCAL"));
        EXPECT_FALSE(shown(*scene, "BUTTON_GLOBAL"));
        EXPECT_EQ(text(scene->getMessageLabel()), "updating");
        // Waits for the replies in real time, for up to 1000 rounds of 5 ms. The ticks pass zero
        // milliseconds, so the scene's own time limit for requests does not move on during this
        // wait.
        auto settle = [&] {
            for (int i = 0; i < 1000 && scene->isWaitingOnline(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                scene->tick(0);
            }
            ASSERT_FALSE(scene->isWaitingOnline());
        };
        settle();
        EXPECT_FALSE(scene->getMessageLabel()->isVisible());
        // The count is that of the whole online list and not of the page: 30, with twelve rows
        // filled. Paging depends on it, as it tells whether a further page exists.
        EXPECT_EQ(scene->getOnlineEntryCount(), 30);
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(text(scene->rowLabel(0, r)), std::to_string(r + 1) + ".") << r;
        EXPECT_EQ(text(scene->rowLabel(1, 11)), "Seed 11");
        EXPECT_TRUE(shown(*scene, "ScrollDown"));
        EXPECT_TRUE(dynamic_cast<Button*>(scene->findChild("ScrollDown", true))->isEnabled());
        EXPECT_FALSE(dynamic_cast<Button*>(scene->findChild("ScrollUp", true))->isEnabled());

        // Each scroll starts new requests, so settle() has to run again before the rows are read.
        scene->handleEvent("ScrollDown", nullptr);
        settle();
        EXPECT_EQ(scene->getFirstPlace(), 12);
        EXPECT_EQ(row(*scene, 0)[0], "13.");
        EXPECT_EQ(row(*scene, 11)[1], "Seed 23");
        scene->handleEvent("ScrollDown", nullptr);
        settle();
        EXPECT_EQ(scene->getFirstPlace(), 24);
        // Row index 5 on the page that starts at 24 is place 24 + 5 + 1 = 30, the last one. The
        // next row must be cleared, or it would keep the text of the page before.
        EXPECT_EQ(row(*scene, 5)[0], "30.");
        EXPECT_EQ(row(*scene, 6)[0], "");
        // The last page: no further.
        scene->handleEvent("ScrollDown", nullptr);
        settle();
        EXPECT_EQ(scene->getFirstPlace(), 24);

        scene->handleEvent("BUTTON_LOCAL", nullptr);
        EXPECT_FALSE(scene->isShowingGlobal());
        // Changing lists goes back to the first place; the offset of 24 from the online list would
        // lie past the end of a local table of ten.
        EXPECT_EQ(scene->getFirstPlace(), 0);
        // No local score was added in this test, so an empty first row shows that the online texts
        // are gone.
        EXPECT_EQ(row(*scene, 0)[0], "");
        EXPECT_TRUE(shown(*scene, "BUTTON_GLOBAL"));
    });
}

// Runs the game once for each of three addresses: one that answers slowly, one where nothing
// listens and one that returns an error. The outcome has to be the same for all three: the error
// text, empty rows and no paging.
TEST_F(FlashbackTest, ASilentOrFailingServiceShowsTheErrorWithoutHoldingAFrame)
{
    TestServer server("key", 30);
    ASSERT_TRUE(server.running());
    for (const std::string& address : {server.address("slow"), TestServer::absentAddress(), server.address("500")}) {
        SCOPED_TRACE(address);
        withGame([&](FarwanderPlayer&) {
            getApplication()->getBasicProperties()->setString("HIGHSCORE_REQUEST_URL", address);
            const SmartPtr<SceneFlashbackHighScores> scene = openScores(true);
            ASSERT_TRUE(scene);
            // The scene's own clock gives the requests up after five seconds; no frame waits.
            int elapsed = 0;
            // Each round adds 40 ms to the scene's clock without sleeping, so five seconds of game
            // time pass in far less real time. Going on to 6000 leaves a second beyond the limit,
            // and the loop ends sooner if the requests fail sooner.
            for (; elapsed <= 6000 && scene->isWaitingOnline(); elapsed += 40) {
                const auto start = std::chrono::steady_clock::now();
                scene->tick(40);
                // Measures real time for a single tick. A tick that waited on the network, even
                // once, would go over half a second here.
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
            }
            EXPECT_FALSE(scene->isWaitingOnline());
            EXPECT_TRUE(scene->getMessageLabel()->isVisible());
            EXPECT_EQ(text(scene->getMessageLabel()), "no scores");
            EXPECT_EQ(row(*scene, 0)[0], "");
            EXPECT_EQ(scene->getOnlineEntryCount(), 0);
            EXPECT_FALSE(shown(*scene, "ScrollDown"));
        });
    }
}

// Checks pickNextLocation(), which fills the player's queue and names the first place in it
// without taking it off. Starting a game is what takes it off, as the next test shows.
TEST_F(FlashbackTest, PlanOfARun)
{
    withGame([&](FarwanderPlayer& player) {
        // Nothing seen: no plan, and no game starts.
        EXPECT_EQ(SceneFlashbackHighScores::pickNextLocation(), "");
        EXPECT_FALSE(SceneFlashbackHighScores::startFlashbackGame());
        EXPECT_EQ(getApplication()->getSceneManager()->getPendingScene(), nullptr);

        // Up to six seen: exactly those, in table order.
        seeLocations(player, {12, 2, 7, 3, 9});
        // A count left from an earlier run is put in so that the reset to 0 by a new plan can be
        // seen.
        player.m_flashbackRunPortals = 4;
        // The first number in the queue is 2, the place named "Snow". The places were marked out
        // of order, yet the queue follows the table.
        EXPECT_EQ(SceneFlashbackHighScores::pickNextLocation(), "Snow");
        EXPECT_EQ(std::vector<int>(player.m_locationQueue.begin(), player.m_locationQueue.end()),
                  (std::vector<int>{2, 3, 7, 9, 12}));
        EXPECT_EQ(player.m_flashbackRunPortals, 0);

        // More than six: up to 400 places, each within four places after the one before.
        seeLocations(player, {1, 4, 5, 14, 16});
        // The ten places seen so far, five from each call. None of them is more than three numbers
        // before the next seen one, counting round from 16 to 1, so the plan can go on from any of
        // them.
        const std::set<int> seen = {1, 2, 3, 4, 5, 7, 9, 12, 14, 16};
        EXPECT_FALSE(SceneFlashbackHighScores::pickNextLocation().empty());
        const VQ2::VQVector<int>& queue = player.m_locationQueue;
        ASSERT_FALSE(queue.empty());
        EXPECT_LE(queue.size(), 400);
        for (int i = 0; i < queue.size(); ++i) {
            EXPECT_TRUE(seen.count(queue[i])) << queue[i];
            if (i > 0) {
                // Counts how far a place lies beyond the direct successor of the one before, round
                // the 16 places. From 14 to 1 it is (1 - 1 - 14 + 16) % 16 = 2, and from 16 to 1
                // it is 0. Staying at the same place gives 15 and fails, so the check also rules
                // out repeats in a row.
                const int ahead = (queue[i] - 1 - queue[i - 1] % 16 + 16) % 16;
                EXPECT_LT(ahead, 4) << i;
            }
        }
    });
}

// Only the pending scene is looked at; the switch itself does not happen within the body. The run
// starts at place 5, the lower of the two seen, with a limit of 21000 ms and one item to find.
TEST_F(FlashbackTest, StartingARunPendsAFlashbackPlaySceneAtTheFirstPlannedPlace)
{
    withGame([&](FarwanderPlayer& player) {
        seeLocations(player, {5, 8});
        ASSERT_TRUE(SceneFlashbackHighScores::startFlashbackGame());
        auto* game = dynamic_cast<SceneGame*>(getApplication()->getSceneManager()->getPendingScene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getGameMode(), SceneGame::kModeFlashback);
        EXPECT_EQ(game->getLocationNumber(), 5);
        EXPECT_EQ(game->getTimeLimit(), 21000);
        EXPECT_EQ(game->getItemsToFind(), 1);
        EXPECT_FALSE(game->isTimerHeld());
        // Place 5 has been taken off the queue for this scene and 8 is left for the next jump. The
        // portal count stands at 1, so the first place is already counted.
        EXPECT_EQ(std::vector<int>(player.m_locationQueue.begin(), player.m_locationQueue.end()), std::vector<int>{8});
        EXPECT_EQ(player.m_flashbackRunPortals, 1);
    });
}

// Sends the same menu event twice, with the player's flag changed in between. The first press
// needs a seen place, or there would be no run to start.
TEST_F(FlashbackTest, TheMenusFirstFlashbackPressStartsARunAndLaterOnesShowTheScores)
{
    withGame([&](FarwanderPlayer& player) {
        SceneManager* manager = getApplication()->getSceneManager();
        SmartPtr<SceneSelection> menu(new SceneSelection(manager));
        seeLocations(player, {4});
        menu->handleEvent("BUTTON_FLASHBACK_STARTMODE", nullptr);
        auto* game = dynamic_cast<SceneGame*>(manager->getPendingScene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getGameMode(), SceneGame::kModeFlashback);
        EXPECT_EQ(game->getLocationNumber(), 4);

        // Set by hand here; in the game, opening the score screen sets it.
        player.m_playedFirstFlashbackMode = true;
        menu->handleEvent("BUTTON_FLASHBACK_STARTMODE", nullptr);
        ASSERT_NE(manager->getPendingScene(), nullptr);
        EXPECT_EQ(manager->getPendingScene()->getName(), "SCENE_FLASHBACKHIGHSCORES");
    });
}

// Opens three dialogs on the current scene and sends them their commands. Where a command leads is
// read from the pending scene, which is cleared between the checks so that one result cannot pass
// for the next.
TEST_F(FlashbackTest, DialogsOfARunLeadWhereTheirCommandsSay)
{
    withGame([&](FarwanderPlayer& player) {
        SceneManager* manager = getApplication()->getSceneManager();
        Scene* here = manager->getCurrentScene();
        auto open = [&](const std::string& name) {
            Dialog* dialog = here->createDialogByName(name);
            EXPECT_NE(dialog, nullptr) << name;
            if (dialog)
                here->showDialog(dialog);
            return dialog;
        };
        auto pendingName = [&] {
            Scene* pending = manager->getPendingScene();
            return pending ? pending->getName() : std::string();
        };

        auto* share = dynamic_cast<DialogShareHS_OnLine*>(open("DIALOG_SHAREHIGHSCORES_ONLINE"));
        ASSERT_NE(share, nullptr);
        auto* close = dynamic_cast<Button*>(share->findChild("BUTTON_CLOSE_FLASHBACKHIGHSCORES", true));
        // Disabled first, so that the check below proves setCloseCommand() enables the button.
        close->setEnabled(false);
        // The kind passed to setCloseCommand() picks the command put on the button: 5 leads to the
        // menu and 6 to the score screen. A kind outside the known ones, such as 7 below, leaves
        // the command empty.
        const std::pair<int, std::string> kinds[] = {{5, "SCENE_SELECTION"}, {6, "SCENE_FLASHBACKHIGHSCORES"}};
        for (const auto& kind : kinds) {
            share->setCloseCommand(kind.first);
            EXPECT_TRUE(close->isEnabled());
            // Sends whatever command the button now carries, so the test checks where it leads and
            // not how it is spelled.
            share->handleEvent(close->getCommand(), nullptr);
            EXPECT_EQ(pendingName(), kind.second) << kind.first;
            manager->setPendingScene(nullptr);
        }
        share->setCloseCommand(7);
        EXPECT_EQ(close->getCommand(), "");

        auto* sharing = dynamic_cast<Switch*>(share->findChild("SWITCH_SHARE_BEST_TIMES", true));
        // Goes through both states, because a handler that wrote a fixed value would pass with one
        // of them.
        for (bool on : {false, true}) {
            sharing->setChecked(on);
            share->handleEvent("SWITCH_SHARE_BEST_TIMES", nullptr);
            EXPECT_EQ(settings().getOnlineScores(), on);
        }

        auto* stats = dynamic_cast<DialogFlashbackStats*>(open("DIALOG_FLASHBACK_STATS"));
        ASSERT_NE(stats, nullptr);
        stats->handleEvent(DialogFlashbackStats::kMainMenu, nullptr);
        EXPECT_EQ(pendingName(), "SCENE_SELECTION");
        manager->setPendingScene(nullptr);
        // Playing again starts a new run, and that needs at least one place the player has seen.
        seeLocations(player, {6});
        stats->handleEvent(DialogFlashbackStats::kPlayAgain, nullptr);
        EXPECT_EQ(pendingName(), "SCENE_GAME");

        auto* unlock = dynamic_cast<DialogFlashbackUnlock*>(open("DIALOG_SHEEP"));
        ASSERT_NE(unlock, nullptr);
        unlock->handleEvent(DialogFlashbackUnlock::kClose, nullptr);
        // The dialog leaves the scene through the animation tree, so time has to pass before the
        // lookup returns null. The pointer to it is not used after this step.
        advance(2000);
        EXPECT_EQ(here->getDialog("DIALOG_SHEEP"), nullptr);
    });
}

// Uses two scenes with the same schedule and a different player state. The Lua countdown stands in
// for the game's own and notes the text of the label it is given, which also shows that the labels
// are made before the call.
TEST_F(FlashbackTest, TheFirstLocationOfTheFirstRunWaitsForTheIntroTutorialInsteadOfFlashing)
{
    withGame([&](FarwanderPlayer& player) {
        lua("function countDownToFlash(scene, ready, set, go) note('count ' .. ready:getText()) end");
        player.m_showTutorials = true;
        player.m_playedFirstFlashbackMode = false;
        SmartPtr<FlashProbe> first = flashScene();
        first->scheduleFlashSequence();
        EXPECT_TRUE(first->m_flashSequencePending);
        // Twice the usual delay of 500 ms, so an empty list means the countdown was held back and
        // not merely late.
        advance(1000);
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "");

        // Any later location, or a player who has played before, counts down after 500 ms.
        player.m_playedFirstFlashbackMode = true;
        SmartPtr<FlashProbe> later = flashScene();
        later->scheduleFlashSequence();
        // One millisecond short of the delay, then the last one, which pins the delay to exactly
        // 500 ms. The first scene still lives through these steps, so the single entry below shows
        // that it does not join in.
        advance(499);
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "");
        advance(1);
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "count Ready");
        // The sequence stays pending while the countdown runs; it is the flash that clears it, as
        // the next test checks.
        EXPECT_TRUE(later->m_flashSequencePending);
        // The modifier root is marked removed when a test is done with a scene, because the tree
        // that advance() steps belongs to the application and not to the scene.
        first->getModifierRoot()->setRemoved(true);
        later->getModifierRoot()->setRemoved(true);
    });
}

// The countdown is what leads to the flash, so without a fallback a script that lacks it or fails
// would leave the clock held and the run stuck. Both cases must flash at once and release the
// clock.
TEST_F(FlashbackTest, AMissingOrFailingCountDownFlashesAtOnce)
{
    for (const char* script : {"countDownToFlash = nil", "function countDownToFlash() error('broken') end"}) {
        SCOPED_TRACE(script);
        withGame([&](FarwanderPlayer&) {
            lua(script);
            SmartPtr<FlashProbe> scene = flashScene();
            // Both flags are set by hand to the state of a scene waiting for its flash; otherwise
            // their being false afterwards would prove nothing.
            scene->m_timerHeld = true;
            scene->m_flashSequencePending = true;
            scene->handleEvent("startFlashSequence", nullptr);
            EXPECT_TRUE(scene->m_cameraFlashActive);
            EXPECT_FALSE(scene->m_flashSequencePending);
            EXPECT_FALSE(scene->m_timerHeld);
            scene->getModifierRoot()->setRemoved(true);
        });
    }
}

// Flashes three times in one scene. The list has four columns, and its rows lie 23 apart around y
// 712: three items make one row at 712, while nine make three rows at 689, 712 and 735.
TEST_F(FlashbackTest, TheFlashShowsCopiesOfTheItemsAboveTheWhiteScreenAndLaysTheListOut)
{
    withGame([&](FarwanderPlayer&) {
        SmartPtr<FlashProbe> scene = flashScene();
        // The white screen is put in by hand and must be a child of the scene, since the copies
        // are placed beside it under the same parent.
        scene->m_whiteBackground = SceneGame::SpritePtr(new Sprite());
        GameNode::addChild(scene->m_whiteBackground.get(), scene.get());
        const struct {
            int items;
            std::vector<float> rows;
        } cases[] = {{3, {712, 712, 712}}, {9, {689, 689, 689, 689, 712, 712, 712, 712, 735}}};
        for (const auto& c : cases) {
            // The lists of the case before are emptied first, so that the second flash handles
            // nine items and not twelve.
            scene->m_itemsLeft.clear();
            scene->m_itemListLabels.clear();
            for (int i = 0; i < c.items; ++i) {
                SmartPtr<FindableItem> item(new FindableItem());
                item->m_kind = FindableItem::kNormal;
                item->setLocation(10.0f * i, 20.0f);
                GameNode::addChild(item.get(), scene.get());
                scene->m_itemsLeft.push_back(SceneGame::SpritePtr(item.get()));
                SmartPtr<Label> listLabel(new Label());
                GameNode::addChild(listLabel.get(), scene.get());
                scene->m_itemListLabels.push_back(listLabel.get());
            }
            scene->playFlashbackRevealFlash();
            // The count equals this case's items, so a new flash starts its list of copies afresh
            // instead of adding to the old one.
            ASSERT_EQ(scene->m_flashFadeNodes.size(), c.items);
            EXPECT_TRUE(scene->m_whiteBackground->isVisible());
            // The sibling is the next node in front, so the copy with the highest index lies
            // directly over the white screen.
            EXPECT_FLOAT_EQ(scene->m_whiteBackground->getAlpha(), 0.9f);
            // The white screen sits behind the HUD, the copies right above it.
            EXPECT_EQ(scene->m_whiteBackground->getSibling(), scene->m_flashFadeNodes[c.items - 1]);
            for (int i = 0; i < c.items; ++i) {
                auto* copy = dynamic_cast<FindableItem*>(scene->m_flashFadeNodes[i]);
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy->getParent(), scene->m_whiteBackground->getParent());
                EXPECT_FLOAT_EQ(copy->getAlpha(), 0.9f);
                // The column is the index modulo 4. Item 8 of nine is in column 0, x 173, on the
                // third row, y 735.
                EXPECT_EQ(scene->m_itemListLabels[i]->getX(), (std::vector<float>{173, 350, 527, 703})[i % 4]);
                EXPECT_EQ(scene->m_itemListLabels[i]->getY(), c.rows[i]) << i;
                EXPECT_TRUE(scene->m_itemListLabels[i]->isVisible());
            }
        }
        // Only the scene's first flash resets the clock to 21 s.
        EXPECT_EQ(scene->m_timeLimit, 21000);
        // A value no flash would set, so an unchanged 5000 shows that the clock was left alone.
        scene->m_timeLimit = 5000;
        scene->playFlashbackRevealFlash();
        EXPECT_EQ(scene->m_timeLimit, 5000);
        scene->getModifierRoot()->setRemoved(true);
    });
}

// Calls reversePortal() in states where no zoom can start. In each the list of visited places ends
// up empty and input is on again; the closing effect is noted in the first two and left out in the
// third.
TEST_F(FlashbackTest, TheReversePortalEndsItsRunWhenNoWayLeadsBack)
{
    withGame([&](FarwanderPlayer&) {
        // One starting state: the visited places, oldest first, the number of jumps already made,
        // and the calls expected in the Lua record.
        struct Case {
            const char* what;
            std::vector<std::string> visited;
            int jumps;
            const char* calls;
        };
        const Case cases[] = {
            // The last place left: the end effect on this jump; the place has no portal back here.
            {"one visited place", {"Candy"}, 0, "pyro"},
            // A place the data does not have leaves no portal: the run ends as after its last jump.
            {"no portal back", {"Candy", "Nowhere"}, 0, "pyro"},
            {"sixth call", {"Candy", "Snow"}, 6, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The record is emptied for each case, since they share one game and one Lua state.
            lua("calls = {}");
            lua("function doEndReversePortalingPyro(scene) note('pyro') end");
            SmartPtr<FlashProbe> scene = flashScene();
            for (const std::string& name : c.visited)
                scene->m_visitedLocations.push_back(UTF8String(name));
            // With six jumps already counted the chain is at its limit, so the call just clears
            // the list and plays no effect.
            scene->m_reverseJumpCount = c.jumps;
            scene->reversePortal();
            EXPECT_TRUE(scene->m_visitedLocations.empty());
            EXPECT_EQ(luaText("table.concat(calls, ',')"), c.calls);
            // The chain is over: the scene takes input again for the score dialog.
            EXPECT_TRUE(scene->selfInputActive);
            scene->getModifierRoot()->setRemoved(true);
        }

        // Without the closing effect's script the score dialog's event comes at once.
        lua("calls = {}\ndoEndReversePortalingPyro = nil");
        SmartPtr<FlashProbe> scene = flashScene();
        scene->m_visitedLocations.push_back(UTF8String("Candy"));
        scene->reversePortal();
        EXPECT_FALSE(scene->m_reversePortalRunning);
        // The call counts itself even though it leads nowhere: 0 becomes 1.
        EXPECT_EQ(scene->m_reverseJumpCount, 1);
        scene->getModifierRoot()->setRemoved(true);
    });
}

// Follows one jump from start to end. The last name in the list is the place to return to, so
// "Candy" is built and zoomed out of, and "Bugs" stays behind for the second jump.
TEST_F(FlashbackTest, AReverseJumpZoomsOutThroughThePortalBackAndArrivesAtThePlaceBefore)
{
    withGame([&](FarwanderPlayer&) {
        lua("function doEndReversePortalingPyro(scene) note('pyro') end");
        SmartPtr<FlashProbe> scene = flashScene("Snow");
        // The jump needs a current place with a root node to shrink into the portal. "Snow" has no
        // blueprint in the data, so a bare sprite takes its part.
        SmartPtr<Sprite> snow = standAt(*scene, "Snow");
        for (const char* name : {"Bugs", "Candy"})
            scene->m_visitedLocations.push_back(UTF8String(name));

        scene->reversePortal();
        // Input is off while the zoom runs and comes back when the chain ends.
        EXPECT_FALSE(scene->selfInputActive);
        EXPECT_TRUE(scene->m_reversePortalRunning);
        ASSERT_TRUE(scene->m_zoomViewport);
        auto* candy = dynamic_cast<Sprite*>(scene->m_zoomViewport.get());
        ASSERT_NE(candy, nullptr);
        EXPECT_EQ(candy->getName(), "Candy");
        EXPECT_EQ(candy->getParent(), scene.get());
        GameNode* layer = candy->findChild("LAYER", true);
        GameNode* portal = candy->findChild("PORTAL_SNOW", true);
        ASSERT_TRUE(layer && portal);
        // The current place sits at the portal's size behind the portal's layer; the returning
        // place is magnified to match.
        EXPECT_EQ(snow->getParent(), candy);
        EXPECT_EQ(snow->getSibling(), layer);
        // The portal is 256 wide and a place 1024, so the current place shrinks to 256 / 1024 =
        // 0.25. The returning place grows by the inverse, 4, and the two together leave the
        // current place at its former size on the screen.
        EXPECT_FLOAT_EQ(snow->getScaleX(), 0.25f);
        EXPECT_FLOAT_EQ(candy->getScaleX(), 4.0f);
        // The portal itself is hidden because the current place now stands where it was.
        EXPECT_FALSE(portal->isVisible());
        // Nothing is noted yet: with "Bugs" still in the list, this was not the last jump.
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "");

        // Depth 100: the zoom takes 2000 ms; then the place before takes over and the last
        // jump, with no place left behind it, plays the end effect.
        advance(1990);
        // At 1990 ms the old place is still the current one; the next step goes past 2000 ms and
        // completes the change.
        EXPECT_EQ(scene->m_locationRoot.get(), snow.get());
        advance(20);
        EXPECT_EQ(scene->m_locationRoot.get(), candy);
        // "Candy" is location 1, so the number has changed along with the root node.
        EXPECT_EQ(scene->m_locationNumber, 1);
        EXPECT_FLOAT_EQ(candy->getScaleX(), 1.0f);
        // It covers the screen again, as when it was played.
        const BoxF covered = GameNode::getScreenBounds(candy, false);
        EXPECT_NEAR(covered.minX, 0.0f, 0.5f);
        EXPECT_NEAR(covered.minY, 0.0f, 0.5f);
        EXPECT_NEAR(covered.maxX, 1024.0f, 0.5f);
        EXPECT_NEAR(covered.maxY, 768.0f, 0.5f);
        // The sprite can still be asked because the test holds its own pointer to it.
        EXPECT_TRUE(snow->isRemoved());
        // The arrival calls reversePortal() again, which makes the count 2. That second jump takes
        // "Bugs", the last name, and so plays the end effect; with no blueprint for it, the chain
        // stops there and the list is empty.
        EXPECT_EQ(scene->m_reverseJumpCount, 2);
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "pyro");
        EXPECT_TRUE(scene->m_visitedLocations.empty());
        scene->getModifierRoot()->setRemoved(true);
    });
}

// Differs from the jump above in having one visited place, so the effect belongs to the first call
// and the second one has nothing left to do.
TEST_F(FlashbackTest, AReverseChainPlaysItsEndEffectOnceThoughItsLastCallFindsNoPlaceLeft)
{
    withGame([&](FarwanderPlayer&) {
        lua("calls = {}");
        lua("function doEndReversePortalingPyro(scene) note('pyro') end");
        SmartPtr<FlashProbe> scene = flashScene("Snow");
        SmartPtr<Sprite> snow = standAt(*scene, "Snow");
        scene->m_visitedLocations.push_back(UTF8String("Candy"));

        // The one place left: its jump plays the end effect; the call that ends the chain after
        // it finds the list empty and must not play it again (the run's result would be offered
        // twice).
        scene->reversePortal();
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "pyro");
        // Goes past the 2000 ms zoom, so the arrival and the call that follows it have both
        // happened before the checks.
        advance(2010);
        EXPECT_EQ(scene->m_locationNumber, 1);
        // Two calls were counted and one effect was noted, which shows that the second call did
        // run and kept quiet.
        EXPECT_EQ(scene->m_reverseJumpCount, 2);
        EXPECT_EQ(luaText("table.concat(calls, ',')"), "pyro");
        scene->getModifierRoot()->setRemoved(true);
    });
}

// Sends the same two keys with the switch off and then on. The order matters: the switch is set
// for the second round and not cleared in the loop.
TEST_F(FlashbackTest, DeveloperKeysActOnlyWithTheirSwitch)
{
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        if (developer)
            environment.set(SceneGame::kDeveloperKeysSwitch, "1");
        withGame([&](FarwanderPlayer&) {
            SmartPtr<FlashProbe> scene = flashScene();
            for (const char* name : {"Candy", "Snow", "Bugs"})
                scene->m_visitedLocations.push_back(UTF8String(name));
            // A count other than 0 or 1, so that both a reset and an untouched value can be told
            // apart.
            scene->m_reverseJumpCount = 3;
            const int kF1 = 0x35;
            const int kF4 = 0x38;
            // Both keys report true with the switch on or off, so the return value does not tell
            // whether a key acted. The state of the run does, and F1 leaves the list of places as
            // it was in both rounds.
            EXPECT_TRUE(scene->onKeyDown(std::make_shared<KeyboardMessageData>(0, kF1)));
            EXPECT_EQ(scene->m_visitedLocations.size(), 3);
            EXPECT_TRUE(scene->onKeyDown(std::make_shared<KeyboardMessageData>(0, kF4)));
            if (developer) {
                // The last entry goes and the jump count starts again; the place before has no
                // portal back in the tests' data, so the run ends there.
                EXPECT_EQ(scene->m_reverseJumpCount, 1);
                EXPECT_TRUE(scene->m_visitedLocations.empty());
            } else {
                EXPECT_EQ(scene->m_visitedLocations.size(), 3);
                EXPECT_EQ(scene->m_reverseJumpCount, 3);
                EXPECT_FALSE(scene->m_reversePortalRunning);
            }
            scene->getModifierRoot()->setRemoved(true);
        });
    }
}
