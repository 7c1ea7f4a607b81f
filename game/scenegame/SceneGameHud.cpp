// The level's HUD, the wormhole runes, the level music, the flashback flash sequence and the
// sleeper's Zs.
#include "scenegame/SceneGame.h"

// In transitions mode the level is populated by onShow, once per show: not here.
void SceneGame::buildHud()
{
}

void SceneGame::createWormholeRunes()
{
}

void SceneGame::startFirstLevelTutorial()
{
}

void SceneGame::openCurtainsAndAmbient()
{
}

void SceneGame::playStinger()
{
}

void SceneGame::startMusicSwells()
{
}

void SceneGame::crossfadeMusicLoop()
{
}

void SceneGame::stopSwellStream()
{
}

void SceneGame::startFlashSequence()
{
}

void SceneGame::playFlashbackRevealFlash()
{
}

void SceneGame::scheduleDreamerZs()
{
}

void SceneGame::animateDreamerZs()
{
}

void SceneGame::updateHintSparkle()
{
}
