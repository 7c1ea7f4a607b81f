// The location's set-up (its root, portal candidates, wormholes), portals and the moves between
// locations, the reverse portal and the ambient animation.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"
#include "scenegame/SceneGameTravelSupport.h"

#include "profile/FarwanderPlayer.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "gui/Dialog.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/Easing.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"
#include "scenes/SceneObjectSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::upperCase;
using SceneGameSupport::walk;

// Builds the current location under the scene, decides which of its portals may be taken, marks
// those with a wormhole effect and a rune, and carries out the move through one of them.
// createLocationRoot comes first; populateLevel then settles m_portalCandidates through
// startLevelFromScripts and hands each candidate to setupWormholes. A portal is addressed by its
// index in that list. Choosing one stores m_activePortal and m_destinationName, and
// transitionToLocation reads both, possibly in a later call. A move that cannot be made ends in
// refuseMove, which gives the input back.
constexpr int kMaxStoryCandidates = 3;
constexpr int kWormholeSlots = 4;
// Both loops over PortalCoverSpecs read the indexes 0 to 64, so an entry stored at 65 or above is
// not found until this grows.
constexpr int kCoverSpecEntries = 65;
// The waiting portal turns once in this time; the wormhole taken stretches after the delay.
constexpr int kSpinPeriodMs = 2500;
constexpr int kStretchDelayMs = 1900;

// A group on the scene that sends the event to it after the delay.
void sendLater(SceneGame* scene, const std::string& group, int delayMs, const std::string& event)
{
    VQ2::ModifierPtr modifiers = VQ2::addModifierGroupToScene(scene, group);
    if (!modifiers)
        return;
    // The delay goes in first and the command is chained behind it, so the event is sent only once
    // the delay has run out.
    modifiers->addAtEnd(VQ2::makeModifierDelay(delayMs))
        ->addAtEnd(
            VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(scene), VQ2::UTF8String(event), nullptr));
}

// The current sleeper's entry of the table `sleepers` (the profile's stage, 1 when it is 0).
VQ2::LuaVar currentSleeper()
{
    const FarwanderPlayer* player = SceneGame::profile();
    const int stage = player && player->m_curStage > 0 ? player->m_curStage : 1;
    const VQ2::LuaVar sleepers = SceneScript::global("sleepers");
    // The stage is used as the index unchanged: stage 0 and stage 1 both read sleepers[1]. Without
    // the table the result is an empty variable, which the callers pass on to the field lookups.
    return sleepers.isTable() ? VQ2::LuaVar(sleepers[stage]) : VQ2::LuaVar();
}

// Distance of a screen point from the centre of the screen, along the axes.
float fromCentre(const VQ2::PointF& point)
{
    // The two axis distances are added, not combined by Pythagoras: the point (600, 300) is 88 +
    // 84 = 172 away. That is enough for comparing portals or covers with one another.
    return std::fabs(512.0f - point.x) + std::fabs(384.0f - point.y);
}

// The size of the node's frame; its quad's when it shows no frame.
void frameSize(VQ2::Sprite* sprite, float& width, float& height)
{
    width = static_cast<float>(sprite->getFrameWidth());
    height = static_cast<float>(sprite->getFrameHeight());
    // One missing dimension is enough to replace both, so that the width and the height come from
    // the same source.
    if (width <= 0.0f || height <= 0.0f) {
        width = sprite->getWidth();
        height = sprite->getHeight();
    }
}

} // namespace

// Makes the location's blueprint, hooks it into the scene tree and records the visit. On failure
// m_locationRoot stays null, which the other methods here test before they use it.
void SceneGame::createLocationRoot()
{
    const std::string location = locationName(m_locationNumber);
    if (location.empty())
        return;
    // The alternate form belongs to story mode on the current sleeper's start level only; its
    // blueprint carries the location's name with ALT behind it.
    const bool alternate = m_gameMode == kModeStory && isSleeperStartLevel();
    const std::string name = location + (alternate ? "ALT" : "");

    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    VQ2::SmartPtr<VQ2::GameNode> made = data ? data->createFromBlueprint(name) : VQ2::SmartPtr<VQ2::GameNode>();
    // The pointer is kept only if the blueprint made a sprite; another kind of node counts as a
    // failure, just like a missing blueprint.
    m_locationRoot = dynamic_cast<VQ2::Sprite*>(made.get()) ? made : NodePtr();
    // Called ahead of the null check, so a failed build is passed on to the scripts as well.
    SceneScript::publishLocation(m_locationRoot.get());
    // A location the data lack is neither built nor visited.
    if (!m_locationRoot) {
        VQ2::logFormat("The play scene has no blueprint %s\n", name.c_str());
        return;
    }
    m_locationRoot->setName(name);
    // False for the alternate form alone, as that is the form with a reveal still to come.
    m_revealPicturesSent = !alternate;
    // Under the HUD, so that the HUD draws on top; a scene without a HUD takes it last.
    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true))
        VQ2::GameNode::insertBefore(m_locationRoot.get(), hud);
    else
        VQ2::GameNode::addChild(m_locationRoot.get(), this);
    // The place's own look, which the start level turns into when its list is done, loads in the
    // background meanwhile: the alternate form's own section is loaded already, and the reveal
    // would otherwise read the place's pictures in the middle of a frame.
    if (alternate) {
        if (VQ2::ResourceManager* manager = resourceManager())
            manager->startLoading("scenegame_" + location, true);
    }
    // The recorded name is the blueprint's, ALT included, so a comparison with the plain location
    // name does not match a start level visited in its alternate form.
    m_visitedLocations.push_back(VQ2::UTF8String(name));
}

// Brings a built location to life: the music fades, the candidates are chosen, the bonus is
// offered, and then the wormholes or the chase step are set up. The candidates have to be settled
// before the wormholes, which are made from them. Bonus mode has none of this and leaves at once.
void SceneGame::populateLevel(bool chase)
{
    if (m_gameMode == kModeBonus)
        return;
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
    if (sound && sound->isRunning()) {
        const std::shared_ptr<VQ2::SoundStream>& current = sound->getCurrentStream();
        // The fade starts from the stream's own fadeVolume, so a stream that is already partly
        // faded goes down from there.
        if (current && current->isOpen())
            sound->fadeMusic(400, current->fadeVolume, 0.0f);
    }
    // Requested whether or not the alternate form was built for this visit.
    if (VQ2::ResourceManager* manager = resourceManager())
        manager->unloadSection("scenegame_" + locationName(m_locationNumber) + "ALT");

    startLevelFromScripts(chase);

    if (m_gameMode == kModeStory) {
        const FarwanderPlayer* player = profile();
        // One sleeper with a state below 4 is enough: the states 4, 5 and 3 give true, while 4, 5
        // and 6 give false. An empty list or a missing profile also gives false, and then story
        // mode offers no monocle bonus.
        bool sleeperAwake = false;
        for (int i = 0; player && i < player->m_sleepers.size(); ++i)
            sleeperAwake = sleeperAwake || player->m_sleepers[i].m_sleeperState < 4;
        if (sleeperAwake)
            setupMonocleBonus();
    } else if (m_gameMode == kModeTransitions) {
        // Portal hopping offers its monocle badge too: what a monocle spent there shows is the
        // same as in a story level.
        setupMonocleBonus();
    }

    // The end-game chase builds its own step here, with the level's completion.
    if (!chase) {
        // Each call takes the next effect slot, so the order of the candidates decides which
        // effect and which rune a portal gets.
        VQ2::VQVector<Portal*> candidates = m_portalCandidates;
        for (Portal* portal : candidates)
            setupWormholes(portal);
        sendLater(this, "delayTurningOffWaitCursor", 2000, "delayTurningOffWaitCursor");
    } else {
        populateChaseStep();
    }

    if (m_gameMode != kModeTransitions) {
        // The sound node is made once and reused by later levels; only the playback is started
        // anew each time.
        if (!m_wormholesSound) {
            VQ2::ResourceManager* manager = resourceManager();
            std::shared_ptr<VQ2::Sound> hum =
                manager ? manager->getSound("SOUND_WORMHOLES_ACTIVE", "scenegame") : std::shared_ptr<VQ2::Sound>();
            m_wormholesSound = VQ2::SmartPtr<VQ2::SoundNode>(new VQ2::SoundNode(hum));
        }
        m_wormholesSound->m_ForcedRestart = true;
        m_wormholesSound->play(m_wormholesSound->getVolume(), m_wormholesSound->getPan(), m_wormholesSound->getPitch(),
                               true);
    }
}

// Refills m_portalCandidates according to the mode. Outside story mode every portal with a known
// destination qualifies; in story mode it is either the single one nearest the screen's centre
// (closestOnly) or a random choice of up to three.
void SceneGame::startLevelFromScripts(bool closestOnly)
{
    for (Portal* portal : m_portals) {
        // A single portal without a destination makes the whole level a dead end. The check stands
        // before the clear() below, which is why the old candidates survive it.
        if (!portal->getData().empty())
            continue;
        // A dead end: the tutorial on dead ends, and the candidates stay as they were.
        VQ2::Dialog* tutorial = createOptionalDialog("DIALOG_TUTORIAL");
        setTutorialNumber(tutorial, 2);
        showDialog(tutorial);
        sendLater(this, "delayTurningOffWaitCursor", 1, "delayTurningOffWaitCursor");
        return;
    }

    // A portal to no known location is never offered.
    auto offered = [this](Portal* portal) {
        // Writes a log line on refusal, so the callers below test it last and log only portals
        // that passed their other conditions.
        if (locationNumberOf(portal->getData()) >= 1)
            return true;
        VQ2::logFormat("The portal %s of %s leads to no location (%s)\n", portal->getName().c_str(),
                       locationName(m_locationNumber).c_str(), portal->getData().c_str());
        return false;
    };
    m_portalCandidates.clear();

    if (m_gameMode != kModeStory) {
        for (Portal* portal : m_portals) {
            if (offered(portal))
                m_portalCandidates.push_back(portal);
        }
        return;
    }

    if (closestOnly) {
        // gatherPortals appends to the list, so it is called only while the list is empty;
        // otherwise each portal would be entered twice.
        if (m_portals.empty() && m_locationRoot)
            gatherPortals(m_locationRoot->getFirstChild());
        Portal* closest = nullptr;
        // Well above any distance on the screen, whose corners are 512 + 384 = 896 from the
        // centre. The comparison is strict, so of two equally near portals the first one in the
        // list stays.
        float best = 10000.0f;
        for (Portal* portal : m_portals) {
            const float distance = fromCentre(portal->getScreenPoint());
            if (distance < best && offered(portal)) {
                best = distance;
                closest = portal;
            }
        }
        if (closest)
            m_portalCandidates.push_back(closest);
        return;
    }

    const std::string startLevel = SceneScript::toText(SceneScript::field(currentSleeper(), "startLevel"));
    const VQ2::LuaVar forbidden = SceneScript::global("forbiddenEnvironments");
    if (forbidden.isTable()) {
        VQ2::VQVector<std::string> names;
        // The table is read from 1 to its length, unlike PortalCoverSpecs, whose loops begin at 0.
        const int count = forbidden.length();
        for (int i = 1; i <= count; ++i) {
            const VQ2::LuaVar entry = forbidden[i];
            // Several entries may name the same start level; the names of all of them are
            // collected before anything is removed.
            if (!SceneScript::equalsText(SceneScript::field(entry, "dreamer"), startLevel))
                continue;
            for (const char* key : {"forbidden1", "forbidden2"}) {
                const VQ2::LuaVar name = SceneScript::field(entry, key);
                if (name.isString())
                    names.push_back(name.toString());
            }
        }
        // The forbidden portals leave the level's own list, not only the candidates.
        for (int i = m_portals.size() - 1; i >= 0; --i) {
            // Walking backwards keeps the remaining indexes valid: erasing entry 2 of 5 moves only
            // entries 3 and 4, which have been tested already.
            if (names.contains(m_portals[i]->getData()))
                m_portals.erase(m_portals.begin() + i);
        }
    }
    for (Portal* portal : m_portals) {
        // The portal back to the sleeper's start level is left out of the candidates but, unlike
        // the forbidden ones, remains in m_portals.
        if (portal->getData() != startLevel && offered(portal))
            m_portalCandidates.push_back(portal);
    }
    // The shuffle has to precede the cut. With five portals it leaves three random ones; cutting
    // first would drop the same last two each time.
    SceneScript::shuffle(m_portalCandidates);
    if (m_portalCandidates.size() > kMaxStoryCandidates)
        m_portalCandidates.resize(kMaxStoryCandidates);
}

// Gives the portal the next wormhole effect and the rune of the same slot, sizes and places both,
// and starts the rune's appearance. Slots are shared by all portals and reused in turn, so with
// more candidates than effects a later portal takes over an earlier one's effect.
void SceneGame::setupWormholes(Portal* portal)
{
    if (!portal || m_wormholeEffects.empty())
        return;
    // The slot is checked against the effects that exist as well as against kWormholeSlots. Four
    // effects are used in the order 0, 1, 2, 3, 0; with two, slot 2 is out of range here and the
    // order is 0, 1, 0.
    if (m_wormholeEffects.size() == 1 || m_nextWormholeSlot >= m_wormholeEffects.size())
        m_nextWormholeSlot = 0;
    const int slot = m_nextWormholeSlot;
    VQ2::ParticleEffect* effect = m_wormholeEffects[slot].get();
    // There may be fewer runes than effects; the wormhole is then shown without one.
    VQ2::GameNode* rune = slot < m_runes.size() ? m_runes[slot] : nullptr;
    // Advanced before the test for a null effect, so an empty slot costs this portal its wormhole
    // but does not hold up the next one.
    m_nextWormholeSlot = slot + 1 >= kWormholeSlots ? 0 : slot + 1;
    if (!effect)
        return;

    // The effect may have served another portal before. Nothing further down sets its alpha again,
    // so without this a faded effect would stay faded.
    effect->setScaleX(1.0f);
    effect->setScaleY(1.0f);
    effect->setAlpha(1.0f);
    float width = 100.0f, height = 100.0f, x = 50.0f, y = 50.0f;

    const std::string key = locationName(m_locationNumber) + "To" + portal->getData();
    const VQ2::LuaVar specs = SceneScript::global("PortalCoverSpecs");
    bool matched = false;
    std::string inFrontOf;
    // There is no break, so the last matching entry wins. clickPortalCover searches by the same
    // rule, which puts its spinning portal at the point used here; change both together.
    for (int i = 0; specs.isTable() && i < kCoverSpecEntries; ++i) {
        const VQ2::LuaVar entry = specs[i];
        if (!SceneScript::equalsText(SceneScript::field(entry, "location"), key))
            continue;
        matched = true;
        width = SceneScript::toFloat(SceneScript::widthOf(entry));
        height = SceneScript::toFloat(SceneScript::heightOf(entry));
        x = SceneScript::toFloat(SceneScript::field(entry, "x"));
        y = SceneScript::toFloat(SceneScript::field(entry, "y"));
        inFrontOf = SceneScript::toText(SceneScript::moveInFrontOfOf(entry));
    }
    if (matched) {
        // Drawn just after the named node and thus over it. If that node is not found, the effect
        // stays where it hangs in the tree.
        if (VQ2::GameNode* behind = findChild(inFrontOf, true))
            VQ2::GameNode::insertAfter(effect, behind);
    } else {
        // A portal without a cover of its own takes its own frame's size.
        auto* cover = static_cast<VQ2::Sprite*>(coverItemForPortal(portal));
        // Only the size comes from the nearest cover item, or from the portal when there is none;
        // the position below is the portal's own.
        frameSize(cover ? cover : portal, width, height);
        const VQ2::PointF at = SceneGameSupport::screenCentreOf(portal);
        x = at.x;
        y = at.y;
        if (m_locationRoot)
            VQ2::GameNode::addChild(effect, m_locationRoot.get());
    }

    // A width of 222 gives 222 / 111 + 0.1 = 2.1. The rune grows to these same two factors at the
    // end.
    const float scaleX = width / 111.0f + 0.1f;
    const float scaleY = height / 111.0f + 0.1f;
    effect->setSize(width, height);
    effect->setScaleX(scaleX);
    effect->setScaleY(scaleY);
    VQ2::PointF place(x, y);
    // The effect's x and y are taken as a screen point and turned into the location's space. The
    // rune and the monocle covers further down get x and y unconverted.
    if (m_locationRoot) {
        place = m_locationRoot->globalToLocal(x, y);
        place.x -= m_locationRoot->getX();
        place.y -= m_locationRoot->getY();
    }
    effect->setLocation(place.x, place.y);
    effect->setVisible(true);
    effect->start();

    VQ2::GraphicsSettings* runeLook = rune ? rune->getGraphicsSettings() : nullptr;
    if (rune) {
        rune->setLocation(x, y);
        rune->setVisible(true);
    }
    // These are the values the fade and the growth below start from, so the rune does not flash up
    // at full size before they begin.
    if (runeLook) {
        runeLook->setScaleUniform(0.1f);
        runeLook->setAlpha(0.0f);
    }

    const std::string monocleCover = portal->getName() + "_MONO";
    for (VQ2::Sprite* cover : m_monocleCovers) {
        if (cover && cover->getName() == monocleCover)
            cover->setLocation(x, y);
    }

    VQ2::Scene* current = SceneObjects::currentScene();
    // The slot number in the name keeps the groups of wormholes shown together apart.
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(current, "wormhole_marker_" + std::to_string(slot));
    if (group && runeLook) {
        group->addAtEnd(VQ2::makeModifierAlphaFromTo(runeLook, 0.0f, 0.9f, 1500));
        auto grow = std::make_shared<VQ2::ModifierScale>(2000, VQ2::selectEasing(4), 0.1f, 0.1f, scaleX, scaleY);
        grow->setGraphicsTarget(runeLook);
        group->addAtEnd(grow);
    }
}

// Finds the cover item that goes with a portal by distance alone, as nothing ties the two together
// by name. It returns null if no cover was gathered.
FindableItem* SceneGame::coverItemForPortal(Portal* portal)
{
    if (m_coverItems.empty() || !portal)
        return nullptr;
    const FarwanderPlayer* player = profile();
    int sleepersAbove3 = 0;
    for (int i = 0; player && i < player->m_sleepers.size(); ++i)
        sleepersAbove3 += player->m_sleepers[i].m_sleeperState > 3 ? 1 : 0;
    FindableItem* chosen = nullptr;
    // With 16 sleepers above state 3 the portal's position is ignored and the cover nearest the
    // screen's centre is taken, by the same measure startLevelFromScripts uses for its closestOnly
    // choice.
    if (m_gameMode == kModeStory && sleepersAbove3 == 16) {
        float best = 10000.0f;
        for (const SpritePtr& sprite : m_coverItems) {
            auto* cover = dynamic_cast<FindableItem*>(sprite.get());
            // An entry of another type gets the current best as its distance, so it fails the
            // strict comparison and is skipped.
            const float distance = cover ? fromCentre(cover->getScreenPoint()) : best;
            if (distance < best) {
                best = distance;
                chosen = cover;
            }
        }
        return chosen;
    }
    const VQ2::PointF at = portal->getScreenPoint();
    float best = 100000000.0f;
    for (const SpritePtr& sprite : m_coverItems) {
        auto* cover = dynamic_cast<FindableItem*>(sprite.get());
        if (!cover)
            continue;
        const VQ2::PointF point = cover->getScreenPoint();
        // Squared distances are compared, which gives the same order without a root: offsets of 30
        // and 40 count as 900 + 1600 = 2500. The starting value of best is a squared figure too.
        const float distance = (point.x - at.x) * (point.x - at.x) + (point.y - at.y) * (point.y - at.y);
        if (distance < best) {
            best = distance;
            chosen = cover;
        }
    }
    return chosen;
}

// Collects the layers that take part in the zoom to m_destinationName, so choosePortal has to run
// first. It looks at the root's direct children only and appends without clearing m_zoomLayers.
void SceneGame::gatherParallaxLayers()
{
    if (!m_locationRoot)
        return;
    for (VQ2::GameNode* node = m_locationRoot->getFirstChild(); node; node = node->getSibling()) {
        auto* layer = dynamic_cast<Parallax*>(node);
        // A layer marked "99" is taken whatever the destination is.
        if (layer && (layer->m_transitionId == m_destinationName.bytes() || layer->m_transitionId == "99"))
            m_zoomLayers.push_back(layer);
    }
}

void SceneGame::gatherPortals(VQ2::GameNode* node)
{
    walk(node, [this](VQ2::GameNode* visited) {
        if (auto* portal = dynamic_cast<Portal*>(visited))
            m_portals.push_back(portal);
    });
}

// Appends the items of the cover kind, the list coverItemForPortal searches. Calling it again for
// the same nodes would enter them twice.
void SceneGame::gatherCoverItems(VQ2::GameNode* node)
{
    walk(node, [this](VQ2::GameNode* visited) {
        auto* item = dynamic_cast<FindableItem*>(visited);
        if (item && item->m_kind == FindableItem::kCover)
            m_coverItems.push_back(SpritePtr(item));
    });
}

// Stops the location's ambient animation through the script and unloads its pictures a little
// later. Clearing m_ambientStarted at the end makes a repeated call do nothing.
void SceneGame::stopAmbient()
{
    if (m_gameMode == kModeFlashback || m_gameMode == kModeTransitions || isSleeperStartLevel() || !m_ambientStarted)
        return;
    // The name is stored because the unload runs after the delay and reads it then, by which time
    // m_locationNumber may already be that of the next location.
    m_ambientSectionName = VQ2::UTF8String(upperCase(locationName(m_locationNumber)));
    m_ambientStopped = true;
    SceneScript::callGlobal("stopAmbient", m_ambientSectionName.bytes());
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->addAtEnd(VQ2::makeModifierDelay(100))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::unloadAmbientAnimation));
    }
    m_ambientStarted = false;
}

void SceneGame::unloadAmbientAnimation()
{
    // The section name must be spelled as in choosePortal, with the location in upper case between
    // "scenegame_" and "_ani", or the section loaded there is not the one released here.
    if (VQ2::ResourceManager* manager = resourceManager())
        manager->unloadSection("scenegame_" + m_ambientSectionName.bytes() + "_ani");
}

// The current sleeper is the profile's stage (1 when it is 0).
bool SceneGame::isSleeperStartLevel() const
{
    if (m_gameMode == kModeFlashback)
        return false;
    const FarwanderPlayer* player = profile();
    const int stage = player && player->m_curStage > 0 ? player->m_curStage : 1;
    const VQ2::LuaVar sleepers = SceneScript::global("sleepers");
    if (!sleepers.isTable())
        return false;
    // Compared with the plain location name, without ALT, so the answer does not depend on which
    // form was built.
    return SceneScript::equalsText(SceneScript::field(sleepers[stage], "startLevel"), locationName(m_locationNumber));
}

// Reacts to a click on a candidate: shows the spinning portal at the wormhole's place, schedules
// the stretch and starts loading the destination. The move itself is not made here but in
// transitionToLocation. An index out of range or an empty entry is ignored.
void SceneGame::clickPortalCover(int index)
{
    if (index < 0 || index >= m_portalCandidates.size() || !m_portalCandidates[index])
        return;
    Portal* portal = m_portalCandidates[index];
    // Drawn over the HUD.
    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true)) {
        if (m_waitForLoadingPortal)
            VQ2::GameNode::addChild(m_waitForLoadingPortal.get(), hud);
    }

    // The last entry of the specs for the way wins; without one the portal spins on the cover.
    const std::string key = locationName(m_locationNumber) + "To" + portal->getData();
    VQ2::PointF spin(portal->getX(), portal->getY());
    const VQ2::LuaVar specs = SceneScript::global("PortalCoverSpecs");
    for (int i = 0; specs.isTable() && i < kCoverSpecEntries; ++i) {
        const VQ2::LuaVar entry = specs[i];
        if (SceneScript::equalsText(SceneScript::field(entry, "location"), key)) {
            spin.x = SceneScript::toFloat(SceneScript::field(entry, "x"));
            spin.y = SceneScript::toFloat(SceneScript::field(entry, "y"));
        }
    }

    if (VQ2::GraphicsSettings* look =
            m_waitForLoadingPortal ? m_waitForLoadingPortal->getGraphicsSettings() : nullptr) {
        // The same node serves each click, so an earlier spin and fade must end before new ones
        // act on its look.
        m_waitForLoadingPortal->cancelAnimations();
        m_waitForLoadingPortal->setLocation(spin.x, spin.y);
        look->setAlpha(0.0f);
        m_waitForLoadingPortal->setVisible(true);
        VQ2::Application* application = VQ2::getApplication();
        const std::shared_ptr<VQ2::AnimTree> tree = application ? application->getAnimTree() : nullptr;
        if (tree) {
            VQ2::ModifierPtr spinning =
                tree->add(VQ2::makeModifierRotation(VQ2::selectEasing(0), look, kSpinPeriodMs, true, 0.0f));
            spinning->also(VQ2::makeModifierAlphaFromTo(look, 0.0f, 0.9f, 1500));
        }
    }

    // The stretch is due after 1900, when the fade-in of 1500 above has finished.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), std::string())) {
        group->add(VQ2::makeModifierDelay(kStretchDelayMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::stretchWormhole));
    }
    choosePortal(index);
}

// Records the portal and its destination for transitionToLocation and starts loading both picture
// sections in the background. The index is not checked here: the callers make sure that it is in
// range and the entry is not null.
void SceneGame::choosePortal(int index)
{
    Portal* portal = m_portalCandidates[index];
    m_activePortal = NodePtr(portal);
    m_destinationName = VQ2::UTF8String(portal->getData());
    if (VQ2::ResourceManager* manager = resourceManager()) {
        manager->startLoading("scenegame_" + portal->getData(), true);
        manager->startLoading("scenegame_" + upperCase(portal->getData()) + "_ani", true);
    }
}

// Returns the scene to a playable state after a failed move: the spinning portal goes, the chosen
// portal shows again, the waiting flags and the cursor are reset. Both input flags must be set
// again, or the player could no longer click anything.
void SceneGame::refuseMove(const std::string& reason)
{
    VQ2::logFormat("The play scene cannot move from %s to \"%s\": %s\n", locationName(m_locationNumber).c_str(),
                   m_destinationName.bytes().c_str(), reason.c_str());
    if (m_waitForLoadingPortal) {
        m_waitForLoadingPortal->cancelAnimations();
        m_waitForLoadingPortal->setVisible(false);
    }
    if (m_activePortal)
        m_activePortal->setVisible(true);
    m_portalClickPending = false;
    m_waitingForLocationLoad = false;
    withdrawCursor(m_waitCursor);
    selfInputActive = true;
    childrenInputActive = true;
}

// Puts the destination into the scene at the portal's place and starts the zoom. An index of -1
// uses the portal recorded by an earlier choosePortal; any other value chooses that candidate
// first. It returns false after refuseMove, with the scene tree unchanged.
bool SceneGame::transitionToLocation(int portalIndex)
{
    if (portalIndex != -1) {
        if (portalIndex < 0 || portalIndex >= m_portalCandidates.size() || !m_portalCandidates[portalIndex]) {
            refuseMove("no such portal");
            return false;
        }
        choosePortal(portalIndex);
    }
    auto* portal = dynamic_cast<Portal*>(m_activePortal.get());
    const std::string destination = m_destinationName.bytes();
    // A way to no known place, or to a place the data lack, is refused before anything changes.
    if (!portal || !portal->getParent() || locationNumberOf(destination) < 1) {
        refuseMove("no such location");
        return false;
    }
    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    NodePtr made = data ? data->createFromBlueprint(destination) : NodePtr();
    auto* viewport = dynamic_cast<VQ2::Sprite*>(made.get());
    if (!viewport) {
        refuseMove("no blueprint");
        return false;
    }

    dissolvePortalCover();
    m_zoomViewport = made;
    // The destination, made for the whole screen, shrinks into the cover.
    viewport->setScaleX(portal->getWidth() / 1024.0f);
    // A portal 256 wide and 192 high gives 256 / 1024 = 0.25 and 192 / 768 = 0.25.
    viewport->setScaleY(portal->getHeight() / 768.0f);
    viewport->setLocation(portal->getX(), portal->getY());
    SceneGameSupport::playOnce("SOUND_STANDARD_TRANSITION");

    // The destination becomes the portal's sibling, which is why the portal's own x and y could be
    // used as its location above.
    VQ2::GameNode::insertAfter(viewport, portal);
    viewport->setRemoved(false);
    viewport->setName(destination);
    hidePocketItems(viewport->getFirstChild());

    // Inside a parallax layer the destination would move and scale with that layer, so it is
    // lifted out and placed just before it.
    if (auto* layer = dynamic_cast<Parallax*>(viewport->getParent())) {
        if (m_locationRoot && layer->getParent()) {
            // The screen point has to be read before the node changes parents, because it is what
            // the new location is worked out from.
            const VQ2::PointF screen = viewport->getScreenPoint();
            // The layer's scale is no longer inherited, so it is multiplied in: 1.2 on the layer
            // and 0.25 on the destination make 0.3. The horizontal factor is used for both axes.
            viewport->setScaleUniform(layer->getScaleX() * viewport->getScaleX());
            VQ2::GameNode::insertBefore(viewport, layer);
            const VQ2::PointF at = SceneGameSupport::childPoint(m_locationRoot.get(), screen);
            viewport->setLocation(at.x, at.y);
        }
    }

    if (VQ2::GameNode* clip = m_locationRoot ? m_locationRoot->findChild("cliprect_" + destination, true) : nullptr) {
        if (VQ2::GameNode* parent = viewport->getParent()) {
            // Runs after the possible change of parent above, since the corners are converted into
            // the space of the parent the destination has now.
            const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(clip, false);
            const VQ2::PointF low = SceneGameSupport::childPoint(parent, VQ2::PointF(box.minX, box.minY));
            const VQ2::PointF high = SceneGameSupport::childPoint(parent, VQ2::PointF(box.maxX, box.maxY));
            // The conversion may swap the corners, hence the minimum and the absolute difference:
            // (300, 200) and (100, 50) give a rectangle at (100, 50), 200 wide and 150 high.
            viewport->setClipRect(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                                  std::fabs(high.y - low.y));
        }
    }

    portal->setVisible(false);
    const std::string transition = "TRANSITION_" + locationName(m_locationNumber) + "_" + destination;
    if (m_gameMode == kModeFlashback)
        ++m_flashbackScenes;
    setupDreamSkirtBlueprint();
    // A script function named for this pair of locations replaces the standard zoom. Its last
    // argument is 1 in a flashback and 0 otherwise.
    const VQ2::LuaVar scripted = SceneScript::global(transition);
    if (!scripted.isNil())
        SceneScript::call(scripted, static_cast<SceneScript::Object>(this), static_cast<SceneScript::Object>(viewport),
                          m_gameMode == kModeFlashback ? 1.0 : 0.0);
    else
        deepZoom();
    // Reached only by moves that went through; the refusals above have returned already.
    if (FarwanderPlayer* player = profile())
        ++player->m_numPortalsTraversed;
    return true;
}
