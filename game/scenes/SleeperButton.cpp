/*
 * Shows one sleeper of the current profile as a button on the map and keeps its look in step with
 * the saved state. loadFromProperties takes the sleeper's number from the node's name, gathers
 * texts and child nodes, then passes the saved state to setState. States 1 and 4 are passing ones:
 * they play their one-time effect, raise the saved state and go straight on to 2 or 5. The unlock
 * and the blinking run as modifier groups of the current scene, and child nodes are held weakly
 * and checked at each use.
 */
#include "scenes/SleeperButton.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/Rand.h"
#include "geometry/Color.h"
#include "gui/Scene.h"
#include "render/GraphicsSettings.h"
#include "scene/AnimTree.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierVisible.h"
#include "scenes/ButtonParts.h"
#include "scenes/SceneObjectSupport.h"
#include "script/LuaVarProxy.h"

namespace {

constexpr const char* kSleeperButtonSection = "scenemap";
// Curve kind of both scalings of the unlock: ease in and out.
constexpr int kSleeperButtonEaseInOut = 1;

} // namespace

SleeperButton::SleeperButton()
{
    setLuaClass("SleeperButton");
}

SleeperButton::~SleeperButton() = default;

void SleeperButton::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Sprite::loadFromProperties(node);
    m_sleeperIndex = SceneObjects::numberAfter(getName(), kNamePrefix);
    const VQ2::LuaVar entry = SceneObjects::sleeperEntry(m_sleeperIndex);
    m_sleeperName = SceneObjects::textField(entry, "name");
    m_internalName = SceneObjects::textField(entry, "internalName");
    m_description = SceneObjects::textField(entry, "description");
    m_startLevel = SceneObjects::textField(entry, "startLevel");

    m_banner = findChild("BANNER_COMPLETE", false);
    if (VQ2::SmartPtr<VQ2::GameNode> banner = m_banner.lock())
        banner->setVisible(true);
    m_state = 0;
    ButtonParts::findFramePieces(*this, m_frameBottom, m_frameCenter, m_frameTop);
    m_portrait = findChild("PORTRAIT_BTN", false);
    setPortraitFrame(1);
    m_blink = findChild("CHAR_BLINK", false);

    const FarwanderPlayer::SleeperData* sleeper = record();
    if (!sleeper)
        VQ2::logFormat("SleeperButton %s: no sleeper of the profile has the number %d\n", getName().c_str(),
                       m_sleeperIndex);
    // Comes last because it works on the banner and portrait found above, and may replace the
    // portrait frame 1 set there with 0. Without a record the button is locked.
    setState(sleeper ? sleeper->m_sleeperState : 0);
}

FarwanderPlayer::SleeperData* SleeperButton::record() const
{
    FarwanderPlayer* profile = SceneObjects::currentProfile();
    // Sleeper numbers start at 1 and the array at 0, so number 3 reads element 2. Number 0 or one
    // past the end gives null, which callers must check.
    if (!profile || m_sleeperIndex < 1 || m_sleeperIndex > profile->m_sleepers.size())
        return nullptr;
    return &profile->m_sleepers[m_sleeperIndex - 1];
}

void SleeperButton::raiseRecord(int state)
{
    if (FarwanderPlayer::SleeperData* sleeper = record())
        if (sleeper->m_sleeperState < state)
            sleeper->m_sleeperState = state;
}

void SleeperButton::setPortraitFrame(int frame)
{
    if (VQ2::SmartPtr<VQ2::GameNode> portrait = m_portrait.lock())
        if (auto* sprite = dynamic_cast<VQ2::Sprite*>(portrait.get()))
            sprite->setFrame(frame);
}

void SleeperButton::setPortraitColor(uint32_t rgb)
{
    if (VQ2::SmartPtr<VQ2::GameNode> portrait = m_portrait.lock())
        ButtonParts::setRGB(*portrait, rgb);
}

void SleeperButton::showBanner(bool shown)
{
    if (VQ2::SmartPtr<VQ2::GameNode> banner = m_banner.lock())
        banner->setVisible(shown);
}

void SleeperButton::playUnlock()
{
    // Five seconds after the map opens the button grows, then shrinks back while the portrait
    // brightens from the dark colour to its own.
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene("foo");
    if (!group)
        return;
    const VQ2::ModifierPtr wait = group->addAtEnd(VQ2::makeModifierDelay(5000));
    const VQ2::ModifierPtr grow = wait->addAtEnd(VQ2::makeModifierScale(this, 1.2f, 1000, kSleeperButtonEaseInOut));
    // This and the colour change below both hang on the growth, so they start together at 6000 ms.
    // The portrait reaches full colour at 8000 ms and the button its normal size at 8500 ms.
    grow->addAtEnd(VQ2::makeModifierScale(this, 1.0f, 2500, kSleeperButtonEaseInOut));
    if (VQ2::SmartPtr<VQ2::GameNode> portrait = m_portrait.lock()) {
        if (VQ2::GraphicsSettings* settings = portrait->getGraphicsSettings()) {
            VQ2::Color white;
            white.setARGB(0xFFFFFFFFu);
            grow->addAtEnd(VQ2::makeModifierColor(settings, white, 2000, false));
        }
    }
}

void SleeperButton::setState(int state)
{
    switch (state) {
    case 1:
        // The portrait has to be dark before the unlock starts, as its colour change runs from the
        // current colour up to white.
        setPortraitColor(kDarkRGB);
        playUnlock();
        SceneObjects::playSound("SOUND_MAP_CHARACTERUNLOCK", kSleeperButtonSection);
        // Saving 2 keeps the unlock from playing again the next time the button is loaded from
        // this profile.
        raiseRecord(2);
        setState(2);
        break;
    case 2:
    case 3:
        // The portrait's colour is left alone: coming from state 1 it is still dark, and the
        // running unlock brightens it.
        m_state = state;
        showBanner(false);
        setEnabled(true);
        break;
    case 4:
        // The script gets the button while m_state still holds the earlier value; 5 is set further
        // down.
        if (VQ2::Application* application = VQ2::getApplication())
            application->getLuaGlobal("completeSleeper").call1(this);
        setPortraitFrame(0);
        raiseRecord(5);
        setState(5);
        break;
    case 5:
    case 6:
    case 7:
        m_state = state;
        setPortraitFrame(0);
        showBanner(true);
        // Enabled, yet isInside turns the pointer away from state 5 on, so a completed button
        // takes no presses.
        setEnabled(true);
        SceneObjects::playSound("SOUND_MAP_CHARACTERCOMPLETED", kSleeperButtonSection);
        break;
    default:
        // Any value outside 1 to 7 ends here, so an unknown saved state shows as locked.
        m_state = 0;
        showBanner(false);
        setPortraitColor(kDarkRGB);
        setEnabled(false);
        break;
    }
}

void SleeperButton::startBlink()
{
    // Checked again on each round, so the blinking stops by itself if the state falls below 5.
    if (m_state < 5)
        return;
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene("blink");
    if (!group)
        return;
    const std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    const int pause = random ? random->randomInt(1000, 7000) : 1000 + VQ2::processRandomBelow(6000);
    VQ2::ModifierPtr step = group->addAtEnd(VQ2::makeModifierDelay(pause));
    VQ2::SmartPtr<VQ2::GameNode> blink = m_blink.lock();
    // Without a blink node both visibility steps are left out, but the delays and the next round
    // still run.
    if (blink)
        step = step->addAtEnd(VQ2::makeModifierVisible(blink, 1));
    step = step->addAtEnd(VQ2::makeModifierDelay(200));
    if (blink)
        step = step->addAtEnd(VQ2::makeModifierVisible(blink, 0));
    // The next blink is planned only while the button lives.
    const VQ2::WeakPtr<VQ2::GameNode> self(this);
    // The chain renews itself for ever, so a strong pointer in it could keep the button alive. A
    // button that still exists but was removed ends the loop too.
    step->addAtEnd(VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(), [self] {
        VQ2::SmartPtr<VQ2::GameNode> button = self.lock();
        if (auto* sleeper = dynamic_cast<SleeperButton*>(button.get()))
            if (!sleeper->isRemoved())
                sleeper->startBlink();
    }));
}

void SleeperButton::setFlag(int bits, bool on)
{
    VQ2::Button::setFlag(bits, on);
    // The frame pieces are separate nodes, so each flag change is handed on to keep them looking
    // like the button.
    ButtonParts::passFlag({m_frameBottom, m_frameCenter, m_frameTop}, bits, on);
}

bool SleeperButton::isInside(float x, float y)
{
    return m_state < 5 && VQ2::Button::isInside(x, y);
}

VQ2::LuaVar SleeperButton::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Button>(state, "SleeperButton", "Button");
}
