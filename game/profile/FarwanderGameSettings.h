#pragma once

#include "app/GameSettings.h"

// The game's settings: the framework's with the game's defaults (sound 1.0, music 0.2, online
// scores on) and the game's own switch "onlinescores": whether flashback scores are sent to and
// fetched from the online score service. Stored values replace the defaults when the settings
// are loaded.
class FarwanderGameSettings : public VQ2::GameSettings {
public:
    static constexpr float kDefaultSoundVolume = 1.0f;
    static constexpr float kDefaultMusicVolume = 0.2f;

    explicit FarwanderGameSettings(VQ2::LuaState* state);
    ~FarwanderGameSettings() override;

    // The Lua truth of "onlinescores" (true unless nil or false).
    virtual bool getOnlineScores() const;
    // Stores the value as a boolean.
    virtual void setOnlineScores(bool on);
    // The flashback's reading: a boolean as it is, a number when not 0, a text when it is "true",
    // anything else false.
    bool readOnlineScores() const;
};
