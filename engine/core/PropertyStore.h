#pragma once

#include "core/PropertyNode.h"
#include "core/VQVector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace VQ2 {

struct ParsedElement;
struct ReadTexts;
struct XmlParseFailure;

// A property tree read from and written to XML files. The store itself is the root node (empty
// name, type "root"); each element below a top-level element of a file becomes one of its entries.
class PropertyStore : public PropertyNode {
public:
    // A non-empty name is the first file to load and the file that save() writes.
    explicit PropertyStore(const std::string& fileName = std::string());

    PropertyPtr clone() const override;
    void assign(const AbstractProperty& source) override;

    // Writes one entry below the parent; values become attributes only when asked and untyped.
    virtual void writeProperty(const AbstractProperty& entry, TiXmlNode& parent, bool asAttribute);
    // The attribute "id" with the entry's name, unless the name is empty.
    virtual void writeId(const AbstractProperty& entry, TiXmlElement& element);

    // The most bytes a file read from disk may hold (a zip member has the archive's own limits):
    // far above any data file (the game's largest is below 200 KB), and low enough that the tree
    // parsed from it never takes more than a few hundred megabytes. A larger file is refused
    // before it is read, with a message naming the file and the limit.
    static constexpr int64_t kMaxFileBytes = int64_t(16) << 20;

    // Every file of the list with the store's mode; all are tried. True only when all loaded.
    bool loadAll();
    // Where a file that cannot be read goes, with what its reading would have said ("caption
    // text"), from a caller that says it once with what follows from it (a file the game cannot
    // run without).
    using UnreadableFileHandler = std::function<void(const std::string& file, const std::string& said)>;
    // The same; with a handler, a file that is missing or cannot be read is said by the handler
    // alone, not by a warning box or a log line.
    bool loadAll(const UnreadableFileHandler& unreadable);
    // Reads one file into the store (adding to and replacing what is there). Mode 1 means the
    // application's default archive mode. A missing plain file falls back to its enciphered twin.
    bool loadFile(const std::string& name, int mode);
    // Parses XML text into the store; false, with the store unchanged, on a parse error. The text
    // ends at its first zero byte; text that is not UTF-8, or whose elements nest deeper than a
    // thousand levels, is refused.
    bool parse(const std::string& text);
    // The same for a buffer without a terminating zero: exactly length bytes are read.
    bool parse(const char* text, size_t length);
    // Whether the file can be found and parses, with the store's mode; changes nothing, says nothing.
    bool canLoad(const std::string& name) const;
    // Writes the store to its file name (followed by ".!" and enciphered when the mode says so).
    // The file is replaced whole or not at all: the text goes to a temporary file in the same
    // folder that is then renamed over the old one. False, with a log line, when it cannot be
    // written.
    bool save();

    // The whole store as XML text, with the declaration; empty when its entries nest deeper than
    // a file may (the reader would refuse the text).
    std::string toXml();

    const VQVector<std::string>& getFiles() const { return m_Files; }
    void addFile(const std::string& name) { m_Files.push_back(name); }
    const std::string& getFileName() const { return m_FileName; }
    void setFileName(const std::string& name) { m_FileName = name; }
    int getMode() const { return m_Mode; }
    void setMode(int mode) { m_Mode = mode; }
    // Typed mode: unknown elements always become nodes, and untyped values inside nodes are
    // written as attributes. Off: an element with only text becomes a value of its own name.
    bool isTypedElements() const { return m_TypedElements; }
    void setTypedElements(bool typed) { m_TypedElements = typed; }
    // Whether texts are trimmed and their inner white space runs reduced to one space.
    bool isCondenseWhiteSpace() const { return m_CondenseWhiteSpace; }
    void setCondenseWhiteSpace(bool condense) { m_CondenseWhiteSpace = condense; }
    // Whether save() makes the file readable and writable by its owner only (player data).
    bool isPrivate() const { return m_Private; }
    void setPrivate(bool privateFile) { m_Private = privateFile; }
    // Whether a parse into the store met something that the reading rules leave out: text or
    // attributes of a vector, a value's attributes, elements or second text, a node's second
    // text, attributes or text of a top-level element, or an entry that a later one of the same
    // name replaced; or something that the XML reading leaves out or changes: markup read as an
    // unknown tag (a "<" before a byte that starts no name hides all to the next ">"), a "&" that
    // starts no reference the library knows (read as nothing), a carriage return alone (read as a
    // line end). The writer never writes such things: in a file of ours they are damage.
    bool hasDroppedContent() const { return m_DroppedContent; }
    // Quiet: a file that is missing or does not parse is written to the log instead of being
    // shown in a warning box (loads that must not wait for the user, such as the resource loader's).
    bool isQuiet() const { return m_Quiet; }
    void setQuiet(bool quiet) { m_Quiet = quiet; }

private:
    // Parses a text, which the parse changes, into the store.
    bool parseOwnText(std::string& text, XmlParseFailure& failure);
    // Parses a file's text (changing it) into the store; a parse error shows the warning box.
    bool loadText(const std::string& name, std::string& text);
    // The warning box, or a log line when quiet; nothing when the failure is kept.
    void warn(const std::string& text, const std::string& caption) const;
    // A failure that is only logged; not even that when the failure is kept.
    void logFailure(const std::string& text) const;
    // One element as an entry, its texts unescaped when the file was written with escapes. The
    // entries of one read share the names and type names they have in common.
    PropertyPtr readElement(ParsedElement& element, bool escaped, ReadTexts& shared) const;
    // id: the index of the element's attribute "id", -1 for none.
    void noteDroppedOfValue(const ParsedElement& element, int32_t id) const;
    bool buildDocument(TiXmlDocument& document);
    // A text as written: valid UTF-8, and escaped while the document being built needs escapes.
    std::string writtenText(const std::string& text) const;
    int resolvedMode(int mode) const;

    VQVector<std::string> m_Files;
    std::string m_FileName;
    int m_Mode = 1;
    bool m_TypedElements = true;
    bool m_CondenseWhiteSpace = true;
    bool m_Private = false;
    bool m_Quiet = false;
    bool m_FailureKept = false;        // while loadAll hands failures to a handler
    mutable std::string m_LoadFailure; // what the last failure said, or would have said
    bool m_WritingEscapes = false;     // while a document with escapes is being built
    mutable bool m_DroppedContent = false;
};

// Whether the text parses as an XML document without error.
bool isValidXml(const std::string& text);
bool isValidXml(const char* text, size_t length);

} // namespace VQ2
