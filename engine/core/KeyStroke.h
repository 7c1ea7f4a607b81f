#pragma once

#include <string>

namespace VQ2 {

// One key event, or one key of a list of fire keys: its character and its engine key code.
// Letters and digits travel as characters with key code 0.
class KeyStroke {
public:
    KeyStroke() = default;
    explicit KeyStroke(int character, int keyCode = 0);
    virtual ~KeyStroke() = default;

    // Equal when the key codes and the lower-cased texts are equal; the character does not count.
    bool operator==(const KeyStroke& other) const { return keyCode == other.keyCode && text == other.text; }
    bool operator!=(const KeyStroke& other) const { return !(*this == other); }

    int character = 0;
    // The character lower-cased through the engine's case table, as UTF-8; empty when the
    // character is 0 or no code point.
    std::string text;
    bool hasText = false;
    int keyCode = 0;
};

} // namespace VQ2
