/*
 * Turns pointer and keyboard messages into clicks, sounds and the choice of image frame. The
 * handlers change the hover and pressed bits in m_Flags through setFlag, which calls updateFrame
 * on a real change, so the frame shown and the hand cursor follow the state. A mouse click counts
 * when the press began on the button and ends on it; a fire key clicks as well. Sound names live
 * in a Lua table made on first need, and descriptions in property nodes or Lua tables are applied
 * through the same setters.
 */
#include "gui/Button.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "core/PropertyTree.h"
#include "core/UTF8String.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

Button::Button(float x, float y, BaseObject* target, Callback callback, std::shared_ptr<Image> image)
    : Sprite(x, y, std::move(image)), iGuiMethod(std::move(callback), target), m_CursorRequest(kHandCursorId, this)
{
    setLuaClass("Button");
}

// The members go first (the cursor request withdraws itself, the sounds let go of their table),
// then the hit mask, the GUI method, the input listener and the sprite.
Button::~Button() = default;

// --- state --------------------------------------------------------------------------------------

void Button::updateFrame()
{
    // The hand cursor is wanted while the button is hovered or pressed, also when a press has been
    // dragged off it. The active field remembers what was last asked for, so activate and
    // deactivate are called only on a change.
    const bool wantCursor = !isRemoved() && !(m_Flags & kDisabled) && (m_Flags & (kHover | kPressed));
    if (wantCursor != m_CursorRequest.active) {
        if (wantCursor)
            m_CursorRequest.activate();
        else
            m_CursorRequest.deactivate();
        m_CursorRequest.active = wantCursor;
    }
    // Without a highlight frame: 0 normal or hovered, 1 pressed, 2 disabled. With one: 0 normal, 1
    // hovered or pressed with the pointer away, 2 pressed under the pointer, 3 disabled. The test
    // for both bits precedes the single ones, which would match as well. A disabled button without
    // a highlight frame whose image has two frames asks for 2 and, after the limit below, shows 1.
    int index = 0;
    if (m_Flags & kDisabled)
        index = m_HighlightFrame ? 3 : 2;
    else if (hasFlag(kPressed | kHover))
        index = m_HighlightFrame ? 2 : 1;
    else if (m_Flags & kPressed)
        index = 1;
    else if (m_Flags & kHover)
        index = m_HighlightFrame ? 1 : 0;
    // An image with fewer frames than the state needs shows its last one.
    if (m_Image && index >= m_Image->getFrameCount())
        index = m_Image->getFrameCount() > 0 ? m_Image->getFrameCount() - 1 : 0;
    setFrame(index);
}

void Button::setFlag(int bits, bool on)
{
    if (hasFlag(bits) == on)
        return;
    if (on)
        m_Flags |= bits;
    else
        m_Flags &= ~bits;
    updateFrame();
}

void Button::setEnabled(bool enabled)
{
    // Hover and pressed bits survive disabling; updateFrame merely puts the disabled frame ahead
    // of them.
    setFlag(kDisabled, !enabled);
}

void Button::setHighlightFrame(bool on)
{
    if (on == m_HighlightFrame)
        return;
    // The setting moves the hovered frame from 0 to 1 and the disabled one from 2 to 3, so the
    // frame is chosen again.
    m_HighlightFrame = on;
    updateFrame();
}

void Button::assignImage(const std::shared_ptr<Image>& image)
{
    if (image == m_Image)
        return;
    Sprite::assignImage(image);
    updateFrame();
}

std::shared_ptr<ImageFrame> Button::getMaskImage()
{
    // One fixed frame serves as the mask, so the area that reacts does not change with the state
    // shown.
    return m_Image ? m_Image->getFirstFrame() : std::shared_ptr<ImageFrame>();
}

bool Button::isInside(float x, float y)
{
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    if (!(getWidth() > 0.0f) || !(getHeight() > 0.0f))
        return false;
    const PointF local = globalToLocal(x, y);
    // The mask is read only for points on the quad; no usable mask counts as a hit.
    return m_Quad->contains(local) && isWithinClips(x, y) && testPoint(local.x, local.y) != kMiss;
}

void Button::resetInput()
{
    setFlag(kHover, false);
    setFlag(kPressed, false);
    m_FireKeyHeld = false;
    if (m_CursorRequest.active) {
        m_CursorRequest.deactivate();
        m_CursorRequest.active = false;
    }
}

void Button::reset()
{
    Sprite::reset();
    iHitMask::reset();
    iInputListener::reset();
    // Written directly instead of through setFlag, so this does not run updateFrame and the cursor
    // request has to be withdrawn by hand below.
    m_Flags = 0;
    m_FireKeyHeld = false;
    if (m_CursorRequest.active) {
        m_CursorRequest.deactivate();
        m_CursorRequest.active = false;
    }
    m_FireKeys.clear();
    if (m_Sounds.toBoolean()) {
        LuaVar fresh(m_Sounds.getState());
        fresh.setNewTable();
        m_Sounds = fresh;
    }
}

// --- sounds -------------------------------------------------------------------------------------

LuaVar& Button::soundsTable()
{
    // The state of the button's own Lua peer is preferred, then the application's. With neither,
    // the result is not a table, which is why callers check isTable before writing; the next call
    // tries again.
    if (!m_Sounds.toBoolean()) {
        LuaState* state = m_LuaPeer.getState();
        if (!state) {
            Application* application = getApplication();
            state = application ? application->getLuaState() : nullptr;
        }
        m_Sounds = LuaVar(state);
        if (m_Sounds.isBound())
            m_Sounds.setNewTable();
    }
    return m_Sounds;
}

void Button::setSoundId(const std::string& event, const std::string& id)
{
    // An empty id removes the event's entry and does not create a table just for that.
    if (id.empty()) {
        if (m_Sounds.isTable())
            m_Sounds[event] = nullptr;
        return;
    }
    LuaVar& sounds = soundsTable();
    if (sounds.isTable())
        sounds[event] = id;
}

void Button::playSound(const std::string& event)
{
    if (!m_Sounds.toBoolean())
        return;
    const LuaVar id = m_Sounds.getField(event);
    const LuaVar section = m_Sounds.getField("section");
    // Both parts are needed: the sound's id, and the section, which the same table holds beside
    // the events. With either lacking, the event stays silent.
    if (!id.isString() || !section.isString())
        return;
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (std::shared_ptr<Sound> sound = resources ? resources->getSound(id.toString(), section.toString()) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

// --- fire keys ----------------------------------------------------------------------------------

int Button::fireKeyCode(const std::string& piece)
{
    if (piece.empty())
        return 0;
    // A leading # marks a character number, the form writeProperties writes. Otherwise the first
    // character counts, so "5" means the character with code 53 and not the number 5.
    if (piece[0] == '#')
        return stringToInt(piece);
    return static_cast<int>(UTF8String(piece).codePointAt(0));
}

void Button::addFireKey(int character)
{
    m_FireKeys.push_back(KeyStroke(character));
}

bool Button::matchesFireKey(const std::shared_ptr<KeyboardMessageData>& key) const
{
    // The key handlers rely on this check for a null message.
    if (!key)
        return false;
    const KeyStroke& stroke = *key;
    for (const KeyStroke& fireKey : m_FireKeys) {
        if (fireKey == stroke)
            return true;
    }
    return false;
}

// --- input --------------------------------------------------------------------------------------

void Button::fireClick()
{
    // The handler is looked up at each click, so one that a script has replaced takes effect at
    // the next.
    invoke(m_LuaPeer.getField("onClick"), this);
}

bool Button::onMouseMove(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    // A pointer dragged in with the left button held from elsewhere does not highlight.
    const bool hover = ((m_Flags & kPressed) || !(mouse->buttons & MOUSE_LEFT)) && isInside(mouse->x, mouse->y);
    // Compares with the old hover bit, so it has to run before setFlag; the sound then plays once
    // per entry.
    if (hover && !(m_Flags & kHover) && isEnabled())
        playSound("over");
    setFlag(kHover, hover);
    return false;
}

bool Button::onMouseDown(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    const bool inside = isInside(mouse->x, mouse->y);
    bool consumed = false;
    if (inside && !isEnabled()) {
        playSound("disabled");
    } else if (inside) {
        playSound("click");
        setFlag(kPressed, true);
        consumed = true;
    }
    setFlag(kHover, inside);
    return consumed;
}

bool Button::onMouseUp(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    const bool inside = isInside(mouse->x, mouse->y);
    bool hover = false;
    bool consumed = false;
    if (inside && (!isEnabled() || !(m_Flags & kPressed))) {
        hover = true;
    } else if (inside) {
        // Runs while the pressed bit is still set. Both bits are cleared afterwards, so the
        // highlight returns only with a later pointer message.
        releasedOver();
        consumed = true;
    }
    setFlag(kHover, hover);
    setFlag(kPressed, false);
    return consumed;
}

bool Button::onKeyDown(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!isEnabled() || !matchesFireKey(key))
        return false;
    m_FireKeyHeld = true;
    setFlag(kPressed, true);
    return true;
}

bool Button::onKeyUp(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!isEnabled() || !matchesFireKey(key))
        return false;
    m_FireKeyHeld = false;
    fireClick();
    setFlag(kPressed, false);
    return true;
}

bool Button::onChar(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!isEnabled() || !matchesFireKey(key))
        return false;
    // The character of a letter or digit comes between its key down and key up: the key up
    // clicks, so that one press clicks once.
    if (m_FireKeyHeld)
        return true;
    // Reached when no matching key down came first, so the character itself is the click.
    fireClick();
    setFlag(kPressed, false);
    return true;
}

// --- descriptions -------------------------------------------------------------------------------

void Button::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Sprite::loadFromProperties(node);
    iHitMask::loadFromProperties(node);
    if (node->hasProperty("enabled"))
        setEnabled(propertyToBool(node->getPropertyRef("enabled")));
    if (node->hasProperty("highlightFrame"))
        setHighlightFrame(propertyToBool(node->getPropertyRef("highlightFrame")));
    static const struct {
        const char* key;
        const char* event;
    } kSoundKeys[] = {
        {"clicksound", "click"}, {"oversound", "over"}, {"disabledsound", "disabled"}, {"soundsection", "section"}};
    for (const auto& entry : kSoundKeys) {
        if (node->hasProperty(entry.key))
            setSoundId(entry.event, node->getString(entry.key));
    }
    if (node->hasProperty("firekey")) {
        std::string text = node->getString("firekey");
        // Spaces go first so that "a, b" gives "a" and "b"; a space as a fire key therefore needs
        // the # form. The list read here replaces the old keys.
        replaceAll(text, " ", "");
        VQVector<std::string> pieces;
        splitString(text, pieces, ",");
        m_FireKeys.clear();
        for (int32_t i = 0; i < pieces.size(); ++i)
            addFireKey(fireKeyCode(pieces[i]));
    }
}

void Button::set(const LuaVar& table)
{
    Sprite::set(table);
    iHitMask::setProperties(table);
    iInputListener::setProperties(table);
    if (!table.isTable())
        return;
    bool flag = false;
    if (table.readBoolField("enabled", flag))
        setEnabled(flag);
    if (table.readBoolField("highlightFrame", flag))
        setHighlightFrame(flag);
    const LuaVar sounds = table.getField("sounds");
    if (sounds.isTable()) {
        LuaVar& own = soundsTable();
        if (own.isTable()) {
            // Entries are copied one by one into the button's own table, so events not named keep
            // their sounds. The single keys read below come later and win: clickSound overrides
            // the click entry given here.
            for (const auto& entry : sounds)
                own[entry.key()] = entry.value();
        }
    }
    static const struct {
        const char* key;
        const char* event;
    } kSoundKeys[] = {
        {"clickSound", "click"}, {"overSound", "over"}, {"disabledSound", "disabled"}, {"soundSection", "section"}};
    for (const auto& entry : kSoundKeys) {
        std::string id;
        if (table.readStringField(entry.key, id))
            setSoundId(entry.event, id);
    }
    const LuaVar keys = table.getField("fireKey");
    if (keys.isTable()) {
        for (int i = 1, count = keys.length(); i <= count; ++i) {
            std::string piece;
            if (keys.get(i).readString(piece))
                addFireKey(fireKeyCode(piece));
        }
    }
    const LuaVar onClick = table.getField("onClick");
    if (onClick.isString() && m_LuaPeer.isTable()) {
        // The source text is kept because writeProperties hands it out again.
        m_LuaPeer["__onClickString"] = onClick;
        // Run once, now: a body that returns a function installs it as the handler; anything
        // else (a bare command word) leaves none, and the click takes the native path.
        m_LuaPeer["onClick"] = m_LuaPeer.evalWithSelf(onClick.toString());
    } else if (onClick.isCallable() && m_LuaPeer.isTable()) {
        m_LuaPeer["onClick"] = onClick;
    }
}

void Button::writeProperties(LuaVar& table)
{
    Sprite::writeProperties(table);
    iHitMask::writeProperties(table);
    iInputListener::writeProperties(table);
    if (m_Flags & kDisabled)
        table["enabled"] = false;
    table["highlightFrame"] = m_HighlightFrame;
    if (m_Sounds.toBoolean()) {
        // A copy, so that changing the written description does not change the button's sounds.
        LuaVar copy = table.createTable();
        for (const auto& entry : m_Sounds)
            copy[entry.key()] = entry.value();
        table["sounds"] = copy;
    }
    if (!m_FireKeys.empty()) {
        LuaVar keys = table.createTable();
        // Lua lists start at 1, and the # form is the one fireKeyCode reads back as a number.
        for (size_t i = 0; i < m_FireKeys.size(); ++i)
            keys[static_cast<int>(i + 1)] = "#" + intToHexString(0, m_FireKeys[i].character);
        table["fireKey"] = keys;
    }
    if (m_LuaPeer.isTable())
        table["__onClickString"] = m_LuaPeer.getField("__onClickString");
}

} // namespace VQ2
