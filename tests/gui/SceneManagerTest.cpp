/*
 * Drives a scene manager frame by frame and checks which scene is current, pending or previous,
 * and in what order hooks run. Asking for a scene just records a target; the switch happens inside
 * a later step(), so the tests ask, step and then look. Scenes note their hooks in a journal, and
 * take() hands over the entries since the last take() and empties it, which is why some calls
 * discard the result before the part under test. Further tests cover Lua access, transitions,
 * close requests and the stacking of dialogs.
 */
#include "SceneTestSupport.h"

#include "core/Message.h"
#include "gui/SceneTransition.h"
#include "scene/AnimTree.h"
#include "scene/ModifierRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class SceneManagerTest : public SceneFixture {
public:
    void SetUp() override
    {
        // The base fixture has to be set up before the manager is made on top of it. A test body
        // then starts with no current scene.
        SceneFixture::SetUp();
        makeManager();
    }
    // The window's close request as the window sends it; whether the close goes ahead.
    bool closeGoesAhead()
    {
        // The request is shared with the message, so a receiver's refusal can be read here once
        // send() returns. This relies on the message being delivered during send().
        auto request = std::make_shared<CancelMessage>();
        app->getMessageSender()->send(Message(MSG_CLOSE, request));
        return !request->cancelled;
    }
    // The name of the node a Lua expression gives, or "nil".
    std::string globalName(const std::string& expression)
    {
        // Wrapping the expression in a function evaluates it once, which matters for
        // vqx.createScene, where a second evaluation would make a second scene. A nil becomes the
        // text "nil" instead of an error at getName().
        return eval("(function(v) return v and v:getName() or 'nil' end)(" + expression + ")").toString();
    }
};

} // namespace

TEST_F(SceneManagerTest, TheFirstSceneIsInitialisedShownAndActivatedWithNothingToLeave)
{
    NotingScene* a = addScene("A");
    EXPECT_TRUE(eval("scenes:getName() == 'ScenesNode'").toBoolean());
    // A is registered but not asked for, so a frame must not pick it up by itself.
    step();
    EXPECT_EQ(take(), Journal()) << "nothing pending: nothing happens";
    manager->setPendingScene(a);
    step();
    // In each of the three stages the Lua hook runs before the C++ one. No deactivate entry
    // appears because there was no scene to leave.
    EXPECT_EQ(take(), (Journal{"A:lua:onInitialize", "A:initialize", "A:lua:onShow", "A:show", "A:lua:onActivate",
                               "A:activate"}));
    EXPECT_EQ(manager->getCurrentScene(), a);
    EXPECT_EQ(manager->getPreviousScene(), nullptr);
    EXPECT_EQ(manager->getPendingScene(), nullptr);
    EXPECT_EQ(a->getState(), Scene::kActive);
    EXPECT_EQ(globalName("scene"), "A");
    EXPECT_EQ(globalName("transition"), "nil");
}

TEST_F(SceneManagerTest, APlainSwitchShowsTheNewSceneBeforeTheOldOneLetsGoAndLeavesTheOldOneShown)
{
    NotingScene* a = addScene("A");
    NotingScene* b = addScene("B");
    manager->setPendingScene(a);
    step();
    take();
    manager->gotoSceneByName("B");
    step();
    // B is initialised and shown while A is still active, and B is activated last, after A has let
    // go.
    EXPECT_EQ(take(), (Journal{"B:lua:onInitialize", "B:initialize", "B:lua:onShow", "B:show", "A:lua:onDeactivate",
                               "A:deactivate", "B:lua:onActivate", "B:activate"}));
    EXPECT_EQ(manager->getCurrentScene(), b);
    EXPECT_EQ(manager->getPreviousScene(), a);
    // Leaving takes A down one state, from active to shown. It stays visible and its modifiers
    // keep running.
    EXPECT_EQ(a->getState(), Scene::kShown);
    EXPECT_TRUE(a->isVisible()) << "the manager does not put the scene it left away";
    EXPECT_FALSE(a->getModifierRoot()->isPaused());
    EXPECT_EQ(globalName("scene"), "B");

    // Going to the current scene again runs its two hooks and leaves it active.
    manager->setPendingScene(b);
    step();
    // B is already initialised and shown, so those stages are not repeated.
    EXPECT_EQ(take(), (Journal{"B:lua:onDeactivate", "B:deactivate", "B:lua:onActivate", "B:activate"}));
    EXPECT_EQ(b->getState(), Scene::kActive);
}

TEST_F(SceneManagerTest, APendingSceneWaitsForAnActiveCurrentSceneAndOnlyTheLastOneCounts)
{
    NotingScene* a = addScene("A");
    NotingScene* b = addScene("B");
    NotingScene* c = addScene("C");
    manager->setPendingScene(a);
    step();
    // Called directly, this takes A out of the active state while it is still the manager's
    // current scene, which is the condition that holds a switch back.
    a->callOnDeactivate();
    manager->setPendingScene(b);
    manager->setPendingScene(c);
    step();
    step();
    EXPECT_EQ(manager->getCurrentScene(), a) << "A is not fully active";
    EXPECT_EQ(manager->getPendingScene(), c);
    // Once A is active again, the waiting request goes through in the next frame without being
    // asked for anew.
    a->callOnActivate();
    take();
    step();
    EXPECT_EQ(manager->getCurrentScene(), c);
    // Still new: B was overwritten as the pending scene, not queued behind C.
    EXPECT_EQ(b->getState(), Scene::kNew);

    // A name of no scene clears what was pending.
    manager->setPendingScene(b);
    manager->gotoSceneByName("NO SUCH SCENE");
    EXPECT_EQ(manager->getPendingScene(), nullptr);
    EXPECT_EQ(manager->getScene("a"), nullptr) << "names compare exactly";
}

TEST_F(SceneManagerTest, RemovedScenesLeaveTheListOnceTheyAreNoLongerActive)
{
    NotingScene* a = addScene("A");
    // Holding a reference keeps B valid for the checks made after removeScene().
    SmartPtr<Scene> b(addScene("B"));
    manager->setPendingScene(a);
    step();
    // Removed while active: kept until it leaves state 3.
    a->setRemoved(true);
    step();
    EXPECT_EQ(manager->getScene("A"), a);
    manager->setPendingScene(b.get());
    // This frame switches to B and so ends A's active state, but A is still listed afterwards. The
    // following frame drops it.
    step();
    EXPECT_EQ(manager->getScene("A"), a) << "pruned only in the frame after it left state 3";
    step();
    EXPECT_EQ(manager->getScene("A"), nullptr);

    // removeScene on the current scene: out of the list and the tree, still current.
    manager->removeScene(b.get());
    // The list forgets the scene at once, while its parent link is checked after the next frame.
    EXPECT_EQ(manager->getScene("B"), nullptr);
    EXPECT_TRUE(b->isRemoved());
    step();
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(manager->getCurrentScene(), b.get());
    // A null scene must be accepted.
    manager->removeScene(nullptr);

    // Two scenes under one name: the first is found.
    NotingScene* first = addScene("Twin");
    addScene("Twin");
    EXPECT_EQ(manager->getScene("Twin"), first);
}

TEST_F(SceneManagerTest, TheCurrentSceneMayRefuseTheWindowsCloseRequest)
{
    EXPECT_TRUE(closeGoesAhead()) << "no current scene";
    NotingScene* a = addScene("A");
    manager->setPendingScene(a);
    step();
    take();
    EXPECT_TRUE(closeGoesAhead());
    a->refuseClose = true;
    EXPECT_FALSE(closeGoesAhead());
    // One entry for each of the two requests made while A was current: the scene is asked whether
    // it agrees or refuses.
    EXPECT_EQ(take(), (Journal{"A:close", "A:close"}));
    // The window asks the same way when its close button is pressed.
    EXPECT_FALSE(window()->handleCloseRequest());
    EXPECT_TRUE(app->isRunning());
}

TEST_F(SceneManagerTest, ScriptsMakeFindAndSwitchScenesAndSendThemEvents)
{
    loadDataXml("<Node id=\"scenes\"><NotingScene id=\"FROM_DATA\"/><Sprite id=\"NOT_A_SCENE\"/></Node>");
    // A table of a scene class, registered under its own name; a table of another class, nothing.
    EXPECT_EQ(globalName("vqx.createScene{class = 'NotingScene', name = 'T'}"), "T");
    EXPECT_TRUE(eval("vqx.createScene{class = 'Sprite', name = 'S'} == nil").toBoolean());
    EXPECT_TRUE(eval("vqx.createScene(42) == nil").toBoolean());
    // A name of the data's scene descriptions makes that scene; every call makes a new one.
    EXPECT_EQ(globalName("vqx.createScene('FROM_DATA')"), "FROM_DATA");
    EXPECT_TRUE(eval("vqx.createScene('NOT_A_SCENE') == nil").toBoolean());
    // The two are T and FROM_DATA; the failed calls registered nothing.
    EXPECT_EQ(manager->getScenes().size(), 2);
    EXPECT_EQ(globalName("vqx.getScene('T')"), "T");
    EXPECT_TRUE(eval("vqx.getScene('S') == nil").toBoolean());
    EXPECT_TRUE(eval("scenes == vqx.getScene('T'):getParent()").toBoolean());

    run("vqx.gotoScene('T')");
    EXPECT_EQ(manager->getPendingScene(), manager->getScene("T"));
    run("vqx.gotoScene(vqx.getScene('FROM_DATA'))");
    EXPECT_EQ(manager->getPendingScene(), manager->getScene("FROM_DATA"));
    run("vqx.gotoScene(scenes)");
    // Compare the next call: an object that is not a scene keeps the pending one, while an unknown
    // name clears it.
    EXPECT_EQ(manager->getPendingScene(), manager->getScene("FROM_DATA")) << "not a scene: nothing changes";
    run("vqx.gotoScene('NONE')");
    EXPECT_EQ(manager->getPendingScene(), nullptr);

    take();
    // Had the event for nil reached a scene, the journal would hold a second entry.
    run("vqx.sendEvent(vqx.getScene('T'), 'Hello') vqx.sendEvent(nil, 'Lost')");
    EXPECT_EQ(take(), (Journal{"T:event Hello"}));
}

TEST_F(SceneManagerTest, ATransitionServesOneSwitchAndTheGlobalsNameItsTarget)
{
    loadDataXml("<Node id=\"scenes\"><AlphaTransition id=\"FADE\" time=\"32\"/><Sprite id=\"NOT_A_TRANSITION\"/>"
                "<NotingScene id=\"NOT_A_TRANSITION_EITHER\"/></Node>");
    NotingScene* a = addScene("A");
    NotingScene* b = addScene("B");
    NotingScene* c = addScene("C");
    manager->setPendingScene(a);
    step();
    SceneTransition* fade = manager->setTransition("FADE");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(manager->setTransition("NO SUCH TRANSITION"), nullptr);
    EXPECT_TRUE(eval("vqx.setTransition('NOT_A_TRANSITION') == nil").toBoolean());
    EXPECT_EQ(manager->setTransition("NOT_A_TRANSITION_EITHER"), nullptr);
    EXPECT_EQ(manager->getTransition(), fade) << "a failed set keeps the transition set before";
    EXPECT_EQ(fade->getParent(), manager->getScenesNode());
    EXPECT_EQ(fade->getModifierRoot()->getParent(), manager->getModifierRoot());

    take();
    manager->setPendingScene(b);
    step();
    EXPECT_EQ(manager->getCurrentSlot(), fade);
    // The slot holds the transition itself, while getCurrentScene() looks through it to B. Code
    // that needs what is really running must ask for the slot.
    EXPECT_EQ(manager->getCurrentScene(), b) << "a playing transition answers its target";
    EXPECT_EQ(globalName("scene"), "B");
    EXPECT_EQ(globalName("transition"), "TransitionScene");
    // The transition plays; a scene registered meanwhile does not cover it.
    NotingScene* late = addScene("Late");
    step();
    // No next sibling means the transition is the last child, above the scene added after it.
    EXPECT_EQ(fade->getSibling(), nullptr);
    EXPECT_EQ(late->getSibling(), fade);
    // The limit of five frames makes a transition that does not end fail the checks below instead
    // of hanging the test.
    for (int frame = 0; frame < 5 && manager->getCurrentSlot() == fade; ++frame)
        step();
    EXPECT_EQ(manager->getCurrentSlot(), b);
    EXPECT_EQ(manager->getTransition(), nullptr);
    EXPECT_EQ(globalName("scene"), "B");
    EXPECT_EQ(globalName("transition"), "nil");
    take();

    // The next switch is plain.
    manager->setPendingScene(c);
    step();
    EXPECT_EQ(manager->getCurrentSlot(), c);
    EXPECT_EQ(take(), (Journal{"C:lua:onInitialize", "C:initialize", "C:lua:onShow", "C:show", "B:lua:onDeactivate",
                               "B:deactivate", "C:lua:onActivate", "C:activate"}));
}

TEST_F(SceneManagerTest, AnUnplayedTransitionThatIsReplacedLeavesTheTree)
{
    loadDataXml("<Node id=\"scenes\"><AlphaTransition id=\"FADE\"/></Node>");
    // Held so that the replaced transition can still be examined after it has left the tree.
    SmartPtr<SceneTransition> first(manager->setTransition("FADE"));
    SceneTransition* second = manager->setTransition("FADE");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isRemoved());
    EXPECT_TRUE(first->getModifierRoot()->isRemoved());
    // Replacing just marks the old transition as removed; it is unlinked in the next frame.
    step();
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), manager->getScenesNode());
}

TEST_F(SceneManagerTest, GroupsOfTheCurrentSceneGoToTheSceneInTheCurrentSlot)
{
    // The long time keeps the transition playing when the second group is added.
    loadDataXml("<Node id=\"scenes\"><AlphaTransition id=\"FADE\" time=\"1000\"/></Node>");
    EXPECT_FALSE(addModifierGroupToCurrentScene("nothing current"));
    NotingScene* a = addScene("A");
    NotingScene* b = addScene("B");
    manager->setPendingScene(a);
    step();
    ModifierPtr group = addModifierGroupToCurrentScene("in A");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getParent(), a->getModifierRoot());
    SceneTransition* fade = manager->setTransition("FADE");
    manager->setPendingScene(b);
    step();
    // While a transition plays, its own root: not that of its target.
    group = addModifierGroupToCurrentScene("in the transition");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getParent(), fade->getModifierRoot());
}

TEST_F(SceneManagerTest, ShownModalDialogsStayAboveWhatIsLinkedToTheirSceneAfterThem)
{
    loadDataXml("<Node id=\"dialogs\"><Dialog id=\"D\"/></Node>");
    NotingScene* a = addScene("A");
    manager->setPendingScene(a);
    step();
    Dialog* older = a->createDialogByName("D");
    Dialog* newer = a->createDialogByName("D");
    Dialog* idle = a->createDialogByName("D"); // made, never shown
    ASSERT_TRUE(older && newer && idle);
    a->showDialog(older);
    a->showDialog(newer);
    GameNode::addChild(idle, a);
    idle->setVisible(false);
    SmartPtr<GameNode> effect(new GameNode());
    GameNode::addChild(effect.get(), a);
    // The children now end with older, newer, idle, effect.
    ASSERT_EQ(a->getLastChild(), effect.get());

    step();
    EXPECT_EQ(a->getLastChild(), effect.get()) << "only the dialog task restacks";
    // Afterwards they end with idle, effect, older, newer: the shown modal dialogs move to the end
    // in their old order, and the others keep theirs.
    manager->getDialogOrderTask().run(16);
    // The effect goes beneath the shown dialogs, which keep their order; the hidden one stays.
    EXPECT_EQ(a->getLastChild(), newer);
    EXPECT_EQ(older->getSibling(), newer);
    EXPECT_EQ(effect->getSibling(), older);
    EXPECT_EQ(idle->getSibling(), effect.get());

    // A dialog that is not modal may be covered.
    newer->modal = false;
    older->modal = false;
    SmartPtr<GameNode> later(new GameNode());
    GameNode::addChild(later.get(), a);
    manager->getDialogOrderTask().run(16);
    // With neither dialog modal, the task leaves the newly linked node last.
    EXPECT_EQ(a->getLastChild(), later.get());
}
