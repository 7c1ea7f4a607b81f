// The sheep: a caught sheep explodes, and outside flashback its shooting star flies to the pies
// and speeds them up; the first sheep a player catches opens the dialog that explains sheep.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "gui/Dialog.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierObsolete.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"

#include <cmath>

namespace {

// Where the star ends: the pies on the HUD, in screen coordinates.
constexpr float kPiesX = 957.0f;
constexpr float kPiesY = 702.0f;

} // namespace

// Marks the sheep as found and explodes it in every mode; only the star is left out in flashback.
// The star is a particle effect hung under an empty carrier sprite. The flight moves the carrier,
// and the steps that follow hang on the end of that flight.
void SceneGame::sheepShootingStar(FindableItem* sheep)
{
    if (!sheep)
        return;
    sheep->m_found = true;
    m_caughtSheep = sheep;
    explodeSheep(sheep);

    if (m_gameMode != kModeFlashback) {
        VQ2::ResourceManager* resources = SceneGameSupport::resourceManager();
        VQ2::SmartPtr<VQ2::ParticleEffect> star(
            new VQ2::ParticleEffect(resources ? resources->getParticleLibrary("PARTICLE_SIMPLE_STAR", "scenegame")
                                              : std::shared_ptr<VQ2::ParticleLibrary>()));
        star->setFollowTarget(NodePtr(sheep->getParent()));
        star->start();
        SpritePtr carrier(new VQ2::Sprite());
        const VQ2::PointF from = sheep->getScreenPoint();
        carrier->setLocation(from.x, from.y);
        VQ2::GameNode::addChild(star.get(), carrier.get());
        carrier->setAlpha(0.75f);
        VQ2::GameNode::addChild(carrier.get(), this);

        // The flight lasts one millisecond per unit of distance plus 500, so a near sheep's star
        // still takes half a second. From (557, 402) the offsets are 400 and 300, the distance is
        // 500 and the flight takes 1000 ms.
        const double distance =
            std::hypot(static_cast<double>(kPiesX - from.x), static_cast<double>(kPiesY - from.y));
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "sheep shooting star")) {
            VQ2::ModifierPtr flight = group->add(VQ2::makeModifierLocationLine(
                NodePtr(carrier.get()), kPiesX, kPiesY, static_cast<int>(distance) + 500, false, 0));
            flight->addAtEnd(VQ2::makeModifierAlphaFromTo(carrier->getGraphicsSettings(), 1.0f, 0.0f, 2000))
                ->addAtEnd(VQ2::makeModifierObsolete(NodePtr(carrier.get())));
            // Hung on the flight itself beside the fade, so the pies speed up when the star lands
            // and do not wait out the 2000 ms fade. The call goes through a weak reference to the
            // scene.
            flight->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::accelerateAllPies));
        }
    }

    // Outside the mode test, so flashback sends it too.
    sendCommandLater("showSheepTutorialExplanation", 400);
}

// Hands the sheep's screen position to the script that draws the explosion. The sound is separate
// and is skipped when there is no resource manager or no such sound.
void SceneGame::explodeSheep(FindableItem* sheep)
{
    if (!sheep)
        return;
    const VQ2::PointF at = sheep->getScreenPoint();
    SceneScript::callGlobal("animateExplodingSheep", static_cast<double>(at.x), static_cast<double>(at.y));
    VQ2::ResourceManager* resources = SceneGameSupport::resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound("SOUND_EXPLODING_SHEEP", "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

void SceneGame::openSheepDialog()
{
    FarwanderPlayer* player = profile();
    if (player && !player->m_seenSheep) {
        // Recorded as seen only when it could be shown.
        if (VQ2::Dialog* dialog = createDialogByName("DIALOG_SHEEP")) {
            showDialog(dialog);
            player->m_seenSheep = true;
        }
    }
    // Sent on every path: after the dialog was shown, when this player has seen it before, and
    // when there is no profile or no dialog.
    sendCommandLater("HideSheep", 150);
}
