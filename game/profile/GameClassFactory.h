#pragma once
// The one factory template of the game's classes. A node class (scene, dialog, scene object,
// transition) is made with its default constructor, or with the application's scene manager when
// it takes one, and set up by set (Lua table) or loadFromProperties (property node); a class held
// by shared pointers (player, score entry) is set up by readFromLua or readFromProperties. Neither
// runs the Lua peer's init: the class registry does that.

#include "core/PropertyNode.h"
#include "gui/Dialog.h"
#include "script/Factory.h"
#include "script/LuaVar.h"

#include <memory>
#include <type_traits>

template <typename X> class GameClassFactory : public VQ2::Factory {
public:
    static std::shared_ptr<VQ2::Factory> make(VQ2::LuaState*) { return std::make_shared<GameClassFactory<X>>(); }
    void registerLuaClass(VQ2::LuaState* state) override { X::registerLuaClass(state); }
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
    static X* construct()
    {
        if constexpr (std::is_constructible_v<X, VQ2::SceneManager*>)
            return new X(VQ2::applicationSceneManager());
        else
            return new X();
    }
};

template <typename X> class GameSharedClassFactory : public VQ2::SharedFactory {
public:
    static std::shared_ptr<VQ2::SharedFactory> make(VQ2::LuaState*)
    {
        return std::make_shared<GameSharedClassFactory<X>>();
    }
    void registerLuaClass(VQ2::LuaState* state) override { X::registerLuaClass(state); }
    std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar& table) override
    {
        std::shared_ptr<X> object = std::make_shared<X>();
        object->readFromLua(table);
        return object;
    }
    // A property that is not a node reaches the reader as null, which then reads nothing.
    std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty* property) override
    {
        std::shared_ptr<X> object = std::make_shared<X>();
        object->readFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
        return object;
    }
};
