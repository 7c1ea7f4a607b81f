/*
 * Fills a section from a Lua table: name and on-demand flag first, then the tables in "items",
 * which the object factory turns into resources for addResource. Name and flag are taken only when
 * they have the right type and otherwise keep their values.
 */
#include "resources/ResourceSection.h"

#include "app/Application.h"
#include "resources/ResourceObject.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void ResourceSection::readTable(const LuaVar& table)
{
    if (!table.isTable())
        return;
    const LuaVar name = table.getField("name");
    if (name.isString())
        m_Name = name.toString();
    const LuaVar onDemand = table.getField("ondemand");
    if (onDemand.isBoolean())
        m_OnDemand = onDemand.toBoolean();
    const LuaVar items = table.getField("items");
    if (!items.isTable())
        return;
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    if (!registry)
        return;
    // Kept from one item to the next: an item without an id takes the previous one's.
    std::string id;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const LuaVar item = it.value();
        if (!item.isTable())
            continue;
        const LuaVar itemId = item.getField("id");
        if (itemId.isString())
            id = itemId.toString();
        // The id is already taken over at this point, so an item that yields no ResourceObject
        // still passes its id on to the next.
        auto resource = std::dynamic_pointer_cast<ResourceObject>(registry->createSharedFromTable(item));
        if (resource)
            addResource(id, resource);
    }
}

} // namespace VQ2
