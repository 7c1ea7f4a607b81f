#pragma once

#include "app/Application.h"

#include <array>

class GameDriver;

namespace VQ2 {
class BaseObject;
}

// The game's application: the framework's start-up with the game's own classes, manifest
// commands, scripts, settings and first scenes, and the quit dialog of the game's scenes.
class FarwanderApp : public VQ2::Application {
public:
    static constexpr const char* kManifestFile = "properties/application.xml";
    // What the manifest command "loadLua" runs, in this order.
    static const std::array<const char*, 8> kGameScripts;

    FarwanderApp();
    ~FarwanderApp() override;

    void registerFactories() override;
    // "loadLua" runs the game scripts; a command without a name is logged and ignored; anything
    // else goes to the framework.
    void handleCommand(VQ2::PropertyNode& command) override;
    void startGame() override;
    void createScenes() override;
    void teardown() override;
    void createGameSettings() override;
    // Skips commands meant for development ("onlydev") besides those for the editor.
    bool acceptCommand(const VQ2::PropertyNode& command) override;

    // Opens "DIALOG_QUIT" on the scene manager's current scene unless it is open there already.
    // The arguments (a button callback's target and sender) are not used.
    static void showQuitDialog(VQ2::BaseObject* target, VQ2::BaseObject* sender);

    // A test's driver, handed each frame after it was drawn; null for none. Set before run.
    void setDriver(GameDriver* driver) { m_Driver = driver; }

protected:
    void setupExtraTasks() override;

private:
    void runGameScripts();

    GameDriver* m_Driver = nullptr;
    struct DriverTask;
    std::unique_ptr<DriverTask> m_DriverTask;
    struct StoreNoticeTask;
    std::unique_ptr<StoreNoticeTask> m_StoreNoticeTask;
};
