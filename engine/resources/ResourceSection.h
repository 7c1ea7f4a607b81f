#pragma once

#include "core/BaseObject.h"
#include "script/Factory.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace VQ2 {

class LuaState;
class LuaVar;
class PropertyNode;
class ResourceManager;
class ResourceObject;

// A named group of resources that the resource manager queues, loads and unloads together.
// An on-demand section is never loaded in the background: it always counts as loaded, and its
// resources load one by one when they are looked up.
class ResourceSection : public BaseObject {
public:
    using ItemMap = std::unordered_map<std::string, std::shared_ptr<ResourceObject>>;

    ResourceSection() = default;
    ~ResourceSection() override = default;

    // "name", "ondemand", and one resource per child node, made by the class registry from the
    // child's type name and filed under the child's name. A null node does nothing.
    virtual void readProperties(PropertyNode* node);
    // "name", "ondemand" and "items", a table of resource tables ("id", "class" and the keys).
    // An item without "id" takes the previous item's id.
    virtual void readTable(const LuaVar& table);

    // Replaces a resource of the same name.
    void addResource(const std::string& name, const std::shared_ptr<ResourceObject>& resource);
    // On demand, or every resource loaded (an empty section is loaded).
    bool isLoaded() const;
    // The first resource in the map's order that is not loaded; empty when all are.
    std::shared_ptr<ResourceObject> nextUnloaded() const;
    // prepare on every resource.
    void prepareAll(ResourceManager* manager);
    bool contains(const std::string& name) const { return m_Items.count(name) != 0; }
    std::shared_ptr<ResourceObject> getResource(const std::string& name) const;

    const ItemMap& items() const { return m_Items; }
    const std::string& getName() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }
    bool isOnDemand() const { return m_OnDemand; }
    void setOnDemand(bool onDemand) { m_OnDemand = onDemand; }

    // Registered as "Section"; sections have no Lua class.
    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    ItemMap m_Items;
    std::string m_Name;
    bool m_OnDemand = false;
};

} // namespace VQ2
