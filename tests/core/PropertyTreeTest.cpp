/*
 * Checks the rules of a tree of named properties, made of text values, ordered vectors and nodes
 * whose entries are found by name. Small trees are built in memory, changed through the add,
 * remove, assign and clone calls, then read back through typed getters and conversions. Two themes
 * recur: a node holds one entry per name while a vector keeps duplicates, and assign shares child
 * entries while clone makes new ones. Expected strings list entries in stored order, so a change
 * to ordering fails these tests as surely as a change to values.
 */
#include "core/PropertyTree.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

// Flattens the direct children into one string, so a single comparison covers names, texts and
// order. An unnamed entry holding 2 comes out as "=2;".
std::string childNames(const PropertyNode& node)
{
    std::string names;
    for (const PropertyPtr& child : node.children())
        names += child->getName() + "=" + propertyToString(*child) + ";";
    return names;
}

std::shared_ptr<PropertyNode> makeNode()
{
    return std::make_shared<PropertyNode>("root", "Sprite");
}

} // namespace

TEST(PropertyTree, ValueConstructorsGiveTypeAndText)
{
    // Integers and strings get a type name by default, and passing true as the last argument
    // leaves it empty. Floating-point values have an empty type name even without that flag. Their
    // text drops needless decimals, so 2.0 gives "2", and 1e-7 gives "0". With three strings the
    // order is name, type, text.
    const struct {
        PropertyValue value;
        const char* type;
        const char* text;
    } cases[] = {
        {PropertyValue("a", 7), "Integer", "7"},
        {PropertyValue("a", 7, true), "", "7"},
        {PropertyValue("a", 2.5), "", "2.5"},
        {PropertyValue("a", 2.0), "", "2"},
        {PropertyValue("a", 1e-7), "", "0"},
        {PropertyValue("a", 0.5f), "", "0.5"},
        {PropertyValue("a", "text"), "String", "text"},
        {PropertyValue("a", std::string("text"), true), "", "text"},
        {PropertyValue("a", "Float", "1.5"), "Float", "1.5"},
        {PropertyValue("a", std::string("Double"), "3"), "Double", "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.getKind(), AbstractProperty::KindValue);
        EXPECT_EQ(c.value.getTypeName(), c.type) << c.text;
        EXPECT_EQ(c.value.getText(), c.text);
        EXPECT_EQ(c.value.describe(), c.text);
    }
    EXPECT_EQ(PropertyVector("v").getTypeName(), "Vector");
    EXPECT_EQ(PropertyVector("v").getKind(), AbstractProperty::KindVector);
    EXPECT_EQ(makeNode()->getKind(), AbstractProperty::KindNode);
}

TEST(PropertyTree, NodeAddReplacesByNameAndKeepsOrder)
{
    auto node = makeNode();
    node->addValue(new PropertyValue("a", 1));
    node->addValue(new PropertyValue("b", 2));
    node->addValue(new PropertyValue("c", 3));
    // The old "a" is dropped and the new one appended, not written into the old slot: a, b, c
    // becomes b, c, a.
    auto newA = node->addValue(new PropertyValue("a", 4));
    EXPECT_EQ(childNames(*node), "b=2;c=3;a=4;");
    EXPECT_EQ(node->getProperty("a"), newA);
    EXPECT_EQ(node->size(), 3);

    // Removing a name that isn't there leaves the node as it was.
    node->remove("zzz");
    EXPECT_EQ(node->size(), 3);
    node->remove("c");
    EXPECT_EQ(childNames(*node), "b=2;a=4;");
    EXPECT_FALSE(node->hasProperty("c"));

    // Re-adding the very entry that is already there keeps it.
    node->add(newA);
    // Replacing by name must not lose the entry when the old and the new one are the same object.
    EXPECT_EQ(childNames(*node), "b=2;a=4;");

    for (int i = 0; i < 3; ++i)
        node->addValue(new PropertyValue("", i));
    // The empty string counts as a name like any other, so the three unnamed values replace one
    // another and only the last, 2, is left.
    EXPECT_EQ(childNames(*node), "b=2;a=4;=2;");

    // A vector doesn't match by name: the same three unnamed values all stay.
    PropertyVector vector("list");
    for (int i = 0; i < 3; ++i)
        vector.addValue(new PropertyValue("", i));
    EXPECT_EQ(vector.size(), 3);
    node->clear();
    EXPECT_EQ(node->size(), 0);
    EXPECT_FALSE(node->hasProperty("a"));
}

TEST(PropertyTree, ANodeOfManyEntriesFollowsTheSameRules)
{
    // A few entries are looked up one by one, many through an index: both keep every rule.
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        auto node = makeNode();
        for (int i = 0; i < count; ++i)
            node->addValue(new PropertyValue("k" + std::to_string(i), i));
        for (int i = 0; i < 3; ++i)
            node->addValue(new PropertyValue("", i));
        // With a count of 3 the node holds k0, k1, k2 and one unnamed entry, which makes 4.
        ASSERT_EQ(node->size(), count + 1) << "entries without a name replace one another";
        EXPECT_EQ(propertyToInt(node->getPropertyRef("")), 2);

        // Adding a name again replaces its entry and puts the new one last.
        auto again = node->addValue(new PropertyValue("k0", 100));
        EXPECT_EQ(node->size(), count + 1);
        EXPECT_EQ(node->getProperty("k0"), again);
        EXPECT_EQ(node->children()[node->size() - 1], again);
        // The old k0 was first, so once it is replaced k1 moves up to the front.
        EXPECT_EQ(node->children()[0]->getName(), "k1");

        node->remove("k1");
        node->remove("absent");
        EXPECT_FALSE(node->hasProperty("k1"));
        EXPECT_EQ(node->size(), count);
        // Starts at 2 because k0 now holds 100 and k1 is gone. The remaining names must still lead
        // to their own values after the entries have shifted.
        for (int i = 2; i < count; ++i)
            EXPECT_EQ(propertyToInt(node->getPropertyRef("k" + std::to_string(i))), i) << i;
        EXPECT_FALSE(node->hasProperty("K2")) << "names compare byte for byte";

        // A node given another shares its entries; each goes on with its own names.
        PropertyNode other("other", "Node");
        other.assign(*node);
        EXPECT_EQ(other.getProperty("k2"), node->getProperty("k2"));
        // This swaps the entry in one node's list and leaves the shared object untouched, so the
        // first node still reads 2. Editing the shared entry in place would show in both nodes.
        other.addValue(new PropertyValue("k2", -2));
        other.remove("k0");
        EXPECT_EQ(propertyToInt(node->getPropertyRef("k2")), 2);
        EXPECT_TRUE(node->hasProperty("k0"));
        EXPECT_EQ(propertyToInt(other.getPropertyRef("k2")), -2);

        auto copy = std::dynamic_pointer_cast<PropertyNode>(node->clone());
        EXPECT_EQ(childNames(*copy), childNames(*node));
        // The texts match but the objects differ, which is what separates a clone from the assign
        // above.
        EXPECT_NE(copy->getProperty("k2"), node->getProperty("k2"));

        node->clear();
        EXPECT_EQ(node->size(), 0);
        EXPECT_FALSE(node->hasProperty("k2"));
        // Adding a name that existed before the clear shows that no trace of the old entry is left
        // in the lookup.
        node->addValue(new PropertyValue("k2", 7));
        EXPECT_EQ(childNames(*node), "k2=7;");
    }
}

TEST(PropertyTree, TypedGetters)
{
    auto node = makeNode();
    node->addVector("list");
    node->addNode("child", "Button");
    node->addValue(new PropertyValue("value", "x"));
    EXPECT_TRUE(node->getVector("list"));
    // A typed getter gives null when the name exists but the entry is of another kind, just as it
    // does for an absent name.
    EXPECT_FALSE(node->getVector("child"));
    EXPECT_TRUE(node->getNode("child"));
    EXPECT_EQ(node->getNode("child")->getTypeName(), "Button");
    EXPECT_FALSE(node->getNode("value"));
    EXPECT_TRUE(node->getValue("value"));
    EXPECT_FALSE(node->getValue("absent"));
    EXPECT_FALSE(node->getProperty("absent"));
    EXPECT_EQ(node->getString("value"), "x");
    // Calls that callers never make still give harmless results.
    EXPECT_EQ(node->getString("absent"), "");
    EXPECT_EQ(node->getString("child"), "");
    // The reference form has no null to return, so an absent name still yields a property, one
    // that converts to 0.
    EXPECT_EQ(propertyToInt(node->getPropertyRef("absent")), 0);
    EXPECT_FALSE(node->getBool("list"));
    EXPECT_EQ(node->getNode("child")->sharedFromThis(), node->getNode("child"));
    // An object on the stack has no shared owner, so it gives null here instead of a pointer that
    // would later try to delete it.
    PropertyNode onStack("loose", "");
    EXPECT_FALSE(onStack.sharedFromThis());
}

TEST(PropertyTree, BoolsAndConversions)
{
    auto node = makeNode();
    const struct {
        const char* text;
        // Only the empty text and exactly "false" read as false. "0", "no" and "False" are true.
        bool value;
    } bools[] = {{"", false}, {"false", false}, {"0", true}, {"no", true}, {"False", true}, {"true", true}};
    for (const auto& c : bools) {
        node->addValue(new PropertyValue("flag", c.text));
        EXPECT_EQ(node->getBool("flag"), c.value) << '"' << c.text << '"';
    }
    EXPECT_FALSE(node->getBool("absent"));
    auto set = node->setBool("on", true);
    EXPECT_EQ(set->getText(), "true");
    EXPECT_EQ(set->getTypeName(), "Boolean");
    EXPECT_EQ(node->setBool("off", false, true)->getTypeName(), "");
    PropertyVector vector("v");
    EXPECT_EQ(vector.addBool(false)->getText(), "false");
    EXPECT_EQ(vector.at(0)->getTypeName(), "Boolean");

    const struct {
        const char* text;
        int32_t asInt;
        float asFloat;
    } numbers[] = {{"#ff", 255, 0.0f}, {"0x10", 16, 0.0f}, {"12", 12, 12.0f}, {"", 0, 0.0f},
                   {"abc", 0, 0.0f},   {"2.75", 2, 2.75f}, {"-3", -3, -3.0f}};
    for (const auto& c : numbers) {
        PropertyValue value("n", c.text);
        EXPECT_EQ(propertyToInt(value), c.asInt) << c.text;
        EXPECT_EQ(propertyToFloat(value), c.asFloat) << c.text;
        EXPECT_EQ(propertyToString(value), c.text);
    }
    EXPECT_EQ(propertyToInt(PropertyVector("v")), 0);
    EXPECT_FALSE(propertyToBool(*makeNode()));
}

TEST(PropertyTree, EnumIndex)
{
    // The null pointer marks the end of the list, as no length is passed. The 7 used below lies
    // outside the list, so it can only be the fallback; matching is case-sensitive.
    static const char* const kList[] = {"normal", "sheep", nullptr};
    auto node = makeNode();
    node->addValue(new PropertyValue("mode", "sheep"));
    node->addValue(new PropertyValue("other", "Sheep"));
    EXPECT_EQ(node->getEnumIndex("mode", kList, 7), 1);
    EXPECT_EQ(node->getEnumIndex("other", kList, 7), 7);
    EXPECT_EQ(node->getEnumIndex("absent", kList, 7), 7);
}

TEST(PropertyTree, VectorAccess)
{
    PropertyVector vector("v");
    vector.addNode("n", "Sprite");
    vector.addValue(new PropertyValue("x", 1));
    vector.addVector("inner");
    EXPECT_TRUE(vector.getNodeAt(0));
    // -1 and 3 are out of range, whereas 1 and 2 hold a value and a vector. Both cases give null.
    for (int32_t index : {-1, 1, 2, 3})
        EXPECT_FALSE(vector.getNodeAt(index)) << index;
    EXPECT_FALSE(vector.at(3));
    vector.clear();
    EXPECT_EQ(vector.size(), 0);
}

TEST(PropertyTree, CloneIsIndependent)
{
    auto node = makeNode();
    node->addValue(new PropertyValue("a", 1));
    auto list = node->addVector("list");
    list->addNode("item", "Sprite")->addValue(new PropertyValue("x", 5));
    list->addValue(new PropertyValue("", "Float", "1.5"));

    auto copy = std::dynamic_pointer_cast<PropertyNode>(node->clone());
    // Stops the test if the cast fails, since the pointer is dereferenced from here on.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), "root");
    EXPECT_EQ(copy->getTypeName(), "Sprite");
    EXPECT_EQ(childNames(*copy), childNames(*node));
    auto copiedList = copy->getVector("list");
    ASSERT_EQ(copiedList->size(), 2);
    EXPECT_NE(copiedList, list);
    EXPECT_EQ(copiedList->at(1)->getTypeName(), "Float");
    EXPECT_EQ(copiedList->getNodeAt(0)->getString("x"), "5");

    // Changes the source in two ways, editing a text in place and replacing an entry two levels
    // down. The copy must keep "1" and "5", which proves the clone is deep.
    node->getValue("a")->setText("changed");
    list->getNodeAt(0)->addValue(new PropertyValue("x", 6));
    EXPECT_EQ(copy->getString("a"), "1");
    EXPECT_EQ(copiedList->getNodeAt(0)->getString("x"), "5");
}

TEST(PropertyTree, AssignSharesChildren)
{
    auto source = makeNode();
    source->addValue(new PropertyValue("a", 1));
    auto target = std::make_shared<PropertyNode>("other", "Button");
    target->addValue(new PropertyValue("old", 0));
    target->assign(*source);
    EXPECT_EQ(target->getName(), "root");
    EXPECT_EQ(target->getTypeName(), "Sprite");
    // The target's earlier entries are discarded, not merged with the source's.
    EXPECT_FALSE(target->hasProperty("old"));
    source->getValue("a")->setText("seen by both");
    EXPECT_EQ(target->getString("a"), "seen by both");

    PropertyVector sourceVector("sv");
    sourceVector.addValue(new PropertyValue("", 1));
    PropertyVector targetVector("tv");
    targetVector.assign(sourceVector);
    EXPECT_EQ(targetVector.getName(), "sv");
    EXPECT_EQ(targetVector.at(0), sourceVector.at(0));

    PropertyValue value("v", 1);
    value.assign(PropertyValue("w", "String", "text"));
    EXPECT_EQ(value.getName(), "w");
    EXPECT_EQ(value.getTypeName(), "String");
    EXPECT_EQ(value.getText(), "text");

    // Across kinds only the header is taken; the entry stays what it is.
    target->assign(value);
    EXPECT_EQ(target->getKind(), AbstractProperty::KindNode);
    EXPECT_EQ(target->getName(), "w");
    EXPECT_TRUE(target->hasProperty("a"));
    value.assign(*source);
    EXPECT_EQ(value.getKind(), AbstractProperty::KindValue);
    EXPECT_EQ(value.getText(), "text");
    // Assigning a node to itself must not empty it, which would happen if its entries were cleared
    // before being read.
    target->assign(*target);
    EXPECT_TRUE(target->hasProperty("a"));
}
