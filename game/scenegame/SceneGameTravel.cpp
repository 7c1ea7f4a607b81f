// The location's set-up (its root, portal candidates, wormholes), portals and the moves between
// locations, the reverse portal and the ambient animation.
#include "scenegame/SceneGame.h"

void SceneGame::createLocationRoot()
{
}

void SceneGame::populateLevel(bool)
{
}

bool SceneGame::isSleeperStartLevel() const
{
    return false;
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
