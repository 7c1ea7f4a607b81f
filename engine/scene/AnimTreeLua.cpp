// The Lua class "AnimTree" and the animation functions of the tables `vqx` and `anim`.
#include "scene/AnimTree.h"

#include "app/Application.h"
#include "scene/ModifierLuaBinding.h"
#include "script/LuaCall.h"

namespace VQ2 {

using namespace ModifierLuaBinding;

namespace {

std::string nameAt(lua_State* state, int index)
{
    if (!lua_isstring(state, index))
        return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

int luaPauseAnimation(lua_State* state)
{
    setModifierPaused(findAnimation(nameAt(state, 1)), lua_toboolean(state, 2) != 0);
    return 0;
}

int luaCancelAnimation(lua_State* state)
{
    cancelModifier(findAnimation(nameAt(state, 1)));
    return 0;
}

int luaCompleteAnimation(lua_State* state)
{
    completeModifier(findAnimation(nameAt(state, 1)));
    return 0;
}

int luaCompleteAnimations(lua_State*)
{
    Application* application = getApplication();
    if (application && application->getAnimTree())
        application->getAnimTree()->completeAll();
    return 0;
}

int luaGet(lua_State* state)
{
    pushLuaObject(state, findAnimation(nameAt(state, 1)).get());
    return 1;
}

int luaAnimation(lua_State* state)
{
    std::unique_ptr<LuaState> holder;
    const LuaVar scene = valueAt(state, stateFor(state, holder), 1);
    std::shared_ptr<ModifierRoot> root = AnimTree::sceneRootOf(scene);
    // Without a scene there is nowhere to add the group: nil.
    pushLuaObject(state, root ? addModifierGroupToRoot(root, nameAt(state, 2)).get() : nullptr);
    return 1;
}

} // namespace

void AnimTree::registerLuaFunctions(LuaState* state)
{
    if (!state || !state->rawState())
        return;
    LuaVar vqx = globalTable(state, "vqx");
    setFunction(vqx, "pauseAnimation", luaPauseAnimation);
    setFunction(vqx, "cancelAnimation", luaCancelAnimation);
    setFunction(vqx, "completeAnimation", luaCompleteAnimation);
    setFunction(vqx, "completeAnimations", luaCompleteAnimations);
    LuaVar anim = globalTable(state, "anim");
    setFunction(anim, "get", luaGet);
    setFunction(anim, "animation", luaAnimation);
}

void AnimTree::registerLuaClass(LuaState* state)
{
    if (!scriptClassExists(state, "ModifierRoot"))
        Modifier::registerRootLuaClass(state);
    registerScriptClass(state, "AnimTree", "ModifierRoot");
    registerLuaFunctions(state);
}

void AnimTree::publishTree(LuaState* state, const std::shared_ptr<AnimTree>& tree)
{
    if (!state || !state->rawState() || !tree)
        return;
    LuaVar anim = globalTable(state, "anim");
    anim["animtree"] = tree->getLuaVar();
}

} // namespace VQ2
