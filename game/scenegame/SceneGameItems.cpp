// The items of a level and the item list.
#include "scenegame/SceneGame.h"

void SceneGame::hideItemListLabels()
{
}
