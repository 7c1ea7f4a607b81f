/*
 * Makes engine objects by class name, from property nodes or Lua tables, and ties them to their
 * Lua classes. Registration fills two maps, one for scene nodes and one for shared objects, and
 * has each factory make its Lua class when the state offers the functions for it. A creation call
 * goes to its hook if one is set; otherwise createWith finds a factory, lets it build the object
 * and hands the result to adopt, which sets a script class's metatable and runs the Lua init. A
 * class that only scripts know is built by the factory of its native ancestor, so that factory
 * must be registered before.
 */
#include "script/ObjectFactory.h"

#include "core/Log.h"
#include "core/PropertyNode.h"
#include "platform/WarningMessage.h"
#include "scene/GameNode.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

namespace VQ2 {

ObjectFactory::ObjectFactory(LuaState* state) : m_LuaState(state), m_Self(std::make_shared<ObjectFactory*>(this))
{
    if (!m_LuaState || !m_LuaState->rawState())
        return;
    LuaVar framework = m_LuaState->getFrameworkTable();
    if (!framework.isTable())
        return;
    // Lua may keep the closure longer than this factory lives, so it captures a weak pointer to
    // m_Self instead of this. Once the factory is destroyed the lock fails and the function
    // answers an empty LuaVar.
    std::weak_ptr<ObjectFactory*> self = m_Self;
    std::function<LuaVar()> names = [self]() -> LuaVar {
        std::shared_ptr<ObjectFactory*> registry = self.lock();
        if (!registry)
            return LuaVar();
        return (*registry)->getCppClassNames();
    };
    // The closure is left on top of the stack for assignFromStack to take, so nothing may be
    // pushed between these two lines.
    LuaState::pushWrapper(m_LuaState, std::move(names));
    framework["getCppClassNames"].assignFromStack();
}

ObjectFactory::~ObjectFactory() = default;

// A second registration under the same name replaces the first. The factory is stored even when no
// Lua class can be made, so native creation by that name still works.
void ObjectFactory::registerFactory(const std::string& name, const std::shared_ptr<Factory>& factory)
{
    m_Factories[name] = factory;
    if (factory && canMakeLuaClasses())
        factory->registerLuaClass(m_LuaState);
}

void ObjectFactory::registerSharedFactory(const std::string& name, const std::shared_ptr<SharedFactory>& factory)
{
    m_SharedFactories[name] = factory;
    if (factory && canMakeLuaClasses())
        factory->registerLuaClass(m_LuaState);
}

bool ObjectFactory::canMakeLuaClasses()
{
    if (!m_LuaState || !m_LuaState->rawState())
        return false;
    // Asked again at each registration, so classes registered after the function appears are made;
    // earlier ones are not retried. The flag below limits the message to one per factory object.
    if (LuaVar::globalsOf(m_LuaState).getField("createCppClass").isCallable())
        return true;
    // Without engine/core.lua (no data folder, or a broken script) every class would fail alike.
    if (!m_ReportedNoClassFunctions)
        logFormat("Error: engine/core.lua made no class functions; no Lua classes are made\n");
    m_ReportedNoClassFunctions = true;
    return false;
}

// The result is a set: class names are the keys and true is the value, so a name present in both
// maps appears once.
LuaVar ObjectFactory::getCppClassNames()
{
    if (!m_LuaState || !m_LuaState->rawState())
        return LuaVar();
    LuaVar names = m_LuaState->newTable();
    for (const auto& entry : m_Factories)
        names[entry.first] = true;
    for (const auto& entry : m_SharedFactories)
        names[entry.first] = true;
    return names;
}

// --- Lua classes -----------------------------------------------------------------------------

bool ObjectFactory::luaClassExists(LuaState* state, const std::string& className)
{
    if (!state || !state->rawState())
        return false;
    return state->getClass(className).toBoolean();
}

// createCppClass runs first and its result is dropped; the answer is what setupMetatable returns.
// With an empty base name the second argument is left out, so the script does not receive an empty
// string as a base.
LuaVar ObjectFactory::registerLuaClass(LuaState* state, const std::string& className, const std::string& baseName)
{
    if (!state || !state->rawState())
        return LuaVar();
    state->getGlobal("createCppClass").callWithString(className);
    if (baseName.empty())
        return state->getGlobal("setupMetatable").callWithString(className);
    return state->getGlobal("setupMetatable").call(className, baseName);
}

std::string ObjectFactory::topMostCppClassName(const std::string& className) const
{
    if (!m_LuaState || !m_LuaState->rawState())
        return std::string();
    const LuaVar name = m_LuaState->getGlobal("getTopMostCppClassName").callWithString(className);
    // Any result other than a string or number, such as nil for an unknown class, becomes an empty
    // name, which findFactory takes as having no native class.
    const int type = name.type();
    return type == LUA_TSTRING || type == LUA_TNUMBER ? name.toString() : std::string();
}

// Objects that are not a LuaObject, or whose peer is nil or false, are left as they are. Creation
// from a node passes a null table, and init then gets the peer alone.
void ObjectFactory::adopt(BaseObject* object, const std::string& className, bool scriptClass, const LuaVar* table) const
{
    auto* scriptable = dynamic_cast<LuaObject*>(object);
    if (!scriptable)
        return;
    LuaVar& peer = scriptable->getLuaVar();
    if (!peer.toBoolean())
        return;
    // An object built by an ancestor's factory needs the metatable of the class that was asked
    // for. It is set before init is read, so a lookup through the metatable reaches the script
    // class.
    if (scriptClass && m_LuaState)
        peer.setMetatable(m_LuaState->getClass(className));
    const LuaVar init = peer.getField("init");
    if (!init.isCallable())
        return;
    if (table)
        init.call(peer, *table);
    else
        init.call(peer);
}

// --- nodes -----------------------------------------------------------------------------------

template <typename Map>
typename Map::mapped_type ObjectFactory::findFactory(const Map& factories, const std::string& className,
                                                    bool& scriptClass) const
{
    scriptClass = false;
    auto found = factories.find(className);
    if (found == factories.end()) {
        // A class of the scripts: made as the native class it stands on.
        const std::string native = topMostCppClassName(className);
        found = native.empty() ? factories.end() : factories.find(native);
        // Set even if the native name has no factory either; createWith tests the factory before
        // it uses the flag.
        scriptClass = true;
    }
    return found == factories.end() ? typename Map::mapped_type() : found->second;
}

// The return type is deduced, so this definition must stay above its callers. For example, with a
// script class Hero standing on Sprite, the lookup of Hero fails, Sprite's factory builds the
// object, and adopt receives Hero with scriptClass true.
template <typename Map, typename Detail, typename Make>
auto ObjectFactory::createWith(const Map& factories, const std::string& className, Detail&& detail,
                               const LuaVar* table, Make&& make) const
{
    bool scriptClass = false;
    const auto factory = findFactory(factories, className, scriptClass);
    decltype(make(factory)) object;
    if (!factory) {
        // The detail callable runs only here, so a successful creation does not pay for composing
        // the table's debug text. A name registered with a null factory ends here too.
        showWarningMessage("Type not found: " + className + detail(), std::string());
        return object;
    }
    object = make(factory);
    if (object)
        adopt(object.get(), className, scriptClass, table);
    return object;
}

SmartPtr<GameNode> ObjectFactory::createFromNode(PropertyNode* node)
{
    if (!node)
        return SmartPtr<GameNode>();
    return createFromNodeByName(node->getTypeName(), node);
}

SmartPtr<GameNode> ObjectFactory::createFromNodeByName(const std::string& className, AbstractProperty* node)
{
    // A hook replaces the whole path: neither the factory lookup nor adopt runs here, and its
    // result is returned unchanged.
    if (m_CreateFromNodeHook)
        return m_CreateFromNodeHook(className, node, m_Factories);
    return createWith(
        m_Factories, className, [&] { return std::string("\n"); }, nullptr,
        [&](const auto& factory) { return factory->createFromNode(node); });
}

SmartPtr<GameNode> ObjectFactory::createFromTable(const LuaVar& table)
{
    const LuaVar className = table.getField("class");
    // A table without a string class makes a Sprite; createSharedFromTable has no such default and
    // returns an empty pointer without a warning.
    return create(className.isString() ? className.toString() : std::string("Sprite"), table);
}

SmartPtr<GameNode> ObjectFactory::create(const std::string& className, const LuaVar& table)
{
    if (m_CreateFromTableHook)
        return m_CreateFromTableHook(className, table, m_Factories);
    // The same table is used twice: the factory builds the object from it, then adopt passes it to
    // init.
    return createWith(
        m_Factories, className, [&] { return " in Lua " + table.toDebugString(std::string()) + "\n"; }, &table,
        [&](const auto& factory) { return factory->createFromTable(table); });
}

// --- shared objects --------------------------------------------------------------------------

std::shared_ptr<BaseObject> ObjectFactory::createSharedFromNode(PropertyNode* node)
{
    if (!node)
        return std::shared_ptr<BaseObject>();
    return createShared(node->getTypeName(), node);
}

std::shared_ptr<BaseObject> ObjectFactory::createShared(const std::string& className, PropertyNode* node)
{
    if (m_CreateSharedFromNodeHook)
        return m_CreateSharedFromNodeHook(className, node, m_SharedFactories);
    // The node may be null when this is called directly, so the warning text checks it; the
    // factory receives it as it is.
    return createWith(
        m_SharedFactories, className, [&] { return node ? " in " + node->getName() + " (Check: " + node->getTypeName() + ")" : std::string(); }, nullptr,
        [&](const auto& factory) { return factory->createFromNode(node); });
}

std::shared_ptr<BaseObject> ObjectFactory::createSharedFromTable(const LuaVar& table)
{
    const LuaVar className = table.getField("class");
    if (!className.isString())
        return std::shared_ptr<BaseObject>();
    return createSharedByName(className.toString(), table);
}

std::shared_ptr<BaseObject> ObjectFactory::createSharedByName(const std::string& className, const LuaVar& table)
{
    if (m_CreateSharedFromTableHook)
        return m_CreateSharedFromTableHook(className, table, m_SharedFactories);
    return createWith(
        m_SharedFactories, className, [&] { return " in Lua " + table.toDebugString(std::string()) + "\n"; }, &table,
        [&](const auto& factory) { return factory->createFromTable(table); });
}

} // namespace VQ2
