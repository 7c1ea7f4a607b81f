/*
 * A resource kind that reads no file content: it counts as loaded from construction, and its
 * payload is the resource itself.
 */
#include "resources/ResourceScript.h"

#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"

namespace VQ2 {

ResourceScript::ResourceScript()
{
    setLoaded();
}

ResourceScript::~ResourceScript() = default;

void ResourceScript::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (node && node->hasProperty("reloadable"))
        m_Reloadable = propertyToBool(node->getPropertyRef("reloadable"));
}

void ResourceScript::load(ResourceManager*)
{
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceScript::getObject()
{
    // Needs an owning shared pointer, which createFromNode provides through make_shared.
    return sharedFromThis<BaseObject>();
}

std::shared_ptr<BaseObject> ResourceScript::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceScript>();
    // A property that isn't a PropertyNode casts to null, leaving the defaults.
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
