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
    // The character lower-cased and encoded as UTF-8; empty when the character is 0.
    std::string text;
    bool hasText = false;
    int keyCode = 0;
};

// UTF-8 of one code point; empty for 0, for surrogates and for values beyond U+10FFFF.
std::string utf8FromCodePoint(int codePoint);

// The lower-case form of one code point (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
int lowerCodePoint(int codePoint);

} // namespace VQ2
