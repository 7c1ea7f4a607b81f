// The end of a level: the check after each found animation, all found by mode, what follows a
// story level, level complete and the start level's reveal, the automatic portal, the flashback
// score and the end of a run, the scoring dialog's summary, reveal, skip and resume, the end of a
// dream and the chase. Players are made at the player-store tool's points.
#include "../GameTestSupport.h"
#include "PlayerStores.h"

#include "dialogs/DialogScoring.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/LabelLetters.h"
#include "gui/SceneManager.h"
#include "highscores/HighScoreManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceManager.h"
#include "resources/BasicProperties.h"
#include "scene/AnimTree.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/GameLoading.h"
#include "scenes/Portal.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// SceneGame with the members below made public, so that a test can set up a state directly and
// read back the result. It also keeps the names of the events it receives. The game builds it from
// the EndProbe element in the data file, so play() has to register its factory before level() asks
// for the scene.
class EndProbe : public SceneGame {
public:
    using SceneGame::SceneGame;
    using SceneGame::m_activePortal;
    using SceneGame::m_attributes;
    using SceneGame::m_autoPortalScheduled;
    using SceneGame::m_chaseStepsLeft;
    using SceneGame::m_chaseText;
    using SceneGame::m_chaseTextNumber;
    using SceneGame::m_clicksEnabled;
    using SceneGame::m_destinationName;
    using SceneGame::m_fillChar;
    using SceneGame::m_flashbackItemsFound;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_levelDone;
    using SceneGame::m_locationRoot;
    using SceneGame::m_menuButton;
    using SceneGame::m_portalCandidates;
    using SceneGame::m_portals;
    using SceneGame::m_runEndReason;
    using SceneGame::m_runTime;
    using SceneGame::m_shadowyFigure;
    using SceneGame::m_timeLimit;
    using SceneGame::m_timerHeld;
    using SceneGame::m_visitedLocations;
    using SceneGame::m_wormholeEffects;

    // The string events that reached the scene, in order.
    void handleEvent(const std::string& command, void* data) override
    {
        // Recorded before the base class acts, so an event raised while this one is being handled
        // comes after it in the list.
        events.push_back(command);
        SceneGame::handleEvent(command, data);
    }
    // Counts exact matches of the whole command, which lets a test tell an event sent once from
    // one sent again by a repeated check.
    int eventCount(const std::string& command) const
    {
        int count = 0;
        for (const std::string& event : events)
            count += event == command ? 1 : 0;
        return count;
    }
    std::vector<std::string> events;

    using _Factory = GameClassFactory<EndProbe>;
};

// Builds the XML of one sprite. The children vector is left out when there are none. The extra
// text goes straight into the opening tag, so it must start with a space and bring its own quotes,
// as in " visible=\"false\"". Nothing is escaped.
std::string sprite(const std::string& name, int x = 0, int y = 0, int w = 40, int h = 40,
                   const std::string& children = "", const std::string& extra = "")
{
    return "<Sprite name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" + extra + ">" +
           (children.empty() ? "" : "<Vector id=\"children\">" + children + "</Vector>") + "</Sprite>";
}

std::string label(const std::string& name)
{
    return "<Label name=\"" + name + "\" text=\"\"/>";
}

// The target location goes into data1. Place and size are fixed apart from x: a portal at x 360
// has its middle at 360 + 50 = 410 across and 60 + 40 = 100 down, the point the chase test
// expects.
std::string portal(const std::string& name, const std::string& target, int x)
{
    return "<Portal name=\"" + name + "\" data1=\"" + target + "\" x=\"" + std::to_string(x) +
           "\" y=\"60\" width=\"100\" height=\"80\"/>";
}

// The text key is derived from the name, so N1 asks for ITEM_N1. Without a data1 argument the
// attribute is left out altogether rather than written empty.
std::string item(const std::string& name, const std::string& data1 = "")
{
    return "<FindableItem name=\"" + name + "\" findableItemType=\"normal\" nameID=\"ITEM_" + name +
           "\" x=\"300\" y=\"300\" width=\"40\" height=\"40\"" + (data1.empty() ? "" : " data1=\"" + data1 + "\"") +
           "/>";
}

// The id sits on the outer sprite and comes back as the name of the scene's location root, while
// the content lies one layer deeper, inside the parallax. Tests therefore look for its nodes with
// a deep search.
std::string location(const std::string& id, const std::string& content)
{
    return "<Sprite id=\"" + id + "\"><Vector id=\"children\"><Parallax name=\"LAYER\" data1=\"10\">"
           "<Vector id=\"children\">" + content + "</Vector></Parallax></Vector></Sprite>";
}

// "Candy" leads to "Snow", twice to "Aquatic" (in two letter cases) and to "Bugs"; its alternate
// form and the others lead back. "Stage" has its curtains.
std::string blueprints()
{
    // One hidden summary panel for each of sixteen place numbers. The scoring dialog picks them by
    // number, so a dream through places 1, 2 and 4 shows SUMM_UNLOCK_SH_1, _2 and _4. The rays
    // start hidden as well, so a visible one was switched on by the dialog.
    std::string panels;
    for (int n = 1; n <= 16; ++n)
        panels += sprite("SUMM_UNLOCK_SH_" + std::to_string(n), 0, 0, 100, 80,
                         sprite("UNLOCK_RAY", 0, 0, 10, 10, "", " visible=\"false\"") + sprite("CHAR_BANNER_NEW") +
                             sprite("CHAR_CEL", 0, 0, 40, 40, sprite("FRAME_TOP") + sprite("FRAME_BOTTOM")) +
                             sprite("CHAR_IMAGE") + label("LEVEL_NAME") + label("LABEL_TIMER_MIN") +
                             label("LABEL_TIMER_TenSec") + label("LABEL_TIMER_OneSec") + sprite("SUMM_UNLOCK_OV"),
                         " visible=\"false\"");
    // The tests count on these differences. Candy has four portals and CandyALT one, which tells
    // the two forms apart. The AQUATIC portal stands ahead of the Aquatic one, so a match that
    // minded letter case would pick the wrong one. StageALT has no curtains, so finding them shows
    // that the normal form is in place.
    return "<Node id=\"blueprints\">" +
           location("Candy", item("N1") + item("N2") + portal("PORTAL_SNOW", "Snow", 60) +
                                 portal("PORTAL_AQUA_UPPER", "AQUATIC", 210) + portal("PORTAL_AQUA", "Aquatic", 360) +
                                 portal("PORTAL_BUGS", "Bugs", 510)) +
           location("CandyALT", item("K1", "sleeper3") + portal("PORTAL_SNOW", "Snow", 60)) +
           location("Snow", item("N1") + portal("PORTAL_CANDY", "Candy", 60) + portal("PORTAL_BUGS", "Bugs", 360)) +
           location("Bugs", item("N1") + portal("PORTAL_CANDY", "Candy", 60)) +
           location("Stage", item("N1") + portal("PORTAL_SNOW", "Snow", 60) +
                                 sprite("37leftcurtain", 0, 0, 512, 600) + sprite("38rightcurtain", 512, 0, 512, 600)) +
           location("StageALT", item("K1", "sleeper4") + portal("PORTAL_SNOW", "Snow", 60)) +
           "<Sprite id=\"DREAM_UNLOCK_BLUEPRINT\"><Vector id=\"children\">" + panels + "</Vector></Sprite>" +
           "<Sprite id=\"DREAMSKIRT_BLUEPRINT\"><Vector id=\"children\">" + sprite("SKIRT_TL") + sprite("SKIRT_TR") +
           sprite("SKIRT_BL") + sprite("SKIRT_BR") + "</Vector></Sprite></Node>";
}

std::string hud()
{
    // FILL_CHAR is the needle whose rotation shows how far the dream has come, and BUTTON_MENU is
    // the button that is disabled once the level is done.
    std::string nodes = sprite("FILL_CHAR", 100, 700, 20, 100) +
                        "<Button name=\"BUTTON_MENU\" x=\"900\" y=\"700\" width=\"60\" height=\"30\"/>";
    // Hidden at the start, so that a test finding one of them visible knows that completing the
    // level has shown it.
    for (const char* name : {"LEVEL_COMPLETE_CLOUD", "CLICK_PORTAL", "LEVEL_COMPLETE"})
        nodes += sprite(name, 300, 300, 100, 50, "", " visible=\"false\"");
    for (const char* name : {"LIST_ITEMS_1", "LIST_ITEMS_2", "LIST_ITEMS_3", "GROUPED_ITEMS"})
        nodes += label(name);
    for (int n = 1; n <= 4; ++n)
        nodes += sprite("RUNE_" + std::to_string(n));
    // The shadowy figure is a component beside the game interface, not a child of it, and starts
    // hidden. The chase makes it visible and moves it next to the location root.
    return "<Vector id=\"components\">" + sprite("GAME_UI_BLUEPRINT", 0, 0, 1024, 768, nodes) +
           sprite("SHADOWY_FIGURE", 0, 0, 40, 40, "", " visible=\"false\"") + "</Vector>";
}

std::string scoringDialog()
{
    // The dialog centres its row of panels on LOCATION_INDEX: three of them stand at x 380, 512
    // and 644, all at y 500. The wake-up text needs the font "test" of the section "fonts", which
    // SetUp declares and copies.
    std::string nodes = "<Button name=\"BUTTON_RESUME\" x=\"800\" y=\"700\" width=\"100\" height=\"40\"/>"
                        "<LabelLetters name=\"WAKEUP_TEXT\" x=\"200\" y=\"60\" font=\"test\" section=\"fonts\"/>" +
                        sprite("LOCATION_INDEX", 512, 500, 100, 80);
    // One hidden portrait for each of the first four sleepers. The dialog shows the one whose
    // number is the current sleeper's, so 3_CHAR for sleeper 3.
    for (int n = 1; n <= 4; ++n)
        nodes += sprite(std::to_string(n) + "_CHAR", 100, 100, 80, 80,
                        sprite("CHARACTER_PORTRAIT") + sprite("CHAR_BLINK") + sprite("BG_2"), " visible=\"false\"");
    return "<DialogScoring id=\"DIALOG_SCORING\" width=\"1024\" height=\"768\"><Vector id=\"components\">" + nodes +
           "</Vector></DialogScoring>";
}

std::string dataFile()
{
    std::string dialogs = scoringDialog() + "<DialogMonocle id=\"DIALOG_MONOCLE\" width=\"300\" height=\"200\"/>";
    // Plain dialogs are enough here, since the tests do not look into them.
    for (const char* name : {"DIALOG_QUIT", "DIALOG_TUTORIAL", "DIALOG_REPLAY", "DIALOG_SHAREHIGHSCORES_ONLINE"})
        dialogs += "<Dialog id=\"" + std::string(name) + "\" width=\"300\" height=\"200\"/>";
    // SCENE_A is the scene play() waits for before it runs a test body. SCENE_MAP and
    // SCENE_FLASHBACKHIGHSCORES are the targets that the end of a dream and the end of a flashback
    // run ask for; the tests read them as the pending scene and do not enter them.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<TestScene id=\"SCENE_A\"/><TestScene id=\"SCENE_MAP\"/><TestScene id=\"SCENE_FLASHBACKHIGHSCORES\"/>"
           "<EndProbe id=\"SCENE_GAME_PROBE\">" +
           hud() +
           "</EndProbe>"
           "<AlphaTransition id=\"TRANSITION_DEFAULT\" time=\"40\"/>"
           "</Node><Node id=\"dialogs\">" +
           dialogs + "</Node>" + blueprints() + "</root>";
}

// Sleeper 3 (the tool's first story) starts at "Candy", sleeper 4 at "Stage"; a dream takes two
// levels. The shadow speaks once four sleepers are done. The reveal waits 1500 ms on the scene.
std::string scriptData()
{
    // The starts table is indexed by sleeper number, and sleepers 5 to 16 fall back to "Nowhere".
    // Since levels is 2, one finished level is half a dream. The functions called by the game
    // write to the global tables reveals and calls, which tests read back through luaText().
    // REVEAL_TERROR ends its sequence with revealComplete, the signal on which the scene goes on.
    return R"LUA(
local starts = { "Snow", "Bugs", "Candy", "Stage" }
sleepers = {}
for n = 1, 16 do
    sleepers[n] = { name = "S" .. n, internalName = "sleeper" .. n, startLevel = starts[n] or "Nowhere",
                    wakeup = "WAKE_" .. n, levels = 2 }
end
shadow_appear = { { charactersCompleted = 4, text = "SHADOW_4" } }
reveals = {}
function REVEAL_TERROR(old, scene)
    table.insert(reveals, old:getName())
    scene:beginAnimation("reveal")
    scene:addSequentialAnimation(1, { delay = 1500 })
    scene:addSequentialAnimation(2, { revealComplete = true })
end
calls = {}
function jumpShadowyFigureThroughSpecificWormhole(figure, effect, x, y, skirt)
    table.insert(calls, "jump " .. figure:getName() .. " " .. x .. " " .. y)
end
function fadeOutChaseSequenceText(back, text) table.insert(calls, "fade " .. text:getText()) end
-- The shadowy figure crosses the skirt; its script wakes the sleeper later, not here.
function shadowSequence(figure, skirt, scene) table.insert(calls, "shadow") end
)LUA";
}

// Moves the animation tree on by the whole time in a single step, independent of the real clock. A
// test that checks a boundary therefore splits the time itself, for example 999 and then 1.
void advance(int ms)
{
    getApplication()->getAnimTree()->frameStep(ms);
}

// Gives each test its own data folder and script. play() starts a whole game and can be called
// several times in one test, once per case; the other helpers reach into the running game, so they
// belong inside a play() body.
class LevelEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. The two tests below that use
        // plain TEST do not go through this fixture and run without a display.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        // Done first, because the game opens its properties, fonts and scripts by paths relative
        // to the current directory.
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.write("properties/application.xml",
                   GameFixtureData::manifest("<Node name=\"resourcemanager\"><Vector id=\"files\">"
                                             "<Node file=\"properties/resources.xml\"/></Vector></Node>"
                                             "<Node name=\"highscoremanager\"/><Node name=\"playermanager\"/>"));
        data.write("properties/data.xml", dataFile());
        // Declares the section "fonts" with the font "test". The scoring dialog's wake-up text
        // refers to both names, and so does the test of the font pages.
        data.write("properties/resources.xml", "<R><Vector id=\"Sections\"><Section name=\"fonts\">"
                                               "<Font id=\"test\" file=\"fonts/test.xml\"/></Section></Vector></R>");
        for (const char* file : {"test.xml", "test_fill.png", "test_outline.png"})
            data.write(std::string("fonts/") + file, readFileText(std::string(VQ2_TEST_FONT_DIR) + "/" + file));
        // The level-end script comes last, so where it sets a global that the earlier text has set
        // too, its value is the one that stays.
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") +
                                                   GameFixtureData::gameScript() + scriptData());
    }

    // Runs the game; once SCENE_A is active, with the player "Tester" at the tool's point, runs
    // the body.
    void play(const std::string& point, const std::function<void()>& body)
    {
        // The driver returns true to let the game run on until SCENE_A is active, and false to end
        // it after the body. It captures the point and the body by reference, which holds because
        // runGame() below returns before play() does.
        FunctionDriver driver([&](GameView& view, int) {
            Scene* scene = view.currentScene();
            if (!scene || scene->getName() != "SCENE_A" || scene->getState() != Scene::kActive)
                return true;
            Application& app = view.application();
            // Must come before the body, since level() creates a scene whose element in the data
            // file is EndProbe. The factory belongs to this application, so it is registered again
            // in each game.
            app.getObjectFactory()->registerFactory("EndProbe", EndProbe::_Factory::make(app.getLuaState()));
            std::string error;
            std::shared_ptr<FarwanderPlayer> made = FarwanderPlayers::makePlayer({"Tester", point}, error);
            // EXPECT instead of ASSERT, because ASSERT returns without a value and this lambda
            // returns a bool. The check below ends the game without running the body.
            EXPECT_TRUE(made) << error;
            if (!made)
                return false;
            // A player stored by an earlier run of the same test gives way.
            PlayerManager& players = *app.getPlayerManager();
            // Repeated until the name is free, as the player is added under the same name straight
            // afterwards and then has to be the current one.
            while (players.isNameTaken("Tester"))
                players.removePlayer("Tester");
            players.addPlayer(made);
            EXPECT_EQ(players.getCurrentPlayer(), made);
            // Keeps a finished flashback run on the local score table, which is where the test of
            // a new result looks for it.
            if (auto* settings = dynamic_cast<FarwanderGameSettings*>(app.getGameSettings()))
                settings->setOnlineScores(false);
            // Each name carries its number, so a summary panel showing "Place 2" proves that it
            // was filled for the second place.
            for (int n = 1; n <= 16; ++n)
                app.getBasicProperties()->setString("LOCATION_NAME_" + std::to_string(n), "Place " + std::to_string(n));
            // The text behind the key that shadow_appear names for four completed sleepers.
            app.getBasicProperties()->setString("SHADOW_4", "Someone else walks here.");
            // A failed ASSERT inside the body returns from the body alone, so the game is still
            // ended in the normal way.
            body();
            return false;
        });
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut);
    }

    // Follows the profile pointer without a check, so it needs a current player, which play() has
    // set before the body starts.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    static SceneManager& scenes() { return *getApplication()->getSceneManager(); }
    static void lua(const std::string& code) { getApplication()->getLuaState()->doString(code); }
    // Puts "return " in front of the text, so it takes an expression, not a statement. Tables have
    // to be joined into a string first, as with table.concat.
    static std::string luaText(const std::string& expression)
    {
        return getApplication()->getLuaState()->doString("return " + expression).toString();
    }
    // Sleepers are numbered from 1 as in the script and stored from 0, so sleeper(3) is
    // m_sleepers[2]. The number is not checked.
    static FarwanderPlayer::SleeperData& sleeper(int number) { return player().m_sleepers[number - 1]; }

    // A probe at the location in the mode, initialised, shown and active.
    static SmartPtr<EndProbe> level(const std::string& where, int mode)
    {
        // The cast gives null if the scene could not be made or is of another class. The null
        // pointer is handed back, so a test has to check it before use.
        SmartPtr<EndProbe> scene(dynamic_cast<EndProbe*>(scenes().createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        // The location and the mode are set first, then the scene is activated and told so.
        // Because this is done by hand, the scene the tests later find pending is one that the
        // code under test has asked for.
        scene->startAt(where, mode);
        scene->activate();
        scene->callOnActivate();
        return scene;
    }
    // An empty name means that no scene is pending, so a test can compare the result directly in
    // both cases.
    static std::string pendingScene()
    {
        Scene* pending = scenes().getPendingScene();
        return pending ? pending->getName() : std::string();
    }
    // Searches the whole tree below the node. A name that is not found counts as not visible.
    static bool visible(GameNode& scene, const std::string& name)
    {
        GameNode* node = scene.findChild(name, true);
        return node && node->isVisible();
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
};

} // namespace

// The score is items * 1000000 + seconds, so 12 items in 83 seconds give 12000083. Items are
// limited to 4000, and the limited count is written back to the scene. For -1 the unsigned
// comparison sees 4294967295, which is above the limit, so it becomes 4000 too.
TEST(LevelEndScore, ItemsTimesAMillionPlusSecondsWithTheCountClampedUnsigned)
{
    const struct {
        int items, seconds;
        // 64 bits are needed: 4000 items give 4000000000, which is more than a signed 32-bit
        // integer holds.
        int64_t score;
        int keptItems;
    } cases[] = {
        {12, 83, 12000083, 12},
        {0, 12, 12, 0},
        {4000, 5, 4000000005LL, 4000},
        {5000, 12, 4000000012LL, 4000},
        // Compared unsigned, a count below zero is clamped as well.
        {-1, 7, 4000000007LL, 4000},
    };
    for (const auto& c : cases) {
        // Made directly, without a running game, as the score depends on just the two fields set
        // here.
        SmartPtr<EndProbe> scene(new EndProbe());
        scene->m_flashbackItemsFound = c.items;
        scene->m_runTime = c.seconds;
        EXPECT_EQ(scene->flashbackScore(), c.score) << c.items << " items";
        EXPECT_EQ(scene->m_flashbackItemsFound, c.keptItems);
    }
}

// The time used is the place's limit less the time remaining, both in milliseconds, cut to whole
// seconds. The cases fit a limit of 120400 for position 0 and 240400 for the later ones: at
// position 1, 240400 - 1000 = 239400 gives 3:59. Nothing is shown when the result is below zero or
// above the limit, as for 120400 - 240400 = -120000 or 240400 + 60000 = 300400.
TEST(LevelEndSummary, TimeUsedIsShownOnlyFromZeroToThePlacesLimit)
{
    const struct {
        int position, remaining;
        bool shown;
        int minutes, seconds;
    } cases[] = {
        {0, 60400, true, 1, 0},
        {1, 1000, true, 3, 59},
        {2, 240400, true, 0, 0},
        {0, 0, true, 2, 0},
        // A stored time above the start level's limit used to show as some 71 582 minutes.
        {0, 240400, false, 0, 0},
        // Untimed play runs the clock below zero.
        {1, -60000, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Set to -1, which no case expects, so that a shown time whose parts were not written
        // fails the comparison. For times not shown the parts are not looked at.
        int minutes = -1, seconds = -1;
        EXPECT_EQ(DialogScoring::timeUsed(c.position, c.remaining, minutes, seconds), c.shown)
            << c.position << ": " << c.remaining;
        if (c.shown) {
            EXPECT_EQ(minutes, c.minutes);
            EXPECT_EQ(seconds, c.seconds);
        }
    }
}

// A level's first frame is the first to draw some fonts: their pages go to the device with the
// level's other pictures, ahead of it.
TEST_F(LevelEndTest, AFontsPagesGoToTheDeviceWithItsSection)
{
    play("new", [] {
        Application& app = *getApplication();
        ResourceManager& resources = *app.getResourceManager();
        // The font must have finished loading before it is looked up, because the test needs its
        // images in memory.
        resources.startLoading("fonts", true);
        resources.waitForLoading();
        auto font = std::dynamic_pointer_cast<ResourceFont>(resources.findResource("test", "fonts"));
        ASSERT_TRUE(font && font->getFont());
        // A budget this large cannot run out, so a false result would not be down to a lack of
        // budget.
        uint64_t budget = UINT64_MAX;
        EXPECT_TRUE(sendSectionPictures(resources, *app.getRenderer(), "fonts", budget));
        // A font can have an image of its own and one per layer, so both kinds are collected.
        // Entries may be null.
        std::vector<std::shared_ptr<Image>> pages{font->getFont()->getImage()};
        for (int i = 0; i < font->getFont()->getLayerCount(); ++i)
            pages.push_back(font->getFont()->getLayer(i)->image);
        int sent = 0;
        for (const std::shared_ptr<Image>& page : pages) {
            // A null page is replaced by an empty list of frames. The conditional makes a
            // temporary vector, which lives until the loop ends.
            for (const Image::FramePtr& frame : page ? page->frames : std::vector<Image::FramePtr>()) {
                // Nothing is left to send: the budget stays whole.
                uint64_t left = 1;
                // With a budget of 1, a picture that still had to be sent would use it up. Finding
                // it unchanged shows that the page was already on the device.
                EXPECT_TRUE(app.getRenderer()->prepareTexture(*frame->imageData, left));
                EXPECT_EQ(left, 1u);
                ++sent;
            }
        }
        // Without this the test would pass with no pages at all, as the loop above would check
        // nothing.
        EXPECT_GE(sent, 2) << "the fill and outline pages";
    });
}

TEST_F(LevelEndTest, TheLastItemTurnsTheNeedleForTwoSecondsThenTheLevelCompletesAndGoesOn)
{
    play("story:Candy", [&] {
        // With tutorials on, the first level of a dream would be followed by the wormhole tutorial
        // instead of the level-complete texts checked here.
        player().m_showTutorials = false;
        SmartPtr<EndProbe> scene = level("Snow", SceneGame::kModeStory);
        ASSERT_TRUE(scene && scene->m_fillChar && scene->m_menuButton);
        // An empty list is what the scene sees after the last item has been found, so the next
        // check ends the level.
        scene->m_itemsLeft.clear();
        scene->m_fillChar->getGraphicsSettings()->setRotation(0.0f);
        // The level is booked at once: it is marked done, the menu button is disabled, the
        // sleeper's level is counted and the place is marked as seen. Just the display waits for
        // the needle.
        scene->scheduleAutoPortal();
        EXPECT_TRUE(scene->m_levelDone);
        EXPECT_FALSE(scene->m_menuButton->isEnabled());
        EXPECT_EQ(sleeper(3).m_levelsCompleted, 1);
        EXPECT_TRUE(player().m_locations[1].m_beenSeen);
        // One level of a dream of two: half the turn.
        advance(1000);
        // One level of two turns the needle by -1.35 in 2000 ms at an even rate, so after 1000 ms
        // it stands at -1.35 / 2 = -0.675.
        EXPECT_NEAR(scene->m_fillChar->getGraphicsSettings()->getRotation(), -0.675f, 0.01f);
        // Brings the time to 1999 ms, the last moment at which the level-complete texts must still
        // be hidden.
        advance(999);
        EXPECT_FALSE(visible(*scene, "LEVEL_COMPLETE_CLOUD"));
        advance(1);
        EXPECT_NEAR(scene->m_fillChar->getGraphicsSettings()->getRotation(), -1.35f, 0.001f);
        // The level-complete texts, then the wormholes after the portal delay.
        EXPECT_TRUE(visible(*scene, "LEVEL_COMPLETE_CLOUD"));
        EXPECT_TRUE(visible(*scene, "CLICK_PORTAL"));
        EXPECT_FALSE(scene->m_clicksEnabled);
        // Emptied so that the entries found later are known to have been put in when the portal
        // delay ended. That happens 300 + 399 + 1 = 700 ms after the texts appear, and clicks are
        // accepted again at the same moment.
        scene->m_portalCandidates.clear();
        advance(300);
        EXPECT_FLOAT_EQ(scene->findChild("LEVEL_COMPLETE", true)->getGraphicsSettings()->getAlpha(), 1.0f);
        advance(399);
        EXPECT_FALSE(scene->m_clicksEnabled);
        EXPECT_TRUE(scene->m_portalCandidates.empty());
        advance(1);
        EXPECT_TRUE(scene->m_clicksEnabled);
        EXPECT_EQ(scene->m_portalCandidates.size(), 1);
        scene->deactivate();
    });
}

// After the needle's two seconds the scene takes one of several ways on. The dream is complete
// when the levels done before plus this one reach two; then the scoring dialog opens, unless the
// shadow has a remark. Otherwise a due tutorial takes the place of level complete.
TEST_F(LevelEndTest, WhatFollowsAStoryLevelDependsOnTutorialsAndTheDream)
{
    struct Case {
        const char* what;
        const char* point;
        bool tutorials;
        int levelsBefore;
        const char* where;
        bool scoring, levelComplete;
    };
    // In the last case three sleepers are done and this dream makes four, which matches
    // charactersCompleted = 4 in the script. Both results are false there, as the shadowy figure
    // comes instead of either.
    const Case cases[] = {
        // The wormhole tutorial's arrow instead, after the dream's first level.
        {"first level, tutorials on", "story:Candy", true, 0, "Snow", false, false},
        {"first level, tutorials off", "story:Candy", false, 0, "Snow", false, true},
        {"the dream complete", "story:Candy", true, 1, "Snow", true, false},
        // Three sleepers done: the third sleeper's tutorial instead.
        {"three sleepers done, tutorials on", "story:Snow:3", true, 0, "Bugs", false, false},
        // The shadow's remark for the fourth: the shadowy figure instead of the scoring dialog.
        {"the shadow speaks", "story:Snow:3", false, 2, "Bugs", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.point, [&] {
            player().m_showTutorials = c.tutorials;
            // Changed after the player is made but before the level opens. The current stage is a
            // sleeper's number, counted from 1.
            FarwanderPlayer::SleeperData& current = sleeper(player().m_curStage);
            current.m_levelsCompleted = c.levelsBefore;
            SmartPtr<EndProbe> scene = level(c.where, SceneGame::kModeStory);
            ASSERT_TRUE(scene);
            scene->m_itemsLeft.clear();
            scene->scheduleAutoPortal();
            advance(2000);
            EXPECT_EQ(scene->getDialog("DIALOG_SCORING") != nullptr, c.scoring);
            // The delay before the wormholes is part of completing a level, so finding its
            // animation shows that this way was taken.
            EXPECT_EQ(findAnimation("portal delay") != nullptr, c.levelComplete);
            scene->deactivate();
        });
    }
}

TEST_F(LevelEndTest, TheStartLevelRevealsItsNormalFormAndGoesOnWhenTheRevealEnds)
{
    play("story:Candy", [&] {
        // Candy is where sleeper 3's dream starts, so in story mode the scene opens the alternate
        // form.
        SmartPtr<EndProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene && scene->m_locationRoot);
        // Holds its own reference, so the old root can still be compared after the scene has put
        // another in its place.
        const SceneGame::NodePtr alternate = scene->m_locationRoot;
        EXPECT_EQ(alternate->getName(), "CandyALT");
        scene->levelComplete();
        ASSERT_TRUE(scene->m_locationRoot);
        EXPECT_EQ(scene->m_locationRoot->getName(), "Candy");
        // Both forms are in the scene during the reveal, with the normal one directly before the
        // alternate.
        EXPECT_EQ(scene->m_locationRoot->getSibling(), alternate.get());
        EXPECT_EQ(scene->m_portals.size(), 4);
        // The normal form's blueprint has the items N1 and N2, but the level is already won, so
        // they must not be left to find.
        EXPECT_TRUE(scene->m_itemsLeft.empty());
        EXPECT_EQ(luaText("table.concat(reveals, ',')"), "CandyALT");
        EXPECT_FALSE(scene->m_clicksEnabled);
        // The script's delay is 1500 ms, so clicks stay off through 1499 and return with the next
        // millisecond, when revealComplete reaches the scene.
        advance(1499);
        EXPECT_FALSE(scene->m_clicksEnabled);
        advance(1);
        EXPECT_TRUE(scene->m_clicksEnabled);
        EXPECT_TRUE(visible(*scene, "LEVEL_COMPLETE_CLOUD"));
        EXPECT_FALSE(scene->m_portalCandidates.empty());
        scene->deactivate();
    });
}

TEST_F(LevelEndTest, WithoutAWorkingRevealScriptTheStartLevelGoesOnAtOnce)
{
    // One script leaves no function to call, the other raises an error when it is called. Neither
    // sends revealComplete, so the scene has to go on by itself or clicks would stay off.
    for (const char* script : {"REVEAL_TERROR = nil", "function REVEAL_TERROR() error('broken reveal') end"}) {
        SCOPED_TRACE(script);
        play("story:Candy", [&] {
            // Replaces the function in the running game's Lua state, so it has to come before
            // levelComplete(), which calls it.
            lua(script);
            SmartPtr<EndProbe> scene = level("Candy", SceneGame::kModeStory);
            ASSERT_TRUE(scene);
            scene->levelComplete();
            EXPECT_EQ(scene->m_locationRoot->getName(), "Candy");
            // No time is stepped between completing the level and these checks, so there is no
            // wait in this case.
            EXPECT_TRUE(scene->m_clicksEnabled);
            EXPECT_TRUE(visible(*scene, "LEVEL_COMPLETE_CLOUD"));
            EXPECT_FALSE(scene->m_portalCandidates.empty());
            scene->deactivate();
        });
    }
}

TEST_F(LevelEndTest, CompletingTheStageOpensBothCurtainsLeavingThirtyPixelsOnScreen)
{
    play("story:Stage:1", [&] {
        SmartPtr<EndProbe> scene = level("Stage", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        scene->levelComplete();
        // The curtains exist in the normal form alone, so they can be looked up only after the
        // level is complete.
        GameNode* left = scene->findChild("37leftcurtain", true);
        GameNode* right = scene->findChild("38rightcurtain", true);
        ASSERT_TRUE(left && right);
        // Each curtain is 512 wide on a screen of 1024. The left one ends at 30 - 512 = -482 and
        // the right one at 1024 - 30 = 994, which leaves 30 pixels of each in view.
        EXPECT_FLOAT_EQ(left->getX(), -482.0f);
        EXPECT_FLOAT_EQ(right->getX(), 994.0f);
        scene->deactivate();
    });
}

// The check runs after each found animation, so it can come several times once the list is empty.
// The first such call marks the level done and plans the event; further calls must not plan
// another.
TEST_F(LevelEndTest, FlashbackSendsTheAutomaticPortalOnceAfterTheLastItem)
{
    struct Case {
        const char* what;
        bool itemsLeft;
        int timeLimit;
        int checks;
        bool doneAtOnce;
        int delay;
    };
    // A delay of -1 means that no event is expected. Otherwise it is the time in milliseconds: 1
    // after the last item, 30 when the time has run out.
    const Case cases[] = {
        {"items left, even with no time", true, 0, 1, false, -1},
        {"the last item's animation, checked three times", false, 5000, 3, true, 1},
        {"no time left: all found at once", false, 0, 1, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play("flashback", [&] {
            SmartPtr<EndProbe> scene = level("Snow", SceneGame::kModeFlashback);
            ASSERT_TRUE(scene);
            if (!c.itemsLeft)
                scene->m_itemsLeft.clear();
            scene->m_timeLimit = c.timeLimit;
            for (int k = 0; k < c.checks; ++k)
                scene->scheduleAutoPortal();
            if (c.delay < 0) {
                advance(100);
                EXPECT_EQ(scene->eventCount("delayAutoPortalActivation"), 0);
                EXPECT_FALSE(scene->m_levelDone);
            } else {
                // One millisecond before the event is due. For a delay of 1 this is a step of 0,
                // which must not send it.
                advance(c.delay - 1);
                EXPECT_EQ(scene->eventCount("delayAutoPortalActivation"), 0);
                advance(1);
                EXPECT_EQ(scene->eventCount("delayAutoPortalActivation"), 1);
                // Waits well past the due time, so a second event planned by a repeated check
                // would be counted.
                advance(100);
                EXPECT_EQ(scene->eventCount("delayAutoPortalActivation"), 1);
                EXPECT_TRUE(scene->m_levelDone);
                // Of the two cases that end the level, the one with a single check is the one
                // without time left, and there the timer has to be held.
                if (c.checks == 1) {
                    EXPECT_TRUE(scene->m_timerHeld);
                }
            }
            scene->deactivate();
        });
    }
}

// A queued place comes first and is taken off the queue whether or not a portal leads to it. If
// none does, the call fails and does not fall back on a seen place, though the run's portal count
// still rises. With an empty queue a portal to a seen place is chosen, and if there is none the
// run ends.
TEST_F(LevelEndTest, TheAutomaticPortalTakesTheQueuedPlaceOrASeenOneOrEndsTheRun)
{
    struct Case {
        const char* what;
        std::vector<int> queue;
        bool bugsSeen;
        bool result;
        const char* portal;
        std::vector<int> queueAfter;
        int portals;
    };
    // In the first case place 5 is taken and 7 stays queued. Place 5 is Aquatic, and the portal
    // marked AQUATIC is the one found for it.
    const Case cases[] = {
        {"the queue's head, any letter case", {5, 7}, false, true, "PORTAL_AQUA_UPPER", {7}, 1},
        {"a seen place", {}, true, true, "PORTAL_BUGS", {}, 1},
        {"a queued place no portal leads to", {7}, true, false, "", {}, 1},
        {"nothing seen: a dead end", {}, false, true, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play("flashback", [&] {
            for (FarwanderPlayer::LocationData& place : player().m_locations)
                place.m_beenSeen = false;
            // Index 3 is place 4, Bugs. With the others unseen, PORTAL_BUGS is the one portal that
            // can be chosen, so the result does not depend on chance.
            player().m_locations[3].m_beenSeen = c.bugsSeen;
            SmartPtr<EndProbe> scene = level("Candy", SceneGame::kModeFlashback);
            ASSERT_TRUE(scene && scene->m_portals.size() == 4);
            // Set after the level has opened, so that the call starts from exactly the queue and
            // count of this case.
            player().m_locationQueue.clear();
            for (int place : c.queue)
                player().m_locationQueue.push_back(place);
            player().m_flashbackRunPortals = 0;
            // Not zero, so that the zero expected at a dead end must come from the call. The
            // active portal is cleared below for the same reason.
            scene->m_timeLimit = 9000;
            scene->m_activePortal = SceneGame::NodePtr();
            EXPECT_EQ(scene->activateAutoPortal(), c.result);
            EXPECT_EQ(std::vector<int>(player().m_locationQueue.begin(), player().m_locationQueue.end()),
                      c.queueAfter);
            EXPECT_EQ(player().m_flashbackRunPortals, c.portals);
            EXPECT_EQ(scene->m_activePortal ? scene->m_activePortal->getName() : std::string(), c.portal);
            // True when the expected name is not empty, that is, when the case should end with an
            // active portal.
            if (*c.portal) {
                EXPECT_EQ(scene->m_portalCandidates.size(), 4);
            }
            // A count of zero marks the dead end. The call still returns true, as ending the run
            // is a valid outcome.
            if (c.portals == 0) {
                EXPECT_EQ(scene->m_runEndReason, 2);
                EXPECT_EQ(scene->m_timeLimit, 0);
                EXPECT_TRUE(scene->m_timerHeld);
                EXPECT_TRUE(scene->m_visitedLocations.empty());
                // The wait cursor is turned off by an event one step later, not within the call.
                advance(1);
                EXPECT_EQ(scene->eventCount("delayTurningOffWaitCursor"), 1);
            }
            scene->deactivate();
        });
    }
}

TEST_F(LevelEndTest, BonusCompletionRaisesTheSleeperAddsAMonocleAndOpensItsDialog)
{
    // One state below 6 and one above it. The first is raised to 6 and the second stays at 7, so a
    // bonus level cannot set a sleeper back.
    for (int before : {2, 7}) {
        SCOPED_TRACE(before);
        play("bonus", [&] {
            sleeper(3).m_sleeperState = before;
            // Read before the level is played, as the test checks for one more rather than for a
            // fixed number.
            const int monocles = player().m_dreamMonocles;
            SmartPtr<EndProbe> scene = level("Candy", SceneGame::kModeBonus);
            ASSERT_TRUE(scene);
            scene->allItemsFound();
            EXPECT_EQ(sleeper(3).m_sleeperState, std::max(before, 6));
            EXPECT_EQ(player().m_dreamMonocles, monocles + 1);
            EXPECT_TRUE(scene->m_attributes.empty());
            Dialog* monocle = scene->getDialog("DIALOG_MONOCLE");
            ASSERT_TRUE(monocle);
            EXPECT_EQ(monocle->getParent(), scene.get());
            scene->deactivate();
        });
    }
}

TEST_F(LevelEndTest, ANewFlashbackResultGoesToTheLocalTableWithOnlineScoresOff)
{
    play("flashback", [&] {
        SmartPtr<EndProbe> scene = level("Snow", SceneGame::kModeFlashback);
        ASSERT_TRUE(scene);
        scene->m_flashbackItemsFound = 12;
        scene->m_runTime = 83;
        // Stores the score, 12 * 1000000 + 83 = 12000083, under the player's name and then asks
        // for the high-score scene.
        scene->endFlashbackRun();
        HighScoreTablePtr table = getApplication()->getHighScoreManager()->getTable("0");
        ASSERT_TRUE(table);
        ASSERT_EQ(table->entries.size(), 1);
        EXPECT_EQ(table->entries[0]->getScore(), 12000083);
        EXPECT_EQ(table->entries[0]->getName().bytes(), "Tester");
        EXPECT_EQ(table->maxEntries, 10);
        EXPECT_EQ(pendingScene(), "SCENE_FLASHBACKHIGHSCORES");

        // A result the profile does not take goes straight to the scores, and nowhere else.
        for (int64_t& kept : player().m_flashbackHighScores)
            kept = 100;
        scene->m_flashbackItemsFound = 13;
        scene->endFlashbackRun();
        EXPECT_EQ(table->entries.size(), 1);
        scene->deactivate();
    });
}

TEST_F(LevelEndTest, TheScoringDialogSummarisesThePlacesOfThisDream)
{
    play("story:Candy", [&] {
        // The dream went through Candy (its start), Snow (where sleeper 1 was found) and Bugs
        // (sleeper 2's, already woken).
        player().logLocation(2);
        player().logLocation(4);
        // By the script, sleeper 1 starts at Snow and sleeper 2 at Bugs. State 1 gives Snow's
        // panel its ray and its banner; state 4, already woken, leaves both off the panel for
        // Bugs.
        sleeper(1).m_sleeperState = 1;
        sleeper(2).m_sleeperState = 4;
        getApplication()->getBasicProperties()->setString("WAKE_3", "Aa\nBb\nCc");
        SmartPtr<EndProbe> scene = level("Bugs", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        // Set after the level has opened. The index is the place number less one, and the times
        // are milliseconds left: Snow used 240400 - 180400 = 60000, or 1:00, and Bugs 239400, or
        // 3:59. Candy's 240400 is above the start level's limit, so its panel shows no time.
        player().m_locations[0].m_timeRemaining = 240400;
        player().m_locations[1].m_timeRemaining = 180400;
        player().m_locations[3].m_timeRemaining = 1000;
        scene->openScoringDialog();
        // Opening the dialog leaves the location but keeps its name as the last one.
        EXPECT_EQ(player().m_curLocation, 0);
        EXPECT_EQ(player().m_lastLocationName.bytes(), "Bugs");
        EXPECT_TRUE(player().m_hasLastLocationName);
        auto* dialog = dynamic_cast<DialogScoring*>(scene->getDialog("DIALOG_SCORING"));
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(visible(*dialog, "3_CHAR"));
        EXPECT_FALSE(visible(*dialog, "1_CHAR"));

        const auto& panels = dialog->getPanels();
        ASSERT_EQ(panels.size(), 3);
        // Times are the digits in a row, so "359" is 3:59. The empty one expects the time labels
        // to be hidden.
        const struct {
            const char* name;
            float x;
            const char* time;
            bool ray, banner;
        } expected[] = {
            {"SUMM_UNLOCK_SH_1", 380.0f, "", false, false},
            {"SUMM_UNLOCK_SH_2", 512.0f, "100", true, true},
            {"SUMM_UNLOCK_SH_4", 644.0f, "359", false, false},
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(expected[i].name);
            GameNode* panel = panels[i].get();
            EXPECT_EQ(panel->getName(), expected[i].name);
            EXPECT_TRUE(panel->isVisible());
            // The position belongs to the panel's parent, which the dialog places; the panel
            // itself is not what moves.
            EXPECT_FLOAT_EQ(panel->getParent()->getX(), expected[i].x);
            EXPECT_FLOAT_EQ(panel->getParent()->getY(), 500.0f);
            std::string time;
            for (const char* part : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"}) {
                auto* timer = dynamic_cast<Label*>(panel->findChild(part, true));
                if (timer->isVisible())
                    time += timer->getText().bytes();
            }
            EXPECT_EQ(time, expected[i].time);
            // The overlay goes with the time, so it must be hidden on the panel that has none.
            EXPECT_EQ(panel->findChild("SUMM_UNLOCK_OV", true)->isVisible(), *expected[i].time != 0);
            EXPECT_EQ(panel->findChild("UNLOCK_RAY", true)->isVisible(), expected[i].ray);
            EXPECT_EQ(panel->findChild("CHAR_BANNER_NEW", true)->isVisible(), expected[i].banner);
        }
        EXPECT_EQ(dynamic_cast<Label*>(panels[1]->findChild("LEVEL_NAME", true))->getText().bytes(), "Place 2");
        scene->deactivate();
    });
}

TEST_F(LevelEndTest, TheWakeUpLinesAppearHalfASecondApartAndAClickSkipsThenResumes)
{
    play("story:Candy", [&] {
        getApplication()->getBasicProperties()->setString("WAKE_3", "Aa\nBb\nCc");
        SmartPtr<EndProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        scene->openScoringDialog();
        auto* dialog = dynamic_cast<DialogScoring*>(scene->getDialog("DIALOG_SCORING"));
        ASSERT_TRUE(dialog);
        auto* text = dynamic_cast<LabelLetters*>(dialog->findChild("WAKEUP_TEXT", true));
        ASSERT_TRUE(text);
        const auto& letters = text->getLetters();
        // Line breaks do not count as letters, so three lines of two letters give six. Letters 0,
        // 2 and 4 are the first of each line.
        ASSERT_EQ(letters.size(), 6);
        auto alpha = [&](int letter) { return letters[letter]->getAlpha(); };
        // Each line starts fading 500 ms after the one above and takes 700 ms.
        advance(850);
        EXPECT_NEAR(alpha(0), 0.5f, 0.01f);
        EXPECT_FLOAT_EQ(alpha(2), 0.0f);
        advance(500);
        EXPECT_NEAR(alpha(2), 0.5f, 0.01f);
        EXPECT_FLOAT_EQ(alpha(4), 0.0f);
        advance(500);
        EXPECT_FLOAT_EQ(alpha(0), 1.0f);
        EXPECT_NEAR(alpha(4), 0.5f, 0.01f);
        EXPECT_FALSE(dialog->isSequenceDone());

        // The first click shows the end picture, the second resumes.
        auto click = std::make_shared<MouseMessageData>(50.0f, 50.0f);
        // The point (50, 50) is away from the resume button, so a click elsewhere on the dialog
        // counts too. This one completes the sequence but must not wake the sleeper or ask for
        // another scene.
        EXPECT_TRUE(dialog->onMouseUp(click));
        EXPECT_TRUE(dialog->isSequenceDone());
        EXPECT_FLOAT_EQ(alpha(5), 1.0f);
        EXPECT_EQ(pendingScene(), "");
        EXPECT_LT(sleeper(3).m_sleeperState, 4);
        EXPECT_TRUE(dialog->onMouseUp(click));
        // State 4 is reached on resuming, not on opening the dialog, and the map is asked for at
        // the same time.
        EXPECT_GE(sleeper(3).m_sleeperState, 4);
        EXPECT_EQ(pendingScene(), "SCENE_MAP");
        scene->deactivate();
    });
}

TEST_F(LevelEndTest, TheNextDreamsSummaryShowsOnlyItsOwnPlaces)
{
    play("story:Candy", [&] {
        player().logLocation(2);
        SmartPtr<EndProbe> scene = level("Snow", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        scene->openScoringDialog();
        auto* first = dynamic_cast<DialogScoring*>(scene->getDialog("DIALOG_SCORING"));
        ASSERT_TRUE(first);
        // Candy, where the dream started, and Snow, which was logged above.
        EXPECT_EQ(first->getPanels().size(), 2);
        // Resuming empties the log of places. Without that, the next dream's summary would show
        // this dream's places as well.
        first->resume();
        EXPECT_TRUE(player().m_locationLog.empty());
        // The first dialog has to go before another is opened and looked up under the same id. The
        // pointer is not used after this.
        scene->closeDialog(first);

        // The next sleeper's dream visits Bugs only.
        player().m_curStage = 4;
        player().logLocation(4);
        scene->openScoringDialog();
        auto* next = dynamic_cast<DialogScoring*>(scene->getDialog("DIALOG_SCORING"));
        ASSERT_TRUE(next);
        ASSERT_EQ(next->getPanels().size(), 1);
        EXPECT_EQ(next->getPanels()[0]->getName(), "SUMM_UNLOCK_SH_4");
        scene->deactivate();
    });
}

TEST_F(LevelEndTest, TheLastSleepersCompletionStartsTheChase)
{
    play("end", [&] {
        // Puts sleeper 3 back below the woken state and makes him the current one, so that this
        // dream is the last still to be completed.
        sleeper(3).m_sleeperState = 3;
        player().m_curStage = 3;
        // The text of the first chase step. The number at the end of the key counts the steps,
        // which is why the next number is 2 once this text is shown.
        getApplication()->getBasicProperties()->setString("TEXT_VIGNETTE_13_1", "Follow it");
        SmartPtr<EndProbe> scene = level("Snow", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        scene->openScoringDialog();
        auto* dialog = dynamic_cast<DialogScoring*>(scene->getDialog("DIALOG_SCORING"));
        ASSERT_TRUE(dialog);
        dialog->resume();
        EXPECT_TRUE(scene->isEndGameVignettePlaying());
        // Resuming after the last sleeper starts the vignette in the same scene with four steps to
        // go, so no map or other scene may be pending.
        EXPECT_EQ(scene->m_chaseStepsLeft, 4);
        ASSERT_EQ(scene->m_wormholeEffects.size(), 1);
        EXPECT_EQ(scene->m_wormholeEffects[0]->getName(), "PARTICLE_PORTAL_POISONED");
        EXPECT_EQ(pendingScene(), "");
        // The first step: the chase text, the figure at its place, the script's jump.
        advance(1);
        ASSERT_TRUE(scene->m_chaseText);
        EXPECT_EQ(scene->m_chaseText->getText().bytes(), "Follow it");
        EXPECT_EQ(scene->m_chaseTextNumber, 2);
        ASSERT_TRUE(scene->m_shadowyFigure);
        EXPECT_TRUE(scene->m_shadowyFigure->isVisible());
        EXPECT_FLOAT_EQ(scene->m_shadowyFigure->getX(), 430.0f);
        EXPECT_FLOAT_EQ(scene->m_shadowyFigure->getY(), 505.0f);
        // Root, figure, effect, text back, label.
        GameNode* next = scene->m_locationRoot->getSibling();
        // Walks the siblings from the location root to check the drawing order. Each step allows
        // for a null pointer, so a node that is absent gives a failed check, not a crash.
        EXPECT_EQ(next, scene->m_shadowyFigure);
        next = next ? next->getSibling() : nullptr;
        EXPECT_EQ(next ? next->getName() : "", "PARTICLE_CHASEPORTAL");
        next = next ? next->getSibling() : nullptr;
        next = next ? next->getSibling() : nullptr;
        EXPECT_EQ(next, scene->m_chaseText.get());
        // The figure jumps into the middle of the portal (at 360, 60, 100 by 80).
        EXPECT_EQ(luaText("table.concat(calls, ';')"), "jump SHADOWY_FIGURE 410 100;fade Follow it");
        scene->deactivate();
    });
}
