#pragma once
// The one factory template of the game's classes. A node class (scene, dialog, scene object,
// transition) is made with its default constructor, or with the application's scene manager when
// it takes one, and set up by set (Lua table) or loadFromProperties (property node); a class held
// by shared pointers (player, score entry) is set up by readFromLua or readFromProperties. Each
// object made takes the Lua class its registration made, so that scripts see the game's class and
// not the framework base it was built on. Neither runs the Lua peer's init: the class registry
// does that.

#include "core/PropertyNode.h"
#include "gui/Dialog.h"
#include "script/Factory.h"
#include "script/LuaObject.h"
#include "script/LuaVar.h"

#include <memory>
#include <string>
#include <type_traits>

// The name of the Lua class that a class's static registration made; empty without a Lua state.
template <typename X> std::string registerGameLuaClass(VQ2::LuaState* state)
{
    const VQ2::LuaVar classTable = X::registerLuaClass(state);
    return classTable.isTable() ? classTable.getField("__name").toString() : std::string();
}

// Gives the object the class unless no class was registered (no Lua state).
inline void adoptGameLuaClass(VQ2::LuaObject* object, const std::string& luaClass)
{
    if (object && !luaClass.empty())
        object->setLuaClass(luaClass);
}

template <typename X> class GameClassFactory : public VQ2::Factory {
public:
    static std::shared_ptr<VQ2::Factory> make(VQ2::LuaState*) { return std::make_shared<GameClassFactory<X>>(); }
    void registerLuaClass(VQ2::LuaState* state) override { m_LuaClass = registerGameLuaClass<X>(state); }
    VQ2::SmartPtr<VQ2::GameNode> createFromTable(const VQ2::LuaVar& table) override
    {
        VQ2::SmartPtr<X> node(construct());
        node->set(table);
        return node;
    }
    VQ2::SmartPtr<VQ2::GameNode> createFromNode(VQ2::AbstractProperty* property) override
    {
        VQ2::SmartPtr<X> node(construct());
        node->loadFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
        return node;
    }

private:
    X* construct() const
    {
        X* node = nullptr;
        if constexpr (std::is_constructible_v<X, VQ2::SceneManager*>)
            node = new X(VQ2::applicationSceneManager());
        else
            node = new X();
        adoptGameLuaClass(node, m_LuaClass);
        return node;
    }

    std::string m_LuaClass;
};

template <typename X> class GameSharedClassFactory : public VQ2::SharedFactory {
public:
    static std::shared_ptr<VQ2::SharedFactory> make(VQ2::LuaState*)
    {
        return std::make_shared<GameSharedClassFactory<X>>();
    }
    void registerLuaClass(VQ2::LuaState* state) override { m_LuaClass = registerGameLuaClass<X>(state); }
    std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar& table) override
    {
        std::shared_ptr<X> object = construct();
        object->readFromLua(table);
        return object;
    }
    // A property that is not a node reaches the reader as null, which then reads nothing.
    std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty* property) override
    {
        std::shared_ptr<X> object = construct();
        object->readFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
        return object;
    }

private:
    std::shared_ptr<X> construct() const
    {
        std::shared_ptr<X> object = std::make_shared<X>();
        if constexpr (std::is_base_of_v<VQ2::LuaObject, X>)
            adoptGameLuaClass(object.get(), m_LuaClass);
        return object;
    }

    std::string m_LuaClass;
};
