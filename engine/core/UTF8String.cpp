/*
 * Keeps text as raw UTF-8 bytes and offers operations on it by character index. An index is turned
 * into a byte offset by scanning from the start, the work is done on the bytes, and a found offset
 * is turned back into an index. Scans either count the bytes that are not continuation bytes or
 * step by the length a lead byte announces; on valid UTF-8 both agree. Edits invalidate or reset
 * the cached character count, which length() refills on demand. The class accepts malformed bytes,
 * while the decoding and validating functions at the end apply the strict rules.
 */
#include "core/UTF8String.h"

#include "core/Conversions.h"

#include <cstring>

namespace VQ2 {

#include "core/UTF8StringCaseTables.inc"

namespace {

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

const int32_t kLowerRows = static_cast<int32_t>(sizeof(kLowerCaseTable) / sizeof(kLowerCaseTable[0]));
const int32_t kUpperRows = static_cast<int32_t>(sizeof(kUpperCaseTable) / sizeof(kUpperCaseTable[0]));

// Binary search on the first column, so the rows must stay in ascending order of their source code
// point. Returns the whole row, source included, or null when there is no mapping.
const uint32_t* findRow(const uint32_t (*table)[5], int32_t rows, uint32_t codePoint)
{
    int32_t low = 0;
    int32_t high = rows - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint32_t source = table[middle][0];
        if (source == codePoint)
            return table[middle];
        if (source < codePoint)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

} // namespace

// An empty text starts with a valid count, since the cached 0 is already right.
UTF8String::UTF8String(const std::string& bytes) : m_Bytes(bytes), m_Stale(!bytes.empty()) {}

UTF8String::UTF8String(std::string&& bytes) : m_Bytes(std::move(bytes))
{
    // Read from m_Bytes, because the parameter has been moved from by now.
    m_Stale = !m_Bytes.empty();
}

UTF8String::UTF8String(const char* bytes) : m_Bytes(bytes ? bytes : ""), m_Stale(true) {}

int32_t UTF8String::sequenceLength(unsigned char lead)
{
    if (lead < 0xC2)
        return 1; // ASCII, stray continuation bytes, and the overlong leads 0xC0 and 0xC1
    if (lead <= 0xDF)
        return 2;
    if (lead <= 0xEF)
        return 3;
    if (lead <= 0xF4)
        return 4;
    return 1;
}

int32_t UTF8String::length() const
{
    // The recount writes mutable members from a const method, so threads that share one object
    // need a lock even when they only read.
    if (m_Stale) {
        int32_t count = 0;
        for (unsigned char byte : m_Bytes)
            if (!isContinuation(byte))
                ++count;
        m_CachedLength = count;
        m_Stale = false;
    }
    return m_CachedLength;
}

void UTF8String::append(const std::string& bytes)
{
    m_Bytes += bytes;
    touch();
}

void UTF8String::appendCodePoint(uint32_t codePoint)
{
    append(fromCodePoint(codePoint));
}

// Asking for the character just behind the last one also gives -1; byteEndOfRange relies on that
// and takes it as the end of the text.
int32_t UTF8String::byteOffsetOfChar(int32_t n) const
{
    if (n < 0)
        return -1;
    int32_t index = 0;
    const int32_t size = byteLength();
    for (int32_t offset = 0; offset < size; ++offset) {
        if (isContinuation(static_cast<unsigned char>(m_Bytes[offset])))
            continue;
        if (index == n)
            return offset;
        ++index;
    }
    return -1;
}

int32_t UTF8String::charIndexOfByte(int32_t offset) const
{
    if (offset < 0)
        return -1;
    if (offset > byteLength())
        offset = byteLength();
    // An offset inside a character counts that character too: in the bytes C3 A9 21, offsets 1 and
    // 2 both give 1, and offset 3 gives 2.
    int32_t count = 0;
    for (int32_t i = 0; i < offset; ++i)
        if (!isContinuation(static_cast<unsigned char>(m_Bytes[i])))
            ++count;
    return count;
}

int32_t UTF8String::prevCharByte(int32_t offset) const
{
    if (offset > byteLength())
        offset = byteLength();
    for (int32_t i = offset - 1; i >= 0; --i)
        if (!isContinuation(static_cast<unsigned char>(m_Bytes[i])))
            return i;
    return -1;
}

uint32_t UTF8String::codePointAt(int32_t offset) const
{
    const int32_t size = byteLength();
    if (offset < 0 || offset >= size)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(m_Bytes.data()) + offset;
    const uint32_t a = p[0];
    const int32_t length = sequenceLength(p[0]);
    // A sequence cut off by the end of the text decodes as its lead byte alone.
    if (length == 1 || offset + length > size)
        return a;
    // The mask removes the lead byte's length bits after the shift: for C3 A9, 0x30C0 & 0x7FF
    // leaves 0xC0, and adding 0x29 gives U+00E9. The longer forms work the same way. Continuation
    // bytes are not checked here; decodeUtf8 does that.
    if (length == 2)
        return ((a << 6) & 0x7FF) | (p[1] & 0x3F);
    if (length == 3)
        return ((a << 12) & 0xFFFF) | ((static_cast<uint32_t>(p[1]) << 6) & 0xFFF) | (p[2] & 0x3F);
    return ((a << 18) & 0x1FFFFF) | ((static_cast<uint32_t>(p[1]) << 12) & 0x3FFFF) |
           ((static_cast<uint32_t>(p[2]) << 6) & 0xFFF) | (p[3] & 0x3F);
}

UTF8String::Iterator& UTF8String::Iterator::operator++()
{
    if (atEnd())
        return *this;
    const int32_t size = text->byteLength();
    byteOffset += sequenceLength(static_cast<unsigned char>(text->m_Bytes[byteOffset]));
    // A sequence cut off at the end announces more bytes than are left; clamping keeps the offset
    // within the text, and codePointAt then gives 0 there.
    if (byteOffset > size)
        byteOffset = size;
    ++charIndex;
    codePoint = text->codePointAt(byteOffset);
    return *this;
}

UTF8String::Iterator UTF8String::iteratorAt(int32_t n) const
{
    Iterator it;
    it.text = this;
    it.codePoint = codePointAt(0);
    // Characters differ in width, so the position is reached step by step: the cost grows with n.
    // An n past the end yields the end position, and a negative n the first character.
    for (int32_t i = 0; i < n && !it.atEnd(); ++i)
        ++it;
    return it;
}

int32_t UTF8String::indexOfCodePoint(uint32_t codePoint) const
{
    // The loop ends by offset, not by code point 0, so a zero character inside the text does not
    // cut the search short.
    for (Iterator it = iteratorAt(0); !it.atEnd(); ++it)
        if (it.codePoint == codePoint)
            return it.charIndex;
    return -1;
}

int32_t UTF8String::find(const std::string& text, int32_t start) const
{
    if (start < 0)
        start = 0;
    // Guarantees that a character exists at start, so the offset below is valid. It also makes a
    // search in an empty text give -1, even for an empty pattern.
    if (start >= length())
        return -1;
    const int32_t from = byteOffsetOfChar(start);
    const size_t found = m_Bytes.find(text, static_cast<size_t>(from));
    if (found == std::string::npos)
        return -1;
    return charIndexOfByte(static_cast<int32_t>(found));
}

int32_t UTF8String::findNextSeparator(int32_t start) const
{
    for (Iterator it = iteratorAt(start < 0 ? 0 : start); !it.atEnd(); ++it) {
        const uint32_t cp = it.codePoint;
        if (cp == '\t' || cp == '.' || cp == ',' || cp == ' ')
            return it.charIndex;
    }
    return -1;
}

int32_t UTF8String::findLastOf(int32_t start, const UTF8String& set) const
{
    const int32_t count = length();
    if (count == 0)
        return -1;
    if (start < 0 || start >= count)
        start = count - 1;
    int32_t offset = byteOffsetOfChar(start);
    // Index and offset move back together, which saves a new scan from the start for each
    // character.
    for (int32_t index = start; index >= 0 && offset >= 0; --index) {
        if (set.indexOfCodePoint(codePointAt(offset)) >= 0)
            return index;
        offset = prevCharByte(offset);
    }
    return -1;
}

// Applies the clipping of substr and erase; returns the end byte (or -1 for nothing) and sets
// first to the start byte.
int32_t UTF8String::byteEndOfRange(int32_t start, int32_t count, int32_t& first) const
{
    // Computed in 64 bits because the default count is INT32_MAX: adding any positive start would
    // overflow 32 bits.
    int64_t s = start;
    int64_t c = count;
    // The part before the text uses up count: start -2 with count 5 leaves characters 0 to 2.
    if (s < 0) {
        c += s;
        s = 0;
    }
    const int64_t total = length();
    if (s + c > total)
        c = total - s;
    // Also catches a start behind the end, where the clipping above made the count negative or
    // zero.
    if (c <= 0)
        return -1;
    first = byteOffsetOfChar(static_cast<int32_t>(s));
    if (first < 0)
        return -1;
    const int32_t end = byteOffsetOfChar(static_cast<int32_t>(s + c));
    // A range that reaches the last character has no following character to mark its end, so the
    // byte length stands in.
    return end < 0 ? byteLength() : end;
}

UTF8String UTF8String::substr(int32_t start, int32_t count) const
{
    int32_t first = 0;
    const int32_t end = byteEndOfRange(start, count, first);
    if (end < 0)
        return UTF8String();
    return UTF8String(m_Bytes.substr(static_cast<size_t>(first), static_cast<size_t>(end - first)));
}

void UTF8String::erase(int32_t start, int32_t count)
{
    int32_t first = 0;
    const int32_t end = byteEndOfRange(start, count, first);
    if (end < 0)
        return;
    m_Bytes.erase(static_cast<size_t>(first), static_cast<size_t>(end - first));
    touch();
}

void UTF8String::replaceCharWithDash(int32_t n)
{
    const int32_t first = byteOffsetOfChar(n);
    if (first < 0)
        return;
    // The whole sequence gives way to one byte, so byte offsets behind a multi-byte character
    // shift, while on valid text the character indexes stay.
    const int32_t length = sequenceLength(static_cast<unsigned char>(m_Bytes[first]));
    const int32_t size = byteLength();
    m_Bytes.replace(static_cast<size_t>(first), static_cast<size_t>(first + length > size ? size - first : length),
                    "-");
    touch();
}

bool UTF8String::replaceAll(const std::string& oldText, const std::string& newText)
{
    // The qualification is needed: inside the class, the member of the same name hides the free
    // function.
    const bool replaced = VQ2::replaceAll(m_Bytes, oldText, newText);
    touch();
    return replaced;
}

// Keeps the range from the first to the last character outside set. For "  a b " these are 2 and
// 4, so substr(2, 3) gives "a b"; without trimEnd, last becomes 5 and the final blank stays.
void UTF8String::trimChars(const UTF8String& set, bool trimEnd)
{
    const int32_t count = length();
    int32_t first = -1;
    int32_t last = -1;
    for (Iterator it = iteratorAt(0); !it.atEnd(); ++it) {
        if (set.indexOfCodePoint(it.codePoint) < 0) {
            if (first < 0)
                first = it.charIndex;
            last = it.charIndex;
        }
    }
    // Nothing but characters of set: the text is emptied even when trimEnd is false, and the count
    // is known to be 0 without a recount.
    if (first < 0) {
        if (!m_Bytes.empty()) {
            m_Bytes.clear();
            m_Stale = false;
            m_CachedLength = 0;
        }
        return;
    }
    if (!trimEnd)
        last = count - 1;
    if (first == 0 && last == count - 1)
        return;
    *this = substr(first, last - first + 1);
}

void UTF8String::trimWhitespace(bool trimEnd)
{
    static const UTF8String kWhitespace(std::string(" \t\xE2\x80\x82\xC2\xA0"));
    trimChars(kWhitespace, trimEnd);
}

void UTF8String::split(VQVector<UTF8String>& out, const std::string& separator, bool keepEmpty) const
{
    // On the bytes, in one pass: a valid separator matches only at the start of a character, so
    // byte offsets stand for the character indexes the pieces are defined by.
    size_t start = 0;
    // An empty separator would match at the same place forever; skipping the search makes the
    // whole text one piece.
    if (!separator.empty()) {
        for (;;) {
            const size_t match = m_Bytes.find(separator, start);
            if (match == std::string::npos)
                break;
            // Adjacent separators give match == start: "a,,b" yields "a", "", "b" with keepEmpty
            // and "a", "b" without it.
            if (match > start || keepEmpty)
                out.push_back(UTF8String(m_Bytes.substr(start, match - start)));
            start = match + separator.size();
        }
    }
    // The rest is added only when it has bytes, so "a," gives just "a", even with keepEmpty.
    // Pieces are appended; what out already held stays.
    if (start < m_Bytes.size())
        out.push_back(UTF8String(m_Bytes.substr(start)));
}

// Each branch splits the value into 6-bit groups below a lead byte: 0x20AC becomes E2 82 AC.
// Surrogates are encoded like other values, and a value above 0x1FFFFF gives an empty string.
std::string UTF8String::fromCodePoint(uint32_t cp)
{
    std::string bytes;
    if (cp < 0x80) {
        bytes += static_cast<char>(cp);
    } else if (cp < 0x800) {
        bytes += static_cast<char>(0xC0 | (cp >> 6));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        bytes += static_cast<char>(0xE0 | (cp >> 12));
        bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x1FFFFF) {
        bytes += static_cast<char>(0xF0 | (cp >> 18));
        bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return bytes;
}

UTF8String UTF8String::mapCase(const uint32_t (*table)[5], int32_t rows) const
{
    std::string out;
    out.reserve(m_Bytes.size());
    const int32_t size = byteLength();
    for (Iterator it = iteratorAt(0); !it.atEnd(); ++it) {
        const int32_t length = sequenceLength(static_cast<unsigned char>(m_Bytes[it.byteOffset]));
        // A sequence cut off by the end is no character: its bytes stay as they were.
        const uint32_t* row = it.byteOffset + length > size ? nullptr : findRow(table, rows, it.codePoint);
        if (!row) {
            // For a cut sequence the length reaches past the end, and append copies only the bytes
            // that exist.
            out.append(m_Bytes, static_cast<size_t>(it.byteOffset), static_cast<size_t>(length));
            continue;
        }
        // A zero ends the targets early, but a row with four targets has none, so the bound must
        // be tested first. One character may become several, which is why the reserved size is
        // only an estimate.
        for (int i = 1; i < 5 && row[i] != 0; ++i)
            out += fromCodePoint(row[i]);
    }
    return UTF8String(std::move(out));
}

UTF8String UTF8String::toLower() const
{
    return mapCase(kLowerCaseTable, kLowerRows);
}

UTF8String UTF8String::toUpper() const
{
    return mapCase(kUpperCaseTable, kUpperRows);
}

int32_t UTF8String::lowerCaseRowCount()
{
    return kLowerRows;
}

int32_t UTF8String::upperCaseRowCount()
{
    return kUpperRows;
}

const uint32_t* UTF8String::lowerCaseRow(int32_t i)
{
    return i >= 0 && i < kLowerRows ? kLowerCaseTable[i] : nullptr;
}

const uint32_t* UTF8String::upperCaseRow(int32_t i)
{
    return i >= 0 && i < kUpperRows ? kUpperCaseTable[i] : nullptr;
}

UTF8String operator+(const UTF8String& a, const UTF8String& b)
{
    return UTF8String(a.bytes() + b.bytes());
}

UTF8String operator+(const char* a, const UTF8String& b)
{
    return UTF8String(std::string(a ? a : "") + b.bytes());
}

UTF8String operator+(const UTF8String& a, const char* b)
{
    return UTF8String(a.bytes() + (b ? b : ""));
}

std::string codePointToLower(uint32_t codePoint)
{
    // Without this, fromCodePoint(0) would return a string holding one zero byte instead of an
    // empty one.
    if (codePoint == 0)
        return std::string();
    const uint32_t* row = findRow(kLowerCaseTable, kLowerRows, codePoint);
    if (!row)
        return UTF8String::fromCodePoint(codePoint);
    std::string out;
    for (int i = 1; i < 5 && row[i] != 0; ++i)
        out += UTF8String::fromCodePoint(row[i]);
    return out;
}

uint32_t decodeUtf8(const char* bytes, size_t available, size_t& taken)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = p[0];
    taken = 1;
    if (lead < 0x80)
        return lead;
    size_t length;
    uint32_t cp;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        // The smallest value that needs this length; a lower result is an overlong form.
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return kBrokenUtf8;
    }
    // Stops before the first byte that is no continuation, so that byte gets decoded on its own
    // next: in E2 41 the broken part takes one byte and the "A" survives.
    while (taken < length && taken < available && p[taken] >= 0x80 && p[taken] <= 0xBF) {
        cp = (cp << 6) | (p[taken] & 0x3Fu);
        ++taken;
    }
    // Judged after the bytes were taken, so the caller skips the whole sequence: ED A0 80 decodes
    // to the surrogate 0xD800 and is rejected with taken at 3.
    if (taken < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kBrokenUtf8;
    return cp;
}

bool isValidUtf8(const char* bytes, size_t size, size_t* broken)
{
    for (size_t at = 0, taken = 0; at < size; at += taken) {
        // Runs of ASCII, most of any text, eight bytes at a time.
        uint64_t eight;
        while (size - at >= sizeof(eight)) {
            // Copied because the address need not be aligned for a 64-bit read. The mask then
            // tests the top bit of all eight bytes at once, whatever the byte order.
            std::memcpy(&eight, bytes + at, sizeof(eight));
            if (eight & 0x8080808080808080ull)
                break;
            at += sizeof(eight);
        }
        // The fast run may have used up the text, and decodeUtf8 must be given at least one byte.
        if (at == size)
            break;
        if (decodeUtf8(bytes + at, size - at, taken) == kBrokenUtf8) {
            if (broken)
                *broken = at;
            return false;
        }
    }
    return true;
}

std::string toValidUtf8(const std::string& text)
{
    if (isValidUtf8(text.data(), text.size()))
        return text;
    std::string out;
    for (size_t at = 0, taken = 0; at < text.size(); at += taken) {
        // At least one byte is taken even from a broken sequence, so the loop always advances. A
        // cut sequence gets one mark for all its bytes, while stray continuation bytes get one
        // each.
        if (decodeUtf8(text.data() + at, text.size() - at, taken) == kBrokenUtf8)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, at, taken);
    }
    return out;
}

} // namespace VQ2
