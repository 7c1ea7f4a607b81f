/*
 * Exercises a UTF-8 string that stores bytes but is addressed by character, with a character count
 * that is cached and recounted on demand. The tests convert between byte offsets and character
 * indices, then use those indices for searching, cutting, trimming and splitting. Others compare
 * case mapping with expected bytes and inspect the tables behind it. Decoding of damaged text is
 * checked apart from strict validation: the string class reads broken bytes as they are, while the
 * free functions at the end report or replace them.
 */
#include "core/UTF8String.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace VQ2;

namespace {

// Gives the UTF-8 bytes of one code point, so the table checks can name characters by number.
std::string cp(uint32_t codePoint)
{
    return UTF8String::fromCodePoint(codePoint);
}

} // namespace

TEST(UTF8String, LengthIsCountedAndCached)
{
    UTF8String hello("h\xC3\xA9llo");
    // Stale means the character count is not known yet; length() counts and stores it, and
    // append() makes it stale again.
    EXPECT_TRUE(hello.isStale());
    EXPECT_EQ(hello.length(), 5);
    EXPECT_FALSE(hello.isStale());
    EXPECT_EQ(hello.byteLength(), 6);
    // The offset is counted in bytes: h takes one and é takes two, so the third character starts
    // at byte 3.
    EXPECT_EQ(hello.byteOffsetOfChar(2), 3);
    hello.append("!");
    EXPECT_TRUE(hello.isStale());
    EXPECT_EQ(hello.length(), 6);

    // An empty std::string gives a count that is known at once, while the literal constructor
    // leaves even an empty text to be counted.
    EXPECT_FALSE(UTF8String(std::string()).isStale());
    EXPECT_TRUE(UTF8String("").isStale());
    EXPECT_EQ(UTF8String("").length(), 0);
    UTF8String joined = UTF8String("ab") + "\xC3\xA9";
    EXPECT_EQ(joined.length(), 3);
    EXPECT_EQ(("x" + joined).bytes(), "xab\xC3\xA9");
}

TEST(UTF8String, AddressingByCharacterAndByte)
{
    // a, é (2 bytes), € (3 bytes), 𐐀 (4 bytes), b
    const UTF8String text("a\xC3\xA9\xE2\x82\xAC\xF0\x90\x90\x80"
                          "b");
    EXPECT_EQ(text.length(), 5);
    const struct {
        int32_t charIndex;
        int32_t byteOffset;
    } offsets[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, -1}, {-1, -1}};
    // The five characters take 1 + 2 + 3 + 4 + 1 = 11 bytes. The index one past the last character
    // gives -1, not 11, so callers cannot use this to find the end.
    for (const auto& c : offsets)
        EXPECT_EQ(text.byteOffsetOfChar(c.charIndex), c.byteOffset) << c.charIndex;

    EXPECT_EQ(text.charIndexOfByte(0), 0);
    EXPECT_EQ(text.charIndexOfByte(2), 2); // inside é: a and é start before it
    EXPECT_EQ(text.charIndexOfByte(6), 3);
    // An offset past the end is clamped to the character count, whereas a negative one gives -1.
    EXPECT_EQ(text.charIndexOfByte(100), 5);
    EXPECT_EQ(text.charIndexOfByte(-1), -1);

    // The step back lands on the lead byte of the character before the offset. From 5, inside the
    // euro sign, that is 3; from 100 the search starts at the end and finds b at 10; at 0 nothing
    // lies before.
    EXPECT_EQ(text.prevCharByte(0), -1);
    EXPECT_EQ(text.prevCharByte(3), 1);
    EXPECT_EQ(text.prevCharByte(5), 3);
    EXPECT_EQ(text.prevCharByte(100), 10);

    // codePointAt takes a byte offset, unlike iteratorAt, which takes a character index. Offset 11
    // is the end and reads as 0.
    EXPECT_EQ(text.codePointAt(1), 0xE9u);
    EXPECT_EQ(text.codePointAt(3), 0x20ACu);
    EXPECT_EQ(text.codePointAt(6), 0x10400u);
    EXPECT_EQ(text.codePointAt(11), 0u);

    UTF8String::Iterator it = text.iteratorAt(3);
    EXPECT_EQ(it.byteOffset, 6);
    EXPECT_EQ(it.charIndex, 3);
    EXPECT_EQ(it.codePoint, 0x10400u);
    // An iterator asked for a character past the end stops there, with the full character count as
    // its index and 0 as its code point.
    UTF8String::Iterator end = text.iteratorAt(50);
    EXPECT_EQ(end.charIndex, 5);
    EXPECT_EQ(end.codePoint, 0u);
    EXPECT_EQ(UTF8String().iteratorAt(0).codePoint, 0u);
}

TEST(UTF8String, BrokenBytesAreReadSafely)
{
    // Stray continuation bytes and the bytes that never lead decode to their own value; a
    // sequence cut off by the end is not read past it.
    const UTF8String stray(std::string("\x80\xC0\xFF"));
    EXPECT_EQ(stray.length(), 2); // 0x80 continues; 0xC0 and 0xFF start
    EXPECT_EQ(stray.codePointAt(0), 0x80u);
    EXPECT_EQ(stray.codePointAt(1), 0xC0u);
    const UTF8String cut(std::string("a\xE2\x82"));
    // 0xE2 announces three bytes but two remain, so the lead byte's own value comes back.
    EXPECT_EQ(cut.codePointAt(1), 0xE2u);
    EXPECT_EQ(cut.iteratorAt(5).byteOffset, 3);
    // Case mapping copies broken bytes through unchanged, so the a becomes A and the two bytes of
    // the cut sequence survive.
    EXPECT_EQ(cut.toUpper().bytes(), "A\xE2\x82");
}

TEST(UTF8String, EncodesCodePoints)
{
    // The encoder chooses the length by the size of the number alone. 0x7FF still fits the 11 bits
    // of two bytes, and 0x800 needs three. It also encodes the surrogate 0xD800 and values above
    // 0x10FFFF, up to the 21 bits that four bytes hold; 0x200000 exceeds them and gives an empty
    // string.
    const struct {
        uint32_t codePoint;
        const char* bytes;
    } cases[] = {{0x41, "A"},
                 {0x7FF, "\xDF\xBF"},
                 {0x800, "\xE0\xA0\x80"},
                 {0xD800, "\xED\xA0\x80"},
                 {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                 {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
                 {0x200000, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(UTF8String::fromCodePoint(c.codePoint), c.bytes) << std::hex << c.codePoint;
    UTF8String text;
    text.appendCodePoint(0x20AC);
    EXPECT_EQ(text.length(), 1);
    EXPECT_EQ(text.codePointAt(0), 0x20ACu);
}

TEST(UTF8String, SearchByCharacter)
{
    // Positions below count characters: é t é are 0 to 2, the comma is 3, "le" starts at 5, "caf"
    // at 8, the last é is 11 and the full stop 12.
    const UTF8String text("\xC3\xA9t\xC3\xA9, le caf\xC3\xA9.");
    EXPECT_EQ(text.indexOfCodePoint('t'), 1);
    EXPECT_EQ(text.indexOfCodePoint(0xE9), 0);
    EXPECT_EQ(text.indexOfCodePoint('z'), -1);
    EXPECT_EQ(text.find("caf"), 8);
    EXPECT_EQ(text.find("\xC3\xA9", 1), 2);
    // A negative start is treated as 0, and a start past the end finds nothing.
    EXPECT_EQ(text.find("\xC3\xA9", -4), 0);
    EXPECT_EQ(text.find("le", 7), -1);
    EXPECT_EQ(text.find("e", 100), -1);
    EXPECT_EQ(text.findNextSeparator(0), 3);
    // The start position itself is examined, so a search that begins on the space at 4 returns 4.
    // To move on, a caller must start one further.
    EXPECT_EQ(text.findNextSeparator(4), 4);
    EXPECT_EQ(text.findNextSeparator(8), 12);
    EXPECT_EQ(text.findNextSeparator(13), -1);
    // A start of -1 searches backwards from the end; from 10 the é at 11 is out of reach and the
    // one at 2 is found.
    EXPECT_EQ(text.findLastOf(-1, UTF8String(",")), 3);
    EXPECT_EQ(text.findLastOf(-1, UTF8String("\xC3\xA9")), 11);
    EXPECT_EQ(text.findLastOf(10, UTF8String("\xC3\xA9")), 2);
    EXPECT_EQ(text.findLastOf(-1, UTF8String("z")), -1);
}

TEST(UTF8String, SubstringAndEraseClip)
{
    const UTF8String text("abcdef");
    // The requested range is clipped to the text after the count is applied, so a negative start
    // uses up part of the count. Start -2 with count 4 covers -2 to 1, which leaves "ab"; start -5
    // with count 3 ends before the text and leaves nothing.
    const struct {
        int32_t start;
        int32_t count;
        const char* piece;
        const char* rest;
    } cases[] = {{-2, 4, "ab", "cdef"}, {4, 10, "ef", "abcd"}, {1, 2, "bc", "adef"},
                 {6, 1, "", "abcdef"},  {2, 0, "", "abcdef"},  {-5, 3, "", "abcdef"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text.substr(c.start, c.count).bytes(), c.piece) << c.start << "," << c.count;
        // Erasing works on a copy, since the text is shared by the rows; substr and erase must
        // clip alike, so piece and rest together account for every character.
        UTF8String erased = text;
        erased.erase(c.start, c.count);
        EXPECT_EQ(erased.bytes(), c.rest) << c.start << "," << c.count;
    }
    // The literal is split before the b because a hexadecimal escape takes in every hex digit that
    // follows, and b is one.
    const UTF8String wide("a\xC3\xA9\xE2\x82\xAC"
                          "b");
    EXPECT_EQ(wide.substr(1, 2).bytes(), "\xC3\xA9\xE2\x82\xAC");
    UTF8String dashed = wide;
    // The index is a character index: the three bytes of the euro sign become one dash, and the
    // character count stays 4.
    dashed.replaceCharWithDash(2);
    EXPECT_EQ(dashed.bytes(), "a\xC3\xA9-b");
    EXPECT_EQ(dashed.length(), 4);
}

TEST(UTF8String, CaseMapping)
{
    const struct {
        const char* text;
        const char* lower;
        const char* upper;
    } cases[] = {
        {"stra\xC3\x9F"
         "e",
         "stra\xC3\x9F"
         "e",
         "STRASSE"},
        {"\xC4\xB0", "i\xCC\x87", "\xC4\xB0"},                                                // U+0130
        {"\xEF\xAC\x80", "\xEF\xAC\x80", "FF"},                                               // U+FB00
        {"\xC7\x85", "\xC7\x86", "\xC7\x84"},                                                 // U+01C5 title case
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},                         // Deseret
        {"\xE2\x85\xA0\xE2\x92\xB6", "\xE2\x85\xA0\xE2\x92\xB6", "\xE2\x85\xA0\xE2\x92\xB6"}, // not letters
        {"\xE1\xBA\x9E", "\xE1\xBA\x9E", "\xE1\xBA\x9E"},                                     // U+1E9E came later
        {"Mixed 123!", "mixed 123!", "MIXED 123!"},
    };
    // Mapping may change the number of characters. ß becomes SS, so six characters grow to seven,
    // and U+0130 lowers to an i followed by a combining dot. Code must not reuse lengths or
    // offsets taken before the conversion.
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8String(c.text).toLower().bytes(), c.lower) << c.text;
        EXPECT_EQ(UTF8String(c.text).toUpper().bytes(), c.upper) << c.text;
    }
    EXPECT_EQ(UTF8String("stra\xC3\x9F"
                         "e")
                  .toUpper()
                  .length(),
              7);
    // The result is a UTF-8 string rather than a code point, because one character may lower to
    // two. Characters without a mapping return themselves, and 0 gives an empty string.
    EXPECT_EQ(codePointToLower('Q'), "q");
    EXPECT_EQ(codePointToLower(0x130), "i\xCC\x87");
    EXPECT_EQ(codePointToLower('7'), "7");
    EXPECT_EQ(codePointToLower(0), "");
}

TEST(UTF8String, CaseTablesHoldTheLettersOfUnicode5)
{
    // A row starts with the character being mapped, followed by its replacement characters, with
    // zeros in the unused places.
    ASSERT_EQ(UTF8String::lowerCaseRowCount(), 880);
    ASSERT_EQ(UTF8String::upperCaseRowCount(), 963);
    EXPECT_EQ(UTF8String::lowerCaseRow(0)[0], 0x41u);
    EXPECT_EQ(UTF8String::lowerCaseRow(879)[0], 0x10427u);
    EXPECT_EQ(UTF8String::upperCaseRow(0)[0], 0x61u);
    EXPECT_EQ(UTF8String::upperCaseRow(962)[0], 0x1044Fu);
    int multipleUpper = 0;
    for (int32_t i = 0; i < 963; ++i) {
        const uint32_t* row = UTF8String::upperCaseRow(i);
        if (i > 0) {
            // The first column must rise strictly, which rules out duplicate keys as well as
            // disorder.
            ASSERT_LT(UTF8String::upperCaseRow(i - 1)[0], row[0]);
        }
        // A nonzero third entry means the character maps to at least two characters.
        if (row[2] != 0)
            ++multipleUpper;
        // The zero here limits an uppercase mapping to three characters and marks the end of even
        // the longest one.
        EXPECT_EQ(row[4], 0u);
    }
    EXPECT_EQ(multipleUpper, 102);
    int multipleLower = 0;
    for (int32_t i = 0; i < 880; ++i) {
        const uint32_t* row = UTF8String::lowerCaseRow(i);
        if (i > 0) {
            ASSERT_LT(UTF8String::lowerCaseRow(i - 1)[0], row[0]);
        }
        if (row[2] != 0) {
            ++multipleLower;
            // U+0130 is the one character whose lowercase needs more than one code point.
            EXPECT_EQ(row[0], 0x130u);
        }
    }
    EXPECT_EQ(multipleLower, 1);
    // Glagolitic and Latin Extended-C are in, Cyrillic Extended-B is not.
    EXPECT_EQ(UTF8String(cp(0x2C00)).toLower().bytes(), cp(0x2C30));
    EXPECT_EQ(UTF8String(cp(0x2C60)).toLower().bytes(), cp(0x2C61));
    EXPECT_EQ(UTF8String(cp(0xA640)).toLower().bytes(), cp(0xA640));
    // U+0345 is a combining mark, and upper-casing leaves it as it is.
    EXPECT_EQ(UTF8String(cp(0x345)).toUpper().bytes(), cp(0x345));
}

TEST(UTF8String, ReplaceAll)
{
    UTF8String text("a\\nb\\nc");
    // The searched text is a backslash and an n, two characters, so seven characters shrink to
    // five. The result tells whether something was replaced.
    EXPECT_TRUE(text.replaceAll("\\n", "\n"));
    EXPECT_EQ(text.bytes(), "a\nb\nc");
    EXPECT_EQ(text.length(), 5);
    EXPECT_FALSE(text.replaceAll("zz", "y"));
    // A replacement that contains the searched text ends.
    UTF8String grows("x.x");
    // The search must go on behind the inserted text; looking at it again would find the new x
    // without end.
    EXPECT_TRUE(grows.replaceAll("x", "xx"));
    EXPECT_EQ(grows.bytes(), "xx.xx");
}

TEST(UTF8String, Trim)
{
    const std::string nbsp = "\xC2\xA0";
    const std::string en = "\xE2\x80\x82";
    UTF8String leading(" \t" + nbsp + "word " + en + nbsp);
    // False trims the start alone; true trims both ends. The no-break and en spaces take two and
    // three bytes, so trimming has to remove whole characters.
    leading.trimWhitespace(false);
    EXPECT_EQ(leading.bytes(), "word " + en + nbsp);
    UTF8String both(" \t" + nbsp + "word " + en + nbsp);
    both.trimWhitespace(true);
    EXPECT_EQ(both.bytes(), "word");
    EXPECT_EQ(both.length(), 4);
    UTF8String blank("  " + nbsp);
    blank.trimWhitespace(true);
    EXPECT_TRUE(blank.empty());
    EXPECT_EQ(blank.length(), 0);
    UTF8String untouched("a b");
    // With none of the given characters at either end, the text keeps its bytes.
    untouched.trimChars(UTF8String("xy"), true);
    EXPECT_EQ(untouched.bytes(), "a b");
}

TEST(UTF8String, Split)
{
    const struct {
        const char* text;
        const char* separator;
        bool keepEmpty;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", true, {"a", "", "b"}},
        {"a,,b,", ",", false, {"a", "b"}},
        {",a", ",", true, {"", "a"}},
        {"x\xC3\xA9y\xC3\xA9z", "\xC3\xA9", false, {"x", "y", "z"}},
        {"one::two", "::", false, {"one", "two"}},
        {"", ",", true, {}},
        {"abc", "", true, {"abc"}},
    };
    // A separator at the end adds no empty piece even when empties are kept, but one at the start
    // does: "a,,b," gives three pieces and ",a" gives two. An empty text gives none, and an empty
    // separator returns the text whole.
    for (const auto& c : cases) {
        VQVector<UTF8String> out;
        // Pieces are appended to the vector, so an element already there must survive; this is why
        // the sizes and indices below are off by one.
        out.push_back(UTF8String("kept"));
        UTF8String(c.text).split(out, c.separator, c.keepEmpty);
        ASSERT_EQ(out.size(), static_cast<int32_t>(c.pieces.size()) + 1) << c.text;
        EXPECT_EQ(out[0].bytes(), "kept");
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(out[static_cast<int32_t>(i) + 1].bytes(), c.pieces[i]) << c.text;
    }
}

// A text of many pieces splits in one pass: 200,000 pieces of mixed characters take a few
// milliseconds, where a search from the text's start for each piece took minutes.
TEST(UTF8String, SplitIsLinearInTheText)
{
    std::string text;
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        text += (i % 2 ? "\xC3\xA9t\xC3\xA9" : "line") + std::string("\n");
    const auto start = std::chrono::steady_clock::now();
    VQVector<UTF8String> out;
    UTF8String(text).split(out, "\n", true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each line ends in a separator, and the last one adds no empty piece, so the count is exact.
    ASSERT_EQ(out.size(), count);
    EXPECT_EQ(out[1].bytes(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(out[1].length(), 3);
    EXPECT_EQ(out[count - 2].bytes(), "line");
    // Generous for a slow machine and the sanitizers; the quadratic split needed hundreds of times more.
    EXPECT_LT(seconds, 5.0);
}

TEST(UTF8String, StrictValidationAndRepair)
{
    // Each broken sequence is replaced by U+FFFD, bytes EF BF BD. A cut sequence, a surrogate or a
    // value above the Unicode range becomes one replacement as a whole, while each byte of the
    // overlong pair gets its own.
    const struct {
        std::string bytes;
        size_t broken; // offset of the first broken sequence, or npos
        std::string repaired;
    } cases[] = {
        {"plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::string::npos, "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xC3", 1, "a\xEF\xBF\xBD"},               // cut at the end
        {"a\xE2\x82z", 1, "a\xEF\xBF\xBDz"},         // cut before another character
        {"\xC0\xAF", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong: two broken bytes
        {"x\xED\xA0\x80", 1, "x\xEF\xBF\xBD"},       // a surrogate
        {"\xF4\x90\x80\x80", 0, "\xEF\xBF\xBD"},     // above U+10FFFF
        {"\xBF", 0, "\xEF\xBF\xBD"},                 // a lone continuation byte
    };
    for (const auto& c : cases) {
        // Starting from npos lets the same comparison cover valid texts, for which the offset must
        // still be npos afterwards.
        size_t broken = std::string::npos;
        EXPECT_EQ(isValidUtf8(c.bytes.data(), c.bytes.size(), &broken), c.broken == std::string::npos) << c.bytes;
        EXPECT_EQ(broken, c.broken) << c.bytes;
        EXPECT_EQ(toValidUtf8(c.bytes), c.repaired) << c.bytes;
    }
}
