#pragma once
// Small helpers the play scene's source files share.

#include "app/Application.h"
#include "gui/SceneManager.h"
#include "resources/ResourceManager.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"

#include <cctype>
#include <functional>
#include <string>

namespace SceneGameSupport {

inline VQ2::ResourceManager* resourceManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getResourceManager() : nullptr;
}

inline VQ2::SceneManager* sceneManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getSceneManager() : nullptr;
}

inline std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The middle of the node on screen, or its place when it has no size: where a zoom aims, an item
// sparkles, and a portal's wormhole, rune and monocle cover stand.
inline VQ2::PointF screenCentreOf(VQ2::GameNode* node)
{
    const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(node, false);
    if (box.maxX > box.minX && box.maxY > box.minY)
        return VQ2::PointF((box.minX + box.maxX) / 2.0f, (box.minY + box.maxY) / 2.0f);
    return node->getScreenPoint();
}

// Shows the sprite only within the upper half of its quad: a rectangle as wide as the quad and
// half as high, its top left corner (dx, dy) from the sprite's place. The draw walk clips the
// sprite to it while the picture turns beneath it. A clip lies in the space of the sprite's
// parent, so the place is added.
inline void clipToUpperHalf(VQ2::GameNode* node, float dx, float dy)
{
    if (auto* sprite = dynamic_cast<VQ2::Sprite*>(node))
        sprite->setClipRect(sprite->getX() + dx, sprite->getY() + dy, sprite->getWidth(), sprite->getHeight() / 2.0f);
}

// A pre-order walk: the node, its children, then its following siblings.
inline void walk(VQ2::GameNode* node, const std::function<void(VQ2::GameNode*)>& visit)
{
    for (; node; node = node->getSibling()) {
        visit(node);
        walk(node->getFirstChild(), visit);
    }
}

} // namespace SceneGameSupport
