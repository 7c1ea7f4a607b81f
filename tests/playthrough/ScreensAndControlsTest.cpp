// The game's screens as a player meets them, on the game's own data: each run clicks, types and
// presses keys through the window, checks what the screen then shows (which controls stand where,
// what their captions say, that nothing overlaps and that text stays inside its frame) and writes
// a picture of each screen to build/playthrough/screens-and-controls/.
#include "SeededRunSupport.h"

#include "geometry/Color.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/Slider.h"
#include "highscores/HighScoreTable.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/SceneFlashbackHighScores.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace ScreensAndControlsTest {
namespace {

// One step of a run: it waits until its condition holds, then acts once.
struct Step {
    std::string what;
    std::function<bool(GameView&)> ready;
    std::function<void(GameView&)> act;
};

// Plays the steps in order. A step acts once its condition has held for a few frames (a dialog
// that has just faded in takes clicks from then on); a tip the game shows on its own is closed
// unless the step waits for it. One frame in ten is drawn into the window.
class StepDriver : public GameDriver {
public:
    static constexpr int kSettleFrames = 4;
    static constexpr int kStepLimitFrames = 1500;

    explicit StepDriver(std::vector<Step> steps) : m_Steps(std::move(steps)) {}

    bool onFrame(GameView& view, int frame) override
    {
        if (m_At >= m_Steps.size())
            return false;
        const Step& step = m_Steps[m_At];
        if (!step.ready(view)) {
            m_HeldSince = -1;
            closeTips(view, frame);
            return frame - m_StepSince < kStepLimitFrames;
        }
        if (m_HeldSince < 0)
            m_HeldSince = frame;
        if (frame - m_HeldSince < kSettleFrames)
            return true;
        step.act(view);
        ++m_At;
        m_HeldSince = -1;
        m_StepSince = frame;
        return true;
    }
    bool drawsFrame(int frame) const override { return frame % 10 == 0; }

    // The step that never came about, empty when every step ran.
    std::string stuckAt() const { return m_At < m_Steps.size() ? m_Steps[m_At].what : std::string(); }

private:
    void closeTips(GameView& view, int frame)
    {
        const std::vector<std::string> dialogs = view.openDialogs();
        Scene* scene = view.currentScene();
        if (dialogs.empty() || !scene || frame - m_TipClickedAt < 25)
            return;
        Dialog* top = scene->getDialog(dialogs.back());
        GameNode* close = top ? top->findChild("BUTTON_TUTORIAL", true) : nullptr;
        if (close && view.describe(top).alpha > 0.99f) {
            const NodeView button = view.describe(close);
            view.click(button.x + button.width / 2, button.y + button.height / 2);
            m_TipClickedAt = frame;
        }
    }

    std::vector<Step> m_Steps;
    size_t m_At = 0;
    int m_HeldSince = -1;
    int m_StepSince = 0;
    int m_TipClickedAt = -100;
};

// The current scene stands (no transition plays into it) with that dialog on top, faded in; with
// no name, with no dialog open.
bool stands(GameView& view, const std::string& dialog = std::string())
{
    Scene* scene = view.currentScene();
    if (!scene || scene->getState() != Scene::kActive)
        return false;
    const std::vector<std::string> open = view.openDialogs();
    if (dialog.empty())
        return open.empty();
    Dialog* top = open.empty() || open.back() != dialog ? nullptr : scene->getDialog(dialog);
    return top && view.describe(top).alpha > 0.99f;
}

bool sceneStands(GameView& view, const std::string& scene, const std::string& dialog = std::string())
{
    return view.currentSceneName() == scene && stands(view, dialog);
}

Dialog* dialogOf(GameView& view, const std::string& dialog)
{
    Scene* scene = view.currentScene();
    return scene ? scene->getDialog(dialog) : nullptr;
}

// A node of an open dialog, or of the scene when no dialog is named.
GameNode* nodeIn(GameView& view, const std::string& dialog, const std::string& name)
{
    GameNode* root = dialog.empty() ? static_cast<GameNode*>(view.currentScene()) : dialogOf(view, dialog);
    return root ? root->findChild(name, true) : nullptr;
}

bool shown(GameView& view, GameNode* node)
{
    const NodeView seen = view.describe(node);
    return node && seen.visible && seen.alpha > 0.0f;
}

void clickOn(GameView& view, GameNode* node)
{
    ASSERT_NE(node, nullptr);
    const NodeView seen = view.describe(node);
    view.click(seen.x + seen.width / 2, seen.y + seen.height / 2);
}

void clickIn(GameView& view, const std::string& dialog, const std::string& name)
{
    SCOPED_TRACE(dialog + " " + name);
    clickOn(view, nodeIn(view, dialog, name));
}

float centreX(const NodeView& node)
{
    return node.x + node.width / 2;
}

// A condition that holds once it has been asked that many times (once a frame).
std::function<bool(GameView&)> afterFrames(int frames)
{
    auto asked = std::make_shared<int>(0);
    return [asked, frames](GameView&) { return ++*asked >= frames; };
}

FarwanderPlayer* currentPlayer(GameView& view)
{
    PlayerManager* players = view.application().getPlayerManager();
    return players ? dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get()) : nullptr;
}

std::string textOf(GameView& view, const std::string& key)
{
    LuaState* lua = view.application().getLuaState();
    return lua ? lua->doString("return vqx.getString('" + key + "')").toString() : std::string();
}

std::string labelTextIn(GameView& view, const std::string& dialog, const std::string& name)
{
    auto* label = dynamic_cast<Label*>(nodeIn(view, dialog, name));
    return label ? label->getText().bytes() : std::string();
}

// The controls and texts a player reads under the root, by name: buttons, switches, sliders and
// labels with words, shown.
struct Readable {
    GameNode* node;
    NodeView seen;
};

void collectReadables(GameView& view, GameNode* node, std::vector<Readable>& found)
{
    const NodeView seen = view.describe(node);
    const bool control = seen.kind == "Button" || seen.kind == "Switch" || seen.kind == "Slider" ||
                         seen.kind == "PortalButton" || seen.kind == "LabelInput";
    const bool words = seen.kind == "Label" && !seen.text.empty();
    if (!seen.name.empty() && seen.visible && seen.alpha > 0.0f && (control || words))
        found.push_back({node, seen});
    for (GameNode* child = node->getFirstChild(); child; child = child->getSibling())
        collectReadables(view, child, found);
}

// The names of the nodes among these that are shown.
std::vector<std::string> shownOf(GameView& view, const std::string& dialog, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (shown(view, nodeIn(view, dialog, name)))
            out.push_back(name);
    return out;
}

// Where the nodes show on the screen: the box, in game coordinates, of the pixels that change when
// they are hidden; empty (width 0) when nothing changes.
struct ScreenBox {
    float x = 0, y = 0, width = 0, height = 0;
};

ScreenBox whereShown(GameView& view, const std::vector<GameNode*>& nodes)
{
    const DrawnFrame with = drawFrame(view);
    for (GameNode* node : nodes)
        node->setVisible(false);
    const DrawnFrame without = drawFrame(view);
    for (GameNode* node : nodes)
        node->setVisible(true);
    ScreenBox box;
    if (with.pixels.empty() || with.pixels.size() != without.pixels.size())
        return box;
    // The back buffer holds the game's 1024 x 768 screen scaled to the window.
    // Only where the nodes stand is looked at: the dialog that holds them, or their own box with
    // a margin. Elsewhere a sprite may round its blend differently once the draw before it changes.
    const float sx = 1024.0f / float(with.width), sy = 768.0f / float(with.height);
    float left = 1024, top = 768, right = 0, bottom = 0;
    for (GameNode* node : nodes) {
        GameNode* frame = node;
        for (GameNode* up = node; up; up = up->getParent())
            if (dynamic_cast<Dialog*>(up) && view.describe(up).width > 0 && view.describe(up).height > 0) {
                frame = up;
                break;
            }
        const NodeView seen = view.describe(frame);
        const float margin = frame == node ? 16.0f : 0.0f;
        left = std::min(left, seen.x - margin);
        top = std::min(top, seen.y - margin);
        right = std::max(right, seen.x + seen.width + margin);
        bottom = std::max(bottom, seen.y + seen.height + margin);
    }
    const int fromX = std::max(0, int(left / sx)), toX = std::min(with.width, int(std::ceil(right / sx)));
    const int fromY = std::max(0, int(top / sy)), toY = std::min(with.height, int(std::ceil(bottom / sy)));
    int minX = with.width, minY = with.height, maxX = -1, maxY = -1;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            if (with.pixels[size_t(y) * size_t(with.width) + size_t(x)] !=
                without.pixels[size_t(y) * size_t(without.width) + size_t(x)]) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return box;
    return {minX * sx, minY * sy, (maxX - minX + 1) * sx, (maxY - minY + 1) * sy};
}

// The readables under the root, each where it shows: a label where its words show on the screen,
// a control its whole picture.
std::vector<Readable> readablesOf(GameView& view, GameNode* root)
{
    std::vector<Readable> found;
    if (root)
        collectReadables(view, root, found);
    for (Readable& readable : found)
        if (readable.seen.kind == "Label") {
            const ScreenBox words = whereShown(view, {readable.node});
            readable.seen.x = words.x;
            readable.seen.y = words.y;
            readable.seen.width = words.width;
            readable.seen.height = words.height;
        }
    return found;
}

// Every pair of those that overlap, as "A over B"; empty when each stands on its own.
std::vector<std::string> overlaps(const std::vector<Readable>& found)
{
    std::vector<std::string> pairs;
    for (size_t i = 0; i < found.size(); ++i)
        for (size_t j = i + 1; j < found.size(); ++j) {
            const NodeView& a = found[i].seen;
            const NodeView& b = found[j].seen;
            const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
            const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            if (w > 1.0f && h > 1.0f)
                pairs.push_back(a.name + " over " + b.name);
        }
    return pairs;
}

std::vector<std::string> overlaps(GameView& view, GameNode* root)
{
    return overlaps(readablesOf(view, root));
}

bool inside(const ScreenBox& box, float x, float y, float width, float height)
{
    return box.x >= x && box.y >= y && box.x + box.width <= x + width && box.y + box.height <= y + height;
}

// The name of the Lua class that scripts see the node as, and whether a function that a script
// puts on that class reaches the node.
std::string luaClassOf(GameNode* node)
{
    return node ? node->getLuaVar().getMetatable().getField("__name").toString() : std::string();
}

bool classFunctionReaches(GameView& view, GameNode* node, const std::string& luaClass)
{
    LuaState* lua = view.application().getLuaState();
    if (!node || !lua)
        return false;
    lua->doString("getClass('" + luaClass + "').screensProbe = function(self) return 'reached' end");
    const LuaVar probe = node->getLuaVar().getField("screensProbe");
    lua->doString("getClass('" + luaClass + "').screensProbe = nil");
    return probe.isFunction();
}

class ScreensAndControlsTest : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        m_Pictures = pictureFolder("screens-and-controls/" +
                                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    // A step that writes a picture of the screen.
    std::function<void(GameView&)> picture(const std::string& name) const
    {
        const std::string path = m_Pictures + "/" + name + ".png";
        return [path](GameView& view) { EXPECT_TRUE(view.screenshot(path)) << path; };
    }

    // Plays the steps on the game's data; the run's log is kept.
    void play(std::vector<Step> steps)
    {
        if (kPlaythroughUnderSanitizers)
            GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
        ASSERT_TRUE(Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        StepDriver driver(std::move(steps));
        runGame(driver);
        EXPECT_EQ(driver.stuckAt(), "") << "the run stood still waiting for this step";
        for (const char* mark : {"Lua runtime error", "ResourceManager: loading"})
            EXPECT_EQ(log.text().find(mark), std::string::npos) << log.text();
    }

    GameLog log;
    std::string m_Pictures;
};

// --- the level's menu and the pause ---------------------------------------------------------------

// The play scene at that place and mode, standing with no dialog open.
std::function<bool(GameView&)> levelStands(const std::string& location, int mode)
{
    return [location, mode](GameView& view) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        return scene && stands(view) && scene->getLocationNumber() == SceneGame::locationNumberOf(location) &&
               scene->getGameMode() == mode;
    };
}

// Opens the play scene at that place and mode, as the level starters do.
std::function<void(GameView&)> startLevel(EnvironmentGuard& environment, const std::string& request)
{
    return [&environment, request](GameView& view) {
        if (SceneManager* manager = view.application().getSceneManager())
            manager->setTransition("TRANSITION_DEFAULT");
        environment.set("FARWANDER_START", request);
        EXPECT_TRUE(SceneGame::startFromEnvironment()) << request;
    };
}

const std::vector<std::string> kWaysOut = {"BUTTON_MAINMENU", "BUTTON_SAVE_EXIT", "BUTTON_EXIT_LEVEL"};

TEST_F(ScreensAndControlsTest, TheLevelMenuOpensByItsButtonAndByEscapeAndOffersTheWayOutOfItsMode)
{
    seedPlayer("bonus");
    const struct {
        const char* mode;
        int number;
        const char* wayOut;
    } modes[] = {{"story", SceneGame::kModeStory, "BUTTON_SAVE_EXIT"},
                 {"bonus", SceneGame::kModeBonus, "BUTTON_EXIT_LEVEL"},
                 {"flashback", SceneGame::kModeFlashback, "BUTTON_MAINMENU"}};
    const std::string location = "Library";
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); }, [](GameView&) {}}};
    for (const auto& mode : modes) {
        const std::string request = "level:" + location + ":" + mode.mode;
        const auto level = levelStands(location, mode.number);
        const auto menu = [](GameView& v) { return stands(v, "DIALOG_MENU"); };
        const std::string wayOut = mode.wayOut;
        steps.push_back({"the level " + request, [](GameView&) { return true; }, startLevel(environment, request)});
        steps.push_back({"the level " + request + " stands", level, [](GameView& v) { v.clickNode("BUTTON_MENU"); }});
        steps.push_back({"the menu from its button in " + request, menu, [=](GameView& v) {
                             SCOPED_TRACE(request);
                             GameNode* dialog = dialogOf(v, "DIALOG_MENU");
                             EXPECT_EQ(shownOf(v, "DIALOG_MENU", kWaysOut), std::vector<std::string>{wayOut});
                             EXPECT_EQ(luaClassOf(dialog), "DialogMenu");
                             EXPECT_TRUE(classFunctionReaches(v, dialog, "DialogMenu"));
                             EXPECT_EQ(luaClassOf(v.currentScene()), "SceneGame");
                             EXPECT_TRUE(classFunctionReaches(v, v.currentScene(), "SceneGame"));
                             EXPECT_EQ(overlaps(v, dialog), std::vector<std::string>{});
                             picture(std::string("menu-") + (request.c_str() + request.rfind(':') + 1))(v);
                             v.pressKey("Escape");
                         }});
        steps.push_back({"the menu closed by Escape in " + request, level, [](GameView& v) { v.pressKey("Escape"); }});
        steps.push_back({"the menu from Escape in " + request, menu,
                         [](GameView& v) { clickIn(v, "DIALOG_MENU", "BUTTON_RESUMEGAME"); }});
        steps.push_back({"the level resumed in " + request, level, [](GameView&) {}});
    }
    // In the story the way out asks first; the pause speaks to the player.
    steps.push_back(
        {"the story again", [](GameView&) { return true; }, startLevel(environment, "level:Library:story")});
    steps.push_back({"the story stands", levelStands(location, SceneGame::kModeStory),
                     [](GameView& v) { v.clickNode("BUTTON_MENU"); }});
    steps.push_back({"the story's menu", [](GameView& v) { return stands(v, "DIALOG_MENU"); },
                     [](GameView& v) { clickIn(v, "DIALOG_MENU", "BUTTON_SAVE_EXIT"); }});
    steps.push_back({"the question of leaving", [](GameView& v) { return stands(v, "CTEXT_MENUMAP_STOP"); },
                     [this](GameView& v) {
                         EXPECT_FALSE(labelTextIn(v, "CTEXT_MENUMAP_STOP", "MESSAGE").empty());
                         picture("leave-question")(v);
                         clickIn(v, "CTEXT_MENUMAP_STOP", "BUTTON_NO");
                     }});
    steps.push_back({"the menu again", [](GameView& v) { return stands(v, "DIALOG_MENU"); },
                     [](GameView& v) { clickIn(v, "DIALOG_MENU", "BUTTON_RESUMEGAME"); }});
    steps.push_back({"the story resumed", levelStands(location, SceneGame::kModeStory),
                     [](GameView& v) { v.pressKeyWith("Left Ctrl", "P"); }});
    steps.push_back({"the pause", [](GameView& v) { return stands(v, "DIALOG_PAUSE"); },
                     [this](GameView& v) {
                         Dialog* pause = dialogOf(v, "DIALOG_PAUSE");
                         const NodeView card = v.describe(pause);
                         for (const char* words : {"HEADER", "MESSAGE"}) {
                             GameNode* label = nodeIn(v, "DIALOG_PAUSE", words);
                             EXPECT_TRUE(shown(v, label)) << words;
                             EXPECT_FALSE(labelTextIn(v, "DIALOG_PAUSE", words).empty()) << words;
                             const ScreenBox text = whereShown(v, {label});
                             EXPECT_TRUE(inside(text, card.x, card.y, card.width, card.height)) << words;
                         }
                         EXPECT_EQ(overlaps(v, pause), std::vector<std::string>{});
                         picture("pause")(v);
                         v.click(512, 700); // anywhere
                     }});
    steps.push_back({"the story after the pause", levelStands(location, SceneGame::kModeStory), [](GameView&) {}});
    play(steps);
}

// --- the level's own life: clouds, a caught sheep, the monocle's hum ------------------------------

TEST_F(ScreensAndControlsTest, ALevelHasDriftingCloudsAndASheepThatBursts)
{
    seedPlayer("completed:1");
    const auto level = levelStands("Snow", SceneGame::kModeStory);
    auto cloudsAt = std::make_shared<std::vector<float>>();
    auto sheepAt = std::make_shared<NodeView>();
    // The HUD fades in as the level opens: the clouds under it are looked at once it is whole.
    const auto hudShown = [=](GameView& v) {
        return level(v) && v.describe(nodeIn(v, "", "GAME_UI_BLUEPRINT")).alpha > 0.99f;
    };
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         startLevel(environment, "level:Snow:story")},
        {"the level", hudShown,
         [=](GameView& v) {
             GameNode* hud = nodeIn(v, "", "GAME_UI_BLUEPRINT");
             for (int k = 1; k <= 3; ++k) {
                 GameNode* cloud = nodeIn(v, "", "DRIFTING_CLOUD_" + std::to_string(k));
                 ASSERT_TRUE(shown(v, cloud)) << k;
                 // Over the place and under every piece of the HUD; along the top, clear of the
                 // things to find, which stand from y 49 on.
                 EXPECT_EQ(cloud->getParent(), hud) << k;
                 const ScreenBox puff = whereShown(v, {cloud});
                 EXPECT_GT(puff.width, 0.0f) << k;
                 EXPECT_LE(puff.y + puff.height, 49.0f) << k;
                 cloudsAt->push_back(v.describe(cloud).x);
             }
             picture("clouds")(v);
         }},
        {"two seconds of drifting", afterFrames(50),
         [=](GameView& v) {
             ASSERT_EQ(cloudsAt->size(), 3u);
             for (int k = 1; k <= 3; ++k)
                 EXPECT_GT(v.describe(nodeIn(v, "", "DRIFTING_CLOUD_" + std::to_string(k))).x, (*cloudsAt)[k - 1] + 5)
                     << "cloud " << k << " drifts to the right";
         }},
        {"a sheep", level,
         [](GameView& v) {
             // Set-up: a sheep peeks into the place (the game lets one in now and then), as the
             // game's script brings it in.
             GameNode* sheep = v.find("SHEEP");
             ASSERT_NE(sheep, nullptr);
             if (!sheep->isVisible())
                 v.application().getLuaGlobal("fadeInSheep").call1(static_cast<LuaObject*>(sheep));
         }},
        {"the sheep",
         [=](GameView& v) {
             GameNode* sheep = v.find("SHEEP");
             return level(v) && shown(v, sheep) && v.describe(sheep).alpha > 0.99f;
         },
         [=](GameView& v) {
             *sheepAt = v.describe(v.find("SHEEP"));
             v.clickNode("SHEEP");
         }},
        {"the sheep bursting", [](GameView& v) { return v.find("SHEEP_BURST") != nullptr; },
         [this, sheepAt](GameView& v) {
             GameNode* burst = v.find("SHEEP_BURST");
             EXPECT_EQ(v.describe(burst).kind, "ParticleEffect");
             // Where the sheep was, under the HUD.
             EXPECT_NEAR(burst->getX(), sheepAt->x + sheepAt->width / 2, 40.0f);
             EXPECT_NEAR(burst->getY(), sheepAt->y + sheepAt->height / 2, 40.0f);
             EXPECT_EQ(burst->getSibling(), nodeIn(v, "", "GAME_UI_BLUEPRINT"));
             picture("sheep-burst")(v);
         }},
    };
    play(steps);
}

bool humming(GameView& view)
{
    LuaState* lua = view.application().getLuaState();
    return lua && lua->doString("return anim.get('monocle hum') ~= nil").toBoolean();
}

// In the portal-hopping mode the wormholes are open from the start: a click on a portal cover
// takes one.
TEST_F(ScreensAndControlsTest, TheMonocleHumsFromItsClickUntilAWormholeIsTaken)
{
    seedPlayer("completed:1");
    const auto level = levelStands("Snow", SceneGame::kModeTransitions);
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [this](GameView& v) {
             // The player has earned two monocles.
             ASSERT_NE(currentPlayer(v), nullptr);
             currentPlayer(v)->m_dreamMonocles = 2;
             startLevel(environment, "level:Snow:transitions")(v);
         }},
        {"the level", level,
         [](GameView& v) {
             EXPECT_FALSE(humming(v));
             ResourceManager* resources = v.application().getResourceManager();
             const auto hum = resources ? resources->getSound("SOUND_MONOCLE_INUSE", "scenegame") : nullptr;
             EXPECT_TRUE(hum && hum->getLength() > 0) << "the hum is a sound of the level";
             v.clickNode("BUTTON_MONOCLE");
         }},
        {"the monocle in use", humming, [](GameView&) {}},
        {"three seconds on", afterFrames(75),
         [](GameView& v) {
             EXPECT_TRUE(humming(v)) << "the hum sounds again and again while the monocle is in use";
             // A rune marks each wormhole, over the portal's cover.
             GameNode* rune = nullptr;
             for (int k = 1; k <= 4 && !rune; ++k) {
                 GameNode* node = nodeIn(v, "", "RUNE_" + std::to_string(k));
                 rune = shown(v, node) && v.describe(node).alpha > 0.3f ? node : nullptr;
             }
             clickOn(v, rune);
         }},
        {"the wormhole taken", [](GameView& v) { return !humming(v); }, [](GameView&) {}},
    };
    play(steps);
}

// Once every sleeper is awake the main menu's portal hopping opens the practice level: the Cottage,
// its place and its things drawn, in the mode of its own with the wormholes open from the start.
TEST_F(ScreensAndControlsTest, PortalHoppingOpensTheCottageWithItsThingsAndItsWormholesOpen)
{
    seedPlayer("end");
    const auto practice = [](GameView& v) {
        auto* scene = dynamic_cast<SceneGame*>(v.currentScene());
        return scene && stands(v) && v.describe(nodeIn(v, "", "GAME_UI_BLUEPRINT")).alpha > 0.99f;
    };
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [](GameView& v) { clickIn(v, "", "BUTTON_PLAYPORTALHOPPING"); }},
        {"the practice level", practice,
         [this](GameView& v) {
             auto* scene = dynamic_cast<SceneGame*>(v.currentScene());
             ASSERT_NE(scene, nullptr);
             EXPECT_EQ(scene->getLocationNumber(), 3);
             EXPECT_EQ(scene->getGameMode(), SceneGame::kModeTransitions);
             const SceneGame::NodePtr root = scene->getLocationRoot();
             ASSERT_TRUE(root);
             EXPECT_EQ(root->getName(), "Cottage");
             // The place's picture fills the screen and its things stand in it.
             int things = 0;
             for (const NodeView& node : v.describeTree(root.get()))
                 things += node.visible && node.kind == "FindableItem" && node.width > 0 ? 1 : 0;
             EXPECT_GE(things, 12);
             // Its wormholes are open, each with its rune.
             int runes = 0;
             for (int k = 1; k <= 4; ++k)
                 runes += shown(v, nodeIn(v, "", "RUNE_" + std::to_string(k))) ? 1 : 0;
             EXPECT_GE(runes, 1);
             picture("practice-level")(v);
         }},
    };
    play(steps);
    EXPECT_EQ(log.text().find("items to find of"), std::string::npos) << log.text();
}

// --- the first start: the name, the welcome, a name already taken ---------------------------------

TEST_F(ScreensAndControlsTest, TheNameFieldShowsWhatIsTypedAndANewPlayerIsWelcomedAsNew)
{
    const auto nameDialog = [](GameView& v) { return stands(v, "DIALOG_NEWPLAYER"); };
    const auto typeName = [](GameView& v) {
        clickIn(v, "DIALOG_NEWPLAYER", "INPUT_FIELD");
        v.typeText("Tester");
    };
    const auto typed = [](GameView& v) {
        return stands(v, "DIALOG_NEWPLAYER") &&
               v.describe(nodeIn(v, "DIALOG_NEWPLAYER", "INPUT_NAME")).text == "Tester";
    };
    std::vector<Step> steps = {
        {"the name question", nameDialog, typeName},
        {"the name typed", typed,
         [this](GameView& v) {
             auto* input = dynamic_cast<LabelInput*>(nodeIn(v, "DIALOG_NEWPLAYER", "INPUT_NAME"));
             ASSERT_NE(input, nullptr);
             const NodeView field = v.describe(nodeIn(v, "DIALOG_NEWPLAYER", "INPUT_FIELD"));
             Label* words = input->getLabel();
             ASSERT_NE(words, nullptr) << "the field has a label that shows the text";
             EXPECT_EQ(words->getText().bytes(), "Tester");
             // In the field's own warm colour.
             const Color colour = words->getColor();
             EXPECT_NEAR(colour.r, 0xD5 / 255.0f, 0.01f);
             EXPECT_NEAR(colour.g, 0xB9 / 255.0f, 0.01f);
             EXPECT_NEAR(colour.b, 0x8C / 255.0f, 0.01f);
             const ScreenBox text = whereShown(v, {words});
             EXPECT_GT(text.width, 40.0f);
             EXPECT_TRUE(inside(text, field.x, field.y, field.width, field.height)) << "the name stands in the field";
             // The caret stands after the name, in the field.
             GameNode* caret = nullptr;
             for (GameNode* child = input->getFirstChild(); child; child = child->getSibling())
                 if (child != words && dynamic_cast<Sprite*>(child))
                     caret = child;
             ASSERT_NE(caret, nullptr) << "the field has a caret";
             const NodeView at = v.describe(caret);
             EXPECT_GT(at.height, 10.0f);
             EXPECT_NEAR(at.x, text.x + text.width, 8.0f);
             EXPECT_TRUE(at.y >= field.y && at.y + at.height <= field.y + field.height);
             // With no player yet OK stands alone, in the middle of the card.
             const NodeView card = v.describe(dialogOf(v, "DIALOG_NEWPLAYER"));
             EXPECT_NEAR(centreX(v.describe(nodeIn(v, "DIALOG_NEWPLAYER", "BUTTON_OK"))), centreX(card), 1.0f);
             EXPECT_EQ(luaClassOf(dialogOf(v, "DIALOG_NEWPLAYER")), "DialogNameInput");
             picture("name-entry")(v);
             clickIn(v, "DIALOG_NEWPLAYER", "BUTTON_OK");
         }},
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [this](GameView& v) {
             EXPECT_EQ(v.labelText("LABEL_PLAYERNAME"), "Welcome, Tester") << "a new player is not welcomed back";
             picture("welcome")(v);
             v.clickNode("BUTTON_CHANGENAME");
         }},
        {"the players", [](GameView& v) { return stands(v, "DIALOG_PLAYERSELECT"); },
         [](GameView& v) { clickIn(v, "DIALOG_PLAYERSELECT", "BUTTON_ADD"); }},
        {"the name question again", nameDialog, typeName},
        {"the same name typed", typed, [](GameView& v) { clickIn(v, "DIALOG_NEWPLAYER", "BUTTON_OK"); }},
        {"the name taken", [](GameView& v) { return stands(v, "CTEXT_PLAYER_EXISTS"); },
         [this](GameView& v) {
             Dialog* box = dialogOf(v, "CTEXT_PLAYER_EXISTS");
             EXPECT_FALSE(shown(v, nodeIn(v, "CTEXT_PLAYER_EXISTS", "BUTTON_NO")));
             EXPECT_NEAR(centreX(v.describe(nodeIn(v, "CTEXT_PLAYER_EXISTS", "BUTTON_YES"))), centreX(v.describe(box)),
                         1.0f)
                 << "a message box's one OK stands in the middle";
             EXPECT_EQ(luaClassOf(box), "DialogYesNo");
             EXPECT_EQ(overlaps(v, box), std::vector<std::string>{});
             picture("name-taken")(v);
             clickIn(v, "CTEXT_PLAYER_EXISTS", "BUTTON_YES");
         }},
        {"the name question kept", nameDialog, [](GameView& v) { clickIn(v, "DIALOG_NEWPLAYER", "BUTTON_CANCEL"); }},
        {"the players again", [](GameView& v) { return stands(v, "DIALOG_PLAYERSELECT"); },
         [](GameView& v) { clickIn(v, "DIALOG_PLAYERSELECT", "BUTTON_OK"); }},
        {"the main menu again", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); }, [](GameView&) {}},
    };
    play(steps);
}

// --- the settings, the extras and the credits --------------------------------------------------------

// The shown label whose words stand on the control's row closest beside it (left of a slider,
// right of a switch); null when there is none within 200 pixels.
Label* captionOf(const std::vector<Readable>& found, GameNode* control, const NodeView& seen)
{
    Label* best = nullptr;
    float bestGap = 200.0f;
    const bool leftOfIt = seen.kind == "Slider";
    for (const Readable& readable : found) {
        auto* label = dynamic_cast<Label*>(readable.node);
        if (!label || readable.node == control)
            continue;
        const NodeView& words = readable.seen;
        const float middle = words.y + words.height / 2;
        if (middle < seen.y || middle > seen.y + seen.height)
            continue;
        const float gap = leftOfIt ? seen.x - (words.x + words.width) : words.x - (seen.x + seen.width);
        if (gap >= -2.0f && gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    }
    return best;
}

TEST_F(ScreensAndControlsTest, SettingsExtrasAndCreditsAreTitledCaptionedAndStayInTheirFrames)
{
    seedPlayer("completed:1");
    const auto menu = [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); };
    std::vector<Step> steps = {
        {"the main menu", menu, [](GameView& v) { v.clickNode("BUTTON_SETTINGS"); }},
        {"the settings", [](GameView& v) { return stands(v, "DIALOG_SETTINGS"); },
         [this](GameView& v) {
             Dialog* dialog = dialogOf(v, "DIALOG_SETTINGS");
             EXPECT_TRUE(shown(v, nodeIn(v, "DIALOG_SETTINGS", "HEADER")));
             EXPECT_EQ(labelTextIn(v, "DIALOG_SETTINGS", "HEADER"), "Settings");
             // Every switch and slider has words of its own beside it, in one font.
             const std::vector<Readable> found = readablesOf(v, dialog);
             std::vector<std::string> captions;
             std::shared_ptr<Font> font;
             for (const char* name : {"SLIDER_FXVOL", "SLIDER_MUSICVOL", "SWITCH_FULLSCREEN", "SWITCH_SHOWTUTORIALS",
                                      "SWITCH_PLAY_UNTIMED"}) {
                 GameNode* control = nodeIn(v, "DIALOG_SETTINGS", name);
                 ASSERT_TRUE(shown(v, control)) << name;
                 Label* caption = captionOf(found, control, v.describe(control));
                 if (!caption) {
                     ADD_FAILURE() << name << " has no caption";
                     continue;
                 }
                 captions.push_back(caption->getText().bytes());
                 if (!font)
                     font = caption->getFontRef();
                 EXPECT_EQ(caption->getFontRef(), font) << name << "'s caption stands in another font";
             }
             std::sort(captions.begin(), captions.end());
             EXPECT_EQ(std::adjacent_find(captions.begin(), captions.end()), captions.end()) << "two captions alike";
             // A slider's knob sits on its groove, not hanging below it or past its end.
             for (const char* name : {"SLIDER_FXVOL", "SLIDER_MUSICVOL"}) {
                 auto* slider = dynamic_cast<Slider*>(nodeIn(v, "DIALOG_SETTINGS", name));
                 ASSERT_TRUE(slider && slider->getButton()) << name;
                 const NodeView track = v.describe(slider);
                 const NodeView knob = v.describe(slider->getButton());
                 EXPECT_NEAR(knob.y + knob.height / 2, track.y + track.height / 2, 1.0f) << name;
                 EXPECT_GE(knob.x, track.x - 1.0f) << name;
                 EXPECT_LE(knob.x + knob.width, track.x + track.width + 1.0f) << name;
             }
             // Opened from the main menu: no sharing of best times.
             EXPECT_EQ(shownOf(v, "DIALOG_SETTINGS", {"SWITCH_SHARE_BEST_TIMES", "LABEL_SHARE_BEST_TIMES"}),
                       std::vector<std::string>{});
             EXPECT_EQ(overlaps(found), std::vector<std::string>{});
             EXPECT_EQ(luaClassOf(dialog), "DialogSettings");
             EXPECT_TRUE(classFunctionReaches(v, dialog, "DialogSettings"));
             picture("settings")(v);
             clickIn(v, "DIALOG_SETTINGS", "BUTTON_CANCEL");
         }},
        {"the main menu again", menu, [](GameView& v) { v.clickNode("BUTTON_EXTRAS"); }},
        {"the extras", [](GameView& v) { return stands(v, "DIALOG_EXTRAS"); },
         [this](GameView& v) {
             EXPECT_FALSE(v.application().getLuaState()->doString("return vqx.settings.showmoregames").toBoolean());
             EXPECT_EQ(shownOf(v, "DIALOG_EXTRAS", {"BUTTON_MOREGAMES", "BUTTON_CREDITS", "BUTTON_CLOSE"}),
                       (std::vector<std::string>{"BUTTON_CREDITS", "BUTTON_CLOSE"}));
             EXPECT_EQ(overlaps(v, dialogOf(v, "DIALOG_EXTRAS")), std::vector<std::string>{});
             picture("extras")(v);
             clickIn(v, "DIALOG_EXTRAS", "BUTTON_CREDITS");
         }},
    };
    // The credits roll through the frame's window (its inner edge: 222, 120 to 802, 600): a line
    // shows inside it and vanishes under the frame.
    const auto creditLines = [](GameView& v) {
        std::vector<GameNode*> lines;
        std::function<void(GameNode*)> collect = [&](GameNode* node) {
            for (GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
                if (dynamic_cast<Label*>(child) && child->getName().empty())
                    lines.push_back(child);
                collect(child);
            }
        };
        collect(dialogOf(v, "DIALOG_CREDITS"));
        return lines;
    };
    const auto lineAcross = [=](float edge) {
        return [=](GameView& v) {
            for (GameNode* line : creditLines(v)) {
                const NodeView seen = v.describe(line);
                if (stands(v, "DIALOG_CREDITS") && seen.y < edge && seen.y + seen.height > edge)
                    return true;
            }
            return false;
        };
    };
    for (const float edge : {600.0f, 360.0f}) {
        steps.push_back({"a credits line at y " + std::to_string(int(edge)), lineAcross(edge), [=](GameView& v) {
                             const std::vector<GameNode*> lines = creditLines(v);
                             ASSERT_FALSE(lines.empty());
                             const ScreenBox text = whereShown(v, lines);
                             EXPECT_GT(text.height, 0.0f);
                             EXPECT_TRUE(inside(text, 222, 120, 580, 480))
                                 << "the credits show at " << text.x << ", " << text.y << " to " << text.x + text.width
                                 << ", " << text.y + text.height;
                             for (GameNode* line : lines)
                                 EXPECT_LE(dynamic_cast<Label*>(line)->getTextWidth(), 580.0f)
                                     << dynamic_cast<Label*>(line)->getText().bytes();
                             picture("credits-" + std::to_string(int(edge)))(v);
                         }});
    }
    steps.push_back({"the end", [](GameView&) { return true; },
                     [](GameView& v) { clickIn(v, "DIALOG_CREDITS", "BUTTON_MAINMENU"); }});
    steps.push_back({"the extras again", [](GameView& v) { return stands(v, "DIALOG_EXTRAS"); },
                     [](GameView& v) { clickIn(v, "DIALOG_EXTRAS", "BUTTON_CLOSE"); }});
    steps.push_back({"the main menu at the end", menu, [](GameView&) {}});
    play(steps);
}

// --- the flashback score screen ----------------------------------------------------------------------

TEST_F(ScreensAndControlsTest, TheFlashbackScoreScreenIsAFinishedScreenWithTitledColumnsAndCaptions)
{
    seedPlayer("flashback");
    const auto scores = [](GameView& v) { return sceneStands(v, "SCENE_FLASHBACKHIGHSCORES"); };
    // The twelve rows' labels of the list, made by the scene (they have no names).
    const auto rows = [](GameView& v) {
        std::vector<NodeView> labels;
        for (GameNode* child = v.currentScene()->getFirstChild(); child; child = child->getSibling())
            if (dynamic_cast<Label*>(child) && child->getName().empty())
                labels.push_back(v.describe(child));
        return labels;
    };
    const auto checkScreen = [=](GameView& v) {
        Scene* scene = v.currentScene();
        // The backdrop fills the screen.
        const NodeView backdrop = v.describe(nodeIn(v, "", "Black bg"));
        const bool filled = backdrop.visible && backdrop.x <= 0 && backdrop.y <= 0 &&
                            backdrop.x + backdrop.width >= 1024 && backdrop.y + backdrop.height >= 768;
        EXPECT_TRUE(filled) << "the backdrop leaves bands";
        const std::vector<Readable> found = readablesOf(v, scene);
        EXPECT_EQ(overlaps(found), std::vector<std::string>{});
        // The columns are titled over the rows: the name from x 129, the items centred on 392, the
        // time ending at 519, all between the list's title and the first row.
        const NodeView title = v.describe(nodeIn(v, "", "global_local_title"));
        int columns = 0;
        for (const Readable& readable : found) {
            const NodeView& words = readable.seen;
            if (words.kind != "Label" || words.y < title.y + title.height || words.y + words.height > 264)
                continue;
            const bool name = std::abs(words.x - 129) < 4;
            const bool items = std::abs(words.x + words.width / 2 - 392) < 4;
            const bool time = std::abs(words.x + words.width - 519) < 4;
            columns += name || items || time ? 1 : 0;
        }
        EXPECT_EQ(columns, 3) << "the name, items and time columns have titles";
        // Each number of the best run has its caption on its row, left of it.
        for (const char* number : {"LABEL_FLASHBACK_TOTALSTAGESCOMPLETED", "LABEL_FLASHBACK_TOTALITEMSFOUND",
                                   "LABEL_FLASHBACK_TOTALTIMESUSED", "LABEL_FLASHBACK_HIGHESTITEMCOUNT"}) {
            const auto value = std::find_if(found.begin(), found.end(),
                                            [&](const Readable& readable) { return readable.seen.name == number; });
            ASSERT_NE(value, found.end()) << number << " is not shown";
            const NodeView& valueWords = value->seen;
            const bool captioned = std::any_of(found.begin(), found.end(), [&](const Readable& readable) {
                const NodeView& words = readable.seen;
                return readable.node != value->node && words.kind == "Label" &&
                       std::abs((words.y + words.height / 2) - (valueWords.y + valueWords.height / 2)) < 8 &&
                       words.x + words.width < valueWords.x;
            });
            EXPECT_TRUE(captioned) << number << " stands without a caption";
        }
        // No row shows over the columns' titles or past the list's pane.
        const NodeView pane = v.describe(nodeIn(v, "", "SCORE_LIST_PANE"));
        for (const NodeView& row : rows(v))
            if (!row.text.empty()) {
                EXPECT_GE(row.y, 258.0f) << row.text;
                EXPECT_LE(row.y + row.height, pane.y + pane.height) << row.text;
            }
    };
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [](GameView& v) {
             // Set-up: this player's best run, and three results in the local table.
             FarwanderPlayer* player = currentPlayer(v);
             ASSERT_NE(player, nullptr);
             player->m_flashbackRunPortals = 3;
             player->addFlashbackScore(7, 83, 4);
             const std::shared_ptr<HighScoreTable> table = SceneFlashbackHighScores::getLocalScoreTable();
             for (int64_t score : {12000045, 9000100, 5000061})
                 table->addEntry(std::make_shared<FarwanderScoreEntry>(1, UTF8String("Tester"), score));
             v.clickNode("BUTTON_HIGHSCORES");
         }},
        // The screen opens on the online list, which the test has no scoreboard for.
        {"the online list",
         [=](GameView& v) {
             if (!scores(v) || v.labelText("LABEL_FLASHBACK_TOTALITEMSFOUND").empty())
                 return false;
             const std::vector<NodeView> labels = rows(v);
             return std::any_of(labels.begin(), labels.end(), [&](const NodeView& row) {
                 return row.visible && row.text == textOf(v, "ONLINE_ERROR");
             });
         },
         [=](GameView& v) {
             auto* titleSprite = dynamic_cast<Sprite*>(nodeIn(v, "", "global_local_title"));
             ASSERT_NE(titleSprite, nullptr);
             EXPECT_EQ(titleSprite->getFrame(), 1);
             const NodeView title = v.describe(titleSprite);
             EXPECT_EQ(shownOf(v, "", {"BUTTON_LOCAL", "BUTTON_GLOBAL"}), std::vector<std::string>{"BUTTON_LOCAL"});
             // The message stands in the list's pane.
             const NodeView pane = v.describe(nodeIn(v, "", "SCORE_LIST_PANE"));
             for (GameNode* child = v.currentScene()->getFirstChild(); child; child = child->getSibling())
                 if (auto* label = dynamic_cast<Label*>(child))
                     if (label->getText().bytes() == textOf(v, "ONLINE_ERROR")) {
                         const ScreenBox words = whereShown(v, {label});
                         EXPECT_TRUE(inside(words, pane.x, title.y + title.height, pane.width, pane.height))
                             << "the message stands outside the list's pane";
                     }
             EXPECT_EQ(v.labelText("LABEL_FLASHBACK_TOTALSTAGESCOMPLETED"), "3");
             EXPECT_EQ(v.labelText("LABEL_FLASHBACK_TOTALITEMSFOUND"), "7");
             EXPECT_EQ(v.labelText("LABEL_FLASHBACK_TOTALTIMESUSED"), "1:23");
             EXPECT_EQ(v.labelText("LABEL_FLASHBACK_HIGHESTITEMCOUNT"), "4");
             checkScreen(v);
             picture("scores-online")(v);
             v.clickNode("BUTTON_LOCAL");
         }},
        {"the local list", [=](GameView& v) { return scores(v) && shown(v, nodeIn(v, "", "BUTTON_GLOBAL")); },
         [=](GameView& v) {
             EXPECT_EQ(dynamic_cast<Sprite*>(nodeIn(v, "", "global_local_title"))->getFrame(), 0);
             std::vector<std::string> first;
             for (const NodeView& row : rows(v))
                 if (std::abs(row.y - 264) < 4 && !row.text.empty())
                     first.push_back(row.text);
             std::sort(first.begin(), first.end());
             EXPECT_EQ(first, (std::vector<std::string>{"0:45", "1.", "12", "Tester"}));
             checkScreen(v);
             picture("scores-local")(v);
             v.clickNode("BUTTON_MAINMENU");
         }},
        {"back at the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); }, [](GameView&) {}},
    };
    play(steps);
}

// A new player has no place to revisit: Play stands greyed and a click on it does nothing. Once
// the current player is one who has seen places (chosen after the screen showed, as the start
// hook's runs do), Play comes on and starts a run.
TEST_F(ScreensAndControlsTest, TheScoreScreensPlayWaitsForAPlaceToRevisit)
{
    seedPlayer("new");
    const auto scores = [](GameView& v) { return sceneStands(v, "SCENE_FLASHBACKHIGHSCORES"); };
    const auto playOn = [](GameView& v) {
        auto* play = dynamic_cast<Button*>(nodeIn(v, "", "BUTTON_PLAY"));
        return play && play->isEnabled();
    };
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [](GameView& v) { v.clickNode("BUTTON_HIGHSCORES"); }},
        {"the score screen", scores,
         [=](GameView& v) {
             EXPECT_TRUE(shown(v, nodeIn(v, "", "BUTTON_PLAY")));
             EXPECT_FALSE(playOn(v)) << "Play is on for a player who has seen no place";
             picture("scores-new-player")(v);
             clickIn(v, "", "BUTTON_PLAY");
         }},
        {"a while after the press", afterFrames(50),
         [=](GameView& v) {
             EXPECT_TRUE(scores(v)) << "the press left the score screen";
             SceneManager* manager = v.application().getSceneManager();
             EXPECT_EQ(manager ? manager->getPendingScene() : nullptr, nullptr);
             std::string error;
             EXPECT_TRUE(becomeStoredPlayer(v, "Tester", "flashback", error)) << error;
         }},
        {"Play on for a player who has seen places", [=](GameView& v) { return scores(v) && playOn(v); },
         [](GameView& v) { clickIn(v, "", "BUTTON_PLAY"); }},
        {"the run",
         [](GameView& v) {
             auto* game = dynamic_cast<SceneGame*>(v.currentScene());
             return game && game->getState() == Scene::kActive && game->getGameMode() == SceneGame::kModeFlashback;
         },
         [](GameView&) {}},
    };
    play(steps);
}

// --- a trophy's notice, and the next ----------------------------------------------------------------

TEST_F(ScreensAndControlsTest, ClosingATrophysNoticeShowsTheNextTrophyWonAndNotSeen)
{
    seedPlayer("completed:1");
    const auto notice = [](const std::string& key) {
        return [key](GameView& v) {
            return stands(v, "DIALOG_TROPHY") && labelTextIn(v, "DIALOG_TROPHY", "MESSAGE") == textOf(v, key);
        };
    };
    std::vector<Step> steps = {
        {"the main menu", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); },
         [](GameView& v) {
             // Set-up: two trophies won at once.
             v.application().getLuaState()->doString("local menu = vqx.getScene('SCENE_SELECTION') "
                                                     "gainTrophy(menu, 'TEXT_TUTORIAL_12') "
                                                     "gainTrophy(menu, 'TEXT_TUTORIAL_13')");
         }},
        {"the first trophy", notice("TEXT_TUTORIAL_12"),
         [this](GameView& v) {
             EXPECT_EQ(v.openDialogs(), std::vector<std::string>{"DIALOG_TROPHY"}) << "one notice at a time";
             EXPECT_EQ(luaClassOf(dialogOf(v, "DIALOG_TROPHY")), "DialogTrophy");
             EXPECT_EQ(overlaps(v, dialogOf(v, "DIALOG_TROPHY")), std::vector<std::string>{});
             picture("trophy")(v);
             clickIn(v, "DIALOG_TROPHY", "BUTTON_CLOSE");
         }},
        {"the second trophy", notice("TEXT_TUTORIAL_13"),
         [](GameView& v) { clickIn(v, "DIALOG_TROPHY", "BUTTON_CLOSE"); }},
        {"no more trophies", [](GameView& v) { return sceneStands(v, "SCENE_SELECTION"); }, [](GameView&) {}},
    };
    play(steps);
}

} // namespace
} // namespace ScreensAndControlsTest
