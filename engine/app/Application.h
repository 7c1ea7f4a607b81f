#pragma once

#include "core/SmartPtr.h"
#include "gui/CursorRequest.h"
#include "highscores/StoreNotice.h"

#include <functional>
#include <memory>
#include <string>

namespace VQ2 {

class AnimTree;
class BasicProperties;
class CheatManager;
class DataManager;
class FileArchive;
class GameSettings;
class GameTree;
class GameWindow;
class HighScoreManager;
class ImageManager;
class InputHandler;
class LuaState;
class LuaVarProxy;
class MessageSender;
class ObjectFactory;
class ParticleManager;
class PlayerManager;
class PropertyNode;
class PropertyVector;
class Renderer;
class ResourceManager;
class SceneManager;
class SoundManager;
class TaskManager;
class TaskPurge;
class TaskRender;
class TaskTickUpdate;
namespace Platform {
class InstanceLock;
}

// The one application object: owns every manager, runs the start-up steps, the main loop and
// the teardown in a fixed order. The steps are virtual so that a game can extend them.
class Application {
public:
    explicit Application(const std::string& manifestFile);
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up, main loop and end, in this order: locateDataDir, initScripting, then while running
    // loadEngineScripts, runManifestCommands, setupTasks, startGame; then mainLoop and shutdown;
    // then the load queue is cleared and teardown runs.
    virtual void run();
    virtual void registerFactories();
    virtual void locateDataDir();
    virtual bool runManifestCommands();
    // Executes one command of the manifest, named by its value "name".
    virtual void handleCommand(PropertyNode& command);
    virtual void setupTasks();
    virtual void loadEngineScripts();
    virtual void startGame();
    virtual void mainLoop();
    virtual void createScenes();
    virtual void setupExtraTasks();
    virtual void shutdown();
    virtual void teardown();
    virtual void createDataManager();
    virtual void initScripting();
    virtual void createResourceManager();
    virtual void createLuaState();
    virtual void createGameSettings();
    // Whether a command (or a node of a list handled like one) runs: not when its "onlyeditor" is
    // true.
    virtual bool acceptCommand(const PropertyNode& command);
    // The "classproperties" command's file list; the framework has no use for it.
    virtual void loadClassProperties(const std::shared_ptr<PropertyVector>& files);
    virtual void createHighScoreManager(PropertyNode& command);
    virtual void createPlayerManager(PropertyNode& command);

    // Queues for background loading each accepted section named in the command's vector under
    // the key.
    void loadResourceSections(const std::string& key, PropertyNode& command);

    // Whether another copy of the game runs (checked through a lock named after the game id). When
    // one does, it is asked to raise its window and the running flag is cleared; otherwise this
    // copy holds the lock until it is destroyed.
    bool checkSingleInstance();

    // The managers, by role; each is empty until its manifest command made it.
    DataManager* getDataManager() const { return m_DataManager.get(); }
    HighScoreManager* getHighScoreManager() const { return m_HighScoreManager.get(); }
    PlayerManager* getPlayerManager() const { return m_PlayerManager.get(); }
    ObjectFactory* getObjectFactory() const { return m_ObjectFactory.get(); }
    ResourceManager* getResourceManager() const { return m_ResourceManager.get(); }
    ImageManager* getImageManager() const { return m_ImageManager.get(); }
    TaskManager* getTaskManager() const { return m_TaskManager.get(); }
    GameWindow* getGameWindow() const { return m_GameWindow.get(); }
    MessageSender* getMessageSender() const { return m_MessageSender.get(); }
    InputHandler* getInputHandler() const { return m_InputHandler.get(); }
    SoundManager* getSoundManager() const { return m_SoundManager.get(); }
    GameSettings* getGameSettings() const { return m_GameSettings.get(); }
    Renderer* getRenderer() const { return m_Renderer.get(); }
    CheatManager* getCheatManager() const { return m_CheatManager.get(); }
    ParticleManager* getParticleManager() const { return m_ParticleManager.get(); }
    SceneManager* getSceneManager() const { return m_SceneManager.get(); }
    FileArchive* getFileArchive() const { return m_FileArchive.get(); }
    LuaState* getLuaState() const { return m_LuaState.get(); }
    // The slot of a global in the application's Lua state (an unbound slot when there is none).
    LuaVarProxy getLuaGlobal(const std::string& name);
    const std::shared_ptr<BasicProperties>& getBasicProperties() const { return m_BasicProperties; }
    const std::shared_ptr<AnimTree>& getAnimTree() const { return m_AnimTree; }
    const SmartPtr<GameTree>& getGameTree() const;

    const std::string& getManifestFile() const { return m_ManifestFile; }
    const std::string& getGameId() const { return m_GameId; }
    void setGameId(const std::string& id) { m_GameId = id; }
    const std::string& getDataDir() const { return m_DataDir; }
    bool isFullscreen() const { return m_Fullscreen; }
    void setFullscreen(bool fullscreen) { m_Fullscreen = fullscreen; }
    bool isWidescreenContent() const { return m_WidescreenContent; }
    void setWidescreenContent(bool widescreen) { m_WidescreenContent = widescreen; }
    bool isRunning() const { return m_Running; }
    void setRunning(bool running) { m_Running = running; }
    // Ends the game for a fault it cannot go on with (no data folder, a broken engine script, a
    // data or resource file that cannot be read, a manifest number that is not one, a scene or
    // dialog the data cannot make, no window or renderer): the running flag is cleared
    // and run ends with kFatalExitCode. The first such fault is written to the log as
    // "<caption>: <text>" and shown in a message box, out of full screen (in non-interactive
    // mode the log line on standard error is all); an empty text only sets the status (the fault
    // was said already).
    void endWithFatalError(const std::string& caption, const std::string& text);
    // The status the process ends with: 0, or kFatalExitCode after a fatal error.
    int getExitCode() const { return m_ExitCode; }
    static constexpr int kFatalExitCode = 1;
    // The application's own cursor request (the starting cursor while the manifest runs).
    const CursorRequest& getStartCursor() const { return m_StartCursor; }
    // What the player is to be told about the saved progress.
    StoreNotice& getStoreNotice() { return m_StoreNotice; }

    // The candidate data folders, in search order: the executable's folder, "./data", "../data",
    // "../../data".
    static const char* const kDataDirCandidates[3];

protected:
    std::unique_ptr<DataManager> m_DataManager;
    std::unique_ptr<HighScoreManager> m_HighScoreManager;
    std::unique_ptr<PlayerManager> m_PlayerManager;
    std::unique_ptr<ObjectFactory> m_ObjectFactory;
    std::unique_ptr<ResourceManager> m_ResourceManager;
    std::unique_ptr<ImageManager> m_ImageManager;
    std::unique_ptr<TaskManager> m_TaskManager;
    std::unique_ptr<GameWindow> m_GameWindow;
    std::unique_ptr<MessageSender> m_MessageSender;
    std::unique_ptr<InputHandler> m_InputHandler;
    std::unique_ptr<SoundManager> m_SoundManager;
    std::unique_ptr<GameSettings> m_GameSettings;
    std::unique_ptr<Renderer> m_Renderer;
    std::unique_ptr<CheatManager> m_CheatManager;
    std::unique_ptr<ParticleManager> m_ParticleManager;
    std::unique_ptr<SceneManager> m_SceneManager;
    std::unique_ptr<FileArchive> m_FileArchive;
    std::unique_ptr<TaskRender> m_TaskRender;
    std::unique_ptr<TaskTickUpdate> m_TaskTickUpdate;
    std::unique_ptr<TaskPurge> m_TaskPurge;
    std::unique_ptr<LuaState> m_LuaState;
    std::unique_ptr<Platform::InstanceLock> m_InstanceLock;
    std::shared_ptr<BasicProperties> m_BasicProperties;
    std::shared_ptr<AnimTree> m_AnimTree;
    SmartPtr<GameTree> m_GameTree;
    std::string m_ManifestFile;
    std::string m_GameId = "<untitled>";
    std::string m_DataDir;
    bool m_Fullscreen = true;
    bool m_WidescreenContent = false;
    bool m_Running = true;
    int m_ExitCode = 0;
    bool m_FatalErrorSaid = false;
    bool m_CoreScriptFailed = false; // engine/core.lua could not be run when the Lua state was made
    CursorRequest m_StartCursor{kStartCursorId, this};
    StoreNotice m_StoreNotice;

    // Which folder is searched first: the executable's own.
    virtual std::string executableDir() const;

    // The cursor shown while the manifest builds the managers: the arrow with an hourglass.
    static constexpr int kStartCursorId = 5;

    // An integer of a manifest command, under key in node (the command itself or a node inside it,
    // such as the random command's seed). A text that is not a whole number ends the game with a
    // fatal error naming the manifest, the command, the key and the text, and gives false.
    bool commandInteger(const PropertyNode& command, const PropertyNode& node, const char* key, int32_t& value);
    // One member per manifest command (ManifestCommands.cpp), in the handler's order.
    void runApplicationCommand(PropertyNode& command);
    void runCheckInstanceCommand();
    void createBasicProperties();
    // Registers the basic properties as the factory of the seven basic value types.
    void registerBasicPropertyFactories();
    void createGameTree();
    // The "Tooltip" factory that holds the new game tree; left to the tooltip's own class.
    void registerTooltipFactory();
    void createAnimTree();
    void createImageManager();
    void createRandom(PropertyNode& command);
    void createInputHandler();
    void createSceneManager();
    void createSettings();
    void createCheatManager(PropertyNode& command);
    void activateScene(PropertyNode& command);
    void createTaskManager(PropertyNode& command);
    // Whether the command would replace a manager that others hold by plain pointer: replacing
    // it would leave them holding a destroyed one, so such a command is refused. So is a data
    // archive once one exists or resources are being read.
    bool replacesAHeldManager(const std::string& name) const;
    void runHardwareCheck(PropertyNode& command);
    void createFileArchive(PropertyNode& command);
    // What the data and resource files the manifest names do with one that cannot be read: the
    // game ends, saying the file and what its reading said, once.
    std::function<void(const std::string& file, const std::string& said)> endingForUnreadableFile();
    void runDataManagerCommand(PropertyNode& command);
    void runResourceManagerCommand(PropertyNode& command);
    void createGameWindowFromCommand(PropertyNode& command);
    void createRendererFromCommand(PropertyNode& command);
    // The "Image" and "Font" resource factories, made with the started renderer.
    void registerRendererFactories();
    void createSoundManager();
    void createParticleManager();
    // The texts of the basic properties a command falls back to: the key itself only, no
    // platform fallback; empty when missing.
    std::string basicText(const std::string& key) const;
    // The window title: GAME_TITLE when the basic properties hold it, else the framework's.
    std::string windowTitle() const;

    // Script functions (ApplicationLua.cpp): the two folders, published with the Lua state;
    // the text lookups, published once the manifest has run.
    void publishFolderFunctions();
    void publishStringFunctions();
    void publishSettings();
};

// The global application: set after the application is constructed, cleared after it is
// destroyed; empty while its constructor runs. Every reader must accept an empty pointer.
Application* getApplication();
void setApplication(Application* application);

// The program's entry: makes the application with the factory, runs it, destroys it. Returns
// the process exit code: 0, or the application's kFatalExitCode after a fatal error.
int runApplication(const std::function<std::unique_ptr<Application>()>& make);

} // namespace VQ2
