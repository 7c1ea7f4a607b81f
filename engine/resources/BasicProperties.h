#pragma once

#include "script/Factory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace VQ2 {

class PropertyNode;
class PropertyVector;

// The application's named basic values from the data files, in seven tables by type. The class
// registry hands it every property of the types "Integer", "Double", "Float", "Boolean",
// "String", "Node" and "Vector"; it stores the value and makes no object. The "String" table is
// the application's text table.
class BasicProperties : public Factory {
public:
    // The seven type names, in registration order.
    static const char* const kTypeNames[7];

    ~BasicProperties() override = default;

    // Registers this object with the class registry under each of the seven type names.
    static void registerWith(class ObjectFactory& registry, const std::shared_ptr<BasicProperties>& properties);

    void registerLuaClass(LuaState* state) override;
    // Stores nothing; gives no object.
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
    // Stores the property's value in the table of its type under its name (replacing an earlier
    // value); gives no object.
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    // The same as createFromNode, for callers outside the registry.
    void store(AbstractProperty* property);

    // The text for a key. A missing key is tried again as key + "_" + the platform tag; when
    // that is missing too, the empty text. The table is never changed by a lookup.
    const std::string& getString(const std::string& key) const;
    // Whether the table holds exactly this key (no platform fallback).
    bool hasString(const std::string& key) const { return m_Strings.count(key) != 0; }
    void setString(const std::string& key, const std::string& text) { m_Strings[key] = text; }

    // Readers of the other tables: a missing name gives 0, false or an empty pointer.
    int32_t getInteger(const std::string& name) const;
    double getDouble(const std::string& name) const;
    float getFloat(const std::string& name) const;
    bool getBoolean(const std::string& name) const;
    std::shared_ptr<PropertyNode> getNode(const std::string& name) const;
    std::shared_ptr<PropertyVector> getVector(const std::string& name) const;

    bool hasInteger(const std::string& name) const { return m_Integers.count(name) != 0; }
    bool hasDouble(const std::string& name) const { return m_Doubles.count(name) != 0; }
    bool hasFloat(const std::string& name) const { return m_Floats.count(name) != 0; }
    bool hasBoolean(const std::string& name) const { return m_Booleans.count(name) != 0; }
    bool hasNode(const std::string& name) const { return m_Nodes.count(name) != 0; }
    bool hasVector(const std::string& name) const { return m_Vectors.count(name) != 0; }

    void setInteger(const std::string& name, int32_t value) { m_Integers[name] = value; }
    void setDouble(const std::string& name, double value) { m_Doubles[name] = value; }
    void setFloat(const std::string& name, float value) { m_Floats[name] = value; }
    void setBoolean(const std::string& name, bool value) { m_Booleans[name] = value; }

protected:
    std::unordered_map<std::string, int32_t> m_Integers;
    std::unordered_map<std::string, double> m_Doubles;
    std::unordered_map<std::string, float> m_Floats;
    std::unordered_map<std::string, bool> m_Booleans;
    std::unordered_map<std::string, std::string> m_Strings;
    std::unordered_map<std::string, std::shared_ptr<PropertyNode>> m_Nodes;
    std::unordered_map<std::string, std::shared_ptr<PropertyVector>> m_Vectors;
};

} // namespace VQ2
