#pragma once

#include <cstdint>
#include <string>

namespace VQ2 {

class LuaVar;

// A colour as four float channels for arithmetic plus the same colour packed as 0xAARRGGBB,
// which is what vertices carry to the renderer. The floats are the master copy: changing them
// leaves `packed` stale until updatePacked.
class Color {
public:
    float a = 1.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    uint32_t packed = 0xFFFFFFFFu;

    // Opaque white.
    constexpr Color() = default;
    constexpr Color(float alpha, float red, float green, float blue)
        : a(alpha), r(red), g(green), b(blue), packed(pack(alpha, red, green, blue))
    {
    }

    static const Color white;
    static const Color gray;
    static const Color grey;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color cyan;
    static const Color magenta;
    static const Color yellow;

    // c × 255 + 0.5 truncated, then clamped to a byte.
    static constexpr uint32_t packChannel(float c)
    {
        const float scaled = c * 255.0f + 0.5f;
        if (!(scaled > 0.0f)) // also catches NaN
            return 0;
        if (scaled >= 255.0f)
            return 255;
        return static_cast<uint32_t>(scaled);
    }
    static constexpr uint32_t pack(float alpha, float red, float green, float blue)
    {
        return (packChannel(alpha) << 24) | (packChannel(red) << 16) | (packChannel(green) << 8) | packChannel(blue);
    }

    void updatePacked() { packed = pack(a, r, g, b); }

    // Sets the word and the floats from it.
    void setARGB(uint32_t argb);

    // Takes red, green and blue from the low three bytes (the top byte is ignored) and keeps alpha.
    void setRGB32(uint32_t rgb);

    // A number given for a colour (as scripts may): truncated toward zero, its low 32 bits taken
    // as a packed word. A value that is not finite changes nothing and gives false.
    bool setFromNumber(double value);

    // Compares the floats only, exactly; the packed word may be stale.
    bool operator!=(const Color& other) const { return a != other.a || r != other.r || g != other.g || b != other.b; }
    bool operator==(const Color& other) const { return !(*this != other); }

    // The named colour of that exact lower-case name into out; false (out unchanged) for any other text.
    static bool fromName(const std::string& name, Color& out);

    // A colour from a Lua value: a table of channels (by name or position; missing ones keep out's
    // floats, and the caller repacks), a packed number, or a colour name. Anything else leaves out.
    static void fromLua(const LuaVar& value, Color& out);
    // Writes the channels that are not exactly 1 into a table ("a", "r", "g", "b"); a value that
    // is not a table becomes a new one first.
    static void toLua(LuaVar& table, const Color& color);

    // "Color(a, r, g, b)" with the packed word, for debug output.
    std::string toString() const;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{1.0f, 0.5f, 0.5f, 0.5f};
inline constexpr Color Color::grey{1.0f, 0.5f, 0.5f, 0.5f};
inline constexpr Color Color::black{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::red{1.0f, 1.0f, 0.0f, 0.0f};
inline constexpr Color Color::green{1.0f, 0.0f, 1.0f, 0.0f};
inline constexpr Color Color::blue{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 1.0f, 0.0f};

} // namespace VQ2
