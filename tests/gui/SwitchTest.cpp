/*
 * Drives switches by clicks, setters, XML nodes and Lua tables and checks their state, their frame
 * and the order in which their listeners hear of a change. The listeners append to one shared list
 * of notes, so a test clears it just before the step it measures and then compares the whole
 * sequence. Switches with the same group number uncheck each other wherever they were made, so one
 * left alive by an earlier step still takes part in later ones.
 */
#include "GuiTestSupport.h"

#include "gui/Switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class SwitchTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The Lua handlers made in addSwitch call note as soon as a switch changes, so it has to
        // be published before the first of them runs.
        publishNote();
    }
    // A 40 x 20 switch at (x, y) on the game tree with an image of the given frames; its Lua
    // "checkedChanged" and "onClick" and its native callback note what they hear.
    Switch* addSwitch(const std::string& name, float x, float y, int group = Switch::kNoGroup, int frames = 8)
    {
        auto* item = new Switch(x, y, nullptr, Button::Callback(), makeOpaqueImage(frames, 40, 20));
        item->setName(name);
        item->setGroup(group);
        // The sender passed to the callback is the switch itself, which is what makes the static
        // cast valid.
        item->m_Callback = [this](BaseObject*, BaseObject* sender) {
            notes.push_back(static_cast<Switch*>(sender)->getName() + " native");
        };
        // The global is reused for each switch, but the functions are stored on the object it
        // holds at that moment, so earlier switches keep their handlers.
        setGlobal("s", item->getLuaVar());
        run("function s:checkedChanged() note(self:getName() .. ' checked ' .. tostring(self.checked)) end"
            " function s:onClick() note(self:getName() .. ' onClick') end");
        GameNode::addChild(item, root());
        return item;
    }
};

} // namespace

TEST_F(SwitchTest, AClickInAGroupUnchecksTheOtherThenChecksItsOwn)
{
    Switch* a = addSwitch("A", 100, 100, 3);
    Switch* b = addSwitch("B", 200, 100, 3);
    a->setChecked(true);
    // Drops the note made by checking A, leaving only what the click causes.
    notes.clear();
    // The point lies inside B, which covers 200 to 240 across and 100 to 120 down, and outside A.
    click(210, 110);
    EXPECT_EQ(notes, (std::vector<std::string>{"A checked false", "B checked true", "B native", "B onClick"}));
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());

    // The checked one stays checked: only its Lua "onClick", and the release is still consumed.
    notes.clear();
    press(210, 110);
    // The release is sent by hand instead of through click, because its return value is what is
    // checked here.
    EXPECT_TRUE(b->onMouseUp(std::make_shared<MouseMessageData>(210.0f, 110.0f)));
    EXPECT_EQ(notes, (std::vector<std::string>{"B onClick"}));
    EXPECT_TRUE(b->isChecked());
}

TEST_F(SwitchTest, WithoutAGroupEveryClickToggles)
{
    Switch* item = addSwitch("T", 100, 100);
    // The switch starts unchecked, so three clicks give on, off, on, and each tells its listeners
    // in the same order.
    for (bool expected : {true, false, true}) {
        notes.clear();
        click(110, 110);
        EXPECT_EQ(item->isChecked(), expected);
        EXPECT_EQ(notes, (std::vector<std::string>{std::string("T checked ") + (expected ? "true" : "false"),
                                                   "T native", "T onClick"}));
    }
    // Setting the state it has tells nothing.
    notes.clear();
    // The last click left it checked, so this call changes nothing.
    item->setChecked(true);
    EXPECT_TRUE(notes.empty());
}

TEST_F(SwitchTest, SetGroupUnchecksNobodyButTheNextCheckUnchecksTheWholeGroup)
{
    Switch* a = addSwitch("A", 0, 0);
    Switch* b = addSwitch("B", 0, 50);
    Switch* c = addSwitch("C", 0, 100, 0);
    {
        // A switch that is gone has left the group.
        SmartPtr<Switch> gone(new Switch());
        // Group 0 is the group used below. The smart pointer drops the switch at the end of the
        // block; had it stayed registered, the count would be four.
        gone->setGroup(0);
        gone->setChecked(true);
    }
    EXPECT_EQ(Switch::allSwitches().size(), 3);
    // Both are checked while they have no group and only then join group 0. That is the way to get
    // a group with two checked members.
    a->setChecked(true);
    b->setChecked(true);
    a->setGroup(0);
    b->setGroup(0);
    EXPECT_TRUE(a->isChecked() && b->isChecked());
    notes.clear();
    c->setChecked(true);
    // The check goes through the whole group and does not stop at the first checked member; the
    // switch's own change is told last.
    EXPECT_EQ(notes, (std::vector<std::string>{"A checked false", "B checked false", "C checked true"}));
}

TEST_F(SwitchTest, TheCheckedFramesAreTheSecondHalfOfTheImage)
{
    struct Case {
        int frames;
        bool checked;
        int flags;
        int frame;
    };
    // The frame is the state, plus half the frame count when checked: 0 normal, 1 hover, 2
    // pressed, 3 disabled. With eight frames the half is 4, so checked and pressed gives 4 + 2 =
    // 6, pressed winning over hover. With six the half is 3: hover gives 3 + 1 = 4, but disabled
    // gives 3 + 3 = 6, one past the last index 5.
    const Case cases[] = {
        {8, false, 0, 0},
        {8, false, Button::kHover, 1},
        {8, false, Button::kDisabled, 3},
        {8, true, 0, 4},
        {8, true, Button::kHover, 5},
        {8, true, Button::kPressed | Button::kHover, 6},
        {8, true, Button::kDisabled, 7},
        // Six frames hold three states a side at most: the disabled one lies past the last frame.
        {6, true, Button::kHover, 4},
        {6, true, Button::kDisabled, 6},
    };
    for (const Case& c : cases) {
        // Without a group the switches of earlier rounds, still on the tree, do not uncheck this
        // one.
        Switch* item = addSwitch("S", 0, 0, Switch::kNoGroup, c.frames);
        item->setChecked(c.checked);
        item->setFlag(c.flags, true);
        EXPECT_EQ(item->getFrame(), c.frame) << c.frames << " frames, checked " << c.checked << ", flags " << c.flags;
        if (c.frame >= c.frames) {
            EXPECT_FALSE(item->getImageFrame()) << "no frame shown";
        }
    }
}

TEST_F(SwitchTest, MadeFromTablesAndNodesWithTheirLuaFace)
{
    // The group is written once as hexadecimal #10 and once as decimal 16, which is the same
    // number, so the two switches share a group.
    SmartPtr<GameNode> first = fromXml("<Switch id='n' name='first' groupid='#10' checked='true'/>");
    SmartPtr<GameNode> second = fromXml("<Switch id='n' name='second' groupid='16' checked='true' onsound='up'"
                                        " offsound='down'/>");
    auto* a = dynamic_cast<Switch*>(first.get());
    auto* b = dynamic_cast<Switch*>(second.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getGroup(), 16);
    // Read after the group: the second, loaded checked, unchecked the first.
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(b->getSounds().getField("on").toString(), "up");
    EXPECT_EQ(b->getSounds().getField("off").toString(), "down");

    SmartPtr<GameNode> made =
        fromLua("{class = 'Switch', group = 16.7, checked = true, onSound = 'on1', offSound = 'off1'}");
    auto* c = dynamic_cast<Switch*>(made.get());
    ASSERT_TRUE(c);
    // The fraction is cut off, 16.7 becoming 16, so this switch joins the group of the other two
    // and unchecks the second.
    EXPECT_EQ(c->getGroup(), 16);
    EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(c->getSounds().getField("off").toString(), "off1");

    setGlobal("c", c->getLuaVar());
    EXPECT_TRUE(eval("c.checked and c:isChecked() and c.grouped and c:isGrouped()").toBoolean());
    EXPECT_EQ(eval("c.group").toNumber(), 16.0);
    // Assigning to grouped must not raise an error, yet it has no effect: the value follows from
    // the group number alone.
    run("c.group = 0; c.grouped = false; c.checked = false");
    EXPECT_EQ(c->getGroup(), 0);
    EXPECT_TRUE(eval("c.grouped").toBoolean()) << "group 0 is a group, and grouped is not writable";
    EXPECT_FALSE(c->isChecked());
    // Leaving the group with -1 does not touch the checked state.
    run("c:setChecked(true); c:setGroup(-1)");
    EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(eval("c:isGrouped()").toBoolean());
}

TEST_F(SwitchTest, WritesGroupAndCheckedOnlyWhenSetAndResetClearsBoth)
{
    struct Case {
        int group;
        bool checked;
        const char* group_written; // nil, or the number as text
        bool checkedWritten;
    };
    // Group 0 is written although it is zero, because only a negative number means no group. An
    // absent field reads as "nil" through tostring, so one text comparison covers both outcomes.
    const Case cases[] = {
        {-1, false, "nil", false}, {0, false, "0", false}, {-1, true, "nil", true}, {5, true, "5", true}};
    for (const Case& c : cases) {
        SmartPtr<Switch> item(new Switch());
        item->setGroup(c.group);
        item->setChecked(c.checked);
        LuaVar written = lua->newTable();
        item->writeProperties(written);
        setGlobal("w", written);
        EXPECT_EQ(eval("tostring(w.group)").toString(), c.group_written) << c.group;
        // An unchecked switch writes no field at all rather than false, so the test asks for the
        // type and not the value.
        EXPECT_EQ(written.getField("checked").isBoolean(), c.checkedWritten) << c.group;
    }
    SmartPtr<Switch> item(new Switch());
    setGlobal("s", item->getLuaVar());
    publishNote();
    run("function s:checkedChanged() note('changed') end");
    item->setGroup(2);
    item->setChecked(true);
    // Checking the switch has just made a note; without this the silence of reset could not be
    // seen.
    notes.clear();
    item->reset();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(item->isGrouped());
    EXPECT_TRUE(notes.empty()) << "reset tells nothing";
}
