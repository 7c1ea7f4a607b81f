#include "core/PropertyStore.h"

#include "core/Conversions.h"
#include "core/Decipher.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "core/UTF8String.h"
#include "platform/WarningMessage.h"
#include "resources/FileArchive.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace VQ2 {

// What a failed parse says: the library's description of the error and its place, counted from 1.
struct XmlParseFailure {
    std::string description;
    int row = 0;
    int column = 0;
};

// One element as the reader takes it: its name, its attributes, its first text and its child
// elements, already read into entries. The texts are the parse's own, taken over.
struct ParsedElement {
    enum FirstChild { kNoChild, kTextFirst, kOtherFirst };

    void reset()
    {
        name.clear();
        attributes.clear();
        text.clear();
        texts = 0;
        first = kNoChild;
        hasElements = false;
        children.clear();
    }
    // A text child (CDATA included); only the first is kept.
    void addText(std::string& value)
    {
        if (texts++ == 0)
            text = std::move(value);
        if (first == kNoChild)
            first = kTextFirst;
    }
    // A comment, declaration or unknown tag: nothing but its place counts here (the document
    // notes an unknown tag as left out).
    void addOther()
    {
        if (first == kNoChild)
            first = kOtherFirst;
    }
    void addElement(PropertyPtr entry)
    {
        hasElements = true;
        if (first == kNoChild)
            first = kOtherFirst;
        children.push_back(std::move(entry));
    }
    // The index of the attribute of that name; -1 when there is none.
    int32_t attributeIndex(std::string_view wanted) const
    {
        for (int32_t i = 0; i < attributes.size(); ++i)
            if (attributes[i].first == wanted)
                return i;
        return -1;
    }

    std::string name;
    VQVector<std::pair<std::string, std::string>> attributes;
    std::string text;
    int32_t texts = 0;
    FirstChild first = kNoChild;
    bool hasElements = false;
    VQVector<PropertyPtr> children;
};

// The texts that one read's entries share: the names of elements (node types and untyped values),
// of attributes, and the ids of values and vectors. A file holds a few dozen of each, so a short
// list is searched; texts past it are not shared. Node ids are nearly all different and are never
// shared.
struct ReadTexts {
    struct List {
        static constexpr size_t kShared = 32;

        PropertyText get(std::string&& text)
        {
            // Elements of a kind list their attributes in one order: the one after the last
            // found is tried first.
            if (next < texts.size() && texts[next].text() == text)
                return texts[next++];
            for (size_t i = 0; i < texts.size(); ++i)
                if (texts[i].text() == text) {
                    next = i + 1;
                    return texts[i];
                }
            if (texts.size() >= kShared)
                return PropertyText(std::move(text));
            texts.push_back(PropertyText(std::move(text)));
            next = texts.size();
            return texts.back();
        }

        std::vector<PropertyText> texts;
        size_t next = 0;
    };

    List elements;
    List attributes;
    List ids;
};

namespace {

// White-space condensing is one setting of the whole XML library: a parse sets it and holds this
// lock until it is done, so parses with different settings never overlap.
std::mutex& parseMutex()
{
    static std::mutex mutex;
    return mutex;
}

const char* const kTypedValueNames[] = {"Integer", "Double", "Float", "Boolean", "String"};

bool isTypedValueName(const std::string& name)
{
    // Compared only with the names of its length.
    for (const char* typed : kTypedValueNames)
        if (name.size() == std::strlen(typed) && name.compare(typed) == 0)
            return true;
    return false;
}

// A text of the parse, taken over rather than copied: the reader owns the parse's nodes and
// throws them away afterwards.
std::string taken(const std::string& text)
{
    return std::move(const_cast<std::string&>(text));
}

// Deeper nesting than any data file needs; the parser recurses once per level and a hostile file
// could otherwise exhaust the stack (and the library's own parse takes time growing with the
// square of the depth). The reader counts the levels as it reads them and refuses the text at the
// first element past the limit. The writer keeps to the same limit, so that what it writes can be
// read again.
constexpr int kMaxDepth = 1000;

const char* const kTooDeep = "Elements are nested too deeply.";
const char* const kReadApart = "The text cannot be read the same way twice.";

// The failure at the place in the text, its row and column counted from 1 as the library counts
// them: rows by line ends (the text has only "\n"), columns by characters, a tab to the next of
// the library's tab stops, four apart.
void failAt(const char* text, const char* at, const char* description, XmlParseFailure& failure)
{
    constexpr int kTabSize = 4;
    failure.description = description;
    failure.row = 1;
    int column = 0;
    for (const char* p = text; p < at; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            ++failure.row;
            column = 0;
        } else if (byte == '\t') {
            column = (column / kTabSize + 1) * kTabSize;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    failure.column = column + 1;
}

// The parser steps over as many bytes as a UTF-8 lead byte announces, also over the terminating
// zero of a text cut inside a character; zeros enough for the longest sequence stop it there.
constexpr size_t kZeroPadding = 4;

// Line ends "\r\n" and "\r" become "\n", as the parser's own file loading does. Whether there was
// a "\r" alone: no writer ends its lines so (ours writes "\n", others "\r\n"), and in a text it is
// read as another character than it is.
bool toUnixLineEnds(std::string& text)
{
    size_t out = text.find('\r');
    if (out == std::string::npos)
        return false;
    bool alone = false;
    for (size_t i = out; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            else
                alone = true;
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
    return alone;
}

// Whether the bytes, an attribute or text as written, hold a "&" that starts no reference the
// library knows: it reads the "&" as nothing. (A "&#" reference is read, or fails the parse.)
bool dropsReference(const char* begin, const char* end)
{
    static const char* const kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '&', end - p))); ++p) {
        if (p[1] == '#')
            continue;
        bool known = false;
        for (const char* named : kNamed)
            known = known || std::strncmp(p, named, std::strlen(named)) == 0;
        if (!known)
            return true;
    }
    return false;
}

// A text to be parsed: room for the parser's zero padding, so that it is copied once at most.
std::string parseableText(const char* bytes, size_t length)
{
    std::string text;
    text.reserve(length + kZeroPadding);
    text.append(bytes, length);
    return text;
}

// XML 1.0 cannot carry some characters, not even as references: the C0 controls other than tab,
// line feed and carriage return, and U+FFFE and U+FFFF. The length of such a character at the
// position, 0 for any other.
size_t unwritableAt(const std::string& text, size_t at)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (byte(at) < 0x20)
        return byte(at) == '\t' || byte(at) == '\n' || byte(at) == '\r' ? 0 : 1;
    if (byte(at) == 0xEF && at + 2 < text.size() && byte(at + 1) == 0xBF && (byte(at + 2) & 0xFE) == 0xBE)
        return 3;
    return 0;
}

bool holdsUnwritable(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at)
        if (unwritableAt(text, at))
            return true;
    return false;
}

// A file with such characters says so on its root element, with the attribute escapes="\xHH";
// every text in it then has "\" written as "\\" and each byte of such a character as "\x" and
// two hex digits. Other files are written and read as they always were.
const char* const kEscapesAttribute = "escapes";
const char* const kEscapesScheme = "\\xHH";

std::string escapedText(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = unwritableAt(text, at)) {
            for (size_t k = at; k < at + length; ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            at += length;
            continue;
        }
        if (text[at] == '\\')
            out += '\\';
        out += text[at++];
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes escapedText; a "\" that starts neither escape stays as it is.
std::string unescapedText(const std::string& text)
{
    if (text.find('\\') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '\\') {
            out += '\\';
            ++at;
        } else if (text[at] == '\\' && at + 3 < text.size() && text[at + 1] == 'x' && hexDigit(text[at + 2]) >= 0 &&
                   hexDigit(text[at + 3]) >= 0) {
            out += static_cast<char>(hexDigit(text[at + 2]) * 16 + hexDigit(text[at + 3]));
            at += 3;
        } else {
            out += text[at];
        }
    }
    return out;
}

// Reads one element below a top-level element into an entry; escaped when the top-level element
// says its texts are.
using ElementReader = std::function<PropertyPtr(ParsedElement&, bool escaped)>;

// The library's parse of a document, which hands each element to the reader as soon as its end
// tag is parsed, its child elements already read into entries: no element of the document is
// ever built, only the texts the entries take over, and each part is read while it is fresh.
// The steps are the library's own (TiXmlDocument::Parse, TiXmlElement::Parse and ReadValue; those
// for other encodings left out, the text is UTF-8); the attributes, texts and other nodes inside
// elements are parsed by the library's classes, except the common quoted attribute and kept text
// without references, whose bytes are taken at once (the library reads them a character at a
// time, most of its parse). The levels are counted as they are read: an element past the depth
// limit ends the read, the text refused. Nothing keeps a row and column (a tenth of the library's
// time): a text that fails here otherwise is parsed again the library's own way, which gives the
// error's place, and that parse decides, held to the elements this read opened.
class StreamedDocument : public TiXmlDocument {
public:
    StreamedDocument()
    {
        for (int c = 0; c < 256; ++c) {
            const auto byte = static_cast<unsigned char>(c);
            m_NameStart[c] = IsAlpha(byte, kEncoding) || c == '_';
            m_NameInner[c] = IsAlphaNum(byte, kEncoding) || c == '_' || c == '-' || c == '.' || c == ':';
        }
    }

    // True when the text parsed; the entries read are in entries (none without a reader). The
    // text is changed where a failed read hands it to the library.
    bool parseEntries(char* text, const ElementReader* read, VQVector<PropertyPtr>* entries, XmlParseFailure& failure,
                      bool* dropped)
    {
        m_Read = read;
        m_Entries = entries;
        m_Dropped = dropped;
        if (streamDocument(text) && !Error())
            return true;
        if (entries)
            entries->clear();
        if (dropped)
            *dropped = false;
        if (m_TooDeep) {
            failAt(text, m_TooDeep, kTooDeep, failure);
            return false;
        }
        // The library parses the text again for the error and its place, and decides. It
        // recurses once per level with no limit of its own: it is handed the text with every
        // element start that this read did not open made an unknown tag, so that it nests no
        // deeper than this read did. Nothing else of its reading changes where it reads as this
        // read did: such a start lies inside a value, comment, section or other tag, none of which
        // ends at a name's first byte, or past the failure, where the library reads at most the
        // rest of one of them.
        const char* const hiddenAt = hideUnopenedElements(text);
        Clear();
        ClearError();
        Parse(text, nullptr, kEncoding);
        if (Error()) {
            failure.description = ErrorDesc();
            failure.row = ErrorRow();
            failure.column = ErrorCol();
            return false;
        }
        if (hiddenAt) {
            // The library reads on where this read failed, into what it was not given whole.
            Clear();
            failAt(text, hiddenAt, kReadApart, failure);
            return false;
        }
        // The library's document keeps no place of its texts: any "&" it reads as nothing counts.
        noteDroppedReferences(text, text + std::strlen(text));
        for (TiXmlElement* root = FirstChildElement(); root; root = root->NextSiblingElement()) {
            const char* escapes = root->Attribute(kEscapesAttribute);
            m_Escaped = escapes && std::strcmp(escapes, kEscapesScheme) == 0;
            for (TiXmlAttribute* attribute = root->FirstAttribute(); attribute; attribute = attribute->Next())
                if (attribute->NameTStr() != kEscapesAttribute)
                    drop();
            for (TiXmlNode* child = root->FirstChild(); child; child = child->NextSibling())
                if (child->ToText() || child->ToUnknown())
                    drop();
            for (TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
                take(readTree(*element, 0));
        }
        return true;
    }

private:
    static constexpr TiXmlEncoding kEncoding = TIXML_ENCODING_UTF8;

    // Something of the text that no entry takes (the parser keeps no text that is blank).
    void drop()
    {
        if (m_Dropped)
            *m_Dropped = true;
    }

    void take(PropertyPtr entry)
    {
        if (m_Read && m_Entries)
            m_Entries->push_back(std::move(entry));
    }

    // The element being read at that depth below a top-level element, emptied; each depth has
    // one, used again for the next element there.
    ParsedElement& scratch(int depth)
    {
        while (static_cast<int>(m_Scratch.size()) <= depth)
            m_Scratch.push_back(std::make_unique<ParsedElement>());
        ParsedElement& element = *m_Scratch[static_cast<size_t>(depth)];
        element.reset();
        return element;
    }

    // The element's entry; none without a reader.
    PropertyPtr readParsed(ParsedElement& element) { return m_Read ? (*m_Read)(element, m_Escaped) : PropertyPtr(); }

    // Reads the text again without a reader, noting where each element it opens starts, and
    // makes every other element start ("<" and a byte that starts a name) an unknown tag for the
    // library. The first place changed; null when there is none.
    char* hideUnopenedElements(char* text)
    {
        std::vector<const char*> opened;
        const ElementReader* const read = m_Read;
        VQVector<PropertyPtr>* const entries = m_Entries;
        bool* const dropped = m_Dropped;
        m_Read = nullptr;
        m_Entries = nullptr;
        m_Dropped = nullptr;
        m_Opened = &opened;
        ClearError();
        streamDocument(text);
        m_Opened = nullptr;
        m_Read = read;
        m_Entries = entries;
        m_Dropped = dropped;
        char* first = nullptr;
        size_t next = 0;
        for (char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<')) {
            if (!m_NameStart[static_cast<unsigned char>(p[1])])
                continue;
            while (next < opened.size() && opened[next] < p)
                ++next;
            if (next < opened.size() && opened[next] == p)
                continue;
            // Neither a name nor the start of a comment, declaration or end tag.
            p[1] = '#';
            if (!first)
                first = p;
        }
        return first;
    }

    // An element of a document the library parsed whole, read as a streamed one is.
    PropertyPtr readTree(TiXmlElement& element, int depth)
    {
        ParsedElement& parsed = scratch(depth);
        parsed.name = taken(element.ValueStr());
        for (TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
            parsed.attributes.emplaceBack(taken(attribute->NameTStr()), taken(attribute->ValueStr()));
        for (TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
            if (TiXmlText* text = child->ToText())
                parsed.addText(const_cast<std::string&>(text->ValueStr()));
            else if (TiXmlElement* inner = child->ToElement())
                parsed.addElement(readTree(*inner, depth + 1));
            else
                addOther(parsed, *child);
        }
        return readParsed(parsed);
    }

    // A "&" between start and end (null: the parse failed) that the library read as nothing.
    void noteDroppedReferences(const char* start, const char* end)
    {
        if (end && dropsReference(start, end))
            drop();
    }

    // A child node that is neither text nor element. An unknown tag is markup that the library
    // could not read as an element (a "<" before a byte that starts no name, say), read to its
    // first ">": whatever it holds is left out.
    void addOther(ParsedElement& element, TiXmlNode& node)
    {
        if (node.ToUnknown())
            drop();
        element.addOther();
    }

    // Whether the text is blank as the library sees it.
    static bool isBlank(const std::string& text)
    {
        for (const char c : text)
            if (!IsWhiteSpace(c))
                return false;
        return true;
    }

    // The library's steps over white space and names, without a call for the common case. A
    // printable ASCII character other than the space is never white space, and the space, tab
    // and line end always are; names take the library's own classes of every byte, asked once a
    // parse (they follow the C library's locale, as the library's do).
    static const char* skipSpace(const char* p)
    {
        for (; p; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c > ' ' && c < 0x7F)
                return p;
            // Anything but the common white space goes to the library.
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
                return SkipWhiteSpace(p, kEncoding);
        }
        return p;
    }
    const char* readName(const char* p, std::string& name) const
    {
        // As the library's ReadName: a letter or "_" first, then letters, digits and "_-.:".
        name.clear();
        if (!m_NameStart[static_cast<unsigned char>(*p)])
            return nullptr;
        const char* end = p + 1;
        while (m_NameInner[static_cast<unsigned char>(*end)])
            ++end;
        name.assign(p, static_cast<size_t>(end - p));
        return end;
    }

    // The common attribute, name="value" or name='value' without references, read as the
    // library reads it: the name by its rules, the value the bytes between the quotes (the text is
    // whole UTF-8, so a quote never sits inside a character). After the value; null for anything
    // else, which the library's own parse then reads.
    const char* quickAttribute(const char* p, std::string& name, std::string& value) const
    {
        const char* q = readName(p, name);
        if (!q || !*q)
            return nullptr;
        q = skipSpace(q);
        if (!q || *q != '=')
            return nullptr;
        q = skipSpace(q + 1);
        if (!q || (*q != '"' && *q != '\''))
            return nullptr;
        const char quote = *q++;
        const char* end = q;
        while (*end && *end != quote && *end != '&')
            ++end;
        if (*end != quote)
            return nullptr;
        value.assign(q, static_cast<size_t>(end - q));
        return end + 1;
    }

    // A text kept with its white space, without references, to the "<" that ends it, read as the
    // library reads it; at that "<", or null when the library's own parse must read it.
    static const char* quickText(const char* p, std::string& value)
    {
        const char* end = p;
        while (*end && *end != '<' && *end != '&')
            ++end;
        // The library reads a text that the "<" ends the file with as broken.
        if (*end != '<' || !end[1])
            return nullptr;
        value.assign(p, static_cast<size_t>(end - p));
        return end;
    }

    // An element from its "<", at a depth below a top-level element; after its end, or null on an
    // error. Two attributes of one name are an error; the end tag repeats the name.
    const char* streamElement(const char* p, int depth, PropertyPtr& entry)
    {
        p = skipSpace(p);
        if (!p || *p != '<')
            return nullptr;
        // The top-level element is the first level.
        if (depth + 2 > kMaxDepth) {
            m_TooDeep = p;
            return nullptr;
        }
        if (m_Opened)
            m_Opened->push_back(p);
        ParsedElement& element = scratch(depth);
        p = skipSpace(p + 1);
        p = readName(p, element.name);
        if (!p || !*p)
            return nullptr;
        while (p && *p) {
            p = skipSpace(p);
            if (!p || !*p)
                return nullptr;
            if (*p == '/') {
                if (p[1] != '>')
                    return nullptr;
                entry = readParsed(element);
                return p + 2;
            }
            if (*p == '>') {
                p = streamValue(p + 1, depth, element);
                if (!p || !*p)
                    return nullptr;
                const std::string& name = element.name;
                if (p[0] != '<' || p[1] != '/' || std::strncmp(p + 2, name.c_str(), name.size()) != 0)
                    return nullptr;
                p = skipSpace(p + 2 + name.size());
                if (!p || *p != '>')
                    return nullptr;
                entry = readParsed(element);
                return p + 1;
            }
            if (const char* after = quickAttribute(p, m_Name, m_Value)) {
                p = after;
            } else {
                m_Attribute.SetDocument(this);
                const char* const start = p;
                p = m_Attribute.Parse(p, nullptr, kEncoding);
                if (!p)
                    return nullptr;
                noteDroppedReferences(start, p);
                m_Name = taken(m_Attribute.NameTStr());
                m_Value = taken(m_Attribute.ValueStr());
            }
            if (!*p || element.attributeIndex(m_Name) >= 0)
                return nullptr;
            element.attributes.emplaceBack(std::move(m_Name), std::move(m_Value));
        }
        return p;
    }

    // The content of an element, to its end tag: texts and other nodes noted, child elements
    // read. Null on an error.
    const char* streamValue(const char* p, int depth, ParsedElement& element)
    {
        const char* withWhiteSpace = p;
        p = skipSpace(p);
        while (p && *p) {
            if (*p != '<') {
                if (const char* after = IsWhiteSpaceCondensed() ? nullptr : quickText(withWhiteSpace, m_Value)) {
                    p = after;
                } else {
                    TiXmlText text("");
                    const char* const start = IsWhiteSpaceCondensed() ? p : withWhiteSpace;
                    p = text.Parse(start, nullptr, kEncoding);
                    noteDroppedReferences(start, p);
                    m_Value = taken(text.ValueStr());
                }
                if (!isBlank(m_Value))
                    element.addText(m_Value);
            } else if (StringEqual(p, "</", false, kEncoding)) {
                return p;
            } else if (m_NameStart[static_cast<unsigned char>(p[1])]) {
                // An element, as the library tells it by the character after the "<": no node
                // is made to tell it.
                PropertyPtr child;
                p = streamElement(p, depth + 1, child);
                if (!p)
                    return nullptr;
                element.addElement(std::move(child));
            } else {
                TiXmlNode* node = Identify(p, kEncoding);
                if (!node)
                    return nullptr;
                p = node->Parse(p, nullptr, kEncoding);
                if (TiXmlText* text = node->ToText())
                    element.addText(const_cast<std::string&>(text->ValueStr()));
                else
                    addOther(element, *node);
                delete node;
            }
            withWhiteSpace = p;
            p = skipSpace(p);
        }
        return p;
    }

    bool streamDocument(const char* p)
    {
        bool any = false;
        p = SkipWhiteSpace(p, kEncoding);
        while (p && *p) {
            TiXmlNode* node = Identify(p, kEncoding);
            if (!node)
                break;
            any = true;
            if (node->ToElement()) {
                delete node;
                p = streamRoot(p);
                if (!p)
                    return false;
            } else {
                p = node->Parse(p, nullptr, kEncoding);
                delete node;
            }
            p = SkipWhiteSpace(p, kEncoding);
        }
        return any;
    }

    // A top-level element from its "<"; after its end, or null on an error. Its name ends it, its
    // attributes are read (two of one name are an error); only the one that tells the escapes
    // means anything.
    const char* streamRoot(const char* p)
    {
        if (m_Opened)
            m_Opened->push_back(p);
        m_Escaped = false;
        p = SkipWhiteSpace(p + 1, kEncoding);
        std::string name;
        p = ReadName(p, &name, kEncoding);
        if (!p || !*p)
            return nullptr;
        std::vector<std::string> attributes;
        while (p && *p) {
            p = SkipWhiteSpace(p, kEncoding);
            if (!p || !*p)
                return nullptr;
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                p = streamContent(p + 1);
                if (!p || !*p)
                    return nullptr;
                const std::string endTag = "</" + name;
                if (!StringEqual(p, endTag.c_str(), false, kEncoding))
                    return nullptr;
                p = SkipWhiteSpace(p + endTag.size(), kEncoding);
                return p && *p == '>' ? p + 1 : nullptr;
            }
            TiXmlAttribute attribute;
            attribute.SetDocument(this);
            const char* const start = p;
            p = attribute.Parse(p, nullptr, kEncoding);
            if (p)
                noteDroppedReferences(start, p);
            if (!p || !*p || std::find(attributes.begin(), attributes.end(), attribute.NameTStr()) != attributes.end())
                return nullptr;
            attributes.push_back(attribute.NameTStr());
            if (attribute.NameTStr() == kEscapesAttribute && attribute.ValueStr() == kEscapesScheme)
                m_Escaped = true;
            else
                drop();
        }
        return p;
    }

    // The content of a top-level element, to its end tag; null on an error.
    const char* streamContent(const char* p)
    {
        const char* withWhiteSpace = p;
        p = SkipWhiteSpace(p, kEncoding);
        while (p && *p) {
            if (*p != '<') {
                // Text directly inside a top-level element means nothing.
                TiXmlText text("");
                const char* const start = IsWhiteSpaceCondensed() ? p : withWhiteSpace;
                p = text.Parse(start, nullptr, kEncoding);
                noteDroppedReferences(start, p);
                if (text.ValueStr().find_first_not_of(" \t\n\r") != std::string::npos)
                    drop();
            } else if (StringEqual(p, "</", false, kEncoding)) {
                return p;
            } else {
                TiXmlNode* node = Identify(p, kEncoding);
                if (node->ToElement()) {
                    delete node;
                    PropertyPtr entry;
                    p = streamElement(p, 0, entry);
                    if (p)
                        take(std::move(entry));
                } else {
                    p = node->Parse(p, nullptr, kEncoding);
                    if (node->ToUnknown())
                        drop();
                    delete node;
                }
            }
            withWhiteSpace = p;
            p = SkipWhiteSpace(p, kEncoding);
        }
        return p;
    }

    const ElementReader* m_Read = nullptr;
    VQVector<PropertyPtr>* m_Entries = nullptr;
    std::vector<std::unique_ptr<ParsedElement>> m_Scratch;
    TiXmlAttribute m_Attribute;
    std::string m_Name;    // of the attribute being read
    std::string m_Value;   // of the attribute or text being read
    bool m_NameStart[256]; // the bytes that start a name
    bool m_NameInner[256]; // the bytes that continue one
    bool* m_Dropped = nullptr;
    bool m_Escaped = false;
    const char* m_TooDeep = nullptr;          // the start of the first element past the depth limit
    std::vector<const char*>* m_Opened = nullptr; // where the elements opened start, while noted
};

// Parses the text, which it changes: its line ends are made "\n", it is cut at its first zero
// byte (where the text has always ended for the parser) and padded in place. Elements below the
// top-level ones are read into entries when a reader is given. False, with what went wrong, on
// an error; a text that is not UTF-8 is refused before parsing, one that nests too deeply at the
// first element past the limit.
bool parseText(std::string& text, bool condense, const ElementReader* read, VQVector<PropertyPtr>* entries,
               XmlParseFailure& failure, bool* dropped = nullptr)
{
    const bool returnAlone = toUnixLineEnds(text);
    text.resize(std::strlen(text.c_str()));
    size_t broken = 0;
    if (!isValidUtf8(text.data(), text.size(), &broken)) {
        failure.description = "The text is not UTF-8 at byte " + std::to_string(broken) + ".";
        return false;
    }
    text.append(kZeroPadding, '\0');
    StreamedDocument document;
    std::lock_guard<std::mutex> lock(parseMutex());
    TiXmlBase::SetCondenseWhiteSpace(condense);
    if (!document.parseEntries(&text[0], read, entries, failure, dropped))
        return false;
    if (dropped && returnAlone)
        *dropped = true;
    return true;
}

// Whether the text, written as an element's text, is read back as it is. The writer escapes every
// white-space character but the space; spaces at either end or two in a row are changed by the
// parser's white-space condensing, and a text of white space alone is dropped as blank.
bool textSurvivesReading(const std::string& text)
{
    if (text.empty())
        return true;
    if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos)
        return false;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Whether a name or text in the entry or below it holds a character that XML cannot carry.
bool holdsUnwritableText(const AbstractProperty& entry)
{
    if (holdsUnwritable(entry.getName()))
        return true;
    if (entry.isValue())
        return holdsUnwritable(static_cast<const PropertyValue&>(entry).getText());
    const VQVector<PropertyPtr>& children = entry.isVector() ? static_cast<const PropertyVector&>(entry).elements()
                                                             : static_cast<const PropertyNode&>(entry).children();
    for (const PropertyPtr& child : children)
        if (child && holdsUnwritableText(*child))
            return true;
    return false;
}

// Whether the name reads back as an attribute name: a letter, "_" or a byte of a multi-byte
// character first, then those, digits, "-" and ".".
bool isAttributeName(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// For each child of a node, whether it is written as an attribute of the node's element: an
// untyped value of typed elements whose name is an attribute name, not "id" (the node's own) and
// not taken by an earlier child. Every other value is written as an element, which keeps any name.
std::vector<bool> attributeChildren(const PropertyNode& node, bool typed)
{
    std::vector<bool> result;
    std::unordered_set<std::string> taken{"id"};
    for (const PropertyPtr& child : node.children()) {
        bool attribute = false;
        if (typed && child && child->isValue() && child->getTypeName().empty()) {
            const std::string name = toValidUtf8(child->getName());
            attribute = isAttributeName(name) && taken.insert(name).second;
        }
        result.push_back(attribute);
    }
    return result;
}

// How deep the elements written for an entry nest (a value written as an attribute adds none);
// counting stops beyond the limit.
int writtenDepth(const AbstractProperty& entry, bool asAttribute, bool typed, int limit, bool root = false)
{
    if (entry.isValue())
        return asAttribute ? 0 : 1;
    if (limit <= 0)
        return 1;
    int deepest = 0;
    if (entry.isVector()) {
        for (const PropertyPtr& child : static_cast<const PropertyVector&>(entry).elements())
            if (child)
                deepest = std::max(deepest, writtenDepth(*child, false, typed, limit - 1));
    } else if (entry.isNode()) {
        const auto& node = static_cast<const PropertyNode&>(entry);
        // The reader takes no attributes of the root element.
        const std::vector<bool> attributes = attributeChildren(node, typed && !root);
        for (int32_t i = 0; i < node.children().size(); ++i)
            if (node.children()[i])
                deepest = std::max(
                    deepest, writtenDepth(*node.children()[i], attributes[static_cast<size_t>(i)], typed, limit - 1));
    }
    return 1 + deepest;
}

// The whole file; false with errno EFBIG, and nothing read, when it holds more than a store reads.
bool readTextFile(const std::string& name, std::string& text)
{
    FILE* file = openFile(name, "rb");
    if (!file)
        return false;
    // Straight into the text when the size is known; whatever else the file holds is appended.
    struct stat info;
    const bool sized = ::fstat(::fileno(file), &info) == 0;
    if (sized && info.st_size > PropertyStore::kMaxFileBytes) {
        std::fclose(file);
        errno = EFBIG;
        return false;
    }
    if (sized && S_ISREG(info.st_mode) && info.st_size > 0) {
        text.reserve(static_cast<size_t>(info.st_size) + kZeroPadding);
        text.resize(static_cast<size_t>(info.st_size));
        text.resize(std::fread(&text[0], 1, text.size(), file));
    }
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && text.size() <= PropertyStore::kMaxFileBytes)
        text.append(chunk, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (ok && text.size() > PropertyStore::kMaxFileBytes) {
        text.clear();
        errno = EFBIG;
        return false;
    }
    return ok;
}

// Whether the file on disk holds more than a store reads.
bool tooLargeToRead(const std::string& name)
{
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && info.st_size > PropertyStore::kMaxFileBytes;
}

std::string tooLargeText(const std::string& name)
{
    return "The file '" + name + "' is larger than " + std::to_string(PropertyStore::kMaxFileBytes >> 20) +
           " MiB, the most a property file may hold; it was not read.";
}

// Writes all of data to the descriptor; false on any error (a full disk among them).
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Temporary files of a save are named after their target with this between, and six characters
// that make them unique. A save holds a lock on its temporary file while it writes it.
const char* const kTemporaryInfix = ".saving-";
constexpr size_t kUniqueLength = 6;
// A temporary file untouched this long, and not locked, was left by a save that was cut short.
constexpr time_t kStaleSeconds = 60;

bool isTemporaryName(const char* name)
{
    const char* infix = std::strstr(name, kTemporaryInfix);
    if (!infix || infix == name)
        return false;
    const char* unique = infix + std::strlen(kTemporaryInfix);
    if (std::strlen(unique) != kUniqueLength)
        return false;
    for (const char* c = unique; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// Removes the temporary files that interrupted saves left in the folder.
void removeStaleTemporaries(const std::string& folder)
{
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const std::string path = base + "/" + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info;
        // A save still writing holds its lock; a file made a moment ago may not hold it yet.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= kStaleSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Replaces the file with the bytes, whole or not at all: a temporary file in the same folder is
// written, flushed to the disk and renamed over the target. A private file is the owner's alone.
bool replaceFile(const std::string& target, const std::string& bytes, bool privateFile, std::string& error)
{
    const std::string folder = getDirectoryPart(target);
    removeStaleTemporaries(folder);
    std::string pattern = target + kTemporaryInfix + std::string(kUniqueLength, 'X');
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::flock(fd, LOCK_EX);
    // The new file keeps the old one's permissions; a new one gets the usual owner-writable ones.
    struct stat old;
    if (privateFile)
        ::fchmod(fd, 0600);
    else
        ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok)
        error = std::strerror(errno);
    // Closed before the rename, so that an error the close reports never reaches the target; the
    // file was written a moment ago, so no one takes it for a left-over meanwhile.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

PropertyStore::PropertyStore(const std::string& fileName) : PropertyNode(std::string(), "root"), m_FileName(fileName)
{
    if (!fileName.empty())
        m_Files.push_back(fileName);
}

PropertyPtr PropertyStore::clone() const
{
    auto copy = std::make_shared<PropertyStore>();
    copy->m_Files = m_Files;
    copy->m_FileName = m_FileName;
    copy->m_Mode = m_Mode;
    copy->m_TypedElements = m_TypedElements;
    copy->m_CondenseWhiteSpace = m_CondenseWhiteSpace;
    copy->m_Private = m_Private;
    copy->m_Quiet = m_Quiet;
    copy->assignHeader(*this);
    for (const PropertyPtr& child : children())
        copy->add(child->clone());
    return copy;
}

void PropertyStore::assign(const AbstractProperty& source)
{
    PropertyNode::assign(source);
    if (const auto* store = dynamic_cast<const PropertyStore*>(&source)) {
        m_Files = store->m_Files;
        m_FileName = store->m_FileName;
        m_Mode = store->m_Mode;
        m_TypedElements = store->m_TypedElements;
        m_CondenseWhiteSpace = store->m_CondenseWhiteSpace;
        m_Private = store->m_Private;
        m_Quiet = store->m_Quiet;
    }
}

int PropertyStore::resolvedMode(int mode) const
{
    return (mode & FileArchive::kModeDefault) ? FileArchive::s_DefaultMode : mode;
}

// Reading

// The entries take the parse's texts over (the element is thrown away after reading).
PropertyPtr PropertyStore::readElement(ParsedElement& element, bool escaped, ReadTexts& shared) const
{
    // The texts of a file written with escapes: ids, values and attribute values.
    const auto text = [escaped](std::string&& read) {
        if (escaped)
            return unescapedText(read);
        return std::move(read);
    };
    const auto attributeText = [&element](int32_t index) {
        return index < 0 ? std::string() : std::move(element.attributes[index].second);
    };
    // A value's text: the attribute "value", replaced by the text content when there is one.
    const auto valueText = [&] {
        return element.texts > 0 ? std::move(element.text) : attributeText(element.attributeIndex("value"));
    };
    const std::string& type = element.name;
    const int32_t id = element.attributeIndex("id");
    const int32_t attributes = element.attributes.size();

    if (type == "Vector") {
        // A vector takes its elements and its id; anything else of it is dropped.
        if (attributes > (id >= 0 ? 1 : 0) || element.texts > 0)
            m_DroppedContent = true;
        auto vector = std::make_shared<PropertyVector>(shared.ids.get(text(attributeText(id))));
        vector->reserve(element.children.size());
        for (PropertyPtr& child : element.children)
            vector->add(std::move(child));
        return vector;
    }
    if (isTypedValueName(type)) {
        noteDroppedOfValue(element, id);
        return std::make_shared<PropertyValue>(shared.ids.get(text(attributeText(id))),
                                               PropertyText(std::move(element.name)), text(valueText()));
    }

    bool content = element.texts > 0;
    if (!m_TypedElements) {
        // Without types, an element is a node only when something other than text comes first;
        // the text of a node is ignored.
        if (element.first != ParsedElement::kOtherFirst) {
            noteDroppedOfValue(element, -1);
            return std::make_shared<PropertyValue>(shared.elements.get(std::move(element.name)), PropertyText(),
                                                   text(valueText()));
        }
        if (content)
            m_DroppedContent = true;
        content = false;
    } else if (element.texts > 1) {
        m_DroppedContent = true;
    }

    auto node = std::make_shared<PropertyNode>(PropertyText(text(attributeText(id))),
                                               shared.elements.get(std::move(element.name)));
    node->reserve((content ? 1 : 0) + element.children.size() + attributes - (id >= 0 ? 1 : 0));
    // The parser refuses an element with two attributes of one name: "id" is the one found.
    // A later entry of a name replaces an earlier one: the earlier one is dropped.
    const auto add = [this, &node](const PropertyPtr& entry) {
        const int32_t before = node->size();
        node->add(entry);
        if (node->size() == before)
            m_DroppedContent = true;
    };
    for (int32_t i = 0; i < attributes; ++i)
        if (i != id)
            add(std::make_shared<PropertyValue>(shared.attributes.get(std::move(element.attributes[i].first)),
                                                PropertyText(), text(std::move(element.attributes[i].second))));
    if (content)
        add(std::make_shared<PropertyValue>(PropertyText(std::string("value")), PropertyText(std::string("String")),
                                            text(std::move(element.text))));
    for (const PropertyPtr& child : element.children)
        add(child);
    return node;
}

// A value takes its id and one text: its first text child, else its attribute "value". Anything
// else of it is dropped.
void PropertyStore::noteDroppedOfValue(const ParsedElement& element, int32_t id) const
{
    const bool content = element.texts > 0;
    for (int32_t i = 0; i < element.attributes.size(); ++i)
        if (i != id && (content || element.attributes[i].first != "value"))
            m_DroppedContent = true;
    if (element.hasElements || element.texts > 1)
        m_DroppedContent = true;
}

bool PropertyStore::parseOwnText(std::string& text, XmlParseFailure& failure)
{
    ReadTexts shared;
    const ElementReader read = [this, &shared](ParsedElement& element, bool escaped) {
        return readElement(element, escaped, shared);
    };
    VQVector<PropertyPtr> entries;
    bool dropped = false;
    // The reader notes what it drops as it goes; a text that fails leaves the store as it was.
    const bool droppedBefore = m_DroppedContent;
    if (!parseText(text, m_CondenseWhiteSpace, &read, &entries, failure, &dropped)) {
        m_DroppedContent = droppedBefore;
        return false;
    }
    // Every top-level element is a root: its own name and attributes mean nothing.
    for (const PropertyPtr& entry : entries) {
        const int32_t before = size();
        add(entry);
        dropped = dropped || size() == before;
    }
    m_DroppedContent = m_DroppedContent || dropped;
    return true;
}

bool PropertyStore::parse(const std::string& text)
{
    return parse(text.data(), text.size());
}

bool PropertyStore::parse(const char* text, size_t length)
{
    // The parser reads up to a terminating zero, which a buffer read from a file does not have.
    std::string copy = parseableText(text ? text : "", text ? length : 0);
    XmlParseFailure failure;
    return parseOwnText(copy, failure);
}

bool PropertyStore::loadAll()
{
    return loadAll(UnreadableFileHandler());
}

bool PropertyStore::loadAll(const UnreadableFileHandler& unreadable)
{
    m_FailureKept = static_cast<bool>(unreadable);
    bool all = true;
    for (const std::string& name : m_Files) {
        m_LoadFailure.clear();
        if (loadFile(name, m_Mode))
            continue;
        all = false;
        if (unreadable)
            unreadable(name, m_LoadFailure);
    }
    m_FailureKept = false;
    return all;
}

void PropertyStore::warn(const std::string& text, const std::string& caption) const
{
    m_LoadFailure = caption + " " + text;
    if (m_FailureKept)
        return;
    if (m_Quiet)
        logMessage(std::string(), caption + " " + text + "\n");
    else
        showWarningMessage(text, caption);
}

void PropertyStore::logFailure(const std::string& text) const
{
    m_LoadFailure = text;
    if (!m_FailureKept)
        logMessage(std::string(), text + "\n");
}

bool PropertyStore::loadText(const std::string& name, std::string& text)
{
    XmlParseFailure failure;
    if (!parseOwnText(text, failure)) {
        char location[64];
        std::snprintf(location, sizeof(location), "(%d) : column %d: ", failure.row, failure.column);
        warn(getCurrentDirectory() + "/" + name + location + "\"" + failure.description + "\"",
             "Error loading XML file.");
        return false;
    }
    return true;
}

bool PropertyStore::loadFile(const std::string& fileName, int mode)
{
    const std::string name = normalizePath(fileName);
    mode = resolvedMode(mode);

    if (mode != 0) {
        if (!(mode & FileArchive::kModeZip) && tooLargeToRead(getEncryptedFileName(name, mode))) {
            logFailure(tooLargeText(getEncryptedFileName(name, mode)));
            return false;
        }
        MemoryBuffer buffer;
        if (!FileArchive::readFile(name, buffer, mode)) {
            logFailure(formatString("The %s file '%s' couldn't be loaded.",
                                    (mode & FileArchive::kModeEnciphered) ? "ENCRYPTED" : "ZIP", name.c_str()));
            return false;
        }
        // Exactly the bytes read: the buffer has no terminating zero.
        std::string text = parseableText(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
        return loadText(name, text);
    }

    if (!fileExists(name)) {
        if (fileExists(name + ".!")) {
            logMessage(std::string(),
                       "The file '" + name + "' could not be found." + " Trying the encrypted version...\n");
            return loadFile(name, FileArchive::kModeEnciphered);
        }
        warn(name, "XML file not found.");
        return false;
    }
    std::string text;
    if (!readTextFile(name, text)) {
        if (errno == EFBIG)
            warn(tooLargeText(name), "Error loading XML file.");
        else
            warn(getCurrentDirectory() + "/" + name + "(0) : column 0: \"" + std::strerror(errno) + "\"",
                 "Error loading XML file.");
        return false;
    }
    return loadText(name, text);
}

bool PropertyStore::canLoad(const std::string& fileName) const
{
    const std::string name = normalizePath(fileName);
    const int mode = resolvedMode(m_Mode);
    if (!(mode & FileArchive::kModeZip) && !fileExists(getEncryptedFileName(name, mode)))
        return false;
    if (mode != 0) {
        if (!(mode & FileArchive::kModeZip) && tooLargeToRead(getEncryptedFileName(name, mode)))
            return false;
        MemoryBuffer buffer;
        return FileArchive::readFile(name, buffer, mode) &&
               isValidXml(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
    }
    std::string text;
    XmlParseFailure failure;
    return readTextFile(name, text) && parseText(text, m_CondenseWhiteSpace, nullptr, nullptr, failure);
}

// Writing

void PropertyStore::writeId(const AbstractProperty& entry, TiXmlElement& element)
{
    if (!entry.getName().empty())
        element.SetAttribute("id", writtenText(entry.getName()));
}

// Texts are written as UTF-8 even when a script put other bytes in them: the reader refuses
// anything else.
std::string PropertyStore::writtenText(const std::string& text) const
{
    return m_WritingEscapes ? escapedText(toValidUtf8(text)) : toValidUtf8(text);
}

void PropertyStore::writeProperty(const AbstractProperty& entry, TiXmlNode& parent, bool asAttribute)
{
    if (entry.isValue()) {
        const auto& value = static_cast<const PropertyValue&>(entry);
        TiXmlElement* parentElement = parent.ToElement();
        if (asAttribute && parentElement) {
            parentElement->SetAttribute(toValidUtf8(value.getName()), writtenText(value.getText()));
            return;
        }
        auto* element =
            new TiXmlElement(value.getTypeName().empty() ? std::string("String") : toValidUtf8(value.getTypeName()));
        parent.LinkEndChild(element);
        writeId(value, *element);
        // A text that the reader would not give back as it is, blank or with spaces that the
        // parser's white-space condensing changes, goes into the attribute "value", which keeps
        // every character.
        if (textSurvivesReading(value.getText()))
            element->LinkEndChild(new TiXmlText(writtenText(value.getText())));
        else
            element->SetAttribute("value", writtenText(value.getText()));
        return;
    }
    // A container without a type would make an element without a name: not XML.
    const std::string& type = entry.getTypeName();
    auto* element =
        new TiXmlElement(type.empty() ? std::string(entry.isVector() ? "Vector" : "Node") : toValidUtf8(type));
    parent.LinkEndChild(element);
    writeId(entry, *element);
    if (entry.isVector()) {
        for (const PropertyPtr& child : static_cast<const PropertyVector&>(entry).elements())
            if (child)
                writeProperty(*child, *element, false);
    } else if (entry.isNode()) {
        const auto& node = static_cast<const PropertyNode&>(entry);
        // The reader takes no attributes of the root element.
        const std::vector<bool> attributes = attributeChildren(node, m_TypedElements && !parent.ToDocument());
        for (int32_t i = 0; i < node.children().size(); ++i)
            if (node.children()[i])
                writeProperty(*node.children()[i], *element, attributes[static_cast<size_t>(i)]);
    }
}

bool PropertyStore::buildDocument(TiXmlDocument& document)
{
    if (writtenDepth(*this, false, m_TypedElements, kMaxDepth, true) > kMaxDepth)
        return false;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    m_WritingEscapes = holdsUnwritableText(*this);
    writeProperty(*this, document, false);
    if (m_WritingEscapes)
        document.RootElement()->SetAttribute(kEscapesAttribute, kEscapesScheme);
    m_WritingEscapes = false;
    return true;
}

std::string PropertyStore::toXml()
{
    TiXmlDocument document;
    if (!buildDocument(document))
        return std::string();
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

bool PropertyStore::save()
{
    if (m_FileName.empty()) {
        logFormat("The XML file couldn't be saved: the store has no file name.\n");
        return false;
    }
    const int mode = resolvedMode(m_Mode);
    const std::string target = getEncryptedFileName(m_FileName, mode);
    // Line ends are "\n"; readers take "\r\n" as well.
    std::string bytes = toXml();
    if (bytes.empty()) {
        logFormat("The XML file '%s' couldn't be saved: its entries nest deeper than %d levels.\n", target.c_str(),
                  kMaxDepth);
        return false;
    }
    // Enciphered in memory: the plain text never reaches the disk.
    if (mode & FileArchive::kModeEnciphered)
        cipherBuffer(&bytes[0], static_cast<int64_t>(bytes.size()));
    std::string error;
    if (!replaceFile(target, bytes, m_Private, error)) {
        logFormat("The XML file '%s' couldn't be saved: %s\n", target.c_str(), error.c_str());
        return false;
    }
    grantEveryoneAccess(target);
    return true;
}

bool isValidXml(const char* text, size_t length)
{
    // With the library's default setting.
    std::string copy = parseableText(text ? text : "", text ? length : 0);
    XmlParseFailure failure;
    return parseText(copy, true, nullptr, nullptr, failure);
}

bool isValidXml(const std::string& text)
{
    return isValidXml(text.data(), text.size());
}

} // namespace VQ2
