#include "dialogs/DialogExtras.h"

#include "app/Application.h"
#include "app/GameSettings.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "dialogs/FrontEnd.h"
#include "gui/ButtonURL.h"
#include "gui/Scene.h"
#include "resources/SoundManager.h"

namespace {

const char* const kMoreGamesFile = "properties/moregames.xml";

} // namespace

DialogExtras::~DialogExtras() = default;

void DialogExtras::onShow()
{
    DialogFarwander::onShow();
    VQ2::GameNode* moreGames = findChild("BUTTON_MOREGAMES", true);
    VQ2::Application* application = VQ2::getApplication();
    VQ2::GameSettings* settings = application ? application->getGameSettings() : nullptr;
    if (settings && settings->getTable().getField("showmoregames").toBoolean()) {
        VQ2::PropertyStore store(kMoreGamesFile);
        if (store.canLoad(kMoreGamesFile) && store.loadAll()) {
            if (const std::shared_ptr<VQ2::PropertyVector> components = store.getVector("components"))
                addComponentsByName(*components, true);
        }
        const std::string url = settings->getTable().getField("moregamesurl").toString();
        if (auto* button = dynamic_cast<VQ2::ButtonURL*>(moreGames); button && !url.empty())
            button->setUrl(url);
    } else if (moreGames) {
        moreGames->setRemoved(true);
    }
}

void DialogExtras::onHide()
{
    DialogFarwander::onHide();
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr) {
        sound->setMuted(false);
        sound->applyVolumes();
    }
}

void DialogExtras::handleEvent(const std::string& command, void* data)
{
    if (command == kTwinkleCommand)
        DialogFarwander::handleEvent(command, data);
    else if (command == "OPEN_CREDITS_DIALOG")
        FrontEnd::openDialog(FrontEnd::currentScene(), "DIALOG_CREDITS");
    else if (command == "CloseDialog")
        hideWithFade();
    // "GO_TO_MAINMENU" and "ClickedMoreGamesButton" are the buttons' own business.
}

VQ2::LuaVar DialogExtras::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogExtras", "DialogFarwander");
}
