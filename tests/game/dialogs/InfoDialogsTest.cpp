// The help, credits and extras dialogs on a running game, opened from the main menu: paging with
// PREV and NEXT off at the ends, the credits' lines with the player's name and their scroll, the
// way out of the credits, and the extras without a more-games button.
#include "../FrontEndFixture.h"

#include "dialogs/DialogCredits.h"
#include "dialogs/DialogHelp.h"
#include "gui/Button.h"
#include "gui/Label.h"

#include <functional>
#include <sstream>

using namespace VQ2;
using namespace VQ2Test;

namespace {

using Step = std::function<bool(GameView&)>;

// Five entries, numbered 0 to 4, that cover the special cases: 1 has no text at all, 2 is the line
// that gives way to the player's name, and 4 is empty. Only 0, 2 and 3 should become labels.
const char* const kCreditsTexts = "<Integer id=\"NUMBER_CREDITS\">5</Integer>"
                                  "<String id=\"TEXT_CREDITS0\">Made by us</String>"
                                  "<String id=\"TEXT_CREDITS2\">Player name</String>"
                                  "<String id=\"TEXT_CREDITS3\">With thanks</String>"
                                  "<String id=\"TEXT_CREDITS4\"></String>";
using Dialogs = std::vector<std::string>;

// The pages are sprites named PAGE_1 upwards, all in the same place, and the help dialog has to
// arrive at its page count from them. The credits hold a mask but no labels, since the dialog
// makes its lines itself from the texts.
std::string infoDialogs(int helpPages)
{
    using D = FrontEndData;
    std::string pages;
    for (int n = 1; n <= helpPages; ++n)
        pages += D::sprite("PAGE_" + std::to_string(n), 20, 60, 400, 200);
    return D::dialog("DialogHelp", "DIALOG_HELP",
                     "<Label name=\"HEADER\" x=\"10\" y=\"10\"/>" + pages + D::button("BUTTON_PREV", 20, 330) +
                         D::button("BUTTON_NEXT", 300, 330) +
                         D::button("BUTTON_CLOSE", 160, 380, "Close Help Dialog")) +
           D::dialog("DialogCredits", "DIALOG_CREDITS",
                     D::sprite("Credits_Mask_1", 0, 0, 537, 60) +
                         D::button("BUTTON_MAINMENU", 400, 380, "GO_TO_MAINMENU")) +
           D::dialog("DialogExtras", "DIALOG_EXTRAS",
                     D::button("BUTTON_MOREGAMES", 20, 300, "ClickedMoreGamesButton") +
                         D::button("BUTTON_CREDITS", 160, 300, "OPEN_CREDITS_DIALOG") +
                         D::button("BUTTON_CLOSE", 300, 300, "CloseDialog")) +
           D::dialog("Dialog", "DIALOG_NEWPLAYER", "") + D::dialog("Dialog", "DIALOG_QUIT", "");
}

// The menu for one player with the sleepers in these states, then the steps in turn (each
// answers whether it is done; the next starts a few frames later).
void runMenu(FrontEndData& data, int helpPages, const std::vector<int>& states, const std::vector<Step>& steps,
             int sleepers = 16)
{
    // Lives until this function returns, so it covers the whole run of the game.
    UserFoldersGuard freshStore;
    data.write("properties/data.xml", FrontEndData::dataFile(infoDialogs(helpPages), kCreditsTexts));
    // These three locals carry the progress from frame to frame. The callback holds them by
    // reference, which works because runGame returns before they go out of scope.
    size_t next = 0;
    int waitUntil = 0;
    bool opened = false;
    // The callback answers whether the game should go on: true runs another frame, false ends the
    // run.
    FunctionDriver driver(
        [&](GameView& view, int frame) {
            if (!opened) {
                if (!sceneActive(view, "SCENE_A"))
                    return true;
                // The player has to be there before the menu opens, as the menu is built for that
                // player and those states.
                view.application().getPlayerManager()->addPlayer(makePlayer("Ann", states, sleepers));
                openScene(view, "SCENE_SELECTION");
                opened = true;
                return true;
            }
            // Steps run only on an active scene. While one scene gives way to another, or during
            // the pause after a step, the frame is let pass.
            if (frame < waitUntil || !view.currentScene() || view.currentScene()->getState() != Scene::kActive)
                return true;
            // Only the first step insists on the menu; later steps may have to look at whatever
            // scene the earlier ones led to.
            if (next == 0 && view.currentSceneName() != "SCENE_SELECTION")
                return true;
            // Comes after the waiting above, so the effects of the last step also get their few
            // frames before the game ends.
            if (next == steps.size())
                return false;
            // A step that answers false is run again in a later frame, along with any expectations
            // in it. One that is done at frame 40 lets the next start at 45 at the earliest.
            if (steps[next](view)) {
                ++next;
                waitUntil = frame + 5;
            }
            return true;
        },
        600);
    EXPECT_EQ(runGame(driver), 0);
    // next counts from zero, so adding one gives the position of the step that never finished.
    EXPECT_FALSE(driver.timedOut) << "stopped before step " << next + 1;
}

// Gives null when the node is missing or is no button; the help test uses the result without a
// check, so its dialog must have both buttons.
Button* button(GameView& view, const std::string& name)
{
    return dynamic_cast<Button*>(view.find(name));
}

} // namespace

TEST_F(FrontEndTest, HelpPagesStepWithPrevAndNextOffAtTheEnds)
{
    // One page has both buttons off, two pages have only ends, and four also have pages in the
    // middle with both buttons on.
    for (int pages : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(pages) + " pages");
        std::vector<Step> steps = {[&](GameView& view) { return view.clickNode("BUTTON_HOWTOPLAY"); }};
        for (int page = 1; page <= pages; ++page) {
            // page is copied because its loop is over before the steps run. pages may be held by
            // reference, since runMenu is called within the same round of the outer loop.
            steps.push_back([&, page](GameView& view) {
                auto* help = dynamic_cast<DialogHelp*>(view.currentScene()->getDialog("DIALOG_HELP"));
                EXPECT_NE(help, nullptr);
                // Answering true after the failure moves the run on, instead of repeating this
                // step until the driver gives up.
                if (!help)
                    return true;
                EXPECT_EQ(help->pageCount(), pages);
                EXPECT_EQ(help->currentPage(), page);
                EXPECT_EQ(button(view, "BUTTON_PREV")->isEnabled(), page > 1);
                EXPECT_EQ(button(view, "BUTTON_NEXT")->isEnabled(), page < pages);
                // The last page has no NEXT to press, so the step is done at once. On the others
                // the click itself decides whether it is done.
                return page == pages || view.clickNode("BUTTON_NEXT");
            });
        }
        steps.push_back([&](GameView& view) {
            // Each turn fades the old page from 1 to 0 and the new one from 0 to 1. Two pages give
            // "rays,town,fade PAGE_1 1 0,fade PAGE_2 0 1", while a single page leaves just
            // "rays,town".
            std::string expected = "rays,town";
            for (int page = 1; page < pages; ++page)
                expected +=
                    ",fade PAGE_" + std::to_string(page) + " 1 0,fade PAGE_" + std::to_string(page + 1) + " 0 1";
            EXPECT_EQ(notedCalls(view), expected);
            return view.clickNode("BUTTON_CLOSE");
        });
        steps.push_back([&](GameView& view) {
            EXPECT_TRUE(view.openDialogs().empty());
            return true;
        });
        runMenu(data, pages, {}, steps);
    }
}

TEST_F(FrontEndTest, TheCreditsRollTheirLinesWithThePlayersNameAndOnlyCloseDuringTheStory)
{
    // Filled by a step while the game runs and compared after it has ended.
    std::vector<float> ys;
    std::string calls;
    // With these states, closing the credits returns to the extras. The next test gives every
    // sleeper state 4 and is led to a new menu instead.
    runMenu(data, 1, {5, 5},
            {
                [&](GameView& view) {
                    // Has to be set before the click, because the extras dialog drops the button
                    // when it opens.
                    view.application().getLuaState()->doString("vqx.settings.showmoregames = false");
                    return view.clickNode("BUTTON_EXTRAS");
                },
                [&](GameView& view) {
                    // No more-games offer without the setting.
                    EXPECT_EQ(view.find("BUTTON_MOREGAMES"), nullptr);
                    return view.clickNode("BUTTON_CREDITS");
                },
                [&](GameView& view) {
                    auto* credits = dynamic_cast<DialogCredits*>(view.currentScene()->getDialog("DIALOG_CREDITS"));
                    EXPECT_NE(credits, nullptr);
                    if (!credits)
                        return true;
                    std::vector<std::string> texts;
                    for (const auto& label : credits->creditLabels()) {
                        texts.push_back(label->getText().bytes());
                        ys.push_back(label->getY());
                        // Drawn under the mask: it follows among the label's siblings.
                        const GameNode* after = label->getSibling();
                        // Walks forward through the siblings, so it finds the mask only if the
                        // mask comes later than the label. Running off the end gives null and
                        // fails the check.
                        while (after && after->getName() != "Credits_Mask_1")
                            after = after->getSibling();
                        EXPECT_NE(after, nullptr) << label->getText().bytes();
                    }
                    // "Player name" has become "Ann", and neither the missing entry 1 nor the
                    // empty entry 4 has a label.
                    EXPECT_EQ(texts, (std::vector<std::string>{"Made by us", "Ann", "With thanks"}));
                    // Read before the close is clicked, so that it holds the scrolls begun by
                    // opening the credits.
                    calls = notedCalls(view);
                    return view.clickNode("BUTTON_MAINMENU");
                },
                [&](GameView& view) {
                    // The credits were opened over the extras, which are still open when the
                    // credits go.
                    EXPECT_EQ(view.openDialogs(), Dialogs{"DIALOG_EXTRAS"});
                    EXPECT_EQ(view.currentSceneName(), "SCENE_SELECTION");
                    return true;
                },
            });
    // 60 apart from 550, a blank line leaving a gap.
    EXPECT_EQ(ys, (std::vector<float>{550.0f, 670.0f, 730.0f}));
    // Every line rolls the same distance over 45 s.
    std::istringstream noted(calls);
    std::string call;
    std::vector<float> distances;
    while (std::getline(noted, call, ',')) {
        if (call.compare(0, 7, "scroll ") != 0)
            continue;
        // Cuts the entry from its right end: the last field is the time, the one before it the end
        // height, and the one before that the start height. Whatever stands further left does not
        // matter, spaces included.
        const size_t end = call.rfind(' ');
        const size_t endY = call.rfind(' ', end - 1);
        const size_t startY = call.rfind(' ', endY - 1);
        EXPECT_EQ(call.substr(end + 1), "45000");
        // Start minus end, so a positive distance means that y gets smaller and the line moves up.
        distances.push_back(std::stof(call.substr(startY + 1, endY - startY - 1)) -
                            std::stof(call.substr(endY + 1, end - endY - 1)));
    }
    // One scroll for each of the three labels; it must hold before the list is indexed below.
    ASSERT_EQ(distances.size(), 3u);
    EXPECT_FLOAT_EQ(distances[0], distances[2]);
    EXPECT_GT(distances[0], 0.0f);
}

TEST_F(FrontEndTest, ClosingTheCreditsAtTheEndOfTheGameLeadsBackToTheMainMenu)
{
    // Whatever number of sleepers the game's data has.
    for (int sleepers : {16, 12}) {
        SCOPED_TRACE(std::to_string(sleepers) + " sleepers");
        Scene* firstMenu = nullptr;
        // Every sleeper gets state 4, whatever their number, so the check for the end of the game
        // cannot rest on a fixed 16.
        runMenu(data, 1, std::vector<int>(static_cast<size_t>(sleepers), 4),
                {
                    [&](GameView& view) {
                        // Kept only to compare addresses later; it is not followed, as that scene
                        // may be gone by then.
                        firstMenu = view.currentScene();
                        return view.clickNode("BUTTON_EXTRAS");
                    },
                    [&](GameView& view) { return view.clickNode("BUTTON_CREDITS"); },
                    [&](GameView& view) { return view.clickNode("BUTTON_MAINMENU"); },
                    [&](GameView& view) {
                        // The old and the new menu have the same name, so only the pointer tells
                        // them apart. Answering false keeps the step waiting until the change of
                        // scene is complete.
                        if (view.currentSceneName() != "SCENE_SELECTION" || view.currentScene() == firstMenu)
                            return false;
                        EXPECT_EQ(notedCalls(view).find("stop") != std::string::npos, true);
                        return true;
                    },
                },
                sleepers);
    }
}
