#pragma once

#include "core/SmartPtr.h"
#include "script/Factory.h"
#include "script/LuaVar.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace VQ2 {

class AbstractProperty;
class BaseObject;
class GameNode;
class LuaState;
class PropertyNode;

// The class registry: the one place where native classes are known by name. It publishes
// each registered class to Lua (through the class functions of engine/core.lua) and creates
// objects by class name from property nodes and Lua description tables; a class that exists
// only in Lua is made as its top-most native class and given the script class.
class ObjectFactory {
public:
    using FactoryMap = std::unordered_map<std::string, std::shared_ptr<Factory>>;
    using SharedFactoryMap = std::unordered_map<std::string, std::shared_ptr<SharedFactory>>;
    using NodeHook = SmartPtr<GameNode> (*)(const std::string&, AbstractProperty*, FactoryMap&);
    using TableHook = SmartPtr<GameNode> (*)(const std::string&, const LuaVar&, FactoryMap&);
    using SharedNodeHook = std::shared_ptr<BaseObject> (*)(const std::string&, AbstractProperty*, SharedFactoryMap&);
    using SharedTableHook = std::shared_ptr<BaseObject> (*)(const std::string&, const LuaVar&, SharedFactoryMap&);

    // Publishes vqx.getCppClassNames when the state has the framework table.
    explicit ObjectFactory(LuaState* state = nullptr);
    virtual ~ObjectFactory();

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    LuaState* getLuaState() const { return m_LuaState; }

    // Registering a name again replaces that map's entry; the Lua class is set up at once.
    void registerFactory(const std::string& name, const std::shared_ptr<Factory>& factory);
    void registerSharedFactory(const std::string& name, const std::shared_ptr<SharedFactory>& factory);
    bool hasFactory(const std::string& name) const { return m_Factories.count(name) != 0; }
    bool hasSharedFactory(const std::string& name) const { return m_SharedFactories.count(name) != 0; }

    // Whether Lua classes can be made: the state is open and engine/core.lua has defined the
    // class functions. Says once why not, in place of an error for every class.
    bool canMakeLuaClasses();
    // Why Lua classes cannot be made is said elsewhere (a core script that could not be run, by
    // its name and cause): canMakeLuaClasses says nothing.
    void setNoClassFunctionsSaid() { m_ReportedNoClassFunctions = true; }

    // A set of every registered name (value true).
    LuaVar getCppClassNames();

    // Whether engine/core.lua knows a class of that name.
    static bool luaClassExists(LuaState* state, const std::string& className);
    // createCppClass, then setupMetatable (with the base when one is given): the class table.
    static LuaVar registerLuaClass(LuaState* state, const std::string& className, const std::string& baseName);

    // Nodes: by the node's type name, by a given name, from a table ("class", else "Sprite").
    SmartPtr<GameNode> createFromNode(PropertyNode* node);
    // Any entry may be handed over by its class name: the value factories take values.
    SmartPtr<GameNode> createFromNodeByName(const std::string& className, AbstractProperty* node);
    SmartPtr<GameNode> createFromTable(const LuaVar& table);
    SmartPtr<GameNode> create(const std::string& className, const LuaVar& table);

    // Shared objects; a table without a text "class" gives nothing.
    std::shared_ptr<BaseObject> createSharedFromNode(PropertyNode* node);
    std::shared_ptr<BaseObject> createShared(const std::string& className, PropertyNode* node);
    std::shared_ptr<BaseObject> createSharedFromTable(const LuaVar& table);
    std::shared_ptr<BaseObject> createSharedByName(const std::string& className, const LuaVar& table);

private:
    // The native class a script class stands on; empty when there is none.
    std::string topMostCppClassName(const std::string& className) const;
    // The factory of a class, or of the native class a script class stands on (scriptClass then
    // set); null when neither is registered.
    template <typename Map>
    typename Map::mapped_type findFactory(const Map& factories, const std::string& className, bool& scriptClass) const;
    // Makes an object of the class with make(factory) and gives a script class its class and
    // init; an unknown class is shown as "Type not found: " followed by detail().
    template <typename Map, typename Detail, typename Make>
    auto createWith(const Map& factories, const std::string& className, Detail&& detail, const LuaVar* table,
                    Make&& make) const;
    // Gives a script-class object its class and runs its init.
    void adopt(BaseObject* object, const std::string& className, bool scriptClass, const LuaVar* table) const;

    LuaState* m_LuaState;
    FactoryMap m_Factories;
    SharedFactoryMap m_SharedFactories;
    NodeHook m_CreateFromNodeHook = nullptr;
    TableHook m_CreateFromTableHook = nullptr;
    SharedNodeHook m_CreateSharedFromNodeHook = nullptr;
    SharedTableHook m_CreateSharedFromTableHook = nullptr;
    bool m_ReportedNoClassFunctions = false;
    // The published getCppClassNames holds this weakly: called after the registry is gone
    // (while the state closes), it gives nil.
    std::shared_ptr<ObjectFactory*> m_Self;
};

} // namespace VQ2
