/*
 * Tests a push button's states, its clicks by mouse and keyboard, and its settings from Lua tables
 * and property nodes. Input goes through the window, followed by a frame, after which the tests
 * read the button's flags, the image frame it shows, its hand cursor request and the list of names
 * collected in clicks. That list is filled by the native callback of fixture buttons, so it also
 * shows when a Lua handler has taken the click instead. Tests of plain state or settings use a
 * button outside the tree, held by a SmartPtr.
 */
#include "GuiTestSupport.h"

#include "core/KeyCodes.h"
#include "core/PropertyStore.h"
#include "gui/Button.h"
#include "render/Image.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Adds keyboard input and a cursor query to the GUI fixture. The helpers that send keys run a
// frame at once, so a test can check the outcome on its next line.
class ButtonTest : public GuiFixture {
protected:
    // A 40 x 20 button at (x, y) on the game tree.
    Button* addButton(const std::string& name, float x, float y)
    {
        return GuiFixture::addButton(name, root(), x, y, 40, 20);
    }
    // The window keeps, for each cursor id, the owners asking for it. The button is found by its
    // address, so a request by another button does not count.
    bool handCursorFor(const Button* button) const
    {
        const auto& requests = window()->cursorRequests();
        auto it = requests.find(Button::kHandCursorId);
        if (it == requests.end())
            return false;
        for (const void* owner : it->second) {
            if (owner == button)
                return true;
        }
        return false;
    }
    // Sends one half of a key stroke. A typed letter is made of key down, character and key up,
    // and the tests send these apart to see which of them clicks.
    void key(int virtualKey, bool down)
    {
        window()->handleKey(virtualKey, down, false, false);
        frame();
    }
    void character(int codePoint)
    {
        window()->handleCharacter(codePoint);
        frame();
    }
};

} // namespace

// With a highlight frame the order is normal, hover, pressed, disabled; without one it is normal,
// pressed, disabled. Disabled wins over hover, and the index is limited to the last frame: a
// disabled button with two frames asks for 3 and shows 1.
TEST_F(ButtonTest, ShowsTheFrameOfEachState)
{
    struct Case {
        int frames;
        bool highlightFrame;
        int flags;
        // Pressed without hover is a button held with the pointer dragged off: it falls back to
        // the hover frame, or stays on the pressed frame if there is no hover frame.
        int frame;
    };
    const Case cases[] = {
        {4, true, 0, 0},
        {4, true, Button::kHover, 1},
        {4, true, Button::kPressed | Button::kHover, 2},
        {4, true, Button::kPressed, 1},
        {4, true, Button::kDisabled | Button::kHover, 3},
        {3, false, Button::kHover, 0},
        {3, false, Button::kPressed | Button::kHover, 1},
        {3, false, Button::kPressed, 1},
        {3, false, Button::kDisabled, 2},
        // Fewer frames than the state needs: the last one.
        {2, true, Button::kHover, 1},
        {2, true, Button::kPressed | Button::kHover, 1},
        {2, true, Button::kDisabled, 1},
    };
    for (const Case& c : cases) {
        // The button is never added to the tree, so the SmartPtr is its owner.
        SmartPtr<Button> button(new Button(0, 0, nullptr, Button::Callback(), makeOpaqueImage(c.frames, 10, 10)));
        button->setHighlightFrame(c.highlightFrame);
        button->setFlag(c.flags, true);
        EXPECT_EQ(button->getFrame(), c.frame) << c.frames << " frames, flags " << c.flags;
    }
}

TEST_F(ButtonTest, SetFlagChangesNothingWhenAllBitsAreAsAsked)
{
    SmartPtr<Button> button(new Button(0, 0, nullptr, Button::Callback(), makeOpaqueImage(4, 10, 10)));
    button->setFlag(Button::kHover, true);
    // Hover is already set but pressed is not, so the call must still take effect. An early exit
    // on any matching bit would lose the press.
    button->setFlag(Button::kHover | Button::kPressed, true);
    EXPECT_EQ(button->getFlags(), Button::kHover | Button::kPressed);
    EXPECT_EQ(button->getFrame(), 2);
    button->setFlag(Button::kHover | Button::kPressed, true);
    EXPECT_EQ(button->getFlags(), Button::kHover | Button::kPressed);
    button->setFlag(Button::kHover | Button::kPressed, false);
    EXPECT_EQ(button->getFlags(), 0);
}

TEST_F(ButtonTest, PressMoveOutMoveBackReleaseClicksOnceWithTheHandCursor)
{
    Button* button = addButton("b", 100, 100);
    move(110, 110);
    EXPECT_EQ(button->getFrame(), 1);
    EXPECT_TRUE(handCursorFor(button));
    press(110, 110);
    EXPECT_EQ(button->getFrame(), 2);
    // The held button is passed with the move, as the window would report it during a drag.
    move(300, 300, MOUSE_LEFT);
    // Hover goes while pressed stays, which is what lets the button become pressed again when the
    // pointer returns.
    EXPECT_EQ(button->getFlags(), Button::kPressed);
    EXPECT_EQ(button->getFrame(), 1);
    EXPECT_TRUE(handCursorFor(button)); // still held
    move(110, 110, MOUSE_LEFT);
    EXPECT_EQ(button->getFrame(), 2);
    // Neither the press nor coming back is a click; the release inside is.
    EXPECT_TRUE(clicks.empty());
    release(110, 110);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    // Normal frame until the next move finds the pointer over it again.
    EXPECT_EQ(button->getFlags(), 0);
    EXPECT_EQ(button->getFrame(), 0);
    EXPECT_FALSE(handCursorFor(button));
    // One pixel is enough, since it is the move event and not the position that brings hover back.
    move(111, 110);
    EXPECT_EQ(button->getFrame(), 1);
}

TEST_F(ButtonTest, ReleasesThatAreNotClicks)
{
    Button* button = addButton("b", 100, 100);
    // Pressed inside, released outside.
    press(110, 110);
    release(300, 300);
    // The press is forgotten as well, so a later release inside cannot complete it.
    EXPECT_EQ(button->getFlags(), 0);
    // A release inside whose press went elsewhere: hover, no click.
    press(300, 300);
    release(110, 110);
    EXPECT_EQ(button->getFlags(), Button::kHover);
    // A pointer dragged in with the left button held from elsewhere does not highlight.
    button->resetInput();
    move(110, 110, MOUSE_LEFT);
    EXPECT_EQ(button->getFlags(), 0);
    // Checked once at the end for all three sequences.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, ADisabledButtonLetsThePressThroughAndNeverClicks)
{
    Button* below = addButton("below", 100, 100);
    // Spans x from 110 to 150 over the lower button's 100 to 140. It is added later and so lies on
    // top, and the point (120, 110) is inside both.
    Button* disabled = addButton("disabled", 110, 100);
    disabled->setEnabled(false);
    // The frame changes within setEnabled(), before any input or frame is run.
    EXPECT_EQ(disabled->getFrame(), 3);
    move(120, 110);
    EXPECT_FALSE(handCursorFor(disabled));
    click(120, 110);
    // The disabled button neither clicks nor swallows the press, so the one beneath gets both
    // press and release.
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));
    EXPECT_EQ(disabled->getFrame(), 3);
    EXPECT_TRUE(below->isEnabled());
}

TEST_F(ButtonTest, TheTopmostOfOverlappingButtonsTakesTheClick)
{
    addButton("below", 100, 100);
    addButton("above", 120, 100);
    // x = 130 is inside both buttons, 100 to 140 and 120 to 160, and goes to the one added last; x
    // = 105 is inside the lower one alone.
    click(130, 110);
    click(105, 110);
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));
}

TEST_F(ButtonTest, HidingWhilePressedDropsTheStateInTheNextFrame)
{
    Button* button = addButton("b", 100, 100);
    press(110, 110);
    ASSERT_TRUE(handCursorFor(button));
    button->setVisible(false);
    // The state is checked after a frame has run, as no mouse event arrives to tell the hidden
    // button to let go.
    frame();
    EXPECT_EQ(button->getFlags(), 0);
    EXPECT_FALSE(handCursorFor(button));
    // The button's own record of its request must agree with the window's list, or a later request
    // could be skipped.
    EXPECT_FALSE(button->isCursorRequested());
}

TEST_F(ButtonTest, ThePointerLeavingTheWindowChangesNothing)
{
    Button* button = addButton("b", 100, 100);
    move(110, 110);
    window()->handleMouseLeave();
    frame();
    // Leaving the window sends no position, so hover and the hand cursor remain as the last move
    // left them.
    EXPECT_EQ(button->getFlags(), Button::kHover);
    EXPECT_TRUE(handCursorFor(button));
}

TEST_F(ButtonTest, ALuaOnClickWinsOverTheNativeCallback)
{
    Button* button = addButton("b", 100, 100);
    run("clicked = {}");
    // The handler gets the button as its first argument, which the recorded name proves.
    button->set(eval("{onClick = function(self, target) table.insert(clicked, self:getName()) end}"));
    click(110, 110);
    EXPECT_EQ(eval("#clicked").toNumber(), 1.0);
    EXPECT_EQ(eval("clicked[1]").toString(), "b");
    // The native callback is still installed but must not run in addition to the handler.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, AnOnClickStringRunsOnceAsTheBodyOfAFunctionOfSelf)
{
    Button* button = addButton("b", 100, 100);
    run("ran = 0; clicked = 0");
    // The text is run as a chunk when it is set, which raises ran to 1, and the function it
    // returns becomes the handler.
    button->set(eval("{onClick = 'ran = ran + 1; return function(self) clicked = clicked + 1 end'}"));
    // Read before the first click, so the run can only have come from set().
    EXPECT_EQ(eval("ran").toNumber(), 1.0);
    click(110, 110);
    EXPECT_EQ(eval("clicked").toNumber(), 1.0);
    EXPECT_TRUE(clicks.empty());

    // A bare word is no handler: the click takes the native path and the word stays.
    button->set(eval("{onClick = 'ok'}"));
    // The earlier handler is gone too. If it had stayed, the click below would raise clicked to 2.
    EXPECT_TRUE(button->getLuaVar().getField("onClick").isNil());
    EXPECT_EQ(button->getLuaVar().getField("__onClickString").toString(), "ok");
    click(110, 110);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    EXPECT_EQ(eval("clicked").toNumber(), 1.0);
}

TEST_F(ButtonTest, FireKeysComeFromTablesAndTextAndAreWrittenBack)
{
    SmartPtr<Button> button(new Button());
    // '#0D' is a hexadecimal code, 13; 'x' stands for itself; the plain number 5 is passed over
    // without an error.
    button->set(eval("{fireKey = {'#0D', 'x', 5}}"));
    // A second table adds to the keys already there and does not replace them.
    button->set(eval("{fireKey = {'Y'}}"));
    std::vector<int> codes;
    for (const KeyStroke& key : button->getFireKeys())
        codes.push_back(key.character);
    EXPECT_EQ(codes, (std::vector<int>{13, 'x', 'Y'}));
    // The key keeps its character 'Y', yet compares equal to 'y': key strokes match without regard
    // to case.
    EXPECT_EQ(button->getFireKeys()[2], KeyStroke('y'));

    PropertyStore store;
    ASSERT_TRUE(store.parse("<R><Button id='b' firekey='#0D, x'/></R>"));
    // Loading from a node replaces the three keys, unlike set(), and splits its text at the comma.
    button->loadFromProperties(store.getNode("b").get());
    codes.clear();
    for (const KeyStroke& key : button->getFireKeys())
        codes.push_back(key.character);
    EXPECT_EQ(codes, (std::vector<int>{13, 'x'}));

    LuaVar written = lua->newTable();
    button->writeProperties(written);
    // Codes are written in hexadecimal without leading zeros: 13 gives #D and 'x', which is 120,
    // gives #78. Lua lists start at 1.
    EXPECT_EQ(written.getField("fireKey").get(1).toString(), "#D");
    EXPECT_EQ(written.getField("fireKey").get(2).toString(), "#78");
    SmartPtr<Button> copy(new Button());
    copy->set(written);
    // Written keys must read back as the same list, so the output format has to stay one that
    // set() accepts.
    EXPECT_EQ(copy->getFireKeys(), button->getFireKeys());
}

TEST_F(ButtonTest, AFireKeyClicksOncePerPress)
{
    Button* letter = addButton("letter", 100, 100);
    letter->addFireKey('x');
    Button* enter = addButton("enter", 200, 100);
    enter->addFireKey(13);

    // A letter comes as key down, character and key up.
    key('X', true);
    // Key down shows the button as pressed, like a mouse press, but the click waits for key up.
    EXPECT_TRUE(letter->hasFlag(Button::kPressed));
    character('x');
    // The character event matches the fire key too and must not add a click of its own.
    EXPECT_TRUE(clicks.empty());
    key('X', false);
    EXPECT_EQ(clicks, (std::vector<std::string>{"letter"}));
    EXPECT_FALSE(letter->hasFlag(Button::kPressed));

    // Return: its key events carry a key code, its character is 13.
    clicks.clear();
    key(VK_RETURN, true);
    character(13);
    key(VK_RETURN, false);
    // One click in total, although both the key events and the character 13 match.
    EXPECT_EQ(clicks, (std::vector<std::string>{"enter"}));

    // A key up clicks without a key down before it; a disabled button ignores its keys.
    clicks.clear();
    key('X', false);
    letter->setEnabled(false);
    key('X', true);
    character('x');
    key('X', false);
    // The single click is from the lone key up; the full stroke after setEnabled(false) adds none.
    EXPECT_EQ(clicks, (std::vector<std::string>{"letter"}));
}

TEST_F(ButtonTest, MadeByTheRegistryFromTablesAndPropertyNodes)
{
    ObjectFactory* registry = app->getObjectFactory();
    // The table's class field selects the type, and the other fields reach the button as if by
    // set().
    SmartPtr<GameNode> fromTable = registry->createFromTable(
        eval("{class = 'Button', name = 't', enabled = false, highlightFrame = false, selfInputActive = false,"
             " clickSound = 'c', soundSection = 's', sounds = {over = 'o'}, hitMaskThreshold = 0.25}"));
    auto* table = dynamic_cast<Button*>(fromTable.get());
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->isEnabled());
    EXPECT_FALSE(table->getHighlightFrame());
    EXPECT_FALSE(table->selfInputActive);
    EXPECT_FLOAT_EQ(table->getThreshold(), 0.25f);
    // clickSound, soundSection and the nested sounds table all end in one table, under the keys
    // click, section and over.
    EXPECT_EQ(table->getSounds().getField("click").toString(), "c");
    EXPECT_EQ(table->getSounds().getField("over").toString(), "o");
    EXPECT_EQ(table->getSounds().getField("section").toString(), "s");
    table->setSoundId("click", "");
    EXPECT_TRUE(table->getSounds().getField("click").isNil());

    // The Lua class: its method and property, and the node's "isInside" reaching the button's.
    setGlobal("b", table->getLuaVar());
    EXPECT_FALSE(eval("b.enabled").toBoolean());
    // Assigning the property from Lua changes the native button, and the method below must do the
    // same.
    run("b.enabled = true");
    EXPECT_TRUE(table->isEnabled());
    run("b:setEnabled(false)");
    EXPECT_FALSE(eval("b:isEnabled()").toBoolean());

    LuaVar written = lua->newTable();
    table->writeProperties(written);
    EXPECT_FALSE(written.getField("enabled").toBoolean());
    // A missing field would also read as false, so the type is checked to show that the value was
    // really written.
    EXPECT_TRUE(written.getField("enabled").isBoolean());
    EXPECT_FALSE(written.getField("highlightFrame").toBoolean());
    EXPECT_FALSE(written.getField("selfInputActive").toBoolean());
    EXPECT_FLOAT_EQ(written.getField("hitMaskThreshold").toFloat(), 0.25f);
    EXPECT_EQ(written.getField("sounds").getField("over").toString(), "o");

    PropertyStore store;
    // Attribute names are in lower case here, while the Lua fields use mixed case.
    ASSERT_TRUE(store.parse("<R><Button id='b' name='x' enabled='false' clicksound='c' soundsection='s'"
                            " hitmaskthreshold='0.5'/></R>"));
    SmartPtr<GameNode> fromNode = registry->createFromNode(store.getNode("b").get());
    auto* node = dynamic_cast<Button*>(fromNode.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getName(), "x");
    EXPECT_FALSE(node->isEnabled());
    EXPECT_FLOAT_EQ(node->getThreshold(), 0.5f);
    EXPECT_EQ(node->getSounds().getField("click").toString(), "c");
}

TEST_F(ButtonTest, ResetKeepsTheHandlerAndTheHighlightSetting)
{
    Button* button = addButton("b", 100, 100);
    button->set(eval("{onClick = function() end, highlightFrame = false, fireKey = {'x'}, clickSound = 'c',"
                     " modal = true, hitMaskThreshold = 0.5}"));
    // Gives reset() a pressed state and a hand cursor request to clear, besides the settings.
    press(110, 110);
    button->reset();
    EXPECT_EQ(button->getFlags(), 0);
    EXPECT_FALSE(handCursorFor(button));
    EXPECT_TRUE(button->getFireKeys().empty());
    // The sounds are emptied but remain a table, so fields can be looked up after a reset.
    EXPECT_TRUE(button->getSounds().isTable());
    EXPECT_TRUE(button->getSounds().getField("click").isNil());
    EXPECT_FALSE(button->modal);
    // The threshold of 0.5 gives way to a negative value, which no setting in the 0 to 1 range can
    // be confused with.
    EXPECT_LT(button->getThreshold(), 0.0f);
    EXPECT_FALSE(button->getHighlightFrame());
    EXPECT_TRUE(button->getLuaVar().getField("onClick").isCallable());
}
