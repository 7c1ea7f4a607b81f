#include "dialogs/DialogFarwander.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/Rand.h"
#include "geometry/Color.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierGuiEvent.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/Sprite.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

#include <cmath>

namespace {

// A whole number from [low, high) of the shared generator; low when there is none.
int drawBetween(int low, int high)
{
    const std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    return random ? random->randomInt(low, high) : low;
}

// The Lua global of that name, called with the arguments; nothing without an application.
template <typename... Args> void callScript(const char* function, const Args&... arguments)
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getLuaState())
        return;
    application->getLuaGlobal(function).callWith(arguments...);
}

// A boolean field under either of two keys; false when neither holds a boolean.
bool readBooleanField(const VQ2::LuaVar& table, const char* key, const char* otherKey, bool& out)
{
    for (const char* name : {key, otherKey}) {
        const VQ2::LuaVar value = table.getField(name);
        if (value.isBoolean()) {
            out = value.toBoolean();
            return true;
        }
    }
    return false;
}

float cloudWidth(VQ2::Sprite& cloud)
{
    return cloud.getWidth() * cloud.getScaleX();
}

} // namespace

DialogFarwander::DialogFarwander(VQ2::SceneManager* owner) : VQ2::Dialog(owner) {}

// The stars, the clouds and the closed handler go with the members, then the dialog part.
DialogFarwander::~DialogFarwander() = default;

VQ2::LuaVar DialogFarwander::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Dialog>(state, "DialogFarwander", "Dialog");
}

// --- set-up -------------------------------------------------------------------------------------

void DialogFarwander::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Dialog::loadFromProperties(node);
    if (!node)
        return;
    if (node->hasProperty("dodarkenbackground"))
        m_doDarkenBackground = node->getBool("dodarkenbackground");
    if (node->hasProperty("playshowhidesound"))
        m_playShowHideSound = node->getBool("playshowhidesound");
}

void DialogFarwander::set(const VQ2::LuaVar& table)
{
    VQ2::Dialog::set(table);
    if (!table.isTable())
        return;
    readBooleanField(table, "dodarkenbackground", "doDarkenBackground", m_doDarkenBackground);
    readBooleanField(table, "playshowhidesound", "playShowHideSound", m_playShowHideSound);
}

// --- showing ------------------------------------------------------------------------------------

void DialogFarwander::onShow()
{
    scheduleSound(kShowSound);
    buildClouds();
    m_stars.clear();
    for (int n = 1; n <= kStarCount; ++n)
        m_stars.emplace_back(findChild("STAR" + std::to_string(n), true));
    if (m_doDarkenBackground) {
        setCoverColor(VQ2::Color(0.5f, 0.0f, 0.0f, 0.0f));
        setMovable(false);
    }
    layoutClouds(sizeClassForWidth(getWidth()));
    twinkleStar();
}

void DialogFarwander::onShowWithFade()
{
    DialogFarwander::onShow();
    showWithFade();
}

int DialogFarwander::sizeClassForWidth(float width)
{
    switch (static_cast<int>(std::lround(width))) {
    case 537: return 1;
    case 625: return 2;
    case 875: return 3;
    case 1024: return 4;
    case 273: return 5;
    default: return 0;
    }
}

VQ2::RectangleF DialogFarwander::cloudClipRect(int sizeClass)
{
    // The strip of a card's clouds stands in the middle of the card, as far from its left edge as
    // from its right, so that it is framed on both sides and the card's rim cuts none of it.
    switch (sizeClass) {
    case 1: return VQ2::RectangleF((537.0f - 432.0f) / 2.0f, 179.0f, 432.0f, 332.0f);
    case 2: return VQ2::RectangleF((625.0f - 522.0f) / 2.0f, 179.0f, 522.0f, 330.0f);
    case 3: return VQ2::RectangleF((875.0f - 772.0f) / 2.0f, 179.0f, 772.0f, 493.0f);
    case 4: return VQ2::RectangleF(0.0f, 0.0f, 1024.0f, 768.0f);
    case 5: return VQ2::RectangleF(376.0f, 250.0f, 246.0f, 502.0f);
    default: return VQ2::RectangleF(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void DialogFarwander::buildClouds()
{
    // A dialog shown again starts its decoration afresh.
    for (auto& row : m_cloudRows) {
        for (const VQ2::SmartPtr<VQ2::Sprite>& cloud : row)
            if (cloud)
                cloud->setRemoved(true);
        row.clear();
    }
    for (int r = 0; r < kCloudRows; ++r) {
        auto* cloudTemplate = dynamic_cast<VQ2::Sprite*>(findChild("CLOUD_" + std::to_string(r + 1), true));
        if (!cloudTemplate)
            continue;
        cloudTemplate->setVisible(false);
        for (int i = 0; i < kCloudsPerRow; ++i) {
            VQ2::SmartPtr<VQ2::Sprite> cloud(
                new VQ2::Sprite(cloudTemplate->getX(), cloudTemplate->getY(), cloudTemplate->getImageRef()));
            cloud->setSize(cloudTemplate->getWidth(), cloudTemplate->getHeight());
            cloud->setAlpha(cloudTemplate->getAlpha());
            cloud->setScaleUniform(cloudTemplate->getScaleX());
            cloud->setVisible(false);
            m_cloudRows[r].push_back(cloud);
        }
    }
}

void DialogFarwander::layoutClouds(int sizeClass)
{
    GameNode* star = findChild("STAR1", true);
    const bool anyClouds = !m_cloudRows[0].empty() || !m_cloudRows[1].empty() || !m_cloudRows[2].empty();
    if (!star || !anyClouds)
        return;
    VQ2::RectangleF clip = cloudClipRect(sizeClass);
    // A card taller than its width's strip reaches (a tip with a picture of its own) keeps its
    // clouds whole down to its bottom.
    if (clip.width > 0.0f && clip.y + clip.height < getHeight())
        clip.height = getHeight() - clip.y;
    for (int r = kCloudRows - 1; r >= 0; --r)
        for (int i = static_cast<int>(m_cloudRows[r].size()) - 1; i >= 0; --i) {
            VQ2::Sprite* cloud = m_cloudRows[r][static_cast<size_t>(i)].get();
            cloud->setClipRect(clip.x, clip.y, clip.width, clip.height);
            GameNode::insertAfter(cloud, star);
            cloud->setRemoved(false);
            cloud->setVisible(true);
        }
    const float width = getWidth();
    auto cloudAt = [this](int r, size_t i) -> VQ2::Sprite* {
        return i < m_cloudRows[r].size() ? m_cloudRows[r][i].get() : nullptr;
    };
    for (int r = kCloudRows - 1; r >= 0; --r)
        if (VQ2::Sprite* cloud = cloudAt(r, 0))
            cloud->setX(width - cloudWidth(*cloud) + 20.0f);
    callScript("floatDialogClouds", static_cast<VQ2::LuaObject*>(cloudAt(0, 0)),
               static_cast<VQ2::LuaObject*>(cloudAt(1, 0)), static_cast<VQ2::LuaObject*>(cloudAt(2, 0)), width, 1);
    for (size_t i = 1; i < static_cast<size_t>(kCloudsPerRow); ++i) {
        for (int r = kCloudRows - 1; r >= 0; --r) {
            VQ2::Sprite* cloud = cloudAt(r, i);
            if (cloud)
                cloud->setX(cloudAt(r, i - 1)->getX() - cloudWidth(*cloud) + 20.0f);
        }
        callScript("floatDialogClouds", static_cast<VQ2::LuaObject*>(cloudAt(0, i)),
                   static_cast<VQ2::LuaObject*>(cloudAt(1, i)), static_cast<VQ2::LuaObject*>(cloudAt(2, i)), width,
                   static_cast<int>(i) + 1);
    }
}

void DialogFarwander::tick(int ms)
{
    VQ2::Dialog::tick(ms);
    const float width = getWidth();
    for (int r = 0; r < kCloudRows; ++r) {
        std::vector<VQ2::SmartPtr<VQ2::Sprite>>& row = m_cloudRows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            VQ2::Sprite& cloud = *row[i];
            if (cloud.getX() < width)
                continue;
            const VQ2::Sprite& before = *row[i == 0 ? row.size() - 1 : i - 1];
            cloud.setX(before.getX() - cloudWidth(cloud) + 20.0f);
            callScript("floatCloud", static_cast<VQ2::LuaObject*>(&cloud), width, r + 1);
        }
    }
}

// --- stars --------------------------------------------------------------------------------------

void DialogFarwander::handleEvent(const std::string& command, void*)
{
    if (command == kTwinkleCommand)
        twinkleStar();
}

void DialogFarwander::twinkleStar()
{
    const int index = drawBetween(0, kStarCount);
    if (index >= 0 && static_cast<size_t>(index) < m_stars.size() && m_stars[static_cast<size_t>(index)]) {
        GameNode* star = m_stars[static_cast<size_t>(index)].get();
        callScript("twinkleDialogStar", static_cast<VQ2::LuaObject*>(star),
                   static_cast<VQ2::LuaObject*>(star->findChild("STAR_SHIMMER", true)));
    }
    const int pause = drawBetween(kTwinkleLowMs, kTwinkleHighMs);
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string());
    if (!group)
        return;
    group->add(VQ2::makeModifierDelay(pause))
        ->addAtEnd(VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<GameNode>(this), kTwinkleCommand, nullptr));
}

// --- sounds -------------------------------------------------------------------------------------

void DialogFarwander::scheduleSound(const char* name)
{
    if (!m_playShowHideSound)
        return;
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string());
    if (!group)
        return;
    const std::string sound = name;
    const VQ2::WeakPtr<GameNode> self = weakSelf();
    group->add(VQ2::makeModifierDelay(kSoundDelayMs))
        ->addAtEnd(VQ2::makeModifierFunction(VQ2::SmartPtr<GameNode>(), [self, sound] {
            VQ2::SmartPtr<GameNode> live = self.lock();
            if (auto* dialog = dynamic_cast<DialogFarwander*>(live.get()))
                if (dialog->m_playShowHideSound)
                    dialog->playDialogSound(sound);
        }));
}

void DialogFarwander::playDialogSound(const std::string& name)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (!resources)
        return;
    if (const std::shared_ptr<VQ2::Sound> sound = resources->getSound(name, "default"))
        sound->play(1.0f, 0.0f, 1.0f, false);
    else
        VQ2::logFormat("The dialog sound %s is missing\n", name.c_str());
}

// --- fades --------------------------------------------------------------------------------------

int DialogFarwander::fadeTime()
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getLuaState())
        return 0;
    const double value = application->getLuaGlobal("DIALOG_FADE_TIME").toNumber();
    // A time of 0 or less (or none) shows and hides at once.
    if (!(value > 0.0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<int>(value);
}

VQ2::WeakPtr<VQ2::GameNode> DialogFarwander::weakSelf()
{
    return VQ2::WeakPtr<GameNode>(static_cast<GameNode*>(this));
}

void DialogFarwander::inputOff()
{
    if (selfInputActive) {
        selfInputActive = false;
        resetInput();
    }
    childrenInputActive = false;
}

void DialogFarwander::showWithFade()
{
    inputOff();
    setAlpha(0.0f);
    const VQ2::WeakPtr<GameNode> self = weakSelf();
    auto inputOn = [self](VQ2::BaseObject*, VQ2::BaseObject*) {
        VQ2::SmartPtr<GameNode> live = self.lock();
        if (auto* dialog = dynamic_cast<DialogFarwander*>(live.get())) {
            dialog->selfInputActive = true;
            dialog->childrenInputActive = true;
        }
    };
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string());
    if (!group) {
        // Nothing would run the fade: the dialog is shown at once.
        setAlpha(1.0f);
        inputOn(nullptr, nullptr);
        return;
    }
    group->add(VQ2::makeModifierAlpha(this, 1.0f, fadeTime(), false))
        ->addAtEnd(VQ2::makeModifierGuiEvent(this, inputOn));
}

VQ2::Scene* DialogFarwander::owningScene() const
{
    for (GameNode* node = getParent(); node; node = node->getParent())
        if (auto* scene = dynamic_cast<VQ2::Scene*>(node))
            return scene;
    VQ2::SceneManager* manager = VQ2::applicationSceneManager();
    return manager ? manager->getCurrentScene() : nullptr;
}

void DialogFarwander::hideWithFade()
{
    inputOff();
    scheduleSound(kHideSound);
    const VQ2::WeakPtr<GameNode> self = weakSelf();
    auto closeOnScene = [self](VQ2::BaseObject*, VQ2::BaseObject*) {
        VQ2::SmartPtr<GameNode> live = self.lock();
        auto* dialog = dynamic_cast<DialogFarwander*>(live.get());
        if (!dialog)
            return;
        if (VQ2::Scene* scene = dialog->owningScene())
            scene->closeDialog(dialog);
        else {
            dialog->hide();
            dialog->setRemoved(true);
        }
    };
    const Callback closed = m_Callback;
    VQ2::BaseObject* closedTarget = getTarget();
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string());
    if (!group) {
        // Nothing would run the fade: the dialog closes at once.
        const VQ2::SmartPtr<GameNode> hold(this);
        setAlpha(0.0f);
        closeOnScene(nullptr, nullptr);
        if (closed)
            closed(closedTarget, this);
        return;
    }
    VQ2::ModifierPtr step = group->add(VQ2::makeModifierAlpha(this, 0.0f, fadeTime(), false));
    step = step->addAtEnd(VQ2::makeModifierGuiEvent(this, closeOnScene));
    if (closed)
        step->addAtEnd(VQ2::makeModifierGuiEvent(closedTarget, closed));
}

void DialogFarwander::close(VQ2::BaseObject*, VQ2::BaseObject*)
{
    setTarget(this);
    hideWithFade();
}

DialogFarwander::Callback DialogFarwander::closeCallback()
{
    const VQ2::WeakPtr<GameNode> self = weakSelf();
    return [self](VQ2::BaseObject* target, VQ2::BaseObject* sender) {
        VQ2::SmartPtr<GameNode> live = self.lock();
        if (auto* dialog = dynamic_cast<DialogFarwander*>(live.get()))
            dialog->close(target, sender);
    };
}

void DialogFarwander::unloadBackgrounds()
{
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr)
        resources->unloadSection("dialog_backgrounds");
}

void DialogFarwander::centreLoneButton(VQ2::GameNode* button)
{
    if (auto* sprite = dynamic_cast<VQ2::Sprite*>(button)) {
        sprite->setAnchorKind(1);
        sprite->setX(getWidth() * 0.5f);
    }
}

namespace {

VQ2::SoundManager* dialogRunningSound()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
    return sound && sound->isRunning() ? sound : nullptr;
}

// The stream a music fade acts on: the incoming one while a cross-fade runs, else the current
// one; null without running sound or music.
const VQ2::SoundStream* dialogPlayingMusic()
{
    VQ2::SoundManager* sound = dialogRunningSound();
    if (!sound)
        return nullptr;
    const std::shared_ptr<VQ2::SoundStream>& stream =
        sound->isCrossFading() ? sound->getNextStream() : sound->getCurrentStream();
    return stream && stream->isOpen() ? stream.get() : nullptr;
}

} // namespace

void DialogFarwander::fadeOutMusic(int fadeMs)
{
    if (const VQ2::SoundStream* music = dialogPlayingMusic())
        dialogRunningSound()->fadeMusic(fadeMs, music->fadeVolume, 0.0f);
}

void DialogFarwander::handMusicBack(int fadeMs)
{
    VQ2::SoundManager* sound = dialogRunningSound();
    if (const VQ2::SoundStream* music = dialogPlayingMusic())
        sound->fadeMusic(fadeMs, music->fadeVolume, 1.0f);
    if (sound && sound->getCurrentStream()) {
        // A running cross-fade is cut and a waiting switch cancelled. A current stream that is
        // still open plays on as it was opened, so a stream played once never starts looping; one
        // closed by the cut opens again looping, as the level's music does, and any other closed
        // one plays once.
        const bool crossFading = sound->isCrossFading();
        sound->queueMusic(nullptr, false, crossFading ? VQ2::SoundManager::kModeLoop : VQ2::SoundManager::kModeOnce);
    }
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::SoundManager* manager = application ? application->getSoundManager() : nullptr) {
        manager->setMuted(false);
        manager->applyVolumes();
    }
}
