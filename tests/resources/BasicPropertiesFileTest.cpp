/*
 * Checks that typed entries from property files end up in the tables of a shared BasicProperties
 * object and can be read back by name. A test writes XML to a file, loads it through PropertyStore
 * and passes the top-level entries on; the create calls return nothing, since their effect is the
 * stored value. Lookups then cover malformed and missing values, redefinition by a later file, and
 * Lua tables, which must leave the tables untouched.
 */
#include "ResourceFixtures.h"

#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "resources/BasicProperties.h"
#include "scene/GameNode.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using namespace VQ2Test;

// The basic properties as the class registry's factory of the seven value types.
class BasicPropertiesFiles : public ResourceFixture {
protected:
    // The base class goes first because registry() is needed for the registration.
    void SetUp() override
    {
        ResourceFixture::SetUp();
        properties = std::make_shared<BasicProperties>();
        BasicProperties::registerWith(*registry(), properties);
    }
    // Loads a property file and hands every top-level entry to the registry, as the data files'
    // free-standing entries are.
    void loadAndPublish(const std::string& name, const std::string& xml)
    {
        // The file must be written before the store loads it by the same name.
        dir.write(name, xml);
        PropertyStore store(name);
        ASSERT_TRUE(store.loadAll()) << name;
        for (const PropertyPtr& entry : store.children()) {
            // Node entries go through the registry, which takes a PropertyNode; the others are
            // handed to the properties object directly. A false result is the expected one on both
            // ways, as no object is made.
            if (entry->isNode())
                EXPECT_FALSE(registry()->createFromNode(static_cast<PropertyNode*>(entry.get())));
            else
                EXPECT_FALSE(properties->createFromNode(entry.get()));
        }
    }
    // The same object that is registered with the registry, so the tests can look up what its
    // factories stored.
    std::shared_ptr<BasicProperties> properties;
};

TEST_F(BasicPropertiesFiles, EveryTypeLandsInItsTable)
{
    for (const char* name : BasicProperties::kTypeNames)
        EXPECT_TRUE(registry()->hasFactory(name)) << name;

    // Includes text that is no number, an empty element, and a boolean written as "yes".
    loadAndPublish("values.xml", "<Node>"
                                 "<Integer id='NUMBER_CREDITS'>12</Integer>"
                                 "<Integer id='BAD_INT'>abc</Integer>"
                                 "<Double id='RATE'>2.5</Double>"
                                 "<Double id='EMPTY_DOUBLE'></Double>"
                                 "<Float id='POWERUP_FILL_1'>0.25</Float>"
                                 "<Boolean id='ON'>yes</Boolean>"
                                 "<Boolean id='OFF'>false</Boolean>"
                                 "<String id='GAME_TITLE'>Far  Wander\nTwo</String>"
                                 "<Node id='LAYOUT'><Integer id='x'>4</Integer></Node>"
                                 "<Vector id='LEVELS'><Integer>1</Integer><Integer>2</Integer></Vector>"
                                 "</Node>");
    EXPECT_EQ(properties->getInteger("NUMBER_CREDITS"), 12);
    // Unreadable text gives 0 instead of an error.
    EXPECT_EQ(properties->getInteger("BAD_INT"), 0);
    EXPECT_DOUBLE_EQ(properties->getDouble("RATE"), 2.5);
    // An empty element is still stored. The has call tells this zero from a missing name, which
    // also reads as zero; the same goes for OFF below.
    EXPECT_TRUE(properties->hasDouble("EMPTY_DOUBLE"));
    EXPECT_DOUBLE_EQ(properties->getDouble("EMPTY_DOUBLE"), 0.0);
    EXPECT_FLOAT_EQ(properties->getFloat("POWERUP_FILL_1"), 0.25f);
    EXPECT_TRUE(properties->getBoolean("ON"));
    EXPECT_TRUE(properties->hasBoolean("OFF"));
    EXPECT_FALSE(properties->getBoolean("OFF"));
    EXPECT_TRUE(properties->hasString("GAME_TITLE"));
    // Asks only that some text was stored, leaving open how the double space and the line break
    // are treated.
    EXPECT_FALSE(properties->getString("GAME_TITLE").empty());
    ASSERT_TRUE(properties->getNode("LAYOUT"));
    // The child of the node is read as text here, although it was declared an Integer.
    EXPECT_EQ(properties->getNode("LAYOUT")->getString("x"), "4");
    ASSERT_TRUE(properties->getVector("LEVELS"));
    EXPECT_EQ(properties->getVector("LEVELS")->size(), 2);

    // Missing names read as nothing.
    EXPECT_EQ(properties->getInteger("NONE"), 0);
    EXPECT_EQ(properties->getFloat("NONE"), 0.0f);
    EXPECT_FALSE(properties->getBoolean("NONE"));
    EXPECT_FALSE(properties->getNode("NONE"));
    EXPECT_FALSE(properties->getVector("NONE"));
    // Each table is its own: a name of one type is not in another.
    EXPECT_FALSE(properties->hasInteger("RATE"));
}

TEST_F(BasicPropertiesFiles, ALaterDefinitionReplacesTheEarlier)
{
    // N is an Integer here and a Float in the second file, so both values must exist side by side
    // afterwards.
    loadAndPublish("a.xml", "<Node><String id='GAME_TITLE'>First</String><Integer id='N'>1</Integer></Node>");
    EXPECT_EQ(properties->getString("GAME_TITLE"), "First");
    loadAndPublish("b.xml", "<Node><String id='GAME_TITLE'>Second</String><Float id='N'>2.5</Float></Node>");
    EXPECT_EQ(properties->getString("GAME_TITLE"), "Second");
    EXPECT_EQ(properties->getInteger("N"), 1) << "a value of another type does not touch this table";
    EXPECT_FLOAT_EQ(properties->getFloat("N"), 2.5f);
}

TEST_F(BasicPropertiesFiles, LuaTablesMakeNothingAndStoreNothing)
{
    // Tries both entrances for Lua tables: by an explicit class name and by the class field in the
    // table.
    EXPECT_FALSE(registry()->create("Integer", eval("{class='Integer', id='N', value=3}")));
    EXPECT_FALSE(registry()->createFromTable(eval("{class='String', GAME_TITLE='x'}")));
    EXPECT_FALSE(properties->hasInteger("N"));
    EXPECT_FALSE(properties->hasString("GAME_TITLE"));
    // Neither the key nor the value of the table may have become a name.
    EXPECT_FALSE(properties->hasString("x"));
}
