/*
 * Sets each game mode's starting values and converts between location names and numbers, which
 * count from 1. startAt resolves the name, records the move and then sets up the mode, using
 * setGameMode for story and its own assignments for the rest.
 */
#include "profile/FarwanderPlayer.h"
#include "scenegame/SceneGame.h"

void SceneGame::setGameMode(int mode)
{
    m_gameMode = mode;
    switch (mode) {
    case kModeStory:
        if (isSleeperStartLevel()) {
            m_itemsToFind = 10;
            m_timeLimit = 120400;
        } else {
            const FarwanderPlayer* player = profile();
            // The harder goal starts with the fourth completed sleeper; at exactly 3 the goal is
            // still 12 items.
            if (player && player->countCompletedSleepers() > 3) {
                m_itemsToFind = 16;
                m_timeLimit = 240400;
            } else {
                // The arrival at the location, or the stored time of an earlier visit, sets the time.
                m_itemsToFind = 12;
            }
        }
        break;
    case kModeFlashback:
        m_timeLimit = 21000;
        m_itemsToFind = 1;
        m_timerHeld = false;
        break;
    case kModeBonus:
        m_timeLimit = 240400;
        break;
    default:
        break;
    }
}

int SceneGame::locationNumberOf(std::string name)
{
    for (int i = 0; i < kLocationCount; ++i) {
        // The match is exact, including case. Index 0 gives location 1, and an unknown name ends
        // in -1.
        if (name == kLocationNames[i])
            return i + 1;
    }
    return -1;
}

std::string SceneGame::locationName(int number)
{
    return FarwanderPlayer::locationName(number);
}

bool SceneGame::startAt(const std::string& location, int mode)
{
    const int number = locationNumberOf(location);
    // An unknown name is refused before any member changes, so the scene keeps its location and
    // mode.
    if (number < 1)
        return false;
    m_previousLocationNumber = m_locationNumber;
    m_locationNumber = number;
    switch (mode) {
    case kModeStory:
        setGameMode(kModeStory);
        break;
    case kModeBonus:
        m_gameMode = kModeBonus;
        m_timeLimit = 240400;
        break;
    case kModeFlashback:
        m_gameMode = kModeFlashback;
        m_timeLimit = 21000;
        m_itemsToFind = 1;
        m_timerHeld = false;
        break;
    default:
        m_gameMode = mode;
        break;
    }
    return true;
}
