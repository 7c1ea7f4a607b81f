#include "core/KeyStroke.h"

#include "core/UTF8String.h"

namespace VQ2 {

namespace {

// Characters that are no code point (negative, surrogates, beyond U+10FFFF) carry no text.
bool isCodePoint(int c)
{
    return c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

KeyStroke::KeyStroke(int character_, int keyCode_)
    : character(character_), text(isCodePoint(character_) ? codePointToLower(static_cast<uint32_t>(character_)) : ""),
      keyCode(keyCode_)
{
    hasText = !text.empty();
}

} // namespace VQ2
