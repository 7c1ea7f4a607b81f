#include "script/ObjectFactory.h"

#include "app/PropertyNode.h"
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
    std::weak_ptr<ObjectFactory*> self = m_Self;
    std::function<LuaVar()> names = [self]() -> LuaVar {
        std::shared_ptr<ObjectFactory*> registry = self.lock();
        if (!registry)
            return LuaVar();
        return (*registry)->getCppClassNames();
    };
    LuaState::pushWrapper(m_LuaState, std::move(names));
    framework["getCppClassNames"].assignFromStack();
}

ObjectFactory::~ObjectFactory() = default;

void ObjectFactory::registerFactory(const std::string& name, const std::shared_ptr<Factory>& factory)
{
    m_Factories[name] = factory;
    if (factory && m_LuaState && m_LuaState->rawState())
        factory->registerLuaClass(m_LuaState);
}

void ObjectFactory::registerSharedFactory(const std::string& name, const std::shared_ptr<SharedFactory>& factory)
{
    m_SharedFactories[name] = factory;
    if (factory && m_LuaState && m_LuaState->rawState())
        factory->registerLuaClass(m_LuaState);
}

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
    const int type = name.type();
    return type == LUA_TSTRING || type == LUA_TNUMBER ? name.toString() : std::string();
}

void ObjectFactory::adopt(BaseObject* object, const std::string& className, bool scriptClass, const LuaVar* table) const
{
    auto* scriptable = dynamic_cast<LuaObject*>(object);
    if (!scriptable)
        return;
    LuaVar& peer = scriptable->getLuaVar();
    if (!peer.toBoolean())
        return;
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
        scriptClass = true;
    }
    return found == factories.end() ? typename Map::mapped_type() : found->second;
}

SmartPtr<GameNode> ObjectFactory::createFromNode(PropertyNode* node)
{
    if (!node)
        return SmartPtr<GameNode>();
    return createFromNodeByName(node->getTypeName(), node);
}

SmartPtr<GameNode> ObjectFactory::createFromNodeByName(const std::string& className, AbstractProperty* node)
{
    if (m_CreateFromNodeHook)
        return m_CreateFromNodeHook(className, node, m_Factories);
    SmartPtr<GameNode> object;
    bool scriptClass = false;
    const auto factory = findFactory(m_Factories, className, scriptClass);
    if (!factory) {
        showWarningMessage("Type not found: " + className + "\n", std::string());
        return object;
    }
    object = factory->createFromNode(node);
    if (object)
        adopt(object.get(), className, scriptClass, nullptr);
    return object;
}

SmartPtr<GameNode> ObjectFactory::createFromTable(const LuaVar& table)
{
    const LuaVar className = table.getField("class");
    return create(className.isString() ? className.toString() : std::string("Sprite"), table);
}

SmartPtr<GameNode> ObjectFactory::create(const std::string& className, const LuaVar& table)
{
    if (m_CreateFromTableHook)
        return m_CreateFromTableHook(className, table, m_Factories);
    SmartPtr<GameNode> object;
    bool scriptClass = false;
    const auto factory = findFactory(m_Factories, className, scriptClass);
    if (!factory) {
        showWarningMessage("Type not found: " + className + " in Lua " + table.toDebugString(std::string()) + "\n",
                           std::string());
        return object;
    }
    object = factory->createFromTable(table);
    if (object)
        adopt(object.get(), className, scriptClass, &table);
    return object;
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
    std::shared_ptr<BaseObject> object;
    bool scriptClass = false;
    const auto factory = findFactory(m_SharedFactories, className, scriptClass);
    if (!factory) {
        std::string text = "Type not found: " + className;
        if (node)
            text += " in " + node->getName() + " (Check: " + node->getTypeName() + ")";
        showWarningMessage(text, std::string());
        return object;
    }
    object = factory->createFromNode(node);
    if (object)
        adopt(object.get(), className, scriptClass, nullptr);
    return object;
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
    std::shared_ptr<BaseObject> object;
    bool scriptClass = false;
    const auto factory = findFactory(m_SharedFactories, className, scriptClass);
    if (!factory) {
        showWarningMessage("Type not found: " + className + " in Lua " + table.toDebugString(std::string()) + "\n",
                           std::string());
        return object;
    }
    object = factory->createFromTable(table);
    if (object)
        adopt(object.get(), className, scriptClass, &table);
    return object;
}

} // namespace VQ2
