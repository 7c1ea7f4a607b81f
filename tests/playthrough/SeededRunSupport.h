#pragma once
// Runs that begin further on in the game: the user folder is seeded with a player store made by
// the player-store tool, so the game starts at the main menu with a player at that point.

#include "PlaythroughSupport.h"


#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

// A longer frame step than the first-start runs: these runs go through whole levels, and the
// game behaves alike at this step while a run takes fewer frames.
inline constexpr int kSeededRunFrameMs = 40;

class SeededRunFixture : public PlaythroughFixture {
protected:
    void SetUp() override
    {
        PlaythroughFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kSeededRunFrameMs));
    }

    // Writes the store of one player "Tester" at the tool's point into the fresh user folder.
    static void seedPlayer(const std::string& point)
    {
        const char* home = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(home, nullptr);
        const std::string command = std::string(VQ2_PLAYER_STORES) + " --data '" + VQ2_GAME_DATA_FOLDER + "' --home '" +
                                    home + "' 'Tester=" + point + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static ScriptedPlayer::Options seededOptions(const std::string& run)
    {
        return runOptions(run, kSeededRunFrameMs, 4 * 60 * 1000);
    }
};

// The scene tree drawn once into the window's back buffer and read back; no pixels when there is
// no back buffer to read.
using DrawnFrame = ScreenPicture;

inline DrawnFrame drawFrame(GameView& view)
{
    DrawnFrame frame;
    view.capture(frame);
    return frame;
}

} // namespace VQ2Test
