/*
 * Converts colours between packed words, script numbers, names and debug text. Numbers are reduced
 * to 32 bits and passed to setARGB, which fills the word and the floats together, so both agree
 * afterwards.
 */
#include "geometry/Color.h"

#include <cmath>
#include <cstdio>

namespace VQ2 {

void Color::setARGB(uint32_t argb)
{
    packed = argb;
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(argb & 0xFF) / 255.0f;
}

void Color::setRGB32(uint32_t rgb)
{
    // Alpha's byte is rebuilt from the float, not taken from the old word, which may be stale.
    r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(rgb & 0xFF) / 255.0f;
    packed = (packChannel(a) << 24) | (rgb & 0x00FFFFFFu);
}

bool Color::setFromNumber(double value)
{
    if (!std::isfinite(value))
        return false;
    // Reduced in floating point first: a cast of a value out of the integer range is undefined.
    double low = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign, so a negative remainder is wrapped upwards: -1 becomes 4294967295,
    // which is 0xFFFFFFFF, opaque white.
    if (low < 0.0)
        low += 4294967296.0;
    setARGB(static_cast<uint32_t>(low));
    return true;
}

bool Color::fromName(const std::string& name, Color& out)
{
    struct Named {
        const char* name;
        const Color* color;
    };
    static const Named names[] = {
        {"white", &white}, {"gray", &gray}, {"grey", &grey}, {"black", &black},     {"red", &red},
        {"green", &green}, {"blue", &blue}, {"cyan", &cyan}, {"magenta", &magenta}, {"yellow", &yellow},
    };
    // The comparison is exact, and out is written only on a match.
    for (const Named& entry : names) {
        if (name == entry.name) {
            out = *entry.color;
            return true;
        }
    }
    return false;
}

std::string Color::toString() const
{
    char text[96];
    std::snprintf(text, sizeof text, "Color(a=%g, r=%g, g=%g, b=%g, 0x%08X)", a, r, g, b,
                  static_cast<unsigned>(packed));
    return text;
}

} // namespace VQ2
