#include "app/CheatManager.h"
#include "app/InputHandler.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "platform/Keyboard.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;

namespace {

// A cheat manager whose current scene and its shown dialogs are set by the test.
class SceneCheats : public CheatManager {
public:
    using CheatManager::CheatManager;
    GameNode* scene = nullptr;
    std::vector<GameNode*> dialogs;

protected:
    GameNode* currentScene() const override { return scene; }
    bool isShownDialogOf(GameNode* s, GameNode* node) const override
    {
        return s == scene && std::find(dialogs.begin(), dialogs.end(), node) != dialogs.end();
    }
};

struct CheatFixture : ::testing::Test {
    InputHandler handler{nullptr, nullptr};
    SceneCheats cheats{&handler, nullptr};
    GameNode sceneNode{"scene"};
    std::vector<std::string> calls;

    void SetUp() override
    {
        cheats.scene = &sceneNode;
        cheats.addCheat("gold", 0, nullptr, recorder("gold"));
        cheats.addCheat("goto", 2, nullptr, recorder("goto"));
        cheats.addCheat("say", -1, nullptr, recorder("say"));
    }
    void TearDown() override { Platform::releaseAllKeys(); }

    CheatManager::Callback recorder(const std::string& name)
    {
        return [this, name](GameNode* target, void*, const std::string& extra) {
            calls.push_back(name + "(" + (target ? target->getName() : "none") + "," + extra + ")");
            return true;
        };
    }
    bool press(int character, int keyCode = 0)
    {
        return cheats.onKeyDown(std::make_shared<KeyboardMessageData>(character, keyCode));
    }
    bool ctrlF8()
    {
        Platform::setVirtualKeyDown(VK_LCONTROL, true);
        const bool consumed = press(0, KEY_F8);
        Platform::setVirtualKeyDown(VK_LCONTROL, false);
        return consumed;
    }
    void type(const std::string& text)
    {
        for (char c : text)
            press(static_cast<unsigned char>(c));
    }
};

} // namespace

TEST_F(CheatFixture, PutsItselfFirstAmongTheDirectListenersOnce)
{
    struct Other : iInputListener {
    } other;
    handler.addDirectListener(&other);
    SceneCheats second(&handler, nullptr);
    EXPECT_EQ(handler.directListeners(), (std::vector<iInputListener*>{&second, &cheats, &other}));
}

TEST_F(CheatFixture, CtrlF8TogglesTheModeWithoutConsumingTheKey)
{
    EXPECT_FALSE(press('g'));
    EXPECT_FALSE(ctrlF8());
    EXPECT_EQ(cheats.getMode(), CheatManager::CollectingName);
    EXPECT_EQ(cheats.getStatus(), "Cheat mode ON.");
    EXPECT_TRUE(press('x'));
    EXPECT_FALSE(ctrlF8());
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
    EXPECT_EQ(cheats.getStatus(), "Cheat mode OFF.");
    EXPECT_FALSE(press(0, KEY_F8)); // F8 without Ctrl does nothing
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
}

TEST_F(CheatFixture, ACheatWithoutExtrasRunsOnTheSceneAtItsLastLetter)
{
    ctrlF8();
    type("xxGo");
    EXPECT_EQ(cheats.getTyped(), "go"); // unmatched letters dropped, the prefix waits
    type("ld");
    EXPECT_EQ(calls, std::vector<std::string>{"gold(scene,gold)"});
    EXPECT_TRUE(cheats.wasActivated());
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
    EXPECT_EQ(cheats.getStatus(), "Cheat \"gold\" activated with \"gold\" as extra parameter.");
}

TEST_F(CheatFixture, LettersThatBeginNoNameLeaveNothingTyped)
{
    ctrlF8();
    type("qz");
    EXPECT_EQ(cheats.getTyped(), "");
    EXPECT_EQ(cheats.getMode(), CheatManager::CollectingName);
}

TEST_F(CheatFixture, FixedExtrasAreCollectedThenTheCheatRuns)
{
    ctrlF8();
    type("goto");
    EXPECT_EQ(cheats.getMode(), CheatManager::CollectingExtra);
    EXPECT_EQ(cheats.getStatus(), "Type the 2 extra characters: ");
    type("4");
    EXPECT_EQ(cheats.getStatus(), "Type the 2 extra characters: 4");
    type("2");
    EXPECT_EQ(calls, std::vector<std::string>{"goto(scene,42)"});
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
}

TEST_F(CheatFixture, OpenEndedExtrasEndWithReturn)
{
    ctrlF8();
    type("say");
    EXPECT_EQ(cheats.getStatus(), "Type some extra characters: ");
    type("hi");
    EXPECT_TRUE(press(10, KEY_RETURN));
    EXPECT_EQ(calls, std::vector<std::string>{"say(scene,hi)"});
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
}

TEST_F(CheatFixture, ReturnWhileNamingAndEscapeCancel)
{
    ctrlF8();
    type("go");
    EXPECT_TRUE(press(10, KEY_RETURN));
    EXPECT_EQ(cheats.getStatus(), "Cheat canceled.");
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);

    ctrlF8();
    type("goto1");
    EXPECT_TRUE(press(27, KEY_ESCAPE));
    EXPECT_EQ(cheats.getStatus(), "Cheat canceled.");
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheatFixture, ADialogCheatRunsOnlyWhileItsDialogIsShown)
{
    GameNode dialog("dialog");
    int sounds = 0;
    cheats.setFeedbackSounds([&] { sounds += 1; }, [&] { sounds += 100; });
    cheats.setPlaySound(true);
    cheats.addCheat("win", 0, &dialog, recorder("win"));

    ctrlF8();
    type("win");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(cheats.getStatus(), "Cheat \"win\" not valid here.");
    EXPECT_EQ(sounds, 100);

    cheats.dialogs.push_back(&dialog);
    ctrlF8();
    type("win");
    EXPECT_EQ(calls, std::vector<std::string>{"win(dialog,win)"});
    EXPECT_EQ(sounds, 101);
}

TEST(CheatManagerInput, SeesKeyPressesBeforeTheTreeButNotReleases)
{
    struct SceneNode : GameNode, iInputListener {
        int presses = 0, releases = 0;
        bool acceptsInput() const override { return true; }
        bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) override { return ++presses, false; }
        bool onKeyUp(const std::shared_ptr<KeyboardMessageData>&) override { return ++releases, false; }
    };
    SmartPtr<SceneNode> scene(new SceneNode());
    InputHandler handler(scene.get(), nullptr);
    CheatManager cheats(&handler, nullptr);
    cheats.addCheat("gold", 0, nullptr, nullptr);

    Platform::setVirtualKeyDown(VK_RCONTROL, true);
    handler.onMessage(Message(MSG_KEY_DOWN, std::make_shared<KeyboardMessageData>(0, KEY_F8)));
    handler.run(16);
    Platform::releaseAllKeys();
    EXPECT_EQ(scene->presses, 1); // Ctrl+F8 goes on to the scene
    handler.onMessage(Message(MSG_KEY_DOWN, std::make_shared<KeyboardMessageData>('G', 0)));
    handler.onMessage(Message(MSG_KEY_UP, std::make_shared<KeyboardMessageData>('G', 0)));
    handler.run(16);
    EXPECT_EQ(scene->presses, 1);
    EXPECT_EQ(scene->releases, 1);
    EXPECT_EQ(cheats.getTyped(), "g");
}
