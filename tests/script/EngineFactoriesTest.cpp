/*
 * Checks the table of engine factories and what registering it does to a Lua state. The first test
 * compares the table with a fixed list of names, kinds and order. The fixture tests then register
 * the table with an ObjectFactory and check the names returned, the registry that the application
 * makes for itself, and a node made from a Lua table whose methods can be called from Lua. Order
 * matters, since a class has to find its base already published.
 */
#include "app/EngineFactories.h"
#include "BindingFixture.h"
#include "scene/GameNode.h"
#include "script/ObjectFactory.h"

#include <iterator>

using namespace VQ2;
using VQ2Test::BindingFixture;

namespace {

// The engine's registrations, in the order the application makes them.
const char* const kExpected[] = {
    "AnimTree",        "Script",
    "Section",         "Mask",
    "Sound",           "Stream",
    "Particle",        "DialogPainter",
    "Modifier",        "ModifierGroup",
    "ModifierAlpha",   "ModifierFraction",
    "ModifierFrame",   "ModifierDelay",
    "Blueprint",       "GameNode",
    "SoundNode",       "Sprite",
    "Button",          "ButtonURL",
    "ButtonText",      "Label",
    "LabelInput",      "LabelStyle",
    "LabelLetters",    "ParticleEffect",
    "ScrollPanel",     "Slider",
    "Switch",          "ToolTipLabel",
    "Dialog",          "Scene",
    "AlphaTransition", "FadeBlackTransition",
};
// The first 14 names, AnimTree to ModifierDelay, are shared kinds; Blueprint at index 14 is the
// first that is not. A new shared entry has to go before it and raise this number.
const int kSharedCount = 14;

} // namespace

TEST(EngineFactoriesTable, NamesKindsAndOrder)
{
    const std::vector<EngineFactoryEntry>& table = engineFactoryTable();
    // Must be an assertion that stops the test: the loop below indexes kExpected by the table's
    // size and would read past its end if the table were longer.
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, kExpected[i]) << "entry " << i;
        EXPECT_EQ(table[i].shared, static_cast<int>(i) < kSharedCount) << table[i].name;
        // An entry has at most the maker of its own kind.
        EXPECT_TRUE(table[i].shared ? table[i].makeFactory == nullptr : table[i].makeSharedFactory == nullptr)
            << table[i].name;
    }
}

class EngineFactoriesTest : public BindingFixture {};

TEST_F(EngineFactoriesTest, RegistersWhatExistsInTableOrder)
{
    ObjectFactory registry(lua);
    const std::vector<std::string> registered = registerEngineFactories(registry);
    // The registered names are the table's entries that have makers, in the table's order.
    std::vector<std::string> expected;
    // An entry may lack a maker. Such an entry keeps its place in the table but must be missing
    // from the returned names, so the expected list is worked out here instead of being taken from
    // kExpected.
    for (const EngineFactoryEntry& entry : engineFactoryTable()) {
        if (entry.shared ? entry.makeSharedFactory != nullptr : entry.makeFactory != nullptr)
            expected.push_back(entry.name);
    }
    EXPECT_EQ(registered, expected);
    for (const std::string& name : registered)
        EXPECT_TRUE(registry.hasFactory(name) || registry.hasSharedFactory(name)) << name;
    // None of these names is in the table, so neither kind of lookup may find them.
    for (const char* later : {"Image", "Font", "Tooltip", "Integer", "String"})
        EXPECT_FALSE(registry.hasFactory(later) || registry.hasSharedFactory(later)) << later;
}

TEST_F(EngineFactoriesTest, ApplicationMakesTheRegistryWithItsState)
{
    app->initScripting();
    ObjectFactory* registry = app->getObjectFactory();
    ASSERT_NE(registry, nullptr);
    // The registry must work on the state that already exists, not on one of its own.
    EXPECT_EQ(registry->getLuaState(), lua);
    EXPECT_TRUE(eval("type(vqx.getCppClassNames()) == 'table'").toBoolean());
}

TEST_F(EngineFactoriesTest, GameNodeIsMadeByNameAndPublishedWithItsMethods)
{
    ObjectFactory registry(lua);
    registerEngineFactories(registry);
    ASSERT_TRUE(registry.hasFactory("GameNode"));
    EXPECT_TRUE(eval("type(getClass('GameNode').setLocation) == 'function'").toBoolean());
    // The property x and the method getX are the same function, so both ways of reading give the
    // same value.
    EXPECT_TRUE(eval("getClass('GameNode').__getters.x == getClass('GameNode').getX").toBoolean());
    // Classes registered later find their base with its methods.
    EXPECT_TRUE(eval("getClass('SoundNode').getChild == getClass('GameNode').getChild").toBoolean());

    // The class key selects the factory, and the other keys arrive as properties of the new node.
    SmartPtr<GameNode> node = registry.createFromTable(eval("{ class = 'GameNode', name = 'made', x = 4 }"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getName(), "made");
    EXPECT_FLOAT_EQ(node->getX(), 4.0f);
    // This smart pointer holds the one counted reference; neither the registry nor Lua adds
    // another.
    EXPECT_EQ(node->refCount(), 1);
    setGlobal("made", node->getLuaVar());
    EXPECT_EQ(eval("made:getX()").toNumber(), 4.0);
    // Drops the script's name for the node before the smart pointer lets the node go.
    run("made = nil");
}
