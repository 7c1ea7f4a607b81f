// The frame update, drawing and the zoom animations of the play scene.
#include "scenegame/SceneGame.h"

void SceneGame::tick(int ms)
{
    SceneFarwander::tick(ms);
}

void SceneGame::draw(VQ2::Graphics& graphics)
{
    SceneFarwander::draw(graphics);
}
