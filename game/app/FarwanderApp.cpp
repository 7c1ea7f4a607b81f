#include "app/FarwanderApp.h"

#include "app/FrameTasks.h"
#include "app/GameClasses.h"
#include "app/GameDriver.h"
#include "app/GameSettings.h"
#include "app/TaskManager.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/Task.h"
#include "dialogs/DialogYesNo.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "highscores/StoreNotice.h"
#include "profile/FarwanderGameSettings.h"
#include "resources/SoundManager.h"
#include "scenegame/SceneGame.h"
#include "scenes/SceneFlashbackHighScores.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneSelection.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

const std::array<const char*, 8> FarwanderApp::kGameScripts = {
    "script/Constants.lua",
    "script/Dialogs.lua",
    "script/Map.lua",
    "script/SleeperData.lua",
    "script/FarwanderVignettes.lua",
    "script/FarwanderGame.lua",
    "script/bonus_progressiveHints.lua",
    "script/FarwanderAmbients.lua",
};

// The frame task that hands each drawn frame to the driver.
struct FarwanderApp::DriverTask : VQ2::iTask {
    explicit DriverTask(FarwanderApp& app) : app(app), view(app) {}
    void run(int) override
    {
        if (!app.m_Driver)
            return;
        ++frame;
        if (!app.m_Driver->onFrame(view, frame))
            app.setRunning(false);
        // This task runs last in the frame: the next frame's drawing is decided here.
        if (app.m_TaskRender)
            app.m_TaskRender->setEnabled(app.m_Driver->drawsFrame(frame + 1));
    }
    FarwanderApp& app;
    GameView view;
    int frame = 0;
};

// The frame task that tells the player what the stores reported (a save that failed, a file set
// aside, settings not saved), in a message box on a scene that waits for the player, one box at a time.
struct FarwanderApp::StoreNoticeTask : VQ2::iTask {
    explicit StoreNoticeTask(FarwanderApp& app) : app(app) {}
    void run(int) override
    {
        VQ2::StoreNotice& notice = app.getStoreNotice();
        VQ2::SceneManager* manager = app.getSceneManager();
        if (!notice.isPending() || !manager || manager->getPendingScene())
            return;
        // The front-end scenes the player comes back to, once they stand: not a level, nor a
        // scene that moves on by itself and would take the box with it.
        VQ2::Scene* scene = manager->getCurrentSlot();
        if (!dynamic_cast<SceneSelection*>(scene) && !dynamic_cast<SceneMap*>(scene) &&
            !dynamic_cast<SceneFlashbackHighScores*>(scene))
            return;
        if (scene->getState() != VQ2::Scene::kActive)
            return;
        for (const char* key : kMessageKeys)
            if (scene->getDialog(key))
                return;
        VQ2::StoreNotice::Kind kind;
        notice.take(kind);
        const std::string key = kMessageKeys[static_cast<int>(kind)];
        if (VQ2::SmartPtr<DialogYesNo> box = DialogYesNo::openMessage(key + "_HEADER", key, scene))
            scene->showDialog(box.get());
    }
    // By kind: a failed save, a file set aside, settings not saved.
    static constexpr const char* kMessageKeys[3] = {"CTEXT_SAVE_FAILED", "CTEXT_SAVE_SET_ASIDE",
                                                    "CTEXT_SETTINGS_NOT_SAVED"};
    FarwanderApp& app;
};

FarwanderApp::FarwanderApp() : VQ2::Application(kManifestFile) {}

FarwanderApp::~FarwanderApp()
{
    teardown();
}

void FarwanderApp::registerFactories()
{
    VQ2::Application::registerFactories();
    if (m_ObjectFactory)
        registerGameClasses(*m_ObjectFactory);
}

bool FarwanderApp::acceptCommand(const VQ2::PropertyNode& command)
{
    if (command.getBool("onlydev"))
        return false;
    return VQ2::Application::acceptCommand(command);
}

void FarwanderApp::handleCommand(VQ2::PropertyNode& command)
{
    if (!command.hasProperty("name")) {
        VQ2::logFormat("The manifest has a command without a name; it is ignored\n");
        return;
    }
    if (command.getString("name") == "loadLua") {
        runGameScripts();
        return;
    }
    VQ2::Application::handleCommand(command);
}

void FarwanderApp::runGameScripts()
{
    if (!m_LuaState)
        return;
    for (const char* script : kGameScripts) {
        VQ2::logFormat("Game script: %s\n", script);
        m_LuaState->doFile(script, true);
        // A script that fails leaves the game as far as it got; the next one still runs.
        if (m_LuaState->lastRunFailed())
            VQ2::logFormat("The game script %s failed: %s\n", script, m_LuaState->lastErrorText().c_str());
    }
}

void FarwanderApp::createGameSettings()
{
    m_GameSettings.reset(new FarwanderGameSettings(m_LuaState.get()));
    publishSettings();
}

void FarwanderApp::createScenes()
{
    if (!m_SceneManager)
        return;
    m_SceneManager->createSceneByClass("SCENE_LOAD", std::string());
    m_SceneManager->createSceneByClass("SCENE_SELECTION", std::string());
}

void FarwanderApp::startGame()
{
    if (m_SoundManager)
        m_SoundManager->m_rewindStoppedStreams = false;
    if (SceneGame::startFromEnvironment())
        return;
    if (m_LuaState)
        getLuaGlobal("gotoSplashScene").call0();
}

void FarwanderApp::teardown()
{
    VQ2::Application::teardown();
}

void FarwanderApp::setupExtraTasks()
{
    VQ2::Application::setupExtraTasks();
    if (!m_TaskManager)
        return;
    m_StoreNoticeTask.reset(new StoreNoticeTask(*this));
    m_TaskManager->addTask(m_StoreNoticeTask.get());
    if (!m_Driver)
        return;
    m_DriverTask.reset(new DriverTask(*this));
    m_TaskManager->addTask(m_DriverTask.get());
}

void FarwanderApp::showQuitDialog(VQ2::BaseObject*, VQ2::BaseObject*)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* manager = application ? application->getSceneManager() : nullptr;
    VQ2::Scene* scene = manager ? manager->getCurrentScene() : nullptr;
    if (!scene || scene->getDialog("DIALOG_QUIT"))
        return;
    const VQ2::SmartPtr<VQ2::Scene> hold(scene);
    VQ2::Dialog* dialog = scene->createDialogByName("DIALOG_QUIT");
    if (!dialog)
        return;
    VQ2::GameNode::addChild(dialog, scene);
    dialog->show();
}
