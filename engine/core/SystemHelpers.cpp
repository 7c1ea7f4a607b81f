/*
 * Converts text between encodings and gives access to the clipboard and the mouse position. The
 * converters work one code point at a time, and broken UTF-8 or unpaired surrogates turn into a
 * replacement character rather than stopping the conversion. Clipboard calls go to a caller's hook
 * when one is set and to Platform otherwise; the pointer position always comes from Platform and
 * is mapped only on request.
 */
#include "core/SystemHelpers.h"

#include "platform/Clipboard.h"
#include "platform/MousePosition.h"
#include "platform/Platform.h"

#include <algorithm>
#include <utility>

namespace VQ2 {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the five unused ones keep their own value.
const uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points from 0x10000 up need a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD83D and whose low ten bits give 0xDE00.
void appendUtf16(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

} // namespace

std::u16string toWide(const std::string& text)
{
    std::u16string out;
    // Strict decoding, as the system converter does: overlong forms, surrogates, values above
    // U+10FFFF and cut-off sequences each give one replacement character.
    const size_t end = std::min(text.size(), text.find('\0'));
    // Without a zero byte find returns npos, the largest size_t, so end is the text's size. The
    // loop advances by the byte count that decodeUtf8 leaves in taken.
    for (size_t at = 0, taken = 0; at < end; at += taken) {
        const uint32_t cp = decodeUtf8(text.data() + at, end - at, taken);
        appendUtf16(out, cp == kBrokenUtf8 ? kReplacement : cp);
    }
    return out;
}

UTF8String toNarrow(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // The length test must come before text[i + 1] is read; a high surrogate at the very end
        // thus falls through to the replacement branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            // Skips the low half just combined, which the next round would otherwise take for an
            // unpaired surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        out += UTF8String::fromCodePoint(cp);
    }
    return UTF8String(std::move(out));
}

UTF8String ansiToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char byte : text) {
        if (byte == 0)
            break;
        // Outside the table's range a byte equals its code point: 0xE9 stays U+00E9, while 0x80
        // becomes U+20AC.
        const uint32_t cp = (byte >= 0x80 && byte <= 0x9F) ? kAnsiHigh[byte - 0x80] : byte;
        out += UTF8String::fromCodePoint(cp);
    }
    return UTF8String(std::move(out));
}

namespace {
ClipboardHooks& clipboardHooks()
{
    static ClipboardHooks hooks;
    return hooks;
}
} // namespace

void setClipboardHooks(ClipboardHooks hooks)
{
    clipboardHooks() = std::move(hooks);
}

UTF8String getClipboardText(const GameWindow*)
{
    const ClipboardHooks& hooks = clipboardHooks();
    return UTF8String(hooks.get ? hooks.get() : Platform::getClipboardText());
}

bool setClipboardText(const std::string& text)
{
    const ClipboardHooks& hooks = clipboardHooks();
    // Each hook is tested on its own, so with only get supplied, writes still reach the system's
    // clipboard.
    return hooks.set ? hooks.set(text) : Platform::setClipboardText(text);
}

void mapMousePosition(const MouseMapping& mapping, int32_t screenX, int32_t screenY, int32_t& x, int32_t& y)
{
    const float clientX = static_cast<float>(screenX - mapping.clientX);
    const float clientY = static_cast<float>(screenY - mapping.clientY);
    // The offset is in scaled units: screenX 300, clientX 100, scaleX 0.5 and offsetX 20 give 200
    // * 0.5 - 20 = 80.
    x = static_cast<int32_t>(clientX * mapping.scaleX - mapping.offsetX);
    y = static_cast<int32_t>(clientY * mapping.scaleY - mapping.offsetY);
}

void getMousePosition(const MouseMapping* mapping, int32_t& x, int32_t& y)
{
    const Platform::ScreenPoint screen = Platform::globalMousePosition();
    const int32_t screenX = screen.x;
    const int32_t screenY = screen.y;
    if (!mapping) {
        x = screenX;
        y = screenY;
        return;
    }
    mapMousePosition(*mapping, screenX, screenY, x, y);
}

const char* getPlatformName()
{
    return "WIN";
}

} // namespace VQ2
