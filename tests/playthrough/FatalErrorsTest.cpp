// Faults the game cannot go on with, on copies of the game's data with one file broken: each is
// said once, the game ends at once with a status that says it failed, and where the desktop has
// no message box of its own the engine shows the message in its own window, which the user
// closes by its button.
#include "PlaythroughSupport.h"

#include "app/Application.h"
#include "platform/EventInjection.h"
#include "platform/MessageWindow.h"
#include "resources/PngWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace FatalErrorsTest {

class FatalErrorsTest : public PlaythroughFixture {
protected:
    // How often the text stands in what was said.
    static size_t countIn(const std::string& said, const std::string& text)
    {
        size_t found = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++found;
        return found;
    }

    // Plays from a first start on the broken copy; the status and what went to standard error.
    static int playBroken(ScriptedPlayer& player, const BrokenDataCopy& broken, std::string& said)
    {
        addFrontEndTactics(player);
        EXPECT_TRUE(Platform::setCurrentDirectory(broken.root()));
        testing::internal::CaptureStderr();
        const int status = runGame(player);
        said = testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(FatalErrorsTest, AnEngineScriptThatCannotRunIsSaidAndTheGameEndsAtOnce)
{
    BrokenDataCopy broken("engine/core.lua", [](std::string) { return std::string("this is not a script (\n"); });
    ScriptedPlayer player(runOptions("broken-engine-script", kPlaythroughFrameMs, 60 * 1000), onTheMap);
    std::string said;
    EXPECT_EQ(playBroken(player, broken, said), Application::kFatalExitCode);
    EXPECT_EQ(countIn(said, "Broken engine script: The engine script engine/core.lua could not be run: "), 1u) << said;
    EXPECT_EQ(player.nowMs(), 0) << "no frame was played";
    EXPECT_FALSE(player.reachedGoal());
}

TEST_F(FatalErrorsTest, ADialogsFileCutInHalfIsSaidOnceAndTheGameEnds)
{
    BrokenDataCopy broken("properties/dialogs.xml", [](std::string text) { return text.substr(0, text.size() / 2); });
    ScriptedPlayer player(runOptions("broken-dialogs", kPlaythroughFrameMs, 10 * 60 * 1000), onTheMap);
    std::string said;
    EXPECT_EQ(playBroken(player, broken, said), Application::kFatalExitCode);
    EXPECT_EQ(countIn(said, "Missing dialog: The dialog '"), 1u) << said;
    EXPECT_EQ(countIn(said, "' could not be made from the data files; the game ends."), 1u) << said;
    EXPECT_EQ(player.failure(), "");
    EXPECT_FALSE(player.reachedGoal()) << "no dead map: the game ends where the first dialog is missing";
}

// Where the desktop's box is missing (no dialog program), the engine's own window says it: each
// message in turn, closed by a click on its OK button.
TEST_F(FatalErrorsTest, WithoutTheDesktopsBoxTheFaultIsShownInTheEnginesOwnWindow)
{
    BrokenDataCopy broken("properties/scenes.xml", [](std::string text) { return text.substr(0, text.size() / 2); });
    environment.set("VQ2_NONINTERACTIVE", "0");
    Platform::setDesktopMessageBoxUsed(false);
    const std::string folder = pictureFolder("broken-scenes-own-window");
    std::vector<std::string> shown;
    Platform::setMessageWindowWatcher([&](Platform::MessageWindow& window) {
        std::string text;
        for (const std::string& line : window.lines())
            text += (text.empty() ? "" : " ") + line;
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
            return; // drawn once before it is pictured
        }
        writePngFile(folder + "/message-" + std::to_string(shown.size()) + ".png", window.width(), window.height(),
                     window.pixels().data(), window.width() * 4);
        const Platform::MessageWindow::Box ok = window.okButton();
        const int x = ok.x + ok.width / 2, y = ok.y + ok.height / 2;
        Platform::pushMouseMotion(window.windowId(), x, y);
        Platform::pushMouseButton(window.windowId(), x, y, Platform::MouseButton::Left, true);
        Platform::pushMouseButton(window.windowId(), x, y, Platform::MouseButton::Left, false);
    });
    ScriptedPlayer player(runOptions("broken-scenes-own-window", kPlaythroughFrameMs, 10 * 60 * 1000), onTheMap);
    std::string said;
    const int status = playBroken(player, broken, said);
    Platform::setMessageWindowWatcher(nullptr);
    Platform::setDesktopMessageBoxUsed(true);

    EXPECT_EQ(status, Application::kFatalExitCode);
    ASSERT_EQ(shown.size(), 2u) << said;
    EXPECT_NE(shown[0].find("properties/scenes.xml("), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "The scene 'SCENE_LOAD' could not be made from the data files; the game ends.");
    EXPECT_EQ(player.nowMs(), 0) << "no frame was played";
}

} // namespace FatalErrorsTest
