#pragma once

namespace VQ2 {

// The user's settings, kept in a Lua table and stored in the settings store.
class GameSettings {
public:
    virtual ~GameSettings() = default;
};

} // namespace VQ2
