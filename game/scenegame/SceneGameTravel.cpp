// The location's set-up (its root, portal candidates, wormholes), portals and the moves between
// locations, the reverse portal and the ambient animation.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"

#include "app/FarwanderPlayer.h"

void SceneGame::createLocationRoot()
{
}

void SceneGame::populateLevel(bool)
{
}

// The current sleeper is the profile's stage (1 when it is 0).
bool SceneGame::isSleeperStartLevel() const
{
    if (m_gameMode == kModeFlashback)
        return false;
    const FarwanderPlayer* player = profile();
    const int stage = player && player->m_curStage > 0 ? player->m_curStage : 1;
    const VQ2::LuaVar sleepers = SceneScript::global("sleepers");
    if (!sleepers.isTable())
        return false;
    return SceneScript::equalsText(SceneScript::field(sleepers[stage], "startLevel"), locationName(m_locationNumber));
}

void SceneGame::preloadPreviousLocation()
{
}

void SceneGame::reversePortal()
{
}

void SceneGame::stopAmbient()
{
}

void SceneGame::transitionToLocation(int)
{
}
