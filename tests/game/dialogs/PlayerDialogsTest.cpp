// The player dialogs on a running game: the name rules, the name dialog of a first start, a name
// already taken, and the list's add, remove and re-selection.
#include "../FrontEndFixture.h"

#include "core/Files.h"
#include "dialogs/DialogNameInput.h"
#include "dialogs/DialogPlayerSelect.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"

#include <functional>

using namespace VQ2;
using namespace VQ2Test;

// The static check is called directly, so this test needs no running game and no open dialog. A
// failing row prints its name.
TEST(DialogNameInput, ANameIsNotBlankNotTooLongAndHasNoControlCharacters)
{
    struct Case {
        const char* name;
        // A limit of 0 switches the length rule off: the same 17 letters are refused at 16 and
        // accepted at 0.
        int maxLength;
        bool acceptable;
    };
    const Case cases[] = {
        {"Ann", 16, true},
        {"", 16, false},
        {"abcdefghijklmnop", 16, true},
        {"abcdefghijklmnopq", 16, false},
        {"abcdefghijklmnopq", 0, true},
        {"Zo\xC3\xAB \xC3\x85sa", 16, true}, // letters beyond ASCII count as one character each
        {"[b]Ann[/b]", 16, true},            // markup is shown as typed, never read
        {"A\tB", 16, false},
        {"A\nB", 16, false},
        {"A\x7F", 16, false},
        {"A\xC2\x85", 16, false}, // a control character of the second block
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogNameInput::isAcceptableName(UTF8String(c.name), c.maxLength), c.acceptable) << c.name;
}

namespace {

// The player dialogs of the game's data shape, with a yes/no box and the texts they show.
std::string playerDialogs()
{
    using D = FrontEndData;
    // The steps below find dialogs and buttons by these ids and names, so a change here must be
    // made there too. The slot numbers are checked as well: the button's y of 40 and the spacing
    // of 50 put slot 4 at 240.
    return D::dialog("DialogNameInput", "DIALOG_NEWPLAYER",
                     "<LabelInput name=\"INPUT_NAME\" x=\"100\" y=\"150\" width=\"300\" height=\"40\" "
                     "maxlength=\"16\"/>" +
                         D::button("BUTTON_OK", 150, 300) + D::button("BUTTON_CANCEL", 300, 300)) +
           "<DialogPlayerSelect id=\"DIALOG_PLAYERSELECT\" width=\"537\" height=\"420\"><Vector id=\"components\">" +
           D::button("BUTTON_ADD", 400, 50) + D::button("BUTTON_REMOVE", 400, 110) + D::button("BUTTON_OK", 400, 170) +
           D::decoration() +
           "</Vector><Button id=\"namebutton\" name=\"NAME_SLOT\" x=\"0\" y=\"40\" width=\"200\" height=\"40\">"
           "<Float id=\"spacing\">50</Float><Float id=\"namecentering\">20</Float></Button>"
           "<Label id=\"namelabel\" name=\"NAME_LABEL\" x=\"0\" y=\"8\"/></DialogPlayerSelect>" +
           D::dialog("DialogYesNo", "DIALOG_YESNO",
                     "<Label name=\"HEADER\" x=\"10\" y=\"10\"/><Label name=\"MESSAGE\" x=\"10\" y=\"60\"/>" +
                         D::button("BUTTON_YES", 100, 300) + D::button("BUTTON_NO", 300, 300)) +
           D::dialog("Dialog", "DIALOG_HELP", "") + D::dialog("Dialog", "DIALOG_QUIT", "");
}

// Runs the menu with these players (the first current) and then the steps in turn; each step
// answers whether it is done, and the next one starts a few frames later, once the input it made
// has arrived and any dialog has faded in.
class StepRun {
public:
    using Step = std::function<bool(GameView&)>;

    // The constructor writes the data file, so it must finish before run() starts the game that
    // reads it. The current player is given as an index into the names and is not looked at when
    // there are none.
    StepRun(FrontEndData& data, std::vector<std::string> names, int current = 0)
        : m_Names(std::move(names)), m_Current(current)
    {
        data.write("properties/data.xml",
                   FrontEndData::dataFile(playerDialogs(),
                                          "<String id=\"CTEXT_PLAYER_EXISTS\">Taken</String>"
                                          "<String id=\"CTEXT_PLAYER_EXISTS_HEADER\">Name taken</String>"
                                          "<String id=\"CTEXT_REMOVE_PLAYER\">Remove?</String>"
                                          "<String id=\"CTEXT_REMOVE_PLAYER_HEADER\">Remove</String>"));
    }

    void run(const std::vector<Step>& steps)
    {
        size_t next = 0;
        int waitUntil = 0;
        bool opened = false;
        // The callback's answer steers the run: true asks for another frame, false ends it. The
        // counters live outside the callback because they must last from frame to frame and be
        // readable after the run.
        FunctionDriver driver(
            [&](GameView& view, int frame) {
                // The players go in while SCENE_A is active, before the selection scene is opened,
                // so that scene finds its list and current player in place when it starts.
                if (!opened) {
                    if (!sceneActive(view, "SCENE_A"))
                        return true;
                    PlayerManager* players = view.application().getPlayerManager();
                    for (const std::string& name : m_Names)
                        players->addPlayer(makePlayer(name));
                    // Without names there is no index to look up, and the game is left with no
                    // current player, as on a first start.
                    if (!m_Names.empty())
                        players->setCurrentPlayer(m_Names[static_cast<size_t>(m_Current)]);
                    openScene(view, "SCENE_SELECTION");
                    opened = true;
                    return true;
                }
                // The scene change takes some frames, so steps hold back until the selection scene
                // is active. The wait is tested before the end of the list, which gives the last
                // step's input its five frames too.
                if (!sceneActive(view, "SCENE_SELECTION") || frame < waitUntil)
                    return true;
                if (next == steps.size())
                    return false;
                // A step that answers false is called again on the next frame, and its checks run
                // again with it. One that is done at frame 40 lets its successor start at frame
                // 45.
                if (steps[next](view)) {
                    ++next;
                    waitUntil = frame + 5;
                }
                return true;
            },
            600);
        // The call returns when the game has ended, so the locals captured by reference outlive
        // their use in the callback.
        EXPECT_EQ(runGame(driver), 0);
        // The index counts finished steps from 0, so one more names the step that hung: with two
        // done, the message says step 3.
        EXPECT_FALSE(driver.timedOut) << "stopped before step " << next + 1;
    }

private:
    std::vector<std::string> m_Names;
    int m_Current;
};

// The answer is null both when no such dialog is open and when it has no button of that name.
// Steps that expect null therefore check the open dialogs first, and steps that use the result
// directly need the button to be there.
Button* buttonIn(GameView& view, const std::string& dialogName, const std::string& button)
{
    for (const SmartPtr<Dialog>& dialog : view.currentScene()->getDialogs())
        if (dialog->getName() == dialogName)
            return dynamic_cast<Button*>(dialog->findChild(button, true));
    return nullptr;
}

// Names such as BUTTON_OK occur in more than one dialog, so the click is aimed through the
// dialog's name. The answer is the click's own, which makes a step ending in this call repeat
// until the click is taken.
bool clickIn(GameView& view, const std::string& dialogName, const std::string& button)
{
    Button* node = buttonIn(view, dialogName, button);
    // A fatal assertion can't be used here because the function returns a value. The failure is
    // recorded and the null pointer is then turned away by hand.
    EXPECT_NE(node, nullptr) << dialogName << "/" << button;
    if (!node)
        return false;
    const NodeView seen = view.describe(node);
    return view.click(seen.x + seen.width / 2, seen.y + seen.height / 2);
}

// The names are copied out as plain strings in list order, so a check covers content and order at
// once and a failure prints readable text.
std::vector<std::string> playerNames(GameView& view)
{
    std::vector<std::string> names;
    for (const auto& player : view.application().getPlayerManager()->getPlayers())
        names.push_back(player->getName().bytes());
    return names;
}

std::string currentName(GameView& view)
{
    const auto& current = view.application().getPlayerManager()->getCurrentPlayer();
    return current ? current->getName().bytes() : std::string("(none)");
}

using Dialogs = std::vector<std::string>;

} // namespace

TEST_F(FrontEndTest, OnAFirstStartANameMustBeGivenAndOkOnlyTakesOneThatIsNotBlank)
{
    StepRun run(data, {});
    // The path is taken from the player manager while the game runs, and used after the run has
    // ended, when the file itself is looked for.
    std::string listFile;
    run.run({
        [&](GameView& view) {
            EXPECT_EQ(view.openDialogs(), Dialogs{"DIALOG_NEWPLAYER"});
            // With no player to fall back on there is nothing to cancel to, so the button is gone,
            // although the data file defines it.
            EXPECT_EQ(buttonIn(view, "DIALOG_NEWPLAYER", "BUTTON_CANCEL"), nullptr);
            Button* ok = buttonIn(view, "DIALOG_NEWPLAYER", "BUTTON_OK");
            // The data places OK at x 150 beside CANCEL. Alone, it is expected at 537 / 2 = 268.5,
            // with its anchor changed to match.
            EXPECT_FLOAT_EQ(ok->getX(), 537.0f / 2); // the middle of the dialog's card
            EXPECT_EQ(ok->getAnchor().type, 1);
            EXPECT_FALSE(ok->isEnabled());
            // Three blanks fill the field without making a name, so OK must still be off in the
            // next step.
            return view.typeText("   ");
        },
        [&](GameView& view) {
            EXPECT_FALSE(buttonIn(view, "DIALOG_NEWPLAYER", "BUTTON_OK")->isEnabled());
            // The key must not get round the disabled button: the next step expects no player and
            // the dialog still open.
            return view.pressKey("Return");
        },
        [&](GameView& view) {
            EXPECT_TRUE(playerNames(view).empty());
            EXPECT_EQ(view.openDialogs(), Dialogs{"DIALOG_NEWPLAYER"});
            // The blanks at both ends are deliberate: the player made from this is expected to be
            // called plain Ann.
            return view.typeText(" Ann ");
        },
        [&](GameView& view) {
            EXPECT_TRUE(buttonIn(view, "DIALOG_NEWPLAYER", "BUTTON_OK")->isEnabled());
            return view.pressKey("Return");
        },
        [&](GameView& view) {
            EXPECT_EQ(playerNames(view), std::vector<std::string>{"Ann"});
            EXPECT_EQ(currentName(view), "Ann");
            PlayerManager* players = view.application().getPlayerManager();
            // An encrypted list is kept under the same path with .! added, so the name to look for
            // depends on the manager's setting.
            listFile = players->getListFilePath() + (players->isEncrypted() ? ".!" : "");
            EXPECT_TRUE(view.openDialogs().empty());
            EXPECT_EQ(view.labelText("LABEL_PLAYERNAME"), "Welcome:Ann");
            // Its progress holds one record per sleeper and per location, as any profile's: a
            // doubled record list would keep the end game from ever seeing every sleeper woken.
            auto* made = dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get());
            // The number of sleepers comes from the game's script, so it is compared with a newly
            // made profile instead of a fixed number. That profile has to be made while the game
            // is running.
            const FarwanderPlayer fresh(VQ2::UTF8String("Fresh"));
            EXPECT_EQ(made->m_sleepers.size(), fresh.m_sleepers.size());
            EXPECT_EQ(made->m_locations.size(), FarwanderPlayer::kLocationCount);
            return true;
        },
    });
    // The new player is in the store on disk at once.
    EXPECT_TRUE(fileExists(listFile)) << listFile;
}

TEST_F(FrontEndTest, ANameInUseIsRefusedWithAMessageAndTheNameDialogStays)
{
    StepRun run(data, {"Ann"});
    // Ann is already the current player, so no name dialog stands in the way and the list can be
    // opened from the menu.
    run.run({
        [&](GameView& view) { return view.clickNode("BUTTON_CHANGENAME"); },
        [&](GameView& view) { return clickIn(view, "DIALOG_PLAYERSELECT", "BUTTON_ADD"); },
        [&](GameView& view) {
            // The name dialog opens over the list, which stays open below it. The order in the
            // expected list matters.
            EXPECT_EQ(view.openDialogs(), (Dialogs{"DIALOG_PLAYERSELECT", "DIALOG_NEWPLAYER"}));
            // Here there is a player to return to, so CANCEL is kept, unlike on a first start.
            EXPECT_NE(buttonIn(view, "DIALOG_NEWPLAYER", "BUTTON_CANCEL"), nullptr);
            return view.typeText("Ann");
        },
        [&](GameView& view) { return clickIn(view, "DIALOG_NEWPLAYER", "BUTTON_OK"); },
        [&](GameView& view) {
            // The message box goes by the key of its text, not by DIALOG_YESNO, the id it has in
            // the data.
            EXPECT_EQ(view.openDialogs(), (Dialogs{"DIALOG_PLAYERSELECT", "DIALOG_NEWPLAYER", "CTEXT_PLAYER_EXISTS"}));
            EXPECT_EQ(playerNames(view), std::vector<std::string>{"Ann"});
            return true;
        },
    });
}

TEST_F(FrontEndTest, WithSixPlayersAddIsOffAndASlotClickMakesItsPlayerCurrent)
{
    // Six players fill the list, one for each slot, and A at index 0 is the current one.
    StepRun run(data, {"A", "B", "C", "D", "E", "F"});
    run.run({
        [&](GameView& view) { return view.clickNode("BUTTON_CHANGENAME"); },
        [&](GameView& view) {
            auto* list = dynamic_cast<DialogPlayerSelect*>(view.currentScene()->getDialog("DIALOG_PLAYERSELECT"));
            EXPECT_NE(list, nullptr);
            EXPECT_FALSE(buttonIn(view, "DIALOG_PLAYERSELECT", "BUTTON_ADD")->isEnabled());
            EXPECT_TRUE(buttonIn(view, "DIALOG_PLAYERSELECT", "BUTTON_REMOVE")->isEnabled());
            EXPECT_EQ(list->selectedIndex(), 0);
            EXPECT_EQ(list->nameLabel(5)->getText().bytes(), "F");
            const NodeView slot = view.describe(list->nameButton(4));
            // Slots count from 0, so slot 4 is the fifth: 40 for the first plus four spacings of
            // 50 gives 240.
            EXPECT_FLOAT_EQ(slot.y, 40.0f + 4 * 50.0f);
            return view.click(slot.x + slot.width / 2, slot.y + slot.height / 2);
        },
        [&](GameView& view) {
            // The click on the slot has already changed the current player, before OK is pressed.
            // OK then closes the list, and the menu's greeting must show the new name.
            EXPECT_EQ(currentName(view), "E");
            return clickIn(view, "DIALOG_PLAYERSELECT", "BUTTON_OK");
        },
        [&](GameView& view) {
            EXPECT_TRUE(view.openDialogs().empty());
            EXPECT_EQ(view.labelText("LABEL_PLAYERNAME"), "Welcome:E");
            return true;
        },
    });
}

TEST_F(FrontEndTest, RemovingTheLastSlotsPlayerSelectsTheOneAboveAndRemovingTheOnlyOneAsksForAName)
{
    StepRun run(data, {"A", "B", "C"}, 2);
    // Removing takes two steps, not one, because the question has to open and fade in before YES
    // can be clicked. The question is found by its text key. The pair is put into the sequence
    // three times, while the list stays open.
    auto removeCurrent = std::vector<StepRun::Step>{
        [&](GameView& view) { return clickIn(view, "DIALOG_PLAYERSELECT", "BUTTON_REMOVE"); },
        [&](GameView& view) { return clickIn(view, "CTEXT_REMOVE_PLAYER", "BUTTON_YES"); },
    };
    std::vector<StepRun::Step> steps = {[&](GameView& view) { return view.clickNode("BUTTON_CHANGENAME"); }};
    steps.insert(steps.end(), removeCurrent.begin(), removeCurrent.end());
    steps.push_back([&](GameView& view) {
        EXPECT_EQ(playerNames(view), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(currentName(view), "B");
        auto* list = dynamic_cast<DialogPlayerSelect*>(view.currentScene()->getDialog("DIALOG_PLAYERSELECT"));
        // C was at index 2, which no longer exists in a list of two, so the selection moves up to
        // 1. The label of the third slot is still there but must be empty.
        EXPECT_EQ(list->selectedIndex(), 1);
        EXPECT_EQ(list->nameLabel(2)->getText().bytes(), "");
        // The question has gone.
        EXPECT_EQ(view.openDialogs(), Dialogs{"DIALOG_PLAYERSELECT"});
        return true;
    });
    // B (now current, second of two) goes: A, above it, follows; then A, the only one.
    steps.insert(steps.end(), removeCurrent.begin(), removeCurrent.end());
    steps.push_back([&](GameView& view) {
        EXPECT_EQ(currentName(view), "A");
        return true;
    });
    steps.insert(steps.end(), removeCurrent.begin(), removeCurrent.end());
    steps.push_back([&](GameView& view) {
        EXPECT_TRUE(playerNames(view).empty());
        EXPECT_EQ(currentName(view), "(none)");
        EXPECT_FALSE(buttonIn(view, "DIALOG_PLAYERSELECT", "BUTTON_REMOVE")->isEnabled());
        // The list stays open with REMOVE off, and the name dialog comes up over it, since the
        // game again has no player.
        EXPECT_EQ(view.openDialogs(), (Dialogs{"DIALOG_PLAYERSELECT", "DIALOG_NEWPLAYER"}));
        return true;
    });
    // The steps are handed over by reference, so the sequence has to be complete before the run
    // begins.
    run.run(steps);
}
