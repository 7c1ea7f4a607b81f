/*
 * Runs a map button that stands for one bonus sleeper and follows that sleeper's state in the
 * player's profile. Loading takes the sleeper's number from the node's name, builds a
 * hidden-or-shown completion banner and passes the saved state to setState, which decides look and
 * clickability. State 6 hands over to a script, whose "buttonComplete" event leads to state 7,
 * where the result is recorded and saved.
 */
#include "scenes/BonusButton.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "gui/Scene.h"
#include "resources/ResourceManager.h"
#include "scenes/ButtonParts.h"
#include "scenes/SceneObjectSupport.h"
#include "script/LuaVarProxy.h"

namespace {

// The anchor kind of the banner: its centre.
constexpr int kAnchorCentre = 4;

std::shared_ptr<VQ2::Image> bannerImage()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getImage("IMAGE_BONUS_COMPLETE_BANNER", "scenemap") : nullptr;
}

} // namespace

BonusButton::BonusButton()
{
    setLuaClass("BonusButton");
}

BonusButton::~BonusButton() = default;

void BonusButton::loadFromProperties(const VQ2::PropertyNode* node)
{
    // The base class loads first, because the number below is read from the node's name.
    VQ2::Sprite::loadFromProperties(node);
    m_bonusIndex = SceneObjects::numberAfter(getName(), kNamePrefix);

    VQ2::SmartPtr<VQ2::Sprite> banner(new VQ2::Sprite(0.0f, 46.0f, bannerImage()));
    banner->setName("BANNER_COMPLETE");
    banner->setAnchorKind(kAnchorCentre);
    VQ2::GameNode::addChild(banner.get(), this);
    m_banner = banner.get();
    m_state = 0;

    m_startLevel = SceneObjects::textField(SceneObjects::sleeperEntry(m_bonusIndex), "startLevel");
    ButtonParts::findFramePieces(*this, m_frameBottom, m_frameCenter, m_frameTop);
    m_bonusImage = findChild("BONUS_BTN", false);

    const FarwanderPlayer::SleeperData* sleeper = record();
    if (!sleeper)
        VQ2::logFormat("BonusButton %s: no sleeper of the profile has the number %d\n", getName().c_str(),
                       m_bonusIndex);
    // A sleeper saved at 6 starts the celebration again on loading; without a record the button is
    // dark and disabled.
    setState(sleeper ? sleeper->m_sleeperState : 0);
}

// Numbers start at 1, so 1 maps to entry 0. No profile, or a number outside the list, gives null,
// which callers must check.
FarwanderPlayer::SleeperData* BonusButton::record() const
{
    FarwanderPlayer* profile = SceneObjects::currentProfile();
    if (!profile || m_bonusIndex < 1 || m_bonusIndex > profile->m_sleepers.size())
        return nullptr;
    return &profile->m_sleepers[m_bonusIndex - 1];
}

void BonusButton::showBanner(bool shown)
{
    if (VQ2::SmartPtr<VQ2::GameNode> banner = m_banner.lock())
        banner->setVisible(shown);
}

void BonusButton::setState(int state)
{
    switch (state) {
    case 5:
        m_state = 5;
        showBanner(false);
        setEnabled(true);
        break;
    case 6:
        setEnabled(false);
        // Set before the script is called: should it send "buttonComplete" straight away, the
        // resulting 7 is not overwritten.
        m_state = 6;
        // The script celebrates and ends by sending "buttonComplete".
        if (VQ2::Application* application = VQ2::getApplication())
            application->getLuaGlobal("completeBonus").call1(this);
        break;
    case 7:
        m_state = 7;
        showBanner(true);
        // The record is only ever raised to 7, and before the save, so that the save includes it.
        if (FarwanderPlayer::SleeperData* sleeper = record())
            if (sleeper->m_sleeperState < 7)
                sleeper->m_sleeperState = 7;
        SceneObjects::savePlayers();
        setEnabled(false);
        break;
    default:
        m_state = state;
        showBanner(false);
        if (VQ2::SmartPtr<VQ2::GameNode> image = m_bonusImage.lock())
            ButtonParts::setRGB(*image, kDarkRGB);
        setEnabled(false);
        break;
    }
}

void BonusButton::handleEvent(const std::string& command, void*)
{
    if (command == "buttonComplete")
        setState(7);
}

// The frame pieces are separate nodes and must receive the same flags to match the button.
void BonusButton::setFlag(int bits, bool on)
{
    VQ2::Button::setFlag(bits, on);
    ButtonParts::passFlag({m_frameBottom, m_frameCenter, m_frameTop}, bits, on);
}

// Celebrating and completed buttons take no pointer hits, whatever their enabled flag says.
bool BonusButton::isInside(float x, float y)
{
    return m_state != 6 && m_state != 7 && VQ2::Button::isInside(x, y);
}

VQ2::LuaVar BonusButton::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Button>(state, "BonusButton", "Button");
}
