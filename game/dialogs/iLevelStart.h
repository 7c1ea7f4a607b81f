#pragma once

#include <string>

// The scene a level starter hands the level to: the play scene implements it. The starter makes
// the scene by name, loads its sections and then gives it its location and game mode.
class iLevelStart {
public:
    virtual ~iLevelStart() = default;
    // The location (the previous one becomes the one held before) and then the game mode, set on a
    // fresh scene before it is shown. False, with nothing changed, for a name outside the table.
    virtual bool startAt(const std::string& location, int mode) = 0;
};
