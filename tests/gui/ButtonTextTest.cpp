/*
 * Tests a button whose caption is a child label: its placement, its colour in each button state,
 * and the outline box around it. The buttons are created from one Lua description and moved
 * through their states with simulated mouse input. Caption colours are read from the label's
 * laid-out text, while the box is judged by the draws that a recording renderer collects for the
 * button alone.
 */
#include "FontFixture.h"

#include "gui/ButtonText.h"
#include "gui/Label.h"
#include "render/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The button spans 100 to 220 across and 100 to 140 down, so the tests point at its centre, (160,
// 120), and use (10, 10) as a place outside.
const char* const kButton = "{ class = 'ButtonText', x = 100, y = 100, width = 120, height = 40, "
                            "label = { class = 'Label', font = 'entry', section = 'fonts', text = 'Play' } }";

class ButtonTextTest : public FontFixture {
public:
    // Red, green and blue of the caption's first layer colour, as 0xRRGGBB.
    static uint32_t captionRGB(const ButtonText* button)
    {
        const TextBlock& block = button->getLabel()->getTextBlock();
        // The mask drops alpha. A caption without layer colours yields 0xDEAD, which matches none
        // of the expected colours, so the comparison fails instead of reading past the end.
        return block.layerColors.size() > 0 ? (block.layerColors[0].packed & 0xFFFFFFu) : 0xDEADu;
    }
    // The draws of one node drawn alone.
    std::vector<RecordingRenderer::Draw> drawsOf(GameNode& node)
    {
        std::shared_ptr<Graphics> graphics = renderer->getWindowGraphics();
        // Earlier records are dropped, so the result holds this node's draws alone. It is returned
        // as a copy and survives the next call.
        renderer->clearRecords();
        graphics->begin();
        node.draw(*graphics);
        graphics->end();
        return renderer->draws;
    }
};

} // namespace

TEST_F(ButtonTextTest, TheCaptionCoversTheButtonCentred)
{
    auto* button = add<ButtonText>(kButton);
    ASSERT_TRUE(button && button->getLabel());
    Label* label = button->getLabel();
    EXPECT_EQ(label->getParent(), button);
    // Half of the width, 120 / 2 = 60, and below half of the height, 40 / 2 = 20, which centres
    // the label together with its centre anchor.
    EXPECT_FLOAT_EQ(label->getX(), 60.0f);
    EXPECT_FLOAT_EQ(label->getY(), 20.0f);
    EXPECT_EQ(label->getAnchor().type, AnchorPoint::kCenter);
    EXPECT_EQ(label->getAlignH(), Label::kAlignCenter);
    EXPECT_STREQ(button->getCaption().c_str(), "Play");
    setGlobal("b", button->getLuaVar());
    run("b.caption = 'Quit'");
    EXPECT_STREQ(eval("b.caption").toString().c_str(), "Quit");
    // The cast to the interface type makes both pointers refer to the same base, as a Label
    // pointer may hold a different address.
    EXPECT_EQ(eval("b.label").getInterface(), static_cast<Interface*>(label));
}

TEST_F(ButtonTextTest, TheCaptionColourFollowsTheState)
{
    auto* button = add<ButtonText>(kButton);
    ASSERT_TRUE(button && button->getLabel());
    // From white, each colour its own.
    button->setTextColor(Color(1, 0.0f, 0.0f, 1.0f));
    button->setHighlightColor(Color(1, 0.0f, 1.0f, 0.0f));
    button->setPressedColor(Color(1, 1.0f, 0.0f, 0.0f));
    button->setDisabledColor(Color(1, 0.5f, 0.5f, 0.5f));
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t rgb;
    };
    // The steps share one button and build on each other, so their order matters. Dragging out
    // while held shows the highlight colour, not the pressed one, and disabled wins over hover. A
    // channel of 0.5 becomes 0x80.
    const Step steps[] = {
        {"normal", [] {}, 0x0000FF},
        {"hover", [&] { move(160, 120); }, 0x00FF00},
        {"pressed over it", [&] { press(160, 120); }, 0xFF0000},
        {"dragged out", [&] { move(10, 10, MOUSE_LEFT); }, 0x00FF00},
        {"back in", [&] { move(160, 120, MOUSE_LEFT); }, 0xFF0000},
        {"dragged out again", [&] { move(10, 10, MOUSE_LEFT); }, 0x00FF00},
        {"released outside", [&] { release(10, 10); }, 0x0000FF},
        {"disabled", [&] { button->setEnabled(false); }, 0x808080},
        {"disabled, hovered", [&] { move(160, 120); }, 0x808080},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(captionRGB(button), step.rgb) << step.what;
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTextTest, ColourSettersShowAtOnceButTheTableWaitsForTheNextStateChange)
{
    auto* button = add<ButtonText>(kButton);
    ASSERT_TRUE(button && button->getLabel());
    setGlobal("b", button->getLuaVar());
    // Red 1, green 0 and the absent blue taken as 1 give 0xFF00FF; the absent alpha is 1 as well.
    run("b:setTextColor { r = 1, g = 0 }");
    EXPECT_EQ(captionRGB(button), 0xFF00FFu) << "the missing blue is 1";
    EXPECT_FLOAT_EQ(button->getTextColor().a, 1.0f);
    // set() stores the colour without touching the caption.
    button->set(eval("{ textColor = { r = 0, g = 0, b = 0 } }"));
    EXPECT_EQ(captionRGB(button), 0xFF00FFu) << "not yet";
    move(160, 120);
    // Moving in and out changes the state twice and ends in the normal one, whose colour is
    // textColor.
    move(10, 10);
    EXPECT_EQ(captionRGB(button), 0x000000u);
}

TEST_F(ButtonTextTest, TheBoxIsTwoOutlinesAndOnlyWhenAskedForAndSized)
{
    auto* button = add<ButtonText>(kButton);
    ASSERT_TRUE(button);
    std::vector<RecordingRenderer::Draw> draws = drawsOf(*button);
    ASSERT_FALSE(draws.empty());
    // Guards the vertices[0] reads below.
    ASSERT_FALSE(draws.front().vertices.empty() || draws.back().vertices.empty());
    EXPECT_EQ(draws.front().vertices[0].color & 0xFFFFFFu, 0x000000u) << "black inside";
    EXPECT_EQ(draws.back().vertices[0].color & 0xFFFFFFu, 0xFFFFFFu) << "white one pixel outside";
    button->setDrawBox(false);
    // Nothing at all is recorded, so drawing the node does not include its child label and the
    // draws above belong to the box.
    EXPECT_TRUE(drawsOf(*button).empty());
    button->setDrawBox(true);
    // A zero width suppresses the box even though it is switched on.
    button->setSize(0.0f, 40.0f);
    EXPECT_TRUE(drawsOf(*button).empty());
    // Without its box the button still clicks.
    button->setDrawBox(false);
    button->setSize(120.0f, 40.0f);
    // A button made from a table is given its native callback here, so that the click can be seen
    // in clicks.
    button->m_Callback = [this](BaseObject*, BaseObject*) { clicks.push_back("text button"); };
    click(160, 120);
    EXPECT_EQ(clicks, (std::vector<std::string>{"text button"}));
}
