#pragma once

#include "core/PropertyNode.h"
#include "core/SmartPtr.h"

#include <memory>

namespace VQ2 {

class AbstractProperty;
class BaseObject;
class GameNode;
class LuaState;
class LuaVar;

// The factory of one class of scene nodes (held by SmartPtr), registered by name in the
// class registry. Each creatable class has a nested _Factory deriving from it.
class Factory {
public:
    virtual ~Factory() = default;
    // Creates or updates the class's Lua class, base classes first.
    virtual void registerLuaClass(LuaState* state) = 0;
    // A new object set up from a Lua description table.
    virtual SmartPtr<GameNode> createFromTable(const LuaVar& table) = 0;
    // A new object loaded from a property node.
    virtual SmartPtr<GameNode> createFromNode(AbstractProperty* property) = 0;
};

// The factory of a node class made by its default constructor and set up by its own readers:
// set for a Lua table, loadFromProperties for a property node. The class registers its Lua class
// with its static registerLuaClass.
template <typename Node> class NodeFactory : public Factory {
public:
    static std::shared_ptr<Factory> make(LuaState*) { return std::make_shared<NodeFactory<Node>>(); }
    void registerLuaClass(LuaState* state) override { Node::registerLuaClass(state); }
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        SmartPtr<Node> node(new Node());
        node->set(table);
        return node;
    }
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
    {
        SmartPtr<Node> node(new Node());
        node->loadFromProperties(dynamic_cast<PropertyNode*>(property));
        return node;
    }
};

// The same for classes held by shared pointers (modifiers, resources, painters, ...).
class SharedFactory {
public:
    virtual ~SharedFactory() = default;
    virtual void registerLuaClass(LuaState* state) = 0;
    virtual std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) = 0;
    virtual std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) = 0;
};

} // namespace VQ2
