/*
 * Fills a resource's path and archive mode from a script table, and registers the Lua classes of
 * the resource kinds under one common base.
 */
#include "resources/ResourceObject.h"

#include "core/Files.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void ResourceObject::readTable(const LuaVar& table)
{
    if (!table.isTable())
        return;
    // A number is not taken as a file name.
    const LuaVar file = table.getField("file");
    if (file.isString())
        m_File = normalizeRelativePath(file.toString());
    const LuaVar archive = table.getField("archive");
    if (archive.isString()) {
        const int32_t mode = archiveModeOf(archive.toString());
        // An unknown name gives -1 and leaves the mode unchanged.
        if (mode >= 0)
            m_ArchiveMode = mode;
    }
}

void ResourceObject::registerLuaClass(LuaState* state)
{
    ObjectFactory::registerLuaClass(state, "ResourceObject", std::string());
}

void ResourceObject::registerKindLuaClass(LuaState* state, const std::string& className)
{
    // The base has to exist before a kind names it as parent; the check keeps later kinds from
    // registering it again.
    if (!ObjectFactory::luaClassExists(state, "ResourceObject"))
        registerLuaClass(state);
    ObjectFactory::registerLuaClass(state, className, "ResourceObject");
}

} // namespace VQ2
