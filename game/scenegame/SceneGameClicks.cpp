// Pointer and keys in the play scene: item clicks, bad clicks and the lock-out, hovering over
// portals, the reverse-portal and scoring keys.
#include "scenegame/SceneGame.h"

bool SceneGame::onKeyDown(const std::shared_ptr<VQ2::KeyboardMessageData>& key)
{
    return SceneFarwander::onKeyDown(key);
}

bool SceneGame::onMouseMove(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    return SceneFarwander::onMouseMove(mouse);
}

bool SceneGame::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    return SceneFarwander::onMouseDown(mouse);
}
