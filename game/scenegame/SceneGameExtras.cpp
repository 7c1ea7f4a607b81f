// The play scene's tutorial steps, the monocle bonus, the dream skirt and the progressive hints.
#include "scenegame/SceneGame.h"

void SceneGame::runTutorialStep(int)
{
}

void SceneGame::setupMonocleBonus()
{
}

void SceneGame::loadProgressiveHints()
{
}

void SceneGame::stopMonocle()
{
}
