#pragma once
// The front end's tests: the game on a small data folder holding the main menu, the vignette
// scene and the menu's dialogs with the nodes the game looks for, plain scenes where the menu
// leads (map, play scene, flashback scores), and scripts that note the calls the front end makes.

#include "GameTestSupport.h"

#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

class FrontEndData {
public:
    FrontEndData()
    {
        m_Data.write("properties/application.xml", manifest(std::string()));
        m_Data.write("properties/data.xml", dataFile());
        m_Data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") +
                                                     GameFixtureData::gameScript() + script());
    }
    // A resource manager with these sections (XML of the resource file's "Sections").
    void useResources(const std::string& sections) const
    {
        m_Data.write("properties/application.xml",
                     manifest("<Node name=\"resourcemanager\"><Vector id=\"files\">"
                              "<Node file=\"properties/resources.xml\"/></Vector></Node>"));
        m_Data.write("properties/resources.xml",
                     "<Resources><Vector id=\"Sections\">" + sections + "</Vector></Resources>");
    }

    // The game's commands with a player store, at the game's own screen size: the menu's window
    // lies where the game puts it.
    static std::string manifest(const std::string& extra)
    {
        std::string text = GameFixtureData::manifest("<Node name=\"playermanager\"/>" + extra);
        const std::string small = "width=\"800\" height=\"600\"";
        text.replace(text.find(small), small.size(), "width=\"1024\" height=\"768\"");
        return text;
    }

    const std::string& root() const { return m_Data.root(); }
    std::string write(const std::string& relative, const std::string& content) const
    {
        return m_Data.write(relative, content);
    }

    static std::string button(const std::string& name, int x, int y, const std::string& command = "")
    {
        return "<Button name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"100\" height=\"40\"" + (command.empty() ? "" : " command=\"" + command + "\"") + "/>";
    }
    static std::string sprite(const std::string& name, int x, int y, int w = 50, int h = 50,
                              const std::string& inner = "")
    {
        return "<Sprite name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\">" + inner + "</Sprite>";
    }
    // What every game dialog carries: cloud templates and a star.
    static std::string decoration()
    {
        return sprite("CLOUD_1", 0, 0) + sprite("CLOUD_2", 0, 0) + sprite("CLOUD_3", 0, 0) +
               sprite("STAR1", 10, 10, 10, 10,
                      "<Vector id=\"children\">" + sprite("STAR_SHIMMER", 0, 0, 10, 10) + "</Vector>");
    }
    static std::string dialog(const std::string& kind, const std::string& id, const std::string& components,
                              const std::string& extra = "")
    {
        return "<" + kind + " id=\"" + id + "\" width=\"537\" height=\"420\"" + extra + "><Vector id=\"components\">" +
               components + decoration() + "</Vector></" + kind + ">";
    }

    static std::string selectionScene()
    {
        std::string nodes = sprite("Room", 0, 0, 1024, 768) + sprite("Town", 520, 50, 289, 478) +
                            sprite("TownCut", 520, 50, 289, 478) + sprite("SelectionTownSkyCover", 520, 50, 289, 478) +
                            sprite("WINDOW", 520, 50, 289, 478) + sprite("LOGO_RAYS", 100, 20) +
                            "<Label name=\"LABEL_PLAYERNAME\" x=\"40\" y=\"700\"/>" + button("BUTTON_PLAY", 40, 100) +
                            button("BUTTON_FLASHBACK_STARTMODE", 40, 160) + button("BUTTON_EXTRAS", 40, 220) +
                            button("BUTTON_HOWTOPLAY", 40, 280) + button("BUTTON_SETTINGS", 40, 340) +
                            button("BUTTON_QUIT", 40, 400) + button("BUTTON_CHANGENAME", 40, 460) +
                            button("BUTTON_PLAYPORTALHOPPING", 40, 520, "LetsPlayTransitions") +
                            button("BUTTON_HIGHSCORES", 40, 580, "ShowHighScores");
        for (int n = 1; n <= 4; ++n)
            nodes += sprite("STAR" + std::to_string(n), 300 + 40 * n, 20, 10, 10,
                            "<Vector id=\"children\">" + sprite("STAR_SHIMMER", 0, 0, 10, 10) + "</Vector>");
        return "<SceneSelection id=\"SCENE_SELECTION\"><Vector id=\"components\">" + nodes +
               "</Vector></SceneSelection>";
    }

    // The dialogs of the menu; replaced by a test that needs other ones.
    static std::string dialogs()
    {
        return dialog("Dialog", "DIALOG_NEWPLAYER", "") + dialog("Dialog", "DIALOG_PLAYERSELECT", "") +
               dialog("Dialog", "DIALOG_HELP", "") + dialog("Dialog", "DIALOG_EXTRAS", "") +
               dialog("Dialog", "DIALOG_SETTINGS", "") + dialog("Dialog", "DIALOG_CREDITS", "") +
               dialog("Dialog", "DIALOG_TUTORIAL_GAME_OVER", "") + dialog("Dialog", "DIALOG_QUIT", "") +
               dialog("Dialog", "DIALOG_YESNO", "");
    }

    // The scenes, the dialogs given and, at the top, further texts and values.
    static std::string dataFile(const std::string& dialogList = dialogs(), const std::string& values = "")
    {
        return "<root>" + values +
               "<String id=\"CTEXT_WELCOME\">Welcome:</String>"
               "<Node id=\"scenes\">"
               "<SceneFarwander id=\"SCENE_LOAD\"/>" +
               selectionScene() + "<SceneVignette id=\"SCENE_VIGNETTE\"><Vector id=\"components\">" +
               button("VIG_CONTINUE_BUTTON", 800, 650, "ClickedVigContinueButton") +
               "</Vector></SceneVignette>"
               "<TestScene id=\"SCENE_A\"/>"
               "<TestScene id=\"SCENE_MAP\"/>"
               "<TestScene id=\"SCENE_GAME\"/>"
               "<TestScene id=\"SCENE_FLASHBACKHIGHSCORES\"/>"
               "<AlphaTransition id=\"TRANSITION_ALPHA\" time=\"40\"/>"
               "<AlphaTransition id=\"TRANSITION_DEFAULT\" time=\"40\"/>"
               "</Node>"
               "<Node id=\"dialogs\">" +
               dialogList + "</Node></root>";
    }

    // The calls the front end makes of the scripts, noted in `calls`; three intro vignettes and
    // the end-game one, each giving the continue button back at once.
    static std::string script()
    {
        return R"(
calls = {}
function note(text) table.insert(calls, text) end
function gotoSplashScene() vqx.gotoScene(vqx.createScene("SCENE_A")) end
DIALOG_FADE_TIME = 40
for _, n in ipairs({1, 2, 3, 12}) do
    _G["doVignette_" .. n] = function(scene, button)
        note("vignette " .. n)
        vqx.sendEvent(scene, "allowUserInput", scene)
    end
end
function finishAnimations() note("finish") end
function sparkleDejaVuButton(scene) note("sparkle") end
function startLogoRays(rays) if rays then note("rays") end end
function swapTown(town, cut) if town and cut then note("town") end end
function scrollCredits(label, x, y, endY, duration) note("scroll " .. label:getText() .. " " .. y .. " " .. endY .. " " .. duration) end
function stopScrolling(label) note("stop") end
function fadeThing(node, from, to) note("fade " .. node:getName() .. " " .. from .. " " .. to) end
function fadeAndReappearTitle(title) end
)";
    }

private:
    GameFixtureData m_Data;
};

// A player with sleeper records (sixteen, as the game has) in the given states (the rest at 0).
inline std::shared_ptr<FarwanderPlayer> makePlayer(const std::string& name, const std::vector<int>& states = {},
                                                   int sleepers = 16)
{
    auto player = std::make_shared<FarwanderPlayer>(VQ2::UTF8String(name));
    for (int i = 0; i < sleepers; ++i) {
        FarwanderPlayer::SleeperData sleeper;
        sleeper.m_sleeperState = i < static_cast<int>(states.size()) ? states[static_cast<size_t>(i)] : 0;
        player->m_sleepers.push_back(sleeper);
    }
    return player;
}

// Switches to a new scene of that name with no transition.
inline VQ2::Scene* openScene(GameView& view, const std::string& name)
{
    VQ2::SceneManager* manager = view.application().getSceneManager();
    VQ2::Scene* scene = manager->createSceneByClass(name, std::string());
    manager->setPendingScene(scene);
    return scene;
}

inline std::string luaText(GameView& view, const std::string& expression)
{
    return view.application().getLuaState()->doString("return " + expression).toString();
}

inline std::string notedCalls(GameView& view)
{
    return luaText(view, "table.concat(calls, ',')");
}

// Whether the current scene is the named one and takes input.
inline bool sceneActive(GameView& view, const std::string& name)
{
    VQ2::Scene* scene = view.currentScene();
    return scene && scene->getName() == name && scene->getState() == VQ2::Scene::kActive;
}

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(data.root()));
        environment.set("VQ2_FIXED_FRAME_MS", "40");
        environment.set("VQ2_RANDOM_SEED", "54");
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    FrontEndData data;
};

} // namespace VQ2Test
