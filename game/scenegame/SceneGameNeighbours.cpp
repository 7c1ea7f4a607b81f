// What the play scene sets on the scenes and dialogs it opens. Each does nothing until the class
// it configures is part of the game.
#include "scenegame/SceneGame.h"

void SceneGame::setMapBonusState(VQ2::Scene*, bool)
{
}

void SceneGame::setVignetteNumber(VQ2::Scene*, int)
{
}

void SceneGame::setShareCloseCommand(VQ2::Dialog*, int)
{
}

void SceneGame::setReplayCommand(VQ2::Dialog*, const std::string&)
{
}

void SceneGame::setMenuVariant(VQ2::Dialog*, int)
{
}

void SceneGame::setTutorialNumber(VQ2::Dialog*, int)
{
}
