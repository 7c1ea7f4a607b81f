#pragma once

#include "core/VQVector.h"

#include <cstdint>
#include <string>

namespace VQ2 {

// UTF-8 text with a cached character count. Indexes count characters (code points) from 0,
// byte offsets count bytes. The bytes are not validated: a byte that is not a continuation byte
// (0x80 to 0xBF) starts a character.
class UTF8String {
public:
    // A position on one character: byte offset, character index and the code point there
    // (0 at the end).
    struct Iterator {
        const UTF8String* text = nullptr;
        int32_t byteOffset = 0;
        int32_t charIndex = 0;
        uint32_t codePoint = 0;

        bool atEnd() const { return !text || byteOffset >= text->byteLength(); }
        // Steps to the next character; no step past the end.
        Iterator& operator++();
    };

    UTF8String() = default;
    UTF8String(const std::string& bytes);
    UTF8String(std::string&& bytes);
    // A zero-terminated text always starts with a stale count.
    UTF8String(const char* bytes);

    const std::string& bytes() const { return m_Bytes; }
    const char* c_str() const { return m_Bytes.c_str(); }
    int32_t byteLength() const { return static_cast<int32_t>(m_Bytes.size()); }
    bool empty() const { return m_Bytes.empty(); }
    operator const std::string&() const { return m_Bytes; }

    // The character count, recounted only when the bytes changed since the last count.
    int32_t length() const;
    bool isStale() const { return m_Stale; }

    void append(const std::string& bytes);
    void appendCodePoint(uint32_t codePoint);
    UTF8String& operator+=(const std::string& bytes)
    {
        append(bytes);
        return *this;
    }

    // Byte offset of character n; -1 when there are not more than n characters.
    int32_t byteOffsetOfChar(int32_t n) const;
    // Number of characters that start before the (clipped) offset; a negative offset gives -1.
    int32_t charIndexOfByte(int32_t offset) const;
    // Byte offset of the last character start before the offset; -1 for offset 0.
    int32_t prevCharByte(int32_t offset) const;
    // The code point whose sequence starts at the byte offset; 0 outside the text.
    uint32_t codePointAt(int32_t offset) const;

    int32_t indexOfCodePoint(uint32_t codePoint) const;
    int32_t find(const std::string& text, int32_t start = 0) const;
    // First character at or after start that is a tab, period, comma or space; -1.
    int32_t findNextSeparator(int32_t start) const;
    // Searching backwards from character start (-1: the last), the first character in set; -1.
    int32_t findLastOf(int32_t start, const UTF8String& set) const;

    // Characters [start, start + count); a negative start shortens the count, the range is
    // clipped to the text, and a count of 0 or less gives nothing.
    UTF8String substr(int32_t start, int32_t count = INT32_MAX) const;
    void erase(int32_t start, int32_t count = INT32_MAX);
    void replaceCharWithDash(int32_t n);
    // Replaces every occurrence of oldText, also those that a replacement forms with its
    // neighbours. A replacement that contains oldText is made once per original occurrence.
    bool replaceAll(const std::string& oldText, const std::string& newText);
    void trimChars(const UTF8String& set, bool trimEnd);
    // Trims space, tab, U+2002 and U+00A0.
    void trimWhitespace(bool trimEnd);
    // Appends the pieces between separators to out; see the class's notes on empty pieces.
    void split(VQVector<UTF8String>& out, const std::string& separator, bool keepEmpty) const;

    static std::string fromCodePoint(uint32_t codePoint);
    Iterator iteratorAt(int32_t n) const;

    UTF8String toLower() const;
    UTF8String toUpper() const;

    bool operator==(const UTF8String& other) const { return m_Bytes == other.m_Bytes; }
    bool operator!=(const UTF8String& other) const { return m_Bytes != other.m_Bytes; }
    bool operator<(const UTF8String& other) const { return m_Bytes < other.m_Bytes; }

    // Rows of the case tables (source, then up to four targets); exposed for the tests.
    static int32_t lowerCaseRowCount();
    static int32_t upperCaseRowCount();
    static const uint32_t* lowerCaseRow(int32_t i);
    static const uint32_t* upperCaseRow(int32_t i);

    // Sequence length that a lead byte announces (1 for bytes that cannot lead a sequence).
    static int32_t sequenceLength(unsigned char lead);

private:
    void touch()
    {
        m_Stale = true;
        m_CachedLength = 0;
    }
    int32_t byteEndOfRange(int32_t start, int32_t count, int32_t& first) const;
    UTF8String mapCase(const uint32_t (*table)[5], int32_t rows) const;

    std::string m_Bytes;
    mutable bool m_Stale = false;
    mutable int32_t m_CachedLength = 0;
};

UTF8String operator+(const UTF8String& a, const UTF8String& b);
UTF8String operator+(const char* a, const UTF8String& b);
UTF8String operator+(const UTF8String& a, const char* b);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences.
constexpr uint32_t kBrokenUtf8 = 0xFFFFFFFFu;
// The character at the start of the bytes (at most `available` of them, at least one) and the
// bytes it takes; kBrokenUtf8 for a broken sequence, which then takes its lead byte and the
// continuation bytes that follow it.
uint32_t decodeUtf8(const char* bytes, size_t available, size_t& taken);
// Whether all the bytes are strict UTF-8; `broken` receives the offset of the first broken sequence.
bool isValidUtf8(const char* bytes, size_t size, size_t* broken = nullptr);
// The text with every broken sequence replaced by U+FFFD.
std::string toValidUtf8(const std::string& text);

// The UTF-8 bytes of code point's lower-case mapping; the code point itself when it has none;
// empty for 0.
std::string codePointToLower(uint32_t codePoint);

} // namespace VQ2
