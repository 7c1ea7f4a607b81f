/*
 * Pins down how text becomes numbers and numbers become text, and how times, split pieces,
 * replacements and dash characters are handled. Most tests walk a table of inputs and expected
 * results, so a new case is usually one more row. Two integer readers stand side by side:
 * stringToInt takes what it can and falls back to 0, while readWholeInt reports whether the whole
 * text was a number that fits. The tests share no state and can run in any order.
 */
#include "core/Conversions.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace VQ2;

TEST(Conversions, StringToInt)
{
    // A leading "#" or "0x" selects hexadecimal, while a leading zero stays decimal ("0123" is
    // 123). Reading stops at the first character that does not fit, so "42px" is 42. Large values
    // wrap to 32 bits: 4294967297 is 2^32 + 1 and gives 1, and #FFFFFFFF gives -1.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0},       {"#1A", 26}, {"0x1A", 26}, {"0X1A", 26}, {"0x", 0},         {"12", 12},
                 {"0123", 123}, {"-5", -5},  {"abc", 0},   {"#ff", 255}, {"#FFFFFFFF", -1}, {"#80000000", INT32_MIN},
                 {"42px", 42},  {" 7", 7},   {"0xZZ", 0},  {"#", 0},     {"4294967297", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(stringToInt(c.text), c.value) << '"' << c.text << '"';
}

// The whole text is one integer, or it is none: what stringToInt would read as a wrong number
// is refused.
TEST(Conversions, ReadWholeInt)
{
    // Spaces around the number are allowed, spaces inside it are not. A sign goes with decimal
    // digits, so "-0x10" is refused. Decimal values must fit int32_t, which makes 2147483648 one
    // too many, while hexadecimal may fill all 32 bits: #FFFFFFFF is -1, but the nine digits of
    // #100000000 are refused.
    const struct {
        const char* text;
        bool whole;
        int32_t value;
    } cases[] = {{"1024", true, 1024},
                 {" 768 ", true, 768},
                 {"-5", true, -5},
                 {"+7", true, 7},
                 {"0x1A", true, 26},
                 {"#FFFFFFFF", true, -1},
                 {"2147483647", true, INT32_MAX},
                 {"-2147483648", true, INT32_MIN},
                 {"1O24", false, 0},
                 {"abc", false, 0},
                 {"", false, 0},
                 {"  ", false, 0},
                 {"6e2", false, 0},
                 {"42px", false, 0},
                 {"1 024", false, 0},
                 {"2147483648", false, 0},
                 {"4294967297", false, 0},
                 {"#100000000", false, 0},
                 {"0x", false, 0},
                 {"#", false, 0},
                 {"-", false, 0},
                 {"-0x10", false, 0},
                 {"1.0", false, 0}};
    for (const auto& c : cases) {
        // No row expects 12345, so a call that returns true without writing its result fails the
        // row.
        int32_t value = 12345;
        EXPECT_EQ(readWholeInt(c.text, value), c.whole) << '"' << c.text << '"';
        if (c.whole) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(Conversions, StringToDouble)
{
    EXPECT_EQ(stringToDouble(""), 0.0);
    EXPECT_EQ(stringToDouble("abc"), 0.0);
    EXPECT_EQ(stringToDouble("2.5"), 2.5);
    // The number ends at the first character that cannot continue it, here the x after -1e3.
    EXPECT_EQ(stringToDouble("-1e3x"), -1000.0);
    EXPECT_EQ(stringToDouble(" .5"), 0.5);
    // An exponent without digits is left out and the 3 before it still counts.
    EXPECT_EQ(stringToDouble("3e"), 3.0);
    // Unlike strtod, neither hexadecimal nor "inf" is understood: "0x10" ends after its first 0,
    // and "inf" counts as no number.
    EXPECT_EQ(stringToDouble("0x10"), 0.0);
    EXPECT_EQ(stringToDouble("inf"), 0.0);
    EXPECT_EQ(stringToDouble("-."), 0.0);
    EXPECT_EQ(stringToFloat("0.1"), 0.1f);
}

TEST(Conversions, NumbersToText)
{
    EXPECT_EQ(intToString(-17), "-17");
    EXPECT_EQ(uintToString(4000000000u), "4000000000");
    // The first argument is the least number of digits, filled with zeros; 0 asks for no filling.
    // Negative values appear as their 32-bit pattern, so -1 is FFFFFFFF.
    EXPECT_EQ(intToHexString(2, 10), "0A");
    EXPECT_EQ(intToHexString(0, 255), "FF");
    EXPECT_EQ(intToHexString(8, 0x1F), "0000001F");
    EXPECT_EQ(intToHexString(0, -1), "FFFFFFFF");
    EXPECT_EQ(numberToString(0.5), "0.5");
    EXPECT_EQ(numberToString(1e20), "1e+20");

    // A decimals value of -1 stands for six places, as "1.000000" shows. Stripping then removes
    // trailing zeros and a bare point, so 1e-7 is first rounded to 0.000000 and ends as "0". A
    // null text marks the row where only the length is checked.
    const struct {
        double value;
        int decimals;
        bool strip;
        const char* text;
    } cases[] = {{0.5, -1, true, "0.5"},     {2, -1, true, "2"},        {1.25, 2, false, "1.25"},
                 {1, -1, false, "1.000000"}, {1e-7, -1, true, "0"},     {2.5, -1, true, "2.5"},
                 {100, -1, true, "100"},     {-3.75, 1, false, "-3.8"}, {7, 0, true, "7"},
                 {1e300, 2, false, nullptr}};
    for (const auto& c : cases) {
        const std::string text = doubleToString(c.value, c.decimals, c.strip);
        if (c.text)
            EXPECT_EQ(text, c.text) << c.value;
        else
            EXPECT_EQ(text.size(), 304u); // 301 digits, the point and two decimals, all kept
    }

    const std::string address = addressToString(reinterpret_cast<const void*>(uintptr_t(0xABCDEF)));
    // The address is padded to the full pointer width, two digits a byte, so 8-byte pointers give
    // 18 characters with the "0x".
    EXPECT_EQ(address.size(), 2 + 2 * sizeof(void*));
    EXPECT_EQ(address.substr(0, 2), "0x");
    EXPECT_EQ(address.substr(address.size() - 6), "ABCDEF");
}

TEST(Conversions, FormatStringKeepsEveryCharacter)
{
    const std::string long300(300, 'x');
    EXPECT_EQ(formatString("%s", long300.c_str()), long300);
    // Long results must come back whole, whatever buffer the formatting tries first: 5000
    // characters and the two brackets make 5002.
    const std::string long5000(5000, 'y');
    EXPECT_EQ(formatString("<%s>", long5000.c_str()).size(), 5002u);
    EXPECT_EQ(formatString("%d-%s", 4, "a"), "4-a");
}

TEST(Conversions, Time)
{
    // Seconds have two digits, minutes do not, even after hours: 3723000 ms is 3600 + 120 + 3
    // seconds and reads "1:2:03". Milliseconds are cut, not rounded, so 999 is "0:00".
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {{65000, "1:05"}, {3723000, "1:2:03"}, {5000, "0:05"}, {600000, "10:00"},
                 {999, "0:00"},   {3600000, "1:0:00"}, {0, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.ms), c.text) << c.ms;
    // Starting at -1 makes an output that was not written show up as a failure.
    int32_t h = -1, m = -1, s = -1;
    splitTime(3723999, h, m, s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    // The largest input is 4294967 whole seconds: 1193 hours take 4294800, and the remaining 167
    // are 2:47. Hours do not wrap into days.
    EXPECT_EQ(formatTime(UINT32_MAX), "1193:2:47");
}

TEST(Conversions, SplitStringDropsEmptyPieces)
{
    VQVector<std::string> out;
    out.push_back("first");
    // Pieces are appended and "first" stays in front, so a caller that wants just the new pieces
    // must clear the vector first.
    splitString("alpha,,beta,", out, ",");
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[1], "alpha");
    EXPECT_EQ(out[2], "beta");
    splitString(",,", out, ",");
    EXPECT_EQ(out.size(), 3);
    // An empty separator cannot split anything; the whole text becomes one piece.
    splitString("x", out, "");
    EXPECT_EQ(out.back(), "x");
}

TEST(Conversions, ReplaceAll)
{
    // Replacing goes on while it forms new matches: "a///b" becomes "a//b" and then "a/b". When
    // the replacement holds the searched text, as with "." and "..", that would never end, so each
    // original match is replaced once. An empty search text changes nothing and returns false.
    const struct {
        const char* text;
        const char* searched;
        const char* replacement;
        const char* result;
        bool replaced;
    } cases[] = {
        {"a///b", "//", "/", "a/b", true}, {"a\\b\\c", "\\", "/", "a/b/c", true}, {" a b ", " ", "", "ab", true},
        {"abc", "x", "y", "abc", false},   {"aab", "ab", "b", "b", true}, // a replacement that forms a new occurrence
        {"a.b", ".", "..", "a..b", true},                                 // the replacement holds the searched text
        {"xx", "x", "xx", "xxxx", true},   {"abc", "", "z", "abc", false},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(replaceAll(text, c.searched, c.replacement), c.replaced) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(Conversions, DashCharacters)
{
    for (uint32_t cp : {0x2Du, 0x58Au, 0x5BEu, 0x1806u, 0x2010u, 0x2014u, 0x2015u, 0x2E17u, 0x2E1Au, 0x301Cu, 0x3030u,
                        0x30A0u, 0xFE31u, 0xFE32u, 0xFE58u, 0xFE63u, 0xFF0Du})
        EXPECT_TRUE(isDashCharacter(cp)) << std::hex << cp;
    // Near misses: U+200F and U+2016 lie just outside the run from U+2010 to U+2015, and the minus
    // sign U+2212 does not count as a dash.
    for (uint32_t cp : {0x2212u, 0x200Fu, 0x2016u, 0x5Fu, 0u})
        EXPECT_FALSE(isDashCharacter(cp)) << std::hex << cp;
}
