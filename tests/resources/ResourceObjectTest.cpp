/*
 * Checks the state a resource carries before and after loading: its file, archive mode, loaded
 * flag and error code. The same properties are fed in through XML nodes, Lua tables and direct
 * setters, and the getters and status texts are then compared with expected values. The XML cases
 * go through parseNode and need no application, while the Lua cases use the fixture's interpreter
 * and registry. The tests share no objects, so each one builds its own resources.
 */
#include "ResourceFixtures.h"

#include "core/PropertyStore.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Wraps the fragment in a root element, so the node wanted is the root's first child. Gives null
// when parsing fails, the root is empty or the child is not a PropertyNode. The returned pointer
// shares ownership, so the node outlives the local store.
std::shared_ptr<PropertyNode> parseNode(const std::string& xml)
{
    auto store = std::make_shared<PropertyStore>();
    if (!store->parse("<r>" + xml + "</r>") || store->children().empty())
        return nullptr;
    return std::dynamic_pointer_cast<PropertyNode>(store->children()[0]);
}

} // namespace

TEST(ResourceObject, ConstructionNormalisesTheFileAndStartsNotLoaded)
{
    TimedResource blank;
    EXPECT_EQ(blank.getFile(), "");
    EXPECT_FALSE(blank.isLoaded());
    EXPECT_EQ(blank.getError(), -1);
    EXPECT_EQ(blank.getArchiveMode(), 1);

    // ResourceObject is abstract; the kind's constructor passes its file through the base.
    class FileKind : public ResourceObject {
    public:
        using ResourceObject::ResourceObject;
        void load(ResourceManager*) override { setLoaded(); }
        std::shared_ptr<BaseObject> getObject() override { return nullptr; }
    };
    EXPECT_EQ(FileKind("/images/a.png").getFile(), "images/a.png");
    // The literal holds two real backslashes. Backslashes become slashes, runs of separators
    // collapse to one and the "." segment disappears.
    EXPECT_EQ(FileKind("images\\\\sub//./b.png").getFile(), "images/sub/b.png");
}

// Archive words match in lower case only: 'zip' gives 2, but 'ZIP' is not recognised and leaves
// the default of 1. In the last case the file comes from a child element rather than an attribute,
// and its integer 12 is read as the text "12".
TEST(ResourceObject, PropertyKeysFileAndArchive)
{
    struct Case {
        const char* xml;
        const char* file;
        int mode;
    } cases[] = {
        {"<Timed id='a' file='/img/a.png' archive='zip'/>", "img/a.png", 2},
        {"<Timed id='a' archive='ZIP'/>", "", 1},
        {"<Timed id='a' archive='file'/>", "", 0},
        {"<Timed id='a' archive='encryptfile'/>", "", 4},
        {"<Timed id='a' archive='encryptzip'/>", "", 6},
        {"<Timed id='a'><Integer id='file'>12</Integer></Timed>", "12", 1},
    };
    for (const Case& c : cases) {
        auto node = parseNode(c.xml);
        ASSERT_TRUE(node) << c.xml;
        TimedResource resource;
        resource.readProperties(node.get());
        EXPECT_EQ(resource.getFile(), c.file) << c.xml;
        EXPECT_EQ(resource.getArchiveMode(), c.mode) << c.xml;
    }
    TimedResource untouched;
    untouched.setArchiveMode(4);
    // A null node must leave earlier settings as they were, so the mode stays 4 instead of falling
    // back to 1.
    untouched.readProperties(nullptr);
    EXPECT_EQ(untouched.getArchiveMode(), 4);
}

TEST(ResourceObject, ErrorTextsAndStatusLine)
{
    const char* texts[] = {"None.",
                           "Unspecified.",
                           "Out of memory.",
                           "Prerequisites not fulfilled.",
                           "File not found.",
                           "Filename is empty.",
                           "Invalid format.",
                           "A sub-resource didn't load.",
                           "The file or the dimensions is too big."};
    // Codes start at -1, so the table is indexed one higher: code -1 reads texts[0] and code 7
    // reads texts[8].
    for (int code = -1; code <= 7; ++code)
        EXPECT_STREQ(ResourceObject::errorTextOf(code), texts[code + 1]) << code;
    EXPECT_STREQ(ResourceObject::errorTextOf(9), "Unknown.");
    EXPECT_STREQ(ResourceObject::errorTextOf(-2), "Unknown.");

    TimedResource resource;
    resource.setFile("gfx/bg.png");
    EXPECT_EQ(resource.statusText(), "\"gfx/bg.png\"");
    // Loaded and error are independent: setting an error later keeps "Loaded." in the status line
    // and appends to it.
    resource.setLoaded();
    EXPECT_EQ(resource.statusText(), "\"gfx/bg.png\" Loaded.");
    resource.setError(5);
    EXPECT_EQ(resource.statusText(), "\"gfx/bg.png\" Loaded. Error: Invalid format. [5]");
    EXPECT_EQ(resource.errorText(), "Invalid format.");
    resource.setError(9);
    EXPECT_EQ(resource.statusText(), "\"gfx/bg.png\" Loaded. Error: Unknown. [9]");

    const std::string description = resource.describe();
    // A search backwards that may only start at position 0 is a prefix test: the description must
    // begin with the base class text.
    EXPECT_EQ(description.rfind(resource.ToStringable::describe(), 0), 0u) << description;
    EXPECT_NE(description.find("\"gfx/bg.png\" Loaded. Error: Unknown. [9]"), std::string::npos);

    // Unloading clears both the loaded flag and the error but keeps the file, so the resource can
    // be loaded again.
    resource.unload();
    EXPECT_FALSE(resource.isLoaded());
    EXPECT_EQ(resource.getError(), -1);
    EXPECT_EQ(resource.statusText(), "\"gfx/bg.png\"");
}

// Files are compared after normalising, so "/a.png" equals "a.png", and case matters. Two
// resources without a file do not count as the same one.
TEST(ResourceObject, SameFileMeansSameResource)
{
    TimedResource a, b, c, empty1, empty2;
    a.setFile("a.png");
    b.setFile("/a.png");
    c.setFile("A.png");
    EXPECT_TRUE(a.isSameAs(b));
    EXPECT_FALSE(a.isSameAs(c));
    EXPECT_FALSE(empty1.isSameAs(empty2));
}

class ResourceObjectLua : public ResourceFixture {};

// Tables are stricter about types than XML nodes: the number 12 is not taken as a file name, and a
// numeric archive value is ignored, so the mode stays 1.
TEST_F(ResourceObjectLua, TableKeysAndLuaClasses)
{
    struct Case {
        const char* table;
        const char* file;
        int mode;
    } cases[] = {
        {"{file='/x/y.ogg', archive='encryptfile'}", "x/y.ogg", 4},
        {"{archive='file'}", "", 0},
        {"{file=12}", "", 1},
        {"{archive=2}", "", 1},
        {"{archive='Zip'}", "", 1},
        {"{}", "", 1},
    };
    for (const Case& c : cases) {
        TimedResource resource;
        resource.readTable(eval(c.table));
        EXPECT_EQ(resource.getFile(), c.file) << c.table;
        EXPECT_EQ(resource.getArchiveMode(), c.mode) << c.table;
    }

    // Registering the kind published its class on top of "ResourceObject".
    EXPECT_TRUE(ObjectFactory::luaClassExists(lua, "ResourceObject"));
    EXPECT_TRUE(ObjectFactory::luaClassExists(lua, "ResourceTimed"));
    // The registry picks the kind by the short name 'Timed', whereas the published Lua class is
    // called "ResourceTimed". The other table keys reach the new object, with ms ending up in
    // loadMs.
    auto made = std::dynamic_pointer_cast<TimedResource>(
        registry()->createSharedFromTable(eval("{class='Timed', file='a/b.png', ms=3}")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getFile(), "a/b.png");
    EXPECT_EQ(made->loadMs, 3);
}
