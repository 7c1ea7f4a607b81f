/*
 * Drives a CheatManager with key presses and checks its mode, typed letters, status text and the
 * callbacks that result. The fixture holds a scene manager with one current scene and three cheats
 * that differ in how many extra characters they take. Presses go straight to onKeyDown, except in
 * the last test, which sends them through an InputHandler. Recorded callbacks append their name,
 * target and extras to one shared list, so a single comparison shows what ran, on what and in
 * which order. Ctrl is held in the platform's key state, outside the fixture, and has to be let go
 * again.
 */
#include "app/CheatManager.h"
#include "app/InputHandler.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "platform/Keyboard.h"
#include "resources/Sound.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;

namespace {

// A sound that counts its plays and how it was asked to sound.
struct CountedSound : Sound {
    int plays = 0;
    // These start values differ from the 1, 0 and 1 the tests expect, so a sound that was never
    // played cannot pass for one played correctly.
    float volume = -1.0f, pan = -1.0f, pitch = -1.0f;
    int play(float v, float p, float speed, bool) override
    {
        ++plays;
        volume = v, pan = p, pitch = speed;
        return -1;
    }
};

// A scene manager whose current scene is "scene", and a cheat manager on it.
struct CheatFixture : ::testing::Test {
    // The declaration order matters from here on: the scene manager takes the tree, and the cheat
    // manager takes the addresses of the handler and the scene manager, so each must be built
    // before its user and destroyed after it.
    std::shared_ptr<AnimTree> animTree = std::make_shared<AnimTree>();
    SceneManager scenes{nullptr, nullptr, nullptr, animTree, nullptr};
    InputHandler handler{nullptr, nullptr};
    CheatManager cheats{&handler, &scenes};
    Scene* scene = new Scene(&scenes);
    std::vector<std::string> calls;

    void SetUp() override
    {
        scenes.registerScene(scene, "scene");
        scenes.gotoSceneByName("scene");
        scenes.run(16);
        // The target names expected by the tests depend on this scene being current, so a failed
        // switch stops the test here.
        ASSERT_EQ(scenes.getCurrentScene(), scene);
        // The number is the count of extra characters: 0 runs the cheat at its last letter, 2
        // waits for exactly two more, and -1 collects until Return. The null node binds the cheat
        // to no particular scene or dialog.
        cheats.addCheat("gold", 0, nullptr, recorder("gold"));
        cheats.addCheat("goto", 2, nullptr, recorder("goto"));
        cheats.addCheat("say", -1, nullptr, recorder("say"));
    }
    // Key state outlives the fixture, so a key left down by a failed test would leak into the next
    // one.
    void TearDown() override { Platform::releaseAllKeys(); }

    // Builds a callback that logs an entry such as "goto(scene,42)", with "none" for a null
    // target. The name is captured by value because the argument may be a temporary; "this" is
    // captured too, so the callback must not outlive the fixture.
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
    // The message carries only a character and a key code, so Ctrl must be down in the platform
    // state for as long as the press is handled.
    bool ctrlF8()
    {
        Platform::setVirtualKeyDown(VK_LCONTROL, true);
        const bool consumed = press(0, KEY_F8);
        Platform::setVirtualKeyDown(VK_LCONTROL, false);
        return consumed;
    }
    void type(const std::string& text)
    {
        // The cast inside keeps characters above 127 positive where plain char is signed.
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
    CheatManager second(&handler, nullptr);
    // No call here adds the cheat managers: each one put itself at the front when constructed.
    // That is why the newest comes first and the plain listener, added after the first manager,
    // comes last.
    EXPECT_EQ(handler.directListeners(), (std::vector<iInputListener*>{&second, &cheats, &other}));
}

TEST_F(CheatFixture, CtrlF8TogglesTheModeWithoutConsumingTheKey)
{
    EXPECT_FALSE(press('g'));
    EXPECT_FALSE(ctrlF8());
    EXPECT_EQ(cheats.getMode(), CheatManager::CollectingName);
    EXPECT_EQ(cheats.getStatus(), "Cheat mode ON.");
    // While the mode is on, even a letter that begins no cheat name is consumed, whereas the 'g'
    // above passed through while it was off.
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
    // Both x's are dropped, then "G" is taken as "g". After "go" both "gold" and "goto" are still
    // possible, so nothing runs yet.
    type("xxGo");
    EXPECT_EQ(cheats.getTyped(), "go"); // unmatched letters dropped, the prefix waits
    type("ld");
    // A cheat without extras receives its own name as the extra text.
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
    // The Return character itself is not part of the extras.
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
    // One of the two extras is in, so this cancels in the collecting phase, while the case above
    // cancels during the name.
    type("goto1");
    EXPECT_TRUE(press(27, KEY_ESCAPE));
    EXPECT_EQ(cheats.getStatus(), "Cheat canceled.");
    EXPECT_EQ(cheats.getMode(), CheatManager::Off);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheatFixture, ADialogCheatRunsOnlyWhileItsDialogIsOpenAndShown)
{
    auto success = std::make_shared<CountedSound>();
    auto fail = std::make_shared<CountedSound>();
    cheats.setFeedbackSounds(success, fail);
    cheats.setPlaySound(true);
    SmartPtr<Dialog> dialog(new Dialog(&scenes));
    dialog->setName("dialog");
    cheats.addCheat("win", 0, dialog.get(), recorder("win"));
    // Ctrl+F8 toggles, so this works only if the mode is off beforehand. A refused cheat also
    // leaves it off, which lets the attempts below follow one another.
    auto typeWin = [&] {
        ctrlF8();
        type("win");
    };

    typeWin(); // not among the scene's dialogs
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(cheats.getStatus(), "Cheat \"win\" not valid here.");
    EXPECT_EQ(fail->plays, 1);
    EXPECT_EQ(fail->volume, 1.0f);
    EXPECT_EQ(fail->pan, 0.0f);
    EXPECT_EQ(fail->pitch, 1.0f);

    scene->keepDialog(dialog.get());
    typeWin(); // open but not shown
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(fail->plays, 2);

    scene->showDialog(dialog.get());
    typeWin();
    EXPECT_EQ(calls, std::vector<std::string>{"win(dialog,win)"});
    EXPECT_EQ(success->plays, 1);
    EXPECT_EQ(success->volume, 1.0f);

    scene->closeDialog(dialog.get());
    typeWin();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(fail->plays, 3);

    // A cheat bound to the current scene runs on it; one bound to another scene is not valid here.
    SmartPtr<Scene> other(new Scene(&scenes));
    cheats.addCheat("here", 0, scene, recorder("here"));
    cheats.addCheat("there", 0, other.get(), recorder("there"));
    ctrlF8();
    type("here");
    // Running "here" switched the mode off, so it has to be turned on again before the next name.
    ctrlF8();
    type("there");
    EXPECT_EQ(calls, (std::vector<std::string>{"win(dialog,win)", "here(scene,here)"}));
    EXPECT_EQ(success->plays, 2);
    EXPECT_EQ(fail->plays, 4);

    // Without the switch no sound plays; a callback that reports failure plays none either.
    cheats.setPlaySound(false);
    typeWin();
    EXPECT_EQ(fail->plays, 4);
    cheats.setPlaySound(true);
    cheats.addCheat("dud", 0, nullptr, [](GameNode*, void*, const std::string&) { return false; });
    ctrlF8();
    type("dud");
    EXPECT_EQ(success->plays, 2);
    // The status reports activation even though the callback returned false; only the success
    // sound depends on the result.
    EXPECT_EQ(cheats.getStatus(), "Cheat \"dud\" activated with \"dud\" as extra parameter.");
}

TEST(CheatManagerWithoutScenes, ACheatRunsOnNoTargetWhenThereIsNoCurrentScene)
{
    InputHandler handler(nullptr, nullptr);
    CheatManager cheats(&handler, nullptr);
    // A non-null marker that is never dereferenced. It tells a callback that received null from a
    // callback that never ran.
    GameNode* seen = reinterpret_cast<GameNode*>(1);
    cheats.addCheat("gold", 0, nullptr, [&](GameNode* target, void*, const std::string&) {
        seen = target;
        return true;
    });
    Platform::setVirtualKeyDown(VK_LCONTROL, true);
    cheats.onKeyDown(std::make_shared<KeyboardMessageData>(0, KEY_F8));
    Platform::releaseAllKeys();
    for (char c : std::string("gold"))
        cheats.onKeyDown(std::make_shared<KeyboardMessageData>(c, 0));
    EXPECT_EQ(seen, nullptr);
}

TEST(CheatManagerInput, SeesKeyPressesBeforeTheTreeButNotReleases)
{
    struct SceneNode : GameNode, iInputListener {
        int presses = 0, releases = 0;
        bool acceptsInput() const override { return true; }
        // Counts the press, then returns false so that the node does not consume it.
        bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) override { return ++presses, false; }
        bool onKeyUp(const std::shared_ptr<KeyboardMessageData>&) override { return ++releases, false; }
    };
    SmartPtr<SceneNode> scene(new SceneNode());
    InputHandler handler(scene.get(), nullptr);
    CheatManager cheats(&handler, nullptr);
    // The null callback is never reached, because only the first letter of the name is typed.
    cheats.addCheat("gold", 0, nullptr, nullptr);

    Platform::setVirtualKeyDown(VK_RCONTROL, true);
    handler.onMessage(Message(MSG_KEY_DOWN, std::make_shared<KeyboardMessageData>(0, KEY_F8)));
    handler.run(16);
    Platform::releaseAllKeys();
    EXPECT_EQ(scene->presses, 1); // Ctrl+F8 goes on to the scene
    handler.onMessage(Message(MSG_KEY_DOWN, std::make_shared<KeyboardMessageData>('G', 0)));
    handler.onMessage(Message(MSG_KEY_UP, std::make_shared<KeyboardMessageData>('G', 0)));
    handler.run(16);
    // The cheat manager consumed the 'G' press, so the count stays at 1, yet the release of the
    // same key still arrives.
    EXPECT_EQ(scene->presses, 1);
    EXPECT_EQ(scene->releases, 1);
    EXPECT_EQ(cheats.getTyped(), "g");
}
