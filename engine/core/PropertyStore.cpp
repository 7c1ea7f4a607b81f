#include "core/PropertyStore.h"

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
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace VQ2 {

namespace {

// White-space condensing is one setting of the whole XML library: a parse sets it and holds this
// lock until it is done, so parses with different settings never overlap.
std::mutex& parseMutex()
{
    static std::mutex mutex;
    return mutex;
}

const char* const kTypedValueNames[] = {"Integer", "Double", "Float", "Boolean", "String"};

bool isTypedValueName(const char* name)
{
    for (const char* typed : kTypedValueNames)
        if (std::strcmp(name, typed) == 0)
            return true;
    return false;
}

// The element's first text child (CDATA included); null when it has none.
const TiXmlText* firstText(const TiXmlElement& element)
{
    for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling())
        if (const TiXmlText* text = child->ToText())
            return text;
    return nullptr;
}

const std::string& emptyText()
{
    static const std::string kEmpty;
    return kEmpty;
}

// The attribute's value, or the empty text when the element has none of that name.
const std::string& attributeOrEmpty(const TiXmlElement& element, const char* name)
{
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        if (attribute->NameTStr() == name)
            return attribute->ValueStr();
    return emptyText();
}

// A value's text: the attribute "value", replaced by the text content when there is one.
const std::string& valueText(const TiXmlElement& element)
{
    if (const TiXmlText* content = firstText(element))
        return content->ValueStr();
    return attributeOrEmpty(element, "value");
}

// Deeper nesting than any data file needs; the parser recurses once per level and a hostile file
// could otherwise exhaust the stack. The writer keeps to the same limit, so that what it writes
// can be read again.
constexpr int kMaxDepth = 1000;

// Whether the elements of the text nest deeper than kMaxDepth. A quick scan that skips comments,
// CDATA sections, declarations and quoted attribute values; it sees markup where the parser does
// because the text is whole UTF-8 (a broken sequence could hide a quote or a "<" from the
// parser). Closing tags outside every element are ignored, as the parser ignores them.
bool nestsTooDeeply(const std::string& text)
{
    const size_t n = text.size();
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end, size_t from) {
        const size_t found = text.find(end, from);
        return found == std::string::npos ? n : found + std::strlen(end);
    };
    while (i < n) {
        i = text.find('<', i);
        if (i == std::string::npos)
            break;
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast("-->", i + 4);
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast("]]>", i + 9);
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipPast(">", i + 2);
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = std::max(depth - 1, 0);
            i = skipPast(">", i + 2);
        } else {
            char previous = 0;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (c == '"' || c == '\'') {
                    // A quoted value may hold ">" and "/>": jump to its end.
                    const void* end = std::memchr(text.data() + i + 1, c, n - i - 1);
                    i = end ? static_cast<size_t>(static_cast<const char*>(end) - text.data()) : n;
                } else if (c == '>') {
                    break;
                }
                previous = c;
            }
            ++i;
            if (previous != '/' && ++depth > kMaxDepth)
                return true;
        }
    }
    return false;
}

const char* const kTooDeep = "Elements are nested too deeply.";

// The parser steps over as many bytes as a UTF-8 lead byte announces, also over the terminating
// zero of a text cut inside a character; zeros enough for the longest sequence stop it there.
constexpr size_t kZeroPadding = 4;

// Line ends "\r\n" and "\r" become "\n", as the parser's own file loading does.
const std::string& withUnixLineEnds(const std::string& text, std::string& scratch)
{
    size_t out = text.find('\r');
    if (out == std::string::npos)
        return text;
    scratch = text;
    for (size_t i = out; i < scratch.size(); ++i) {
        if (scratch[i] == '\r') {
            scratch[out++] = '\n';
            if (i + 1 < scratch.size() && scratch[i + 1] == '\n')
                ++i;
        } else {
            scratch[out++] = scratch[i];
        }
    }
    scratch.resize(out);
    return scratch;
}

// Parses under the lock with the given white-space setting. False, with a description, on an error.
// The text ends at its first zero byte, as it always has for the parser.
bool parseText(TiXmlDocument& document, const std::string& rawText, bool condense, std::string& error)
{
    std::string scratch;
    const std::string& lineText = withUnixLineEnds(rawText, scratch);
    const size_t length = std::min(lineText.size(), std::strlen(lineText.c_str()));
    size_t broken = 0;
    if (!isValidUtf8(lineText.data(), length, &broken)) {
        error = "The text is not UTF-8 at byte " + std::to_string(broken) + ".";
        return false;
    }
    std::string text(lineText, 0, length);
    if (nestsTooDeeply(text)) {
        error = kTooDeep;
        return false;
    }
    text.append(kZeroPadding, '\0');
    {
        std::lock_guard<std::mutex> lock(parseMutex());
        TiXmlBase::SetCondenseWhiteSpace(condense);
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    }
    if (document.Error()) {
        error = document.ErrorDesc();
        return false;
    }
    return true;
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

// The whole file.
bool readTextFile(const std::string& name, std::string& text)
{
    FILE* file = openFile(name, "rb");
    if (!file)
        return false;
    // Straight into the text when the size is known; whatever else the file holds is appended.
    struct stat info;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        text.resize(static_cast<size_t>(info.st_size));
        text.resize(std::fread(&text[0], 1, text.size(), file));
    }
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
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

PropertyPtr PropertyStore::readElement(const TiXmlElement& element) const
{
    const std::string& type = element.ValueStr();
    const std::string& id = attributeOrEmpty(element, "id");

    if (type == "Vector") {
        auto vector = std::make_shared<PropertyVector>(id);
        for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
            vector->add(readElement(*child));
        return vector;
    }
    if (isTypedValueName(type.c_str()))
        return std::make_shared<PropertyValue>(id, type, valueText(element));

    if (!m_TypedElements) {
        // Without types, an element is a node only when something other than text comes first.
        const TiXmlNode* first = element.FirstChild();
        if (!first || first->ToText())
            return std::make_shared<PropertyValue>(type, emptyText(), valueText(element));
    }

    auto node = std::make_shared<PropertyNode>(id, type);
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (attribute->NameTStr() != "id")
            node->add(std::make_shared<PropertyValue>(attribute->NameTStr(), emptyText(), attribute->ValueStr()));
    }
    if (m_TypedElements) {
        if (const TiXmlText* content = firstText(element)) {
            static const std::string kValue = "value", kString = "String";
            node->add(std::make_shared<PropertyValue>(kValue, kString, content->ValueStr()));
        }
    }
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        node->add(readElement(*child));
    return node;
}

void PropertyStore::readDocument(const TiXmlDocument& document)
{
    // Every top-level element is a root: its own name and attributes mean nothing.
    for (const TiXmlElement* root = document.FirstChildElement(); root; root = root->NextSiblingElement())
        for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
            add(readElement(*element));
}

bool PropertyStore::parse(const std::string& text)
{
    TiXmlDocument document;
    std::string error;
    if (!parseText(document, text, m_CondenseWhiteSpace, error))
        return false;
    readDocument(document);
    return true;
}

bool PropertyStore::parse(const char* text, size_t length)
{
    // The parser reads up to a terminating zero, which a buffer read from a file does not have.
    return parse(text ? std::string(text, length) : std::string());
}

bool PropertyStore::loadAll()
{
    bool all = true;
    for (const std::string& name : m_Files)
        all = loadFile(name, m_Mode) && all;
    return all;
}

void PropertyStore::warn(const std::string& text, const std::string& caption) const
{
    if (m_Quiet)
        logMessage(std::string(), caption + " " + text + "\n");
    else
        showWarningMessage(text, caption);
}

bool PropertyStore::loadText(const std::string& name, const std::string& text)
{
    TiXmlDocument document;
    std::string error;
    if (!parseText(document, text, m_CondenseWhiteSpace, error)) {
        // The parser's row and column count from 1.
        char location[64];
        std::snprintf(location, sizeof(location), "(%d) : column %d: ", document.ErrorRow(), document.ErrorCol());
        warn(getCurrentDirectory() + "/" + name + location + "\"" + error + "\"", "Error loading XML file.");
        return false;
    }
    readDocument(document);
    return true;
}

bool PropertyStore::loadFile(const std::string& fileName, int mode)
{
    const std::string name = normalizePath(fileName);
    mode = resolvedMode(mode);

    if (mode != 0) {
        MemoryBuffer buffer;
        if (!FileArchive::readFile(name, buffer, mode)) {
            logFormat("The %s file '%s' couldn't be loaded.\n",
                      (mode & FileArchive::kModeEnciphered) ? "ENCRYPTED" : "ZIP", name.c_str());
            return false;
        }
        // Exactly the bytes read: the buffer has no terminating zero.
        return loadText(name,
                        std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size)));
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
        MemoryBuffer buffer;
        return FileArchive::readFile(name, buffer, mode) &&
               isValidXml(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
    }
    TiXmlDocument document;
    std::string text;
    std::string error;
    return readTextFile(name, text) && parseText(document, text, m_CondenseWhiteSpace, error);
}

// Writing

void PropertyStore::writeId(const AbstractProperty& entry, TiXmlElement& element)
{
    if (!entry.getName().empty())
        element.SetAttribute("id", toValidUtf8(entry.getName()));
}

// Texts are written as UTF-8 even when a script put other bytes in them: the reader refuses
// anything else.
void PropertyStore::writeProperty(const AbstractProperty& entry, TiXmlNode& parent, bool asAttribute)
{
    if (entry.isValue()) {
        const auto& value = static_cast<const PropertyValue&>(entry);
        TiXmlElement* parentElement = parent.ToElement();
        if (asAttribute && parentElement) {
            parentElement->SetAttribute(toValidUtf8(value.getName()), toValidUtf8(value.getText()));
            return;
        }
        auto* element =
            new TiXmlElement(value.getTypeName().empty() ? std::string("String") : toValidUtf8(value.getTypeName()));
        parent.LinkEndChild(element);
        writeId(value, *element);
        element->LinkEndChild(new TiXmlText(toValidUtf8(value.getText())));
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
    writeProperty(*this, document, false);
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

bool isValidXml(const std::string& text)
{
    // With the library's default setting.
    TiXmlDocument document;
    std::string error;
    return parseText(document, text, true, error);
}

bool isValidXml(const char* text, size_t length)
{
    return isValidXml(text ? std::string(text, length) : std::string());
}

} // namespace VQ2
