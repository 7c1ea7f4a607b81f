/*
 * Converts text between encodings, translates keys and reaches the clipboard, pointer and message
 * box through Platform. Nothing is remembered between calls: the functions share only constant
 * tables. The key lookups index one table by engine key code, so its rows must keep the order of
 * the EngineKey enum. The UTF converters go through whole code points, with U+FFFD standing for
 * what cannot be decoded.
 */
#include "app/SystemHelpers.h"

#include "platform/ClipboardText.h"
#include "platform/KeyAndMouseState.h"
#include "platform/Platform.h"

namespace VQ2 {

namespace {

// A virtualKey of 0 means the code has no single key of its own, and a character of 0 that it
// carries no character.
struct KeyEntry {
    int32_t virtualKey;
    int32_t character;
};

// Indexed by engine key code.
const KeyEntry kKeys[EngineKey::Count] = {
    {0x00, 0},  {0x08, 8},  {0x09, 9},  {0x2D, 0},  {0x2E, 127}, {0x0D, 10}, {0x10, 0},  {0xA0, 0},
    {0xA1, 0},  {0x11, 0},  {0xA2, 0},  {0xA3, 0},  {0x12, 0},   {0xA4, 0},  {0xA5, 0},  {0x13, 0},
    {0x1B, 27}, {0x20, 32}, {0x23, 0},  {0x24, 0},  {0x25, 0},   {0x26, 0},  {0x27, 0},  {0x28, 0},
    {0x22, 0},  {0x21, 0},  {0x00, 0}, // 26: either Windows key, read through the left one
    {0x5B, 0},  {0x5C, 0},  {0x5D, 0},  {0x14, 0},  {0x90, 0},   {0x91, 0},  {0x60, 48}, {0x61, 49},
    {0x62, 50}, {0x63, 51}, {0x64, 52}, {0x65, 53}, {0x66, 54},  {0x67, 55}, {0x68, 56}, {0x69, 57},
    {0x6A, 42}, {0x6B, 43}, {0x6C, 10}, {0x6D, 45}, {0x6E, 46},  {0x6F, 47}, {0xBB, 43}, {0xBC, 44},
    {0xBD, 45}, {0xBE, 46}, {0x70, 0},  {0x71, 0},  {0x72, 0},   {0x73, 0},  {0x74, 0},  {0x75, 0},
    {0x76, 0},  {0x77, 0},  {0x78, 0},  {0x79, 0},  {0x7A, 0},   {0x7B, 0},  {0x7C, 0},  {0x7D, 0},
    {0x7E, 0},  {0x7F, 0},  {0x80, 0},  {0x81, 0},  {0x82, 0},   {0x83, 0},  {0x84, 0},  {0x85, 0},
    {0x86, 0},  {0x87, 0},
};

constexpr int32_t kLeftWindowsKey = 0x5B;
constexpr uint32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the five unused ones keep their own value.
const uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Expects a code point that is neither a surrogate nor above U+10FFFF; toWide filters those first.
// Example: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give
// 0xDE00.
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

int showWarningMessage(const std::string& text, const std::string& caption)
{
    Platform::showMessageBox(caption, text, Platform::MessageBoxKind::Warning);
    return 0;
}

std::u16string toWide(const std::string& text)
{
    std::u16string out;
    // Unsigned bytes make the range tests work above 0x7F, and the closing zero of c_str() ends
    // both this loop and the inner one, so a sequence cut off at the end is never read past.
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    // Strict decoding, as the system converter does: overlong forms, surrogates, values above
    // U+10FFFF and cut-off sequences each give one replacement character.
    while (*p) {
        const unsigned char lead = *p;
        int length = 0;
        uint32_t cp = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++p;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++p;
            continue;
        }
        int taken = 1;
        // The byte that breaks a sequence is not consumed but read again as a lead: E2 82 41 gives
        // one U+FFFD and then the letter A.
        while (taken < length && p[taken] >= 0x80 && p[taken] <= 0xBF) {
            cp = (cp << 6) | (p[taken] & 0x3F);
            ++taken;
        }
        p += taken;
        // E0 80 80 is complete but decodes to 0, below the minimum 0x800, and ED A0 80 decodes to
        // the surrogate 0xD800; both are replaced.
        if (taken < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out += static_cast<char16_t>(kReplacement);
        else
            appendUtf16(out, cp);
    }
    return out;
}

UTF8String toNarrow(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then
            // skipped, or it would be replaced as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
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
        // Outside 0x80 to 0x9F the byte already equals its code point: 0xE9 stays U+00E9, while
        // 0x80 becomes U+20AC.
        const uint32_t cp = (byte >= 0x80 && byte <= 0x9F) ? kAnsiHigh[byte - 0x80] : byte;
        out += UTF8String::fromCodePoint(cp);
    }
    return UTF8String(std::move(out));
}

UTF8String getClipboardText(const GameWindow*)
{
    std::string text;
    if (!Platform::readClipboardUtf8(text))
        return UTF8String();
    return UTF8String(std::move(text));
}

void setClipboardText(const std::string& text)
{
    Platform::writeClipboardUtf8(text);
}

void mapMousePosition(const MouseMapping& mapping, int32_t screenX, int32_t screenY, int32_t& x, int32_t& y)
{
    const float clientX = static_cast<float>(screenX - mapping.clientX);
    const float clientY = static_cast<float>(screenY - mapping.clientY);
    // With clientX 100, scaleX 0.5 and offsetX 10, screen x 305 gives 205 * 0.5 - 10 = 92.5,
    // stored as 92.
    x = static_cast<int32_t>(clientX * mapping.scaleX - mapping.offsetX);
    y = static_cast<int32_t>(clientY * mapping.scaleY - mapping.offsetY);
}

void getMousePosition(const MouseMapping* mapping, int32_t& x, int32_t& y)
{
    int screenX = 0;
    int screenY = 0;
    Platform::screenMousePosition(screenX, screenY);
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

int32_t virtualKeyToKeyCode(int32_t virtualKey)
{
    // Without this test, 0 would match the row of EngineKey::Windows, whose virtual key is 0, and
    // come back as 26.
    if (virtualKey <= 0)
        return EngineKey::None;
    for (int32_t code = 1; code < EngineKey::Count; ++code)
        if (kKeys[code].virtualKey == virtualKey)
            return code;
    return EngineKey::None;
}

int32_t keyCodeToVirtualKey(int32_t code)
{
    return code > 0 && code < EngineKey::Count ? kKeys[code].virtualKey : 0;
}

int32_t keyCodeCharacter(int32_t code)
{
    return code > 0 && code < EngineKey::Count ? kKeys[code].character : 0;
}

bool isKeyDown(int32_t code)
{
    // The table holds 0 for the Windows code, so without the substitute that key would never read
    // as held.
    const int32_t virtualKey = code == EngineKey::Windows ? kLeftWindowsKey : keyCodeToVirtualKey(code);
    return virtualKey != 0 && Platform::isVirtualKeyDown(virtualKey);
}

} // namespace VQ2
