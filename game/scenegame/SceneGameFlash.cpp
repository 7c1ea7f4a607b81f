// The flashback flash sequence: the count-down before each flashback location, the camera flash
// that shows copies of the items to find over a white screen, and the item list it lays out.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "gui/Label.h"
#include "profile/FarwanderPlayer.h"
#include "render/BitmapFont.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "script/LuaCall.h"
#include "script/LuaState.h"

namespace {

using SceneGameSupport::resourceManager;

constexpr int kFlashDelayMs = 500;
constexpr int kCameraFlashMs = 3000;
constexpr float kFlashAlpha = 0.9f;
constexpr int kFirstFlashTimeMs = 21000;

std::string flashTextOf(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const auto& texts = application ? application->getBasicProperties() : nullptr;
    return texts ? texts->getString(key) : std::string();
}

FindableItem* asItem(const SceneGame::SpritePtr& sprite)
{
    return dynamic_cast<FindableItem*>(sprite.get());
}

// Takes every node of the list out of the tree (at the end of the frame) and empties the list.
template <class List> void removeAndClear(List& nodes)
{
    for (const auto& node : nodes)
        if (node)
            node->setRemoved(true);
    nodes.clear();
}

} // namespace

bool SceneGame::callScriptChecked(const char* name, VQ2::GameNode* a, VQ2::GameNode* b, VQ2::GameNode* c,
                                  VQ2::GameNode* d)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::LuaState* state = application ? application->getLuaState() : nullptr;
    if (!state)
        return false;
    const VQ2::LuaVar function = SceneScript::global(name);
    if (!function.isCallable())
        return false;
    // Lua's own pcall tells a failed call from one that gives back nothing.
    const VQ2::LuaVar pcall = state->doString("return pcall");
    const VQ2::LuaVar ran = pcall.callWith(function, static_cast<VQ2::LuaObject*>(a), static_cast<VQ2::LuaObject*>(b),
                                           static_cast<VQ2::LuaObject*>(c), static_cast<VQ2::LuaObject*>(d));
    return ran.isBoolean() && ran.toBoolean();
}

void SceneGame::scheduleFlashSequence()
{
    if (m_gameMode != kModeFlashback)
        return;
    // The level clock waits for the flash either way.
    m_flashSequencePending = true;
    const FarwanderPlayer* player = profile();
    if (player && player->m_showTutorials && !player->m_playedFirstFlashbackMode && m_flashbackScenes == 0) {
        // The first location of the first run: the intro tutorial comes first, and its closing
        // starts the sequence.
        runTutorialStep(1);
        return;
    }
    sendCommandLater("startFlashSequence", kFlashDelayMs);
}

void SceneGame::startFlashSequence()
{
    VQ2::ResourceManager* resources = resourceManager();
    const std::shared_ptr<VQ2::Font> font =
        resources ? resources->getFont("FONT_DLGHDR_SHERIDANCAP", "default") : std::shared_ptr<VQ2::Font>();
    VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true);
    // Every location counts down afresh: the labels of the one before are done with.
    removeAndClear(m_countDownLabels);
    VQ2::SmartPtr<VQ2::Label> labels[3];
    const char* const keys[3] = {"TEXT_READY", "TEXT_SET", "TEXT_GO"};
    for (int i = 0; i < 3; ++i) {
        labels[i] = VQ2::SmartPtr<VQ2::Label>(new VQ2::Label(512.0f, 725.0f, 0.0f, 0.0f, VQ2::Label::kAutoWidth, font));
        labels[i]->setVisible(false);
        labels[i]->setAnchorKind(4);
        labels[i]->setText(VQ2::UTF8String(flashTextOf(keys[i])));
        VQ2::GameNode::addChild(labels[i].get(), hud ? hud : this);
        m_countDownLabels.push_back(NodePtr(labels[i].get()));
    }
    // The script counts down and sends "activateFlash"; without it the flash comes at once.
    if (!callScriptChecked("countDownToFlash", this, labels[0].get(), labels[1].get(), labels[2].get()))
        handleEvent("activateFlash", nullptr);

    const FarwanderPlayer* player = profile();
    const int next = player ? player->nextQueuedLocation() : -1;
    if (resources && next >= 1)
        resources->startLoading("scenegame_" + locationName(next), true);
}

void SceneGame::playFlashbackRevealFlash()
{
    m_flashSequencePending = false;
    m_cameraFlashActive = true;
    m_autoPortalScheduled = false;
    m_cameraFlashTime = kCameraFlashMs;

    VQ2::ResourceManager* resources = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound =
            resources ? resources->getSound("SOUND_FLASHBACK_REVEALFLASH", "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);

    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true)) {
        if (m_whiteBackground)
            VQ2::GameNode::insertBefore(m_whiteBackground.get(), hud);
    }
    if (m_cameraFlash && m_whiteBackground)
        VQ2::GameNode::insertBefore(m_cameraFlash.get(), m_whiteBackground.get());
    if (m_whiteBackground) {
        m_whiteBackground->setVisible(true);
        m_whiteBackground->setAlpha(kFlashAlpha);
    }

    if (m_firstFlashbackReveal) {
        m_firstFlashbackReveal = false;
        m_timeLimit = kFirstFlashTimeMs;
    }

    // Copies of a flash that never finished (its location was left first) go before the new ones.
    removeAndClear(m_flashFadeNodes);
    for (int i = 0; i < m_itemsLeft.size(); ++i) {
        FindableItem* item = asItem(m_itemsLeft[i]);
        if (!item)
            continue;
        VQ2::SmartPtr<FindableItem> copy(new FindableItem(*item));
        const VQ2::PointF at =
            item->getParent() ? item->getParent()->localToGlobal(item->getX(), item->getY()) : item->getLocationPoint();
        copy->setLocation(at.x, at.y);
        if (m_whiteBackground)
            VQ2::GameNode::insertAfter(copy.get(), m_whiteBackground.get());
        else
            VQ2::GameNode::addChild(copy.get(), this);
        copy->setRemoved(false);
        copy->setAlpha(kFlashAlpha);
        m_flashFadeNodes.push_back(copy.get());
        if (m_itemListLabels.empty())
            layoutItemList();
        if (i < m_itemListLabels.size() && m_itemListLabels[i]) {
            m_itemListLabels[i]->setText(VQ2::UTF8String(flashTextOf(item->m_nameId)));
            m_itemListLabels[i]->setVisible(true);
        }
    }
    layoutItemListLabels();
}

void SceneGame::layoutItemListLabels()
{
    static const float kColumns[4] = {173.0f, 350.0f, 527.0f, 703.0f};
    const int n = m_itemsLeft.size();
    for (int i = 0; i < n && i < m_itemListLabels.size(); ++i) {
        VQ2::Label* label = m_itemListLabels[i];
        FindableItem* item = asItem(m_itemsLeft[i]);
        if (!label)
            continue;
        float y;
        if (n < 5)
            y = 712.0f;
        else if (n <= 8)
            y = i < 4 ? 701.0f : 723.0f;
        else if (n <= 12)
            y = i < 4 ? 689.0f : i < 8 ? 712.0f : 735.0f;
        else
            y = i < 4 ? 677.5f : i < 8 ? 700.5f : i < 12 ? 723.5f : 746.5f;
        label->setLocation(kColumns[i % 4], y);
        if (item)
            label->setText(VQ2::UTF8String(flashTextOf(item->m_nameId)));
        label->setVisible(true);
    }
}

void SceneGame::endCameraFlash()
{
    m_cameraFlashTime = 0;
    m_cameraFlashActive = false;
    if (m_whiteBackground) {
        m_whiteBackground->setAlpha(kFlashAlpha);
        m_whiteBackground->setVisible(false);
    }
    removeAndClear(m_flashFadeNodes);
}
