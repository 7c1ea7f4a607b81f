/*
 * Drives a text field as a user would: characters, key messages and mouse events go in, and the
 * text, selection, caret and callbacks are compared afterwards. The fixture puts each field at a
 * fixed place on the tree and notes its text changes, and it stands in for the clipboard and the
 * held keys. The helpers run a frame after sending input, so a test can check the result at once.
 * Positions are worked out from the font's own measures, not written as pixel numbers.
 */
#include "FontFixture.h"

#include "app/EngineFactories.h"
#include "core/KeyCodes.h"
#include "core/SystemHelpers.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "platform/Keyboard.h"
#include "render/BitmapFont.h"
#include "render/Font.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/ModifierBlink.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// One character but three bytes in UTF-8, so lengths in bytes and in characters differ for a
// masked text.
const char* const kBullet = "\xE2\x80\xA2";

// Fields on the game tree with the font "entry" (Latin-1 and the bullet, no Greek), a clipboard
// of the test's own, and messages from the window through the input handler.
class LabelInputTest : public FontFixture {
public:
    void SetUp() override
    {
        FontFixture::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        // Reading comes first, then writing. Both hooks capture this fixture, so TearDown has to
        // replace them before it is destroyed.
        setClipboardHooks({[this] { return clipboard; },
                           [this](const std::string& text) {
                               clipboard = text;
                               return true;
                           }});
        // Registered before a test makes its field, so that the message about the field's creation
        // is caught too.
        app->getMessageSender()->addListener(&messages);
    }
    void TearDown() override
    {
        app->getMessageSender()->removeListener(&messages);
        setClipboardHooks({});
        // Held keys are not part of the fixture; one left down by a test that stopped early would
        // otherwise reach the next test.
        Platform::releaseAllKeys();
        FontFixture::TearDown();
    }

    // A field at (100, 100), 300 x 24, its label at (4, 4) in the test font, a caret image, and
    // the given keys of its Lua table; its text changes are noted through the native callback.
    LabelInput* addField(const std::string& keys = "")
    {
        // The extra keys go last in the table. With none given, a trailing comma remains, which
        // Lua accepts.
        SmartPtr<GameNode> made = fromLua("{ class = 'LabelInput', x = 100, y = 100, width = 300, height = 24, "
                                          "label = { class = 'Label', font = 'entry', section = 'fonts', x = 4, "
                                          "y = 4 }, " +
                                          keys + " }");
        auto* field = dynamic_cast<LabelInput*>(made.get());
        EXPECT_TRUE(field);
        if (!field)
            return nullptr;
        field->setCursorImage(makeOpaqueImage(1, 2, 14));
        // Set only after the table has been applied, so a text given among the keys is not noted;
        // the notes begin with the first later change.
        field->m_Callback = [this](BaseObject*, BaseObject* sender) {
            notes.push_back("changed " + static_cast<LabelInput*>(sender)->getText().bytes());
        };
        GameNode::addChild(field, root());
        return field;
    }
    // The width of a text in the field's font, as the field measures its boundaries.
    float advance(const std::string& text)
    {
        return font->measureText(UTF8String(text), 0.0f, Font::kMaxAdvanceEnd, 0, -1);
    }
    // The screen x of the boundary before character i of the field's shown text.
    float boundaryX(LabelInput* field, int i)
    {
        // 100 is the field's x. The label's transform adds its own place and text offset, and the
        // caret offset is measured from there.
        return 100.0f + field->getLabel()->getTransformX() + field->caretOffset(i, Font::kMaxAdvanceEnd);
    }

    void send(MessageId id, int character, int keyCode)
    {
        app->getMessageSender()->send(Message(id, std::make_shared<KeyboardMessageData>(character, keyCode)));
        frame();
    }
    // Every character through the window's text input, as typing sends it.
    void type(const std::string& utf8)
    {
        const UTF8String text(utf8);
        // Steps by code point, not by byte: "ë" is two bytes but is sent as one character.
        for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it)
            window()->handleCharacter(static_cast<int>(it.codePoint));
        frame();
    }
    void keyDown(int keyCode) { send(MSG_KEY_DOWN, keyCodeCharacter(keyCode), keyCode); }
    void keyUp(int keyCode) { send(MSG_KEY_UP, keyCodeCharacter(keyCode), keyCode); }
    void key(int keyCode)
    {
        keyDown(keyCode);
        keyUp(keyCode);
    }
    void shiftKey(int keyCode)
    {
        // Shift stays down over both messages, since some keys act as they go down and others as
        // they come up.
        Platform::setVirtualKeyDown(VK_LSHIFT, true);
        key(keyCode);
        Platform::setVirtualKeyDown(VK_LSHIFT, false);
    }
    // Ctrl held with a letter, as the window sends it: the upper-case letter, no key code.
    void ctrl(char letter)
    {
        Platform::setVirtualKeyDown(VK_LCONTROL, true);
        send(MSG_KEY_DOWN, letter, 0);
        send(MSG_KEY_UP, letter, 0);
        Platform::setVirtualKeyDown(VK_LCONTROL, false);
    }
    void doubleClick(float x, float y)
    {
        // The last argument marks the press as the second of a double click. A frame runs before
        // the release, so the two are handled apart.
        window()->handleMouse(MSG_LEFT_DOWN, x, y, MOUSE_LEFT, true);
        frame();
        release(x, y);
    }
    static std::vector<int> selection(const LabelInput* field)
    {
        // Start, end, cursor. The cursor tells which end moves: {2, 3, 2} was extended to the
        // left, {3, 6, 6} to the right.
        return {field->getSelectionStart(), field->getSelectionEnd(), field->getCursorIndex()};
    }

    // Records the ids of the text fields' messages.
    struct MessageLog : public iMessageListener {
        void onMessage(const Message& message) override
        {
            // Relies on the ids of the text field messages lying together, from created to
            // destroyed.
            if (message.id >= MSG_TEXT_ENTRY_CREATED && message.id <= MSG_TEXT_ENTRY_DESTROYED)
                ids.push_back(message.id);
        }
        std::vector<int> ids;
    } messages;

    std::string clipboard;
};

} // namespace

TEST_F(LabelInputTest, TypingKeepsOnlyWhatTheFontTheFilterAndTheLimitsAllow)
{
    struct Case {
        const char* keys;
        const char* typed;
        const char* text;
        std::vector<std::string> notes;
    };
    // Adding 1 before cutting to a whole number keeps the limit from falling below the width of
    // three letters: a width of 30.4 would give 31. The fourth W must not fit. The string has to
    // outlive the cases, which keep a pointer into it.
    const std::string wide = "maxWidth = " + std::to_string(static_cast<int>(advance("WWW") + 1.0f));
    // A refused character gives no note, and typing goes on after it: in the first case the "!"
    // still arrives after two characters the font lacks.
    const Case cases[] = {
        {"", "Zoë Ω中!", "Zoë !", {"changed Z", "changed Zo", "changed Zoë", "changed Zoë ", "changed Zoë !"}},
        {"maxLength = 2", "abc", "ab", {"changed a", "changed ab"}},
        {"filter = '0123456789'", "a1b2", "12", {"changed 1", "changed 12"}},
        {wide.c_str(), "WWWW", "WWW", {"changed W", "changed WW", "changed WWW"}},
        // Return, Tab and Backspace arrive as characters too; they are no text.
        {"", "a\r\t\b\x7F", "a", {"changed a"}},
    };
    for (const Case& c : cases) {
        notes.clear();
        // The comma is added only after some keys; with none, it would follow the comma after the
        // label, which is a syntax error in Lua.
        LabelInput* field = addField(std::string(c.keys) + (*c.keys ? ", " : "") + "focused = true");
        ASSERT_TRUE(field);
        type(c.typed);
        EXPECT_STREQ(field->getText().c_str(), c.text) << c.keys;
        EXPECT_STREQ(field->getLabel()->getText().c_str(), c.text) << c.keys;
        // Counted in characters: "Zoë !" puts the cursor at 5 although it takes 6 bytes.
        EXPECT_EQ(field->getCursorIndex(), UTF8String(c.text).length()) << c.keys;
        EXPECT_EQ(notes, c.notes) << c.keys;
        // Takes the field off the tree, so that the next case's field does not share its place and
        // its input with this one.
        field->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}

TEST_F(LabelInputTest, SetTextFiltersAndCutsToTheWidthButTheXmlTextIsTakenAsGiven)
{
    // Rounds to the nearest whole number, so that a measure a hair below 40 does not become 39 and
    // cost the fourth letter.
    const int limit = static_cast<int>(advance("abcd") + 0.5f);
    LabelInput* field = addField("maxWidth = " + std::to_string(limit));
    ASSERT_TRUE(field);
    field->set(eval("{ text = 'abcdefgh' }"));
    EXPECT_STREQ(field->getText().c_str(), "abcd");
    EXPECT_EQ(notes, (std::vector<std::string>{"changed abcd"})) << "once, with the cut text";
    notes.clear();
    field->setText(UTF8String("xyΩ"));
    EXPECT_STREQ(field->getText().c_str(), "xy") << "Greek is not in the font";
    EXPECT_EQ(notes, (std::vector<std::string>{"changed xy"}));
    notes.clear();
    field->setText(UTF8String("xy"));
    EXPECT_TRUE(notes.empty()) << "no change, no event";

    // The text attribute goes in unchecked: all 11 characters stay despite a maxlength of 2, and
    // so does the Greek letter. The limit itself is stored all the same.
    SmartPtr<GameNode> made = fromXml("<LabelInput id='n' width='100' height='20' maxlength='2' text='Ω long text'>"
                                      "<Label id='label' font='entry' section='fonts'/></LabelInput>");
    auto* fromXmlField = dynamic_cast<LabelInput*>(made.get());
    ASSERT_TRUE(fromXmlField);
    EXPECT_STREQ(fromXmlField->getText().c_str(), "Ω long text");
    EXPECT_STREQ(fromXmlField->getLabel()->getText().c_str(), "Ω long text");
    EXPECT_EQ(fromXmlField->getLabel()->getParent(), fromXmlField);
    EXPECT_EQ(fromXmlField->getMaxLength(), 2);
}

TEST_F(LabelInputTest, EditingKeysMoveSelectAndDelete)
{
    LabelInput* field = addField("text = 'abcdef', focused = true");
    ASSERT_TRUE(field);
    // Puts the caret between "c" and "d" with nothing selected; 3 is the fixed end for the shift
    // steps that follow.
    field->moveCursor(3, false, true);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
        std::vector<int> selection; // start, end, cursor
    };
    // Each step goes on from the state the last one left. During the shift steps the fixed end
    // stays at 3 while the cursor goes to 2, 1, 2 and then 6, which turns the selection over to
    // the other side. Backspace and Delete act on different halves of a key stroke, so their down
    // and up messages are sent as separate steps.
    const Step steps[] = {
        {"shift left", [&] { shiftKey(KEY_LEFT); }, "abcdef", {2, 3, 2}},
        {"shift left again", [&] { shiftKey(KEY_LEFT); }, "abcdef", {1, 3, 1}},
        {"shift right", [&] { shiftKey(KEY_RIGHT); }, "abcdef", {2, 3, 2}},
        {"shift end", [&] { shiftKey(KEY_END); }, "abcdef", {3, 6, 6}},
        {"home collapses", [&] { key(KEY_HOME); }, "abcdef", {0, 0, 0}},
        {"backspace at the start", [&] { key(KEY_BACKSPACE); }, "abcdef", {0, 0, 0}},
        {"right", [&] { key(KEY_RIGHT); }, "abcdef", {1, 1, 1}},
        {"backspace acts as it comes up", [&] { keyDown(KEY_BACKSPACE); }, "abcdef", {1, 1, 1}},
        {"...now", [&] { keyUp(KEY_BACKSPACE); }, "bcdef", {0, 0, 0}},
        {"delete acts as it goes down", [&] { keyDown(KEY_DELETE); }, "cdef", {0, 0, 0}},
        {"and on each repeat", [&] { keyDown(KEY_DELETE); }, "def", {0, 0, 0}},
        {"not as it comes up", [&] { keyUp(KEY_DELETE); }, "def", {0, 0, 0}},
        {"shift home from the end", [&] { key(KEY_END), shiftKey(KEY_HOME); }, "def", {0, 3, 0}},
        {"delete takes the selection", [&] { key(KEY_DELETE); }, "", {0, 0, 0}},
        {"delete on nothing", [&] { key(KEY_DELETE); }, "", {0, 0, 0}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_STREQ(field->getText().c_str(), step.text) << step.what;
        EXPECT_EQ(selection(field), step.selection) << step.what;
    }
    // Four changes for all the steps: backspace at the start and delete on an empty text report
    // nothing.
    EXPECT_EQ(notes, (std::vector<std::string>{"changed bcdef", "changed cdef", "changed def", "changed "}));
}

TEST_F(LabelInputTest, TheClipboardCopiesCutsAndPastesThroughTheFilterAndTheLimits)
{
    LabelInput* field = addField("text = 'hello', focused = true, maxLength = 8");
    ASSERT_TRUE(field);
    ctrl('C');
    EXPECT_EQ(clipboard, "hello") << "no selection: the whole text";
    // Places the caret at 1, then extends the selection to 3, which covers the "el" of "hello".
    field->moveCursor(1, false, true);
    field->moveCursor(3, true, false);
    ctrl('C');
    EXPECT_EQ(clipboard, "el");
    ctrl('X');
    EXPECT_EQ(clipboard, "el");
    EXPECT_STREQ(field->getText().c_str(), "hlo");
    EXPECT_EQ(selection(field), (std::vector<int>{1, 1, 1}));
    clipboard = "EL";
    // The caret stands at 1 in "hlo", so the two letters go in after the "h" and the caret moves
    // behind them, to 3.
    ctrl('V');
    EXPECT_STREQ(field->getText().c_str(), "hELlo");
    EXPECT_EQ(field->getCursorIndex(), 3);
    clipboard = "1234";
    ctrl('V');
    EXPECT_STREQ(field->getText().c_str(), "hELlo") << "nine characters: the whole paste is refused";
    ctrl('A');
    EXPECT_EQ(selection(field), (std::vector<int>{0, 5, 5}));
    field->setFilter(UTF8String("0123456789"));
    // The "a" is filtered out and the rest goes in, unlike a paste that is too long, which is
    // refused whole.
    clipboard = "1a2";
    ctrl('V');
    EXPECT_STREQ(field->getText().c_str(), "12") << "the paste replaces the selection, filtered";
    ctrl('X');
    EXPECT_EQ(clipboard, "12") << "no selection: the whole text";
    EXPECT_STREQ(field->getText().c_str(), "");
}

TEST_F(LabelInputTest, APasswordIsNeverShownOrCopied)
{
    // Set as plain text first, then switched to password mode.
    LabelInput* field = addField("text = 'secret', focused = true");
    ASSERT_TRUE(field);
    // Measured before the switch, so that it can be compared with the offset over the bullets.
    const float plainEnd = field->caretOffset(6, Font::kMaxAdvanceEnd);
    field->setPassword(true);
    std::string bullets;
    for (int i = 0; i < 6; ++i)
        bullets += kBullet;
    EXPECT_EQ(field->getLabel()->getText().bytes(), bullets) << "masked at once";
    EXPECT_NE(field->caretOffset(6, Font::kMaxAdvanceEnd), plainEnd) << "the caret measures the bullets";
    EXPECT_FLOAT_EQ(field->caretOffset(6, Font::kMaxAdvanceEnd), advance(bullets));
    // Moves the caret behind the last character, so that the "!" is appended.
    key(KEY_END);
    type("!");
    EXPECT_EQ(field->getLabel()->getText().bytes(), bullets + kBullet);
    EXPECT_STREQ(field->getText().c_str(), "secret!");

    // A marker value: if copy or cut wrote either the password or its bullets, it would be gone.
    clipboard = "untouched";
    ctrl('C');
    EXPECT_EQ(clipboard, "untouched");
    ctrl('X');
    EXPECT_EQ(clipboard, "untouched") << "cut removes without copying";
    EXPECT_STREQ(field->getText().c_str(), "");
    clipboard = "pw";
    ctrl('V');
    EXPECT_STREQ(field->getText().c_str(), "pw");
    // A new mask is applied to the text already there: two characters, two stars.
    field->setPasswordMask(UTF8String("*"));
    EXPECT_STREQ(field->getLabel()->getText().c_str(), "**");

    // A label given later shows the mask too.
    field->set(eval("{ label = { class = 'Label', font = 'entry', section = 'fonts' } }"));
    EXPECT_STREQ(field->getLabel()->getText().c_str(), "**");
}

TEST_F(LabelInputTest, ThePointerPlacesTheCaretAtTheNearestBoundaryAndDragsASelection)
{
    LabelInput* field = addField("text = 'hello world'");
    ASSERT_TRUE(field);
    // A point 0.4 of the way from boundary 2 to boundary 3 is nearer to 2. Points beyond the text
    // give its ends: x = 50 lies left of the field and yields 0, and x = 390 lies behind the text
    // and yields its length, 11.
    const float b2 = boundaryX(field, 2), b3 = boundaryX(field, 3);
    click(b2 + (b3 - b2) * 0.4f, 110);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->getCursorIndex(), 2);
    EXPECT_EQ(field->charIndexAt(b2 + (b3 - b2) * 0.5f, 110), 3) << "a tie goes to the later boundary";
    EXPECT_EQ(field->charIndexAt(50, 110), 0);
    EXPECT_EQ(field->charIndexAt(390, 110), 11);

    // Press at 1, drag to 4, release at 5: the release moves the end of the selection once more,
    // so it ends at 5 and not at 4.
    press(boundaryX(field, 1), 110);
    move(boundaryX(field, 4), 110, MOUSE_LEFT);
    EXPECT_TRUE(field->isCursorRequested()) << "the text cursor while selecting";
    release(boundaryX(field, 5), 110);
    EXPECT_EQ(selection(field), (std::vector<int>{1, 5, 5}));
    EXPECT_STREQ(field->selectedText().c_str(), "ello");
    // The start of the selection is measured with kMaxInnerRight, whereas the caret's boundaries
    // above use kMaxAdvanceEnd.
    EXPECT_FLOAT_EQ(field->getSelectionStartX(), field->caretOffset(1, Font::kMaxInnerRight));

    // A press outside gives up the focus, and still reaches what lies beneath.
    addButton("under", root(), 0, 300, 50, 50);
    // Adding the field again puts it after the button, so it is offered the press first and has to
    // let it pass.
    GameNode::addChild(field, root());
    click(20, 320);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(selection(field), (std::vector<int>{11, 11, 11})) << "the caret goes to the end";
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST_F(LabelInputTest, ADoubleClickSelectsAWord)
{
    struct Case {
        const char* text;
        int at;
        const char* selected;
        int cursor;
    };
    // "at" is the index of the character clicked on, and the cursor lands at the end of the
    // selection. In "the end." that is character 5, the "n": the selection runs from 4 to 7 and
    // leaves out the full stop.
    const Case cases[] = {
        {"hello world", 2, "hello ", 6}, // the following space comes along
        {"the end.", 5, "end", 7},       // a full stop does not
        {"one,two", 5, "two", 7},
        {"word", 1, "word", 4},
    };
    for (const Case& c : cases) {
        LabelInput* field = addField(std::string("text = '") + c.text + "'");
        ASSERT_TRUE(field);
        // The middle of the character, less half a pixel. The exact middle is a tie, which would
        // go to the later boundary: between 20 and 28, a click at 24 gives the next character,
        // while 23.5 stays with this one.
        const float x = (boundaryX(field, c.at) + boundaryX(field, c.at + 1)) / 2 - 0.5f;
        doubleClick(x, 110);
        EXPECT_STREQ(field->selectedText().c_str(), c.selected) << c.text;
        EXPECT_EQ(field->getCursorIndex(), c.cursor) << c.text;
        field->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}

TEST_F(LabelInputTest, ReturnEscapeAndTabGiveUpTheFocusAndTellLua)
{
    LabelInput* field = addField("text = 'abc', focused = true");
    ASSERT_TRUE(field);
    setGlobal("field", field->getLuaVar());
    // Each handler notes its name, whether it was called on the field itself, and its second
    // argument, which is nil for all three.
    run("for _, event in ipairs { 'onReturn', 'onEscape', 'onTab' } do "
        "  field[event] = function(self, target) note(event .. ' ' .. tostring(self == field) .. ' ' .. "
        "tostring(target)) end "
        "end");
    for (int keyCode : {KEY_RETURN, KEY_ESCAPE, KEY_TAB}) {
        // The key before took the focus away, so it is given back. The caret is set to 1 so that
        // its jump to the end, 3, can be seen.
        field->setFocused(true);
        field->moveCursor(1, false, true);
        keyDown(keyCode);
        EXPECT_TRUE(field->isFocused()) << "acts as the key comes up";
        keyUp(keyCode);
        EXPECT_FALSE(field->isFocused());
        EXPECT_EQ(field->getCursorIndex(), 3);
        EXPECT_FALSE(field->getCaret()->isVisible());
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"onReturn true nil", "onEscape true nil", "onTab true nil"}));
    notes.clear();
    // The loop has left the field without the focus. Its callback is still set, so a typed
    // character would be noted as well.
    key(KEY_RETURN);
    type("x");
    EXPECT_TRUE(notes.empty()) << "an unfocused field hears no keys";
}

TEST_F(LabelInputTest, KeysTheFocusedFieldTakesDoNotFireAButtonBeneath)
{
    Button* button = addButton("beneath", root(), 0, 0, 50, 50);
    // The key messages carry the upper-case letter and so does the fire key, while the typed
    // character is a lower-case "p".
    button->addFireKey('P');
    LabelInput* field = addField("focused = true");
    ASSERT_TRUE(field);
    // P goes down, is typed, comes up.
    send(MSG_KEY_DOWN, 'P', 0);
    type("p");
    send(MSG_KEY_UP, 'P', 0);
    EXPECT_TRUE(clicks.empty());
    EXPECT_STREQ(field->getText().c_str(), "p");
    field->setFocused(false);
    send(MSG_KEY_DOWN, 'P', 0);
    send(MSG_KEY_UP, 'P', 0);
    // One click for the whole stroke, down and up together.
    EXPECT_EQ(clicks, (std::vector<std::string>{"beneath"})) << "without the focus the key goes on";
}

TEST_F(LabelInputTest, TheCaretBlinksWhileFocusedAndTheFieldAnnouncesItself)
{
    LabelInput* field = addField("");
    ASSERT_TRUE(field);
    Sprite* caret = field->getCaret();
    ASSERT_TRUE(caret && field->getCaretBlink());
    EXPECT_EQ(caret->getParent(), field);
    EXPECT_FALSE(caret->isVisible());
    field->setFocused(true);
    EXPECT_TRUE(caret->isVisible());
    type("ab");
    // The caret is a child of the field, so its x is relative to the field and lacks the 100 that
    // boundaryX() adds.
    EXPECT_FLOAT_EQ(caret->getX(), field->getLabel()->getTransformX() + advance("ab"));
    EXPECT_FLOAT_EQ(caret->getY(), field->getLabel()->getTransformY());

    // Shown 300 ms, hidden 100 ms, changed in place.
    field->setBlinkDurations(300, 100);
    std::shared_ptr<ModifierBlink> blink = field->getCaretBlink();
    AnimTree& tree = *app->getAnimTree();
    std::vector<float> alphas;
    // Eight steps of 50 ms end at 50 to 400 ms. The caret is shown up to 250, hidden at 300 and
    // 350, and shown again at 400, so a phase ends exactly when its time is reached.
    for (int i = 0; i < 8; ++i) {
        tree.frameStep(50);
        alphas.push_back(caret->getAlpha());
    }
    EXPECT_EQ(field->getCaretBlink(), blink);
    EXPECT_EQ(alphas, (std::vector<float>{1, 1, 1, 1, 1, 0, 0, 1})) << "shown 300 ms, hidden 100 ms";
    // Both times 0: no blink, the caret stays shown.
    field->setBlinkDurations(0, 0);
    EXPECT_FALSE(field->getCaretBlink());
    EXPECT_FLOAT_EQ(caret->getAlpha(), 1.0f);
    field->setCursorImage(nullptr);
    EXPECT_FALSE(field->getCaret());
    // The caret is only marked as removed here; the old pointer can still be read because the tree
    // has not been purged yet.
    EXPECT_TRUE(caret->isRemoved());

    const size_t sent = messages.ids.size();
    field->setFocused(true);
    EXPECT_EQ(messages.ids.size(), sent) << "no caret, no focus message";
    field->setRemoved(true);
    // The purge lets go of the field, which sends its last message; the pointer must not be used
    // after this.
    GameNode::purgeRemovedNodes(root());
    // Three ids are needed for the first, second and last to be different entries. They are
    // compared as plain numbers, so renumbering the messages would show up here.
    ASSERT_GE(messages.ids.size(), 3u);
    EXPECT_EQ(messages.ids.front(), 1824);
    EXPECT_EQ(messages.ids[1], 1825);
    EXPECT_EQ(messages.ids.back(), 1826);
}

TEST_F(LabelInputTest, ADialogHearsTheTextChangesOfItsField)
{
    SmartPtr<GameNode> made = fromLua("{ class = 'Dialog', name = 'ask' }");
    auto* dialog = dynamic_cast<Dialog*>(made.get());
    ASSERT_TRUE(dialog);
    GameNode::addChild(dialog, root());
    setGlobal("dialog", dialog->getLuaVar());
    run("function dialog:handleCommand(command, sender) note(command .. ' ' .. tostring(sender ~= nil)) end");
    // Made without addField(), whose callback would note the changes too; here the only note comes
    // from the dialog's handler.
    SmartPtr<GameNode> field = fromLua("{ class = 'LabelInput', name = 'NAME', width = 100, height = 20, "
                                       "label = { class = 'Label', font = 'entry', section = 'fonts' } }");
    // Connects the field to the dialog: from here on, a change of its text calls handleCommand()
    // with the field's name as the command and the field's side as a sender that is not nil.
    dialog->addComponent(field.get(), true);
    static_cast<LabelInput*>(field.get())->setText(UTF8String("Ann"));
    EXPECT_EQ(notes, (std::vector<std::string>{"NAME true"}));
}
