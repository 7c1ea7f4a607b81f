/*
 * Fills a script resource from a Lua table: the factory makes a ResourceScript with its defaults
 * and hands it the table, whose base keys are read before "reloadable".
 */
#include "resources/ResourceScript.h"

#include "script/LuaVar.h"

namespace VQ2 {

void ResourceScript::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    // Without a table m_Reloadable keeps its value, which is true on a new resource.
    if (table.isTable())
        table.readBoolField("reloadable", m_Reloadable);
}

void ResourceScript::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceScript");
}

void ResourceScript::_Factory::registerLuaClass(LuaState* state)
{
    ResourceScript::registerLuaClass(state);
}

std::shared_ptr<BaseObject> ResourceScript::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceScript>();
    resource->readTable(table);
    return resource;
}

} // namespace VQ2
