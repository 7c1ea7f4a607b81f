/*
 * Runs a text entry field: it keeps the real text, a cursor index and a selection, and shows them
 * through a child label and a caret sprite. Key, character and mouse handlers turn input into
 * moveCursor, insertText or deleteCharacters; accepted edits end in setText, which filters, cuts
 * to the width, updates the label and fires textChanged. Indices count characters of the real
 * text, while caret positions are measured on the shown text, which is masked in password mode.
 * updateCursor has to follow a change of text, cursor or label, and normaliseSelection a change of
 * the selection's ends, since drawing uses the stored edges.
 */
#include "gui/LabelInput.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/PropertyNode.h"
#include "core/SystemHelpers.h"
#include "gui/Label.h"
#include "render/Font.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/ModifierBlink.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <algorithm>
#include <cmath>

namespace VQ2 {

const char* const LabelInput::kDefaultPasswordMask = "\xE2\x80\xA2";

namespace {

// The arguments run alpha, red, green, blue: this is magenta at half opacity, the border opaque
// black.
const Color kSelectionColor(0.5f, 1.0f, 0.0f, 1.0f);
const Color kBorderColor(1.0f, 0.0f, 0.0f, 0.0f);
// What a double click takes as the ends of a word.
const char* const kWordSeparators = "\t., ";

ObjectFactory* labelInputRegistry()
{
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

ResourceManager* labelInputResources()
{
    Application* application = getApplication();
    return application ? application->getResourceManager() : nullptr;
}

} // namespace

LabelInput::LabelInput(float x, float y, float width, float height)
    : Sprite(x, y, width, height), m_PasswordMask(kDefaultPasswordMask), m_SelectionColor(kSelectionColor),
      m_BorderColor(kBorderColor), m_HoverCursor(kTextCursorId, this)
{
    setLuaClass("LabelInput");
    setBlinkDurations(500, 500);
    updateCursor();
    sendMessage(MSG_TEXT_ENTRY_CREATED);
}

LabelInput::~LabelInput()
{
    sendMessage(MSG_TEXT_ENTRY_DESTROYED);
    // The hover cursor was given a pointer to this field, so it is switched off while the field
    // still exists.
    wantHoverCursor(false);
    // Released, not removed: the tree lets go of its children itself.
    m_Caption.reset();
    m_CaretBlink.reset();
    m_Label.reset();
    m_Caret.reset();
}

void LabelInput::sendMessage(int id)
{
    Application* application = getApplication();
    if (MessageSender* sender = application ? application->getMessageSender() : nullptr)
        sender->send(Message(static_cast<MessageId>(id)));
}

// --- measuring ----------------------------------------------------------------------------------

UTF8String LabelInput::displayText(const UTF8String& text) const
{
    if (!m_Password)
        return text;
    UTF8String masked;
    for (int32_t i = 0, n = text.length(); i < n; ++i)
        masked.append(m_PasswordMask.bytes());
    return masked;
}

// The index counts characters from the start, so 0 is the left end. The extent picks the edge the
// font reports: the caret and mouse hits use kMaxAdvanceEnd, the selection kMaxInnerRight.
float LabelInput::caretOffset(int index, int extent) const
{
    return m_Label ? m_Label->measureText(displayText(m_Text), extent, index) : 0.0f;
}

float LabelInput::widthOf(const UTF8String& text) const
{
    return m_Label ? m_Label->measureText(text, Font::kMaxRight, -1) : 0.0f;
}

bool LabelInput::fontHas(uint32_t codePoint) const
{
    // A field without a font takes every character: it has nothing to draw them with anyway.
    const Font* font = m_Label ? m_Label->getFontRef().get() : nullptr;
    return !font || const_cast<Font*>(font)->hasChar(codePoint);
}

// The filter lists the characters allowed, and an empty one allows all that the font has. Refused
// characters drop out one by one; the rest keep their order.
UTF8String LabelInput::filterText(const UTF8String& text) const
{
    UTF8String kept;
    for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it) {
        const uint32_t c = it.codePoint;
        if (fontHas(c) && (m_Filter.empty() || m_Filter.indexOfCodePoint(c) >= 0))
            kept.appendCodePoint(c);
    }
    return kept;
}

int LabelInput::clampToText(int index) const
{
    return std::max(0, std::min(index, static_cast<int>(m_Text.length())));
}

// --- the text -----------------------------------------------------------------------------------

void LabelInput::setText(const UTF8String& text)
{
    UTF8String kept = filterText(text);
    UTF8String shown = displayText(kept);
    // Zero or a negative number, such as the -1 that reset stores, means no limit.
    if (m_MaxWidth >= 1) {
        // Cut from the end until the shown text fits.
        while (!shown.empty() && widthOf(shown) > static_cast<float>(m_MaxWidth)) {
            kept.erase(kept.length() - 1, 1);
            // A mask of several characters goes a whole mask at a time.
            shown = displayText(kept);
        }
    }
    if (m_Label)
        m_Label->setText(shown);
    // The new text is stored before the event, so a handler that reads it gets the new value, and
    // one that sets the same text again causes no second event. The cursor is clamped afterwards,
    // against whatever text the handler left.
    if (kept != m_Text) {
        m_Text = kept;
        fire(*this, "textChanged");
    }
    m_CursorIndex = clampToText(m_CursorIndex);
    updateCursor();
}

void LabelInput::setPassword(bool on)
{
    m_Password = on;
    // The label shows the new mode at once: a password is never left in plain sight.
    if (m_Label)
        m_Label->setText(displayText(m_Text));
    updateCursor();
}

void LabelInput::setPasswordMask(const UTF8String& mask)
{
    m_PasswordMask = mask;
    if (m_Label && m_Password)
        m_Label->setText(displayText(m_Text));
    updateCursor();
}

UTF8String LabelInput::selectedText() const
{
    return m_Text.substr(m_SelectionStart, m_SelectionEnd - m_SelectionStart);
}

// Replaces the selection, or inserts at the cursor when there is none. With "hello", the range 1
// to 3 selected and "XY" inserted, the erase leaves "hlo", p is 1, the result is "hXYlo" and the
// cursor ends at 3. An empty text just deletes the selection, which is how cutting works.
void LabelInput::insertText(const UTF8String& text)
{
    UTF8String changed = m_Text;
    const UTF8String kept = filterText(text);
    int p = m_CursorIndex;
    if (m_SelectionStart != m_SelectionEnd) {
        const int from = std::max(m_SelectionStart, 0);
        const int to = std::min(m_SelectionEnd, static_cast<int>(changed.length()));
        if (to > from)
            changed.erase(from, to - from);
        p = m_SelectionStart;
    }
    if (p < changed.length()) {
        const int at = std::max(p, 0);
        UTF8String joined = changed.substr(0, at);
        joined.append(kept.bytes());
        joined.append(changed.substr(at).bytes());
        changed = joined;
    } else {
        changed.append(kept.bytes());
    }
    // Too long a result is refused whole, not cut: with a limit of 5, "abcd" plus "xy" stays
    // "abcd", and a selection that was to be replaced stays too.
    if (m_MaxLength > 0 && changed.length() > m_MaxLength)
        return;
    if (m_MaxWidth > 0 && widthOf(changed) > static_cast<float>(m_MaxWidth))
        return;
    m_CursorIndex = clampToText(p);
    updateCursor();
    setText(changed);
    // Only the characters that passed the filter count, and the clamp covers a text that setText
    // cut to fit the width.
    m_CursorIndex = clampToText(kept.length() + p);
    updateCursor();
    collapseSelection(m_CursorIndex);
}

void LabelInput::typeCharacter(uint32_t codePoint)
{
    // Refused characters must stop here: insertText would filter them to an empty text and still
    // delete the selection.
    if (codePoint == 0 || !fontHas(codePoint) || (!m_Filter.empty() && m_Filter.indexOfCodePoint(codePoint) < 0))
        return;
    // Control characters (Backspace, Tab, Return) are not text.
    if (codePoint < 0x20 || codePoint == 0x7F)
        return;
    insertText(UTF8String(UTF8String::fromCodePoint(codePoint)));
}

void LabelInput::deleteCharacters(bool backwards)
{
    if (m_Text.empty())
        return;
    // Without a selection one character is chosen: at cursor 3 Backspace takes 2 to 3 and Delete 3
    // to 4. At the ends of the text the range falls outside it, -1 to 0 or length to length + 1,
    // which the limits below reduce to nothing, so nothing is erased.
    if (m_SelectionStart == m_SelectionEnd) {
        m_SelectionStart = backwards ? m_CursorIndex - 1 : m_CursorIndex;
        m_SelectionEnd = m_SelectionStart + 1;
    }
    UTF8String changed = m_Text;
    const int from = std::max(m_SelectionStart, 0);
    const int to = std::min(m_SelectionEnd, static_cast<int>(changed.length()));
    if (to > from)
        changed.erase(from, to - from);
    m_CursorIndex = clampToText(m_SelectionStart);
    updateCursor();
    setText(changed);
    collapseSelection(m_CursorIndex);
}

// --- caret and selection ------------------------------------------------------------------------

void LabelInput::collapseSelection(int index)
{
    m_SelectionStart = m_SelectionEnd = index;
    // A collapse also ends a mouse drag, so the drag flag has to be set after the collapse, as
    // onMouseDown does.
    m_MouseSelecting = false;
}

// Puts the ends in order and stores their pixel positions, which draw uses without measuring
// again. Code that sets the ends of a selection that is to be shown must call this afterwards.
void LabelInput::normaliseSelection()
{
    if (m_SelectionStart > m_SelectionEnd)
        std::swap(m_SelectionStart, m_SelectionEnd);
    m_SelectionStartX = caretOffset(m_SelectionStart, Font::kMaxInnerRight);
    m_SelectionEndX = caretOffset(m_SelectionEnd, Font::kMaxInnerRight);
}

// The old cursor position tells which end moves. With 2 to 5 selected and the cursor at 5, a move
// to 7 gives 2 to 7, and a move to 0 gives 2 to 0, which normaliseSelection swaps to 0 to 2. From
// an empty selection at 3, a move right sets the end and a move left the start. The collapse
// argument counts only when extend is false.
void LabelInput::moveCursor(int position, bool extend, bool collapse)
{
    const int old = m_CursorIndex;
    m_CursorIndex = clampToText(position);
    if (extend) {
        if (old == m_SelectionStart) {
            if (m_SelectionStart == m_SelectionEnd && m_CursorIndex > old)
                m_SelectionEnd = m_CursorIndex;
            else
                m_SelectionStart = m_CursorIndex;
        } else {
            m_SelectionEnd = m_CursorIndex;
        }
        normaliseSelection();
    } else if (collapse) {
        collapseSelection(m_CursorIndex);
    }
    updateCursor();
}

void LabelInput::updateCursor()
{
    if (!m_Caret || !m_Label)
        return;
    // The caret stands behind the first m_CursorIndex characters of the shown text. The label's
    // anchor is taken off because the measure starts at the text's left edge; m_CaretX and
    // m_CaretY shift the image further.
    m_Caret->setX(m_Label->getTransformX() + caretOffset(m_CursorIndex, Font::kMaxAdvanceEnd) - m_Label->getAnchor().x +
                  m_CaretX);
    m_Caret->setY(m_Label->getTransformY() + m_CaretY);
    // Last, so that it is drawn over the text.
    GameNode::addChild(m_Caret.get(), this);
}

// Gives the character boundary nearest to the point. With boundaries at 0, 10 and 22, a local x of
// 14 lies 4 from one and 8 from the next and gives 1; 17 gives 2. A tie at 16 goes to the right,
// and points beyond the last boundary give the length.
int LabelInput::charIndexAt(float x, float y)
{
    if (m_Text.empty() || !m_Label)
        return 0;
    const float local = m_Label->globalToLocal(x, y).x;
    if (local <= 0.0f)
        return 0;
    // One layout of the shown text gives every boundary at once.
    const int length = m_Text.length();
    float previous = 0.0f;
    for (int i = 0; i <= length; ++i) {
        const float boundary = caretOffset(i, Font::kMaxAdvanceEnd);
        if (local < boundary) {
            if (i > 0 && std::fabs(local - previous) < std::fabs(local - boundary))
                return i - 1;
            return i;
        }
        previous = boundary;
    }
    return length;
}

void LabelInput::setFocused(bool focused)
{
    m_Focused = focused;
    if (!m_Caret)
        return;
    m_Caret->setVisible(focused);
    if (!focused) {
        // Keys let go while the field had no focus must not act once it has it again.
        m_LeftHeld = m_RightHeld = m_DeleteHeld = false;
        m_CursorIndex = m_Text.length();
        collapseSelection(m_CursorIndex);
        updateCursor();
    } else {
        sendMessage(MSG_TEXT_ENTRY_FOCUSED);
    }
}

void LabelInput::setCursorImage(const std::shared_ptr<Image>& image)
{
    if (image) {
        if (!m_Caret)
            m_Caret = SmartPtr<Sprite>(new Sprite(0.0f, 0.0f));
        m_Caret->assignImage(image);
        GameNode::addChild(m_Caret.get(), this);
        createCaretBlink();
        updateCursor();
        return;
    }
    if (m_Caret) {
        dropCaretBlink();
        m_Caret->setRemoved(true);
        m_Caret.reset();
    }
}

void LabelInput::dropCaretBlink()
{
    // The animation tree was given the blink too, so dropping this pointer alone is not enough; it
    // has to be marked as removed.
    if (m_CaretBlink)
        m_CaretBlink->setRemoved(true);
    m_CaretBlink.reset();
}

void LabelInput::createCaretBlink()
{
    if (!m_Caret)
        return;
    dropCaretBlink();
    if (m_BlinkOn > 0 || m_BlinkOff > 0) {
        m_CaretBlink =
            makeModifierBlink(SmartPtr<GameNode>(m_Caret.get()), 0.0f, 1.0f, 0, 0, m_BlinkOn, m_BlinkOff, -1);
        Application* application = getApplication();
        if (application && application->getAnimTree())
            application->getAnimTree()->add(m_CaretBlink);
    } else {
        // No time to blink in: the caret stays shown.
        m_Caret->setAlpha(1.0f);
    }
    // Shows or hides the caret again to match the focus, whichever way the blink was set up.
    setFocused(m_Focused);
}

void LabelInput::setBlinkDurations(int on, int off)
{
    // Three cases: a running blink takes new times in place; going from some time to none or back,
    // such as 500 and 500 to 0 and 0, rebuilds it; without a caret the times wait for
    // createCaretBlink. The old state has to be read before the fields are overwritten.
    const bool hadTime = m_BlinkOn > 0 || m_BlinkOff > 0;
    m_BlinkOn = on;
    m_BlinkOff = off;
    const bool hasTime = on > 0 || off > 0;
    if (m_CaretBlink && hasTime)
        m_CaretBlink->setHoldTimes(on, off);
    else if (m_Caret && hadTime != hasTime)
        createCaretBlink();
}

// --- events -------------------------------------------------------------------------------------

void LabelInput::fire(iGuiMethod& method, const char* name)
{
    // The handler is looked up by name on the Lua peer at each firing, so one assigned later is
    // found; without a peer table an empty value is passed.
    method.invoke(m_LuaPeer.isTable() ? m_LuaPeer.getField(name) : LuaVar(), this);
}

void LabelInput::wantHoverCursor(bool wanted)
{
    // The check keeps activate and deactivate in pairs, however often the mouse handlers ask.
    if (wanted == m_HoverCursor.active)
        return;
    if (wanted)
        m_HoverCursor.activate();
    else
        m_HoverCursor.deactivate();
    m_HoverCursor.active = wanted;
}

void LabelInput::resetInput()
{
    wantHoverCursor(false);
}

bool LabelInput::isInside(float x, float y)
{
    return Sprite::isInside(x, y) || (m_Label && m_Label->isInside(x, y));
}

void LabelInput::copyToClipboard()
{
    // Without a selection the whole text is copied. This is the real text even in password mode,
    // so callers have to test m_Password first.
    setClipboardText(m_SelectionStart != m_SelectionEnd ? selectedText().bytes() : m_Text.bytes());
}

// --- keys ---------------------------------------------------------------------------------------

bool LabelInput::onKeyDown(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!m_Focused || !key)
        return false;
    switch (key->keyCode) {
    case KEY_DELETE:
        m_DeleteHeld = true;
        break;
    case KEY_LEFT:
        m_LeftHeld = true;
        break;
    case KEY_RIGHT:
        m_RightHeld = true;
        break;
    default:
        break;
    }
    if (isKeyDown(KEY_CONTROL)) {
        switch (key->character) {
        case 'A':
            m_SelectionStart = 0;
            m_SelectionEnd = m_Text.length();
            normaliseSelection();
            m_CursorIndex = m_Text.length();
            updateCursor();
            break;
        case 'C':
            if (!m_Password)
                copyToClipboard();
            break;
        case 'V': {
            Application* application = getApplication();
            insertText(getClipboardText(application ? application->getGameWindow() : nullptr));
            break;
        }
        case 'X':
            // With nothing selected the whole text is cut. In password mode the text is deleted
            // but not copied.
            if (m_SelectionStart == m_SelectionEnd) {
                m_SelectionStart = 0;
                m_SelectionEnd = m_Text.length();
            }
            if (!m_Password)
                copyToClipboard();
            insertText(UTF8String());
            break;
        default:
            break;
        }
    }
    const bool shift = isKeyDown(KEY_SHIFT);
    // The held flags choose the move, not the code of this key: each key-down that arrives while
    // Left is held moves one place. Left goes before Right and Right before Delete.
    if (m_LeftHeld)
        moveCursor(m_CursorIndex - 1, shift, true);
    else if (m_RightHeld)
        moveCursor(m_CursorIndex + 1, shift, true);
    else if (m_DeleteHeld)
        deleteCharacters(false);
    return true;
}

bool LabelInput::onKeyUp(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!m_Focused || !key)
        return false;
    switch (key->keyCode) {
    case KEY_BACKSPACE:
        // Backspace deletes as the key comes up, once per press, while Delete acts on key-down and
        // so repeats with it.
        deleteCharacters(true);
        break;
    case KEY_TAB:
        // Focus is given up before the event, so a handler may focus this field again or another
        // one and have it last.
        setFocused(false);
        fire(m_TabEvent, "onTab");
        break;
    case KEY_DELETE:
        m_DeleteHeld = false;
        break;
    case KEY_RETURN:
        setFocused(false);
        fire(m_ReturnEvent, "onReturn");
        break;
    case KEY_ESCAPE:
        setFocused(false);
        wantHoverCursor(false);
        fire(m_EscapeEvent, "onEscape");
        break;
    case KEY_END:
        moveCursor(m_Text.length(), isKeyDown(KEY_SHIFT), true);
        break;
    case KEY_HOME:
        moveCursor(0, isKeyDown(KEY_SHIFT), true);
        break;
    case KEY_LEFT:
        m_LeftHeld = false;
        break;
    case KEY_RIGHT:
        m_RightHeld = false;
        break;
    default:
        break;
    }
    // Every key the focused field took goes no further: a button beneath with that key as its
    // fire key must not click as the key comes up.
    return true;
}

bool LabelInput::onChar(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (m_Focused && key && key->character > 0)
        typeCharacter(static_cast<uint32_t>(key->character));
    return m_Focused;
}

// --- mouse --------------------------------------------------------------------------------------

bool LabelInput::onMouseDown(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    m_WordSelected = false;
    if (!isInside(mouse->x, mouse->y)) {
        setFocused(false);
    } else {
        setFocused(true);
        if (mouse->doubleClick) {
            // Selects the word around the click. In "one two, three" a click in "two" finds the
            // space at 3, so the start is 4; with the comma at 7 found behind it, end is 8 and
            // then 7, since a full stop or comma is taken off again. A space stays selected with
            // the word, and without a separator the selection runs to the end of the text.
            const int i = charIndexAt(mouse->x, mouse->y);
            const UTF8String separators(kWordSeparators);
            const int length = m_Text.length();
            const int before = m_Text.findLastOf(i, separators);
            m_SelectionStart = before >= 0 ? before + 1 : 0;
            const int after = m_Text.findNextSeparator(i);
            int end = after >= 0 ? after + 1 : 0;
            if (end > 0) {
                const uint32_t last = m_Text.codePointAt(m_Text.byteOffsetOfChar(end - 1));
                if (last == '.' || last == ',')
                    --end;
            }
            if (end == 0 || end > length)
                end = length;
            m_SelectionEnd = end;
            normaliseSelection();
            m_CursorIndex = clampToText(m_SelectionEnd);
            updateCursor();
            // Keeps the release of this same click from moving the end of the selection to the
            // pointer.
            m_WordSelected = true;
        } else {
            moveCursor(charIndexAt(mouse->x, mouse->y), isKeyDown(KEY_SHIFT), true);
            // Has to follow moveCursor, which may collapse the selection and clear this flag.
            m_MouseSelecting = true;
        }
    }
    wantHoverCursor(!isRemoved() && m_Focused);
    // The press is passed on even when it hits the field, so that other fields can see it and give
    // up their focus.
    return false;
}

bool LabelInput::onMouseMove(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    if (m_Focused && m_MouseSelecting)
        moveCursor(charIndexAt(mouse->x, mouse->y), true, false);
    wantHoverCursor(!isRemoved() && ((m_Focused && m_MouseSelecting) || isInside(mouse->x, mouse->y)));
    return false;
}

bool LabelInput::onMouseUp(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    if (m_Focused) {
        if (m_MouseSelecting && !m_WordSelected)
            moveCursor(charIndexAt(mouse->x, mouse->y), true, false);
        if (!m_MouseSelecting && !isInside(mouse->x, mouse->y))
            setFocused(false);
    }
    m_MouseSelecting = false;
    return false;
}

// --- drawing ------------------------------------------------------------------------------------

void LabelInput::draw(Graphics& graphics)
{
    Sprite::draw(graphics);
    if (m_SelectionStart == m_SelectionEnd || !m_Label)
        return;
    graphics.reset();
    const AnchorPoint& anchor = m_Label->getAnchor();
    // The edges come from normaliseSelection and are measured from the text's start, so the
    // label's anchor is taken off. With edges 0 and 50, offsets left 4 and right 6 and all the
    // text selected, x is 4 and w 40 at an anchor of 0; a selection inside the text keeps its full
    // width.
    float x = m_SelectionStartX - anchor.x;
    const float y = static_cast<float>(m_TopOffset) - anchor.y;
    float w = m_SelectionEndX - m_SelectionStartX;
    const float h = m_Label->getTextHeight() - static_cast<float>(m_TopOffset + m_BottomOffset);
    if (m_SelectionStart == 0) {
        x += static_cast<float>(m_LeftOffset);
        w -= static_cast<float>(m_LeftOffset);
    }
    if (m_SelectionEnd == m_Text.length())
        w -= static_cast<float>(m_RightOffset);
    Matrix3x3 own;
    Matrix3x3 label;
    const bool hasOwn = getTransform(own);
    const bool hasLabel = m_Label->getTransform(label);
    Matrix3x3 both;
    if (hasOwn)
        both = own;
    if (hasLabel)
        both = hasOwn ? own * label : label;
    graphics.pushTransform(both);
    graphics.setColor(m_BorderColor);
    graphics.setOwnQuad(RectangleF(x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f));
    graphics.drawOutline();
    graphics.setColor(m_SelectionColor);
    graphics.fillRect(RectangleF(x, y, w, h));
    graphics.popTransform();
}

// --- descriptions -------------------------------------------------------------------------------

void LabelInput::takeLabel(SmartPtr<Label>& slot, SmartPtr<Label> label)
{
    // The old label is marked as removed, since releasing the pointer alone would leave it a child
    // of its parent. A new label that already has a parent stays there.
    if (slot)
        slot->setRemoved(true);
    slot = label;
    if (slot && !slot->getParent())
        GameNode::addChild(slot.get(), this);
}

void LabelInput::setLabel(const SmartPtr<Label>& label)
{
    takeLabel(m_Label, label);
    // A new label shows no password in plain sight.
    if (m_Label && m_Password)
        m_Label->setText(displayText(m_Text));
    updateCursor();
}

// A value that holds an engine object gives that object; any other table is taken as a description
// for the object factory to build from. An object that is no label gives an empty pointer.
SmartPtr<Label> LabelInput::labelFromLua(const LuaVar& value) const
{
    if (value.isLightUserdata() || (value.isTable() && !value.getNativeField().isNil()))
        return dynamicPointerCast<Label>(SmartPtr<GameNode>(dynamic_cast<GameNode*>(value.getInterface())));
    ObjectFactory* registry = labelInputRegistry();
    return registry ? dynamicPointerCast<Label>(registry->createFromTable(value)) : SmartPtr<Label>();
}

void LabelInput::reset()
{
    Sprite::reset();
    iInputListener::reset();
    m_Text = UTF8String();
    m_Filter = UTF8String();
    m_Focused = false;
    m_Password = false;
    m_PasswordMask = UTF8String(kDefaultPasswordMask);
    m_CaretX = m_CaretY = 0.0f;
    m_MaxLength = m_MaxWidth = -1;
    m_CursorIndex = m_SelectionStart = m_SelectionEnd = 0;
    m_SelectionStartX = m_SelectionEndX = 0.0f;
    m_LeftOffset = m_TopOffset = m_RightOffset = m_BottomOffset = 0;
    m_LeftHeld = m_RightHeld = m_DeleteHeld = m_MouseSelecting = m_WordSelected = false;
    m_SelectionColor = kSelectionColor;
    m_BorderColor = kBorderColor;
    m_BlinkOn = m_BlinkOff = 500;
    for (SmartPtr<Label>* slot : {&m_Label, &m_Caption}) {
        if (*slot)
            (*slot)->setRemoved(true);
        slot->reset();
    }
    if (m_Caret)
        m_Caret->setRemoved(true);
    m_Caret.reset();
    dropCaretBlink();
    wantHoverCursor(false);
    for (iGuiMethod* method : {&m_ReturnEvent, &m_EscapeEvent, &m_TabEvent})
        method->m_Callback = Callback();
}

void LabelInput::set(const LuaVar& table)
{
    Sprite::set(table);
    iInputListener::setProperties(table);
    if (!table.isTable())
        return;
    const LuaVar label = table.getField("label");
    // The label comes before the text, because setText measures and checks characters with the
    // label's font.
    if (label.isTable() || label.isLightUserdata())
        setLabel(labelFromLua(label));
    const LuaVar caption = table.getField("caption");
    if (caption.isTable() || caption.isLightUserdata())
        takeLabel(m_Caption, labelFromLua(caption));
    const LuaVar cursorImage = table.getField("cursorImage");
    std::string section;
    if (cursorImage.isString()) {
        ResourceManager* resources = labelInputResources();
        if (resources && table.readStringField("section", section))
            setCursorImage(resources->getImage(cursorImage.toString(), section));
    } else if (cursorImage.isLightUserdata() || cursorImage.isTable()) {
        auto* object = dynamic_cast<BaseObject*>(cursorImage.getInterface());
        if (std::shared_ptr<Image> image = object ? object->sharedFromThis<Image>() : std::shared_ptr<Image>())
            setCursorImage(image);
    }
    std::string text;
    if (table.readUTF8StringField("text", text))
        setText(UTF8String(text));
    if (table.readUTF8StringField("filter", text))
        setFilter(UTF8String(text));
    bool flag = false;
    // Read after the cursor image, since setFocused shows the caret and needs it to exist.
    if (table.readBoolField("focused", flag))
        setFocused(flag);
    if (table.readBoolField("password", flag))
        setPassword(flag);
    if (table.readUTF8StringField("passwordmask", text))
        setPasswordMask(UTF8String(text));
    table.readIntField("maxWidth", m_MaxWidth);
    table.readIntField("maxLength", m_MaxLength);
    table.readIntField("leftOffset", m_LeftOffset);
    table.readIntField("rightOffset", m_RightOffset);
    table.readIntField("topOffset", m_TopOffset);
    table.readIntField("bottomOffset", m_BottomOffset);
    for (const auto& entry :
         {std::make_pair("selectionColor", &m_SelectionColor), std::make_pair("borderColor", &m_BorderColor)}) {
        const LuaVar value = table.getField(entry.first);
        if (!value.isTable() && !value.isNumber())
            continue;
        Color read(1.0f, 1.0f, 1.0f, 1.0f);
        Color::fromLua(value, read);
        Color& target = *entry.second;
        // Only red, green and blue are taken; the alpha stays, so the default selection keeps its
        // 0.5.
        target = Color(target.a, read.r, read.g, read.b);
    }
    updateCursor();
}

void LabelInput::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Sprite::loadFromProperties(node);
    if (node->hasProperty("width"))
        setWidth(propertyToFloat(node->getPropertyRef("width")));
    if (node->hasProperty("height"))
        setHeight(propertyToFloat(node->getPropertyRef("height")));
    auto readInt = [node](const char* key, int& out) {
        if (node->hasProperty(key))
            out = stringToInt(node->getString(key));
    };
    auto readFloat = [node](const char* key, float& out) {
        if (node->hasProperty(key))
            out = propertyToFloat(node->getPropertyRef(key));
    };
    readInt("maxlength", m_MaxLength);
    // As given: no filter, no limits, no event.
    if (node->hasProperty("text"))
        m_Text = UTF8String(node->getString("text"));
    readFloat("cursorx", m_CaretX);
    readFloat("cursory", m_CaretY);
    readInt("maxwidth", m_MaxWidth);
    if (node->hasProperty("selcolor"))
        m_SelectionColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("selcolor"))));
    if (node->hasProperty("selbordercolor"))
        m_BorderColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("selbordercolor"))));
    float alpha = 0.0f;
    if (node->hasProperty("selalpha")) {
        readFloat("selalpha", alpha);
        m_SelectionColor = Color(alpha, m_SelectionColor.r, m_SelectionColor.g, m_SelectionColor.b);
    }
    if (node->hasProperty("selborderalpha")) {
        readFloat("selborderalpha", alpha);
        m_BorderColor = Color(alpha, m_BorderColor.r, m_BorderColor.g, m_BorderColor.b);
    }
    readInt("leftoffset", m_LeftOffset);
    readInt("rightoffset", m_RightOffset);
    readInt("topoffset", m_TopOffset);
    readInt("bottomoffset", m_BottomOffset);
    ResourceManager* resources = labelInputResources();
    if (node->hasProperty("cursorimage") && node->hasProperty("section") && resources)
        setCursorImage(resources->getImage(node->getString("cursorimage"), node->getString("section")));
    if (node->hasProperty("durationon")) {
        int on = 0;
        readInt("durationon", on);
        // The off time defaults to the on time: durationon 300 alone gives 300 and 300. A
        // durationoff without durationon is not read.
        int off = on;
        readInt("durationoff", off);
        setBlinkDurations(on, off);
    }
    ObjectFactory* registry = labelInputRegistry();
    auto made = [&](const char* key) {
        return registry ? dynamicPointerCast<Label>(registry->createFromNode(node->getNode(key).get()))
                        : SmartPtr<Label>();
    };
    if (m_Label)
        m_Label->setRemoved(true);
    m_Label.reset();
    if (node->hasProperty("label")) {
        takeLabel(m_Label, made("label"));
        // The loaded text, masked if need be, replaces the label's own, so the text has to be read
        // before.
        if (m_Label)
            m_Label->setText(displayText(m_Text));
    }
    if (m_Caption)
        m_Caption->setRemoved(true);
    m_Caption.reset();
    if (node->hasProperty("caption"))
        takeLabel(m_Caption, made("caption"));
    updateCursor();
}

} // namespace VQ2
