#pragma once

#include "core/KeyStroke.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

// Engine message ids, grouped by their high byte: 0x0.. mouse, 0x1.. keyboard, 0x2.. window,
// 0x4.. application, 0x5.. drag and drop, 0x6.. commands, 0x7.. graphics and text entry.
enum MessageId : int32_t {
    MSG_MOUSE_MOVE = 1,
    MSG_LEFT_DOWN = 2,
    MSG_LEFT_UP = 3,
    MSG_MIDDLE_DOWN = 4,
    MSG_MIDDLE_UP = 5,
    MSG_RIGHT_DOWN = 6,
    MSG_RIGHT_UP = 7,
    MSG_WHEEL = 8,
    MSG_MOUSE_LEAVE = 9,
    MSG_SCALE = 32,
    MSG_KEY_DOWN = 258,
    MSG_KEY_UP = 260,
    MSG_CHAR = 261,
    MSG_FULLSCREEN = 514,
    MSG_MINIMIZED = 517,
    MSG_ACTIVATE = 518,
    MSG_RESTORED = 519,
    MSG_SESSION_LOCK = 520,
    MSG_SESSION_UNLOCK = 521,
    MSG_SESSION_LOGON = 522,
    MSG_SESSION_LOGOFF = 523,
    MSG_CURSOR_CHANGED = 524,
    MSG_CLOSE = 1026,
    MSG_FILES_DROPPED = 1281,
    MSG_CTRL_P = 1537,
    MSG_FRAME_PRESS = 1538,
    MSG_FRAME_PRESENTED = 1794,
    MSG_TEXT_ENTRY_CREATED = 1824,
    MSG_TEXT_ENTRY_FOCUSED = 1825,
    MSG_TEXT_ENTRY_DESTROYED = 1826,
};

// Base of every message payload.
class MessageData {
public:
    virtual ~MessageData() = default;
};

template <typename T> class TemplateMessageData : public MessageData {
public:
    TemplateMessageData() = default;
    explicit TemplateMessageData(const T& v) : value(v) {}
    T value{};
};

// Bits of MouseMessageData::buttons.
enum MouseButtonBits : int32_t {
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    MOUSE_MIDDLE = 4,
    MOUSE_SHIFT = 8,
    MOUSE_CTRL = 16,
};

// A mouse event in game coordinates; -1 on an axis means the point lay outside the accepted range.
class MouseMessageData : public MessageData {
public:
    MouseMessageData() = default;
    MouseMessageData(float x_, float y_, int32_t buttons_ = 0, bool doubleClick_ = false)
        : x(x_), y(y_), buttons(buttons_), doubleClick(doubleClick_)
    {
    }
    float x = 0.0f;
    float y = 0.0f;
    int32_t buttons = 0;
    bool doubleClick = false;
};

class KeyboardMessageData : public MessageData, public KeyStroke {
public:
    KeyboardMessageData() = default;
    KeyboardMessageData(int character_, int keyCode_, bool repeat_ = false, int side_ = 0, int sideKeyCode_ = 0)
        : KeyStroke(character_, keyCode_), repeat(repeat_), side(side_), sideKeyCode(sideKeyCode_)
    {
    }
    bool repeat = false;
    // 0 for keys without a left/right twin, 1 for the left (or only) key, 2 for the right one.
    int32_t side = 0;
    int32_t sideKeyCode = 0;
};

// Wheel notches (one notch is 1.0) and where the pointer was, in game coordinates (-1 on an
// axis: outside the accepted range, as with the mouse messages).
class ScrollMessageData : public MessageData {
public:
    ScrollMessageData() = default;
    explicit ScrollMessageData(float delta_, float x_ = -1.0f, float y_ = -1.0f)
        : delta(delta_), magnitude(delta_ < 0 ? -delta_ : delta_), up(delta_ >= 0), x(x_), y(y_)
    {
    }
    float delta = 0.0f;
    float magnitude = 0.0f;
    bool up = true;
    float x = -1.0f;
    float y = -1.0f;
};

class DragDropMessageData : public TemplateMessageData<std::vector<std::string>> {
public:
    std::vector<std::string>& files() { return value; }
    const std::vector<std::string>& files() const { return value; }
    float x = 0.0f;
    float y = 0.0f;
};

// A request that any listener may refuse by setting cancelled.
class CancelMessage : public MessageData {
public:
    bool cancelled = false;
};

// The payload kind of the scale message; nothing builds one yet.
class ScaleMessageData : public MessageData {};

// An engine message: an id and a shared payload. Copies share the payload.
class Message {
public:
    Message() = default;
    explicit Message(int32_t id_, std::shared_ptr<MessageData> data_ = nullptr) : id(id_), data(std::move(data_)) {}
    virtual ~Message() = default;

    // The payload as the given kind; empty when missing or of another kind.
    template <typename T> std::shared_ptr<T> dataAs() const { return std::dynamic_pointer_cast<T>(data); }
    std::shared_ptr<TemplateMessageData<bool>> boolData() const { return dataAs<TemplateMessageData<bool>>(); }
    std::shared_ptr<MouseMessageData> mouseData() const { return dataAs<MouseMessageData>(); }
    std::shared_ptr<ScrollMessageData> scrollData() const { return dataAs<ScrollMessageData>(); }
    std::shared_ptr<ScaleMessageData> scaleData() const { return dataAs<ScaleMessageData>(); }
    std::shared_ptr<KeyboardMessageData> keyboardData() const { return dataAs<KeyboardMessageData>(); }

    int32_t id = 0;
    std::shared_ptr<MessageData> data;
};

// A message carrying one bool.
inline Message boolMessage(int32_t id, bool value)
{
    return Message(id, std::make_shared<TemplateMessageData<bool>>(value));
}

} // namespace VQ2
