/*
 * Follows a URL button from the click to the browser, and from its setup table to its address and
 * image. The fixture swaps the platform's opener for a lambda that stores each address in opened,
 * while bound callbacks leave a mark in clicks and Lua handlers in notes. A test adds a button,
 * clicks at window coordinates inside it and compares these lists, so both what ran and what
 * stayed silent can be seen.
 */
#include "FontFixture.h"
#include "ImageFixtures.h"

#include "gui/ButtonURL.h"
#include "platform/WebBrowser.h"
#include "script/LuaVarProxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// URL buttons with the browser replaced: the addresses handed to it are collected.
class ButtonURLTest : public FontFixture {
public:
    void SetUp() override
    {
        FontFixture::SetUp();
        // The stored lambda captures this fixture, so TearDown has to take it out again before the
        // fixture goes. Returning true reports the address as opened.
        Platform::setWebAddressOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        Platform::setWebAddressOpener(nullptr);
        FontFixture::TearDown();
    }
    // A 100 x 40 URL button at (0, 0) with that address; its bound callback notes its clicks.
    ButtonURL* addButton(const std::string& url, bool bound = true)
    {
        // The address is pasted between single quotes into Lua source, so Lua reads its escapes: a
        // backslash and n in the C++ text reach the button as a real line break. An address
        // containing a single quote would end the Lua string early.
        auto* button = add<ButtonURL>("{ class = 'ButtonURL', width = 100, height = 40, url = '" + url + "' }");
        if (button && bound)
            button->m_Callback = [this](BaseObject*, BaseObject*) { clicks.push_back("bound"); };
        return button;
    }

    std::vector<std::string> opened;
};

} // namespace

TEST_F(ButtonURLTest, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/help.html", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"xterm -e rm -rf ~", false},
        {"http://host/a b", false},       // a space would split a command line
        {"http://host/\\n--help", false}, // a line break, written in Lua
        {"-http://host/", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        clicks.clear();
        ButtonURL* button = addButton(c.url);
        ASSERT_TRUE(button);
        click(50, 20);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(clicks, (std::vector<std::string>{"bound"})) << "the bound callback runs after it: " << c.url;
        // Each pass puts its button on the same spot, so the old one is marked and purged here;
        // otherwise the next click at (50, 20) would find more than one button there.
        button->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}

TEST_F(ButtonURLTest, OpensOnlyThroughTheNativeStepAndMinimisesAFullScreenWindowFirst)
{
    ButtonURL* unbound = addButton("http://127.0.0.1/", false);
    ASSERT_TRUE(unbound);
    click(50, 20);
    EXPECT_TRUE(opened.empty()) << "no Lua onClick, no bound callback: nothing";
    setGlobal("b", unbound->getLuaVar());
    // From here on a callback is bound, so a click that opens nothing can only be due to the Lua
    // handler. Once onClick is nil again, the same click opens the address.
    unbound->m_Callback = [this](BaseObject*, BaseObject*) { clicks.push_back("bound"); };
    run("function b:onClick() note('lua') end");
    click(50, 20);
    EXPECT_TRUE(opened.empty()) << "a Lua onClick runs instead";
    EXPECT_EQ(notes, (std::vector<std::string>{"lua"}));
    run("b.onClick = nil");

    // The flag alone must not minimise the window, hence the check before the click; the change
    // seen afterwards then belongs to the opening.
    window()->setFullscreenFlag(true);
    EXPECT_FALSE(window()->isMinimized());
    click(50, 20);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1/"}));
    EXPECT_TRUE(window()->isMinimized());
}

TEST_F(ButtonURLTest, TheAddressGoesOutAsURLAndComesBackAndTheImageComesFromAFile)
{
    ButtonURL* button = addButton("https://example.org/");
    ASSERT_TRUE(button);
    LuaVar table = eval("{}");
    button->writeProperties(table);
    EXPECT_STREQ(table.getField("URL").toString().c_str(), "https://example.org/");
    // The button above was made with the key url, this one with URL: both spellings are read,
    // while writeProperties() uses URL.
    auto* copy = add<ButtonURL>("{ class = 'ButtonURL', URL = 'https://example.org/' }");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getUrl(), "https://example.org/");

    // Four frames of 20 x 10 stacked from top to bottom.
    dir.write("strip.png", ImageFixtures::writeRgbaPng(20, 40, std::vector<uint32_t>(20 * 40, 0xFF336699u)));
    auto* fromFile = add<ButtonURL>("{ class = 'ButtonURL', url = 'http://a/', file = 'strip.png' }");
    ASSERT_TRUE(fromFile && fromFile->getImageRef());
    EXPECT_EQ(fromFile->getImageRef()->getFrameCount(), 4);
    // The table gives no height, so the 10 is that of one frame, 40 / 4, and not that of the whole
    // strip.
    EXPECT_FLOAT_EQ(fromFile->getHeight(), 10.0f);
    auto* missing = add<ButtonURL>("{ class = 'ButtonURL', file = 'nothing.png' }");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->getImageRef()) << "a file that does not load leaves the image as it was";
}
