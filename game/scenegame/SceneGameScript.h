#pragma once
// How the play scene talks to the game scripts: calls of Lua global functions by name, one
// wrapper per argument shape; readers of the values the scripts give back; modifiers that call
// one of the scene's operations when a timed sequence reaches them; and small helpers on the
// scene's arrays. Every call is protected: a missing function or a script error is absorbed and
// the scene goes on.

#include "core/Rand.h"
#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "core/WeakPtr.h"
#include "scene/ModifierFunction.h"
#include "script/LuaVar.h"

#include <memory>
#include <string>

namespace VQ2 {
class GameNode;
class ImageFrame;
class LuaObject;
} // namespace VQ2

class FindableItem;
class SceneGame;

namespace SceneScript {

// The value of the Lua global of that name at the time of the call; nil when it is not defined
// or there is no Lua state.
VQ2::LuaVar global(const std::string& name);

// The call wrappers: the function's value and the arguments, in order; the call's first result.
// Objects arrive as their Lua peers (nil for null), numbers as Lua numbers, flags as booleans.
using Object = VQ2::LuaObject*;
VQ2::LuaVar call(const VQ2::LuaVar& function);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c, Object d);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double number);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, double first, double second, Object b);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double first, double second, Object c);
VQ2::LuaVar callWithFlag(const VQ2::LuaVar& function, Object a, Object b, bool flag);
VQ2::LuaVar call(const VQ2::LuaVar& function, double first, double second);
VQ2::LuaVar call(const VQ2::LuaVar& function, const std::string& text);

// The same, looking the global up by name first.
template <typename... Args> VQ2::LuaVar callGlobal(const std::string& name, Args... arguments)
{
    return call(global(name), arguments...);
}

// Value readers. A missing table or field reads nil.
VQ2::LuaVar field(const VQ2::LuaVar& table, const char* name);
VQ2::LuaVar widthOf(const VQ2::LuaVar& table);
VQ2::LuaVar heightOf(const VQ2::LuaVar& table);
VQ2::LuaVar moveInFrontOfOf(const VQ2::LuaVar& table);
// True only when the value is a string equal to the text.
bool equalsText(const VQ2::LuaVar& value, const std::string& text);
// A number or numeric text as a float; anything else 0.
float toFloat(const VQ2::LuaVar& value);
// A boolean as "true"/"false", a number in decimal, a text unchanged, anything else empty.
std::string toText(const VQ2::LuaVar& value);

// Publishes the node as the Lua global "gLocation" (nil for null).
void publishLocation(VQ2::GameNode* node);

// Array helpers.
// Drops the last text; nothing on an empty list.
void dropLastText(VQ2::VQVector<VQ2::UTF8String>& list);
// Makes the target a copy of the source; copying a list onto itself does nothing.
template <typename T> void copyList(VQ2::VQVector<T*>& target, const VQ2::VQVector<T*>& source)
{
    if (&target == &source)
        return;
    target.clear();
    target.reserve(source.size());
    for (T* element : source)
        target.push_back(element);
}
// Room for the count: the capacity at least 16, doubled until it fits.
template <typename T> void makeRoom(VQ2::VQVector<T>& list, int32_t count)
{
    int32_t capacity = list.capacity() < 16 ? 16 : list.capacity();
    while (capacity < count)
        capacity *= 2;
    list.reserve(capacity);
}
// Shuffles every element in place with the process-wide generator.
template <typename T> void shuffle(VQ2::VQVector<T>& list)
{
    VQ2::shuffleProcessWide(list);
}

// Copies the overlapping block of two frames (the smaller width and height) from the source's
// origin to the target's; false when nothing was copied.
bool copyOverlap(VQ2::ImageFrame& source, VQ2::ImageFrame& target);

// The scene as a node and back (the scene's class is only declared here).
VQ2::GameNode* sceneNode(SceneGame* scene);
SceneGame* asScene(VQ2::GameNode* node);

// A modifier that calls the scene's operation with the values bound now, when a timed sequence
// reaches it; its client is the node when one is given. A scene that is gone by then is left alone.
template <typename... Params, typename... Values>
std::shared_ptr<VQ2::ModifierFunction> makeMemberCallModifier(VQ2::GameNode* node, SceneGame* scene,
                                                              void (SceneGame::*operation)(Params...),
                                                              Values... values)
{
    VQ2::WeakPtr<VQ2::GameNode> weak(sceneNode(scene));
    return VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(node), [weak, operation, values...] {
        VQ2::SmartPtr<VQ2::GameNode> live = weak.lock();
        if (SceneGame* target = asScene(live.get()))
            (target->*operation)(values...);
    });
}
// The same with a free function of an item and two whole numbers.
std::shared_ptr<VQ2::ModifierFunction> makeFreeCallModifier(VQ2::GameNode* node,
                                                            void (*function)(FindableItem*, int, int),
                                                            FindableItem* item, int first, int second);

} // namespace SceneScript
