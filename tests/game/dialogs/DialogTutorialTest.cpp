// The tutorial box: the texts of a tutorial and the two with keys of their own, the seen flag set
// when it shows, the show-tutorials switch, and what each close command does besides closing.
#include "../DialogTestSupport.h"

#include "dialogs/DialogTutorial.h"
#include "gui/Label.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Naming the member through this derived struct makes it reachable, and the pointer so formed is
// still a member pointer of Application. It can therefore be applied to the fixture's app with
// ->*, although that object is no Slots.
struct Slots : Application {
    using Application::m_PlayerManager;
};

// Notes the scenes its map step is asked to run on.
class MapNotingTutorial : public DialogTutorial {
public:
    using DialogTutorial::DialogTutorial;
    // The data builds the dialogs, so a test cannot hand one a list of its own. All instances
    // share this one, and it outlives the boxes; SetUp empties it for each test.
    static std::vector<Scene*>& maps()
    {
        static std::vector<Scene*> list;
        return list;
    }
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<DialogFarwander>(state, "MapNotingTutorial", "DialogFarwander");
    }

protected:
    // Replaces the real map step, so the tests see that it was asked for, and with which scene,
    // without running it.
    void switchMapToBonusMode(Scene* map) override { maps().push_back(map); }
};

// The kind becomes the element name and so picks the class that is built. HEADER and
// BUTTON_TUTORIAL start hidden, so finding one visible later shows that the dialog's code turned
// it on, and the text "Blueprint header" marks a header that was left alone.
std::string tutorialBox(const char* kind, const char* id, const char* closeCommand)
{
    return std::string("<") + kind + " id=\"" + id + "\" width=\"400\" height=\"300\"><Vector id=\"components\">" +
           "<Label name=\"HEADER\" x=\"10\" y=\"10\" text=\"Blueprint header\" visible=\"false\"/>"
           "<Label name=\"MESSAGE\" x=\"10\" y=\"60\" text=\"\"/>"
           "<Button name=\"BUTTON_TUTORIAL\" command=\"" +
           closeCommand +
           "\" x=\"100\" y=\"200\" width=\"100\" height=\"50\" visible=\"false\"/>"
           "<Switch name=\"SWITCH_SHOWTUTORIALS\" command=\"ClickedShowTutorialSwitch\" x=\"10\" y=\"200\" "
           "width=\"40\" height=\"40\"/>"
           "</Vector></" +
           kind + ">";
}

class DialogTutorialTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        // The name must match the element kind given to tutorialBox below, and it must be known
        // before a test opens that box.
        app->getObjectFactory()->registerFactory("MapNotingTutorial", GameClassFactory<MapNotingTutorial>::make(lua));
        (app.get()->*&Slots::m_PlayerManager).reset(new PlayerManager("1"));
        // The test keeps a share of the same object that the manager gets, so flags changed by a
        // dialog can be read straight from it.
        player = std::make_shared<FarwanderPlayer>(UTF8String("Ann"));
        app->getPlayerManager()->addPlayer(player);
        loadDataXml("<Node id=\"dialogs\">" + tutorialBox("DialogTutorial", "DIALOG_TUTORIAL", "TutorialClose") +
                    tutorialBox("MapNotingTutorial", "DIALOG_TUTORIAL_SWITCHTOBONUSMODE", "CloseInitialTutorial") +
                    tutorialBox("DialogTutorial", "DIALOG_TUTORIAL_GAME_OVER", "CloseEndGameTutorial") + "</Node>");
        // Every number gets a header text, even those whose header stays hidden. A hidden header
        // in a test is thus the dialog's choice and not the result of a missing text.
        for (int n = 1; n <= 19; ++n) {
            texts().setString("TEXT_TUTORIAL_" + std::to_string(n), "Message " + std::to_string(n));
            texts().setString("TEXT_TUTORIAL_" + std::to_string(n) + "_HEADER", "Header " + std::to_string(n));
        }
        // Tutorials 9 and 11 also have a plain "Message 9" and "Message 11" from the loop, so
        // using the wrong key would show up as a wrong text.
        texts().setString("TEXT_TUTORIAL_FIRSTTIMESEENPORTAL", "A portal");
        texts().setString("TEXT_TUTORIAL_BONUSMODEINSTRUCTIONS", "Riddles");
        MapNotingTutorial::maps().clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the player and its manager go while app still exists, and the
        // base fixture is torn down last.
        player.reset();
        (app.get()->*&Slots::m_PlayerManager).reset();
        GameDialogFixture::TearDown();
    }

    std::string text(DialogTutorial* box, const char* name)
    {
        // The cast gives null both for a missing node and for one that is no label, so a
        // comparison then fails with a readable text instead of crashing.
        auto* label = dynamic_cast<Label*>(box->findChild(name, true));
        return label ? label->getText().bytes() : "no label";
    }
    // The node must exist, as there is no null check; tutorialBox gives each box the names asked
    // for.
    bool visible(DialogTutorial* box, const char* name) { return box->findChild(name, true)->isVisible(); }
    // Sends the command as the close button would, then lets the fade run out.
    void closeWith(DialogTutorial* box, const std::string& command)
    {
        box->handleEvent(command, box);
        // Closing is not immediate: the box leaves the scene only when its fade is over. Callers
        // must not use their raw pointer after this.
        advance(300);
    }

    std::shared_ptr<FarwanderPlayer> player;
};

} // namespace

TEST_F(DialogTutorialTest, ATutorialShowsItsTextsAndIsSeenBeforeItCloses)
{
    struct Case {
        int tutorial;
        const char* message;
        const char* header;
        bool headerShown;
    };
    // 9 and 11 have keys of their own and show a header. The rest keep the hidden blueprint
    // header, with 1 and 19 standing for the ends of the range.
    const Case cases[] = {
        {9, "A portal", "Header 9", true},
        {11, "Riddles", "Header 11", true},
        {4, "Message 4", "Blueprint header", false},
        {1, "Message 1", "Blueprint header", false},
        {19, "Message 19", "Blueprint header", false},
    };
    for (const Case& c : cases) {
        // Clears what the previous round set, so that exactly one flag can be expected below.
        player->m_tutorialsSeen.fill(false);
        auto* box = open<DialogTutorial>("DIALOG_TUTORIAL");
        ASSERT_NE(box, nullptr);
        box->setTutorial(c.tutorial);
        EXPECT_EQ(box->getNumber(), c.tutorial);
        EXPECT_EQ(text(box, "MESSAGE"), c.message) << c.tutorial;
        EXPECT_EQ(text(box, "HEADER"), c.header) << c.tutorial;
        EXPECT_EQ(visible(box, "HEADER"), c.headerShown) << c.tutorial;
        EXPECT_TRUE(visible(box, "BUTTON_TUTORIAL"));
        // Flags count from zero, so tutorial 9 is flag 8. The loop also checks that the other 18
        // stay unset, and it runs before the close, so it is showing the tutorial that sets the
        // flag.
        for (int n = 1; n <= 19; ++n)
            EXPECT_EQ(player->m_tutorialsSeen[n - 1], n == c.tutorial) << c.tutorial << " flag " << n;
        closeWith(box, "TutorialClose");
    }
}

TEST_F(DialogTutorialTest, TheSwitchShowsAndSetsThePlayersTutorialsFlag)
{
    // Set before the box opens, because the switch takes its first state from the player.
    player->m_showTutorials = false;
    auto* box = open<DialogTutorial>("DIALOG_TUTORIAL");
    ASSERT_NE(box, nullptr);
    auto* toggle = dynamic_cast<Switch*>(box->findChild("SWITCH_SHOWTUTORIALS", true));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());

    // No click is made here: the test sets the new state and then sends the command itself, and
    // the player's flag has to follow the state.
    toggle->setChecked(true);
    box->handleEvent("ClickedShowTutorialSwitch", toggle);
    EXPECT_TRUE(player->m_showTutorials);
    toggle->setChecked(false);
    box->handleEvent("ClickedShowTutorialSwitch", toggle);
    closeWith(box, "TutorialClose");
    EXPECT_FALSE(player->m_showTutorials);
}

TEST_F(DialogTutorialTest, CloseCommandsCloseTheBoxAndThenReactByNumber)
{
    // The bonus-mode tutorial flies the star on the map; any other number only closes.
    for (int tutorial : {10, 4}) {
        auto* box = open<MapNotingTutorial>("DIALOG_TUTORIAL_SWITCHTOBONUSMODE");
        ASSERT_NE(box, nullptr);
        // Sets the number alone, without the texts and the seen flag of setTutorial, since the
        // reaction to the close depends on the number.
        box->setNumber(tutorial);
        closeWith(box, "CloseInitialTutorial");
        EXPECT_EQ(scene->getDialog("DIALOG_TUTORIAL_SWITCHTOBONUSMODE"), nullptr) << tutorial;
    }
    // Two rounds leave one entry: 10 noted the scene and 4 noted nothing.
    ASSERT_EQ(MapNotingTutorial::maps().size(), 1u);
    EXPECT_EQ(MapNotingTutorial::maps()[0], scene);

    // The end-game close records tutorial 13 whatever the box shows.
    auto* endGame = open<DialogTutorial>("DIALOG_TUTORIAL_GAME_OVER");
    ASSERT_NE(endGame, nullptr);
    // The box was given no number, yet flag 12, that of tutorial 13, must be set.
    closeWith(endGame, "CloseEndGameTutorial");
    EXPECT_TRUE(player->m_tutorialsSeen[13 - 1]);
    EXPECT_EQ(scene->getDialog("DIALOG_TUTORIAL_GAME_OVER"), nullptr);
}

// The play scene's close commands on a scene that is not a play scene only close the box.
TEST_F(DialogTutorialTest, PlaySceneClosesElsewhereOnlyCloseTheBox)
{
    for (const char* command : {"TutorialClose", "TutorialClose_FirstScene_Start", "TutorialClose_FirstScene_End",
                                "TutorialClose_SecondScene_Hints"}) {
        auto* box = open<DialogTutorial>("DIALOG_TUTORIAL");
        ASSERT_NE(box, nullptr);
        box->setNumber(5);
        closeWith(box, command);
        EXPECT_EQ(scene->getDialog("DIALOG_TUTORIAL"), nullptr) << command;
    }
    // Checked once after the loop, so an event from any of the four closes would show here.
    EXPECT_EQ(take(), Journal{}) << "the scene saw no event";
}
