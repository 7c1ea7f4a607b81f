#pragma once
// What the particles example does once the manifest has run, shared with its test: runs
// scripts/particles.lua (with say(text) as a line of the log) and makes the effect "glow" follow
// the node "mover". False when the script made no such pair.

#include "core/Log.h"
#include "scene/GameTree.h"
#include "scene/ParticleEffect.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>
#include <string>

namespace ParticlesScript {

inline bool run(VQ2::LuaState& lua, VQ2::GameNode& root)
{
    VQ2::LuaState::pushWrapper(
        &lua, std::function<void(std::string)>([](std::string text) { VQ2::logFormat("%s\n", text.c_str()); }));
    lua.getGlobals()["say"].assignFromStack();
    lua.doFile("scripts/particles.lua");
    auto* glow = dynamic_cast<VQ2::ParticleEffect*>(root.findChild("glow", true));
    VQ2::GameNode* mover = root.findChild("mover", true);
    if (!glow || !mover)
        return false;
    glow->setFollowTarget(VQ2::SmartPtr<VQ2::GameNode>(mover));
    return true;
}

} // namespace ParticlesScript
