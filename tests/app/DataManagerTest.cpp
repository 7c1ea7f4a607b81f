/*
 * Writes small XML files, loads them through a DataManager and checks what it indexes, publishes
 * and creates. The fixture works in a temporary directory and registers recording factories under
 * element names; these write into one journal that the tests compare with the expected entries.
 * Value kinds leave a name and a text and yield no object, while "Thing" elements yield a node and
 * note the entry it came from. The later tests also install an application, because "Blueprint"
 * elements find their data manager through it, and check that self-reference and multiplication
 * come to an end.
 */
#include "app/DataManager.h"
#include "app/Application.h"
#include "app/Blueprint.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "platform/Platform.h"
#include "scene/GameNode.h"
#include "script/ObjectFactory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::TempDir;

namespace {

// Records every entry handed to it; makes a node for the node kinds.
struct Journal {
    std::vector<std::pair<std::string, std::string>> values; // (name, text) of the value types
    std::vector<std::string> made;                           // names of the made nodes
    // Borrowed pointers into the loaded data, used to tell whether two objects came from the same
    // entry; they are valid only while the data manager keeps that entry.
    std::vector<const PropertyNode*> sources;                // the entries they were made from
};

// One class plays both roles: with makesNodes false it logs the value and returns null, with true
// it logs the source and returns a new node named after the entry.
class RecordingFactory : public Factory {
public:
    RecordingFactory(Journal& journal, bool makesNodes) : m_Journal(journal), m_MakesNodes(makesNodes) {}
    void registerLuaClass(LuaState*) override {}
    SmartPtr<GameNode> createFromTable(const LuaVar&) override { return SmartPtr<GameNode>(); }
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
    {
        if (!m_MakesNodes) {
            // An Integer "MAX" of 5 is logged as ("MAX", "5"); a Node is logged with an empty
            // text.
            m_Journal.values.emplace_back(property->getName(), propertyToString(*property));
            return SmartPtr<GameNode>();
        }
        auto* node = dynamic_cast<PropertyNode*>(property);
        m_Journal.made.push_back(property->getName());
        m_Journal.sources.push_back(node);
        return SmartPtr<GameNode>(new GameNode(property->getName()));
    }

private:
    // Held by reference, so the journal must outlive the factory. The fixture declares it before
    // the registry for that reason.
    Journal& m_Journal;
    bool m_MakesNodes;
};

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests add files by bare name, so these must resolve inside the temporary directory.
        ASSERT_TRUE(Platform::setCurrentDirectory(dir.path()));
        for (const char* type : {"Integer", "String", "Node"})
            registry.registerFactory(type, std::make_shared<RecordingFactory>(journal, false));
        registry.registerFactory("Thing", std::make_shared<RecordingFactory>(journal, true));
    }
    // Writes the data files and loads them, in this order.
    void load(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& file : files) {
            // The root element is added here, so callers pass only its contents. The order of the
            // list is the load order, which decides which file counts as the later one.
            dir.write(file.first, "<root>" + file.second + "</root>");
            data.addFile(file.first);
        }
        data.load();
    }

    CurrentDirGuard guard;
    TempDir dir;
    Journal journal;
    ObjectFactory registry;
    DataManager data{&registry};
};

} // namespace

TEST_F(DataManagerTest, ALaterFileReplacesABlueprintOfTheSameName)
{
    load({{"one.xml", "<Node id=\"blueprints\"><Thing id=\"A\" v=\"1\"/></Node>"},
          {"two.xml", "<Node id=\"blueprints\"><Thing id=\"A\" v=\"2\"/></Node>"}});
    SmartPtr<GameNode> made = data.createFromBlueprint("A");
    ASSERT_TRUE(made);
    ASSERT_EQ(journal.sources.size(), 1u);
    // "2" comes from two.xml, so the later definition took the place of the earlier one.
    EXPECT_EQ(journal.sources[0]->getString("v"), "2");
}

TEST_F(DataManagerTest, ABlueprintInheritsFromASetupOfALaterFile)
{
    // S is defined only after B has been read, so inheritance can be resolved only once all files
    // are in. S brings "k" and "extra", but B already has "k" and takes over just "extra".
    load({{"one.xml", "<Node id=\"blueprints\"><Thing id=\"B\" setup=\"S\" own=\"mine\" k=\"kept\"/></Node>"},
          {"two.xml", "<Node id=\"setups\"><Node id=\"S\" k=\"7\" extra=\"x\"/></Node>"}});
    PropertyNode* blueprint = data.getBlueprint("B");
    ASSERT_NE(blueprint, nullptr);
    EXPECT_EQ(blueprint->getString("extra"), "x");
    EXPECT_EQ(blueprint->getString("k"), "kept") << "the node's own entries win";
    // The reference is dropped from the blueprint once it has been resolved.
    EXPECT_FALSE(blueprint->hasProperty("setup"));
    ASSERT_NE(data.getSetup("S"), nullptr);
}

TEST_F(DataManagerTest, FreeStandingValuesArePublishedAndIndexedNowhere)
{
    load({{"one.xml", "<Integer id=\"MAX\" value=\"5\"/>"
                      "<Node id=\"properties\"><String id=\"GREETING\">hi</String></Node>"
                      "<Node id=\"setups\"><Integer id=\"SETUP_VALUE\">3</Integer></Node>"}});
    // The order is part of the check: GREETING comes after SETUP_VALUE although it stands earlier
    // in the file. The "properties" node is itself published with an empty text, while "setups"
    // leaves no entry of its own.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MAX", "5"}, {"properties", ""}, {"SETUP_VALUE", "3"}, {"GREETING", "hi"}};
    EXPECT_EQ(journal.values, expected);
    EXPECT_EQ(data.getBlueprint("MAX"), nullptr);
    EXPECT_EQ(data.getSetup("MAX"), nullptr);
    EXPECT_EQ(data.getSetup("SETUP_VALUE"), nullptr) << "a value is not a setup node";
    EXPECT_TRUE(journal.made.empty()) << "blueprints, dialogs and scenes are made only on request";
}

TEST_F(DataManagerTest, EachIndexIsSearchedAlone)
{
    load({{"one.xml", "<Node id=\"blueprints\"><Thing id=\"A\"/></Node>"
                      "<Node id=\"dialogs\"><Thing id=\"D\"/></Node>"
                      "<Node id=\"scenes\"><Thing id=\"S\"/></Node>"}});
    // The names asked for here exist, but in another index, so no lookup may fall back from one
    // index to the next.
    EXPECT_FALSE(data.createDialog("A"));
    EXPECT_FALSE(data.createScene("A"));
    EXPECT_FALSE(data.createFromBlueprint("D"));
    EXPECT_FALSE(data.createFromBlueprint("nothing"));
    EXPECT_TRUE(data.createDialog("D"));
    EXPECT_TRUE(data.createScene("S"));
    // The refused requests left no trace, so they never reached a factory.
    EXPECT_EQ(journal.made, (std::vector<std::string>{"D", "S"}));
}

TEST_F(DataManagerTest, TwoObjectsFromOneBlueprintShareItsNode)
{
    load({{"one.xml", "<Node id=\"blueprints\"><Thing id=\"A\"/></Node>"}});
    SmartPtr<GameNode> first = data.createFromBlueprint("A");
    SmartPtr<GameNode> second = data.createFromBlueprint("A");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    ASSERT_EQ(journal.sources.size(), 2u);
    // Both objects come from the same entry, so a factory that changed it would change what later
    // objects are made from.
    EXPECT_EQ(journal.sources[0], journal.sources[1]);
    EXPECT_EQ(journal.sources[0], data.getBlueprint("A"));
}

TEST_F(DataManagerTest, AFileThatCannotBeReadAddsNothingAndTheOthersLoad)
{
    dir.write("good.xml", "<root><Node id=\"blueprints\"><Thing id=\"G\"/></Node></root>");
    // The Thing is never closed, which makes the whole file malformed XML.
    dir.write("broken.xml", "<root><Node id=\"blueprints\"><Thing id=\"X\"></root>");
    // The missing and the malformed file come ahead of the good one, so finding "G" proves that
    // loading went on after each failure.
    data.addFile("missing.xml");
    data.addFile("broken.xml");
    data.addFile("good.xml");
    testing::internal::CaptureStderr();
    data.load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("XML file not found."), std::string::npos) << log;
    EXPECT_NE(log.find("Error loading XML file."), std::string::npos) << log;
    EXPECT_NE(data.getBlueprint("G"), nullptr);
    // Nothing is kept from the malformed file, not even the element that stood before the error.
    EXPECT_EQ(data.getBlueprint("X"), nullptr);
}

TEST_F(DataManagerTest, TextsKeepTheirSpacesAndLineBreaks)
{
    // The text is element content rather than an attribute, since XML turns line breaks in
    // attribute values into spaces.
    load({{"one.xml", "<Node id=\"blueprints\"><Thing id=\"A\"><String id=\"text\">  two  spaces\nnext</String>"
                      "</Thing></Node>"}});
    ASSERT_NE(data.getBlueprint("A"), nullptr);
    EXPECT_EQ(data.getBlueprint("A")->getString("text"), "  two  spaces\nnext");
}

TEST_F(DataManagerTest, ASecondLoadRebuildsTheIndexesButAddsToTheSetups)
{
    load({{"one.xml", "<Node id=\"setups\"><Node id=\"S1\"/></Node><Node id=\"blueprints\"><Thing id=\"A\"/></Node>"}});
    DataManager& again = data;
    // The file keeps its name and is already on the list, so the second load reads the new
    // contents without another addFile.
    dir.write("one.xml", "<root><Node id=\"setups\"><Node id=\"S2\"/></Node>"
                         "<Node id=\"blueprints\"><Thing id=\"B\"/></Node></root>");
    again.load();
    // S1 is no longer in the file but stays available, while blueprint A, dropped in the same way,
    // is gone.
    EXPECT_NE(data.getSetup("S1"), nullptr);
    EXPECT_NE(data.getSetup("S2"), nullptr);
    EXPECT_EQ(data.getBlueprint("A"), nullptr);
    EXPECT_NE(data.getBlueprint("B"), nullptr);
}

TEST_F(DataManagerTest, WithoutARegistryTheIndexesStillFill)
{
    DataManager plain(nullptr);
    dir.write("one.xml",
              "<root><Integer id=\"MAX\">5</Integer><Node id=\"blueprints\"><Thing id=\"A\"/></Node></root>");
    plain.addFile("one.xml");
    plain.load();
    EXPECT_NE(plain.getBlueprint("A"), nullptr);
    // The entry is indexed, but without a registry there is nothing to make an object from it.
    EXPECT_FALSE(plain.createFromBlueprint("A"));
    EXPECT_TRUE(journal.values.empty());
}

namespace {

// The application whose data manager the "Blueprint" class asks.
class BlueprintApp : public Application {
public:
    explicit BlueprintApp(ObjectFactory& registry) : Application("none.xml")
    {
        // Replaces the application's data manager with one on the test's registry, so that objects
        // made through a "Blueprint" element are logged in the same journal. The application owns
        // it.
        m_DataManager.reset(new DataManager(&registry));
    }
};

} // namespace

TEST_F(DataManagerTest, ABlueprintElementStandsForTheBlueprintItNames)
{
    registry.registerFactory("Blueprint", Blueprint::_Factory::make(nullptr));
    BlueprintApp app(registry);
    // The application is a local object, so the global pointer must be cleared before the test
    // returns or it would dangle.
    setApplication(&app);
    DataManager& appData = *app.getDataManager();
    // The dialog "A" is only a reference to the blueprint "A", and LOOP is a blueprint that refers
    // to itself.
    dir.write("one.xml", "<root><Node id=\"blueprints\"><Thing id=\"A\" v=\"1\"/>"
                         "<Blueprint id=\"LOOP\"/></Node>"
                         "<Node id=\"dialogs\"><Blueprint id=\"A\"/></Node></root>");
    appData.addFile("one.xml");
    appData.load();

    SmartPtr<GameNode> made = appData.createDialog("A");
    ASSERT_TRUE(made);
    ASSERT_EQ(journal.sources.size(), 1u);
    // The dialog's own element was not the source: its factory asked the data manager for the
    // blueprint of that name, and the Thing found there was made instead.
    EXPECT_EQ(journal.sources[0], appData.getBlueprint("A"));

    // A blueprint that stands for itself ends with a log line instead of never.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(appData.createFromBlueprint("LOOP"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Blueprint 'LOOP' refused"), std::string::npos);

    EXPECT_FALSE(Blueprint::_Factory().createFromTable(LuaVar()));
    setApplication(nullptr);
}

namespace {

// Makes a node and, like the node classes do, an object for each element of its "children".
class GroupFactory : public Factory {
public:
    explicit GroupFactory(ObjectFactory& registry) : m_Registry(registry) {}
    void registerLuaClass(LuaState*) override {}
    SmartPtr<GameNode> createFromTable(const LuaVar&) override { return SmartPtr<GameNode>(); }
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
    {
        // Counted before the children are made, so nested groups add to the same total.
        ++made;
        auto* node = static_cast<PropertyNode*>(property);
        // Children are made through the registry, so a "Blueprint" child goes back to the data
        // manager and may end up in this method again. The results are dropped, as the test needs
        // only the count.
        if (const auto children = node->getVector("children"))
            for (const PropertyPtr& child : children->elements())
                if (auto* childNode = dynamic_cast<PropertyNode*>(child.get()))
                    m_Registry.createFromNode(childNode);
        return SmartPtr<GameNode>(new GameNode(property->getName()));
    }
    int made = 0;

private:
    ObjectFactory& m_Registry;
};

// Writes one blueprint whose children are references: group("A", {"B"}) gives a Group "A" with a
// "children" vector that holds a Blueprint "B".
std::string group(const std::string& id, const std::vector<std::string>& children)
{
    std::string xml = "<Group id=\"" + id + "\"><Vector id=\"children\">";
    for (const std::string& child : children)
        xml += "<Blueprint id=\"" + child + "\"/>";
    return xml + "</Vector></Group>";
}

} // namespace

TEST_F(DataManagerTest, BlueprintsThatStandForThemselvesOrMultiplyEndWithOneLogLine)
{
    registry.registerFactory("Blueprint", Blueprint::_Factory::make(nullptr));
    auto groups = std::make_shared<GroupFactory>(registry);
    registry.registerFactory("Group", groups);
    BlueprintApp app(registry);
    setApplication(&app);

    // Twenty-five levels, each holding the next twice: 2^25 objects unless the count is bounded.
    std::string doubling;
    // D0 names D1 twice, D1 names D2 twice and so on, so D25 would be reached 2^25 = 33,554,432
    // times.
    for (int i = 0; i < 25; ++i)
        doubling += group("D" + std::to_string(i), {"D" + std::to_string(i + 1), "D" + std::to_string(i + 1)});
    // The last level has no children, so this chain is finite and is no cycle; only its size is a
    // problem.
    doubling += group("D25", {});
    // The first two cases are cycles of one and two steps, the third has none. It stays last
    // because D24, which holds just two D25, is made from the loaded data after the loop.
    const struct {
        const char* what;
        std::string blueprints;
        const char* made;
    } cases[] = {
        {"names itself twice", group("A", {"A", "A"}), "A"},
        {"through another", group("A", {"B", "B"}) + group("B", {"A", "A", "C"}) + group("C", {}), "A"},
        {"doubles at every level", doubling, "D0"},
    };
    for (const auto& c : cases) {
        DataManager& appData = *app.getDataManager();
        // Each round overwrites the same file and reloads it, which rebuilds the blueprint index,
        // so the groups of the previous case are gone.
        dir.write("b.xml", "<root><Node id=\"blueprints\">" + c.blueprints + "</Node></root>");
        appData.addFile("b.xml");
        appData.load();
        groups->made = 0;
        testing::internal::CaptureStderr();
        // Refusing a nested object does not fail the whole: the outermost one is still returned.
        EXPECT_TRUE(appData.createFromBlueprint(c.made)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        size_t lines = 0;
        // Counts every occurrence of the word, so many refusals within one object must still
        // produce a single line.
        for (size_t at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << c.what << "\n" << log.substr(0, 500);
        // This is only an upper bound, since a cycle may be stopped much earlier.
        EXPECT_LE(groups->made, DataManager::kMaxBlueprintExpansions + 1) << c.what;
    }
    // The guard belongs to one object: the next one is made whole again.
    EXPECT_TRUE(app.getDataManager()->createFromBlueprint("D24"));
    setApplication(nullptr);
}
