// The Lua class "ParticleEffect".

#include "core/PropertyNode.h"
#include "scene/ParticleEffect.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar ParticleEffect::registerLuaClass(LuaState* state)
{
    // Without a usable Lua state nothing is registered and the result is an empty LuaVar.
    if (!state || !state->rawState())
        return LuaVar();
    // The base class comes first, and only when the state lacks it, so that an existing Sprite
    // class is not registered a second time.
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "ParticleEffect", "Sprite");
    if (!classTable.isTable())
        return classTable;
    LuaState::pushMethod(state, &ParticleEffect::addInitialTime);
    bindClassMember(classTable, nullptr, "addInitialTime");
    // start has to be bound before the alias below, which reads its table entry; the other way
    // round, play would copy nil.
    LuaState::pushMethod(state, &ParticleEffect::start);
    bindClassMember(classTable, nullptr, "start");
    // One function value under both names.
    classTable["play"] = classTable["start"];
    LuaState::pushMethod(state, &ParticleEffect::stop);
    bindClassMember(classTable, nullptr, "stop");
    return classTable;
}

std::shared_ptr<Factory> ParticleEffect::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void ParticleEffect::_Factory::registerLuaClass(LuaState* state)
{
    // The qualified name picks the effect's static function; a bare call would find this override
    // and recurse.
    ParticleEffect::registerLuaClass(state);
}

SmartPtr<GameNode> ParticleEffect::_Factory::createFromTable(const LuaVar& table)
{
    SmartPtr<ParticleEffect> effect(new ParticleEffect());
    effect->set(table);
    return effect;
}

SmartPtr<GameNode> ParticleEffect::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<ParticleEffect> effect(new ParticleEffect());
    // A property of another type casts to null, and the effect then comes back with its defaults.
    effect->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return effect;
}

} // namespace VQ2
