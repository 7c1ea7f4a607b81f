/*
 * Checks how a listener's input flags are read from and written to Lua tables, and how they steer
 * clicks, hover and fire keys through a small scene. The first two tests need only a Lua state and
 * a bare listener. The others share a fixture of overlapping nodes, arranged so that a flag on one
 * node changes which button answers. They send input through the window, run a frame, and compare
 * the clicks that the buttons noted.
 */
#include "GuiTestSupport.h"

#include "gui/Button.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A listener that consumes nothing and counts its resets.
class Container : public Sprite, public iInputListener {
public:
    Container(float x, float y, float w, float h) : Sprite(x, y, w, h) {}
    bool acceptsInput() const override { return true; }
    void resetInput() override { ++resets; }
    int resets = 0;
};

// The barest listener: it is no scene node, so reading and writing flags can be tested without a
// tree.
struct FlagListener : iInputListener {
    void resetInput() override { ++resets; }
    int resets = 0;
};

} // namespace

TEST(InputListenerTest, ReadsOnlyBooleanFlagsInOrder)
{
    struct Case {
        const char* table;
        bool self, children, modal;
        int resets;
    };
    // A listener starts as true, true, false. inputActive stands for both of the first two flags,
    // and the narrower key wins over it: in the second case self ends up true while children stays
    // false. Numbers and strings are no booleans, so the last table changes nothing. The third
    // table turns two flags off and still resets only once.
    const Case cases[] = {
        {"{inputActive = false}", false, false, false, 1},
        {"{inputActive = false, selfInputActive = true}", true, false, false, 1},
        {"{selfInputActive = false, childrenInputActive = false, modal = true}", false, false, true, 1},
        {"{selfInputActive = true, inputActive = true}", true, true, false, 0},
        {"{modal = 1, selfInputActive = 'false', childrenInputActive = 0}", true, true, false, 0},
    };
    VQ2::LuaState lua;
    for (const Case& c : cases) {
        FlagListener listener;
        // The "return " in front makes the table constructor a chunk whose result is the table.
        listener.setProperties(lua.doString(std::string("return ") + c.table));
        EXPECT_EQ(listener.selfInputActive, c.self) << c.table;
        EXPECT_EQ(listener.childrenInputActive, c.children) << c.table;
        EXPECT_EQ(listener.modal, c.modal) << c.table;
        EXPECT_EQ(listener.resets, c.resets) << c.table;
    }
}

TEST(InputListenerTest, WritesWhatDiffersAndReadsItBack)
{
    struct Case {
        bool self, children, modal;
        std::vector<std::string> keys;
    };
    // Only what differs from the defaults is written, so the first table stays empty. With both
    // input flags off, the single key inputActive replaces the two narrower ones. The keys are
    // listed in alphabetical order to match the sorted result.
    const Case cases[] = {
        {true, true, false, {}},
        {true, false, false, {"childrenInputActive"}},
        {false, true, false, {"selfInputActive"}},
        {false, false, true, {"inputActive", "modal"}},
    };
    VQ2::LuaState lua;
    for (const Case& c : cases) {
        FlagListener listener;
        listener.selfInputActive = c.self;
        listener.childrenInputActive = c.children;
        listener.modal = c.modal;
        LuaVar table = lua.newTable();
        listener.writeProperties(table);
        std::vector<std::string> keys;
        for (const auto& entry : table)
            keys.push_back(entry.key().toString());
        // Iterating over a Lua table promises no order, so the keys are sorted before they are
        // compared.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);

        // The copy starts from the defaults, so a key that was left out must read back as its
        // default value.
        FlagListener copy;
        copy.setProperties(table);
        EXPECT_EQ(copy.selfInputActive, c.self);
        EXPECT_EQ(copy.childrenInputActive, c.children);
        EXPECT_EQ(copy.modal, c.modal);
    }
}

namespace {

// Two 100 x 100 buttons side by side, "left" at (0, 0) and "right" at (100, 0), under the root;
// above them a container over both holding a 50 x 50 button "inner" at (50, 0), which covers
// the top of the right half of "left".
class DispatchTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        left = addButton("left", root(), 0, 0, 100);
        right = addButton("right", root(), 100, 0, 100);
        // Added after both buttons, which puts it, together with its child, above them.
        container = new Container(0, 0, 200, 100);
        GameNode::addChild(container, root());
        inner = addButton("inner", container, 50, 0, 50);
    }
    Button* addButton(const std::string& name, GameNode* parent, float x, float y, int size)
    {
        return GuiFixture::addButton(name, parent, x, y, size, size);
    }

    Button* left = nullptr;
    Button* right = nullptr;
    Button* inner = nullptr;
    Container* container = nullptr;
};

} // namespace

TEST_F(DispatchTest, TheFlagsDecideWhichListenerTakesTheClick)
{
    struct Case {
        const char* what;
        std::function<void(DispatchTest&)> setUp;
        float x;
        std::vector<std::string> clicks;
    };
    // At the clicked height of 25, x = 60 lies over "inner", the container and "left", while x =
    // 20 lies over the container and "left" only. Turning off the container's own input leaves its
    // child clickable; turning off its children's input shuts "inner" out and the click falls
    // through to "left".
    const Case cases[] = {
        {"defaults: the topmost under the pointer", [](DispatchTest&) {}, 60, {"inner"}},
        {"defaults: outside the inner button", [](DispatchTest&) {}, 20, {"left"}},
        {"inner without self input", [](DispatchTest& t) { t.inner->selfInputActive = false; }, 60, {"left"}},
        {"container without self input", [](DispatchTest& t) { t.container->selfInputActive = false; }, 60, {"inner"}},
        {"container without children input",
         [](DispatchTest& t) { t.container->childrenInputActive = false; },
         60,
         {"left"}},
        {"modal container: inside its child", [](DispatchTest& t) { t.container->modal = true; }, 60, {"inner"}},
        {"modal container: beneath it nothing", [](DispatchTest& t) { t.container->modal = true; }, 20, {}},
        {"hidden modal container",
         [](DispatchTest& t) {
             t.container->modal = true;
             t.container->setVisible(false);
         },
         20,
         {"left"}},
    };
    for (const Case& c : cases) {
        // The cases share one scene, so the flags, the visibility and the noted clicks all go back
        // to their start before a case makes its own change.
        for (Button* b : {left, right, inner})
            b->iInputListener::reset();
        container->iInputListener::reset();
        container->setVisible(true);
        clicks.clear();
        c.setUp(*this);
        click(c.x, 25);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(DispatchTest, AModalContainerResetsAndSilencesWhatLiesBeneathEvenFireKeys)
{
    right->addFireKey(13);
    move(150, 50);
    // Without a hover flag set beforehand, the check for cleared flags below would prove nothing.
    ASSERT_TRUE(right->hasFlag(Button::kHover));
    container->modal = true;
    frame();
    // Reset in the frame it was shut out, though the container does not cover its pixels.
    EXPECT_EQ(right->getFlags(), 0);
    window()->handleCharacter(13);
    frame();
    EXPECT_TRUE(clicks.empty());
    container->modal = false;
    window()->handleCharacter(13);
    frame();
    // Exactly one click: the key sent while the container was modal was dropped, not kept for
    // later.
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));
}

TEST_F(DispatchTest, AConsumedPressStopsThereAndTheNextMessageStartsFromTheTop)
{
    // Press and release in one frame: each message is offered from the top again.
    window()->handleMouse(MSG_LEFT_DOWN, 60, 25, MOUSE_LEFT, false);
    window()->handleMouse(MSG_LEFT_UP, 60, 25, 0, false);
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"inner"}));
    // "left" also lies under (60, 25); having no flags set, it shows no trace of the press that
    // "inner" took.
    EXPECT_EQ(left->getFlags(), 0);
}
