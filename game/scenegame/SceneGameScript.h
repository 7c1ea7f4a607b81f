#pragma once
// The play scene's helpers beside its calls into the game scripts (dialogs/GameScript.h):
// modifiers that call one of the scene's operations when a timed sequence reaches them, and small
// helpers on the scene's arrays.

#include "core/Rand.h"
#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "core/WeakPtr.h"
#include "dialogs/GameScript.h"
#include "scene/ModifierFunction.h"

#include <memory>

namespace VQ2 {
class GameNode;
class ImageFrame;
} // namespace VQ2

class FindableItem;
class SceneGame;

namespace SceneScript {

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
