/*
 * Makes font resources for scripts: the factory gives each new resource its renderer, fills it
 * from the Lua table and returns it without calling load.
 */
#include "resources/ResourceFont.h"

#include "script/LuaVar.h"

namespace VQ2 {

void ResourceFont::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceFont");
}

void ResourceFont::_Factory::registerLuaClass(LuaState* state)
{
    ResourceFont::registerLuaClass(state);
}

std::shared_ptr<BaseObject> ResourceFont::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceFont>(m_Renderer);
    resource->readTable(table);
    return resource;
}

} // namespace VQ2
