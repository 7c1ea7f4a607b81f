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
    setFunction(vqx, "pauseAnimation",
                wrapped(state, std::function<void(std::string, bool)>([](std::string name, bool paused) {
                            setModifierPaused(findAnimation(name), paused);
                        })));
    setFunction(vqx, "cancelAnimation", wrapped(state, std::function<void(std::string)>([](std::string name) {
                                                    cancelModifier(findAnimation(name));
                                                })));
    setFunction(vqx, "completeAnimation", wrapped(state, std::function<void(std::string)>([](std::string name) {
                                                      completeModifier(findAnimation(name));
                                                  })));
    setFunction(vqx, "completeAnimations", wrapped(state, std::function<void()>([] {
                                                       Application* application = getApplication();
                                                       if (application && application->getAnimTree())
                                                           application->getAnimTree()->completeAll();
                                                   })));
    LuaVar anim = globalTable(state, "anim");
    // The found modifier lives in the tree: the pointer outlasts the call.
    setFunction(anim, "get", wrapped(state, std::function<Modifier*(std::string)>([](std::string name) {
                                         return findAnimation(name).get();
                                     })));
    // Kept native: a scene is a table, and called without a name the wrapper would take the
    // scene apart as named arguments instead of handing it on.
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
