#pragma once
// Shared by the game's tests: a small data folder of the tests' own (the engine scripts, a
// manifest with the game's commands, scenes and dialogs, and the eight game scripts, each of
// which only notes that it ran), and a run of the game on it with a driver.

#include "../app/AppTestSupport.h"

#include "app/FarwanderApp.h"
#include "app/GameDriver.h"
#include "core/Log.h"
#include "gui/Scene.h"
#include "highscores/PlayerManager.h"
#include "platform/Platform.h"
#include "profile/FarwanderPlayer.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VQ2Test {

// Sets environment variables for a scope and puts the old values back.
class EnvironmentGuard {
public:
    void set(const char* name, const std::string& value)
    {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        remember(name);
        unsetenv(name);
    }
    ~EnvironmentGuard()
    {
        for (const auto& entry : m_Saved) {
            if (entry.second.first)
                setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
            else
                unsetenv(entry.first.c_str());
        }
    }

private:
    void remember(const char* name)
    {
        if (m_Saved.count(name))
            return;
        const char* old = std::getenv(name);
        m_Saved.emplace(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
    }
    std::map<std::string, std::pair<bool, std::string>> m_Saved;
};

// Every log text while it lives, with its lines picked by their start.
class GameLog {
public:
    GameLog()
    {
        m_Previous = VQ2::setLogCallback([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Text += text;
        });
    }
    ~GameLog() { VQ2::setLogCallback(m_Previous); }
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Text;
    }
    // The text logged from that offset on (empty when there is nothing newer).
    std::string textFrom(size_t offset) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return offset < m_Text.size() ? m_Text.substr(offset) : std::string();
    }
    // The log lines that start with the prefix, in order, without it.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> found;
        const std::string all = text();
        size_t at = 0;
        while ((at = all.find(prefix, at)) != std::string::npos) {
            const size_t end = all.find('\n', at);
            found.push_back(all.substr(at + prefix.size(),
                                       end == std::string::npos ? std::string::npos : end - at - prefix.size()));
            at = end == std::string::npos ? all.size() : end;
        }
        return found;
    }

private:
    mutable std::mutex m_Mutex;
    std::string m_Text;
    VQ2::LogCallback m_Previous;
};

// The tests' data folder at root()/data: the engine scripts of the program's data folder and
// files of the tests' own.
class GameFixtureData {
public:
    GameFixtureData() : m_Data(false)
    {
        write("properties/application.xml", manifest());
        write("properties/data.xml", dataFile());
        for (const char* script : FarwanderApp::kGameScripts)
            write(script, noteScript(script));
        write("script/FarwanderGame.lua", noteScript("script/FarwanderGame.lua") + gameScript());
    }

    // The game with these managers, a data file of its own and the game script's extra lines.
    void writeGame(const std::string& managers, const std::string& dataXml, const std::string& gameScriptExtra) const
    {
        write("properties/application.xml", manifest(managers));
        write("properties/data.xml", dataXml);
        write("script/FarwanderGame.lua",
              noteScript("script/FarwanderGame.lua") + gameScript() + gameScriptExtra);
    }

    const std::string& root() const { return m_Data.root(); }
    std::string dataDir() const { return m_Data.dataDir(); }
    std::string write(const std::string& relative, const std::string& content) const
    {
        return m_Data.write(relative, content);
    }

    // Each game script adds its own path to the global list `ran`.
    static std::string noteScript(const std::string& path)
    {
        return "ran = ran or {}\ntable.insert(ran, \"" + path + "\")\n";
    }

    // The commands the game needs, in the usual order; the extra ones come before "createscenes".
    static std::string manifest(const std::string& extra = std::string())
    {
        return "<root><Vector id=\"commands\">"
               "<Node name=\"application\" gameid=\"FarwanderTest\"/>"
               "<Node name=\"basicproperties\"/>"
               "<Node name=\"gametree\"/>"
               "<Node name=\"animtree\"/>"
               "<Node name=\"imagemanager\"/>"
               "<Node name=\"random\"/>"
               "<Node name=\"taskmanager\" max_fps=\"60\"/>"
               "<Node name=\"datamanager\"><Vector id=\"files\"><Node file=\"properties/data.xml\"/></Vector></Node>"
               "<Node name=\"gamewindow\" width=\"800\" height=\"600\" fullscreen=\"false\"/>"
               "<Node name=\"settingsmanager\"/>"
               "<Node name=\"renderer\" win_opengl=\"true\"/>"
               "<Node name=\"soundmanager\"/>"
               "<Node name=\"inputhandler\"/>"
               "<Node name=\"scenemanager\"/>"
               "<Node name=\"loadLua\"/>" +
               extra +
               "<Node name=\"createscenes\"/>"
               "</Vector></root>";
    }

    // Two plain game scenes (A with a button), the two start-up scenes, a scene of the framework,
    // a slow and a quick cross-fade, and a quit dialog.
    static std::string dataFile()
    {
        return "<root>"
               "<Node id=\"scenes\">"
               "<SceneFarwander id=\"SCENE_LOAD\"/>"
               "<SceneFarwander id=\"SCENE_SELECTION\"/>"
               "<TestScene id=\"SCENE_A\"><Vector id=\"components\">"
               "<Button name=\"BUTTON_GO\" command=\"Go\" x=\"300\" y=\"250\" width=\"200\" height=\"100\"/>"
               "<Label name=\"CAPTION\" x=\"10\" y=\"10\" text=\"Scene A\"/>"
               "</Vector></TestScene>"
               "<TestScene id=\"SCENE_B\"/>"
               "<Scene id=\"SCENE_PLAIN\"/>"
               "<AlphaTransition id=\"TRANSITION_ALPHA\" time=\"3000\"/>"
               "<AlphaTransition id=\"TRANSITION_QUICK\" time=\"50\"/>"
               "</Node>"
               "<Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/></Node>"
               "</root>";
    }

    // The scene class of the tests' scenes (it notes the commands its buttons send), and the
    // functions the game and the tests call.
    static std::string gameScript()
    {
        return R"(
commands = {}
local TestScene = defineClass("TestScene", "SceneFarwander")
function TestScene:handleCommand(command)
    table.insert(commands, self:getName() .. ":" .. command)
end
splashCalls = 0
function gotoSplashScene()
    splashCalls = splashCalls + 1
    vqx.gotoScene(vqx.createScene("SCENE_A"))
end
function goTo(name, transition)
    if transition then vqx.setTransition(transition) end
    vqx.gotoScene(vqx.createScene(name))
end
)";
    }

private:
    SampleDataCopy m_Data;
};

// A driver made of a function; runs that never stop by themselves end after a frame limit.
class FunctionDriver : public GameDriver {
public:
    using Step = std::function<bool(GameView& view, int frame)>;
    explicit FunctionDriver(Step step, int frameLimit = 600) : m_Step(std::move(step)), m_Limit(frameLimit) {}
    bool onFrame(GameView& view, int frame) override
    {
        frames = frame;
        if (frame > m_Limit) {
            timedOut = true;
            return false;
        }
        return m_Step(view, frame);
    }
    int frames = 0;
    bool timedOut = false;

private:
    Step m_Step;
    int m_Limit;
};

// The game, looking for its data only below the current folder (never beside the test program).
class FixtureApp : public FarwanderApp {
protected:
    std::string executableDir() const override { return "/nonexistent-vq2-exe-dir"; }
};

// Runs the game as the program does, with the driver, in the data folder's root; the exit code.
inline int runGame(GameDriver& driver, const std::function<void(FarwanderApp&)>& prepare = nullptr)
{
    return VQ2::runApplication([&] {
        auto app = std::make_unique<FixtureApp>();
        app->setDriver(&driver);
        if (prepare)
            prepare(*app);
        return std::unique_ptr<VQ2::Application>(std::move(app));
    });
}

// Runs the game; once SCENE_A is active, registers the probe's class under its name, makes a
// fresh player "Tester" (prepare, when given, sets it up before it is added, and the game's texts
// with it), then hands that frame and every further one, counted from 0, to the step until it
// answers false.
template <class Probe>
void playStepsAsTester(const char* probeClass, const std::function<bool(GameView&, int)>& step,
                       const std::function<void(VQ2::Application&, FarwanderPlayer&)>& prepare = nullptr)
{
    int startedAt = -1;
    FunctionDriver driver([&](GameView& view, int frame) {
        if (startedAt < 0) {
            VQ2::Scene* scene = view.currentScene();
            if (!scene || scene->getName() != "SCENE_A" || scene->getState() != VQ2::Scene::kActive)
                return true;
            VQ2::Application& app = view.application();
            app.getObjectFactory()->registerFactory(probeClass, Probe::_Factory::make(app.getLuaState()));
            auto player = std::make_shared<FarwanderPlayer>(VQ2::UTF8String("Tester"));
            if (prepare)
                prepare(app, *player);
            app.getPlayerManager()->addPlayer(player);
            startedAt = frame;
        }
        return step(view, frame - startedAt);
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
}

// As playStepsAsTester with the player at stage 1, running the body once.
template <class Probe> void playAsTester(const char* probeClass, const std::function<void(VQ2::Application&)>& body)
{
    playStepsAsTester<Probe>(
        probeClass,
        [&](GameView& view, int) {
            body(view.application());
            return false;
        },
        [](VQ2::Application&, FarwanderPlayer& player) { player.m_curStage = 1; });
}

} // namespace VQ2Test
