// Turning the map's selection into a running level: the selected level's sections are preloaded
// while the player looks at the map and let go when the choice changes; the start makes the play
// scene, loads its sections, gives it its location and mode and switches to it through the map's
// own transition.
#include "scenes/SceneMap.h"

#include "core/Log.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iLevelStart.h"
#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "scenes/BonusButton.h"
#include "scenes/SceneObjectSupport.h"
#include "scenes/SleeperButton.h"

namespace {

std::string startLevelOf(int sleeper)
{
    return SceneObjects::textField(SceneObjects::sleeperEntry(sleeper), "startLevel");
}

// The start level of the sleeper whose story is played (the first sleeper's when none is).
std::string storyStartLevel(const FarwanderPlayer* player)
{
    return startLevelOf(player && player->m_curStage > 0 ? player->m_curStage : 1);
}

// The sections of a level at the location: its start version, or its own and its animations.
std::vector<std::string> levelSections(const std::string& location, bool startVersion)
{
    if (startVersion)
        return {"scenegame_" + location + "ALT"};
    return {"scenegame_" + location, "scenegame_" + VQ2::UTF8String(location).toUpper().bytes() + "_ani"};
}

// A story under way stands at a location of the table.
bool storyUnderWay(const FarwanderPlayer* player)
{
    return player && player->m_curLocation >= 1;
}

} // namespace

void SceneMap::preloadLevel(int sleeper)
{
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    std::vector<std::string> sections;
    if (!m_bonusMode && storyUnderWay(player)) {
        // A story under way always preloads the location it stands at.
        const std::string location = FarwanderPlayer::locationName(player->m_curLocation);
        if (!location.empty())
            sections = levelSections(location, location == storyStartLevel(player));
    } else {
        const std::string start = startLevelOf(sleeper);
        if (!start.empty())
            sections = levelSections(start, !m_bonusMode);
    }
    for (const std::string& section : sections) {
        FrontEnd::startLoading(section);
        m_preloadedGroups.push_back(section);
    }
}

void SceneMap::preloadSelected()
{
    if (m_bonusMode) {
        if (m_bonusPlayButton && m_bonusPlayButton->isEnabled() && m_selectedBonus)
            preloadLevel(m_selectedBonus->m_bonusIndex);
    } else if (m_playButton && m_playButton->isEnabled() && m_selectedCharacter) {
        preloadLevel(m_selectedCharacter->m_sleeperIndex);
    }
}

void SceneMap::unloadGroups()
{
    for (const std::string& section : m_preloadedGroups)
        FrontEnd::unloadSection(section);
    m_preloadedGroups.clear();
}

std::string SceneMap::levelToPlay(const std::string& location, bool bonus) const
{
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!bonus && storyUnderWay(player))
        return FarwanderPlayer::locationName(player->m_curLocation);
    return location;
}

void SceneMap::startLevel(const std::string& location, bool bonus)
{
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    const std::string target = levelToPlay(location, bonus);
    if (FarwanderPlayer::locationNumberOf(target) < 1) {
        VQ2::logFormat("SceneMap: '%s' is no location of the game; the level is not started\n", target.c_str());
        withdrawWaitCursor();
        return;
    }
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    VQ2::Scene* scene = manager ? manager->createSceneByClass("SCENE_GAME", std::string()) : nullptr;
    auto* level = dynamic_cast<iLevelStart*>(scene);
    if (!level) {
        VQ2::logFormat("SceneMap: the data make no play scene; the level is not started\n");
        withdrawWaitCursor();
        return;
    }
    // The start version is played on the first level of the story's own sleeper, in story mode.
    const bool startVersion = !bonus && target == storyStartLevel(player);
    m_levelGroups.clear();
    m_levelGroups.push_back("scenegame");
    for (const std::string& section : levelSections(target, startVersion))
        m_levelGroups.push_back(section);
    for (const std::string& section : m_levelGroups)
        FrontEnd::startLoading(section);
    level->startAt(target, bonus ? kModeBonus : kModeStory);
    manager->setTransition("TRANSITION_MAP");
    manager->setPendingScene(scene);
}
