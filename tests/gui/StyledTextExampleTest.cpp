/*
 * Runs the example's Lua script on the recording renderer and checks the layout it leaves behind:
 * fonts, colours, image places, tab columns, wrapping and a footer with a player's name in it. The
 * fixture enters the data folder, loads the resources, publishes the script's message function and
 * calls its builder on the root node. The script must leave two children named help and footer,
 * which the tests then only read. Words are found by their exact text, since a LabelStyle holds
 * its lines as lists of one Label per word.
 */
#include "GuiTestSupport.h"

#include "app/EngineFactories.h"
#include "gui/LabelStyle.h"
#include "render/BitmapFont.h"
#include "render/Image.h"
#include "resources/ResourceManager.h"
#include "script/LuaCall.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The styled-text example's help page, built by its own script on the data folder the build
// made (fonts and drawn images), on the recording renderer.
class StyledTextExampleTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        registerRendererFactories(*app->getObjectFactory(), renderer);
        // The resource and script paths below are relative, so the change of folder has to come
        // before them.
        ASSERT_EQ(chdir(VQ2_BUILD_DIR "/examples/styledtext/data"), 0);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("properties/resources.xml");
        app->getResourceManager()->loadResourceFiles();
        // The wrapper is left on the Lua stack and the next statement binds it to the global, so
        // nothing may push or pop between the two. The global must exist before the script builds
        // the page, because the script calls it while building.
        LuaState::pushWrapper(lua,
                              std::function<void(std::string)>([this](std::string text) { said.push_back(text); }));
        lua->getGlobals()["say"].assignFromStack();
        lua->doFile("scripts/styledtext.lua");
        LuaVar build = lua->getGlobals().getField("buildHelpPage");
        ASSERT_TRUE(build.isCallable());
        build.callWith(static_cast<LuaObject*>(root()));
        page = dynamic_cast<LabelStyle*>(root()->findChild("help", false));
        footer = dynamic_cast<LabelStyle*>(root()->findChild("footer", false));
        // The casts give null for a missing child or one of another type. A fatal failure in SetUp
        // keeps the test body from running, so the tests use both pointers unchecked.
        ASSERT_TRUE(page && footer);
    }

    // Flattens the lines in reading order. The pointers are borrowed from the label's own smart
    // pointers and hold only as long as the label keeps its lines.
    std::vector<Label*> words(const LabelStyle& label) const
    {
        std::vector<Label*> all;
        for (const auto& line : label.getLines())
            for (const SmartPtr<Label>& word : *line)
                all.push_back(word.get());
        return all;
    }
    // Returns the first word whose bytes match exactly, punctuation included, so "time." needs its
    // full stop. It gives null when there is none; callers that use the result directly rely on
    // the word being on the page.
    Label* word(const LabelStyle& label, const std::string& text) const
    {
        for (Label* w : words(label))
            if (w->getText().bytes() == text)
                return w;
        return nullptr;
    }
    std::shared_ptr<Font> font(const std::string& name) const
    {
        return app->getResourceManager()->getFont(name, "help");
    }

    LabelStyle* page = nullptr;
    LabelStyle* footer = nullptr;
    std::vector<std::string> said;
};

} // namespace

TEST_F(StyledTextExampleTest, TheHelpPageShowsTwoFontsColoursImagesTabsAndWrappedParagraphs)
{
    ASSERT_TRUE(font("heading") && font("body"));
    std::set<Font*> fonts;
    // Comparing the whole set proves both directions: both fonts are in use, and no word has a
    // third one.
    for (Label* w : words(*page))
        fonts.insert(w->getFontRef().get());
    EXPECT_EQ(fonts, (std::set<Font*>{font("heading").get(), font("body").get()}));
    EXPECT_EQ(word(*page, "Guide")->getFontRef(), font("heading"));
    EXPECT_EQ(word(*page, "Guide")->getTextBlock().layerColors[0].packed, 0xFFE8B040u);
    EXPECT_EQ(word(*page, "Farwander")->getTextBlock().layerColors[0].packed, 0xFF7FD0FFu);
    EXPECT_TRUE(word(*page, "Welcome")->getTextBlock().layerColors.empty()) << "the font's own colours";

    // The compass floats at the right edge; the icons stand inside their lines.
    ASSERT_EQ(page->getImages().size(), 5);
    // The compass must be image 0, ahead of the four icons. At 150 wide its left edge is 720 - 150
    // = 570, flush with the right edge at 720.
    Sprite& compass = *page->getImages()[0];
    EXPECT_FLOAT_EQ(compass.getX(), 720.0f - 150.0f);
    EXPECT_FLOAT_EQ(compass.getWidth(), 150.0f);
    for (int i = 1; i < 5; ++i)
        EXPECT_FLOAT_EQ(page->getImages()[i]->getWidth(), 24.0f) << "icon " << i;
    // No word stands over an image, and every word ends inside the page.
    for (Label* w : words(*page)) {
        EXPECT_LE(w->getX() + w->getWidth(), 720.0f) << w->getText().bytes();
        for (const SmartPtr<Sprite>& image : page->getImages()) {
            // Two boxes are apart when one lies wholly left of, right of, above or below the
            // other. Touching edges count as apart, hence <= and not <.
            const bool apart = w->getX() + w->getWidth() <= image->getX() ||
                               image->getX() + image->getWidth() <= w->getX() ||
                               w->getY() + w->getEffectiveLineHeight() <= image->getY() ||
                               image->getY() + image->getHeight() <= w->getY();
            EXPECT_TRUE(apart) << w->getText().bytes() << " over an image at " << image->getX();
        }
    }
    // The first paragraph wraps over several lines, beside the compass and below it.
    const Label* first = word(*page, "Welcome");
    const Label* last = word(*page, "time.");
    ASSERT_TRUE(first && last);
    // Four line heights between the tops of the first and last word mean a paragraph of at least
    // five lines.
    EXPECT_GE(last->getY() - first->getY(), 4.0f * first->getEffectiveLineHeight());
    EXPECT_GT(last->getY(), compass.getY() + compass.getHeight()) << "the paragraph goes on below the compass";

    // Tab columns: the names at the second stop, the explanations at the third.
    for (const char* key : {"Click", "Hint", "Bonus", "Esc"})
        EXPECT_FLOAT_EQ(word(*page, key)->getX(), 34.0f) << key;
    for (const char* text : {"pick", "pause"})
        EXPECT_FLOAT_EQ(word(*page, text)->getX(), 230.0f) << text;
    EXPECT_FLOAT_EQ(word(*page, "turns")->getY(), word(*page, "Hint")->getY()) << "one row, one line";
    // The page grew to hold its text and fits the window.
    EXPECT_GT(page->getHeight(), 300.0f);
    EXPECT_LT(page->getY() + page->getHeight(), footer->getY());
}

TEST_F(StyledTextExampleTest, ThePlayersNameIsShownAsTypedAndTheMarkupAfterItWorks)
{
    // The words are joined with spaces again so that a name spread over several words can be
    // searched as one string.
    std::string shown;
    for (Label* w : words(*footer))
        shown += w->getText().bytes() + " ";
    EXPECT_NE(shown.find("[color=#FFFF0000]Mallory[br]\\"), std::string::npos) << shown;
    EXPECT_EQ(footer->getLines().size(), 1) << "the name's [br] breaks no line";
    ASSERT_TRUE(word(*footer, "(not"));
    // This word follows the name, which ends in a backslash; its own colour shows that the
    // backslash did not swallow the next tag.
    EXPECT_EQ(word(*footer, "(not")->getTextBlock().layerColors[0].packed, 0xFF9FB0C0u);
    EXPECT_TRUE(word(*footer, "Signed")->getTextBlock().layerColors.empty());
    // Building the page makes the script say exactly one thing.
    ASSERT_EQ(said.size(), 1u);
}
