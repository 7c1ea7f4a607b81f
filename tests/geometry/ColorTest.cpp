/*
 * Checks that a colour's four float channels and its packed 32-bit word agree when they should.
 * Constructors and the setters for words and numbers fill both, while writing a float directly
 * leaves the word old until updatePacked() is called. Comparison looks at the floats alone, and
 * these may lie outside 0 to 1 although the packed bytes are clamped. Name lookup and number
 * reading report failure and leave the colour as it was.
 */
#include "geometry/Color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;

TEST(Color, PacksEachChannelByRoundingAndClamping)
{
    struct Case {
        float value;
        uint32_t byte;
    };
    // Channels are scaled by 255 and rounded: 0.998 gives 254.49 and so 254, 0.999 gives 254.745
    // and so 255, and 0.5 gives 127.5 and so 128.
    const Case cases[] = {{0.5f, 0x80}, {0.998f, 254}, {0.999f, 255}, {1.5f, 255}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(Color::packChannel(c.value), c.byte) << c.value;
        // The value goes into blue, the lowest byte of the word, while the other three channels
        // stay at 0xFF.
        Color color(1.0f, 1.0f, 1.0f, c.value);
        EXPECT_EQ(color.packed, 0xFFFFFF00u | c.byte) << c.value;
    }
}

TEST(Color, NamedColoursHaveTheirFloatsAndWords)
{
    struct Case {
        const char* name;
        // A reference, so the loop examines the shared constant itself and not a copy.
        const Color& color;
        float a, r, g, b;
        uint32_t packed;
    };
    const Case cases[] = {
        {"white", Color::white, 1, 1, 1, 1, 0xFFFFFFFF},
        {"gray", Color::gray, 1, 0.5f, 0.5f, 0.5f, 0xFF808080},
        {"grey", Color::grey, 1, 0.5f, 0.5f, 0.5f, 0xFF808080},
        {"black", Color::black, 1, 0, 0, 0, 0xFF000000},
        {"red", Color::red, 1, 1, 0, 0, 0xFFFF0000},
        {"green", Color::green, 1, 0, 1, 0, 0xFF00FF00},
        {"blue", Color::blue, 1, 0, 0, 1, 0xFF0000FF},
        {"cyan", Color::cyan, 1, 0, 1, 1, 0xFF00FFFF},
        {"magenta", Color::magenta, 1, 1, 0, 1, 0xFFFF00FF},
        {"yellow", Color::yellow, 1, 1, 1, 0, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.a, c.a);
        EXPECT_EQ(c.color.r, c.r);
        EXPECT_EQ(c.color.g, c.g);
        EXPECT_EQ(c.color.b, c.b);
        EXPECT_EQ(c.color.packed, c.packed);
        // Starts at zero in all four channels, which matches no named colour, so a lookup that
        // wrote nothing would be noticed.
        Color byName(0.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(Color::fromName(c.name, byName));
        EXPECT_EQ(byName.packed, c.packed);
        EXPECT_FALSE(byName != c.color);
    }
}

TEST(Color, UnknownOrMiscasedNamesLeaveTheColourUnchanged)
{
    // Names must match exactly: other case, an empty string and a trailing space are all refused.
    for (const char* name : {"Gray", "orange", "", "WHITE", "red "}) {
        Color color(0.25f, 0.5f, 0.75f, 1.0f);
        const Color before = color;
        EXPECT_FALSE(Color::fromName(name, color)) << name;
        EXPECT_FALSE(color != before);
        EXPECT_EQ(color.packed, before.packed);
    }
}

TEST(Color, DefaultIsOpaqueWhite)
{
    Color color;
    EXPECT_FALSE(color != Color::white);
    EXPECT_EQ(color.packed, 0xFFFFFFFFu);
}

TEST(Color, FloatChangesLeaveThePackedWordStaleUntilRepacked)
{
    Color color;
    color.a = 0.5f;
    EXPECT_EQ(color.packed, 0xFFFFFFFFu);
    color.updatePacked();
    EXPECT_EQ(color.packed, 0x80FFFFFFu);
}

TEST(Color, SetARGBSetsWordAndFloats)
{
    Color color;
    color.setARGB(0xFF00FF00u);
    EXPECT_EQ(color.packed, 0xFF00FF00u);
    EXPECT_FALSE(color != Color::green);

    color.setARGB(0x80336699u);
    // A byte becomes a float by dividing by 255, so 0x80 is slightly more than 0.5, and 0x33 = 51
    // gives 0.2.
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.r, 0.2f);
    color.updatePacked();
    EXPECT_EQ(color.packed, 0x80336699u); // repacking gives the same word back
}

TEST(Color, SetRGB32KeepsAlphaAndIgnoresTopByte)
{
    Color color(0.5f, 1.0f, 1.0f, 1.0f);
    // The alpha byte of the new word is packed from the existing 0.5 and becomes 0x80. The float
    // must remain exactly 0.5, not 128 / 255.
    color.setRGB32(0xAB336699u);
    EXPECT_EQ(color.packed, 0x80336699u);
    EXPECT_FLOAT_EQ(color.r, 0.2f);
    EXPECT_FLOAT_EQ(color.g, 0.4f);
    EXPECT_FLOAT_EQ(color.b, 0.6f);
    EXPECT_EQ(color.a, 0.5f);
}

TEST(Color, InequalityComparesFloatsOnly)
{
    Color a(1.0f, 0.5f, 0.5f, 0.5f);
    Color b = a;
    b.packed = 0; // a stale word does not count
    EXPECT_FALSE(a != b);
    // The nearest float to this is just above 0.5, so the comparison is exact and has no
    // tolerance.
    b.g = 0.5000001f;
    EXPECT_TRUE(a != b);
}

TEST(Color, ValuesOutsideTheUnitRangeSurviveInFloats)
{
    Color color(2.0f, -1.0f, 0.5f, 3.0f);
    EXPECT_EQ(color.a, 2.0f);
    EXPECT_EQ(color.r, -1.0f);
    // Clamped per channel: 2 gives FF, -1 gives 00, 0.5 gives 80 and 3 gives FF.
    EXPECT_EQ(color.packed, 0xFF0080FFu);
}

TEST(Color, NumbersReadAsPackedWords)
{
    struct Case {
        double value;
        uint32_t packed;
    };
    // The fraction is dropped and the whole number is taken modulo 2^32, so 2^32 + 0x10203040
    // leaves 0x10203040. 1e300 is a multiple of 2^32 as a double and leaves 0.
    const Case cases[] = {
        {4278255360.0, 0xFF00FF00u}, // opaque green
        {4278255360.9, 0xFF00FF00u}, // truncated
        {-1.0, 0xFFFFFFFFu},         // low 32 bits of the two's complement
        {4294967296.0 + 0x10203040, 0x10203040u},
        {1e300, static_cast<uint32_t>(std::fmod(1e300, 4294967296.0))},
    };
    for (const Case& c : cases) {
        Color color(0, 0, 0, 0);
        EXPECT_TRUE(color.setFromNumber(c.value)) << c.value;
        EXPECT_EQ(color.packed, c.packed) << c.value;
    }
    // NaN and both infinities have no low 32 bits, so they are refused and red must survive all
    // three attempts.
    Color color = Color::red;
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_FALSE(color.setFromNumber(bad));
    EXPECT_EQ(color.packed, 0xFFFF0000u);
    color.setFromNumber(4278255360.0);
    EXPECT_FALSE(color != Color::green);
}
