#pragma once
// Shared by the player-store and high-score tests: an application with its Lua state and class
// registry, a private user-data folder, and a profile and score-entry class of the game's kind.

#include "app/AppTestSupport.h"
#include "app/Application.h"
#include "core/PropertyNode.h"
#include "highscores/AbstractPlayer.h"
#include "highscores/HighScoreEntry.h"
#include "script/Factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VQ2Test {

// A profile as a game derives it: a level kept in the list, a diary kept in its own player
// file (written only when not empty), and a count of its deactivations.
class TestPlayer : public VQ2::AbstractPlayer {
public:
    using VQ2::AbstractPlayer::AbstractPlayer;

    void readFromProperties(VQ2::PropertyNode* node) override;
    void writeToProperties(VQ2::PropertyNode& node) override;
    void writePlayerData(VQ2::PropertyNode& node) override;
    void readPlayerData(VQ2::PropertyNode& node) override;
    void deactivate() override { ++deactivations; }

    int level = 0;
    std::string diary;
    int deactivations = 0;

    class _Factory : public VQ2::SharedFactory {
    public:
        void registerLuaClass(VQ2::LuaState*) override {}
        std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar& table) override;
        std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty* property) override;
    };
};

class HighScoreApplication : public VQ2::Application {
public:
    HighScoreApplication() : VQ2::Application("no-manifest.xml") { setGameId("HighScoreTests"); }
    using VQ2::Application::initScripting;
};

// The application with "TestPlayer" and "HighScoreEntry" registered; the user-data folder lies
// in a temporary folder.
class HighScoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VQ2::LuaVar eval(const std::string& expression);
    std::shared_ptr<TestPlayer> player(const std::string& name, int level = 0);
    // The user-data folder and a path below it.
    std::string userPath(const std::string& relative = std::string()) const;
    // The deciphered text of an enciphered file ("" when it is missing).
    static std::string decipheredText(const std::string& path);
    // Writes the text enciphered to the path.
    static void writeEnciphered(const std::string& path, const std::string& text);

    UserFoldersGuard folders;
    CurrentDirGuard dirGuard;
    std::unique_ptr<HighScoreApplication> app;
};

} // namespace VQ2Test
