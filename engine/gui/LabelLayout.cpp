// The label's layout: its text cut into lines by the wrap style, then measured and placed.
#include "gui/Label.h"

#include "core/Conversions.h"
#include "render/Font.h"
#include "render/GlyphLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VQ2 {

namespace {

// Word wrap breaks before these.
bool isBreakSpace(uint32_t c)
{
    // The no-break spaces 0xA0 and 0x202F are missing here, so word wrap keeps the words on either
    // side of them together.
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x205F || c == 0x3000;
}

// A cut of truncation never ends in these.
bool isTruncationSpace(uint32_t c)
{
    return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Word wrap looks one character past a dash with this: "a-b" may be cut after the dash, "a-5" may
// not.
bool isDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

std::vector<uint32_t> codePointsOf(const UTF8String& text)
{
    // Wrapping and truncation look at single characters by index, which the variable-length bytes
    // of UTF-8 do not allow. A code point takes at least one byte, so the byte length reserves
    // enough room.
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(text.byteLength()));
    for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it)
        out.push_back(it.codePoint);
    return out;
}

// The direction of each named anchor from the centre of the box, by kind.
const int kAnchorDirection[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

} // namespace

// The fit tests of wrapping and truncation and the final placement share this measure, so they
// agree on a line's width. It needs a font, and the character spacing must be set in the block
// beforehand.
float Label::widthOf(const UTF8String& text) const
{
    return m_Font->measureText(text, m_Block.charSpacing, Font::kMaxRight, 0, -1);
}

void Label::addLine(const UTF8String& text)
{
    // Only the text is filled in here; width and position follow in placeLines, once the line
    // breaks are settled.
    TextLine line;
    line.text = text;
    m_Block.lines.push_back(line);
}

void Label::layoutLines()
{
    m_Block.lines.clear();
    VQVector<UTF8String> pieces;
    m_Text.split(pieces, "\n", true);
    switch (m_WrapStyle) {
    case kAutoWidth:
        for (const UTF8String& piece : pieces)
            addLine(piece);
        break;
    case kWordWrap:
        wrapLines(pieces);
        break;
    case kTruncate:
        truncateLines(pieces);
        break;
    default:
        // A style the property file misnamed lays out nothing.
        break;
    }
    placeLines();
}

// Cuts each piece greedily: the longest remainder that is too wide gives up one line per pass
// until the rest fits. An empty piece still makes a blank line, and a width equal to the maximum
// counts as fitting.
void Label::wrapLines(const VQVector<UTF8String>& pieces)
{
    GlyphLayout layout;
    for (const UTF8String& piece : pieces) {
        if (piece.empty() || !(widthOf(piece) > m_MaxWidth)) {
            addLine(piece);
            continue;
        }
        UTF8String rest = piece;
        while (!rest.empty()) {
            // The width of the first i characters is the largest right edge among their boxes,
            // which do not depend on how many are measured: one layout serves every prefix.
            layout.boxes.clear();
            layout.maxRight = layout.maxAdvanceEnd = layout.maxInnerRight = 0.0f;
            m_Font->layoutGlyphs(rest, layout, m_Block.charSpacing, 0, -1);
            if (!(layout.maxRight > m_MaxWidth))
                break;
            const std::vector<uint32_t> chars = codePointsOf(rest);
            const int n = static_cast<int>(chars.size());
            // At least one character leaves the remainder in each pass, even when the first alone
            // is too wide; otherwise the loop would not end.
            int breakCount = 1;
            bool found = false;
            float prefixWidth = 0.0f;
            // Here i characters are known to fit and chars[i] is the one after them. With 10
            // pixels per character and a maximum of 50, "ab cd ef" records breaks at 2 and 5, then
            // stops at i = 6 (60 pixels) and cuts "ab cd". "abcdefgh" has no break, so it is cut
            // after i - 1 = 5 characters.
            for (int i = 1; i <= n && i <= layout.boxes.size(); ++i) {
                prefixWidth = std::max(prefixWidth, layout.boxes[i - 1].right);
                if (prefixWidth > m_MaxWidth) {
                    if (!found)
                        breakCount = std::max(1, i - 1);
                    break;
                }
                if (i == n)
                    break;
                const uint32_t c = chars[static_cast<size_t>(i)];
                if (isBreakSpace(c)) {
                    // The space starts the next line.
                    breakCount = i;
                    found = true;
                } else if (isDashCharacter(c) && (i == n - 1 || !isDigit(chars[static_cast<size_t>(i) + 1]))) {
                    // The dash stays on this line; one before a digit is a minus sign.
                    breakCount = i + 1;
                    found = true;
                }
            }
            addLine(rest.substr(0, breakCount));
            if (breakCount >= n) {
                rest = UTF8String();
            } else {
                rest = rest.substr(breakCount);
                rest.trimWhitespace(false);
            }
        }
        // A remainder that trims down to nothing adds no blank line.
        rest.trimWhitespace(false);
        if (!rest.empty())
            addLine(rest);
    }
}

UTF8String Label::chooseEllipsis() const
{
    return m_Font->hasChar(0x2026) ? UTF8String(UTF8String::fromCodePoint(0x2026)) : UTF8String("...");
}

void Label::truncateLines(const VQVector<UTF8String>& pieces)
{
    const UTF8String ellipsis = chooseEllipsis();
    for (const UTF8String& piece : pieces) {
        if (piece.empty() || !(widthOf(piece) > m_MaxWidth)) {
            addLine(piece);
            continue;
        }
        const std::vector<uint32_t> chars = codePointsOf(piece);
        const int n = static_cast<int>(chars.size());
        UTF8String result;
        // Tries ever longer prefixes and keeps the last that fits with its ellipsis. With 10
        // pixels per character and a maximum of 40, "ab cd" passes "ab…" at 30, skips the space,
        // fails "ab c…" at 50 and shows "ab…". If not even one character fits, the line is empty.
        for (int i = 1; i <= n; ++i) {
            while (i <= n && isTruncationSpace(chars[static_cast<size_t>(i) - 1]))
                ++i;
            const UTF8String candidate = piece.substr(0, i) + ellipsis;
            if (widthOf(candidate) > m_MaxWidth)
                break;
            result = candidate;
        }
        addLine(result);
    }
}

void Label::placeLines()
{
    const float lineHeight = getEffectiveLineHeight();
    float y = 0.0f, widest = 0.0f;
    for (TextLine& line : m_Block.lines) {
        line.width = widthOf(line.text);
        line.x = 0.0f;
        line.y = y;
        y += lineHeight;
        widest = std::max(widest, line.width);
    }
    // Alignment needs the widest line, hence a second pass. With a widest line of 100, one of 60
    // starts at 20 when centred and at 40 when right-aligned.
    for (TextLine& line : m_Block.lines) {
        if (m_AlignH == kAlignCenter)
            line.x = (widest - line.width) * 0.5f;
        else if (m_AlignH == kAlignRight)
            line.x = widest - line.width;
        if (m_Anchor.roundDown) {
            line.x = std::floor(line.x);
            // Rounding the finished sum keeps fractions from piling up: a line height of 12.5
            // gives 0, 12, 25.
            line.y = std::floor(line.y);
        }
    }
    m_TextWidth = widest;
    // The last line counts with the font's height, not the line height: three lines at font height
    // 20 and line height 24 make 68.
    m_TextHeight = m_Font->getHeight() + static_cast<float>(m_Block.lines.size() - 1) * lineHeight;
    m_TextOffset = PointF();
    // The anchor type indexes the direction table, so only a named anchor may get here. With a
    // padding of 4, the table's first entry shifts the text by (-4, -4).
    if (m_PadStyle == kPadOffset && m_Anchor.isNamed()) {
        const float padding = m_Font->getPadding();
        m_TextOffset = PointF(padding * static_cast<float>(kAnchorDirection[m_Anchor.type][0]),
                              padding * static_cast<float>(kAnchorDirection[m_Anchor.type][1]));
    }
    // The text offset moves the transform's origin.
    markTransformDirty();
}

} // namespace VQ2
