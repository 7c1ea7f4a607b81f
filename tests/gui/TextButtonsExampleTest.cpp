/*
 * Runs the text buttons scene and checks caption colours, the moving title, the tooltip's timing
 * and place, and which links reach the browser. The fixture replaces the browser by a recorder,
 * opens the example, publishes the script functions and builds the scene, which fills in the
 * tooltip and wave services. Time passes only when a test calls frames. The opener and the direct
 * listener live outside the scene, so teardown undoes them before the base fixture goes.
 */
#include "ExampleFixture.h"

#include "textbuttons/TextButtonsScript.h"

#include "gui/ButtonText.h"
#include "gui/ButtonURL.h"
#include "gui/Label.h"
#include "gui/LabelLetters.h"
#include "gui/Tooltip.h"
#include "platform/WebBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The text buttons example's scene with the browser replaced; what it says and what would have
// been opened are collected. The test runs the services' frames itself.
class TextButtonsExampleTest : public ExampleFixture {
public:
    void SetUp() override
    {
        ExampleFixture::SetUp();
        // Returning true reports a successful opening. The function captures the fixture, so it
        // must not stay installed after the test.
        Platform::setWebAddressOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        app->createAnimTree();
        app->createBasicProperties();
        openExample("textbuttons", {"properties/strings.xml"});
        // The services go in empty and are filled while the script builds the scene, so this
        // fixture has to keep the object alive until teardown.
        TextButtonsExample::publishScriptFunctions(*app, *lua, services,
                                                   [this](std::string text) { said.push_back(text); });
        buildScene("scripts/textbuttons.lua", "buildScene");
        ASSERT_TRUE(services.tooltip && services.wave);
        app->getInputHandler()->addDirectListener(services.tooltip.get());
        services.tooltip->start();
    }
    void TearDown() override
    {
        Platform::setWebAddressOpener(nullptr);
        // The input handler was given a raw pointer, so the tooltip is taken off it before the
        // services are dropped.
        app->getInputHandler()->removeDirectListener(services.tooltip.get());
        services = TextButtonsExample::Services();
        ExampleFixture::TearDown();
    }
    // A missing node or one of another type is recorded as a failure but does not stop the test,
    // so the result can be null.
    template <typename T> T* node(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(root()->findChild(name, true));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Works in screen coordinates, so the pointer hits the node wherever the script has placed it.
    static PointF centre(GameNode* node)
    {
        const BoxF box = GameNode::getScreenBounds(node, false);
        return PointF((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    }
    // Frames of the tick walk and the services, 100 ms each.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            for (GameNode* n = root()->getFirstChild(); n; n = n->getSibling())
                n->tick(100);
            services.tooltip->run(100);
            services.wave->run(100);
        }
    }

    TextButtonsExample::Services services;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(TextButtonsExampleTest, CaptionsChangeColourAndTheTitleMovesLetterByLetter)
{
    auto* play = node<ButtonText>("play");
    ASSERT_TRUE(play && play->getLabel());
    const PointF at = centre(play);
    // Masks out the top byte to compare colour only. It reads the caption at the moment of the
    // call, so it has to be called right after each pointer step.
    auto rgb = [&] { return play->getLabel()->getTextBlock().layerColors[0].packed & 0xFFFFFFu; };
    move(at.x, at.y);
    const uint32_t hover = rgb();
    press(at.x, at.y);
    const uint32_t pressed = rgb();
    release(at.x, at.y);
    // Moves off the button, so that the next reading is the colour at rest.
    move(5, 5);
    const uint32_t normal = rgb();
    EXPECT_NE(hover, pressed);
    EXPECT_NE(hover, normal);
    EXPECT_EQ(said, (std::vector<std::string>{"clicked Play"}));

    auto* title = node<LabelLetters>("title");
    ASSERT_TRUE(title);
    frames(1);
    ASSERT_EQ(title->getLetters().size(), 9) << "one sprite per letter of Farwander";
    const float firstY = title->getLetters()[0]->getY(), lastY = title->getLetters()[8]->getY();
    frames(3);
    EXPECT_NE(title->getLetters()[0]->getY(), firstY);
    // Compares how far the first and last letter have moved, not where they are; equal distances
    // would mean the title moves as one block.
    EXPECT_NE(title->getLetters()[0]->getY() - firstY, title->getLetters()[8]->getY() - lastY)
        << "each letter on its own";
}

TEST_F(TextButtonsExampleTest, ATooltipShowsAfterItsDelayBesideThePointer)
{
    auto* play = node<ButtonText>("play");
    ASSERT_TRUE(play);
    const PointF at = centre(play);
    move(at.x, at.y);
    // Ten frames are 1000 ms, but the first only notices the button, so 900 ms have counted. The
    // eleventh frame completes the second.
    frames(10);
    Sprite* renderer = services.tooltip->getRenderer();
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->isVisible()) << "the first frame starts the second of waiting";
    frames(1);
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_FLOAT_EQ(renderer->getX(), at.x);
    EXPECT_FLOAT_EQ(renderer->getY(), at.y + 24);
    EXPECT_STREQ(static_cast<Label*>(renderer)->getText().c_str(), "Starts a new journey");
}

TEST_F(TextButtonsExampleTest, TheLocalLinkOpensAndTheFileAndTheCommandAreRefused)
{
    for (const char* name : {"local link", "file link", "command link"}) {
        const PointF at = centre(node<ButtonURL>(name));
        click(at.x, at.y);
    }
    // The recorder sees only the web link: the other two are turned down before the opener is
    // asked.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:8080/"}));
    EXPECT_EQ(said, (std::vector<std::string>{"opened http://127.0.0.1:8080/", "refused file:///etc/passwd",
                                              "refused xterm -e sh"}));
}
