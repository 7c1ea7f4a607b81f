#pragma once

// The scene that greets the current player: the main menu implements it. The player dialogs tell
// it when they changed the current player.
class iPlayerWelcome {
public:
    virtual ~iPlayerWelcome() = default;
    // The welcome line and what depends on the player; whether a player exists.
    virtual bool updateWelcome() = 0;
};
