// The XML property reader: what it reads, the writer writes so that it reads again, and writing
// that again changes nothing. The first byte chooses typed mode and white-space condensing.

#include "FuzzTarget.h"

#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"

namespace {

struct Options {
    bool typed;
    bool condense;
};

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

    // Flags byte: 1 typed, 2 condensing.
    return {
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
    VQ2::PropertyStore first;
    if (!read(first, options, VQ2Fuzz::text(data + 1, size - 1)))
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
