/*
 * Types into a sign-in form the way the window would and checks what its two fields hold, show and
 * report. Characters and keys go through the window's handlers, each helper ending with a frame,
 * and the script's messages are collected in order. The clipboard hooks and the message function
 * are installed before the scene is built. Hooks and key states are global and outlive a test, so
 * teardown resets them.
 */
#include "ExampleFixture.h"

#include "core/KeyCodes.h"
#include "core/SystemHelpers.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The text entry example's sign-in form; what it says is collected, and the clipboard is the
// test's own.
class TextEntryExampleTest : public ExampleFixture {
public:
    void SetUp() override
    {
        ExampleFixture::SetUp();
        // The first hook reads the clipboard and the second writes it. Both capture the fixture,
        // so they must be removed before it is destroyed.
        setClipboardHooks({[this] { return clipboard; },
                           [this](const std::string& text) {
                               clipboard = text;
                               return true;
                           }});
        openExample("textentry", {});
        Examples::publishSay(*lua, [this](std::string text) { said.push_back(text); });
        buildScene("scripts/textentry.lua", "buildScene");
        name = dynamic_cast<LabelInput*>(root()->findChild("name", false));
        password = dynamic_cast<LabelInput*>(root()->findChild("password", false));
        ASSERT_TRUE(name && password);
    }
    void TearDown() override
    {
        setClipboardHooks({});
        Platform::releaseAllKeys();
        ExampleFixture::TearDown();
    }
    void type(const std::string& utf8)
    {
        const UTF8String text(utf8);
        // Sends one call per code point, not per byte: a Greek letter takes two bytes in UTF-8 but
        // arrives as one character.
        for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it)
            window()->handleCharacter(static_cast<int>(it.codePoint));
        frame();
    }
    // A key as the window sends it: down, its control character, up.
    void key(int virtualKey, int character)
    {
        window()->handleKey(virtualKey, true, false, false);
        // Zero stands for a key that produces no character.
        if (character)
            window()->handleCharacter(character);
        window()->handleKey(virtualKey, false, false, false);
        frame();
    }
    void ctrl(char letter)
    {
        // Control is held through the platform's key state and let go only after the frame. The
        // letter must be upper case, since it serves as the virtual key code.
        Platform::setVirtualKeyDown(VK_LCONTROL, true);
        window()->handleKey(letter, true, false, false);
        window()->handleKey(letter, false, false, false);
        frame();
        Platform::setVirtualKeyDown(VK_LCONTROL, false);
    }

    LabelInput* name = nullptr;
    LabelInput* password = nullptr;
    std::string clipboard;
};

} // namespace

TEST_F(TextEntryExampleTest, TheNameTakesAnyLetterOfItsFontAndTheClipboard)
{
    EXPECT_TRUE(name->isFocused());
    ASSERT_TRUE(name->getCaret());
    type("Ζωή Ök");
    EXPECT_STREQ(name->getText().c_str(), "Ζωή Ök");
    EXPECT_EQ(said.back(), "name: Ζωή Ök");
    ctrl('A');
    ctrl('C');
    EXPECT_EQ(clipboard, "Ζωή Ök");
    clipboard = "Мария";
    // The text is still selected from the first shortcut, so pasting replaces it instead of adding
    // to it.
    ctrl('V');
    EXPECT_STREQ(name->getText().c_str(), "Мария");
    // Edits are reported too, so the list is emptied to leave only what Return says.
    said.clear();
    key(VK_RETURN, 13);
    EXPECT_EQ(said, (std::vector<std::string>{"Return in the name field: Мария"}));
    EXPECT_FALSE(name->isFocused());
    EXPECT_TRUE(password->isFocused());
}

TEST_F(TextEntryExampleTest, ThePasswordShowsBulletsAndReturnReachesTheButtonOnlyWithoutAFocus)
{
    key(VK_TAB, 9);
    ASSERT_TRUE(password->isFocused());
    said.clear();
    type("sesame");
    EXPECT_STREQ(password->getText().c_str(), "sesame");
    // Six times the three-byte UTF-8 bullet, one for each letter of "sesame". The field keeps the
    // real text; its label and the script's message carry the bullets.
    const std::string bullets = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
    EXPECT_EQ(password->getLabel()->getText().bytes(), bullets);
    EXPECT_EQ(said.back(), "password: " + bullets);
    // A marker value: it is still there afterwards only if copying from the password field writes
    // nothing.
    clipboard = "kept";
    ctrl('C');
    EXPECT_EQ(clipboard, "kept");
    said.clear();
    // The first Return is used up by the focused field, which then gives up the focus, so the
    // second one reaches the button. The name in its message is empty because nothing was typed
    // there.
    key(VK_RETURN, 13);
    EXPECT_EQ(said, (std::vector<std::string>{"Return in the password field"})) << "the button stays quiet";
    key(VK_RETURN, 13);
    EXPECT_EQ(said.back(), "signed in as ") << "no field focused: the button's fire key";
}
