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

#include <filesystem>
#include <functional>
#include <sstream>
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

// A file the game cannot run without, broken or missing: its fault is said once, by the name of
// the file the player has, and nothing else is said of it before or after (no word of what the
// fault then breaks); the game ends before its first frame.
TEST_F(FatalErrorsTest, ABrokenFileIsSaidOnceByItsNameAndTheGameEndsAtOnce)
{
    const auto cutInHalf = [](std::string text) { return text.substr(0, text.size() / 2); };
    const struct {
        const char* run;
        const char* file;
        std::function<std::string(std::string)> edit; // none: the file is missing
        const char* said;
    } cases[] = {
        {"broken-engine-script", "engine/core.lua", [](std::string) { return std::string("this is not a script (\n"); },
         "Broken engine script: The engine script engine/core.lua could not be run: engine/core.lua(1) :"},
        {"missing-engine-script", "engine/core.lua", nullptr,
         "Broken engine script: The engine script engine/core.lua could not be run: cannot open engine/core.lua: "},
        {"broken-dialogs", "properties/dialogs.xml", cutInHalf,
         "Broken data file: The data file properties/dialogs.xml could not be read; the game cannot run without it. "
         "Error loading XML file. "},
        {"broken-resources", "properties/resources.xml", cutInHalf,
         "Broken data file: The data file properties/resources.xml could not be read; the game cannot run without "
         "it. Error loading XML file. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        BrokenDataCopy broken(c.file, c.edit ? c.edit : cutInHalf);
        if (!c.edit)
            std::filesystem::remove(std::filesystem::path(broken.root()) / c.file);
        ScriptedPlayer player(runOptions(c.run, kPlaythroughFrameMs, 10 * 60 * 1000), onTheMap);
        std::string said;
        EXPECT_EQ(playBroken(player, broken, said), Application::kFatalExitCode);
        EXPECT_EQ(countIn(said, c.said), 1u) << said;
        // The file's name stands in that one line alone.
        const std::string name = std::filesystem::path(c.file).filename().string();
        size_t linesNamingIt = 0;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            linesNamingIt += line.find(name) != std::string::npos;
        EXPECT_EQ(linesNamingIt, 1u) << said;
        EXPECT_EQ(countIn(said, "Missing "), 0u) << said;
        EXPECT_EQ(player.nowMs(), 0) << "no frame was played";
        EXPECT_FALSE(player.reachedGoal());
    }
}

// Where the desktop's box is missing (no dialog program), the engine's own window says it, and the
// message is closed by a click on its OK button.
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
    // One message, of the file: not a second one of the scene it then lacks.
    ASSERT_EQ(shown.size(), 1u) << said;
    EXPECT_NE(shown[0].find("The data file properties/scenes.xml could not be read"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("properties/scenes.xml("), std::string::npos) << shown[0];
    EXPECT_EQ(player.nowMs(), 0) << "no frame was played";
}

} // namespace FatalErrorsTest
