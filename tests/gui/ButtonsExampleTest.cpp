/*
 * Plays a fixed run of clicks and key strokes against the buttons example and checks what its
 * handlers say after each. The steps share one scene and depend on their order: P opens a panel
 * that keeps clicks and Return from the buttons outside it until Escape closes it. A step moved or
 * taken out can therefore change what the later ones should expect.
 */
#include "ExampleFixture.h"

#include "common/ScriptedExample.h"

#include "core/KeyCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The buttons example's scene, built by its own script from its data folder (the one the build
// made, with the drawn images), on the recording renderer; what the scene says is collected.
class ButtonsExampleTest : public ExampleFixture {
public:
    void SetUp() override
    {
        ExampleFixture::SetUp();
        openExample("buttons", {});
        // Published before buildScene(), so the function is already there when the script runs.
        Examples::publishSay(*lua, [this](std::string text) { said.push_back(text); });
        buildScene("scripts/buttons.lua", "buildButtons");
        ASSERT_TRUE(root()->findChild("panel", false));
    }
    // Plays one key stroke as press, character, release and then a frame. A character of 0 means
    // the key types nothing, and that call is left out.
    void key(int virtualKey, int character)
    {
        window()->handleKey(virtualKey, true, false, false);
        if (character)
            window()->handleCharacter(character);
        window()->handleKey(virtualKey, false, false, false);
        frame();
    }
};

} // namespace

TEST_F(ButtonsExampleTest, ClicksAndKeysReachTheirHandlers)
{
    struct Step {
        const char* what;
        // The test is passed in as an argument, so the lambdas in the table need no captures.
        std::function<void(ButtonsExampleTest&)> act;
        std::vector<std::string> said;
    };
    // The point (150, 124) comes up three times: it answers with the panel closed, is silent while
    // the panel is open, and answers again after Escape. An empty list means that nothing may be
    // said.
    const Step steps[] = {
        {"a click on back", [](ButtonsExampleTest& t) { t.click(150, 124); }, {"clicked back"}},
        {"a click on the disc", [](ButtonsExampleTest& t) { t.click(270, 124); }, {"clicked disc"}},
        {"the disc's transparent corner", [](ButtonsExampleTest& t) { t.click(232, 145); }, {"clicked back"}},
        {"the disabled button over below", [](ButtonsExampleTest& t) { t.click(250, 265); }, {"clicked below"}},
        {"the disabled button alone", [](ButtonsExampleTest& t) { t.click(340, 290); }, {}},
        {"Return", [](ButtonsExampleTest& t) { t.key(VK_RETURN, 13); }, {"clicked ok"}},
        {"P opens the panel", [](ButtonsExampleTest& t) { t.key('P', 'p'); }, {"clicked open: the panel comes"}},
        {"the panel shuts out back", [](ButtonsExampleTest& t) { t.click(150, 124); }, {}},
        {"and Return", [](ButtonsExampleTest& t) { t.key(VK_RETURN, 13); }, {}},
        {"a click inside the panel", [](ButtonsExampleTest& t) { t.click(540, 230); }, {"clicked inside"}},
        {"Escape closes it", [](ButtonsExampleTest& t) { t.key(VK_ESCAPE, 27); }, {"clicked close: the panel goes"}},
        {"back works again", [](ButtonsExampleTest& t) { t.click(150, 124); }, {"clicked back"}},
    };
    for (const Step& step : steps) {
        // Emptied before each step, so the comparison covers that step's words alone and also
        // catches a second handler answering.
        said.clear();
        step.act(*this);
        EXPECT_EQ(said, step.said) << step.what;
    }
}
