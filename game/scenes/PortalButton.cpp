/*
 * Shows how many uses the player has left and spends one when the button is clicked. Loading
 * builds the count label, and refreshCount copies the profile's number into it and enables the
 * button to match.
 */
#include "scenes/PortalButton.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "core/UTF8String.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "profile/FarwanderPlayer.h"
#include "render/BitmapFont.h"
#include "resources/ResourceManager.h"
#include "scenes/SceneObjectSupport.h"

#include <climits>

namespace {

constexpr int kPortalButtonAnchorCentre = 4;

std::shared_ptr<VQ2::Font> countFont()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getFont("FONT_SUBHEADER_SHER60", "default") : nullptr;
}

} // namespace

PortalButton::PortalButton()
{
    setLuaClass("PortalButton");
}

PortalButton::~PortalButton() = default;

void PortalButton::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Sprite::loadFromProperties(node);
    VQ2::SmartPtr<VQ2::Label> label(new VQ2::Label(47.0f, 49.0f, 0.0f, 0.0f, VQ2::Label::kAutoWidth, countFont()));
    label->setAlignH(VQ2::Label::kAlignCenter);
    label->setAnchorKind(kPortalButtonAnchorCentre);
    // The parent must take the label before the local pointer goes, because m_countLabel is weak
    // and does not keep it alive.
    VQ2::GameNode::addChild(label.get(), this);
    m_countLabel = label.get();
    refreshCount();
}

void PortalButton::refreshCount()
{
    const FarwanderPlayer* profile = SceneObjects::currentProfile();
    // No profile counts as zero, which disables the button.
    const int count = profile ? profile->m_dreamMonocles : 0;
    if (VQ2::SmartPtr<VQ2::GameNode> node = m_countLabel.lock())
        if (auto* label = dynamic_cast<VQ2::Label*>(node.get()))
            label->setText(VQ2::UTF8String(VQ2::intToString(count > 0 ? count : 0)));
    setEnabled(count > 0);
}

bool PortalButton::onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    const bool inside = isInside(mouse->x, mouse->y);
    // Read before the pressed flag is cleared below; a release counts only if the press began on
    // this button.
    const bool fires = inside && hasFlag(kPressed) && isEnabled();
    if (fires) {
        // The scene hears the command before the count drops, so its handler still sees the old
        // number.
        if (VQ2::Scene* scene = SceneObjects::currentScene())
            scene->handleEvent(kCommand, this);
        if (FarwanderPlayer* profile = SceneObjects::currentProfile()) {
            // Guards the subtraction against signed overflow.
            if (profile->m_dreamMonocles > INT_MIN)
                profile->m_dreamMonocles -= 1;
            SceneObjects::savePlayers();
        }
        refreshCount();
        // Must follow refreshCount, which would enable the button again while uses remain: going
        // from 3 to 2 shows 2 but leaves it disabled until the next refresh.
        setEnabled(false);
    }
    setFlag(kHover, inside && !fires);
    setFlag(kPressed, false);
    return fires;
}

VQ2::LuaVar PortalButton::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Button>(state, "PortalButton", "Button");
}
