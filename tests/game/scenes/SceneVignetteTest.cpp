// The vignette scene on a running game: the vignettes in turn, one per continue, then the map a
// second later; the end-game vignette ending in the credits; a press cutting a vignette short.
#include "../FrontEndFixture.h"

#include "gui/Button.h"
#include "resources/PngWriter.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "scenes/SceneVignette.h"

#include <functional>

using namespace VQ2;
using namespace VQ2Test;

namespace {

struct VignetteRun {
    std::string calls;
    // Presses made by the driver, not vignettes played; the tests compare it with the calls noted.
    int continues = 0;
    int endedAfterMs = -1; // from the last continue to the map (or the credits)
    std::string sceneAfter;
    std::vector<std::string> dialogsAfter;
};

// Opens the vignette scene at a number and presses continue whenever it is offered, until the
// map is active or the credits are open.
VignetteRun playVignettes(int first, const std::vector<std::shared_ptr<FarwanderPlayer>>& players = {},
                          const std::function<void(GameView&)>& before = nullptr,
                          const std::function<void(GameView&)>& after = nullptr)
{
    UserFoldersGuard freshStore;
    VignetteRun run;
    bool opened = false;
    // Also serves as the earliest frame for a press: until the first continue it is zero, so only
    // the first frames of the run are held back.
    int lastContinue = 0;
    FunctionDriver driver([&](GameView& view, int frame) {
        if (!opened) {
            if (!sceneActive(view, "SCENE_A"))
                return true;
            for (const auto& player : players)
                view.application().getPlayerManager()->addPlayer(player);
            // Runs while the first scene is still active and the players are in place, so a test
            // can prepare resources before the vignette scene exists.
            if (before)
                before(view);
            auto* scene = dynamic_cast<SceneVignette*>(openScene(view, "SCENE_VIGNETTE"));
            EXPECT_NE(scene, nullptr);
            // The expectation above reports a failed cast but does not stop the callback, so the
            // pointer is checked again. The number is set in the same call that opens the scene,
            // before the driver waits for it to become active.
            if (scene)
                scene->setVignetteNumber(first);
            opened = true;
            return true;
        }
        const bool credits = !view.openDialogs().empty() && view.openDialogs().back() == "DIALOG_CREDITS";
        // Must come before the check for the vignette scene below: the credits open on top of that
        // scene, which stays active, so the end would otherwise go unnoticed.
        if (sceneActive(view, "SCENE_MAP") || credits) {
            run.endedAfterMs = (frame - lastContinue) * 40;
            run.sceneAfter = view.currentSceneName();
            run.dialogsAfter = view.openDialogs();
            run.calls = notedCalls(view);
            // Called while the game is still running, since the resource manager it asks belongs
            // to the application.
            if (after)
                after(view);
            return false;
        }
        if (!sceneActive(view, "SCENE_VIGNETTE"))
            return true;
        auto* button = dynamic_cast<Button*>(view.find("VIG_CONTINUE_BUTTON"));
        // The margin keeps one offer from being pressed twice while the first press is still on
        // its way: after a press in frame 50 the next is possible in frame 53.
        if (button && button->isEnabled() && view.describe(button).visible && frame > lastContinue + 2) {
            EXPECT_TRUE(view.clickNode("VIG_CONTINUE_BUTTON"));
            ++run.continues;
            lastContinue = frame;
        }
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    return run;
}

} // namespace

TEST_F(FrontEndTest, EachContinuePlaysTheNextVignetteAndAfterTheLastTheMapFollows)
{
    // Starting at 1, three vignettes take three continues: two lead on to the next one and the
    // third leads to the map.
    const VignetteRun run = playVignettes(1);
    EXPECT_EQ(run.calls, "vignette 1,vignette 2,vignette 3");
    EXPECT_EQ(run.continues, 3);
    EXPECT_EQ(run.sceneAfter, "SCENE_MAP");
    // About a second after the last continue, and the transition's 40 ms.
    EXPECT_GE(run.endedAfterMs, 1000);
    // In frames of 40 ms the bounds are 25 and 30 after the last continue.
    EXPECT_LE(run.endedAfterMs, 1200);
}

TEST_F(FrontEndTest, TheVisitUnloadsTheSectionOfTheVignetteItPlayedLast)
{
    // Sixteen pixels of four bytes make a 4 by 4 picture with rows of 16 bytes. The empty file
    // written first supplies the path that the PNG then fills.
    const std::vector<uint32_t> pixels(16, 0xff808080u);
    ASSERT_TRUE(writePngFile(data.write("images/still.png", ""), 4, 4, pixels.data(), 16));
    data.useResources("<Section name=\"vignette_3\"><Image id=\"STILL_3\" file=\"images/still.png\"/></Section>"
                      "<Section name=\"vignette_4\"><Image id=\"STILL_4\" file=\"images/still.png\"/></Section>");
    // A section that is not found counts as not loaded, so a misspelt name shows up in the check
    // made before the visit.
    auto loaded = [](GameView& view, const char* section) {
        const auto found = view.application().getResourceManager()->findSection(section);
        return found && found->isLoaded();
    };
    // Each flag starts as the opposite of what the test wants, so a callback that never ran cannot
    // let it pass.
    bool loadedBefore = false, thirdAfter = true, fourthAfter = false;
    const VignetteRun run = playVignettes(
        3, {},
        [&](GameView& view) {
            ResourceManager* resources = view.application().getResourceManager();
            resources->startLoading("vignette_3", true);
            resources->startLoading("vignette_4", true);
            // Loading is only started above; without the wait, the check below could see sections
            // that are still on their way.
            resources->waitForLoading();
            loadedBefore = loaded(view, "vignette_3") && loaded(view, "vignette_4");
        },
        [&](GameView& view) {
            thirdAfter = loaded(view, "vignette_3");
            fourthAfter = loaded(view, "vignette_4");
        });
    EXPECT_EQ(run.calls, "vignette 3");
    EXPECT_EQ(run.sceneAfter, "SCENE_MAP");
    // Without this, the third section would also count as let go if it had never been loaded.
    ASSERT_TRUE(loadedBefore);
    // Vignette 3 was played and is let go; the next number's section is no business of this visit.
    EXPECT_FALSE(thirdAfter);
    EXPECT_TRUE(fourthAfter);
}

TEST_F(FrontEndTest, TheEndGameVignetteEndsInTheCreditsOnTheVignetteScene)
{
    // Vignette 12 takes a single continue, and the credits open as a dialog without a change of
    // scene. That is why playVignettes has a second way to end.
    const VignetteRun run = playVignettes(12);
    EXPECT_EQ(run.calls, "vignette 12");
    EXPECT_EQ(run.continues, 1);
    EXPECT_EQ(run.sceneAfter, "SCENE_VIGNETTE");
    EXPECT_EQ(run.dialogsAfter, std::vector<std::string>{"DIALOG_CREDITS"});
}

TEST_F(FrontEndTest, APressCutsTheVignetteShortExceptAtTheEndOfTheGame)
{
    struct Case {
        const char* what;
        std::vector<int> states;
        std::string calls;
    };
    // The same press is made in both rows; only the sleepers differ. With states 5, 5, 4 the call
    // "finish" must follow the vignette, with sixteen at 4 the press must leave no further call.
    const Case cases[] = {
        {"during the story", {5, 5, 4}, "vignette 1,finish"},
        {"at the end of the game", std::vector<int>(16, 4), "vignette 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserFoldersGuard freshStore;
        bool opened = false;
        int pressedAt = 0;
        std::string calls;
        FunctionDriver driver([&](GameView& view, int frame) {
            if (!opened) {
                if (!sceneActive(view, "SCENE_A"))
                    return true;
                view.application().getPlayerManager()->addPlayer(makePlayer("Ann", c.states));
                openScene(view, "SCENE_VIGNETTE");
                opened = true;
                return true;
            }
            if (!pressedAt) {
                if (!sceneActive(view, "SCENE_VIGNETTE"))
                    return true;
                // A plain point of the screen, not the continue button, since a press anywhere
                // should count.
                EXPECT_TRUE(view.click(100, 100));
                pressedAt = frame;
                return true;
            }
            // Pressed in frame 30, the calls are read in frame 33, long before a vignette left
            // alone would matter to the result.
            if (frame < pressedAt + 3)
                return true;
            calls = notedCalls(view);
            return false;
        });
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(FrontEndTest, EachVignetteLetsGoOfItsPicturesOnceTheNextBegins)
{
    const std::vector<uint32_t> pixels(16, 0xff808080u);
    ASSERT_TRUE(writePngFile(data.write("images/still.png", ""), 4, 4, pixels.data(), 16));
    std::string sections;
    for (const char* number : {"1", "2", "3"})
        sections += std::string("<Section name=\"vignette_") + number + "\"><Image id=\"STILL_" + number +
                    "\" file=\"images/still.png\"/></Section>";
    data.useResources(sections);
    // Gives the names of the loaded sections joined by commas, in the order 1 to 3, and an empty
    // string when none is loaded. A failure thus shows which one was kept.
    auto anyLoaded = [](GameView& view) {
        std::string loaded;
        for (const char* section : {"vignette_1", "vignette_2", "vignette_3"}) {
            const auto found = view.application().getResourceManager()->findSection(section);
            if (found && found->isLoaded())
                loaded += std::string(loaded.empty() ? "" : ",") + section;
        }
        return loaded;
    };
    // The expected result is an empty string, so the start value has to be something else or a
    // callback that never ran would pass.
    std::string before, after = "not reached";
    const VignetteRun run = playVignettes(
        1, {},
        [&](GameView& view) {
            ResourceManager* resources = view.application().getResourceManager();
            // All three are loaded up front, so each has something to let go of, whatever the
            // scene itself would load.
            for (const char* section : {"vignette_1", "vignette_2", "vignette_3"})
                resources->startLoading(section, true);
            resources->waitForLoading();
            before = anyLoaded(view);
        },
        [&](GameView& view) { after = anyLoaded(view); });
    EXPECT_EQ(run.calls, "vignette 1,vignette 2,vignette 3");
    EXPECT_EQ(before, "vignette_1,vignette_2,vignette_3");
    // Covers the last vignette too: no other follows it, so its section has to go by the time the
    // map is active.
    EXPECT_EQ(after, "");
}
