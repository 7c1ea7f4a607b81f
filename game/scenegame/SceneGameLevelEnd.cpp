// The end of a level: all items found, the automatic portal, completion and scoring, the end of
// a flashback run.
#include "scenegame/SceneGame.h"

bool SceneGame::activateAutoPortal()
{
    return false;
}

void SceneGame::endFlashbackRun()
{
}

void SceneGame::openScoringDialog()
{
}

void SceneGame::scheduleAutoPortal()
{
}

void SceneGame::allItemsFound()
{
}
