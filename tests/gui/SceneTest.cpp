/*
 * Tests of a scene's lifecycle, its lazily made components, its dialogs and its own animation
 * root. The tests call the scene's methods directly and run no frames, so a change they see comes
 * from the call itself. The lifecycle tests compare two records around each call: the flags read
 * by observe() and the hooks written to the journal. That journal is shared by the fixture's
 * scenes and emptied by take(), so older entries have to be drained before the call under test.
 */
#include "SceneTestSupport.h"

#include "gui/Dialog.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierRoot.h"
#include "script/iGuiMethod.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class SceneTest : public SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Has to follow the base SetUp, which prepares the application, and come before any
        // addScene(), which hands the manager to the scene's constructor.
        makeManager();
    }
    // The scene brought to a state through the lifecycle's own steps (1: activated and put away).
    NotingScene* sceneIn(int state)
    {
        NotingScene* scene = addScene("A");
        // Relies on kNew being the lowest state: a new scene skips all three steps, while kActive
        // passes through activate() and then callOnActivate().
        if (state >= Scene::kInitialized)
            scene->activate();
        if (state == Scene::kInitialized)
            scene->deactivate();
        if (state == Scene::kActive)
            scene->callOnActivate();
        // Drops the hooks written on the way, so the caller's next take() holds just what its own
        // step wrote.
        take();
        return scene;
    }
};

// A copy of the values, not a view of the scene, so a snapshot taken before a step can still be
// compared after it. The paused flag is that of the scene's animation root.
struct Observed {
    int state;
    bool visible, paused, selfInput, childrenInput;
};

// Besides reading the flags, checks on each call that suspended and visible are opposites. The
// check is not fatal, so the snapshot is returned even when it fails.
Observed observe(Scene& scene)
{
    EXPECT_EQ(scene.isSuspended(), !scene.isVisible()) << "a scene is suspended exactly while it is hidden";
    return {scene.getState(), scene.isVisible(), scene.getModifierRoot()->isPaused(), scene.selfInputActive,
            scene.childrenInputActive};
}

// EXPECT_EQ compares through this. A field added to Observed must be added here too, or a
// difference in it would pass unnoticed.
bool operator==(const Observed& a, const Observed& b)
{
    return a.state == b.state && a.visible == b.visible && a.paused == b.paused && a.selfInput == b.selfInput &&
           a.childrenInput == b.childrenInput;
}

// Lets a failed EXPECT_EQ print readable text, such as "hidden paused self 0 children 1" after the
// state number. It stays in the namespace of Observed because gtest finds it by argument-dependent
// lookup.
std::ostream& operator<<(std::ostream& out, const Observed& o)
{
    return out << "state " << o.state << (o.visible ? " visible" : " hidden") << (o.paused ? " paused" : " running")
               << " self " << o.selfInput << " children " << o.childrenInput;
}

} // namespace

TEST_F(SceneTest, EachStepRunsTheLuaHookThenTheNativeHookAndSetsTheFlagsOfItsState)
{
    NotingScene* scene = addScene("A");
    EXPECT_EQ(observe(*scene), (Observed{Scene::kNew, false, true, false, false}));
    EXPECT_FALSE(scene->modal);
    struct Step {
        const char* name;
        std::function<void()> run;
        Observed after;
        Journal hooks;
    };
    // The rows are cumulative: each starts from the state the row before left, so their order
    // matters. State alone does not settle the flags. After activate a kShown scene is hidden with
    // its children's input on; after callOnDeactivate it is visible with both inputs off.
    const Step steps[] = {
        {"activate",
         [&] { scene->activate(); },
         {Scene::kShown, false, true, false, true},
         {"A:lua:onInitialize", "A:initialize", "A:lua:onShow", "A:show"}},
        {"callOnActivate",
         [&] { scene->callOnActivate(); },
         {Scene::kActive, true, false, true, true},
         {"A:lua:onActivate", "A:activate"}},
        {"callOnDeactivate",
         [&] { scene->callOnDeactivate(); },
         {Scene::kShown, true, false, false, false},
         {"A:lua:onDeactivate", "A:deactivate"}},
        {"deactivate",
         [&] { scene->deactivate(); },
         {Scene::kInitialized, false, true, false, false},
         {"A:lua:onHide", "A:hide"}},
        // Used again: initialised once only, shown and activated on the way.
        {"callOnActivate again",
         [&] { scene->callOnActivate(); },
         {Scene::kActive, true, false, true, true},
         {"A:lua:onShow", "A:show", "A:lua:onActivate", "A:activate"}},
        // From the active state both halves run.
        {"deactivate from active",
         [&] { scene->deactivate(); },
         {Scene::kInitialized, false, true, false, false},
         {"A:lua:onDeactivate", "A:deactivate", "A:lua:onHide", "A:hide"}},
        {"show", [&] { scene->show(); }, {Scene::kShown, false, true, false, true}, {"A:lua:onShow", "A:show"}},
        {"hide", [&] { scene->hide(); }, {Scene::kInitialized, false, true, false, false}, {"A:lua:onHide", "A:hide"}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(observe(*scene), step.after) << step.name;
        // Also empties the journal for the next row.
        EXPECT_EQ(take(), step.hooks) << step.name;
    }
}

TEST_F(SceneTest, StepsOutsideTheLifecycleChangeNothing)
{
    struct Case {
        int state;
        const char* name;
        void (Scene::*step)();
    };
    const Case cases[] = {
        {Scene::kShown, "activate", &Scene::activate},
        {Scene::kShown, "callOnDeactivate", &Scene::callOnDeactivate},
        {Scene::kActive, "activate", &Scene::activate},
        {Scene::kActive, "callOnActivate", &Scene::callOnActivate},
        {Scene::kInitialized, "callOnDeactivate", &Scene::callOnDeactivate},
        {Scene::kInitialized, "deactivate", &Scene::deactivate},
        {Scene::kNew, "deactivate", &Scene::deactivate},
        {Scene::kNew, "callOnDeactivate", &Scene::callOnDeactivate},
    };
    for (const Case& c : cases) {
        NotingScene* scene = sceneIn(c.state);
        const Observed before = observe(*scene);
        (scene->*c.step)();
        EXPECT_EQ(observe(*scene), before) << c.name << " in state " << c.state;
        EXPECT_EQ(take(), Journal()) << c.name << " in state " << c.state;
        // Each case registers its scene as "A", so the old one goes before the next is made.
        manager->removeScene(scene);
    }
}

TEST_F(SceneTest, ComponentsAreMadeOnceFromLuaTablesAndXmlAndSendTheirCommandsToTheScene)
{
    loadDataXml("<Node id=\"scenes\"><NotingScene id=\"X\">"
                "<Vector id=\"components\"><Sprite name=\"plain\"/></Vector>"
                "<Vector id=\"scenecomponents\"><Button name=\"fromXml\" command=\"Xml\"/></Vector>"
                "</NotingScene></Node>");
    Scene* xml = manager->createSceneByClass("X", std::string());
    ASSERT_NE(xml, nullptr);
    // The dialog's own components at once, the scene's when it is first used.
    EXPECT_NE(xml->findChild("plain", true), nullptr);
    EXPECT_EQ(xml->findChild("fromXml", true), nullptr);

    NotingScene* lua = addScene("L");
    // Four entries, of which the string and the number are passed over, leaving two components.
    lua->set(eval("{sceneComponents = {{class = 'Button', name = 'fromLua', command = 'Lua'}, 'text', 42, "
                  "{class = 'Sprite', name = 'sprite'}}}"));
    // The second activation is the point: components made at each showing would give four below
    // instead of two. The cast gives the braced list a single element type.
    for (Scene* scene : {xml, static_cast<Scene*>(lua)}) {
        scene->activate();
        scene->deactivate();
        scene->activate();
    }
    int luaComponents = 0;
    for (GameNode* child = lua->getComponents()->getFirstChild(); child; child = child->getSibling())
        ++luaComponents;
    EXPECT_EQ(luaComponents, 2) << "the two tables, once";
    EXPECT_NE(lua->findChild("sprite", true), nullptr);

    // Drops the hooks of the activations, leaving the journal to the commands alone.
    take();
    for (const char* name : {"fromXml", "fromLua"}) {
        SCOPED_TRACE(name);
        GameNode* node = manager->getScenesNode()->findChild(name, true);
        // Gives null both for a node that was not found and for one that cannot be invoked, so one
        // assertion covers both.
        auto* button = dynamic_cast<iGuiMethod*>(node);
        ASSERT_NE(button, nullptr);
        button->invoke(LuaVar(), node);
    }
    EXPECT_EQ(take(), (Journal{"X:event Xml", "L:event Lua"}));
}

TEST_F(SceneTest, DialogsAreMadeByNameKeptShownAndClosed)
{
    loadDataXml("<Node id=\"dialogs\"><Dialog id=\"D\"/><Sprite id=\"NOT_A_DIALOG\"/></Node>");
    NotingScene* scene = sceneIn(Scene::kActive);
    Dialog* first = scene->createDialogByName("D");
    // The same name twice gives two entries. getDialog() finds the earlier one first, and the
    // later one once that is closed.
    Dialog* second = scene->createDialogByName("D");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(scene->createDialogByName("NO_SUCH_DIALOG"), nullptr);
    EXPECT_EQ(scene->createDialogByName("NOT_A_DIALOG"), nullptr);
    EXPECT_EQ(scene->getDialogs().size(), 2);
    EXPECT_EQ(first->getName(), "D");
    EXPECT_EQ(first->getParent(), nullptr) << "made, not linked";
    EXPECT_FALSE(first->childrenInputActive) << "made, not shown";
    EXPECT_EQ(scene->getDialog("D"), first);
    EXPECT_EQ(scene->getDialog("d"), nullptr);

    scene->showDialog(first);
    EXPECT_EQ(first->getParent(), scene);
    EXPECT_EQ(first->getSibling(), nullptr) << "drawn above the rest of the scene";
    EXPECT_TRUE(first->childrenInputActive);
    scene->closeDialog(first);
    // No frame runs after the close, so the purge task has not yet dealt with the dialog marked as
    // removed.
    EXPECT_TRUE(first->isRemoved());
    EXPECT_FALSE(first->childrenInputActive);
    EXPECT_EQ(scene->getDialogs().size(), 1);
    EXPECT_EQ(scene->getDialog("D"), second);

    // A dialog made elsewhere is hidden and removed; the list keeps what it has.
    SmartPtr<Dialog> stranger(new Dialog());
    scene->showDialog(stranger.get());
    scene->closeDialog(stranger.get());
    EXPECT_TRUE(stranger->isRemoved());
    EXPECT_EQ(scene->getDialogs().size(), 1);
    scene->showDialog(nullptr);
    scene->closeDialog(nullptr);
}

TEST_F(SceneTest, LuaMakesAndOpensTheScenesDialogs)
{
    loadDataXml("<Node id=\"dialogs\"><Dialog id=\"D\"/></Node>");
    NotingScene* scene = sceneIn(Scene::kActive);
    setGlobal("s", scene->getLuaVar());
    struct Case {
        const char* argument;
        bool made;
    };
    const Case cases[] = {{"'D'", true},
                          {"{class = 'Dialog', name = 'T'}", true},
                          {"'NO_SUCH_DIALOG'", false},
                          {"{class = 'Sprite', name = 'S'}", false},
                          {"42", false},
                          {"nil", false}};
    // A refused argument must come back as nil. The scene is the same throughout, so the two
    // accepted cases add up to the two dialogs counted next.
    for (const Case& c : cases)
        EXPECT_EQ(eval("s:createDialog(" + std::string(c.argument) + ") ~= nil").toBoolean(), c.made) << c.argument;
    ASSERT_EQ(scene->getDialogs().size(), 2);
    Dialog* table = scene->getDialog("T");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getParent(), nullptr);

    run("s:openDialog('T') s:openDialog('nothing') s:openDialog(42)");
    EXPECT_EQ(table->getParent(), scene);
    EXPECT_TRUE(table->childrenInputActive);
    // Any dialog object opens, kept by the scene or not, above what the scene shows.
    SmartPtr<Dialog> stranger(new Dialog());
    setGlobal("stranger", stranger->getLuaVar());
    run("s:openDialog(stranger)");
    EXPECT_EQ(stranger->getParent(), scene);
    EXPECT_EQ(stranger->getSibling(), nullptr);
    EXPECT_TRUE(stranger->childrenInputActive);
    // Still D and T: opening a dialog does not add it to the scene's list.
    EXPECT_EQ(scene->getDialogs().size(), 2);
}

TEST_F(SceneTest, TheAnimationRootRunsOnlyWhileTheSceneIsActive)
{
    NotingScene* scene = addScene("A");
    const std::shared_ptr<ModifierRoot> root = scene->getModifierRoot();
    EXPECT_EQ(root->getParent(), manager->getModifierRoot());
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the name open.
    EXPECT_EQ(root->getName().rfind("Scene ", 0), 0u) << root->getName();
    // Groups from native code and from Lua hang under it.
    ModifierPtr native = addModifierGroupToScene(scene, "native");
    ASSERT_TRUE(native);
    EXPECT_EQ(native->getParent(), root);
    setGlobal("s", scene->getLuaVar());
    EXPECT_TRUE(eval("anim.animation(s, 'scripted') ~= nil").toBoolean());
    EXPECT_TRUE(root->findByName("scripted"));
    // A table that is no scene gives nil, just as a null scene gives an empty pointer in native
    // code.
    EXPECT_TRUE(eval("anim.animation({}, 'nowhere') == nil").toBoolean());
    EXPECT_FALSE(addModifierGroupToScene(nullptr, "nowhere"));

    // Without a manager the root is neither attached nor paused.
    SmartPtr<Scene> loose(new Scene());
    EXPECT_EQ(loose->getModifierRoot()->getParent(), nullptr);
    EXPECT_FALSE(loose->getModifierRoot()->isPaused());
    // This copy keeps the root alive past the scene, so its removed flag can still be read after
    // the reset.
    const std::shared_ptr<ModifierRoot> looseRoot = loose->getModifierRoot();
    loose.reset();
    EXPECT_TRUE(looseRoot->isRemoved()) << "a scene that goes takes its animations with it";
}
