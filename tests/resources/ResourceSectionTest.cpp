/*
 * Checks how a section of resources is built and how it reports its loading progress. Sections
 * come from the registry, either from an XML node through fromXml or from a Lua table, and their
 * items are created by the same registry. The tests then look the items up by name and load them
 * by hand with a null manager. What matters most is which entries are dropped or replaced, and
 * when a section counts as loaded.
 */
#include "ResourceFixtures.h"

#include "core/PropertyStore.h"
#include "resources/ResourceSection.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using namespace VQ2Test;

class ResourceSectionTest : public ResourceFixture {
protected:
    // Stderr is captured only around the creation, so warnings holds what building the section
    // printed and nothing from the parser. Each call overwrites the text of the call before.
    std::shared_ptr<ResourceSection> fromXml(const std::string& xml)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<r>" + xml + "</r>"));
        auto node = std::dynamic_pointer_cast<PropertyNode>(store.children()[0]);
        testing::internal::CaptureStderr();
        auto made = std::dynamic_pointer_cast<ResourceSection>(registry()->createSharedFromNode(node.get()));
        warnings = testing::internal::GetCapturedStderr();
        return made;
    }
    // Gives null when the name is absent or belongs to another kind of resource.
    static std::shared_ptr<TimedResource> timed(const std::shared_ptr<ResourceSection>& section,
                                                const std::string& name)
    {
        return std::dynamic_pointer_cast<TimedResource>(section->getResource(name));
    }
    std::string warnings;
};

TEST_F(ResourceSectionTest, ReadFromAResourceFileNode)
{
    // Five children leave two items: the second logo replaces the first, the unknown type is
    // skipped with a warning, and the String is no resource.
    auto section = fromXml("<Section name='menu'>"
                           "  <Timed id='bg' file='gfx/bg.png' ms='1'/>"
                           "  <Timed id='logo' ms='2'/>"
                           "  <Timed id='logo' ms='3'/>"
                           "  <Nonsense id='x'/>"
                           "  <String id='note'>not a resource</String>"
                           "</Section>");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->getName(), "menu");
    EXPECT_FALSE(section->isOnDemand());
    ASSERT_EQ(section->items().size(), 2u);
    EXPECT_EQ(timed(section, "bg")->getFile(), "gfx/bg.png");
    EXPECT_EQ(timed(section, "logo")->loadMs, 3) << "the later resource of a name replaces the earlier";
    EXPECT_NE(warnings.find("Type not found: Nonsense"), std::string::npos) << warnings;

    EXPECT_FALSE(section->isLoaded());
    auto first = section->nextUnloaded();
    ASSERT_TRUE(first);
    // The load has to mark the resource as loaded before nextUnloaded is asked again, otherwise
    // the same one would come back. Once both are loaded it returns null.
    first->load(nullptr);
    auto second = section->nextUnloaded();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    second->load(nullptr);
    EXPECT_TRUE(section->isLoaded());
    EXPECT_FALSE(section->nextUnloaded());
}

TEST_F(ResourceSectionTest, OnDemandAndEmptySectionsCountAsLoaded)
{
    auto lazy = fromXml("<Section name='lazy' ondemand='true'><Timed id='a'/></Section>");
    ASSERT_TRUE(lazy);
    EXPECT_TRUE(lazy->isOnDemand());
    // The item is still unloaded here. An on-demand section reports itself loaded anyway, so
    // nothing has to wait for it.
    EXPECT_TRUE(lazy->isLoaded());
    EXPECT_EQ(lazy->nextUnloaded(), lazy->getResource("a")) << "nextUnloaded ignores on-demand";

    auto notLazy = fromXml("<Section name='x' ondemand='false'><Timed id='a'/></Section>");
    EXPECT_FALSE(notLazy->isOnDemand());

    auto empty = fromXml("<Section/>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getName(), "");
    // With no items there is nothing left to load, so the section is complete from the start.
    EXPECT_TRUE(empty->isLoaded());
}

TEST_F(ResourceSectionTest, ReadFromALuaTable)
{
    // Four entries give two items. The entry without an id inherits 'one' and replaces it, which
    // is why loadMs becomes 2, and the unknown class adds nothing under 'four'.
    auto section = std::dynamic_pointer_cast<ResourceSection>(
        registry()->createSharedFromTable(eval("{class='Section', name='intro', ondemand=true, items={"
                                               "  {id='one', class='Timed', ms=1},"
                                               "  {class='Timed', ms=2},"
                                               "  {id='three', class='Timed', file='/s/3.ogg'},"
                                               "  {id='four', class='NoSuchKind'},"
                                               "}}")));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->getName(), "intro");
    EXPECT_TRUE(section->isOnDemand());
    ASSERT_EQ(section->items().size(), 2u);
    EXPECT_EQ(timed(section, "one")->loadMs, 2) << "an item without id takes the previous id";
    EXPECT_EQ(timed(section, "three")->getFile(), "s/3.ogg");
    EXPECT_FALSE(section->contains("four"));

    // Values of the wrong type are ignored rather than converted: the number 5 does not become a
    // name, and the string 'yes' does not count as true.
    ResourceSection wrongTypes;
    wrongTypes.readTable(eval("{name=5, ondemand='yes', items='none'}"));
    EXPECT_EQ(wrongTypes.getName(), "");
    EXPECT_FALSE(wrongTypes.isOnDemand());
    EXPECT_TRUE(wrongTypes.items().empty());
}
