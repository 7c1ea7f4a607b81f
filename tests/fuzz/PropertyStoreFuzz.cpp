// The XML property reader: it reads nothing nested deeper than its limit; what it reads, the
// writer writes so that it reads again, and writing that again changes nothing. The first byte
// chooses typed mode (1) and white-space condensing (2). With the value 4 to 7 (no other bit), the
// text is built with repeats: the next two bytes are a count below 4,096 (low byte first) and the
// rest, cut at zero bytes, is a head, an opening part, a middle, a closing part and a tail; the
// text is the head, the opening part count times, the middle, the closing part count times and the
// tail (a zero byte ends a text anyway). So a short input nests thousands of levels deep behind
// whatever comes before them.

#include "FuzzTarget.h"

#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Options {
    bool typed;
    bool condense;
};

// Room for thousands of levels; a failed read of a text nested hundreds deep is parsed again by
// the XML library, whose time grows with the square of the depth, so more would slow the runs.
constexpr size_t kMaxBuiltText = size_t(1) << 14;

// The reader refuses elements nested deeper than a thousand levels: the top-level element and
// 999 below it, which hold the store's entries.
constexpr int kMaxEntryDepth = 999;

std::string builtText(const uint8_t* data, size_t size)
{
    if (size < 2)
        return std::string();
    size_t count = data[0] | (size_t(data[1] & 0x0F) << 8);
    std::string parts[5];
    size_t part = 0;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0 && part < 4)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    const size_t repeated = parts[1].size() + parts[3].size();
    if (repeated > 0)
        count = std::min(count, kMaxBuiltText / repeated);
    std::string text = parts[0];
    text.reserve(text.size() + count * repeated + parts[2].size() + parts[4].size());
    for (size_t i = 0; i < count; ++i)
        text += parts[1];
    text += parts[2];
    for (size_t i = 0; i < count; ++i)
        text += parts[3];
    return text + parts[4];
}

// The deepest node or vector of the store (its own entries lie at 1), walked without recursion
// whatever the reader let through.
int deepestContainer(const VQ2::PropertyStore& store)
{
    using namespace VQ2;
    int deepest = 0;
    std::vector<std::pair<const AbstractProperty*, int>> open;
    for (const PropertyPtr& child : store.children())
        open.emplace_back(child.get(), 1);
    while (!open.empty()) {
        const auto [entry, depth] = open.back();
        open.pop_back();
        if (!entry || entry->isValue())
            continue;
        deepest = std::max(deepest, depth);
        const VQVector<PropertyPtr>& children = entry->isVector()
                                                    ? static_cast<const PropertyVector&>(*entry).elements()
                                                    : static_cast<const PropertyNode&>(*entry).children();
        for (const PropertyPtr& child : children)
            open.emplace_back(child.get(), depth + 1);
    }
    return deepest;
}

bool read(VQ2::PropertyStore& store, Options options, const std::string& text)
{
    store.setTypedElements(options.typed);
    store.setCondenseWhiteSpace(options.condense);
    return store.parse(text);
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace VQ2;
    // A score file of the kind the engine writes: typed values at the top, nodes with attributes,
    // vectors of nodes and values, texts that need escaping.
    PropertyStore store;
    store.addValue(new PropertyValue("version", 2));
    auto table = store.addVector("scores");
    for (int rank = 1; rank <= 3; ++rank) {
        auto entry = table->addNode("", "Score");
        entry->addValue(new PropertyValue("player", rank == 2 ? "Zo\xC3\xAB & <Ann>" : "Max", true));
        entry->addValue(new PropertyValue("points", std::to_string(10000 / rank), true));
        entry->addValue(new PropertyValue("time", "Double", "12.5"));
    }
    auto options = store.addNode("options", "Options");
    options->addValue(new PropertyValue("hints", "Boolean", "true"));
    options->addVector("levels")->addValue(new PropertyValue("", "Integer", "7"));
    const std::string written = store.toXml();

    // Nesting deeper than the reader's limit, closed, behind a declaration whose quoted value
    // holds a ">" and the start of a comment: 2,000 levels.
    const std::string deep = std::string("\x04\xD0\x07<?xml version=\"><!--\"?><r>") + '\0' + "<a>" + '\0' +
                             "<Integer id=\"i\">1</Integer>" + '\0' + "</a>" + '\0' + "</r>";

    // Flags byte: 1 typed, 2 condensing; 4 to 7 built with repeats.
    return {
        {"deep-behind-a-declaration", deep},
        {"written-typed", "\x03" + written},
        {"written-untyped", "\x02" + written},
        {"data-file", "\x01<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n<root>\n"
                      "  <Vector id=\"Sections\"><Section id=\"menu\"><Image id=\"bg\" file=\"gfx/bg.png\" "
                      "columncount=\"4\"/><String id=\"t\"><![CDATA[a <b> & c]]></String></Section></Vector>\n"
                      "  <Node id=\"n\" setup=\"base\">text &amp; &#x41;&#66;<Integer id=\"i\" value=\"3\">5</Integer>"
                      "</Node>\n</root>\n<second><Boolean id=\"b\">false</Boolean></second>\n"},
        {"untyped-reply", "\x02<reply><status>ok</status><scores><score><name>a</name><value>10</value></score>"
                          "</scores></reply>"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Options options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const bool built = (data[0] & 0xFC) == 4;
    VQ2::PropertyStore first;
    if (!read(first, options, built ? builtText(data + 1, size - 1) : VQ2Fuzz::text(data + 1, size - 1)))
        return 0;
    VQ2Fuzz::check(deepestContainer(first) <= kMaxEntryDepth, "nothing nested deeper than the limit is read");
    // A built text is read for the depth alone: the writer indents each line by its depth, so a
    // store hundreds of levels deep is written to megabytes, which every run would read twice.
    if (built)
        return 0;
    const std::string written = first.toXml();
    if (written.empty())
        return 0; // too deep to be written: refused, and said so
    VQ2::PropertyStore second;
    VQ2Fuzz::check(read(second, options, written), "what the writer writes, the reader reads");
    const std::string again = second.toXml();
    VQ2::PropertyStore third;
    VQ2Fuzz::check(read(third, options, again) && third.toXml() == again, "writing what was read changes nothing");
    return 0;
}
