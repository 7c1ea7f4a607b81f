// The engine's own message window, for where the desktop has no message box: the text is drawn in
// the built-in font, and the window closes by its OK button, Return, Escape or its close box,
// all through real window events.
#include "platform/MessageWindow.h"

#include "app/AppTestSupport.h"
#include "platform/EventInjection.h"
#include "platform/GLContext.h"
#include "platform/Platform.h"
#include "resources/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace VQ2;
using Platform::MessageWindow;

namespace {

// Interactive for the scope, with the desktop's own box out of the way.
class OwnMessageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!VQ2Test::haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        // Video stays up for the process, as in the other window tests: the X libraries stay
        // loaded, so what they keep to the end is named by the leak check's suppressions.
        Platform::holdVideoSystem();
        const char* flag = std::getenv("VQ2_NONINTERACTIVE");
        m_HadFlag = flag != nullptr;
        m_Flag = flag ? flag : "";
        setenv("VQ2_NONINTERACTIVE", "0", 1);
        Platform::setDesktopMessageBoxUsed(false);
    }
    void TearDown() override
    {
        Platform::setMessageWindowWatcher(nullptr);
        Platform::setDesktopMessageBoxUsed(true);
        if (m_HadFlag)
            setenv("VQ2_NONINTERACTIVE", m_Flag.c_str(), 1);
        else
            unsetenv("VQ2_NONINTERACTIVE");
    }

    // Ink pixels inside the box.
    static int inkIn(const MessageWindow& window, const MessageWindow::Box& box)
    {
        int ink = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                ink += (window.pixels()[static_cast<size_t>(y) * window.width() + x] & 0xFFFFFF) < 0x404040 ? 1 : 0;
        return ink;
    }

private:
    bool m_HadFlag = false;
    std::string m_Flag;
};

const char* const kMessageCaption = "Missing scene";
const char* const kMessageText = "The scene 'SCENE_LOAD' could not be made from the data files; the game ends.";

TEST_F(OwnMessageWindow, AMessageBoxWithoutTheDesktopsIsDrawnByTheEngineAndClosedByTheUser)
{
    struct Case {
        const char* how;
        std::function<void(MessageWindow&)> close;
    };
    const Case cases[] = {
        {"the OK button",
         [](MessageWindow& window) {
             const MessageWindow::Box ok = window.okButton();
             const int x = ok.x + ok.width / 2, y = ok.y + ok.height / 2;
             Platform::pushMouseMotion(window.windowId(), x, y);
             Platform::pushMouseButton(window.windowId(), x, y, Platform::MouseButton::Left, true);
             Platform::pushMouseButton(window.windowId(), x, y, Platform::MouseButton::Left, false);
         }},
        {"Return", [](MessageWindow& window) { Platform::pushKey(window.windowId(), "Return", true); }},
        {"Escape", [](MessageWindow& window) { Platform::pushKey(window.windowId(), "Escape", true); }},
        {"the close box", [](MessageWindow& window) { Platform::pushWindowClose(window.windowId()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int rounds = 0;
        Platform::setMessageWindowWatcher([&](MessageWindow& window) {
            if (++rounds == 2) {
                std::string said;
                for (const std::string& line : window.lines())
                    said += (said.empty() ? "" : " ") + line;
                EXPECT_EQ(said, kMessageText);
                // The text and the button's caption are drawn.
                EXPECT_GT(inkIn(window, {16, 16, window.width() - 32, 16}), 50) << "the caption";
                EXPECT_GT(inkIn(window, {16, window.textTop(), window.width() - 32, 16}), 100) << "the text";
                EXPECT_GT(inkIn(window, window.okButton()), 20);
                const std::string folder = std::string(VQ2_BUILD_DIR) + "/message-window";
                std::filesystem::create_directories(folder);
                EXPECT_TRUE(writePngFile(folder + "/missing-scene.png", window.width(), window.height(),
                                         window.pixels().data(), window.width() * 4));
                c.close(window);
            }
            // A window that does not close would hold the test for ever.
            if (rounds > 50)
                Platform::pushWindowClose(window.windowId());
        });
        Platform::showMessageBox(kMessageCaption, kMessageText, Platform::MessageBoxKind::Error);
        EXPECT_GE(rounds, 2);
        EXPECT_LT(rounds, 10) << "closed at once";
    }
}

// A press that starts outside the button and ends on it is no press of the button; a long text is
// wrapped at the spaces, and characters the font lacks are shown as "?".
TEST_F(OwnMessageWindow, TheWindowLaysOutItsTextAndTakesOnlyAWholePressOfItsButton)
{
    std::string text = "Caf\xC3\xA9 \xE2\x82\xAC ";
    for (int i = 0; i < 30; ++i)
        text += "word" + std::to_string(i) + " ";
    text += "\nsecond paragraph";
    MessageWindow window("Layout", text);
    ASSERT_GE(window.lines().size(), 3u);
    EXPECT_EQ(window.lines().front().substr(0, 7), "Caf\xE9 ? ");
    for (const std::string& line : window.lines())
        EXPECT_LE(line.size(), 72u) << line;
    EXPECT_EQ(window.lines().back(), "second paragraph");
    ASSERT_TRUE(window.open());
    const MessageWindow::Box ok = window.okButton();
    Platform::pushMouseButton(window.windowId(), 2, 2, Platform::MouseButton::Left, true);
    Platform::pushMouseButton(window.windowId(), ok.x + 4, ok.y + 4, Platform::MouseButton::Left, false);
    EXPECT_TRUE(window.pump(50)) << "still open";
    Platform::pushMouseButton(window.windowId(), ok.x + 4, ok.y + 4, Platform::MouseButton::Left, true);
    Platform::pushMouseButton(window.windowId(), ok.x + 4, ok.y + 4, Platform::MouseButton::Left, false);
    bool open = true;
    for (int i = 0; i < 10 && open; ++i)
        open = window.pump(50);
    EXPECT_FALSE(open);
    EXPECT_FALSE(window.isOpen());
}

// Without a user (VQ2_NONINTERACTIVE) the message goes to standard error and no window opens.
TEST(MessageBoxNonInteractive, TheMessageGoesToStandardErrorAndNoWindowOpens)
{
    const char* flag = std::getenv("VQ2_NONINTERACTIVE");
    const std::string old = flag ? flag : "";
    setenv("VQ2_NONINTERACTIVE", "1", 1);
    bool watched = false;
    Platform::setMessageWindowWatcher([&](MessageWindow&) { watched = true; });
    testing::internal::CaptureStderr();
    Platform::showMessageBox(kMessageCaption, kMessageText, Platform::MessageBoxKind::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kMessageCaption) + ": " + kMessageText + "\n");
    EXPECT_FALSE(watched);
    Platform::setMessageWindowWatcher(nullptr);
    if (flag)
        setenv("VQ2_NONINTERACTIVE", old.c_str(), 1);
    else
        unsetenv("VQ2_NONINTERACTIVE");
}

} // namespace
