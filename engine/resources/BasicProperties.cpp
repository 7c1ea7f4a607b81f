/*
 * Sorts named values from data entries into one table per type and reads them back by name. An
 * entry arrives through createFromNode, which hands it to store; the type name picks the table and
 * the conversion, and no game object results. Numbers, flags and texts are stored converted, while
 * nodes and vectors stay shared with whoever else holds them. Lookups leave the tables unchanged.
 */
#include "resources/BasicProperties.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "core/PropertyVector.h"
#include "core/SystemHelpers.h"
#include "scene/GameNode.h"
#include "script/ObjectFactory.h"

#include <cstdio>

namespace VQ2 {

const char* const BasicProperties::kTypeNames[7] = {"Integer", "Double", "Float", "Boolean",
                                                    "String",  "Node",   "Vector"};

namespace {

// Gives a copy, or a value-initialised result (0, false, an empty pointer) for a missing name. It
// uses find because operator[] would add the name.
template <typename Map> typename Map::mapped_type valueOr(const Map& map, const std::string& name)
{
    auto found = map.find(name);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

} // namespace

// All seven names share one object, so its tables fill up together.
void BasicProperties::registerWith(ObjectFactory& registry, const std::shared_ptr<BasicProperties>& properties)
{
    for (const char* name : kTypeNames)
        registry.registerFactory(name, properties);
}

void BasicProperties::registerLuaClass(LuaState*) {}

SmartPtr<GameNode> BasicProperties::createFromTable(const LuaVar&)
{
    return SmartPtr<GameNode>();
}

SmartPtr<GameNode> BasicProperties::createFromNode(AbstractProperty* property)
{
    store(property);
    return SmartPtr<GameNode>();
}

// A null property or an unknown type name changes nothing.
void BasicProperties::store(AbstractProperty* property)
{
    if (!property)
        return;
    const std::string& type = property->getTypeName();
    const std::string& name = property->getName();
    if (type == "Integer") {
        m_Integers[name] = stringToInt(propertyToString(*property));
    } else if (type == "Double") {
        double value = 0;
        const std::string text = propertyToString(*property);
        // Text that does not start with a number is stored as 0, so the name still exists
        // afterwards; "1.5x" gives 1.5.
        if (std::sscanf(text.c_str(), "%lf", &value) != 1)
            value = 0;
        m_Doubles[name] = value;
    } else if (type == "Float") {
        m_Floats[name] = propertyToFloat(*property);
    } else if (type == "Boolean") {
        m_Booleans[name] = propertyToBool(*property);
    } else if (type == "String") {
        m_Strings[name] = propertyToString(*property);
    } else if (type == "Node") {
        // Only an entry that a shared pointer holds can be kept.
        if (auto node = property->sharedFromThis<PropertyNode>())
            m_Nodes[name] = node;
    } else if (type == "Vector") {
        // The rule for nodes holds here too: without a shared owner, an earlier value under this
        // name stays.
        if (auto vector = property->sharedFromThis<PropertyVector>())
            m_Vectors[name] = vector;
    }
}

const std::string& BasicProperties::getString(const std::string& key) const
{
    // The exact key wins. For a key "Title" and a platform tag "abc", "Title_abc" is tried only
    // when "Title" is missing.
    auto found = m_Strings.find(key);
    if (found != m_Strings.end())
        return found->second;
    // Map elements keep their address while the table grows, so the reference stays good.
    found = m_Strings.find(key + "_" + getPlatformName());
    if (found != m_Strings.end())
        return found->second;
    // A lookup adds nothing: a missing key shares one empty text.
    static const std::string empty;
    return empty;
}

int32_t BasicProperties::getInteger(const std::string& name) const
{
    return valueOr(m_Integers, name);
}

double BasicProperties::getDouble(const std::string& name) const
{
    return valueOr(m_Doubles, name);
}

float BasicProperties::getFloat(const std::string& name) const
{
    return valueOr(m_Floats, name);
}

bool BasicProperties::getBoolean(const std::string& name) const
{
    return valueOr(m_Booleans, name);
}

std::shared_ptr<PropertyNode> BasicProperties::getNode(const std::string& name) const
{
    return valueOr(m_Nodes, name);
}

std::shared_ptr<PropertyVector> BasicProperties::getVector(const std::string& name) const
{
    return valueOr(m_Vectors, name);
}

} // namespace VQ2
