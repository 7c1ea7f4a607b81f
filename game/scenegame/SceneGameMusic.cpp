// The level's music: the location's stinger when the scene shows, its loop cross-faded in while
// the stinger still plays, swells over the loop in the sound manager's extra slot, and in story
// mode short sweeteners at random intervals. Every wait is a modifier group of the scene, so the
// chains end with the scene.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "core/Rand.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierLuaSendCommand.h"

#include <cctype>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::upperCase;

VQ2::SoundManager* musicSoundManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getSoundManager() : nullptr;
}

std::shared_ptr<VQ2::SoundStream> stream(const std::string& name, const std::string& section)
{
    VQ2::ResourceManager* manager = resourceManager();
    return manager ? manager->getPayload<VQ2::SoundStream>(name, section) : nullptr;
}

// The music that plays or, while a cross-fade runs, the music being faded in.
std::shared_ptr<VQ2::SoundStream> playingMusic(VQ2::SoundManager* sound)
{
    if (!sound)
        return nullptr;
    if (sound->isCrossFading() && sound->getNextStream())
        return sound->getNextStream();
    return sound->getCurrentStream();
}

// A stinger's resource name begins with "sting" in any letter case.
bool isStinger(const VQ2::SoundStream& music)
{
    if (music.name.size() < 5)
        return false;
    std::string head = music.name.substr(0, 5);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "sting";
}

int randomBetween(int low, int high)
{
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    return random ? random->randomInt(low, high) : low;
}

} // namespace

void SceneGame::playStinger()
{
    if (m_gameMode == kModeFlashback)
        return;
    const std::string name = locationName(m_locationNumber);
    const std::string key = "STINGER_" + upperCase(name) + (isSleeperStartLevel() ? "_TERRORALT" : "_STANDARD");
    VQ2::SoundManager* sound = musicSoundManager();
    if (std::shared_ptr<VQ2::SoundStream> stinger = sound ? stream(key, "scenegame_" + name) : nullptr)
        sound->crossFadeMusic(stinger, 600, 1.0f, 600, 0, VQ2::SoundManager::kModeOnce);
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(kStingerPollMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::waitForStinger));
    }
}

void SceneGame::waitForStinger()
{
    const std::shared_ptr<VQ2::SoundStream> music = playingMusic(musicSoundManager());
    if (!music)
        return;
    m_musicLengthMs = music->lengthMs();
    if (!isStinger(*music)) {
        // No stinger plays (it is missing, or other music holds on): the loop starts now rather
        // than after a stinger that never comes.
        crossfadeMusicLoop();
        return;
    }
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(static_cast<int>(m_musicLengthMs * kStingerHandOver)))
            ->addAtEnd(
                VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(this), "crossfadeMusicLoop", nullptr));
    }
}

void SceneGame::crossfadeMusicLoop()
{
    std::string key;
    if (isSleeperStartLevel())
        key = "MUSIC_TERROR_LOOP_" + std::to_string(m_locationNumber);
    else if (m_gameMode == kModeStory || m_gameMode == kModeBonus)
        key = "MUSIC_STANDARD_LOOP_" + std::to_string(m_locationNumber);
    else
        return;
    VQ2::SoundManager* sound = musicSoundManager();
    if (std::shared_ptr<VQ2::SoundStream> loop = sound ? stream(key, "music") : nullptr)
        sound->crossFadeMusic(loop, 500, 1.0f, 500, 0, VQ2::SoundManager::kModeLoop);
    if (m_gameMode == kModeStory || m_gameMode == kModeBonus)
        startSweeteners();
}

void SceneGame::startMusicSwells()
{
    if (m_musicSwells)
        m_musicSwells->setRemoved(true);
    // On this scene rather than the scene manager's current one: while the scene is being shown
    // the current scene may still be the one it replaces, whose modifiers go with it.
    m_musicSwells = VQ2::addModifierGroupToScene(this, kSwellGroup);
    if (m_musicSwells) {
        m_musicSwells->add(VQ2::makeModifierDelay(kSwellGapMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::playSwell));
    }
}

void SceneGame::scheduleNextSwell()
{
    // The group that started the last swell is replaced; when it is gone a new one is made all
    // the same.
    if (m_musicSwells)
        m_musicSwells->setRemoved(true);
    if (m_musicLengthMs <= 0)
        m_musicLengthMs = kSwellFallbackLengthMs;
    m_musicSwells = VQ2::addModifierGroupToScene(this, kSwellGroup);
    if (m_musicSwells) {
        m_musicSwells->add(VQ2::makeModifierDelay(m_musicLengthMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::playSwell));
    }
}

void SceneGame::playSwell()
{
    if (m_levelDone || (m_gameMode == kModeStory && m_itemsLeft.empty()))
        return;
    const std::string name = upperCase(locationName(m_locationNumber));
    const std::string key = "SWELL_" + name + (isSleeperStartLevel() ? "_TERROR" : "_STANDARD");
    VQ2::SoundManager* sound = musicSoundManager();
    m_swellStream = stream(key, "scenegame_" + name + "_ani");
    if (sound && m_swellStream)
        sound->playExtraStream(m_swellStream);
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(kSwellGapMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::scheduleNextSwell));
    }
}

void SceneGame::stopSwellStream()
{
    if (!m_swellStream)
        return;
    if (VQ2::SoundManager* sound = musicSoundManager())
        sound->stopExtraStream();
    m_swellStream.reset();
}

void SceneGame::startSweeteners()
{
    if (m_gameMode != kModeStory)
        return;
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(randomBetween(kSweetenerLowMs, kSweetenerHighMs)))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::playSweetener));
    }
}

void SceneGame::playSweetener()
{
    if (m_levelDone || (m_gameMode == kModeStory && m_itemsLeft.empty()))
        return;
    const int k = randomBetween(1, 4);
    const std::string name = upperCase(locationName(m_locationNumber));
    const std::string key = "SWEET_" + name + (isSleeperStartLevel() ? "_TERROR_" : "_STANDARD_") + std::to_string(k);
    VQ2::ResourceManager* manager = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sweetener =
            manager ? manager->getSound(key, "scenegame_" + name + "_ani") : nullptr)
        sweetener->play(1.0f, 0.0f, 1.0f, false);
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(randomBetween(kSweetenerLowMs, kSweetenerHighMs)))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::playSweetener));
    }
}
