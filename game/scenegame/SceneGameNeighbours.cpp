// What the play scene sets on the scenes and dialogs it opens. Each does nothing until the class
// it configures is part of the game.
#include "scenegame/SceneGame.h"

#include "dialogs/DialogFlashback.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReplay.h"
#include "dialogs/DialogTutorial.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneVignette.h"

// Each setter takes a base-class pointer, tests the concrete class with dynamic_cast and forwards
// one value to it. A null pointer or an object of another class drops through without a report, so
// a caller cannot tell from the call whether the setting took effect. The setters share no state
// and do not depend on each other's order.
void SceneGame::setMapBonusState(VQ2::Scene* map, bool bonus)
{
    if (auto* scene = dynamic_cast<SceneMap*>(map))
        scene->m_openInBonusMode = bonus;
}

void SceneGame::setVignetteNumber(VQ2::Scene* vignette, int number)
{
    if (auto* scene = dynamic_cast<SceneVignette*>(vignette))
        scene->setVignetteNumber(number);
}

void SceneGame::setShareCloseCommand(VQ2::Dialog* dialog, int kind)
{
    if (auto* share = dynamic_cast<DialogShareHS_OnLine*>(dialog))
        share->setCloseCommand(kind);
}

void SceneGame::setReplayCommand(VQ2::Dialog* dialog, const std::string& command)
{
    if (auto* replay = dynamic_cast<DialogReplay*>(dialog))
        replay->setReplayCommand(command);
}

void SceneGame::setMenuVariant(VQ2::Dialog* menu, int mode)
{
    auto* dialog = dynamic_cast<DialogMenu*>(menu);
    if (!dialog)
        return;
    // Modes other than story and bonus call neither method and leave the dialog as it was.
    if (mode == kModeStory)
        dialog->showSaveAndExit();
    else if (mode == kModeBonus)
        dialog->showExitLevel();
}

void SceneGame::setTutorialNumber(VQ2::Dialog* dialog, int tutorial)
{
    if (auto* box = dynamic_cast<DialogTutorial*>(dialog))
        box->setTutorial(tutorial);
}
