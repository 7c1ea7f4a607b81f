#include "GuiTestSupport.h"

#include "app/FrameTasks.h"
#include "gui/ScrollPanel.h"
#include "gui/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The scrollbars of the panels below: a vertical one 20 x 160 and a horizontal one 240 x 20, each
// with a 20 x 20 thumb and, when asked, 20 x 20 arrows (which make their totals 200 and 280).
std::string verticalBar(bool arrows)
{
    return std::string("<Slider id='scrollbar_vertical' width='20' height='160' vertical='true'>"
                       "<Button id='button' width='20' height='20' anchorpoint='center'/>") +
           (arrows ? "<Button id='incbutton' width='20' height='20'/><Button id='decbutton' width='20' height='20'/>"
                   : "") +
           "</Slider>";
}
std::string horizontalBar(bool arrows)
{
    return std::string("<Slider id='scrollbar_horizontal' width='240' height='20'>"
                       "<Button id='button' width='20' height='20' anchorpoint='center'/>") +
           (arrows ? "<Button id='incbutton' width='20' height='20'/><Button id='decbutton' width='20' height='20'/>"
                   : "") +
           "</Slider>";
}

// Takes every wheel message that reaches it: what lies beneath a panel.
class WheelCatcher : public GameNode, public iInputListener {
public:
    bool acceptsInput() const override { return true; }
    bool onWheel(const std::shared_ptr<ScrollMessageData>&) override
    {
        ++caught;
        return true;
    }
    void reset() override { GameNode::reset(); }
    void writeProperties(LuaVar& table) override { GameNode::writeProperties(table); }
    void resetInput() override {}
    bool isInside(float, float) override { return false; }
    int caught = 0;
};

class ScrollPanelTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        catcher = new WheelCatcher();
        GameNode::addChild(catcher, root());
    }
    // A 300 x 200 panel at (100, 50) on the game tree, with the scrollbars given in XML.
    ScrollPanel* addPanel(const std::string& scrollbars)
    {
        SmartPtr<GameNode> made =
            fromXml("<ScrollPanel id='n' x='100' y='50' width='300' height='200'>" + scrollbars + "</ScrollPanel>");
        auto* panel = dynamic_cast<ScrollPanel*>(made.get());
        EXPECT_TRUE(panel);
        if (panel)
            GameNode::addChild(panel, root());
        return panel;
    }
    // An opaque w x h sprite at (x, y) added to the panel's content.
    Sprite* addContent(ScrollPanel& panel, float x, float y, int w, int h)
    {
        auto* sprite = new Sprite(x, y, makeOpaqueImage(1, w, h));
        panel.addComponent(sprite);
        return sprite;
    }
    // The screen bounds of each draw of a frame, in drawing order.
    std::vector<RectangleF> drawnFrame()
    {
        renderer->clearRecords();
        TaskRender(app->getGameTree(), renderer).run(16);
        std::vector<RectangleF> bounds;
        for (const RecordingRenderer::Draw& draw : renderer->draws) {
            if (draw.vertices.empty())
                continue;
            float left = draw.vertices[0].x, top = draw.vertices[0].y, right = left, bottom = top;
            for (const Vertex& v : draw.vertices) {
                left = std::min(left, v.x), right = std::max(right, v.x);
                top = std::min(top, v.y), bottom = std::max(bottom, v.y);
            }
            bounds.emplace_back(std::round(left), std::round(top), std::round(right - left), std::round(bottom - top));
        }
        return bounds;
    }

    WheelCatcher* catcher = nullptr;
};

} // namespace

TEST_F(ScrollPanelTest, TheVisiblePartLeavesOutTheScrollbarsAndContentGrowsTheArea)
{
    ScrollPanel* panel = addPanel(verticalBar(true) + horizontalBar(true));
    Slider* vertical = panel->getScrollbarVertical();
    Slider* horizontal = panel->getScrollbarHorizontal();
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_FLOAT_EQ(panel->getVisibleWidth(), 280.0f);
    EXPECT_FLOAT_EQ(panel->getVisibleHeight(), 180.0f);
    // At the right and bottom edges, moved in by their decrease arrows.
    EXPECT_EQ(PointF(vertical->getX(), vertical->getY()), PointF(280, 20));
    EXPECT_EQ(PointF(horizontal->getX(), horizontal->getY()), PointF(20, 180));
    // Tracks fitted to the thumbs, as neither gave one.
    EXPECT_EQ(vertical->getMaxPos(), PointF(10, 150));
    Sprite* area = panel->getScrollArea();
    EXPECT_EQ(area->getName(), "Scroll Area");
    // Sized before the scrollbars came, and never made smaller.
    EXPECT_FLOAT_EQ(area->getWidth(), 300.0f);
    EXPECT_FLOAT_EQ(area->getHeight(), 200.0f);

    // A sprite anchored at its top left at x 400, 100 wide: 500 wide content, 220 of it hidden.
    addContent(*panel, 400, 0, 100, 20);
    EXPECT_FLOAT_EQ(area->getWidth(), 500.0f);
    horizontal->setValue(0.5f);
    EXPECT_FLOAT_EQ(area->getX(), -110.0f);
    // A centred sprite counts from its left and top edges; a plain node leaves the size alone.
    auto* centred = new Sprite(0, 300, makeOpaqueImage(1, 40, 40));
    centred->setAnchorKind(4);
    panel->addComponent(centred);
    EXPECT_FLOAT_EQ(area->getHeight(), 320.0f);
    panel->addComponent(new GameNode());
    EXPECT_FLOAT_EQ(area->getHeight(), 320.0f);
    EXPECT_FLOAT_EQ(area->getX(), -110.0f) << "adding applies no scroll position";
}

TEST_F(ScrollPanelTest, ScrollingNeverGoesPastTheEndsAndContentThatFitsStays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fraction;
        float y;
        float value;
    };
    // 500 high content in 200: 300 to scroll.
    const Case cases[] = {{0.25f, -75, 0.25f}, {1, -300, 1}, {1.5f, -300, 1}, {-0.5f, 0, 0}, {nan, 0, 0}};
    ScrollPanel* panel = addPanel(verticalBar(false));
    addContent(*panel, 0, 0, 20, 500);
    Slider* bar = panel->getScrollbarVertical();
    for (const Case& c : cases) {
        panel->scrollVertical(c.fraction);
        EXPECT_FLOAT_EQ(panel->getScrollArea()->getY(), c.y) << c.fraction;
        EXPECT_FLOAT_EQ(bar->getValue(), c.value) << c.fraction;
        // The same through the scrollbar: its value comes back within the ends.
        bar->setValue(c.fraction);
        EXPECT_FLOAT_EQ(panel->getScrollArea()->getY(), c.y) << c.fraction;
        EXPECT_FLOAT_EQ(bar->getValue(), c.value) << c.fraction;
    }
    // Content narrower than the panel never moves sideways.
    ScrollPanel* narrow = addPanel(horizontalBar(false));
    addContent(*narrow, 0, 0, 200, 20);
    for (float fraction : {0.5f, 1.0f}) {
        narrow->getScrollbarHorizontal()->setValue(fraction);
        EXPECT_FLOAT_EQ(narrow->getScrollArea()->getX(), 0.0f);
    }
}

TEST_F(ScrollPanelTest, SizesKeepTheScrollbarsAtTheEdgesAndNeverShrinkTheArea)
{
    ScrollPanel* panel = addPanel(verticalBar(true) + horizontalBar(true));
    panel->setWidth(100);
    panel->setHeight(50);
    // Never below the scrollbars' totals along them.
    EXPECT_FLOAT_EQ(panel->getWidth(), 280.0f);
    EXPECT_FLOAT_EQ(panel->getHeight(), 200.0f);
    EXPECT_FLOAT_EQ(panel->getScrollbarVertical()->getX(), 260.0f);
    EXPECT_FLOAT_EQ(panel->getScrollArea()->getWidth(), 300.0f) << "the area never shrinks";
    panel->setWidth(400);
    panel->setHeight(300);
    EXPECT_FLOAT_EQ(panel->getScrollbarVertical()->getX(), 380.0f);
    EXPECT_FLOAT_EQ(panel->getScrollbarHorizontal()->getY(), 280.0f);
    EXPECT_FLOAT_EQ(panel->getScrollArea()->getWidth(), 380.0f);
    EXPECT_FLOAT_EQ(panel->getScrollArea()->getHeight(), 280.0f);

    // The sprite's Lua "setWidth" and the table keys reach the panel's own.
    setGlobal("p", panel->getLuaVar());
    run("p:setWidth(10); p:set {height = 10}");
    EXPECT_FLOAT_EQ(panel->getWidth(), 280.0f);
    EXPECT_FLOAT_EQ(panel->getHeight(), 200.0f);
}

TEST_F(ScrollPanelTest, TheContentIsClippedToTheVisiblePartAndTheRestIsNot)
{
    SmartPtr<GameNode> made = fromLua("{class = 'ScrollPanel', x = 100, y = 50, width = 300, height = 200,"
                                      " children = {{class = 'Sprite', name = 'beside', x = 300}}}");
    auto* panel = dynamic_cast<ScrollPanel*>(made.get());
    ASSERT_TRUE(panel);
    GameNode::addChild(panel, root());
    Sprite* beside = dynamic_cast<Sprite*>(panel->findChild("beside", false));
    ASSERT_TRUE(beside) << "children of the table belong to the panel itself";
    beside->assignImage(makeOpaqueImage(1, 50, 50));
    addContent(*panel, 0, 0, 100, 100);
    addContent(*panel, 250, 150, 100, 100);
    addContent(*panel, 0, 300, 100, 100);
    EXPECT_EQ(drawnFrame(), (std::vector<RectangleF>{{100, 50, 100, 100}, {350, 200, 50, 50}, {400, 50, 50, 50}}));
    // Scrolled down by 150 of its 200: the first leaves, the last comes in at the bottom.
    panel->scrollVertical(0.75f);
    EXPECT_EQ(drawnFrame(), (std::vector<RectangleF>{{350, 50, 50, 100}, {100, 200, 100, 50}, {400, 50, 50, 50}}));
}

TEST_F(ScrollPanelTest, ClicksOutsideTheVisiblePartMissTheContentHiddenThere)
{
    // The visible part is 280 x 200 at (100, 50) beside the vertical scrollbar. "wide" reaches past
    // the panel's right edge; "low" lies below its bottom until the panel is scrolled down by 150
    // of its 200, which moves "wide" above its top.
    ScrollPanel* panel = addPanel(verticalBar(false));
    for (const char* name : {"wide", "low"}) {
        const bool wide = std::string(name) == "wide";
        auto* button = new Button(wide ? 200.0f : 0.0f, wide ? 100.0f : 300.0f, nullptr, Button::Callback(),
                                  makeOpaqueImage(4, wide ? 200 : 100, wide ? 50 : 100));
        button->m_Callback = [this, name](BaseObject*, BaseObject*) { clicks.push_back(name); };
        panel->addComponent(button);
    }
    const struct {
        float scroll, x, y;
        const char* clicked; // empty: none
    } cases[] = {
        {0, 350, 160, "wide"},    {0, 450, 160, ""},     {0, 150, 380, ""},
        {0.75f, 150, 220, "low"}, {0.75f, 150, 280, ""}, {0.75f, 350, 30, ""},
    };
    for (const auto& c : cases) {
        panel->scrollVertical(c.scroll);
        clicks.clear();
        click(c.x, c.y);
        EXPECT_EQ(clicks, *c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>())
            << "scrolled " << c.scroll << ", clicked at " << c.x << ", " << c.y;
    }
}

TEST_F(ScrollPanelTest, TheWheelStepsTheScrollbarOfThePanelUnderThePointer)
{
    struct Case {
        const char* name;
        std::string scrollbars;
        bool lua;   // made from a Lua table, without arrows
        float x, y; // the pointer
        std::vector<float> notches;
        float vertical; // the vertical value afterwards
        float horizontal;
        int passedOn; // messages left to what lies beneath
    };
    const Case cases[] = {
        {"both with arrows: the vertical",
         verticalBar(true) + horizontalBar(true),
         false,
         200,
         100,
         {-1, -1},
         0.2f,
         0,
         0},
        {"towards the start when turned away", verticalBar(true), false, 200, 100, {-1, -1, -1, 1}, 0.2f, 0, 0},
        {"never past the end", verticalBar(true), false, 200, 100, std::vector<float>(14, -1.0f), 1, 0, 0},
        {"only a horizontal one", horizontalBar(true), false, 200, 100, {-1}, 0, 0.1f, 0},
        {"a scrollbar without arrows", verticalBar(false), false, 200, 100, {-1, -1}, 0.2f, 0, 0},
        {"a panel of a Lua table", "", true, 200, 100, {-1, -1, -1}, 0.3f, 0, 0},
        {"the pointer beside the panel", verticalBar(true), false, 500, 100, {-1, -1}, 0, 0, 2},
        {"no scrollbar", "", false, 200, 100, {-1}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ScrollPanel* panel = nullptr;
        SmartPtr<GameNode> made;
        if (c.lua) {
            made = fromLua("{class = 'ScrollPanel', x = 100, y = 50, width = 300, height = 200, scrollbarVertical ="
                           " {class = 'Slider', vertical = true, width = 20, height = 200,"
                           "  button = {class = 'Button', width = 20, height = 20}}}");
            panel = dynamic_cast<ScrollPanel*>(made.get());
            ASSERT_TRUE(panel);
            GameNode::addChild(panel, root());
        } else {
            panel = addPanel(c.scrollbars);
        }
        addContent(*panel, 0, 0, 500, 500);
        catcher->caught = 0;
        for (float notches : c.notches)
            wheel(notches, c.x, c.y);
        Slider* vertical = panel->getScrollbarVertical();
        Slider* horizontal = panel->getScrollbarHorizontal();
        EXPECT_NEAR(vertical ? vertical->getValue() : 0.0f, c.vertical, 1e-5f) << c.name;
        EXPECT_NEAR(horizontal ? horizontal->getValue() : 0.0f, c.horizontal, 1e-5f) << c.name;
        if (vertical) {
            EXPECT_NEAR(panel->getScrollArea()->getY(), -c.vertical * (500 - panel->getVisibleHeight()), 1e-3f)
                << c.name;
        }
        EXPECT_EQ(catcher->caught, c.passedOn) << c.name;
        panel->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}

TEST_F(ScrollPanelTest, ALuaOnScrollTakesTheWheelAndAScrollbarsValueChangedItsValue)
{
    publishNote();
    for (bool arrows : {true, false}) {
        ScrollPanel* panel = addPanel(verticalBar(arrows));
        addContent(*panel, 0, 0, 500, 500);
        setGlobal("p", panel->getLuaVar());
        setGlobal("theBar", panel->getScrollbarVertical()->getLuaVar());
        run("function p:onScroll(bar) note('scroll ' .. tostring(bar == theBar)) end");
        notes.clear();
        wheel(-1, 200, 100);
        EXPECT_EQ(notes, (std::vector<std::string>{"scroll true"})) << arrows;
        EXPECT_EQ(panel->getScrollbarVertical()->getValue(), 0.0f) << "no step of its own";
        panel->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
    ScrollPanel* panel = addPanel(verticalBar(true));
    addContent(*panel, 0, 0, 500, 500);
    setGlobal("bar", panel->getScrollbarVertical()->getLuaVar());
    run("function bar:valueChanged() note('value ' .. self.value) end");
    notes.clear();
    wheel(-1, 200, 100);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_FLOAT_EQ(panel->getScrollArea()->getY(), 0.0f) << "the panel's own scrolling is replaced";
}

TEST_F(ScrollPanelTest, TakingScrollbarsFromTablesAndNodes)
{
    ScrollPanel* panel = addPanel(verticalBar(false));
    Slider* first = panel->getScrollbarVertical();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), panel);
    // A track given along the direction is kept; only one of 0 there is fitted.
    panel->set(eval("{scrollbar_vertical = {class = 'Slider', vertical = true, width = 20, height = 100, maxY = 50,"
                    " button = {class = 'Button', width = 20, height = 20}}}"));
    Slider* second = panel->getScrollbarVertical();
    ASSERT_TRUE(second && second != first);
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(second->getMaxPos(), PointF(0, 50));
    panel->set(eval("{scrollbarVertical = {class = 'Slider', vertical = true, width = 20, height = 100, maxX = 5,"
                    " button = {class = 'Button', width = 20, height = 20}}}"));
    EXPECT_EQ(panel->getScrollbarVertical()->getMaxPos(), PointF(10, 90));
    // A description of something else leaves the panel without one; the components key takes
    // only a table.
    panel->set(eval("{scrollbar_vertical = {class = 'Sprite'}, components = 5}"));
    EXPECT_FALSE(panel->getScrollbarVertical());
    EXPECT_FLOAT_EQ(panel->getVisibleWidth(), 300.0f);
    SmartPtr<GameNode> made = fromXml("<ScrollPanel id='n' width='100' height='100'><Vector id='components'>"
                                      "<Sprite width='50' height='250'/><Nothing/></Vector>"
                                      "<Sprite id='scrollbar_horizontal'/></ScrollPanel>");
    auto* xml = dynamic_cast<ScrollPanel*>(made.get());
    ASSERT_TRUE(xml);
    EXPECT_FALSE(xml->getScrollbarHorizontal());
    EXPECT_FLOAT_EQ(xml->getScrollArea()->getHeight(), 250.0f);
}
