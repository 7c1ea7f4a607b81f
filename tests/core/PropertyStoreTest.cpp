/*
 * Exercises a property store from end to end: XML text is parsed into a tree of nodes, vectors and
 * values, written back as XML, saved to disk and loaded from plain files, enciphered files and zip
 * members. Most checks flatten a tree to one line of text and compare it with an expected line, so
 * a difference in kind, type, name, value or order shows up. Tests that touch the disk run in a
 * temporary folder and share the process-wide default file mode, which the fixture resets around
 * each of them. The last group installs a process-wide lookup for setups and puts the previous one
 * back afterwards.
 */
#include "core/PropertyStore.h"
#include "app/Application.h"
#include "core/Decipher.h"
#include "core/Log.h"
#include "core/PropertyTree.h"
#include "core/UTF8String.h"
#include "resources/FileArchive.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::LogCapture;
using VQ2Test::readFileText;
using VQ2Test::TempDir;

namespace {

// Takes its argument by value, so the bytes are ciphered in place in the copy and the caller's
// text stays as it was. Tests use the result both to prepare enciphered files and to check what a
// save in mode 4 put on the disk.
std::string enciphered(std::string text)
{
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    return text;
}

// A compact description of a tree: kind, type and name of each entry, and a value's text.
std::string describeTree(const AbstractProperty& entry)
{
    std::string out;
    if (entry.isValue()) {
        // An untyped value has an empty type name, so it starts with the colon: an attribute x of
        // 3 gives ":x=3", while a typed Integer named count gives "Integer:count=5".
        out = entry.getTypeName() + ":" + entry.getName() + "=" + propertyToString(entry);
    } else if (entry.isVector()) {
        // A vector shows its name without a type, and its nameless elements keep the empty name
        // after the colon: a vector v of 1 and 2 gives "[v Integer:=1 Integer:=2]".
        out = "[" + entry.getName();
        for (const PropertyPtr& element : static_cast<const PropertyVector&>(entry).elements())
            out += " " + describeTree(*element);
        out += "]";
    } else {
        // What is neither value nor vector is taken for a node, which the cast below relies on. A
        // store is a node too and comes out as "root:{...}", with its entries in their stored
        // order.
        out = entry.getTypeName() + ":" + entry.getName() + "{";
        for (const PropertyPtr& child : static_cast<const PropertyNode&>(entry).children())
            out += " " + describeTree(*child);
        out += "}";
    }
    return out;
}

// Whether XML 1.0 can carry the text: no character outside its character range, neither as it
// is nor as a character reference.
bool isXml10(const std::string& text)
{
    // Below 0x20 just tab, line feed and carriage return pass; the gaps above leave out the
    // surrogates 0xD800 to 0xDFFF and the two code points 0xFFFE and 0xFFFF.
    const auto allowed = [](unsigned long c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of 0x20 and above are not decoded here. The forbidden characters that UTF-8 spells
        // with high bytes are looked for as byte sequences in the next step.
        if (byte < 0x20 && !allowed(byte))
            return false;
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF in UTF-8. Masking the last byte with 0xFE
        // turns both BE and BF into BE, so one comparison finds either.
        if (text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return false;
        if (text.compare(i, 2, "&#") == 0) {
            const bool hex = i + 2 < text.size() && text[i + 2] == 'x';
            // For a reference to hexadecimal 1F at position 0 the semicolon is at 5, so the digits
            // start at 3 and are 5 - 0 - 3 = 2 long: "1F", which is 31 and not allowed.
            const size_t end = text.find(';', i);
            const std::string digits = text.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
            // The missing semicolon is tested first, because the digits then run to the end of the
            // text and must not be converted. The base follows the x: 16 with it, 10 without.
            if (end == std::string::npos || !allowed(std::stoul(digits, nullptr, hex ? 16 : 10)))
                return false;
        }
    }
    return true;
}

// Parses into a new store each time, so no entry or setting carries over from one call to the
// next. A failed parse gives "<error>", which no expected tree equals, so a comparison with a tree
// fails visibly.
std::string parsed(const std::string& xml, bool typed = true)
{
    PropertyStore store;
    store.setTypedElements(typed);
    if (!store.parse(xml))
        return "<error>";
    return describeTree(store);
}

// Gives each test an empty folder as the current one, so the tests can use bare relative file
// names and count the files that a save leaves behind.
class PropertyStoreFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, which would otherwise write its
        // files into whatever folder the test program was started from.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        // The default mode is static and outlives a test. A store in mode 1 follows it, so such a
        // store reads plain files unless the test sets another default.
        FileArchive::s_DefaultMode = 0;
    }
    // Two tests change the default, one to 2 for the archive and one to 4 for enciphered files;
    // without the reset it would leak into tests that do not use this fixture.
    void TearDown() override { FileArchive::s_DefaultMode = 0; }

    // Declared before the folder, so it is built before SetUp changes the current directory and
    // destroyed after the folder object.
    CurrentDirGuard guard;
    TempDir dir;
};

} // namespace

TEST(PropertyStoreReading, ElementRules)
{
    // One row per reading rule: the text printed on a failure, the document, whether typed
    // elements are on, and the expected tree in the notation of describeTree.
    struct Case {
        const char* what;
        const char* xml;
        bool typed;
        const char* tree;
    };
    // Entries without an id have the empty name, and names are unique within a node. That is why
    // two Thing elements without ids leave one entry, with x=3 and y=4 from the second, while a
    // vector keeps its three nameless Integers.
    const Case cases[] = {
        {"typed value: text wins over the value attribute", "<r><Integer id=\"count\" value=\"3\">5</Integer></r>",
         true, "root:{ Integer:count=5}"},
        {"typed value from the value attribute", "<r><Float id=\"f\" value=\"1.5\"/></r>", true, "root:{ Float:f=1.5}"},
        {"unknown element: node of untyped attributes; the second replaces the first",
         "<r><Thing x=\"1\" y=\"2\"/><Thing x=\"3\" y=\"4\"/></r>", true, "root:{ Thing:{ :x=3 :y=4}}"},
        {"vector keeps every element",
         "<r><Vector id=\"v\"><Integer>1</Integer><Integer>2</Integer><Integer>3</Integer></Vector></r>", true,
         "root:{ [v Integer:=1 Integer:=2 Integer:=3]}"},
        {"a child element replaces an attribute of the same name",
         "<r><Sprite id=\"s\" scale=\"2\"><Float id=\"scale\">3</Float></Sprite></r>", true,
         "root:{ Sprite:s{ Float:scale=3}}"},
        {"typed mode: a node's text becomes the String value 'value'", "<r><Label id=\"l\">hello</Label></r>", true,
         "root:{ Label:l{ String:value=hello}}"},
        {"untyped mode: the text of a node with children first is dropped",
         "<r><Label id=\"l\"><String id=\"a\">x</String>hello</Label></r>", false, "root:{ Label:l{ String:a=x}}"},
        {"untyped mode: an element with only text is a value of its name", "<r><score id=\"x\">42</score></r>", false,
         "root:{ :score=42}"},
        {"untyped mode: an empty element is an empty value", "<r><name/></r>", false, "root:{ :name=}"},
        {"the root's attributes are nothing; every top-level element is a root",
         "<r a=\"1\"><Integer id=\"x\">1</Integer></r><q><Integer id=\"y\">2</Integer></q>", true,
         "root:{ Integer:x=1 Integer:y=2}"},
        {"comments and text directly inside a root are ignored",
         "<r>text<!-- c --><Boolean id=\"b\">true</Boolean></r>", true, "root:{ Boolean:b=true}"},
        {"white space is condensed", "<r><String id=\"s\">  a \n\n  b  </String></r>", true, "root:{ String:s=a b}"},
        {"entities are decoded", "<r><String id=\"s\">a &amp; &lt;b&gt;</String></r>", true,
         "root:{ String:s=a & <b>}"},
        {"CR LF line ends are read", "<r>\r\n<Integer id=\"i\">4</Integer>\r\n</r>\r\n", true, "root:{ Integer:i=4}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.xml, c.typed), c.tree) << c.what;
}

// The entries of one read share their names: renaming or retyping one leaves the others as read,
// and entries kept past their store keep their texts.
TEST(PropertyStoreReading, EntriesOfOneReadKeepTheirOwnNamesWhenOneIsChanged)
{
    // Held outside the block below, so that both entries outlive the store they were read into and
    // have to keep their texts themselves.
    PropertyPtr first, second;
    {
        PropertyStore store;
        ASSERT_TRUE(store.parse("<r><Thing id=\"a\" x=\"1\" y=\"2\"/><Thing id=\"b\" x=\"3\"/></r>"));
        first = store.getProperty("a");
        second = store.getProperty("b");
    }
    // Stops here if a lookup failed, since the casts below dereference both pointers.
    ASSERT_TRUE(first && second);
    auto& firstNode = static_cast<PropertyNode&>(*first);
    auto& secondNode = static_cast<PropertyNode&>(*second);
    const PropertyPtr firstX = firstNode.getProperty("x");

    // Both Thing elements have an attribute x and the same type name, so these two changes are
    // where a name shared between the entries would show up in the second one.
    firstX->setName("wide");
    first->setTypeName("Other");
    EXPECT_EQ(secondNode.getProperty("x")->getName(), "x");
    EXPECT_EQ(second->getTypeName(), "Thing");
    EXPECT_EQ(firstX->getName(), "wide");
    EXPECT_EQ(first->getTypeName(), "Other");
    // Kind and type name are independent: a node retyped to "Other" is still a node, and further
    // down a value whose type name becomes empty is still a value.
    EXPECT_TRUE(first->isNode());
    EXPECT_TRUE(firstX->isValue());

    // A name set from the entry's own text, and a type name set to the empty text.
    second->setTypeName(second->getTypeName());
    // Passing an entry's own name back to it catches a setter that clears or releases the old text
    // before it has read the new one.
    second->setName(second->getName());
    firstX->setTypeName("");
    EXPECT_EQ(second->getTypeName(), "Thing");
    EXPECT_EQ(second->getName(), "b");
    EXPECT_EQ(firstX->getTypeName(), "");
    EXPECT_TRUE(firstX->isValue());

    // The copy is taken before the renaming, so it has to keep "b" while the entry it came from
    // becomes "renamed".
    const PropertyPtr copy = second->clone();
    second->setName("renamed");
    EXPECT_EQ(copy->getName(), "b");
    EXPECT_EQ(copy->getTypeName(), "Thing");
    EXPECT_TRUE(copy->isNode());
}

TEST(PropertyStoreReading, OnlyARootThatSaysSoHasItsTextsUnescaped)
{
    // After the C++ escapes are resolved the document holds one backslash where two stand here.
    // Unescaping turns \x21 into "!", \x41 into "A" and a doubled backslash into a single one,
    // while \q is no known escape and stays as it is.
    const std::string body = "<String id=\"s\\x21\">a\\x01b\\\\c\\q</String><Node id=\"n\" v=\"\\x41\"/>";
    // The expected literal is split after \x01 because C++ would take the following b as one more
    // hexadecimal digit of the escape.
    EXPECT_EQ(parsed("<r escapes=\"\\xHH\">" + body + "</r>"), std::string("root:{ String:s!=a\x01"
                                                                           "b\\c\\q Node:n{ :v=A}}"));
    // Files without the escapes, another scheme, another root of the same file: texts as written,
    // and the parser's character references decoded as they always were.
    const std::string asWritten = "root:{ String:s\\x21=a\\x01b\\\\c\\q Node:n{ :v=\\x41}}";
    EXPECT_EQ(parsed("<r>" + body + "</r>"), asWritten);
    EXPECT_EQ(parsed("<r escapes=\"\\x\">" + body + "</r>"), asWritten);
    // The escapes attribute counts for the root that carries it: the empty first root declares it,
    // yet the texts of the second root stay as written.
    EXPECT_EQ(parsed("<q escapes=\"\\xHH\"/><r>" + body + "</r>"), asWritten);
    EXPECT_EQ(parsed("<r><String id=\"old\">a&#x01;b</String></r>"), std::string("root:{ String:old=a\x01"
                                                                                 "b}"));
}

TEST(PropertyStoreReading, WhiteSpaceKeptWhenCondensingIsOff)
{
    PropertyStore store;
    store.setCondenseWhiteSpace(false);
    ASSERT_TRUE(store.parse("<r><String id=\"s\">  a \n  b </String></r>"));
    // Leading, trailing and inner blanks and the line feed come back exactly; with condensing on,
    // the same text reads as "a b", as the last check of this test shows.
    EXPECT_EQ(store.getString("s"), "  a \n  b ");
    // Windows line ends read as "\n".
    ASSERT_TRUE(store.parse("<r>\r\n<String id=\"t\">a\r\nb\rc</String></r>"));
    // A carriage return with a line feed counts as one line end and a lone carriage return as
    // another, so a, CR LF, b, CR, c becomes three lines parted by single line feeds.
    EXPECT_EQ(store.getString("t"), "a\nb\nc");
    // The setting is the store's own: the next store condenses again.
    EXPECT_EQ(parsed("<r><String id=\"s\">  a \n  b </String></r>"), "root:{ String:s=a b}");
}

// Attribute values and texts read as the XML library reads them, in both white-space settings:
// names, quotes of either kind, references, markup characters inside values, values without
// quotes, multi-byte characters, and texts that end the file before their element does.
TEST(PropertyStoreReading, AttributesAndTextsReadAsTheLibraryReadsThem)
{
    // Holds well-formed and malformed attributes side by side. No outcome is written next to them,
    // because the library's own reading of the same document decides whether each must be read or
    // refused.
    const char* const attributes[] = {
        "a=\"plain\"",
        "a='single'",
        "a = \"spaced\"",
        "a=\"it's\"",
        "a='say \"hi\"'",
        "a=\"x &amp; y\"",
        "a=\"&lt;b&gt;&#65;&#x42;\"",
        "a=\"a > b / c\"",
        "a=\"  two  spaces \n line \"",
        "a=\"\"",
        "a=bare",
        "a=\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "a=\"&unknown; &\"",
        "a=\"unclosed",
        "a=",
        "a",
        "a=\"x\"b=\"y\"",
        "a=\"1\" a=\"2\"",
    };
    const char* const texts[] = {
        "plain", "  spaced \n\t text  ", "x &amp; y &#65;", "a > b", "caf\xC3\xA9", "&bad;", "   ", "",
    };
    // Each attribute is put on a Thing element; each text goes both into a typed String and into a
    // Thing, before and after a child element, where just the text that comes first counts.
    std::vector<std::string> xmls;
    for (const char* attribute : attributes)
        xmls.push_back(std::string("<r><Thing ") + attribute + "/></r>");
    for (const char* text : texts) {
        xmls.push_back(std::string("<r><String id=\"s\">") + text + "</String></r>");
        xmls.push_back(std::string("<r><Thing id=\"t\">") + text + "<Integer id=\"i\">1</Integer>" + text +
                       "</Thing></r>");
    }
    // Names of elements and attributes.
    for (const char* element :
         {"_a.b-c:d e-f.g:h_1=\"1\" _=\"2\"", "Z9 \xC3\xA9t\xC3\xA9=\"3\"", "\xC3\xA9l\xC3\xA9ment", "1a", "-a", ".a",
          "a b1=\"1\" -c=\"2\"", "a 9=\"1\"", "a\tb\n=\n'1'"})
        xmls.push_back(std::string("<r><") + element + "/></r>");
    // Texts that run into the end of the file.
    xmls.push_back("<r><String id=\"s\">cut<");
    xmls.push_back("<r><String id=\"s\">cut");
    xmls.push_back("<r><Thing a=\"cut");
    for (const bool condense : {false, true}) {
        for (const std::string& xml : xmls) {
            // The library keeps this setting in a static variable, so it has to be set before the
            // reference parse and on each round. The store has a setting of its own, given below.
            TiXmlBase::SetCondenseWhiteSpace(condense);
            TiXmlDocument document;
            document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
            PropertyStore store;
            store.setCondenseWhiteSpace(condense);
            const bool read = store.parse(xml);
            // Refusals have to agree as well: text the library reports an error for must fail in
            // the store, and there is then no tree left to compare.
            ASSERT_EQ(read, !document.Error()) << xml << " condensing " << condense;
            if (!read)
                continue;
            // What the library read, in the store's terms.
            std::string expected = "root:{";
            // Rebuilds by hand, from the library's document, the line that describeTree should
            // give for the one element inside the root.
            const TiXmlElement* element = document.RootElement()->FirstChildElement();
            if (!element) {
                // Markup that is not an element ("<1a/>" is an unknown tag) makes no entry.
            } else if (element->ValueStr() == "String") {
                // GetText returns null when the element has no text as its first child, so the
                // empty text takes its place before a std::string is built from it.
                expected += " String:s=" + std::string(element->GetText() ? element->GetText() : "");
            } else {
                expected += " " + element->ValueStr() + ":" +
                            std::string(element->Attribute("id") ? element->Attribute("id") : "") + "{";
                // The id becomes the entry's name and is already in the expected line, so it is
                // skipped here; the other attributes follow as untyped values in document order.
                for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                    if (a->NameTStr() != "id")
                        expected += " :" + a->NameTStr() + "=" + a->ValueStr();
                // Text counts as the node's value just when it is the first child. In the
                // documents that repeat a text after the Integer, the second copy must not appear
                // in the tree.
                const TiXmlNode* first = element->FirstChild();
                if (first && first->ToText())
                    expected += " String:value=" + first->ValueStr();
                // A child element is present in the Thing documents built around a text, and it is
                // the same Integer i with the value 1 each time.
                if (element->FirstChildElement())
                    expected += " Integer:i=1";
                expected += "}";
            }
            EXPECT_EQ(describeTree(store), expected + "}") << xml << " condensing " << condense;
        }
    }
    // Puts the library's static setting back to its default, condensing, because it would
    // otherwise stay in force for the tests that run later in this process.
    TiXmlBase::SetCondenseWhiteSpace(true);
}

// What the reading rules leave out of a text is noted, so that a store of the user's knows that a
// save would lose it; a text as the writer writes it has nothing left out.
TEST(PropertyStoreReading, ContentTheRulesLeaveOutIsNoted)
{
    // Each row pairs a document with whether reading it loses something. A node with attribute a
    // and child b keeps both and loses nothing; when the child is also called a, it replaces the
    // attribute and the loss is noted.
    const struct {
        const char* text;
        bool dropped;
    } cases[] = {
        {"<r><Vector id=\"v\"><String>a</String></Vector></r>", false},
        {"<r><Vector id=\"v\">stray<String>a</String></Vector></r>", true},
        {"<r><Vector id=\"v\" other=\"1\"><String>a</String></Vector></r>", true},
        {"<r><Vector ix=\"v\"/></r>", true},
        {"<r><Integer id=\"i\" value=\"2\"/></r>", false},
        {"<r><Integer id=\"i\" value=\"2\">3</Integer></r>", true},
        {"<r><Integer id=\"i\" unit=\"m\">3</Integer></r>", true},
        {"<r><Integer id=\"i\">3<Node/></Integer></r>", true},
        {"<r><Node id=\"n\" a=\"1\"><Integer id=\"b\">2</Integer></Node></r>", false},
        {"<r><Node id=\"n\" a=\"1\"><Integer id=\"a\">2</Integer></Node></r>", true},
        {"<r><Node id=\"n\">one<Node id=\"c\"/>two</Node></r>", true},
        {"<r>stray<Node id=\"n\"/></r>", true},
        {"<r extra=\"1\"><Node id=\"n\"/></r>", true},
        {"<r><Node id=\"n\"/></r><r><Node id=\"n\"/></r>", true},
        {"<r><Node id=\"n\"/></r><!-- a comment --><r><Node id=\"m\"/></r>", false},
        {"<r><!-- a comment --><Node id=\"n\"><!-- another --></Node></r>", false},
        // Markup that is no element is read as an unknown tag, to its first ">": what it hides is lost.
        {"<r><Node id=\"n\"/><,ode id=\"m\"/></r>", true},
        {"<r><Vector id=\"v\"><Node a=\"1\"/><\x1a" "ode a=\"2\"/></Vector></r>", true},
        {"<r>\n    < <Node id=\"n\" a=\"1\"/>\n</r>", true},
        {"<r><Node id=\"n\"><!DOCTYPE x></Node></r>", true},
        // The library drops the "&" of a reference it does not know; it makes every line end "\n".
        {"<r><Node id=\"n\" a=\"1 &amp; &lt;&gt;&quot;&apos; &#x41;&#66;\">&amp;b</Node></r>", false},
        {"<r><Node id=\"n\" a=\"4033&00049\"/></r>", true},
        {"<r><String id=\"s\">a &b</String></r>", true},
        {"<r><Node id=\"&\"/></r>", true},
        {"<r>\r\n  <String id=\"s\">a</String>\r\n</r>\r\n", false},
        {"<r><String id=\"s\">Tw\r</String></r>", true},
    };
    for (const auto& c : cases) {
        PropertyStore store;
        // Leaving something out is no error: each of these documents must parse, and the flag
        // alone tells that a save would not bring everything back.
        ASSERT_TRUE(store.parse(c.text)) << c.text;
        EXPECT_EQ(store.hasDroppedContent(), c.dropped) << c.text;
    }
    // Builds one of each form the writer produces: a typed value at the top, a node with an
    // attribute, a vector with a nameless element, and a text with blanks at its ends.
    PropertyStore written;
    written.addValue(new PropertyValue("version", "1"));
    const std::shared_ptr<PropertyNode> node = written.addNode("n", "Node");
    node->addValue(new PropertyValue("a", "1", true));
    node->addVector("v")->addValue(new PropertyValue("", "x"));
    node->addValue(new PropertyValue("spaced", " two  spaces "));
    PropertyStore read;
    // With condensing off, the indentation between the written elements and the blanks inside "
    // two  spaces " reach the reader as they stand, and neither may count as left out.
    read.setCondenseWhiteSpace(false);
    ASSERT_TRUE(read.parse(written.toXml()));
    EXPECT_FALSE(read.hasDroppedContent()) << written.toXml();
}

TEST(PropertyStoreReading, BrokenTextFailsAndLeavesTheStoreUnchanged)
{
    // Also the source of the cuts below, taken every three characters. The loop condition keeps
    // the longest cut at least two characters short, so none of them holds the complete closing
    // tag.
    const std::string good = "<r><Integer id=\"a\">1</Integer><Node id=\"n\"><Integer id=\"b\">2</Integer></Node></r>";
    std::vector<std::string> broken = {"", "   ", "<r>", "<r><Integer id=\"x\">1</Integer>", "<r></q>",
                                       "<r><a b=\"1></a></r>", "<r><a>&unknown;</a>", "\xff\xfe\x00",
                                       // What is read before the error leaves something out.
                                       "<r><Node id=\"n\"><Vector other=\"1\"/><Integer id=\"i\">3<Node/></Integer>",
                                       "<r><Node id=\"n\" a=\"1\" a=\"2\"/></r>", "<r><Vector other=\"1\"/></r><r>"};
    // Every cut of a good text before its end.
    for (size_t length = 0; length + 1 < good.size(); length += 3)
        broken.push_back(good.substr(0, length));
    for (const std::string& text : broken) {
        PropertyStore store;
        // An entry from before the parse shows whether a failure leaves the old content alone: the
        // tree has to be this one value, without anything read ahead of the error.
        store.add(std::make_shared<PropertyValue>("keep", "1"));
        EXPECT_FALSE(store.parse(text)) << text;
        EXPECT_EQ(describeTree(store), "root:{ String:keep=1}") << text;
        // Some of these texts leave content out before the error comes. The note has to be
        // discarded together with the entries, or a store that kept its content would claim a
        // loss.
        EXPECT_FALSE(store.hasDroppedContent()) << text;
        EXPECT_FALSE(isValidXml(text)) << text;
    }
    // Shows that the cuts fail because they are cut and not because of the text they come from.
    EXPECT_TRUE(isValidXml(good));
}

TEST(PropertyStoreReading, ABufferIsReadToItsLengthOnly)
{
    // Blocks of exactly the text's length, with no terminating zero: reading on would be caught by
    // the address checker, and the cut text must not be completed by what follows it.
    const std::string text = "<r><Integer id=\"a\">1</Integer></r>";
    // A plain array is used because std::string keeps a zero after its characters, which would
    // hide a read past the end.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    PropertyStore store;
    EXPECT_TRUE(store.parse(exact.get(), text.size()));
    EXPECT_EQ(store.getString("a"), "1");
    EXPECT_TRUE(isValidXml(exact.get(), text.size()));
    // One byte less takes away the final bracket of the closing tag. That very byte still follows
    // in memory, so a reader that ignored the length would find a complete document.
    EXPECT_FALSE(isValidXml(exact.get(), text.size() - 1));
    PropertyStore cut;
    EXPECT_FALSE(cut.parse(exact.get(), text.size() - 1));
    // A null pointer with length zero is treated like an empty text and refused.
    EXPECT_FALSE(cut.parse(nullptr, 0));
}

TEST(PropertyStoreReading, HostileNestingFailsWithoutExhaustingTheStack)
{
    // 200000 unclosed elements are far past the depth limit, so the text has to be refused before
    // recursion into the elements can use up the stack.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    PropertyStore store;
    EXPECT_FALSE(store.parse(deep));
    EXPECT_FALSE(isValidXml(deep));
    // Ordinary depth, with quoted "/>" and comments in the way, still reads.
    std::string fine = "<r>";
    for (int i = 0; i < 50; ++i)
        fine += "<Node id=\"n\" t=\"a/>b\"><!-- <x> -->";
    for (int i = 0; i < 50; ++i)
        fine += "</Node>";
    fine += "</r>";
    EXPECT_TRUE(store.parse(fine));
    // The deepest nesting that is still read, and one level more.
    std::string limit;
    for (int i = 0; i < 1000; ++i)
        limit += "<Node id=\"n\">";
    for (int i = 0; i < 1000; ++i)
        limit += "</Node>";
    EXPECT_TRUE(store.parse(limit));
    EXPECT_FALSE(store.parse("<r>" + limit + "</r>"));
}

// The depth is counted on the elements as the reader reads them, whatever markup comes before the
// root: a declaration's quoted values may hold ">" and the start of a comment, a document type or
// an unknown tag may hold quotes. A text nested too deeply is refused quickly, closed or not.
TEST(PropertyStoreReading, NestingIsCountedAsReadWhateverComesBeforeTheRoot)
{
    // Each head contains something that a simple scan for brackets, quotes or comment starts would
    // misread, which could make it skip the elements that follow and lose count of their depth.
    const char* const before[] = {
        "",
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n",
        "<?xml version=\"><!--\"?>",
        "<?xml version='><![CDATA[' encoding=\"'\"?>",
        "<?xml standalone=\"><!-- '\" ?><!DOCTYPE r [ <!-- \" -->",
        "<!-- \"> <!-- --><?other '?>",
    };
    // Builds the head followed by the given number of open nodes and, if asked, their closing
    // tags. Without those the text is broken as well as deep, and it must be refused just as
    // quickly.
    const auto nested = [](const std::string& head, int levels, bool closed) {
        std::string text = head;
        for (int i = 0; i < levels; ++i)
            text += "<Node id=\"n\">";
        for (int i = 0; closed && i < levels; ++i)
            text += "</Node>";
        return text;
    };
    // Measures the processor time of this thread and not the time on the clock, so a busy machine
    // does not make the limit below fail.
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    for (const char* head : before) {
        PropertyStore store;
        // 1000 levels are read and 1001 refused behind each head, so the markup before the root
        // neither adds to the depth nor hides any of it.
        EXPECT_TRUE(store.parse(nested(head, 1000, true))) << head;
        EXPECT_FALSE(store.parse(nested(head, 1001, true))) << head;
        for (const int levels : {2000, 20000, 60000})
            for (const bool closed : {true, false}) {
                // The half second covers building the text twice, the parse and the validity check
                // together. Work that grew with the square of the depth would show at 60000
                // levels.
                const double start = cpuSeconds();
                EXPECT_FALSE(store.parse(nested(head, levels, closed))) << head << " " << levels;
                EXPECT_FALSE(isValidXml(nested(head, levels, closed))) << head << " " << levels;
                EXPECT_LT(cpuSeconds() - start, 0.5) << head << " " << levels << (closed ? " closed" : " open");
            }
    }
}

TEST(PropertyStoreReading, TextThatIsNotWholeUtf8IsRefused)
{
    const std::string head = "<r><String id=\"s\">";
    // The text is a std::string and not a character pointer because one case has a zero byte
    // inside: its six bytes are the empty root, the zero and 0xFF. What follows the zero is not
    // read, so the invalid byte does no harm there.
    const struct {
        const char* name;
        std::string text;
        bool reads;
    } cases[] = {
        {"whole characters of every length", head + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</String></r>", true},
        {"a zero byte ends the text", std::string("<r/>\0\xFF", 6), true},
        {"cut inside a two-byte character", head + "\xC3", false},
        {"cut inside a four-byte character", head + "a\xF0\x9F", false},
        {"cut inside an attribute value", "<r><Node id=\"\xE2\x82", false},
        {"cut after the root", "<r/>\xEF\xBB", false},
        {"a byte of another encoding", head + "caf\xE9</String></r>", false},
        {"an overlong form", head + "\xC0\xBC</String></r>", false},
    };
    for (const auto& c : cases) {
        PropertyStore store;
        // The store and the validity check must give the same answer. The overlong case, C0 BC, is
        // the bracket 0x3C spelt in two bytes, and it has to be refused rather than taken as
        // markup.
        EXPECT_EQ(store.parse(c.text), c.reads) << c.name;
        EXPECT_EQ(isValidXml(c.text), c.reads) << c.name;
    }

    // The parser steps over as many bytes as a lead byte announces, past the end of a text cut
    // inside a character. Bytes placed after the terminating zero stand for whatever follows the
    // text in memory: they must never become an entry.
    std::string cut;
    // Room reserved in advance keeps the later bytes inside the string's own allocation, although
    // they lie beyond its size.
    cut.reserve(256);
    cut.append(head).append("a\xF0");
    // The lead byte F0 announces four bytes: itself, the terminating zero and the two x. A parser
    // that steps over all four goes on at the closing tag and would read the entry "evil" as part
    // of the document.
    const std::string beyond = "xx</String><String id=\"evil\">X</String></r>";
    // Counts the terminating zero of the cut text, the extra bytes and their own zero, so the copy
    // below cannot leave the allocation.
    ASSERT_GE(cut.capacity(), cut.size() + 1 + beyond.size() + 1);
    // Starts one past the size, which leaves the terminating zero of the cut text in place.
    std::memcpy(&cut[0] + cut.size() + 1, beyond.c_str(), beyond.size() + 1);
    PropertyStore store;
    EXPECT_FALSE(store.parse(cut));
    EXPECT_FALSE(store.hasProperty("evil"));
}

TEST(PropertyStoreReading, StrayClosingTagsDoNotBuyDeeperNesting)
{
    // If each stray closing tag lowered the count by one, 4000 of them followed by 5000 open
    // elements would come to 1000, just inside the limit, while the real depth is 5000.
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "</x>";
    for (int i = 0; i < 5000; ++i)
        text += "<a>";
    for (int i = 0; i < 5000; ++i)
        text += "</a>";
    PropertyStore store;
    EXPECT_FALSE(store.parse(text));
    EXPECT_FALSE(isValidXml(text));
    // Stray closing tags before an ordinary document change nothing.
    EXPECT_EQ(parsed("</x></y><r><Integer id=\"a\">1</Integer></r>"), "root:{ Integer:a=1}");
}

TEST(PropertyStoreWriting, WritesTheDocumentFormat)
{
    PropertyStore store;
    auto sprite = store.addNode("a", "Sprite");
    // The third argument marks the value as untyped, and an untyped value of a node is written as
    // an attribute; y has a type, so it becomes an Integer element of its own.
    sprite->addValue(new PropertyValue("x", "5", true));
    sprite->addValue(new PropertyValue("y", "Integer", "7"));
    const std::string xml = store.toXml();
    // Compared as a whole, so the declaration, the indentation of four blanks per level and the
    // final line feed are part of the format and cannot change unnoticed.
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                   "<root>\n"
                   "    <Sprite id=\"a\" x=\"5\">\n"
                   "        <Integer id=\"y\">7</Integer>\n"
                   "    </Sprite>\n"
                   "</root>\n");
}

TEST(PropertyStoreWriting, RoundTripKeepsTypesAndStructure)
{
    PropertyStore store;
    store.addValue(new PropertyValue("version", 3));
    store.addValue(new PropertyValue("name", std::string("Tom & \"Jerry\" <3>")));
    store.setBool("sound", false);
    auto player = store.addNode("p1", "Player");
    player->addValue(new PropertyValue("level", 12, true));
    player->addValue(new PropertyValue("ratio", 0.25));
    // A line feed inside an attribute is at risk, since a parser may turn it into a blank; it has
    // to come back as a line feed.
    player->addValue(new PropertyValue("line", std::string("two\nlines"), true));
    auto list = player->addVector("scores");
    list->addValue(new PropertyValue("", 10));
    list->addValue(new PropertyValue("", "Float", "1.5"));
    // An untyped value has no place as an attribute of a vector, so it is written as a String
    // element and is the one entry here whose type changes on the way.
    list->addValue(new PropertyValue("", "loose", true));
    list->addBool(true);
    list->addNode("", "Entry")->addValue(new PropertyValue("who", "Ann", true));
    list->addVector("inner")->addValue(new PropertyValue("", "Double", "2.25"));

    PropertyStore back;
    ASSERT_TRUE(back.parse(store.toXml()));
    // Untyped values in a vector come back as "String"; the rest comes back as written.
    std::string expected = describeTree(store);
    // The untyped nameless value is described as ":=loose". Putting "String" in front of it in the
    // expected line allows for this one change while the rest must match exactly.
    const std::string loose = ":=loose";
    expected.replace(expected.find(loose), loose.size(), "String:=loose");
    EXPECT_EQ(describeTree(back), expected);
}

TEST(PropertyStoreWriting, UntypedModeWritesValuesAsElements)
{
    PropertyStore store;
    store.setTypedElements(false);
    // The value is marked untyped and would be an attribute in typed mode; with typed elements off
    // it must still come out as a String element.
    store.addNode("n", "Node")->addValue(new PropertyValue("x", "5", true));
    EXPECT_NE(store.toXml().find("<String id=\"x\">5</String>"), std::string::npos);
}

TEST(PropertyStoreWriting, WhatIsWrittenCanBeReadAgain)
{
    // Nodes nested `nodes` deep below the root, the deepest holding a value written as an element.
    auto nested = [](int nodes, bool valueAtTheBottom) {
        auto store = std::make_shared<PropertyStore>();
        // A bare pointer is enough to walk down, because each node is owned by its parent and the
        // store returned at the end owns them all.
        PropertyNode* node = store.get();
        for (int i = 0; i < nodes; ++i)
            node = node->addNode("n", "Node").get();
        if (valueAtTheBottom)
            node->addValue(new PropertyValue("v", "Integer", "1"));
        return store;
    };
    // The limit is 1000 elements including the root: 999 nodes just fit, and a value written as an
    // element takes a level of its own, so 998 nodes and a value fit (1 + 998 + 1) while 999 and a
    // value do not.
    const struct {
        int nodes;
        bool value;
        bool written;
    } cases[] = {
        {999, false, true}, // the root and 999 elements: the deepest a file may be
        {1000, false, false},
        {998, true, true},
        {999, true, false},
    };
    for (const auto& c : cases) {
        const auto store = nested(c.nodes, c.value);
        // An empty text is how the writer reports a tree that is too deep, so an empty result has
        // to go along with the rows that are not to be written.
        const std::string xml = store->toXml();
        EXPECT_EQ(!xml.empty(), c.written) << c.nodes << " " << c.value;
        PropertyStore back;
        EXPECT_TRUE(xml.empty() || back.parse(xml)) << c.nodes << " " << c.value;
    }

    // A file at the deepest level with text in its deepest element gains a level when written
    // back (the text becomes a "value" element): the writer refuses it instead of writing what
    // the reader would refuse.
    std::string deepest;
    for (int i = 0; i < 1000; ++i)
        deepest += "<Node id=\"n\">";
    deepest += "text";
    for (int i = 0; i < 1000; ++i)
        deepest += "</Node>";
    PropertyStore read;
    ASSERT_TRUE(read.parse(deepest));
    const std::string again = read.toXml();
    PropertyStore back;
    // Either outcome is accepted, a refusal or a text that reads; what must not happen is a
    // written text that the reader rejects.
    EXPECT_TRUE(again.empty() || back.parse(again));

    // Texts that are not UTF-8 are written as UTF-8, with replacement characters.
    PropertyStore loose;
    loose.addNode("n", "Node")->addValue(new PropertyValue("name", "caf\xE9", true));
    loose.addValue(new PropertyValue("cut", std::string("a\xE2\x82")));
    PropertyStore reread;
    ASSERT_TRUE(reread.parse(loose.toXml()));
    // The lone byte E9 is replaced by U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(reread.getNode("n")->getString("name"), "caf\xEF\xBF\xBD");
    // The two bytes of the character that was cut short become one replacement character and not
    // one each.
    EXPECT_EQ(reread.getString("cut"), "a\xEF\xBF\xBD");
}

TEST(PropertyStoreWriting, UntypedValuesWhoseNamesCannotBeAttributesAreWrittenAsElements)
{
    // Each value is written under its name and read back with its text; the names that are no
    // attribute names and the node's own "id" go into elements.
    const std::pair<const char*, const char*> values[] = {
        {"plain", "1"}, {"my name", "2"}, {"", "3"},       {"1st", "5"},          {"a<b", "6"},        {"id", "7"},
        {"-x", "9"},    {"a:b", "10"},    {"x.y-z", "11"}, {"caf\xC3\xA9", "12"}, {"\xE9t\xE9", "13"},
    };
    PropertyStore store;
    auto node = store.addNode("n", "Node");
    for (const auto& v : values)
        node->addValue(new PropertyValue(v.first, v.second, true));
    const std::string xml = store.toXml();
    PropertyStore back;
    // Reading back comes first, because a name such as "a<b" or "my name" written as an attribute
    // would break the document itself.
    ASSERT_TRUE(back.parse(xml)) << xml;
    auto read = back.getNode("n");
    ASSERT_TRUE(read) << xml;
    // The value called "id" must not end up as the node's id attribute, which would rename the
    // node to "7".
    EXPECT_EQ(read->getName(), "n");
    // Names and texts are compared as a set without order: values written as attributes are read
    // before those written as elements, so the original order is not kept.
    std::multiset<std::pair<std::string, std::string>> written, reread;
    for (const auto& v : values)
        written.emplace(toValidUtf8(v.first), v.second);
    for (const PropertyPtr& child : read->children())
        reread.emplace(child->getName(), static_cast<const PropertyValue&>(*child).getText());
    EXPECT_EQ(reread, written) << xml;
    EXPECT_NE(xml.find("plain=\"1\""), std::string::npos) << xml; // an ordinary name stays an attribute

    // The root element's attributes mean nothing to the reader: values at the top are elements.
    PropertyStore top;
    top.addValue(new PropertyValue("loose", "x", true));
    PropertyStore topBack;
    ASSERT_TRUE(topBack.parse(top.toXml()));
    EXPECT_EQ(topBack.getString("loose"), "x");
}

TEST(PropertyStoreWriting, CloneAndAssignCarryTheStoreFields)
{
    PropertyStore store("a.xml");
    store.setMode(6);
    store.setTypedElements(false);
    store.setCondenseWhiteSpace(false);
    store.addValue(new PropertyValue("v", 1));
    // The clone comes back as a general entry; the cast also checks that it really is a store and
    // not just a node holding the same children.
    auto copy = std::dynamic_pointer_cast<PropertyStore>(store.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFileName(), "a.xml");
    EXPECT_EQ(copy->getFiles().size(), 1);
    EXPECT_EQ(copy->getMode(), 6);
    EXPECT_FALSE(copy->isTypedElements());
    EXPECT_FALSE(copy->isCondenseWhiteSpace());
    EXPECT_EQ(describeTree(*copy), describeTree(store));
    // Cloning copies the entries, so the two stores hold different objects. Assigning, further
    // down, shares them, and a change to a value would then be seen in both stores.
    EXPECT_NE(copy->getProperty("v"), store.getProperty("v"));

    PropertyStore other;
    other.assign(store);
    EXPECT_EQ(other.getFileName(), "a.xml");
    EXPECT_EQ(other.getMode(), 6);
    EXPECT_EQ(other.getProperty("v"), store.getProperty("v"));
}

TEST_F(PropertyStoreFiles, SaveAndLoadPlainAndEnciphered)
{
    // Mode 0 uses the plain name and mode 4 the name with ".!" added. The plain file is deleted at
    // the end of each round, so the round in mode 4 cannot succeed by reading it.
    for (int mode : {0, 4}) {
        PropertyStore store("player.xml");
        store.setMode(mode);
        auto sprite = store.addNode("a", "Sprite");
        sprite->addValue(new PropertyValue("x", "5", true));
        sprite->addValue(new PropertyValue("y", "Integer", "7"));
        ASSERT_TRUE(store.save()) << mode;

        const std::string plainOnDisk = readFileText("player.xml");
        const std::string cipherOnDisk = readFileText("player.xml.!");
        if (mode == 0) {
            EXPECT_EQ(plainOnDisk, store.toXml());
        } else {
            EXPECT_EQ(cipherOnDisk, enciphered(store.toXml()));
            // The element name must not be readable in the stored bytes, which guards against a
            // cipher step that leaves the text as it was.
            EXPECT_EQ(cipherOnDisk.find("Sprite"), std::string::npos);
        }
        PropertyStore back("player.xml");
        back.setMode(mode);
        ASSERT_TRUE(back.loadAll()) << mode;
        EXPECT_EQ(describeTree(back), describeTree(store)) << mode;
        ::unlink("player.xml");
    }
}

TEST_F(PropertyStoreFiles, EveryTextIsReadBackAsSavedInAFileThatXmlCanCarry)
{
    // Texts that the parser's white-space handling would change or drop, characters that XML 1.0
    // cannot carry even as references (the C0 controls but tab, line feed and carriage return;
    // U+FFFE), and the backslash that escapes them.
    const std::string texts[] = {"plain",
                                 "trailing ",
                                 " leading",
                                 "two  spaces",
                                 " ",
                                 "\t",
                                 "\r\n",
                                 "\x0B",
                                 "a\x01"
                                 "b",
                                 std::string(1, '\0'),
                                 "\x1F"
                                 "end",
                                 "\xEF\xBF\xBE",
                                 "back\\slash",
                                 "\\x41"};
    // Saves and loads with the same setting in each round, since blanks at the ends of a text must
    // survive even when the reader condenses white space.
    for (const bool condense : {true, false}) {
        SCOPED_TRACE(condense);
        PropertyStore store("texts.xml");
        store.setMode(0);
        store.setCondenseWhiteSpace(condense);
        auto node = store.addNode("node", "Node");
        auto list = store.addVector("list");
        // As texts of typed values, of untyped ones in a node (attributes, read back first), in a
        // vector, and as names.
        for (size_t i = 0; i < std::size(texts); ++i) {
            // The number makes the names unique; entries of the same name in one node would
            // replace each other and leave texts untested.
            const std::string number = std::to_string(i);
            store.addValue(new PropertyValue("typed" + number, texts[i]));
            node->addValue(new PropertyValue("attribute" + number, texts[i], true));
            list->addValue(new PropertyValue("", "String", texts[i]));
        }
        // These texts become parts of names, with the number as ending, such as "trailing 1". They
        // are added after the untyped values because attributes are read back first and the trees
        // are compared in order.
        for (size_t i = 0; i < std::size(texts); ++i)
            node->addValue(new PropertyValue(texts[i] + std::to_string(i), "Integer", std::to_string(i)));
        ASSERT_TRUE(store.save());
        const std::string file = readFileText("texts.xml");
        // Looks at the file itself, because a lenient parser might read back characters that XML
        // does not allow and the comparison of the trees would not notice.
        EXPECT_TRUE(isXml10(file)) << file;
        PropertyStore back("texts.xml");
        back.setMode(0);
        back.setCondenseWhiteSpace(condense);
        ASSERT_TRUE(back.loadAll());
        EXPECT_EQ(describeTree(back), describeTree(store)) << file;
    }
    // A file without such characters is written as it always was: its backslashes are themselves.
    PropertyStore ordinary;
    // Nothing here needs an escape, so the root carries no attribute for it and the backslash is
    // written once. Marking the root or doubling the backslash would change the files of ordinary
    // stores.
    ordinary.addValue(new PropertyValue("path", std::string("a\\b")));
    EXPECT_NE(ordinary.toXml().find("<root>\n    <String id=\"path\">a\\b</String>"), std::string::npos);
}

TEST_F(PropertyStoreFiles, SaveLeavesNoTemporaryFilesAndKeepsPermissions)
{
    dir.write("s.xml", "old");
    // Readable for the owner alone, which differs from usual file modes, so a save that put a new
    // file in place without carrying over the permissions would be noticed.
    ASSERT_EQ(::chmod("s.xml", 0600), 0);
    PropertyStore store("s.xml");
    store.setMode(0);
    store.addValue(new PropertyValue("v", 1));
    ASSERT_TRUE(store.save());
    struct stat info;
    ASSERT_EQ(::stat("s.xml", &info), 0);
    // The mask drops the file type bits and leaves the nine permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readFileText("s.xml"), store.toXml());
    // The folder held one file before the save, so one regular file afterwards means that no
    // temporary file remains.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(PropertyStoreFiles, AStoreTooDeepToReadBackIsNotSavedAndTheOldFileStays)
{
    dir.write("deep.xml", "old");
    PropertyStore store("deep.xml");
    store.setMode(0);
    // The store is the root node itself: 1000 nodes below it make 1001 levels, one more than the
    // reader accepts.
    PropertyNode* node = &store;
    for (int i = 0; i < 1000; ++i)
        node = node->addNode("n", "Node").get();
    LogCapture log;
    EXPECT_FALSE(store.save());
    // Exactly one line is expected, so the refusal is reported once and the save does not go on to
    // further messages.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nest deeper"), std::string::npos);
    EXPECT_EQ(readFileText("deep.xml"), "old");
}

TEST_F(PropertyStoreFiles, ASaveClearsTheTemporaryFilesThatInterruptedSavesLeft)
{
    // A file goes away when its name ends in ".saving-" and six characters, it is old enough and
    // nobody holds a lock on it. Each row that stays breaks one of these conditions; "toolong" has
    // seven characters.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } files[] = {
        {"s.xml.saving-Ab12Cd", true, true},     // an interrupted save of this file
        {"other.xml.saving-x9Y8z7", true, true}, // of another file in the folder
        {"s.xml.saving-Fresh1", false, false},   // another save may be writing it now
        {"s.xml.saving-Locked", true, false},    // a save is writing it now
        {"s.xml.saving-toolong", true, false},   // not the store's naming
        {"s.xml.bak", true, false},
    };
    int locked = -1;
    for (const auto& f : files) {
        dir.write(f.name, std::string(1000, 'x'));
        if (f.old) {
            // Sets both access and modification time one hour back, so the file counts as left
            // over and not as one being written at this moment.
            const timeval past[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimes(f.name, past), 0);
        }
        if (std::strstr(f.name, "Locked")) {
            locked = ::open(f.name, O_RDONLY);
            // This kind of lock belongs to the open file, so it also holds against a second
            // opening of the same file within this process. The descriptor has to stay open until
            // the save is done.
            ASSERT_EQ(::flock(locked, LOCK_EX), 0);
        }
    }
    PropertyStore store("s.xml");
    store.setMode(0);
    store.addValue(new PropertyValue("v", 1));
    ASSERT_TRUE(store.save());
    ::close(locked);
    // The lock has been released by now, but the save is over, so the file that was locked must
    // still be there.
    for (const auto& f : files)
        EXPECT_EQ(!std::filesystem::exists(f.name), f.removed) << f.name;
    EXPECT_EQ(readFileText("s.xml"), store.toXml());
}

TEST_F(PropertyStoreFiles, ASaveThatCannotBeWrittenIsReportedAndLeavesTheOldFileWhole)
{
    // The super-user may write into the folder whatever its mode says, so the save would succeed
    // and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const std::string old = "<r><Integer id=\"v\">1</Integer></r>";
    dir.write("locked/s.xml", old);
    // Mode 0500 takes away the right to create files in the folder, while the old file can still
    // be opened and compared. The mode is widened again later, so that the folder can be emptied.
    ASSERT_EQ(::chmod("locked", 0500), 0);
    PropertyStore store("locked/s.xml");
    store.setMode(0);
    store.addValue(new PropertyValue("v", 2));
    LogCapture log;
    EXPECT_FALSE(store.save());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("locked/s.xml"), std::string::npos);
    EXPECT_EQ(readFileText("locked/s.xml"), old);
    ::chmod("locked", 0700);

    // Without a file name there is nowhere to save to, and that counts as a failure too.
    PropertyStore nameless;
    EXPECT_FALSE(nameless.save());
}

TEST_F(PropertyStoreFiles, ASaveCutShortLikeOnAFullDiskIsReportedAndLeavesTheOldFileWhole)
{
    const std::string old = "<r><Integer id=\"v\">1</Integer></r>";
    for (int mode : {0, 4}) {
        dir.write(mode ? "s.xml.!" : "s.xml", old);
        PropertyStore store("s.xml");
        store.setMode(mode);
        // 100000 characters are far more than the limit of 4096 bytes set below, so the write
        // starts and then fails.
        store.addValue(new PropertyValue("big", std::string(100000, 'x')));
        // A file size limit makes the write fail part-way, as a full disk does.
        struct rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Lowers the soft limit alone. The hard limit stays, as an ordinary process could not
        // raise it again to restore the saved values.
        small.rlim_cur = 4096;
        // Going over the limit sends this signal, which ends the process by default. Once it is
        // ignored, the write call returns an error instead, and that is the path under test.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        LogCapture log;
        // The result is kept and checked after the limit and the signal handler are restored, so
        // that a failure message written to a file is not cut short as well.
        const bool saved_ok = store.save();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(saved_ok) << mode;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("couldn't be saved"), std::string::npos);
        EXPECT_EQ(readFileText(mode ? "s.xml.!" : "s.xml"), old);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files += entry.is_regular_file() ? 1 : 0;
        // The files of the first round stay in the folder: the round in mode 4 finds s.xml from
        // before beside its own s.xml.!, so two files are right there and one in mode 0.
        EXPECT_EQ(files, mode ? 2 : 1) << "a temporary file was left behind";
    }
}

TEST_F(PropertyStoreFiles, AMissingFileFallsBackToItsEncipheredTwinWithOneLogLine)
{
    // The enciphered twin is the one file in place; the plain name asked for below does not exist.
    dir.write("props/a.xml.!", enciphered("<r><Integer id=\"v\">9</Integer></r>"));
    PropertyStore store;
    LogCapture log;
    testing::internal::CaptureStderr();
    // Mode 0 asks for the plain file. The backslash in the name is turned into a slash, as the log
    // line checked below shows.
    EXPECT_TRUE(store.loadFile("props\\a.xml", 0));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.getString("v"), "9");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "The file 'props/a.xml' could not be found. Trying the encrypted version...\n");
    // A log line and no box.
    EXPECT_EQ(stderrText.find("XML file not found."), std::string::npos);
}

TEST_F(PropertyStoreFiles, LoadFailuresGiveTheirMessagesAndLeaveTheStoreUnchanged)
{
    dir.write("bad.xml", "<r>\n  <Integer id=\"v\">1</Integer>\n  <oops>\n</r>\n");
    dir.write("empty.xml", "");
    dir.write("bad.xml.!", enciphered("<r><unclosed></r>"));
    struct Case {
        const char* name;
        int mode;
        const char* message;
    };
    // Taken from the temporary folder, because the error location names the full path even though
    // the file is asked for by its bare name.
    const std::string cwd = dir.path();
    // The messages depend on how far a load gets: a file that is absent is named according to its
    // mode, while one that was found but does not parse gives the loading error, also after
    // deciphering.
    const Case cases[] = {
        {"missing.xml", 0, "XML file not found.: missing.xml"},
        {"bad.xml", 0, "Error loading XML file.: "},
        {"empty.xml", 0, "Error loading XML file.: "},
        {"missing.xml", 4, "The ENCRYPTED file 'missing.xml' couldn't be loaded."},
        {"missing.xml", 2, "The ZIP file 'missing.xml' couldn't be loaded."},
        {"bad.xml", 4, "Error loading XML file.: "},
    };
    for (const Case& c : cases) {
        PropertyStore store;
        store.add(std::make_shared<PropertyValue>("keep", "1"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.loadFile(c.name, c.mode)) << c.name << " " << c.mode;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(describeTree(store), "root:{ String:keep=1}") << c.name;
    }
    // The location names the folder, the file, the row and the column of the error.
    testing::internal::CaptureStderr();
    PropertyStore store;
    store.loadFile("bad.xml", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Row 4 is where the root's closing tag stands while oops is still open, so the error is
    // placed where the mismatch is found and not where the unclosed element starts.
    EXPECT_NE(err.find(cwd + "/bad.xml(4) : column "), std::string::npos) << err;
}

// A file past the limit is refused before anything of it is read, whatever it holds: a gigabyte
// of a data folder's file costs neither the time nor the memory to read it.
// A broken file is reported with the library's own error and place, also where tags stand inside
// values, comments and other markup before and after the error; a file nested too deeply at the
// first element past the limit.
TEST_F(PropertyStoreFiles, ABrokenFileIsReportedWhereTheLibrarySaysItIsBroken)
{
    const std::string deep = "<r>\n  <!-- <a> -->\t" + [] {
        std::string levels;
        for (int i = 0; i < 1000; ++i)
            levels += "<\xC3\xA9>";
        return levels;
    }();
    const struct {
        std::string text;
        std::string place; // empty: the library's
        const char* description;
    } cases[] = {
        {"<r>\n  <a x=\"<b>\"><!-- <c> -->\n  <d>\n</r>\n", "", nullptr},
        {"<r><a x=\"1\" x=\"2\"/><b><c/></b></r>", "", nullptr},
        {"<r>\xC3\xA9<\xC3\xA9>\n<\xC3\xBC a=\"<\xC3\x9F>\"> <\xC3\x9F>\t<x>", "", nullptr},
        {"<?xml version=\"><!--\"?>\n<r>\n<a>\n</b>", "", nullptr},
        {"<r><![CDATA[<x><y>]]><a b=c d/><e><f/></e></r>", "", nullptr},
        {"<r>\n\t<a>text &bogus; <b/></a>\n<c attr=\"unterminated><d><e>", "", nullptr},
        {"<r><a/></r><!unknown <b><c>\n<d", "", nullptr},
        {deep, "(2) : column 3014", "Elements are nested too deeply."},
    };
    int number = 0;
    for (const auto& c : cases) {
        // A new name for each case keeps a message from matching the file of an earlier round.
        const std::string name = "broken" + std::to_string(++number) + ".xml";
        dir.write(name, c.text);
        std::string expected = c.place;
        std::string description = c.description ? c.description : "";
        // Without a fixed place the library parses the same text, and its row, column and
        // description become the expected ones. The case nested too deeply has its own, since the
        // depth limit belongs to the store.
        if (expected.empty()) {
            TiXmlDocument library;
            library.Parse(c.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
            ASSERT_TRUE(library.Error()) << c.text;
            expected = "(" + std::to_string(library.ErrorRow()) + ") : column " + std::to_string(library.ErrorCol());
            description = library.ErrorDesc();
        }
        PropertyStore store;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.loadFile(name, 0)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name + expected + ": \"" + description + "\""), std::string::npos)
            << c.text << "\n" << err << "expected " << expected << " " << description;
    }
}

TEST_F(PropertyStoreFiles, AFileLargerThanTheLimitIsRefusedUnreadWithAClearMessage)
{
    // Shifting by 20 bits turns bytes into MiB, so the expected message follows the constant if
    // the limit is changed.
    const std::string limit = std::to_string(PropertyStore::kMaxFileBytes >> 20) + " MiB";
    const std::string huge = dir.path() + "/huge.xml";
    // Stored under both names, so that mode 0 and mode 4 each find a file that is too large
    // instead of a missing one.
    for (const std::string& stored : {huge, huge + ".!"}) {
        const int fd = ::open(stored.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Sparse: a gigabyte that takes no room on the disk.
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
    }
    // The markup takes 31 bytes, 18 before the text and 13 after it, so the file is exactly as
    // large as the limit allows.
    dir.write("edge.xml",
              "<r><String id=\"s\">" + std::string(PropertyStore::kMaxFileBytes - 31, 'x') + "</String></r>");
    for (int mode : {0, 4}) {
        PropertyStore store;
        store.add(std::make_shared<PropertyValue>("keep", "1"));
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.loadFile("huge.xml", mode));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("huge.xml"), std::string::npos) << err;
        EXPECT_NE(err.find("is larger than " + limit + ", the most a property file may hold"), std::string::npos)
            << err;
        // Reading or deciphering a gigabyte would take far longer; the short time shows that the
        // size is checked first.
        EXPECT_LT(seconds, 0.5) << "refused before it is read";
        EXPECT_EQ(describeTree(store), "root:{ String:keep=1}");
        EXPECT_FALSE(store.canLoad("huge.xml")) << mode;
    }
    // A file of the limit reads.
    PropertyStore edge;
    EXPECT_TRUE(edge.loadFile("edge.xml", 0));
    EXPECT_EQ(edge.getString("s").size(), size_t(PropertyStore::kMaxFileBytes - 31));
}

TEST_F(PropertyStoreFiles, LoadAllTriesEveryFileAndReportsAnyFailure)
{
    dir.write("a.xml", "<r><Integer id=\"a\">1</Integer><Integer id=\"shared\">1</Integer></r>");
    dir.write("c.xml", "<r><Integer id=\"c\">3</Integer><Integer id=\"shared\">3</Integer></r>");
    PropertyStore store("a.xml");
    store.setMode(0);
    // This file does not exist. The load has to go on with c.xml and still report the failure in
    // its result.
    store.addFile("b.xml");
    store.addFile("c.xml");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.loadAll());
    testing::internal::GetCapturedStderr();
    // The later file wins for "shared", and the replacing entry stands at the end instead of
    // taking the old one's place.
    EXPECT_EQ(describeTree(store), "root:{ Integer:a=1 Integer:c=3 Integer:shared=3}");
}

namespace {

// An application that holds a data archive, installed as the global one while it lives.
class ArchiveApp : public Application {
public:
    explicit ArchiveApp(const std::string& zip) : Application("properties/application.xml")
    {
        // The archive is in place before the application is made global, so whoever reaches it
        // through the global pointer finds the archive there.
        m_FileArchive.reset(new FileArchive(zip, FileArchive::kModeZip));
        setApplication(this);
    }
    // Clears the global pointer, which would otherwise point to a destroyed application in the
    // tests that follow.
    ~ArchiveApp() override { setApplication(nullptr); }
};

} // namespace

TEST_F(PropertyStoreFiles, ReadsZipMembersThroughTheApplicationsArchive)
{
    ASSERT_TRUE(VQ2Test::writeZip("data.zip", {{"Props/A.xml", "<r><Integer id=\"a\">1</Integer></r>"},
                                               {"props/e.xml.!", enciphered("<r><Integer id=\"e\">2</Integer></r>")},
                                               {"props/broken.xml", "<r><a></r>"}}));
    // Has to stay alive for the rest of the test, since the stores find the archive through the
    // global application.
    ArchiveApp app("data.zip");
    PropertyStore store;
    // The member is stored as "Props/A.xml", so names in the archive are matched without regard to
    // case.
    EXPECT_TRUE(store.loadFile("props/a.xml", 2));
    // Mode 6 is 2 and 4 together: it looks in the archive and for an enciphered member, here
    // "props/e.xml.!". The "./" and the doubled slash in the name are dropped on the way.
    EXPECT_TRUE(store.loadFile("./props//e.xml", 6));
    EXPECT_EQ(describeTree(store), "root:{ Integer:a=1 Integer:e=2}");
    EXPECT_TRUE(store.canLoad("props/a.xml") == false); // the store's own mode is 1, and the default 0
    store.setMode(2);
    EXPECT_TRUE(store.canLoad("props/a.xml"));
    EXPECT_FALSE(store.canLoad("props/broken.xml"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.loadFile("props/broken.xml", 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error loading XML file."), std::string::npos);
    // Mode 1 follows the default mode, which names the archive here.
    FileArchive::s_DefaultMode = 2;
    // A new store has mode 1, so the default set just above sends it to the archive without a mode
    // of its own being named.
    PropertyStore byDefault("props/a.xml");
    EXPECT_TRUE(byDefault.loadAll());
    EXPECT_EQ(byDefault.getString("a"), "1");
}

TEST_F(PropertyStoreFiles, CanLoadChecksWithoutChangingTheStoreOrSayingAnything)
{
    dir.write("good.xml", "<r><Integer id=\"a\">1</Integer></r>");
    dir.write("bad.xml", "<r>");
    dir.write("twin.xml.!", enciphered("<r/>"));
    // A folder can bear the name of a property file and even be opened, but it is not one that can
    // be loaded.
    dir.mkdir("folder.xml");
    struct Case {
        const char* name;
        int mode;
        bool result;
    };
    // In mode 0 the check looks for the plain file alone: twin.xml is false although its
    // enciphered twin exists, whereas loadFile in mode 0 falls back to such a twin.
    const Case cases[] = {{"good.xml", 0, true},    {"bad.xml", 0, false},  {"missing.xml", 0, false},
                          {"folder.xml", 0, false}, {"twin.xml", 0, false}, {"twin.xml", 4, true},
                          {"good.xml", 4, false},   {"good.xml", 1, true}};
    for (const Case& c : cases) {
        PropertyStore store;
        store.setMode(c.mode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.canLoad(c.name), c.result) << c.name << " " << c.mode;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        // The check parses the file to find out whether it is valid, but nothing of what it reads
        // may end up in the store.
        EXPECT_EQ(store.size(), 0);
    }
    // Mode 1 follows the default mode of the moment.
    FileArchive::s_DefaultMode = 4;
    PropertyStore store;
    EXPECT_TRUE(store.canLoad("twin.xml"));
    EXPECT_FALSE(store.canLoad("good.xml"));
}

TEST(PropertyStoreConcurrency, ParsesWithDifferentWhiteSpaceSettingsDoNotMix)
{
    const std::string xml = "<r><String id=\"s\">  a   b  </String></r>";
    // Four threads count into it, so it is atomic; the workers just count, and the one expectation
    // is made in the main thread after they have all ended.
    std::atomic<int> wrong{0};
    auto worker = [&](bool condense) {
        for (int i = 0; i < 300; ++i) {
            PropertyStore store;
            store.setCondenseWhiteSpace(condense);
            store.parse(xml);
            // The library's white-space setting is shared by the whole process. If one parse ran
            // under the setting of another, the condensing thread would see the blanks or the
            // other thread would lose them.
            if (store.getString("s") != (condense ? "a b" : "  a   b  "))
                ++wrong;
        }
    };
    // Two threads for each setting, so that parses with equal and with opposite settings overlap.
    std::thread a(worker, true), b(worker, false), c(worker, true), d(worker, false);
    a.join();
    b.join();
    c.join();
    d.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Sets up a small collection of setups and makes it the source that nodes look their setup names
// up in. "button" holds a label that itself refers to "font", so a setup can lead to another one.
class SetupTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setups.parse("<r>"
                                 "<Node id=\"button\"><Integer id=\"w\">10</Integer><Integer id=\"h\">20</Integer>"
                                 "<Node id=\"label\" setup=\"font\"/></Node>"
                                 "<Node id=\"font\"><String id=\"face\">serif</String></Node>"
                                 "</r>"));
        // The lookup captures this fixture and reads its store, so it must not outlive the test.
        // The call returns the lookup it replaces, which TearDown puts back.
        m_Previous = PropertyNode::setSetupLookup([this](const std::string& name) { return setups.getNode(name); });
    }
    void TearDown() override { PropertyNode::setSetupLookup(m_Previous); }

    PropertyStore setups;
    PropertyNode::SetupLookup m_Previous;
};

TEST_F(SetupTemplates, NodesInheritTheEntriesTheyLack)
{
    PropertyStore store;
    // The button has its own h as an untyped attribute, so the setup's Integer h of 20 is not
    // taken over, while w and label, which it lacks, are.
    ASSERT_TRUE(store.parse("<r><Button id=\"ok\" setup=\"button\" h=\"5\"/>"
                            "<Vector id=\"v\"><Button setup=\"button\"/></Vector></r>"));
    store.applySetup();
    auto ok = store.getNode("ok");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->hasProperty("setup"));
    // The node's own entry wins; the inherited ones follow it, shared with the setup.
    EXPECT_EQ(describeTree(*ok), "Button:ok{ :h=5 Integer:w=10 Node:label{ String:face=serif}}");
    // The same object and not a copy: changing the inherited w through the button would change it
    // in the setup and for the others that use it.
    EXPECT_EQ(ok->getProperty("w"), setups.getNode("button")->getProperty("w"));
    // Inherited nodes get their own setups applied.
    EXPECT_TRUE(setups.getNode("button")->getNode("label")->hasProperty("face"));
    // Elements of a vector get their setups as well. Without an h of its own, this one also
    // inherits the 20.
    EXPECT_EQ(describeTree(*store.getVector("v")->getNodeAt(0)),
              "Button:{ Integer:w=10 Integer:h=20 Node:label{ String:face=serif}}");
}

TEST_F(SetupTemplates, AnUnknownSetupEndsTheWalkBelowTheNode)
{
    PropertyStore store;
    ASSERT_TRUE(store.parse("<r><Node id=\"n\" setup=\"nothing\"><Node id=\"child\" setup=\"font\"/></Node>"
                            "<Node id=\"e\" setup=\"\"><Node id=\"child\" setup=\"font\"/></Node></r>"));
    store.applySetup();
    // The setup entry of n is removed although nothing was found, while the child keeps its own
    // because the walk stopped above it.
    EXPECT_EQ(describeTree(*store.getNode("n")), "Node:n{ Node:child{ :setup=font}}");
    // An empty setup name goes on with the children.
    EXPECT_EQ(describeTree(*store.getNode("e")), "Node:e{ Node:child{ String:face=serif}}");
}

TEST_F(SetupTemplates, ASetupThatContainsItsUserDoesNotLoop)
{
    // "loop" holds a node that inherits "loop" itself, so the node becomes its own descendant.
    ASSERT_TRUE(setups.parse("<r><Node id=\"loop\"><Node id=\"inner\" setup=\"loop\"/></Node></r>"));
    PropertyStore store;
    ASSERT_TRUE(store.parse("<r><Node id=\"n\" setup=\"loop\"/></r>"));
    // Has to return. The inherited node brings along a setup that leads back to itself, so a walk
    // without a guard against nodes already visited would go on for ever.
    store.applySetup();
    auto inner = store.getNode("n")->getNode("inner");
    ASSERT_TRUE(inner);
    // The node inherits the child of "loop", which is the node itself, so it owns itself and its
    // reference count could not reach zero.
    EXPECT_EQ(inner->getNode("inner"), inner);
    // The cycle is the data's own; break it so that the test leaks nothing.
    inner->remove("inner");
}

TEST(SetupTemplatesWithoutLookup, NoSetupIsFound)
{
    PropertyStore store;
    ASSERT_TRUE(store.parse("<r><Node id=\"n\" setup=\"x\"><Node id=\"c\" setup=\"y\"/></Node></r>"));
    // Removes the lookup and keeps the old one, which is put back before the expectation, so later
    // tests find it whatever the outcome is.
    auto previous = PropertyNode::setSetupLookup(nullptr);
    store.applySetup();
    PropertyNode::setSetupLookup(previous);
    // Having no lookup behaves like an unknown setup name: n loses its setup entry and its child
    // is left untouched.
    EXPECT_EQ(describeTree(store), "root:{ Node:n{ Node:c{ :setup=y}}}");
}
