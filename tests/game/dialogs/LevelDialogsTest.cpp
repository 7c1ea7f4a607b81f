// The level's dialogs away from a play scene: what the leave, replay and close commands do when
// the current scene is some other scene.
#include "../DialogTestSupport.h"

#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReplay.h"
#include "gui/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// DIALOG_YESNO is here because the menu's question is built from it. The question then goes by its
// own text key and not by this id.
const char* const kDialogData =
    "<Node id=\"dialogs\">"
    "<DialogYesNo id=\"DIALOG_YESNO\" width=\"300\" height=\"200\"><Vector id=\"components\">"
    "<Button name=\"BUTTON_YES\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
    "<Button name=\"BUTTON_NO\" x=\"40\" y=\"10\" width=\"20\" height=\"20\"/>"
    "</Vector></DialogYesNo>"
    "<DialogMenu id=\"DIALOG_MENU\" width=\"300\" height=\"200\"/>"
    "<DialogReplay id=\"DIALOG_REPLAY\" width=\"300\" height=\"200\"><Vector id=\"components\">"
    "<Switch name=\"SWITCH_PLAY_UNTIMED\" width=\"20\" height=\"20\"/>"
    "<Button name=\"BUTTON_REPLAY\" width=\"20\" height=\"20\"/>"
    "</Vector></DialogReplay>"
    "<DialogMonocle id=\"DIALOG_MONOCLE\" width=\"300\" height=\"200\"/>"
    "</Node>";

class LevelDialogsTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        loadDataXml(kDialogData);
        // Stands in for the script function that leads to the map: it only adds "map" to the list
        // that takeScriptCalls reads.
        run("function gotoMapScene() table.insert(scriptCalls, 'map') end");
    }
};

} // namespace

TEST_F(LevelDialogsTest, MenuAwayFromAPlaySceneAsksTheStoryQuestion)
{
    auto* menu = open<DialogMenu>("DIALOG_MENU");
    ASSERT_NE(menu, nullptr);
    menu->confirmExit();
    Dialog* question = scene->getDialog("CTEXT_MENUMAP_STOP");
    ASSERT_NE(question, nullptr);
    GameNode* yes = question->findChild("BUTTON_YES", true);
    ASSERT_NE(yes, nullptr);
    // YES is bound to a script function here, so the test calls its onClick directly instead of
    // clicking on the screen.
    const LuaVar onClick = dynamic_cast<LuaObject*>(yes)->getLuaVar().getField("onClick");
    ASSERT_TRUE(onClick.isCallable());
    // Empties the list, so that what is read next can come only from the call to onClick.
    takeScriptCalls();
    onClick.call0();
    EXPECT_EQ(takeScriptCalls(), std::vector<std::string>{"map"});
    EXPECT_FALSE(menu->isRemoved());
}

TEST_F(LevelDialogsTest, ReplayAwayFromAPlaySceneStartsNothing)
{
    auto* replay = open<DialogReplay>("DIALOG_REPLAY");
    ASSERT_NE(replay, nullptr);
    for (const char* command : {DialogReplay::kReplayStory, DialogReplay::kReplayBonus}) {
        replay->handleEvent(command, nullptr);
        // Away from a play scene neither command may queue a new scene, so nothing is pending
        // after each.
        EXPECT_EQ(manager->getPendingScene(), nullptr) << command;
    }
    takeScriptCalls();
    replay->handleEvent(DialogReplay::kGoToMap, nullptr);
    EXPECT_EQ(takeScriptCalls(), std::vector<std::string>{"map"});
}

TEST_F(LevelDialogsTest, MonocleClosesAndSendsTheSceneBackToTheMap)
{
    // Keeps the dialog alive after it closes, for the getParent check at the end.
    const SmartPtr<DialogMonocle> monocle(open<DialogMonocle>("DIALOG_MONOCLE"));
    ASSERT_NE(monocle, nullptr);
    // Throws away what opening the box left in the journal.
    take();
    monocle->handleEvent(DialogMonocle::kClose, nullptr);
    // The scene gets the event at once, while the box itself leaves only after its fade.
    EXPECT_EQ(take(), Journal{"A:event BonusGoBackToMap"});
    advance(300);
    EXPECT_EQ(scene->getDialog("DIALOG_MONOCLE"), nullptr);
    EXPECT_EQ(monocle->getParent(), nullptr);
}
