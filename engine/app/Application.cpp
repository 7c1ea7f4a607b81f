#include "app/Application.h"

#include "app/CheatManager.h"
#include "app/DataManager.h"
#include "app/EngineFactories.h"
#include "app/FrameTasks.h"
#include "app/GameSettings.h"
#include "app/GameWindow.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "core/MessageSender.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "core/Rand.h"
#include "gui/SceneManager.h"
#include "highscores/AbstractPlayer.h"
#include "highscores/HighScoreEntry.h"
#include "highscores/HighScoreManager.h"
#include "highscores/PlayerManager.h"
#include "platform/FrameClock.h"
#include "platform/InstanceLock.h"
#include "platform/Platform.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "resources/FileArchive.h"
#include "resources/ImageManager.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/particles/ParticleManager.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <cstdlib>
#include <thread>

namespace VQ2 {

namespace {
Application* g_Application = nullptr;
} // namespace

Application* getApplication()
{
    return g_Application;
}

void setApplication(Application* application)
{
    g_Application = application;
}

int runApplication(const std::function<std::unique_ptr<Application>()>& make)
{
    std::unique_ptr<Application> application = make();
    setApplication(application.get());
    application->run();
    const int code = application->getExitCode();
    application.reset();
    setApplication(nullptr);
    return code;
}

const char* const Application::kDataDirCandidates[3] = {"./data", "../data", "../../data"};

Application::Application(const std::string& manifestFile)
    : m_MessageSender(new MessageSender()), m_ManifestFile(manifestFile)
{
    // A run with VQ2_RANDOM_SEED shuffles alike every time; otherwise a seed that differs
    // between runs.
    int64_t seed = 0;
    if (Platform::randomSeedFromEnvironment(seed))
        seedProcessRandom(static_cast<uint32_t>(seed));
    else
        seedProcessRandom(Platform::randomSeed());
    // A failed check leaves full screen first, so that its message box is not hidden behind the
    // game. Only the thread that runs the window may switch it.
    const std::thread::id windowThread = std::this_thread::get_id();
    setAssertWindowHandler([windowThread] {
        Application* application = getApplication();
        if (std::this_thread::get_id() != windowThread || !application)
            return;
        GameWindow* window = application->getGameWindow();
        if (window && window->isFullscreen())
            window->setFullscreen(false);
    });
}

Application::~Application()
{
    Application::shutdown();
    Application::teardown();
    m_DataDir.clear();
    if (m_StartCursor.active) {
        m_StartCursor.active = false;
        m_StartCursor.deactivate();
    }
}

const SmartPtr<GameTree>& Application::getGameTree() const
{
    return m_GameTree;
}

void Application::run()
{
    locateDataDir();
    // Without a data folder there are no scripts to run: the search's line is all that is said.
    if (m_Running)
        initScripting();
    if (m_Running)
        loadEngineScripts();
    if (m_Running)
        runManifestCommands();
    if (m_Running)
        setupTasks();
    if (m_Running)
        startGame();
    if (m_Running) {
        mainLoop();
        shutdown();
    }
    if (m_ResourceManager)
        m_ResourceManager->clearLoadProgress();
    teardown();
}

void Application::registerFactories()
{
    if (!m_ObjectFactory)
        return;
    registerEngineFactories(*m_ObjectFactory);
    // Players and score entries come from the game's own classes, registered by the game; the
    // engine publishes their bases.
    if (!m_ObjectFactory->canMakeLuaClasses())
        return;
    AbstractPlayer::registerLuaClass(m_ObjectFactory->getLuaState());
    HighScoreEntry::registerLuaClass(m_ObjectFactory->getLuaState());
}

std::string Application::executableDir() const
{
    return Platform::executableDir();
}

void Application::locateDataDir()
{
    // Relative candidates resolve against wherever the previous candidate left the current
    // directory: a missing folder leaves it, an existing one becomes the base of the next.
    const std::string candidates[4] = {executableDir(), kDataDirCandidates[0], kDataDirCandidates[1],
                                       kDataDirCandidates[2]};
    // Plain files only: the archive is not known yet.
    PropertyStore scratch;
    scratch.setMode(FileArchive::kModeFile);
    for (const std::string& candidate : candidates) {
        m_DataDir = candidate;
        Platform::setCurrentDirectory(candidate);
        if (scratch.canLoad(m_ManifestFile))
            return;
    }
    endWithFatalError("Error", "Couldn't find or failed to parse application manifest file " + m_ManifestFile);
}

void Application::endWithFatalError(const std::string& caption, const std::string& text)
{
    m_Running = false;
    m_ExitCode = kFatalExitCode;
    if (text.empty() || m_FatalErrorSaid)
        return;
    m_FatalErrorSaid = true;
    logMessage(std::string(), caption + ": " + text + "\n");
    if (Platform::isNonInteractive())
        return;
    // A full-screen game would hide the box.
    if (m_GameWindow && m_GameWindow->isFullscreen())
        m_GameWindow->setFullscreen(false);
    Platform::showMessageBox(caption, text, Platform::MessageBoxKind::Error);
}

bool Application::runManifestCommands()
{
    auto manifest = std::make_shared<PropertyStore>(m_ManifestFile);
    manifest->setMode(FileArchive::kModeFile);
    if (!manifest->loadAll())
        return false;
    if (const std::shared_ptr<PropertyVector> commands = manifest->getVector("commands")) {
        for (int32_t i = 0; i < commands->size() && m_Running; ++i) {
            const std::shared_ptr<PropertyNode> command = commands->getNodeAt(i);
            if (command && acceptCommand(*command))
                handleCommand(*command);
        }
    }
    if (m_StartCursor.active) {
        m_StartCursor.active = false;
        m_StartCursor.deactivate();
    }
    return true;
}

bool Application::acceptCommand(const PropertyNode& command)
{
    return !command.getBool("onlyeditor");
}

void Application::setupTasks()
{
    auto addTask = [this](iTask* task) {
        if (m_TaskManager)
            m_TaskManager->addTask(task);
    };
    // The scene manager switches scenes first in each frame, and hears the close request.
    if (m_SceneManager) {
        addTask(m_SceneManager.get());
        if (m_MessageSender)
            m_MessageSender->addListener(m_SceneManager.get());
    }
    if (m_InputHandler) {
        addTask(m_InputHandler.get());
        if (m_MessageSender)
            m_MessageSender->addListener(m_InputHandler.get());
    }
    m_TaskTickUpdate.reset(new TaskTickUpdate(m_AnimTree, m_GameTree));
    addTask(m_TaskTickUpdate.get());
    // What the frame's input and ticks linked to a scene goes beneath its open dialogs.
    if (m_SceneManager)
        addTask(&m_SceneManager->getDialogOrderTask());
    if (m_Renderer) {
        m_TaskRender.reset(new TaskRender(m_GameTree, m_Renderer.get()));
        addTask(m_TaskRender.get());
    }
    if (m_SoundManager) {
        addTask(m_SoundManager.get());
        if (m_MessageSender)
            m_MessageSender->addListener(m_SoundManager.get());
    }
    if (m_TaskManager) {
        m_TaskPurge.reset(new TaskPurge(m_GameTree, m_AnimTree));
        addTask(m_TaskPurge.get());
    }
    if (m_Renderer) {
        // The image manager the renderer was made with runs last; the manifest makes it first.
        if (m_ImageManager)
            addTask(m_ImageManager.get());
        if (m_MessageSender)
            m_MessageSender->addListener(m_Renderer.get());
    }
    if (m_GameSettings) {
        if (m_GameWindow)
            m_GameWindow->setCustomCursorsEnabled(m_GameSettings->getCustomCursors());
        if (m_MessageSender)
            m_MessageSender->addListener(m_GameSettings.get());
    }
    if (m_GameWindow)
        m_GameWindow->applyFullscreen(m_Fullscreen);
    if (m_ResourceManager && m_MessageSender)
        m_MessageSender->addListener(m_ResourceManager.get());
    if (m_LuaState && m_BasicProperties)
        publishStringFunctions();
    setupExtraTasks();
}

void Application::loadEngineScripts()
{
    if (!m_LuaState)
        return;
    // The engine's classes and the game's scripts stand on these: without one the game could only
    // wait on its first screen for ever. A failure is said here alone, by the script's name.
    for (const char* script : {"engine/core.lua", "engine/sprites.lua", "engine/modifiers.lua"}) {
        m_LuaState->doFileQuietly(script);
        if (m_LuaState->lastRunFailed()) {
            endWithFatalError("Broken engine script", std::string("The engine script ") + script +
                                                          " could not be run: " + m_LuaState->lastErrorText());
            return;
        }
    }
}

void Application::startGame() {}

void Application::mainLoop()
{
    if (!m_GameWindow || !m_TaskManager) {
        endWithFatalError("Error", std::string("the manifest made no ") +
                                       (!m_GameWindow ? "game window (command 'gamewindow')"
                                                      : "task manager (command 'taskmanager')") +
                                       "; the game cannot run");
        return;
    }
    while (m_Running) {
        if (m_GameWindow->dispatchPendingMessage())
            continue;
        // Only a minimised window or an away session rests the game; a window without the focus
        // keeps animating, playing and drawing.
        if (m_GameWindow->isMinimized() || m_GameWindow->isInactive()) {
            Platform::sleepMilliseconds(40);
            continue;
        }
        m_TaskManager->stamp();
        m_TaskManager->tick();
    }
}

void Application::createScenes() {}

bool Application::checkSingleInstance()
{
    m_InstanceLock.reset(new Platform::InstanceLock());
    switch (m_InstanceLock->acquire(m_GameId)) {
    case Platform::InstanceLock::Result::Acquired:
        Platform::setCurrentInstanceLock(m_InstanceLock.get());
        return false;
    case Platform::InstanceLock::Result::HeldElsewhere:
        // The running copy was asked to raise its window; this one ends.
        m_InstanceLock.reset();
        m_Running = false;
        return true;
    case Platform::InstanceLock::Result::Failed:
    default:
        // Without a usable runtime folder nothing can tell the copies apart: let this one run.
        logFormat("Warning: the single-instance lock for '%s' could not be made\n", m_GameId.c_str());
        m_InstanceLock.reset();
        return false;
    }
}

void Application::setupExtraTasks() {}

void Application::shutdown()
{
    if (m_HighScoreManager)
        m_HighScoreManager->save();
    if (m_PlayerManager)
        m_PlayerManager->save();
    if (m_GameSettings) {
        m_GameSettings->setShutdownCorrect(true);
        m_GameSettings->save();
    }
}

void Application::teardown()
{
    m_DataManager.reset();
    m_HighScoreManager.reset();
    m_PlayerManager.reset();
    m_ResourceManager.reset();
    m_ObjectFactory.reset();
    if (m_Renderer)
        m_Renderer->releaseResources();
    if (m_ImageManager)
        m_ImageManager->releaseAllLists();
    m_ParticleManager.reset();
    m_TaskManager.reset();
    m_TaskRender.reset();
    m_TaskTickUpdate.reset();
    m_TaskPurge.reset();
    m_MessageSender.reset();
    m_InputHandler.reset();
    m_SoundManager.reset();
    m_GameSettings.reset();
    m_CheatManager.reset();
    m_SceneManager.reset();
    m_BasicProperties.reset();
    if (m_FileArchive)
        FileArchive::s_DefaultMode = 0;
    m_FileArchive.reset();
    m_AnimTree.reset();
    m_GameTree.reset();
    if (m_LuaState)
        m_LuaState->close();
    m_LuaState.reset();
    m_Renderer.reset();
    m_ImageManager.reset();
    // The window goes last: the renderer's GL context is made current with it to let go of its
    // textures, which the driver keeps otherwise.
    if (m_GameWindow) {
        m_GameWindow->destroyWindow();
        m_GameWindow->releaseCustomCursors();
    }
    m_GameWindow.reset();
}

void Application::createDataManager()
{
    m_DataManager.reset(new DataManager(m_ObjectFactory.get()));
}

void Application::initScripting()
{
    createLuaState();
    m_ObjectFactory.reset(new ObjectFactory(m_LuaState.get()));
    // A core script that could not be run is said by loadEngineScripts, once, by its name and
    // cause: the registry adds no word of the classes it then cannot make.
    if (m_CoreScriptFailed)
        m_ObjectFactory->setNoClassFunctionsSaid();
    registerFactories();
}

void Application::createResourceManager()
{
    m_ResourceManager.reset(new ResourceManager(m_LuaState.get()));
}

void Application::createLuaState()
{
    if (m_LuaState)
        return;
    m_LuaState.reset(new LuaState());
    // The framework table exists before the first engine script runs; its functions are
    // published by their owners.
    LuaVar globals = m_LuaState->getGlobals();
    if (!globals.getField("vqx").isTable())
        globals["vqx"].setNewTable();
    publishFolderFunctions();
    // Quietly: a script that cannot be run is said when the engine scripts run.
    m_LuaState->doFileQuietly("engine/core.lua");
    m_CoreScriptFailed = m_LuaState->lastRunFailed();
}

void Application::createGameSettings()
{
    m_GameSettings.reset(new GameSettings(m_LuaState.get()));
}

} // namespace VQ2
