// Power-ups and their pies, the play scene's tutorial steps, sheep and the dream skirt.
#include "scenegame/SceneGame.h"

void SceneGame::fillPowerupPie(int, bool)
{
}

void SceneGame::pausePowerupPies(bool)
{
}

void SceneGame::usePowerupOne()
{
}

void SceneGame::usePowerupTwo()
{
}

void SceneGame::usePowerupThree()
{
}

void SceneGame::openSheepDialog()
{
}

void SceneGame::endActivePowerup()
{
}

void SceneGame::sheepShootingStar(FindableItem*)
{
}

void SceneGame::powerupItemFound(FindableItem*)
{
}
