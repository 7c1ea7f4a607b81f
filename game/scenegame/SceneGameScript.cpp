/*
 * Holds the helpers that need SceneGame as a complete type: the header only declares the class, so
 * its member-call template goes through sceneNode's upcast and asScene's dynamic_cast here.
 */
#include "scenegame/SceneGameScript.h"

#include "render/ImageFrame.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"

#include <algorithm>

namespace SceneScript {

void dropLastText(VQ2::VQVector<VQ2::UTF8String>& list)
{
    if (!list.empty())
        list.pop_back();
}

bool copyOverlap(VQ2::ImageFrame& source, VQ2::ImageFrame& target)
{
    const int width = std::min(source.getWidth(), target.getWidth());
    const int height = std::min(source.getHeight(), target.getHeight());
    if (width <= 0 || height <= 0)
        return false;
    return source.copyTo(target, width, height);
}

VQ2::GameNode* sceneNode(SceneGame* scene)
{
    return scene;
}

SceneGame* asScene(VQ2::GameNode* node)
{
    return dynamic_cast<SceneGame*>(node);
}

// The item is bound as a plain pointer, not a weak one as the scene is in makeMemberCallModifier,
// so it must live until the modifier fires. Only a null function is caught.
std::shared_ptr<VQ2::ModifierFunction> makeFreeCallModifier(VQ2::GameNode* node,
                                                            void (*function)(FindableItem*, int, int),
                                                            FindableItem* item, int first, int second)
{
    return VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(node), [function, item, first, second] {
        if (function)
            function(item, first, second);
    });
}

} // namespace SceneScript
