/*
 * Loads a sprite that also carries a location name.
 */
#include "scenes/Portal.h"

#include "core/PropertyNode.h"
#include "gui/Scene.h"

Portal::Portal()
{
    setLuaClass("Portal");
}

Portal::~Portal() = default;

void Portal::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Sprite::loadFromProperties(node);
    if (!node)
        return;
    const std::string data1 = node->getString("data1");
    // An absent or empty "data1" leaves the earlier name in place, which is empty on a new portal.
    if (!data1.empty())
        m_data1 = data1;
}

VQ2::LuaVar Portal::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Sprite>(state, "Portal", "Sprite");
}
