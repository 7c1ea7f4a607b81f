// The dream skirt, the frame put round the next location at every move, its inflowing particles
// on the way back, and the shadowy figure that crosses it when a sleeper's dream is complete.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameTravelSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "geometry/Color.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/Easing.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "scenes/SceneObjectSupport.h"
#include "script/LuaCall.h"

namespace {

using SceneGameSupport::resourceManager;

// Shared by the scale and alpha modifiers of the initial skirt, so that both settle at the same
// moment.
constexpr int kSettleMs = 500;
// Equal to the 500 ms music fade in shadowyFigureSequence, so the figure's sound starts as the
// music reaches silence.
constexpr int kDreamSkirtShadowSoundDelayMs = 500;
// At this count the figure's sequence gives way to the vignettes. jumpShadow tests for the same 16
// sleepers with its own literal, so the two have to agree.
constexpr int kAllSleepers = 16;

// Gives null when there is no application or data manager, or when the blueprint's root is not a
// Sprite, so callers test the result. The returned handle is built while the local one still holds
// the node.
SceneGame::SpritePtr spriteFromBlueprint(const std::string& name)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    VQ2::SmartPtr<VQ2::GameNode> made = data ? data->createFromBlueprint(name) : VQ2::SmartPtr<VQ2::GameNode>();
    return SceneGame::SpritePtr(dynamic_cast<VQ2::Sprite*>(made.get()));
}

// A missing profile counts as 0, which callers read as "not all sleepers done".
int sleepersFromState4()
{
    const FarwanderPlayer* player = SceneGame::profile();
    return player ? player->countSleepersFromState4() : 0;
}

} // namespace

// Makes two separate sprites: a lasting skirt kept in m_dreamSkirt under the zoom viewport, and an
// initial one that is handed to the location root and settles into place there.
void SceneGame::setupDreamSkirtBlueprint()
{
    // The old skirt is marked as removed before the member is overwritten; afterwards this handle
    // could no longer reach it.
    if (m_dreamSkirt)
        m_dreamSkirt->setRemoved(true);
    SpritePtr skirt = spriteFromBlueprint("DREAMSKIRT_BLUEPRINT");
    // Assigned even when the blueprint gave nothing, so the member never keeps pointing at the
    // skirt just removed.
    m_dreamSkirt = NodePtr(skirt.get());
    if (skirt) {
        skirt->setName("Dream Skirt");
        skirt->setVisible(true);
        skirt->setAlpha(1.0f);
        if (m_zoomViewport)
            VQ2::GameNode::addChild(skirt.get(), m_zoomViewport.get());
    }

    SpritePtr initial = spriteFromBlueprint("INITIAL_DREAMSKIRT_BLUEPRINT");
    if (!initial || !m_locationRoot)
        return;
    initial->setName("INITIAL_DREAMSKIRT_BLUEPRINT");
    initial->setVisible(true);
    // Alpha 0 and scale 1.1 are the values the two modifiers below start from, so nothing jumps
    // when they take over.
    initial->setAlpha(0.0f);
    initial->setScaleUniform(1.1f);
    VQ2::GameNode::addChild(initial.get(), m_locationRoot.get());
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), "initial skirt")) {
        group->add(VQ2::makeModifierScaleFromTo(initial.get(), 1.1f, 1.0f, kSettleMs, 3));
        group->add(VQ2::makeModifierAlphaFromTo(initial.get(), 0.0f, 1.0f, kSettleMs));
    }
}

// Hiding only calls the script and keeps the effect, so a later show reuses it. If nothing was
// shown before, the hide script receives a null object.
void SceneGame::showDreamSkirtBlueprint(bool show)
{
    if (!show) {
        SceneScript::callGlobal("hideDreamSkirtParticleEffectReverseZoom",
                                static_cast<SceneScript::Object>(m_dreamSkirtEffect.get()));
        return;
    }
    // Made on the first show only. Without a resource manager the effect is still built, over an
    // empty library pointer.
    if (!m_dreamSkirtEffect) {
        VQ2::ResourceManager* manager = resourceManager();
        m_dreamSkirtEffect = NodePtr(new VQ2::ParticleEffect(
            manager ? manager->getParticleLibrary("PARTICLE_DREAMSKIRT_INFLOWING", "scenegame")
                    : std::shared_ptr<VQ2::ParticleLibrary>()));
    }
    m_dreamSkirtEffect->setName("PARTICLE_DREAMSKIRT_INFLOWING");
    // Inserted ahead of the HUD among its siblings on each show. Without a HUD this step is
    // skipped, but the script still gets the effect.
    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true))
        VQ2::GameNode::insertBefore(m_dreamSkirtEffect.get(), hud);
    SceneScript::callGlobal("showDreamSkirtAboveAllReverseZoom",
                            static_cast<SceneScript::Object>(m_dreamSkirtEffect.get()));
}

// A member without arguments, so that a modifier can call it when the delay in
// shadowyFigureSequence ends.
void SceneGame::playShadowyFigureSound()
{
    SceneGameSupport::playOnce("SOUND_SHADOWY_FIGURE");
}

// Fades the music and schedules the figure's sound on every call. Only then does it decide whether
// to go on, and if so either runs the scripted crossing or leaves for the vignettes.
void SceneGame::shadowyFigureSequence()
{
    VQ2::Application* application = VQ2::getApplication();
    // The fade starts from the stream's own fadeVolume, not from full volume, so a stream that is
    // already partly faded does not jump up first.
    if (VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr) {
        const std::shared_ptr<VQ2::SoundStream>& music = sound->getCurrentStream();
        if (sound->isRunning() && music && music->isOpen())
            sound->fadeMusic(500, music->fadeVolume, 0.0f);
    }
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(kDreamSkirtShadowSoundDelayMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::playShadowyFigureSound));
    }
    const FarwanderPlayer* player = profile();
    const int atState4 = sleepersFromState4();
    // Goes on if there is text for the shadow or all 16 sleepers count. With empty text and 15
    // sleepers it stops here, with the fade and the sound already under way.
    if ((!player || player->shadowAppearText().bytes().empty()) && atState4 != kAllSleepers)
        return;

    dropInput();

    // A skirt of its own, apart from m_dreamSkirt; it is greyed here and passed to the script
    // below.
    SpritePtr skirt = spriteFromBlueprint("DREAMSKIRT_BLUEPRINT");
    if (skirt && m_locationRoot) {
        VQ2::GameNode::addChild(skirt.get(), m_locationRoot.get());
        VQ2::Color grey;
        grey.setARGB(0x454545u);
        for (const char* corner : {"SKIRT_TL", "SKIRT_TR", "SKIRT_BL", "SKIRT_BR"}) {
            if (auto* node = dynamic_cast<VQ2::Sprite*>(skirt->findChild(corner, true)))
                node->setColorRGB(grey);
        }
    }
    VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true);
    // Looked up afresh and possibly null, hence the tests below. jumpShadow later passes this same
    // member to its script.
    m_shadowyFigure = findChild("SHADOWY_FIGURE", true);
    if (VQ2::GraphicsSettings* look = m_shadowyFigure ? m_shadowyFigure->getGraphicsSettings() : nullptr)
        look->setScaleUniform(1.5f);

    if (atState4 < kAllSleepers) {
        if (hud && m_shadowPortalEffect)
            VQ2::GameNode::addChild(m_shadowPortalEffect, hud);
        if (hud && m_shadowyFigure)
            VQ2::GameNode::addChild(m_shadowyFigure, hud);
        if (m_shadowyFigure)
            m_shadowyFigure->setLocation(430.0f, 505.0f);
        // Without the script's sequence the scene would wait for good: it wakes the sleeper itself.
        // Run under Lua's own pcall, whose first result tells whether the sequence started.
        const VQ2::LuaVar sequence = SceneScript::global("shadowSequence");
        bool ran = false;
        if (sequence.isFunction()) {
            const VQ2::LuaVar result = SceneScript::global("pcall").callWith(
                sequence, static_cast<SceneScript::Object>(m_locationRoot.get()),
                static_cast<SceneScript::Object>(m_shadowyFigure), static_cast<SceneScript::Object>(skirt.get()));
            // Only a boolean true counts. An error inside the sequence makes the first result
            // false, and a missing function leaves the initial false.
            ran = result.isBoolean() && result.toBoolean();
        }
        if (!ran) {
            VQ2::logFormat("The play scene's shadow sequence did not run; the sleeper wakes at once\n");
            // Handled at once, not scheduled: the event opens the scoring dialog before this
            // method returns.
            handleEvent("commandWakeup", nullptr);
        }
        return;
    }
    // Reached only when the count is not below 16. These are the same two steps as the
    // commandStartEndGameVignettes event.
    if (m_wormholesSound)
        m_wormholesSound->stop(false);
    gotoVignetteScene();
}
