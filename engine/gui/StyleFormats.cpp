#include "gui/StyleFormats.h"

#include "app/Application.h"
#include "geometry/Color.h"
#include "gui/Label.h"
#include "gui/LabelStyle.h"
#include "render/BitmapFont.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace VQ2 {

namespace {

// The text before the first comma, and the rest after it (empty without a comma).
std::string before(std::string text, std::string* rest = nullptr)
{
    const size_t comma = text.find(',');
    if (rest)
        *rest = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    text.resize(std::min(comma, text.size()));
    return text;
}

// The whole number at the start of the text in the given base (0: decimal, "0x" hexadecimal, a
// leading 0 octal), limited to the range of an int; false when the text starts with none.
bool readInt(const std::string& text, int base, int& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, base);
    if (end == start)
        return false;
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

// A number of pixels, as readInt reads it, kept within 2^24 either way: up to there a float
// holds every whole number, so the label keeps exactly the value read, and its sizes and places
// stay far from the end of an int (INT_MAX as a float is 2^31, which no int can hold).
bool readPixels(const std::string& text, int& out)
{
    constexpr int kMaxPixels = 1 << 24;
    if (!readInt(text, 0, out))
        return false;
    out = std::clamp(out, -kMaxPixels, kMaxPixels);
    return true;
}

// A packed colour in hexadecimal digits; 0 when the text starts with none.
uint32_t readHex(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, 16);
    return end == start ? 0u : static_cast<uint32_t>(value);
}

// The index of the value in the null-ended list of names, or -1.
int indexOf(const char* const* names, const std::string& value)
{
    for (int i = 0; names[i]; ++i) {
        if (value == names[i])
            return i;
    }
    return -1;
}

// The opening name (index 0) pushes the value named in the list, the closing one pops.
void pushOrPop(int nameIndex, const std::string& value, const char* const* names, LabelStyle& label,
               void (LabelStyle::*push)(int), void (LabelStyle::*pop)())
{
    if (nameIndex == 1)
        (label.*pop)();
    else
        (label.*push)(indexOf(names, value));
}

} // namespace

FormatNewLine::FormatNewLine()
{
    addName("br");
}

void FormatNewLine::apply(int, const std::string&, LabelStyle& label)
{
    label.newLine();
}

FormatColor::FormatColor()
{
    addName("color");
    addName("/color");
}

void FormatColor::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    if (nameIndex == 1) {
        label.popColor();
        return;
    }
    std::string rest;
    std::string digits = before(value, &rest);
    int layer = 0;
    if (!readInt(rest, 10, layer))
        layer = 0;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    Color color;
    color.setARGB(readHex(digits));
    label.pushColor(color, layer);
}

FormatFont::FormatFont()
{
    addName("font");
    addName("/font");
}

void FormatFont::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    if (nameIndex == 1) {
        label.popFont();
        return;
    }
    std::string section;
    const std::string name = before(value, &section);
    Application* application = getApplication();
    ResourceManager* manager = application ? application->getResourceManager() : nullptr;
    std::shared_ptr<Font> font;
    if (manager)
        font = manager->getFont(name, section);
    label.pushFont(font);
}

FormatImage::FormatImage()
{
    addName("image");
}

void FormatImage::apply(int, const std::string& value, LabelStyle& label)
{
    std::string rest, flow, placement;
    const std::string name = before(value, &rest);
    const std::string section = before(rest, &rest);
    placement = before(rest, &flow);
    label.placeImage(name, section, placement, flow);
}

FormatWrapStyle::FormatWrapStyle()
{
    addName("wrapstyle");
    addName("/wrapstyle");
}

void FormatWrapStyle::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    pushOrPop(nameIndex, value, Label::kWrapStyleNames, label, &LabelStyle::pushWrapStyle, &LabelStyle::popWrapStyle);
}

FormatAlignV::FormatAlignV()
{
    addName("alignv");
    addName("/alignv");
}

void FormatAlignV::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    pushOrPop(nameIndex, value, LabelStyle::kAlignVNames, label, &LabelStyle::pushAlignV, &LabelStyle::popAlignV);
}

FormatAlignH::FormatAlignH()
{
    addName("alignh");
    addName("/alignh");
}

void FormatAlignH::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    pushOrPop(nameIndex, value, Label::kAlignNames, label, &LabelStyle::pushAlignH, &LabelStyle::popAlignH);
}

FormatTab::FormatTab()
{
    addName("tabs");
    addName("tab");
}

void FormatTab::apply(int nameIndex, const std::string& value, LabelStyle& label)
{
    if (nameIndex == 0) {
        // A piece that is no number (an empty one too) sets no stop.
        std::vector<int> stops;
        std::string rest = value;
        for (;;) {
            std::string next;
            const std::string piece = before(rest, &next);
            int stop = 0;
            if (readPixels(piece, stop))
                stops.push_back(stop);
            if (rest.find(',') == std::string::npos)
                break;
            rest = next;
        }
        label.setTabStops(stops);
        return;
    }
    if (value.empty()) {
        label.tabToNextStop();
        return;
    }
    // A value that is no number does nothing.
    int stop = 0;
    if (readInt(value, 0, stop))
        label.tabToStop(stop);
}

FormatWidth::FormatWidth()
{
    addName("width");
}

void FormatWidth::apply(int, const std::string& value, LabelStyle& label)
{
    // A value that is no number does nothing; a negative width counts as none.
    int width = 0;
    if (readPixels(value, width))
        label.setWidth(width < 0 ? 0.0f : static_cast<float>(width));
}

} // namespace VQ2
