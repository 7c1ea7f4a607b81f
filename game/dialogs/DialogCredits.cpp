#include "dialogs/DialogCredits.h"

#include "app/Application.h"
#include "core/Log.h"
#include "dialogs/FrontEnd.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/BitmapFont.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

DialogCredits::~DialogCredits() = default;

void DialogCredits::onShow()
{
    DialogFarwander::onShow();
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties>& properties =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    int count = properties ? properties->getInteger("NUMBER_CREDITS") : 0;
    if (count > kMaxLines) {
        VQ2::logFormat("The credits have %d lines; the first %d are shown\n", count, kMaxLines);
        count = kMaxLines;
    }
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    VQ2::ResourceManager* resources = FrontEnd::resources();
    VQ2::GameNode* mask = findChild("Credits_Mask_1", true);

    float y = kFirstLineY;
    for (int i = 0; i < count; ++i) {
        const std::string key = "TEXT_CREDITS" + std::to_string(i);
        const std::string line = FrontEnd::text(key);
        if (line.empty()) {
            y += kLineSpacing;
            continue;
        }
        std::shared_ptr<VQ2::Font> font;
        if (resources)
            font = resources->getFont(FrontEnd::text(key + "_FONT"), "default");
        VQ2::SmartPtr<VQ2::Label> label(new VQ2::Label(kLineX, y, 0.0f, 0.0f, VQ2::Label::kAutoWidth, font));
        label->setAnchorKind(4);
        if (line == kPlayerNameLine)
            FrontEnd::showPlayerText(label.get(), std::string(), player ? player->getName() : VQ2::UTF8String());
        else
            label->setText(VQ2::UTF8String(line));
        y += kLineSpacing;
        // Below the mask, so that the lines disappear under it.
        if (mask)
            VQ2::GameNode::insertBefore(label.get(), mask);
        else
            addComponent(label.get(), false);
        m_creditLabels.push_back(label);
    }
    if (m_creditLabels.empty())
        return;
    VQ2::Label& last = *m_creditLabels.back();
    const float distance = last.getY() + last.getHeight() - (m_topMargin + m_bottomMargin) - 360.0f;
    if (!application || !application->getLuaState())
        return;
    for (const VQ2::SmartPtr<VQ2::Label>& label : m_creditLabels)
        application->getLuaGlobal("scrollCredits")
            .callWith(static_cast<VQ2::LuaObject*>(label.get()), label->getX(), label->getY(), label->getY() - distance,
                      m_scrollDuration);
}

void DialogCredits::onHide()
{
    DialogFarwander::onHide();
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr) {
        sound->setMuted(false);
        sound->applyVolumes();
    }
    FrontEnd::unloadSection("dialog_backgrounds");
}

void DialogCredits::closeCredits()
{
    if (FrontEnd::currentScene())
        hideWithFade();
}

void DialogCredits::handleEvent(const std::string& command, void* data)
{
    if (command == kTwinkleCommand) {
        DialogFarwander::handleEvent(command, data);
        return;
    }
    if (command != "GO_TO_MAINMENU")
        return;
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (player && player->allSleepersFromState4()) {
        // The end of the game: the credits close over the way back to the main menu.
        VQ2::Application* application = VQ2::getApplication();
        if (application && application->getLuaState()) {
            for (const VQ2::SmartPtr<VQ2::Label>& label : m_creditLabels)
                application->getLuaGlobal("stopScrolling").call1(label.get());
        }
        hideWithFade();
        FrontEnd::startLoading("shared_selection_map");
        VQ2::SceneManager* manager = FrontEnd::sceneManager();
        VQ2::Scene* menu = manager ? manager->createSceneByClass("SCENE_SELECTION", std::string()) : nullptr;
        FrontEnd::startLoading("sceneselection");
        if (menu) {
            manager->setTransition("TRANSITION_DEFAULT");
            manager->setPendingScene(menu);
        }
    } else {
        closeCredits();
    }
    FrontEnd::unloadSection("dialog_backgrounds");
}

VQ2::LuaVar DialogCredits::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogCredits", "DialogFarwander");
}
