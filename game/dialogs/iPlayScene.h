#pragma once

#include "core/SmartPtr.h"

namespace VQ2 {
class Dialog;
class GameNode;
} // namespace VQ2

// The play scene as the dialogs and the scenes before it see it: the play scene implements it.
// They ask it for its mode and location, and its dialogs hand control back to it when they close.
class iPlayScene {
public:
    // Game modes.
    static constexpr int kModeFlashback = 0;
    static constexpr int kModeStory = 1;
    static constexpr int kModeBonus = 2;
    static constexpr int kModeTransitions = 3;

    virtual ~iPlayScene() = default;
    virtual int getGameMode() const = 0;
    // The location played, 1-16.
    virtual int getLocationNumber() const = 0;
    // The current location's content root; empty when there is none.
    virtual VQ2::SmartPtr<VQ2::GameNode> getLocationRoot() const = 0;
    // The pause dialog and the in-game menu call it when they close.
    virtual void resumeFromPause() = 0;
    // The tutorial dialog reports the tutorial the player closed.
    virtual void tutorialClosed(int tutorial) = 0;
    // The scoring dialog hands the game on when the player goes on from it.
    virtual void playEndVignette(VQ2::Dialog* dialog) = 0;
};
