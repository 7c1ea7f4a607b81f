// Moving between locations: the cover click, the move into the cover, the zoom through the layers
// and the arrival, refused moves, the cover and wormhole effects, darkening, the dream skirt and
// the shadowy figure.
#include "../GameTestSupport.h"

#include "geometry/Color.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/ModifierRoot.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The using-declarations republish inherited members and the constructors, so the tests can read
// and preset the scene's state while the travel code itself runs unchanged. The class adds no
// state of its own. Its name must match both the TravelProbe element in sceneData() and the string
// play() hands over, and level() casts the created scene back to this type.
class TravelProbe : public SceneGame {
public:
    using SceneGame::m_activePortal;
    using SceneGame::m_clickedPortalIndex;
    using SceneGame::m_clicksEnabled;
    using SceneGame::m_coverItems;
    using SceneGame::m_destinationName;
    using SceneGame::m_dreamSkirt;
    using SceneGame::m_flashbackScenes;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_levelDone;
    using SceneGame::m_locationRoot;
    using SceneGame::m_portalCandidates;
    using SceneGame::m_portalClickPending;
    using SceneGame::m_portalLayer;
    using SceneGame::m_portals;
    using SceneGame::m_runes;
    using SceneGame::m_shadowyFigure;
    using SceneGame::m_timeLimit;
    using SceneGame::m_visitedLocations;
    using SceneGame::m_waitForLoadingPortal;
    using SceneGame::m_waitingForLocationLoad;
    using SceneGame::m_wormholeEffects;
    using SceneGame::m_zoomViewport;
    using SceneGame::SceneGame;

    // The portal of the location to that place.
    Portal* portalTo(const std::string& place)
    {
        // The search goes down through the layers, since portals usually sit inside a Parallax. A
        // missing location, a missing portal and a node of another type all give null, because
        // dynamic_cast passes null through.
        return dynamic_cast<Portal*>(m_locationRoot ? m_locationRoot->findChild("PORTAL_" + place, true) : nullptr);
    }
    // The live nodes of that name anywhere below the scene.
    int countLive(const std::string& name)
    {
        int count = 0;
        // Siblings are walked in the loop and children by recursion. A removed node is skipped
        // together with everything below it, while the loop still goes on to its next sibling. The
        // lambda needs a named std::function because it calls itself.
        std::function<void(GameNode*)> walk = [&](GameNode* node) {
            for (; node; node = node->getSibling()) {
                if (node->isRemoved())
                    continue;
                count += node->getName() == name ? 1 : 0;
                walk(node->getFirstChild());
            }
        };
        walk(getFirstChild());
        return count;
    }

    using _Factory = GameClassFactory<TravelProbe>;
};

// Advances every animation of the game by that many milliseconds, in frames of at most 20 ms.
void advance(int ms)
{
    // The last frame takes only the remainder, so 50 ms runs as 20, 20 and 10, and the total is
    // exact. Delays are therefore seen to the nearest frame, which is why the tests check a little
    // before and a little after the moment they expect.
    for (; ms > 0; ms -= 20)
        getApplication()->getAnimTree()->frameStep(std::min(ms, 20));
}

std::string layer(const std::string& name, int depth, const std::string& content, const std::string& extra = "")
{
    // The depth travels in data1 and the layer covers the full 1024 x 768 screen. Content is
    // inserted unescaped, so it must already be well-formed elements.
    return "<Parallax name=\"" + name + "\" data1=\"" + std::to_string(depth) +
           "\" x=\"0\" y=\"0\" width=\"1024\" height=\"768\" " + extra + "><Vector id=\"children\">" + content +
           "</Vector></Parallax>";
}

std::string portal(const std::string& target, int x, int y, int w = 256, int h = 192)
{
    // The PORTAL_ prefix is what portalTo() searches for, and data1 carries the bare target. The
    // default size is a quarter of the 1024 x 768 layer each way, which is where the 0.25 zoom
    // scale checked below comes from; changing it changes that number.
    return "<Portal name=\"PORTAL_" + target + "\" data1=\"" + target + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"/>";
}

std::string cover(const std::string& name, const std::string& kind, int x, int y)
{
    return "<FindableItem name=\"" + name + "\" findableItemType=\"" + kind + "\" x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" width=\"40\" height=\"40\"/>";
}

// "Candy": three layers (depths 0, 60 with the portals, 90), a cover and a findable thing with a
// child; "Snow": one layer with a portal back and a findable flake; "Lost": a portal on no layer;
// the two skirts.
std::string blueprints()
{
    // The COVER item at 110, 110 lies inside the Snow portal, which spans 100 to 356 across and
    // 100 to 292 down, but clear of its middle, where the tests click. Nowhere and Cottage have
    // portals here but no blueprint below, and the refused moves depend on that.
    const std::string candy =
        layer("BACK", 0, cover("THING", "normal", 600, 500)) +
        layer("MIDDLE", 60,
              portal("Snow", 100, 100) + portal("Nowhere", 500, 100) + portal("Cottage", 700, 300) +
                  cover("COVER", "cover", 110, 110) + "<Sprite name=\"TREE\" x=\"300\" y=\"300\"/>") +
        layer("FRONT", 90, "<Sprite name=\"BUSH\"/>");
    const std::string snow = layer("SNOW_BACK", 30, portal("Candy", 200, 200) + cover("FLAKE", "normal", 600, 400));
    // This portal hangs directly from the location root, so a zoom through it finds no layer to
    // use as the portal's layer.
    const std::string lost = portal("Snow", 300, 300);
    // A location carries only an id, and the tests read that same text back through getName() on
    // the location root.
    auto root = [](const std::string& id, const std::string& content) {
        return "<Sprite id=\"" + id + "\"><Vector id=\"children\">" + content + "</Vector></Sprite>";
    };
    std::string skirt;
    for (const char* corner : {"SKIRT_TL", "SKIRT_TR", "SKIRT_BL", "SKIRT_BR"})
        skirt += "<Sprite name=\"" + std::string(corner) + "\"/>";
    // The order matters: Candy comes first and Snow second, and the tests expect them as location
    // numbers 1 and 2. Both skirts share the same four corner sprites.
    return "<Node id=\"blueprints\">" + root("Candy", candy) + root("Snow", snow) + root("Lost", lost) +
           root("DREAMSKIRT_BLUEPRINT", skirt) + root("INITIAL_DREAMSKIRT_BLUEPRINT", skirt) + "</Node>";
}

std::string sceneData()
{
    // RUNE_1 and RUNE_2 come back by name in the script calls that the cover click is expected to
    // make, so the names here and in that test must agree.
    std::string hud;
    for (const char* node : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE", "RUNE_1", "RUNE_2", "RUNE_3", "RUNE_4"})
        hud += "<Sprite name=\"" + std::string(node) + "\"/>";
    for (const char* label : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"})
        hud += "<Label name=\"" + std::string(label) + "\" text=\"\"/>";
    // The loading spinner and the shadowy figure start as siblings of GAME_UI_BLUEPRINT, not
    // inside it. The tests check that the scene has moved each one under it by the time it is
    // used. SCENE_VIGNETTE has to exist because one test expects it as the pending scene.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<SceneFarwander id=\"SCENE_VIGNETTE\"/><TestScene id=\"SCENE_A\"/>"
           "<TravelProbe id=\"SCENE_GAME_PROBE\"><Vector id=\"components\">"
           "<Sprite name=\"WAIT_FOR_LOADING_PORTAL\" width=\"50\" height=\"50\"/>"
           "<Sprite name=\"SHADOWY_FIGURE\"/>"
           "<Sprite name=\"GAME_UI_BLUEPRINT\"><Vector id=\"children\">" +
           hud +
           "</Vector></Sprite></Vector></TravelProbe>"
           "</Node>"
           "<Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_TUTORIAL\" width=\"300\" height=\"200\"/><Dialog id=\"DIALOG_SCORING\"/></Node>" +
           blueprints() + "</root>";
}

// The way from "Candy" to "Snow" spins its portal where the later of its two entries says; every
// script call the scene makes here is noted in `calls`.
std::string scriptData()
{
    // The keys 3 and 40 leave gaps, so ipairs would stop before reaching either entry. No sleeper
    // starts at Candy or Snow until a test changes startLevel. The name() helper turns a nil node
    // into the text "nil", so a call without a node is still noted instead of raising an error.
    return R"LUA(
sleepers = {}
for n = 1, 16 do sleepers[n] = {internalName = "sleeper" .. n, startLevel = "Nowhere"} end
shadow_appear = { { charactersCompleted = 1, text = "SHADOW_TEXT" } }
PortalCoverSpecs = {
    [3] = { location = "CandyToSnow", x = 1, y = 2 },
    [40] = { location = "CandyToSnow", x = 640, y = 320 },
}
calls = {}
local function note(text) table.insert(calls, text) end
local function name(node) return node and node:getName() or "nil" end
function dissolvePortalCover(cover) note("dissolve " .. name(cover)) end
function theDayAfterTomorrow(cover) note("vertigo " .. name(cover)) end
function animateCover(cover) note("animate " .. name(cover)) end
function fadeWormhole(effect, rune) note("fade " .. name(rune)) end
function fadeWormholeMarker(rune) note("marker " .. name(rune)) end
function stretchWormhole(effect, scene, first) note("stretch " .. tostring(first)) end
function shadowSequence(root, figure, skirt) note("shadow " .. name(root) .. " " .. name(figure)) end
)LUA";
}

// Shared setup for the travel tests. SetUp() writes the game data, play() runs a test body inside
// the running game, level() builds a scene ready to travel, and calls() reports what the scene
// asked of the script. The members are destroyed in reverse order, so the game data goes before
// the guards declared ahead of it.
class SceneGameTravelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() before anything is written, and the test body then does
        // not run. A failed change of directory stops it in the same way, so the game data is
        // written only once the working directory is the data root.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.writeGame("<Node name=\"resourcemanager\"/><Node name=\"playermanager\"/>", sceneData(), scriptData());
    }

    // Runs the game; once SCENE_A is active, with a fresh player "Tester" at stage 1, runs the body.
    void play(const std::function<void()>& body)
    {
        // An ASSERT inside the body returns from that lambda only, so the body must return void,
        // and whatever follows the failed line, such as deactivating the scene, is skipped.
        playAsTester<TravelProbe>("TravelProbe", [&](Application&) { body(); });
    }

    // Dereferences the current profile without a check, so it may be used only while one exists,
    // as it does inside a play() body.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    static void lua(const std::string& code) { getApplication()->getLuaState()->doString(code); }
    static std::vector<std::string> calls()
    {
        // Reading also empties the list, so each call returns just the notes made since the last
        // one and a result needed twice must be kept. Replacing the table is harmless, because
        // note() looks up the global afresh each time. Lua lists count from 1, hence the loop
        // bounds.
        std::vector<std::string> out;
        LuaVar list = getApplication()->getLuaState()->getGlobals().getField("calls");
        for (int i = 1; i <= list.length(); ++i)
            out.push_back(LuaVar(list[i]).toString());
        lua("calls = {}");
        return out;
    }

    // A probe at the location in the mode, shown and active, with the level done and the portal to
    // the place as its only candidate.
    static SmartPtr<TravelProbe> level(const std::string& location, int mode, const std::string& way)
    {
        // Returns null if the scene cannot be made as a probe, and leaves the candidates empty if
        // the location has no portal to that place. Callers must check both before
        // clickCandidate() reads the first entry.
        SceneManager& scenes = *getApplication()->getSceneManager();
        SmartPtr<TravelProbe> scene(dynamic_cast<TravelProbe*>(scenes.createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        scene->startAt(location, mode);
        scene->activate();
        scene->callOnActivate();
        // Finishing the level by hand lets a click on a portal count at once, without finding the
        // items first. The candidates are replaced so that the portal chosen does not depend on
        // what the scene picked itself.
        scene->m_levelDone = true;
        scene->m_clicksEnabled = true;
        scene->m_portalCandidates.clear();
        if (Portal* portal = scene->portalTo(way))
            scene->m_portalCandidates.push_back(portal);
        // Drops the notes made while the scene started up, so a test sees only the calls its own
        // steps cause.
        lua("calls = {}");
        return scene;
    }
    // Clicks the first candidate's middle.
    static void clickCandidate(TravelProbe& scene)
    {
        // The point is taken from the on-screen bounds, not from the blueprint's coordinates, so
        // the click still lands if the layer has been shifted. The candidate list must not be
        // empty.
        const BoxF box = GameNode::getScreenBounds(scene.m_portalCandidates[0], false);
        scene.onMouseDown(std::make_shared<MouseMessageData>((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2));
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

// Follows the click alone, before any move: the choice of destination, the fading of the other
// wormhole, the spinner's place and turning, and the delayed stretch of the chosen wormhole.
TEST_F(SceneGameTravelTest, CoverClickSpinsThePortalAndStretchesTheWormholeAfterItsDelay)
{
    play([&] {
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        // Putting Cottage in front moves Snow to the second place. clickCandidate() aims at the
        // first candidate, so the click on Snow is worked out by hand below.
        ASSERT_TRUE(scene && !scene->m_portalCandidates.empty());
        // Two wormholes show; the one of the portal clicked is the second.
        scene->m_portalCandidates.insert(scene->m_portalCandidates.begin(), scene->portalTo("Cottage"));
        for (int i = 0; i < 2; ++i)
            scene->m_wormholeEffects[i]->setVisible(true);
        const BoxF box = GameNode::getScreenBounds(scene->portalTo("Snow"), false);
        scene->onMouseDown(std::make_shared<MouseMessageData>((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2));

        EXPECT_TRUE(scene->m_portalClickPending);
        EXPECT_EQ(scene->m_destinationName.bytes(), "Snow");
        // The first candidate was not clicked, so the effect beside RUNE_1 fades. The second was
        // clicked, and its marker, RUNE_2, fades instead. The order of the two calls is checked as
        // well.
        EXPECT_EQ(calls(), (std::vector<std::string>{"fade RUNE_1", "marker RUNE_2"}));
        auto* spinner = dynamic_cast<Sprite*>(scene->m_waitForLoadingPortal.get());
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isVisible());
        EXPECT_EQ(spinner->getParent(), scene->findChild("GAME_UI_BLUEPRINT", true));
        // The later entry for the way wins.
        EXPECT_FLOAT_EQ(spinner->getX(), 640.0f);
        EXPECT_FLOAT_EQ(spinner->getY(), 320.0f);

        advance(1240);
        // Half a turn in 1250 ms: one turn every 2500 ms.
        EXPECT_NEAR(spinner->getRotation(), 3.14159f * 1240 / 1250, 0.05);
        // This makes 1880 ms since the click, with the script still silent. The next 40 ms reach
        // 1920 ms, so the stretch must begin between those two moments.
        advance(640);
        EXPECT_NEAR(spinner->getAlpha(), 0.9f, 0.01);
        EXPECT_TRUE(calls().empty());
        advance(40);
        EXPECT_EQ(calls(), (std::vector<std::string>{"stretch false"}));
        scene->deactivate();
    });
}

// Runs the whole move from Candy to Snow three times: twice by a click in story mode and once
// directly in flashback mode, checking the state right after the start, just before arrival and
// just after it.
TEST_F(SceneGameTravelTest, MoveShrinksTheNextLocationIntoTheCoverZoomsAndArrives)
{
    // The time limits are in milliseconds, so 240400 is four minutes and 400 ms. The flashback
    // entry's 0 is only a filler, as the limit is compared in story mode alone.
    const struct {
        const char* what;
        int mode;
        int zoomMs;
        int flashbackScenes;
        const char* startLevel;
        int timeLimit;
    } cases[] = {
        {"story", SceneGame::kModeStory, 4000, 0, "Nowhere", 240400},
        // The next location is the sleeper's start level: two minutes on its clock.
        {"story to a start level", SceneGame::kModeStory, 4000, 0, "Snow", 120400},
        {"flashback", SceneGame::kModeFlashback, 1600, 1, "Nowhere", 0},
    };
    play([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The Lua state is shared by all the cases, so each one writes its own start level.
            // Otherwise the flashback case would inherit Snow from the case before it. It is set
            // before the scene is created.
            lua(std::string("sleepers[1].startLevel = '") + c.startLevel + "'");
            SmartPtr<TravelProbe> scene = level("Candy", c.mode, "Snow");
            ASSERT_TRUE(scene && !scene->m_portalCandidates.empty());
            // The player also outlives each case, so the counter is compared with its value before
            // the move and not with a fixed number.
            const int portals = player().m_numPortalsTraversed;
            if (c.mode == SceneGame::kModeStory) {
                clickCandidate(*scene);
                ASSERT_TRUE(scene->m_waitingForLocationLoad);
                EXPECT_FALSE(scene->selfInputActive);
                // The frame update sees the loader done and starts the move.
                for (int frame = 0; frame < 200 && scene->m_waitingForLocationLoad; ++frame)
                    scene->tick(0);
                ASSERT_FALSE(scene->m_waitingForLocationLoad);
            } else {
                // A flashback run jumps on by itself through a candidate.
                ASSERT_TRUE(scene->transitionToLocation(0));
                EXPECT_FALSE(scene->selfInputActive);
            }

            auto* viewport = dynamic_cast<Sprite*>(scene->m_zoomViewport.get());
            ASSERT_TRUE(viewport);
            EXPECT_EQ(viewport->getName(), "Snow");
            // A 256 x 192 cover: a quarter of the screen each way, drawn behind the portal's layer.
            EXPECT_FLOAT_EQ(viewport->getScaleX(), 0.25f);
            // The scale is the cover's size over the screen's: 256 / 1024 across and 192 / 768
            // down, both 0.25.
            EXPECT_FLOAT_EQ(viewport->getScaleY(), 0.25f);
            EXPECT_EQ(viewport->getParent(), scene->m_locationRoot.get());
            // getSibling() gives the next node in the list, so the viewport must sit immediately
            // before MIDDLE among the root's children.
            EXPECT_EQ(viewport->getSibling(), scene->m_locationRoot->findChild("MIDDLE", false));
            EXPECT_FALSE(scene->portalTo("Snow")->isVisible());
            EXPECT_EQ(scene->countLive("Dream Skirt"), 1);
            EXPECT_EQ(player().m_numPortalsTraversed, portals + 1);
            EXPECT_EQ(scene->m_flashbackScenes, c.flashbackScenes);
            EXPECT_TRUE(getApplication()->getAnimTree()->findByName("Zoom In Container"));

            // The location grows until the cover fills the screen; 600 ms later the next one takes over.
            advance(c.zoomMs + 560);
            EXPECT_EQ(scene->m_locationRoot->getName(), "Candy");
            // In story mode the check above falls at 4560 ms and the next at 4640 ms, on either
            // side of the arrival at 4600 ms. In flashback mode they fall at 2160 and 2240 ms,
            // around 2200 ms.
            advance(80);
            // The very node that was zoomed becomes the location; no second copy is built. That is
            // why the pointer taken before the zoom can still be used for the checks below.
            EXPECT_EQ(scene->m_locationRoot.get(), viewport);
            EXPECT_EQ(scene->getLocationNumber(), 2);
            EXPECT_EQ(scene->getPreviousLocationNumber(), 1);
            EXPECT_FLOAT_EQ(viewport->getScaleX(), 1.0f);
            EXPECT_EQ(scene->m_visitedLocations[scene->m_visitedLocations.size() - 1].bytes(), "Snow");
            EXPECT_TRUE(scene->selfInputActive);
            EXPECT_TRUE(scene->childrenInputActive);
            EXPECT_FALSE(scene->m_portalClickPending);
            // The flag that level() had set is cleared on arrival, so the new location starts as a
            // level still to be played.
            EXPECT_FALSE(scene->m_levelDone);
            EXPECT_FALSE(scene->m_waitForLoadingPortal->isVisible());
            EXPECT_TRUE(scene->m_destinationName.bytes().empty());
            if (c.mode == SceneGame::kModeStory) {
                EXPECT_EQ(scene->m_timeLimit, c.timeLimit);
            }
            scene->deactivate();
        }
    });
}

TEST_F(SceneGameTravelTest, AMoveToNoLocationOrToNoBlueprintIsRefusedAndPlayGoesOn)
{
    play([&] {
        // Both names have a portal in Candy, so the click itself is accepted. It is the move that
        // has to fail and put the scene back as it was.
        for (const char* way : {"Nowhere", "Cottage"}) {
            SCOPED_TRACE(way);
            GameLog log;
            SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, way);
            ASSERT_TRUE(scene && !scene->m_portalCandidates.empty());
            // The scene is given a real cover to dissolve, so the check below that no dissolve was
            // called means something.
            scene->m_coverItems.clear();
            scene->m_coverItems.push_back(SceneGame::SpritePtr(dynamic_cast<Sprite*>(scene->findChild("COVER", true))));
            clickCandidate(*scene);
            EXPECT_FALSE(scene->transitionToLocation(-1));
            EXPECT_TRUE(scene->selfInputActive);
            EXPECT_TRUE(scene->childrenInputActive);
            EXPECT_FALSE(scene->m_portalClickPending);
            EXPECT_FALSE(scene->m_waitForLoadingPortal->isVisible());
            EXPECT_TRUE(scene->portalTo(way)->isVisible());
            EXPECT_FALSE(scene->m_zoomViewport);
            EXPECT_EQ(scene->m_locationRoot->getName(), "Candy");
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for the prefix. Other notes, such as those from the click, are allowed.
            for (const std::string& call : calls())
                EXPECT_NE(call.rfind("dissolve", 0), 0u) << call;
            // The count is taken before the request for candidate 7 further down, so it covers
            // only the refused move. The log is created anew for each way, hence exactly one line.
            EXPECT_EQ(log.lines("The play scene cannot move from Candy").size(), 1u);
            // Play goes on: a later click is taken again.
            clickCandidate(*scene);
            EXPECT_TRUE(scene->m_portalClickPending);
            // A candidate that is not there is refused too.
            EXPECT_FALSE(scene->transitionToLocation(7));
            scene->deactivate();
        }
    });
}

// Checks how each layer's depth decides when the zoom reaches it, how much of the zoom it covers
// and fades through, and whether it is passed and removed.
TEST_F(SceneGameTravelTest, LayersReactToTheZoomByDepth)
{
    play([&] {
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        ASSERT_TRUE(scene && !scene->m_portalCandidates.empty());
        clickCandidate(*scene);
        // Starts the move directly instead of waiting for the loader through tick(). With -1 the
        // move goes through the portal just clicked.
        ASSERT_TRUE(scene->transitionToLocation(-1));
        GameNode* root = scene->m_locationRoot.get();
        auto* back = dynamic_cast<Parallax*>(root->findChild("BACK", false));
        auto* middle = dynamic_cast<Parallax*>(root->findChild("MIDDLE", false));
        auto* front = dynamic_cast<Parallax*>(root->findChild("FRONT", false));
        ASSERT_TRUE(back && middle && front);
        EXPECT_EQ(scene->m_portalLayer.get(), middle);
        // The portal's layer at 60 ends the sweep at 100: 40 ms per unit of depth over 4000 ms.
        const struct {
            Parallax* layer;
            float cover, fade;
            bool passed;
        } cases[] = {{back, 1.0f, 1.0f, true}, {middle, 1.0f, 1.0f, true}, {front, 0.25f, 0.0f, false}};
        // FRONT is reached at 90 x 40 = 3600 ms, which leaves 400 of the 4000 ms. That is a
        // quarter of the 1600 ms a full pass takes, in line with its cover fraction of 0.25.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.layer->getName());
            EXPECT_EQ(c.layer->m_zoomMsPerDepth, 40);
            EXPECT_FLOAT_EQ(c.layer->m_zoomCoverFraction, c.cover);
            EXPECT_FLOAT_EQ(c.layer->m_zoomFadeFraction, c.fade);
            EXPECT_EQ(c.layer->m_zoomPassedThrough, c.passed);
        }
        // The nearest layer, passed completely, goes when it has grown (1600 ms); the far one,
        // reached at 3600 ms, stays.
        advance(1580);
        EXPECT_FALSE(back->isRemoved());
        advance(60);
        // BACK is read through a plain pointer after its removal, so this relies on a removed node
        // staying allocated until a purge.
        EXPECT_TRUE(back->isRemoved());
        // The total is now 4140 ms: past the end of the 4000 ms zoom but before the arrival at
        // 4600 ms, so the layers of Candy are still there to look at.
        advance(2500);
        EXPECT_FALSE(front->isRemoved());
        EXPECT_GT(front->getScaleX(), 1.0f);
        scene->deactivate();
    });
}

// Covers the two awkward cases for the portal's layer: none at all, and one at depth 0.
TEST_F(SceneGameTravelTest, AZoomWithoutALayerBehindThePortalStillArrives)
{
    play([&] {
        SmartPtr<TravelProbe> scene = level("Lost", SceneGame::kModeStory, "Snow");
        ASSERT_TRUE(scene && !scene->m_portalCandidates.empty());
        clickCandidate(*scene);
        ASSERT_TRUE(scene->transitionToLocation(-1));
        EXPECT_FALSE(scene->m_portalLayer);
        // Long enough for the 4000 ms zoom and the 600 ms that follow it.
        advance(4700);
        EXPECT_EQ(scene->m_locationRoot->getName(), "Snow");
        EXPECT_TRUE(scene->selfInputActive);

        // The reverse pull of a layer into a portal layer at depth 0 counts that depth as 1.
        auto* layer = dynamic_cast<Parallax*>(scene->m_locationRoot->findChild("SNOW_BACK", false));
        ASSERT_TRUE(layer);
        layer->setZ(0);
        // The pull is called directly and not as part of a move, so the portal layer and the
        // active portal are set by hand first. Here the layer being pulled is also the portal's
        // own layer.
        scene->m_portalLayer = SceneGame::NodePtr(layer);
        scene->m_activePortal = SceneGame::NodePtr(scene->portalTo("Candy"));
        scene->animateParallaxIntoPortal(layer, 1000);
        // The layer starts at five times its size and must end at exactly 1, not merely near it.
        EXPECT_FLOAT_EQ(layer->getScaleX(), 5.0f);
        advance(3000);
        EXPECT_FLOAT_EQ(layer->getScaleX(), 1.0f);
        scene->deactivate();
    });
}

TEST_F(SceneGameTravelTest, TheCoverTakenDissolvesOrAnimatesAfterItsDelay)
{
    // The name can outrank the kind: 59vertigo is an ordinary cover yet goes to its own script
    // function, and 21watchhole waits 1900 ms where another animating cover waits 300 ms.
    const struct {
        const char* name;
        const char* kind;
        int delayMs;
        const char* call;
    } cases[] = {
        {"COVER", "cover", 0, "dissolve COVER"},
        {"21watchhole", "animatingcover", 1900, "animate 21watchhole"},
        {"OTHER_ANIM", "animatingcover", 300, "animate OTHER_ANIM"},
        {"59vertigo", "cover", 0, "vertigo 59vertigo"},
    };
    play([&] {
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        ASSERT_TRUE(scene);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SmartPtr<FindableItem> item(new FindableItem());
            item->setName(c.name);
            item->m_kind = std::string(c.kind) == "cover" ? FindableItem::kCover : FindableItem::kAnimatingCover;
            GameNode::addChild(item.get(), scene->m_locationRoot.get());
            // Items from earlier cases stay in the location, so the list is cut down to this one
            // item to make sure it is the cover taken.
            scene->m_coverItems.clear();
            scene->m_coverItems.push_back(SceneGame::SpritePtr(item.get()));
            scene->m_activePortal = SceneGame::NodePtr(scene->portalTo("Snow"));
            scene->dissolvePortalCover();
            // With no delay the call must already be noted before a single frame has run.
            // Otherwise it must be missing 20 ms before the delay and present 20 ms after it: for
            // 300 ms, that is at 280 and 320.
            if (c.delayMs > 0) {
                advance(c.delayMs - 20);
                EXPECT_TRUE(calls().empty());
                advance(40);
            }
            EXPECT_EQ(calls(), (std::vector<std::string>{c.call}));
        }
        scene->deactivate();
    });
}

// THING is the only item left and has a child, while TREE is plain scenery. Only the tree may
// darken.
TEST_F(SceneGameTravelTest, DarkeningSparesTheItemsLeftAndWhatIsOnThem)
{
    play([&] {
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        ASSERT_TRUE(scene);
        auto* thing = dynamic_cast<Sprite*>(scene->findChild("THING", true));
        auto* tree = dynamic_cast<Sprite*>(scene->findChild("TREE", true));
        ASSERT_TRUE(thing && tree);
        SmartPtr<Sprite> onThing(new Sprite());
        GameNode::addChild(onThing.get(), thing);
        scene->m_itemsLeft.clear();
        scene->m_itemsLeft.push_back(SceneGame::SpritePtr(thing));
        // A half-transparent tree shows whether darkening touches just the colour: the colour
        // passed in has 1.0 as its first component, and the tree's alpha must still be 0.5
        // afterwards.
        tree->setAlpha(0.5f);
        scene->darken(scene->m_locationRoot.get(), Color(1.0f, 0.1f, 0.1f, 0.1f), 500);
        advance(2600);
        EXPECT_NEAR(tree->getColor().r, 0.1f, 0.01);
        EXPECT_FLOAT_EQ(tree->getAlpha(), 0.5f);
        EXPECT_FLOAT_EQ(thing->getColor().r, 1.0f);
        EXPECT_FLOAT_EQ(onThing->getColor().r, 1.0f);
        scene->deactivate();
    });
}

TEST_F(SceneGameTravelTest, EachMoveLeavesOneDreamSkirt)
{
    play([&] {
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        ASSERT_TRUE(scene);
        // The skirt is hung on the zoom viewport, so a bare sprite stands in for one and no real
        // move is needed.
        SmartPtr<Sprite> viewport(new Sprite());
        GameNode::addChild(viewport.get(), scene->m_locationRoot.get());
        scene->m_zoomViewport = SceneGame::NodePtr(viewport.get());
        scene->setupDreamSkirtBlueprint();
        // The second call must replace the first skirt, not add another. countLive() leaves out
        // removed nodes, so a replaced skirt still waiting for its purge does not count.
        scene->setupDreamSkirtBlueprint();
        EXPECT_EQ(scene->countLive("Dream Skirt"), 1);
        EXPECT_EQ(scene->m_dreamSkirt->getParent(), viewport.get());
        // The initial skirt settles over the location left behind.
        auto* initial = dynamic_cast<Sprite*>(scene->m_locationRoot->findChild("INITIAL_DREAMSKIRT_BLUEPRINT", false));
        ASSERT_TRUE(initial);
        advance(520);
        EXPECT_FLOAT_EQ(initial->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(initial->getAlpha(), 1.0f);
        scene->deactivate();
    });
}

TEST_F(SceneGameTravelTest, TheShadowyFigureCrossesTheSkirtOrTheSceneWakesTheSleeperItself)
{
    // A missing sequence and one that raises an error must end the same way: a line in the log and
    // the scene carrying on by itself. The empty script leaves the noting version in place.
    const struct {
        const char* what;
        const char* script;
        bool wakesItself;
    } cases[] = {
        {"sequence", "", false},
        {"no sequence", "shadowSequence = nil", true},
        {"failing sequence", "shadowSequence = function() error('broken') end", true},
    };
    play([&] {
        // The shadow_appear entry in the script holds only the key SHADOW_TEXT. The text itself
        // has to be supplied here, and the assertion below confirms that the player gets one.
        getApplication()->getBasicProperties()->setString("SHADOW_TEXT", "Someone else walks these dreams.");
        ASSERT_FALSE(player().shadowAppearText().bytes().empty());
        // The local keeps the original function alive inside restoreShadow(), whatever later
        // happens to the global. Each case restores it before making its own change, as the Lua
        // state is shared between cases.
        const std::string original = "local s = shadowSequence; restoreShadow = function() shadowSequence = s end";
        lua(original);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            lua("restoreShadow()");
            lua(c.script);
            GameLog log;
            SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
            ASSERT_TRUE(scene);
            scene->shadowyFigureSequence();
            // Input stays off while the figure crosses; a scene that wakes the sleeper itself goes
            // on to the scoring, which takes input again.
            EXPECT_EQ(scene->selfInputActive, c.wakesItself);
            ASSERT_TRUE(scene->m_shadowyFigure);
            EXPECT_EQ(scene->m_shadowyFigure->getParent(), scene->findChild("GAME_UI_BLUEPRINT", true));
            EXPECT_FLOAT_EQ(scene->m_shadowyFigure->getX(), 430.0f);
            EXPECT_FLOAT_EQ(scene->m_shadowyFigure->getY(), 505.0f);
            EXPECT_FLOAT_EQ(scene->m_shadowyFigure->getGraphicsSettings()->getScaleX(), 1.5f);
            // The notes are kept in a variable because calls() empties the list and they are
            // examined twice. Neither replacement function writes a note, hence the expected zero.
            const std::vector<std::string> made = calls();
            EXPECT_EQ(made.size(), c.wakesItself ? 0u : 1u);
            if (!c.wakesItself && !made.empty()) {
                EXPECT_EQ(made[0], "shadow Candy SHADOWY_FIGURE");
            }
            EXPECT_EQ(log.lines("The play scene's shadow sequence did not run").size(), c.wakesItself ? 1u : 0u);
            scene->deactivate();
        }
        // With every sleeper far enough the game goes to the vignettes instead.
        for (int i = 0; i < player().m_sleepers.size(); ++i)
            player().m_sleepers[i].m_sleeperState = 4;
        // The last case left the failing version in place. Without restoring the noting one, the
        // empty list checked below would prove nothing.
        lua("restoreShadow()");
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeStory, "Snow");
        scene->shadowyFigureSequence();
        EXPECT_TRUE(calls().empty());
        Scene* pending = getApplication()->getSceneManager()->getPendingScene();
        EXPECT_TRUE(pending && pending->getName() == "SCENE_VIGNETTE");
        scene->deactivate();
    });
}

// Looks for leaks by counting nodes: a flashback run goes back and forth between the two
// locations, and the count must not grow from one visit to the next.
TEST_F(SceneGameTravelTest, AFlashbackRunLeavesNothingOfTheLocationsItMovesOnFrom)
{
    play([&] {
        player().m_playedFirstFlashbackMode = true;
        SmartPtr<TravelProbe> scene = level("Candy", SceneGame::kModeFlashback, "Snow");
        ASSERT_TRUE(scene);
        // Undoes the shortcut taken in level(), because here the item really has to be found
        // before the run moves on.
        scene->m_levelDone = false;
        // Each place as a run plays it: the count-down and the flash, the item found while its copy
        // still shows over the white screen, then the automatic portal on to the queued place.
        std::vector<long> nodes;
        // The places alternate, starting with Candy. Entries 1 and 3 of the counts are therefore
        // visits to Snow, and entries 2 and 4 visits to Candy, so only like is compared with like.
        // Entry 0 is left out.
        for (int move = 0; move < 5; ++move) {
            const std::string here = scene->m_locationRoot->getName();
            SCOPED_TRACE(here);
            const bool candy = here == "Candy";
            advance(600);
            ASSERT_FALSE(scene->m_itemsLeft.empty());
            auto* item = dynamic_cast<FindableItem*>(scene->m_itemsLeft[0].get());
            ASSERT_TRUE(item);
            EXPECT_EQ(item->getName(), candy ? "THING" : "FLAKE");
            // The two nodes are the item itself and its copy. The copy must still be showing, or
            // the test would miss the case where the item is found under it.
            EXPECT_EQ(scene->countLive(item->getName()), 2);
            // What the frame's purge drops goes first: the test runs inside one frame.
            GameNode::purgeRemovedNodes(scene.get());
            nodes.push_back(GameNode::liveCount());

            player().m_locationQueue.clear();
            // The queue holds location numbers, 1 for Candy and 2 for Snow. Clearing it first
            // leaves the next stop in no doubt.
            player().m_locationQueue.push_back(candy ? 2 : 1);
            advance(500);
            scene->checkFoundItem(item, std::make_shared<MouseMessageData>(item->getScreenX(), item->getScreenY()));
            // Enough for the find and the automatic jump, whose zoom and takeover alone need 1600
            // + 600 ms in flashback mode.
            advance(6000);
            ASSERT_EQ(scene->m_locationRoot->getName(), candy ? "Snow" : "Candy");
        }
        // Once a first move has made what every move reuses (the zoom's particles, the dream
        // skirt), a place holds as many nodes at the same moment each time it comes round.
        EXPECT_EQ(nodes[3], nodes[1]);
        EXPECT_EQ(nodes[4], nodes[2]);
        scene->deactivate();
    });
}
