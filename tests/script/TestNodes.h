/*
 * Supplies the classes and factories from which the registry tests make their objects, and an XML
 * reader that builds the property nodes for them. A factory template calls the static
 * registerLuaClass of its type to publish the Lua class, then constructs objects and passes on or
 * notes the source they came from. The node classes are held by SmartPtr, the other two by
 * shared_ptr. Public fields record which route made an object, so that tests can check it.
 */
#pragma once

#include "core/BaseObject.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "scene/GameNode.h"
#include "script/Factory.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace VQ2Test {

// Small stand-ins for the engine's node and modifier classes: a peer made in the constructor,
// the Lua class of the most derived class, set-up from property nodes and tables, a _Factory.
class TestSprite : public VQ2::GameNode {
public:
    // Runs before the constructor of a derived class: the peer of a TestButton is first given
    // TestSprite and then TestButton, and the last call wins.
    TestSprite() { setLuaClass("TestSprite"); }

    void loadFromProperties(const VQ2::PropertyNode* node) override
    {
        // The marker tells a call without a node from a node without an id, whose name is empty.
        loadedFrom = node ? node->getName() : "<null>";
        if (node)
            label = node->getString("label");
    }
    void set(const VQ2::LuaVar& table) override
    {
        setupFromTable(table);
        setFromTable = true;
        table.readStringField("label", label);
    }
    const std::string& getLabel() const { return label; }
    void setLabel(const std::string& text) { label = text; }

    static void registerLuaClass(VQ2::LuaState* state)
    {
        VQ2::LuaVar cls = VQ2::ObjectFactory::registerLuaClass(state, "TestSprite", "");
        // pushMethod leaves the function on the Lua stack and assignFromStack stores it from
        // there, so each push must be followed by its own assignment.
        VQ2::LuaState::pushMethod(state, &TestSprite::getLabel);
        cls["getLabel"].assignFromStack();
        // The getter is the same function as the method, so obj.label and obj:getLabel() give the
        // same result.
        cls.getGetters()["label"] = VQ2::LuaVar(cls["getLabel"]);
        VQ2::LuaState::pushMethod(state, &TestSprite::setLabel);
        cls["setLabel"].assignFromStack();
        cls.getSetters()["label"] = VQ2::LuaVar(cls["setLabel"]);
        VQ2::LuaState::pushFunction(state, &VQ2::luaValueToString);
        cls["__tostring"].assignFromStack();
    }

    template <typename T> class NodeFactory : public VQ2::Factory {
    public:
        // The call is resolved at compile time. A T without a registerLuaClass of its own would
        // use the inherited one and publish its base's name instead.
        void registerLuaClass(VQ2::LuaState* state) override { T::registerLuaClass(state); }
        VQ2::SmartPtr<VQ2::GameNode> createFromTable(const VQ2::LuaVar& table) override
        {
            // The pointer holds the object before set runs, so a reference taken and released
            // during set cannot destroy it.
            VQ2::SmartPtr<T> object(new T());
            object->set(table);
            return object;
        }
        VQ2::SmartPtr<VQ2::GameNode> createFromNode(VQ2::AbstractProperty* property) override
        {
            VQ2::SmartPtr<T> object(new T());
            // The cast gives null for a null property and for one that is not a node; the object
            // is still made, with loadedFrom set to the marker.
            object->loadFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
            return object;
        }
    };
    using _Factory = NodeFactory<TestSprite>;

    std::string loadedFrom;
    bool setFromTable = false;
    std::string label;
};

class TestButton : public TestSprite {
public:
    TestButton() { setLuaClass("TestButton"); }
    static void registerLuaClass(VQ2::LuaState* state)
    {
        // The base class has to be there before it is named as a base. An existing one is left as
        // it is, along with anything scripts have added to it.
        if (!VQ2::ObjectFactory::luaClassExists(state, "TestSprite"))
            TestSprite::registerLuaClass(state);
        VQ2::ObjectFactory::registerLuaClass(state, "TestButton", "TestSprite");
    }
    using _Factory = NodeFactory<TestButton>;
};

// A shared-pointer class with a peer, and one without.
class TestModifier : public VQ2::BaseObject, public VQ2::LuaObject {
public:
    TestModifier()
    {
        // The peer comes first, as setLuaClass works on it. In a constructor the virtual call runs
        // this class's own version.
        createLuaPeer();
        setLuaClass("TestModifier");
    }
    // Detached here because m_Peer and this getLuaVar are already gone when the destructor of
    // LuaObject runs.
    ~TestModifier() override { detachFromLua(); }
    VQ2::LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }
    static void registerLuaClass(VQ2::LuaState* state)
    {
        VQ2::ObjectFactory::registerLuaClass(state, "TestModifier", "");
    }
    bool fromNode = false;
    bool fromTable = false;

private:
    VQ2::LuaVar m_Peer;
};

// Has no LuaObject base and so no peer, yet its class name is still published to Lua.
class TestResource : public VQ2::BaseObject {
public:
    static void registerLuaClass(VQ2::LuaState* state)
    {
        VQ2::ObjectFactory::registerLuaClass(state, "TestResource", "");
    }
    bool fromNode = false;
    bool fromTable = false;
};

// Ignores the content of the table or node and only marks the route taken. T needs a default
// constructor, a static registerLuaClass and both flags.
template <typename T> class SharedTestFactory : public VQ2::SharedFactory {
public:
    void registerLuaClass(VQ2::LuaState* state) override { T::registerLuaClass(state); }
    std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar&) override
    {
        auto object = std::make_shared<T>();
        object->fromTable = true;
        return object;
    }
    std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty*) override
    {
        auto object = std::make_shared<T>();
        object->fromNode = true;
        return object;
    }
};

// A property tree from XML: the element name is the type, "id" the name; an element with a
// "value" attribute is a value of that type.
inline std::shared_ptr<VQ2::PropertyNode> nodeFromXml(const TiXmlElement* element)
{
    const char* id = element->Attribute("id");
    // A missing id becomes an empty name, since a std::string must not be built from a null
    // pointer.
    auto node = std::make_shared<VQ2::PropertyNode>(id ? id : "", element->Value());
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* childId = child->Attribute("id");
        // An empty value attribute still makes a value, as only its presence is tested. Child
        // elements of such an element are not read.
        if (const char* value = child->Attribute("value"))
            node->addValue(new VQ2::PropertyValue(childId ? childId : "", child->Value(), value));
        else
            node->add(nodeFromXml(child));
    }
    return node;
}

inline std::shared_ptr<VQ2::PropertyNode> parseXml(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    // The elements belong to document and die with it on return, so the tree is built before then.
    // Text without an element gives an empty pointer.
    const TiXmlElement* root = document.RootElement();
    return root ? nodeFromXml(root) : std::shared_ptr<VQ2::PropertyNode>();
}

} // namespace VQ2Test
