/*
 * Builds a named group of resources from a property node and answers what in it is still to be
 * loaded. readProperties has the object factory turn child nodes into resources and files them
 * through addResource. isLoaded and nextUnloaded walk that map and ask the resources themselves,
 * so the section keeps no load state of its own.
 */
#include "resources/ResourceSection.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "resources/ResourceObject.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void ResourceSection::readProperties(PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("name"))
        m_Name = propertyToString(node->getPropertyRef("name"));
    if (node->hasProperty("ondemand"))
        m_OnDemand = propertyToBool(node->getPropertyRef("ondemand"));
    // Name and on-demand flag are set by now, so without an application or registry the section
    // still comes out, only without new resources.
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    if (!registry)
        return;
    for (const PropertyPtr& child : node->children()) {
        if (!child || !child->isNode())
            continue;
        auto* childNode = static_cast<PropertyNode*>(child.get());
        // The cast gives null for an object that is no ResourceObject, and such a child is left
        // out.
        auto resource = std::dynamic_pointer_cast<ResourceObject>(registry->createSharedFromNode(childNode));
        if (resource)
            addResource(child->getName(), resource);
    }
}

void ResourceSection::addResource(const std::string& name, const std::shared_ptr<ResourceObject>& resource)
{
    m_Items[name] = resource;
}

bool ResourceSection::isLoaded() const
{
    if (m_OnDemand)
        return true;
    for (const auto& item : m_Items) {
        if (item.second && !item.second->isLoaded())
            return false;
    }
    return true;
}

std::shared_ptr<ResourceObject> ResourceSection::nextUnloaded() const
{
    // Does not look at m_OnDemand: an on-demand section reports true from isLoaded and can still
    // hand out a resource here.
    for (const auto& item : m_Items) {
        if (item.second && !item.second->isLoaded())
            return item.second;
    }
    return std::shared_ptr<ResourceObject>();
}

void ResourceSection::prepareAll(ResourceManager* manager)
{
    for (const auto& item : m_Items) {
        if (item.second)
            item.second->prepare(manager);
    }
}

std::shared_ptr<ResourceObject> ResourceSection::getResource(const std::string& name) const
{
    auto found = m_Items.find(name);
    return found == m_Items.end() ? std::shared_ptr<ResourceObject>() : found->second;
}

std::shared_ptr<SharedFactory> ResourceSection::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void ResourceSection::_Factory::registerLuaClass(LuaState*) {}

std::shared_ptr<BaseObject> ResourceSection::_Factory::createFromTable(const LuaVar& table)
{
    auto section = std::make_shared<ResourceSection>();
    section->readTable(table);
    return section;
}

std::shared_ptr<BaseObject> ResourceSection::_Factory::createFromNode(AbstractProperty* property)
{
    auto section = std::make_shared<ResourceSection>();
    // A property that is no node casts to null, and readProperties then leaves the section at its
    // defaults.
    section->readProperties(dynamic_cast<PropertyNode*>(property));
    return section;
}

} // namespace VQ2
