/*
 * Checks when a tooltip appears, where it is placed, what resets its delay and how a dialog limits
 * it, then how the tooltip label wraps and draws its box. The service listens to the pointer
 * directly and counts time only when run is called, so a test moves the pointer and then feeds it
 * milliseconds. A tooltip needs one second on the same sprite, and ten further seconds remove it.
 */
#include "FontFixture.h"

#include "gui/Dialog.h"
#include "gui/ToolTipLabel.h"
#include "gui/Tooltip.h"
#include "render/Graphics.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A tooltip service on the game tree (800 x 600) with a 50 x 20 sprite as its renderer, and
// sprites with tooltips; frames run the input handler, then the service.
class TooltipTest : public FontFixture {
public:
    void SetUp() override
    {
        FontFixture::SetUp();
        // The renderer's size of 50 x 20 is what the expected places in the tests are worked out
        // from.
        service = std::dynamic_pointer_cast<Tooltip>(app->getObjectFactory()->createSharedFromTable(
            eval("{ class = 'Tooltip', renderer = { class = 'Sprite', width = 50, height = 20 } }")));
        ASSERT_TRUE(service && service->getRenderer());
        app->getInputHandler()->addDirectListener(service.get());
        service->start();
    }
    void TearDown() override
    {
        // The input handler holds only a raw pointer, so the service leaves it before the last
        // reference is dropped.
        app->getInputHandler()->removeDirectListener(service.get());
        service.reset();
        FontFixture::TearDown();
    }
    // An empty text leaves the sprite without a tooltip. The position is relative to the parent,
    // which is the root when none is given.
    Sprite* addSprite(const std::string& tooltip, float x, float y, float w, float h, GameNode* parent = nullptr)
    {
        auto* sprite = new Sprite(x, y, w, h);
        if (!tooltip.empty())
            sprite->setTooltip(tooltip);
        GameNode::addChild(sprite, parent ? parent : root());
        return sprite;
    }
    // The pointer moves there; then `ms` pass in frames of 100 ms.
    void restAt(float x, float y, int ms)
    {
        move(x, y);
        // A frame of zero length lets the service notice the sprite under the pointer, so all of
        // the time after it counts towards the delay. Time passes in whole frames: 250 ms would
        // run three.
        service->run(0);
        for (; ms > 0; ms -= 100)
            service->run(100);
    }
    bool shown() const { return service->getRenderer()->isVisible(); }

    std::shared_ptr<Tooltip> service;
};

} // namespace

TEST_F(TooltipTest, ShowsAfterTheDelayNearThePointerInsideTheWindowAndGoesAfterTheRemoveDelay)
{
    addSprite("everywhere", 0, 0, 800, 600);
    struct Case {
        float x, y;
        float placedX, placedY;
    };
    // The usual place is 24 below the pointer. At y 590 that would end at 590 + 24 + 20 = 634,
    // past 600, so the box goes 16 to the right with its top at 600 - 20 - 3 = 577. At x 790 there
    // is no room on that side either, so it goes left to 790 - 50 - 5 = 735. With room below, only
    // x is pulled in, to 800 - 50 - 3 = 747.
    const Case cases[] = {
        {100, 100, 100, 124}, // below the pointer
        {100, 590, 116, 577}, // beside it, bottom-aligned
        {790, 590, 735, 577}, // to its left
        {790, 100, 747, 124}, // right-aligned
    };
    for (const Case& c : cases) {
        // Entering and leaving the sprite first makes each case start hidden and with a full
        // delay.
        restAt(700, 10, 0);
        restAt(-5, -5, 0); // off the sprite: idle again
        EXPECT_FALSE(shown());
        restAt(c.x, c.y, 900);
        EXPECT_FALSE(shown()) << "not before a second";
        service->run(100);
        EXPECT_TRUE(shown());
        // The service puts its renderer on the tree itself; the fixture never adds it.
        EXPECT_EQ(service->getRenderer()->getParent(), root());
        EXPECT_FLOAT_EQ(service->getRenderer()->getX(), c.placedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(service->getRenderer()->getY(), c.placedY) << c.x << "," << c.y;
    }
    for (int ms = 0; ms < 10000; ms += 100)
        service->run(100);
    EXPECT_FALSE(shown()) << "gone after ten seconds while the pointer stays";
    EXPECT_STREQ(service->getRenderer()->getTooltip().c_str(), "everywhere");
}

TEST_F(TooltipTest, ANewSpriteRestartsTheDelayAndOneWithoutATooltipHidesAtOnce)
{
    addSprite("first", 0, 0, 100, 100);
    addSprite("second", 200, 0, 100, 100);
    addSprite("", 400, 0, 100, 100);
    restAt(50, 50, 1000);
    EXPECT_TRUE(shown());
    restAt(250, 50, 500);
    EXPECT_FALSE(shown()) << "the delay starts again";
    // The text is already handed to the renderer while the delay still runs.
    EXPECT_STREQ(service->getRenderer()->getTooltip().c_str(), "second");
    // The 500 ms from before the move still count, so 500 + 500 completes the second.
    restAt(260, 60, 500);
    EXPECT_TRUE(shown()) << "moves on the same sprite do not restart it";
    restAt(450, 50, 0);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(service->getHovered());
}

TEST_F(TooltipTest, NothingBehindTheLastDialogShowsATooltip)
{
    addSprite("behind", 0, 0, 100, 100);
    SmartPtr<GameNode> made = fromLua("{ class = 'Dialog', name = 'front', x = 300, y = 300, width = 100, "
                                      "height = 100 }");
    GameNode::addChild(made.get(), root());
    static_cast<Dialog*>(made.get())->show();
    // Twice the delay, so a tooltip that was merely late would show up as well.
    restAt(50, 50, 2000);
    EXPECT_FALSE(shown()) << "the dialog does not even cover it";
    // As a child of the dialog at (300, 300) the sprite covers 300 to 350 on screen, which is why
    // the pointer goes to (310, 310).
    addSprite("on the dialog", 0, 0, 50, 50, made.get());
    restAt(310, 310, 2000);
    EXPECT_TRUE(shown());
    EXPECT_STREQ(service->getRenderer()->getTooltip().c_str(), "on the dialog");
}

TEST_F(TooltipTest, TheTooltipLabelWrapsAtItsWidthAndDrawsAPaddedBox)
{
    auto* label = add<ToolTipLabel>("{ class = 'ToolTipLabel', font = 'entry', section = 'fonts', maxWidth = 150 }");
    ASSERT_TRUE(label);
    label->setTooltip("A long tooltip text that cannot stand on one line of a hundred and fifty pixels");
    EXPECT_GT(label->getTextBlock().lines.size(), 1);
    EXPECT_LE(label->getTextWidth(), 150.0f);
    // The maximum width shrinks from 150 to what the wrapped text really takes, so the box fits it
    // closely.
    EXPECT_FLOAT_EQ(label->getMaxWidth(), label->getTextWidth()) << "narrowed to the widest line";
    auto* plain = add<ToolTipLabel>("{ class = 'ToolTipLabel', font = 'entry', section = 'fonts' }");
    ASSERT_TRUE(plain);
    plain->setTooltip("A long tooltip text that cannot stand on one line of a hundred and fifty pixels");
    EXPECT_EQ(plain->getTextBlock().lines.size(), 1) << "no width, no wrapping";

    // The box: outlined at (-p, -p, w + 2p, h + 2p), filled inside the outline.
    std::shared_ptr<Graphics> graphics = renderer->getWindowGraphics();
    // Empties the record so that the first two draws are the label's own: the border, then the
    // background.
    renderer->clearRecords();
    graphics->begin();
    plain->draw(*graphics);
    graphics->end();
    ASSERT_GE(renderer->draws.size(), 2u);
    ASSERT_FALSE(renderer->draws[0].vertices.empty() || renderer->draws[1].vertices.empty());
    EXPECT_EQ(renderer->draws[0].vertices[0].color & 0xFFFFFFu, 0x000000u) << "the border";
    const uint32_t background = renderer->draws[1].vertices[0].color & 0xFFFFFFu;
    // The same pale yellow with red and blue in either order, so the check does not depend on the
    // channel order. For the black border the order makes no difference.
    EXPECT_TRUE(background == 0xFFFFE1u || background == 0xE1FFFFu) << std::hex << background;
}
