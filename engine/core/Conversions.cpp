/*
 * Turns text into numbers and numbers into text, and splits and rewrites strings. Numeric output
 * goes through formatString, which lets the C library measure and print. Integers are read in two
 * ways: stringToInt takes what it can and falls back to 0, while readWholeInt refuses text that is
 * not entirely a number. Fractional numbers are first cut out by decimalPrefix, and the C library
 * then converts just that piece. The functions keep no data of their own between calls.
 */
#include "core/Conversions.h"

#include "core/ToStringable.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace VQ2 {

std::string formatString(const char* format, ...)
{
    char stackBuffer[256];
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    if (needed < 0)
        return std::string();
    // needed leaves out the terminating zero, so 255 characters still fit here and 256 do not.
    if (static_cast<size_t>(needed) < sizeof(stackBuffer))
        return std::string(stackBuffer, static_cast<size_t>(needed));
    // Doubles from 512 until the whole text fits.
    size_t size = sizeof(stackBuffer) * 2;
    while (size <= static_cast<size_t>(needed))
        size *= 2;
    std::vector<char> heapBuffer(size);
    // The first vsnprintf used up the argument list, so it has to be started again before the
    // second pass.
    va_start(args, format);
    const int written = std::vsnprintf(heapBuffer.data(), heapBuffer.size(), format, args);
    va_end(args);
    if (written < 0)
        return std::string();
    return std::string(heapBuffer.data(), static_cast<size_t>(written));
}

namespace {

// Reads like "%x" or "%d": leading blanks and a sign are accepted, the value keeps its low
// 32 bits, and a text without digits gives 0.
int32_t readInteger(const char* text, int base)
{
    char* end = nullptr;
    errno = 0;
    if (base == 16) {
        const unsigned long long value = std::strtoull(text, &end, 16);
        if (end == text)
            return 0;
        // Narrowing through uint32_t keeps the bit pattern: FFFFFFFF becomes -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    // The text is read as 64 bits and then cut, so 4294967297 gives 1. Beyond 64 bits strtoll
    // stops at its largest value, whose low half reads as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

} // namespace

int32_t stringToInt(const std::string& text)
{
    if (text.empty())
        return 0;
    if (text[0] == '#')
        return readInteger(text.c_str() + 1, 16);
    // At least one character must follow the prefix; a bare "0x" takes the decimal path and gives
    // 0.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return readInteger(text.c_str() + 2, 16);
    return readInteger(text.c_str(), 10);
}

// Trims blanks, picks base and limit from the prefix, then adds up the digits by hand. On false,
// value is left as it was.
bool readWholeInt(const std::string& text, int32_t& value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    uint64_t base = 10, limit = INT32_MAX;
    if (begin < end && text[begin] == '#') {
        base = 16, limit = UINT32_MAX, begin += 1;
    } else if (end - begin >= 3 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
        base = 16, limit = UINT32_MAX, begin += 2;
    } else if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        // The negative range reaches one further, so -2147483648 is accepted while 2147483648 is
        // not.
        limit = negative ? uint64_t(INT32_MAX) + 1 : INT32_MAX;
        begin += 1;
    }
    // Catches blank text as well as a lone "#", "+" or "-".
    if (begin == end)
        return false;
    uint64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A character that is no digit maps to base itself, so the one test below rejects it, and
        // also rejects "a" (10) in a decimal number.
        const uint64_t digit = std::isdigit(c) ? c - '0' : std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : base;
        if (digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        // Tested after each digit, so magnitude is at most 32 bits wide before the next
        // multiplication and cannot overflow its 64 bits.
        if (magnitude > limit)
            return false;
    }
    // Hex keeps its 32 bits, as stringToInt reads it (#FFFFFFFF is -1).
    value = base == 16
                ? static_cast<int32_t>(static_cast<uint32_t>(magnitude))
                : static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

std::string decimalPrefix(const std::string& text)
{
    // Leading blanks, a sign, digits with at most one point, and an exponent that has digits.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counted on both sides of the point together, so ".5" and "5." are numbers but "." and "-"
    // are not.
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::string();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead and i moves only once an exponent digit is found: "6e2x" gives "6e2", but
        // "6em" gives "6".
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    return text.substr(start, i - start);
}

double stringToDouble(const std::string& text)
{
    // Given the whole text, strtod would read "0x10" as 16; the prefix ends at the "x", so the
    // result is 0.
    const std::string number = decimalPrefix(text);
    return number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
}

float stringToFloat(const std::string& text)
{
    const std::string number = decimalPrefix(text);
    return number.empty() ? 0.0f : std::strtof(number.c_str(), nullptr);
}

std::string intToString(int32_t value)
{
    return formatString("%d", value);
}

std::string uintToString(uint32_t value)
{
    return formatString("%u", value);
}

std::string intToHexString(int width, int32_t value)
{
    const unsigned int bits = static_cast<uint32_t>(value);
    // width is a minimum and never cuts digits: 0x1FF at width 2 gives "1FF".
    if (width > 0)
        return formatString("%0*X", width, bits);
    return formatString("%X", bits);
}

std::string numberToString(double value)
{
    // Keeps six significant digits, so 1234567 becomes "1.23457e+06".
    return formatString("%lg", value);
}

std::string doubleToString(double value, int decimals, bool strip)
{
    std::string text = decimals < 0 ? formatString("%lf", value) : formatString("%.*lf", decimals, value);
    // Without the test for a point, 100 printed with 0 decimals would be stripped to "1". With a
    // point, "2.500000" becomes "2.5" and "3.000000" becomes "3".
    if (strip && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string addressToString(const void* address)
{
    return pointerText(address);
}

void splitTime(uint32_t ms, int32_t& hours, int32_t& minutes, int32_t& seconds)
{
    // 3725000 ms gives 1 hour, 2 minutes and 5 seconds; the rest below a second is dropped.
    hours = static_cast<int32_t>(ms / 3600000u);
    minutes = static_cast<int32_t>((ms % 3600000u) / 60000u);
    seconds = static_cast<int32_t>((ms % 3600000u % 60000u) / 1000u);
}

std::string formatTime(uint32_t ms)
{
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    splitTime(ms, hours, minutes, seconds);
    std::string text;
    if (hours > 0)
        text = formatString("%d:", hours);
    // Minutes are not padded even after hours, so 3725000 ms reads "1:2:05".
    return text + formatString("%d:%02d", minutes, seconds);
}

void splitString(const std::string& text, VQVector<std::string>& out, const std::string& separator)
{
    size_t start = 0;
    // An empty separator would be found at the same place for ever; skipping the loop yields the
    // whole text as one piece.
    if (!separator.empty()) {
        for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start)) {
            if (found > start)
                out.push_back(text.substr(start, found - start));
            start = found + separator.size();
        }
    }
    if (start < text.size())
        out.push_back(text.substr(start));
}

bool replaceAll(std::string& text, const std::string& searched, const std::string& replacement)
{
    if (searched.empty())
        return false;
    const bool selfFeeding = replacement.find(searched) != std::string::npos;
    // Rewriting that does not shrink the text is bounded as well, so that no pair of texts can
    // keep it going for ever.
    const bool bounded = replacement.size() >= searched.size();
    // Taken from the length before any change. It exceeds the number of matches the original text
    // can hold, so it cuts short only rewriting that feeds on its own output.
    const size_t limit = 64 * (text.size() + 16);
    size_t count = 0;
    size_t found = text.find(searched);
    while (found != std::string::npos) {
        text.replace(found, searched.size(), replacement);
        ++count;
        if (bounded && count >= limit)
            break;
        // Restarting the search from the start finds nothing before the first new occurrence
        // that can overlap the replacement, so the search resumes there.
        size_t from;
        if (selfFeeding)
            from = found + replacement.size();
        else
            from = found + 1 >= searched.size() ? found + 1 - searched.size() : 0;
        found = text.find(searched, from);
    }
    return count > 0;
}

bool isDashCharacter(uint32_t cp)
{
    switch (cp) {
    case 0x002D:
    case 0x058A:
    case 0x05BE:
    case 0x1806:
    case 0x2E17:
    case 0x2E1A:
    case 0x301C:
    case 0x3030:
    case 0x30A0:
    case 0xFE31:
    case 0xFE32:
    case 0xFE58:
    case 0xFE63:
    case 0xFF0D:
        return true;
    default:
        // The unbroken run of dashes is tested as a range; the cases above are the scattered ones.
        return cp >= 0x2010 && cp <= 0x2015;
    }
}

} // namespace VQ2
