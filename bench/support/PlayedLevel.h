#pragma once
// A level as a bench plays it: the scripted player finds listed items until a given number are
// found in the current level (the findable items the play scene has marked found; a story level's
// HUD shows no count of them), then leaves the level to run.

#include "ScriptedPlayer.h"

#include "gui/Scene.h"
#include "scene/GameNode.h"
#include "scenes/FindableItem.h"

#include <limits>
#include <memory>

namespace VQ2Bench {

// The findable items below the node that the play scene has marked found.
inline int itemsFoundBelow(const VQ2::GameNode* node)
{
    int found = 0;
    for (const VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling()) {
        if (const auto* item = dynamic_cast<const FindableItem*>(child))
            found += item->m_found ? 1 : 0;
        found += itemsFoundBelow(child);
    }
    return found;
}

// The items found in the current level; 0 outside a level.
inline int itemsFoundInLevel(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    return scene && view.currentSceneName() == "SCENE_GAME" ? itemsFoundBelow(scene) : 0;
}

// Clicks listed items while fewer than count are found in the level.
inline VQ2Test::ScriptedPlayer::Tactic findItemsUpTo(std::shared_ptr<const VQ2Test::GameKnowledge> knowledge, int count)
{
    VQ2Test::ScriptedPlayer::Tactic find =
        VQ2Test::findListedItemsUpTo(std::move(knowledge), std::numeric_limits<int>::max());
    return [find, count](GameView& view, VQ2Test::ScriptedPlayer& player) {
        return itemsFoundInLevel(view) < count && find(view, player);
    };
}

} // namespace VQ2Bench
