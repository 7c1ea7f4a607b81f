#pragma once
// Small helpers of the moves between locations: points between a node and the screen, sounds and
// the scene's input.

#include "scenegame/SceneGameSupport.h"

#include "render/GraphicsSettings.h"
#include "resources/Sound.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"

#include <memory>
#include <string>

namespace SceneGameSupport {

// Where a child of the parent stands to show at the screen point: the point in the parent's
// local space, less the parent's anchor.
inline VQ2::PointF childPoint(VQ2::GameNode* parent, const VQ2::PointF& screen)
{
    VQ2::PointF local = parent->globalToLocal(screen.x, screen.y);
    if (VQ2::GraphicsSettings* settings = parent->getGraphicsSettings()) {
        local.x -= settings->getAnchor().x;
        local.y -= settings->getAnchor().y;
    }
    return local;
}

// The screen point of the node's anchor.
inline VQ2::PointF anchorOnScreen(VQ2::GameNode* node)
{
    return node->getScreenPoint();
}

// Drops the sprite's clip rectangle, so that the whole sprite shows again. The engine's sprites
// set their clip but keep it to themselves; a view on the sprite's own member reaches it.
inline void clearClip(VQ2::Sprite& sprite)
{
    struct ClipView : VQ2::Sprite {
        static void clear(VQ2::Sprite& target) { (target.*(&ClipView::m_ClipShape)).reset(); }
    };
    ClipView::clear(sprite);
}

// Plays the sound of the section once at full volume, centred.
inline void playOnce(const std::string& name, const std::string& section = "scenegame")
{
    VQ2::ResourceManager* manager = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = manager ? manager->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

} // namespace SceneGameSupport
