// The level timer, its blink and ticking, failure and the flashback run's totals.
#include "scenegame/SceneGame.h"

void SceneGame::stopTimerBlink()
{
}

void SceneGame::finishFlashbackTime(int)
{
}

void SceneGame::openReplayDialog()
{
}
