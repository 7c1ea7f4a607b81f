// The manifest's commands: each builds or configures one manager of the application. The order
// of the commands in the manifest is the order in which the engine is built.
#include "app/Application.h"

#include "app/CheatManager.h"
#include "app/DataManager.h"
#include "app/EngineFactories.h"
#include "app/GameSettings.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/Assert.h"
#include "core/Conversions.h"
#include "core/Log.h"
#include "core/MessageSender.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "core/Rand.h"
#include "gui/SceneManager.h"
#include "gui/Tooltip.h"
#include "highscores/HighScoreManager.h"
#include "highscores/PlayerManager.h"
#include "platform/FrameClock.h"
#include "platform/GameWindowSdl.h"
#include "render/Renderer.h"
#include "render/direct3d/HardwareCheck.h"
#include "resources/BasicProperties.h"
#include "resources/FileArchive.h"
#include "resources/ImageManager.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/particles/ParticleManager.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "script/Factory.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VQ2 {

namespace {

const char* const kDefaultTitle = "Orvanta Application";

// A required key of a command: reported through the assertion handler when missing, and the
// command then stops.
bool requireKey(const PropertyNode& node, const char* key)
{
    if (node.hasProperty(key))
        return true;
    const std::string text = "The manifest command '" + node.getString("name") + "' lacks its key '" + key + "'";
    reportAssertion(__FILE__, __func__, key, text.c_str(), __LINE__);
    return false;
}

// The texts of the accepted nodes of a vector under the key (each node's own key "item").
std::vector<std::string> acceptedTexts(Application& application, const PropertyVector& list, const char* item)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.size(); ++i) {
        const std::shared_ptr<PropertyNode> entry = list.getNodeAt(i);
        if (!entry || !application.acceptCommand(*entry))
            continue;
        if (!requireKey(*entry, item))
            continue;
        texts.push_back(entry->getString(item));
    }
    return texts;
}

} // namespace

bool Application::commandInteger(const PropertyNode& command, const PropertyNode& node, const char* key, int32_t& value)
{
    const std::string text = node.getString(key);
    if (readWholeInt(text, value))
        return true;
    // Read as far as it goes, "1O24" would be a window one pixel wide.
    endWithFatalError("Broken manifest", m_ManifestFile + ": the command '" + command.getString("name") + "' has " +
                                             key + "=\"" + text + "\", which is not a whole number; the game ends.");
    return false;
}

void Application::handleCommand(PropertyNode& command)
{
    if (!requireKey(command, "name"))
        return;
    const std::string name = command.getString("name");
    if (replacesAHeldManager(name)) {
        logFormat("Manifest command '%s' refused: other parts of the game already use what it would replace\n",
                  name.c_str());
        return;
    }
    if (name == "appstartcursor") {
    } else if (name == "application" || name == "gameid") {
        runApplicationCommand(command);
    } else if (name == "checkinstance") {
        runCheckInstanceCommand();
    } else if (name == "basicproperties") {
        createBasicProperties();
    } else if (name == "gametree") {
        createGameTree();
    } else if (name == "animtree") {
        createAnimTree();
    } else if (name == "imagemanager") {
        createImageManager();
    } else if (name == "random") {
        createRandom(command);
    } else if (name == "inputhandler") {
        createInputHandler();
    } else if (name == "scenemanager") {
        createSceneManager();
    } else if (name == "betametrics") {
    } else if (name == "settingsmanager") {
        createSettings();
    } else if (name == "highscoremanager") {
        createHighScoreManager(command);
    } else if (name == "playermanager") {
        createPlayerManager(command);
    } else if (name == "cheatmanager") {
        createCheatManager(command);
    } else if (name == "createscenes") {
        createScenes();
    } else if (name == "activatescene") {
        activateScene(command);
    } else if (name == "debugmenu" || name == "componentmover") {
    } else if (name == "taskmanager") {
        createTaskManager(command);
    } else if (name == "log") {
    } else if (name == "lua") {
        createLuaState();
        // The interpreter's memory ceiling in megabytes; the default is generous.
        int32_t megabytes = 0;
        if (m_LuaState && command.hasProperty("memorylimit") &&
            commandInteger(command, command, "memorylimit", megabytes))
            m_LuaState->setMemoryLimit(size_t(std::max(megabytes, 1)) << 20);
    } else if (name == "hardwarecheck") {
        runHardwareCheck(command);
    } else if (name == "betafilearchive") {
    } else if (name == "filearchive") {
        createFileArchive(command);
    } else if (name == "classproperties") {
        loadClassProperties(command.getVector("files"));
    } else if (name == "datamanager") {
        runDataManagerCommand(command);
    } else if (name == "resourcemanager") {
        runResourceManagerCommand(command);
    } else if (name == "gamewindow") {
        createGameWindowFromCommand(command);
    } else if (name == "renderer") {
        createRendererFromCommand(command);
    } else if (name == "soundmanager") {
        createSoundManager();
    } else if (name == "particlemanager") {
        createParticleManager();
    }
}

bool Application::replacesAHeldManager(const std::string& name) const
{
    // The window: input handler, renderer, cursors. The trees: input handler, scene manager,
    // renderer factories. The task manager: the image manager's task. The image manager: the
    // renderer. The scene manager: cheat manager, dialogs. The others: script bindings and
    // message listeners. The archive: the resource loader's thread reads through it, so it is
    // made once, before the loader runs.
    if (name == "gamewindow")
        return m_GameWindow != nullptr;
    if (name == "gametree")
        return m_GameTree && (m_InputHandler || m_SceneManager);
    if (name == "taskmanager")
        return m_TaskManager && m_ImageManager;
    if (name == "imagemanager")
        return m_ImageManager != nullptr;
    if (name == "inputhandler")
        return m_InputHandler != nullptr;
    if (name == "scenemanager")
        return m_SceneManager != nullptr;
    if (name == "renderer")
        return m_Renderer != nullptr;
    if (name == "settingsmanager")
        return m_GameSettings != nullptr;
    if (name == "highscoremanager")
        return m_HighScoreManager != nullptr;
    if (name == "playermanager")
        return m_PlayerManager != nullptr;
    if (name == "soundmanager")
        return m_SoundManager != nullptr;
    if (name == "particlemanager")
        return m_ParticleManager != nullptr;
    if (name == "resourcemanager")
        return m_ResourceManager != nullptr;
    if (name == "filearchive")
        return m_FileArchive || m_ResourceManager;
    return false;
}

std::string Application::basicText(const std::string& key) const
{
    return m_BasicProperties && m_BasicProperties->hasString(key) ? m_BasicProperties->getString(key) : std::string();
}

std::string Application::windowTitle() const
{
    // Only the key itself: the platform fallback belongs to the scripts' getString.
    return m_BasicProperties && m_BasicProperties->hasString("GAME_TITLE") ? m_BasicProperties->getString("GAME_TITLE")
                                                                           : std::string(kDefaultTitle);
}

void Application::runApplicationCommand(PropertyNode& command)
{
    if (!requireKey(command, "gameid"))
        return;
    m_GameId = command.getString("gameid");
    m_WidescreenContent = command.getBool("widescreencontent");
}

void Application::runCheckInstanceCommand()
{
    // Another copy was asked to come forward; this one stops here.
    if (checkSingleInstance())
        m_Running = false;
}

void Application::createBasicProperties()
{
    m_BasicProperties = std::make_shared<BasicProperties>();
    registerBasicPropertyFactories();
}

void Application::registerBasicPropertyFactories()
{
    if (m_ObjectFactory)
        BasicProperties::registerWith(*m_ObjectFactory, m_BasicProperties);
}

void Application::createGameTree()
{
    // The new tree is held before the old one is let go; scripts reach it as "gameTree".
    SmartPtr<GameTree> tree(new GameTree(m_LuaState.get()));
    m_GameTree = tree;
    registerTooltipFactory();
}

void Application::registerTooltipFactory()
{
    if (m_ObjectFactory && m_GameTree)
        m_ObjectFactory->registerSharedFactory("Tooltip", std::make_shared<Tooltip::_Factory>(m_GameTree.get()));
}

void Application::createAnimTree()
{
    std::shared_ptr<AnimTree> tree = std::dynamic_pointer_cast<AnimTree>(createSharedObject("AnimTree"));
    m_AnimTree = tree;
    if (!tree)
        return;
    tree->setRoot(tree);
    if (m_LuaState)
        AnimTree::publishTree(m_LuaState.get(), tree);
}

void Application::createImageManager()
{
    m_ImageManager.reset(new ImageManager(m_TaskManager.get()));
}

void Application::createRandom(PropertyNode& command)
{
    // VQ2_RANDOM_SEED wins over the manifest's seed and the clock: a repeatable run.
    int64_t environmentSeed = 0;
    if (Platform::randomSeedFromEnvironment(environmentSeed)) {
        createSharedRandom(static_cast<uint64_t>(environmentSeed));
        return;
    }
    const std::shared_ptr<PropertyNode> seed = command.getNode("seed");
    if (seed && acceptCommand(*seed)) {
        int32_t value = 0;
        if (!requireKey(*seed, "value") || !commandInteger(command, *seed, "value", value))
            return;
        // Sign-extended: -1 seeds with all 64 bits set.
        createSharedRandom(static_cast<uint64_t>(static_cast<int64_t>(value)));
    } else {
        // No seed, or one meant for the editor: the clock seeds.
        createSharedRandom(nullptr);
    }
}

void Application::createInputHandler()
{
    m_InputHandler.reset(new InputHandler(m_GameTree.get(), m_GameWindow.get()));
}

void Application::createSceneManager()
{
    m_SceneManager.reset(
        new SceneManager(m_DataManager.get(), m_ObjectFactory.get(), m_GameTree.get(), m_AnimTree, m_LuaState.get()));
    // A scene the game asks for and the data cannot make would leave it showing nothing (a
    // black window at the start) or on a scene it means to leave, and a dialog it cannot make
    // without a player or a way out: the game says so once and ends.
    m_SceneManager->setMissingSceneHandler([this](const std::string& name) {
        if (m_Running)
            endWithFatalError("Missing scene",
                              "The scene '" + name + "' could not be made from the data files; the game ends.");
    });
    m_SceneManager->setMissingDialogHandler([this](const std::string& name) {
        if (m_Running)
            endWithFatalError("Missing dialog",
                              "The dialog '" + name + "' could not be made from the data files; the game ends.");
    });
}

void Application::createSettings()
{
    createGameSettings();
    if (!m_GameSettings)
        return;
    m_GameSettings->load();
    publishSettings();
}

void Application::createHighScoreManager(PropertyNode& command)
{
    std::string onlineName = command.getString("online_name");
    if (onlineName.empty())
        onlineName = basicText("GAME_HIGHSCORE_NAME");
    std::string version = command.getString("version");
    if (version.empty())
        version = basicText("HIGHSCORES_VERSION");
    m_HighScoreManager.reset(new HighScoreManager(onlineName, version));
    // The key of the submissions' check value is a setting of the game, never built in.
    m_HighScoreManager->setSubmitKey(basicText("HIGHSCORE_SUBMIT_KEY"));
    m_HighScoreManager->load();
}

void Application::createPlayerManager(PropertyNode& command)
{
    std::string version = command.getString("version");
    if (version.empty())
        version = basicText("PLAYERS_VERSION");
    m_PlayerManager.reset(new PlayerManager(version));
    m_PlayerManager->load();
}

void Application::createCheatManager(PropertyNode& command)
{
    m_CheatManager.reset(new CheatManager(m_InputHandler.get(), m_SceneManager.get()));
    if (command.hasProperty("playsound"))
        m_CheatManager->setPlaySound(command.getBool("playsound"));
}

void Application::activateScene(PropertyNode& command)
{
    if (!requireKey(command, "scene"))
        return;
    if (m_SceneManager)
        m_SceneManager->gotoSceneByName(command.getString("scene"));
}

void Application::createTaskManager(PropertyNode& command)
{
    int32_t maxFps = 0;
    const bool hasMaxFps = command.hasProperty("max_fps");
    if (hasMaxFps && !commandInteger(command, command, "max_fps", maxFps))
        return;
    m_TaskManager.reset(new TaskManagerTimed());
    if (!hasMaxFps)
        return;
    if (maxFps <= 0) {
        logFormat("taskmanager: max_fps %d refused (it must be above 0); the frame period stays %d ms\n", maxFps,
                  static_cast<int>(m_TaskManager->getFramePeriod()));
        return;
    }
    m_TaskManager->setMaxFps(maxFps);
}

void Application::runHardwareCheck(PropertyNode& command)
{
    // The start-up check of the graphics hardware, with its texts from the basic properties;
    // a failed check clears the running flag.
    HardwareCheck::TextLookup strings;
    if (std::shared_ptr<BasicProperties> texts = m_BasicProperties)
        strings = [texts](const std::string& key) { return texts->getString(key); };
    HardwareCheck check(strings);
    // The check said what failed.
    if (!check.run(command.getBool("using_buffering")))
        endWithFatalError(std::string(), std::string());
}

void Application::createFileArchive(PropertyNode& command)
{
    const int mode = FileArchive::modeFromText(command.getString("type"));
    m_FileArchive.reset(new FileArchive(command.getString("file"), mode));
    // The readers given the default mode read through the archive the application holds.
    FileArchive::s_DefaultMode = m_FileArchive->getMode();
}

void Application::loadClassProperties(const std::shared_ptr<PropertyVector>&) {}

std::function<void(const std::string&, const std::string&)> Application::endingForUnreadableFile()
{
    // Half a file would leave the game to fail later at what it lacks (a scene, a dialog, its
    // pictures), with a message that does not name the file, or none.
    return [this](const std::string& file, const std::string& said) {
        endWithFatalError("Broken data file",
                          "The data file " + file + " could not be read; the game cannot run without it. " + said);
    };
}

void Application::runDataManagerCommand(PropertyNode& command)
{
    DataManager* old = m_DataManager.get();
    createDataManager();
    // The scene manager makes its scenes from the data manager it was given.
    if (m_SceneManager && m_SceneManager->getDataManager() == old)
        m_SceneManager->setDataManager(m_DataManager.get());
    const std::shared_ptr<PropertyVector> files = command.getVector("files");
    if (!files) {
        logMessage("Application", "datamanager: the command has no vector 'files'; no data file is loaded.\n");
        return;
    }
    for (const std::string& file : acceptedTexts(*this, *files, "file"))
        m_DataManager->addFile(file);
    m_DataManager->setUnreadableFileHandler(endingForUnreadableFile());
    m_DataManager->load();
}

void Application::runResourceManagerCommand(PropertyNode& command)
{
    createResourceManager();
    const std::shared_ptr<PropertyVector> files = command.getVector("files");
    if (!files) {
        logMessage("Application", "resourcemanager: the command has no vector 'files'; no resource file is loaded.\n");
        return;
    }
    for (const std::string& file : acceptedTexts(*this, *files, "file"))
        m_ResourceManager->addResourceFile(file);
    m_ResourceManager->setUnreadableFileHandler(endingForUnreadableFile());
    m_ResourceManager->loadResourceFiles();
    loadResourceSections("preloadsections", command);
    m_ResourceManager->waitForLoading();
    m_ResourceManager->clearLoadProgress();
    loadResourceSections("loadsections", command);
}

void Application::loadResourceSections(const std::string& key, PropertyNode& command)
{
    const std::shared_ptr<PropertyVector> sections = command.getVector(key);
    if (!sections || !m_ResourceManager)
        return;
    for (const std::string& name : acceptedTexts(*this, *sections, "section"))
        m_ResourceManager->startLoading(name, true);
}

void Application::createGameWindowFromCommand(PropertyNode& command)
{
    int32_t width = 0, height = 0;
    if (!requireKey(command, "width") || !requireKey(command, "height") ||
        !commandInteger(command, command, "width", width) || !commandInteger(command, command, "height", height))
        return;
    std::unique_ptr<GameWindowSdl> window(new GameWindowSdl(m_MessageSender.get()));

    // A window as wide or as tall as the screen is always full screen.
    m_Fullscreen = true;
    if (window->getScreenWidth() > width && window->getScreenHeight() > height) {
        if (m_GameSettings)
            m_Fullscreen = m_GameSettings->getFullscreen();
        else if (command.hasProperty("fullscreen"))
            m_Fullscreen = command.getBool("fullscreen");
    }

    const bool created = window->create(windowTitle(), width, height);
    m_GameWindow = std::move(window);
    if (!created) {
        // Nothing could be shown or closed: the start-up ends here.
        endWithFatalError("Error", "the game window could not be made; the game cannot run.");
        return;
    }
    if (!m_StartCursor.active) {
        m_StartCursor.active = true;
        m_StartCursor.activate();
    }
}

void Application::createRendererFromCommand(PropertyNode& command)
{
    int32_t vertices = 0;
    const bool hasVertices = command.hasProperty("vertices");
    if (hasVertices && !commandInteger(command, command, "vertices", vertices))
        return;
    m_Renderer = Renderer::createBackEnd(command.getBool("win_opengl"), m_ImageManager.get(), m_GameWindow.get(),
                                         m_MessageSender.get());
    m_Renderer->alwaysPad = command.hasProperty("alwayspad") ? command.getBool("alwayspad") : true;
    m_Renderer->widescreenContent = m_WidescreenContent;
    if (hasVertices)
        m_Renderer->vertexCount = vertices;
    const int code = m_Renderer->createDevice();
    if (code != 0) {
        endWithFatalError("Graphics initialization failed",
                          Renderer::errorText(code) + " [" + std::to_string(code) + "].");
        return;
    }
    registerRendererFactories();
}

void Application::registerRendererFactories()
{
    if (m_ObjectFactory && m_Renderer)
        VQ2::registerRendererFactories(*m_ObjectFactory, m_Renderer.get());
}

void Application::createSoundManager()
{
    m_SoundManager.reset(new SoundManager(m_LuaState.get()));
    if (m_GameSettings) {
        m_SoundManager->setMusicVolume(m_GameSettings->getMusicVolume());
        m_SoundManager->setSoundVolume(m_GameSettings->getSoundVolume());
    }
}

void Application::createParticleManager()
{
    m_ParticleManager.reset(new ParticleManager());
    // Initialised with the renderer (none before "renderer"); a refusal is logged and ignored.
    m_ParticleManager->initialize(m_Renderer.get());
}

} // namespace VQ2
