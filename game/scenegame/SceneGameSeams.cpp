// Operations of other concerns that clicks and found items call, until their own files hold them.
#include "scenegame/SceneGame.h"

void SceneGame::fadeWormholes() {}
void SceneGame::clickPortalCover(int) {}
void SceneGame::allItemsFound() {}
void SceneGame::stopMonocle() {}
void SceneGame::sheepShootingStar(FindableItem*) {}
void SceneGame::powerupItemFound(FindableItem*) {}
