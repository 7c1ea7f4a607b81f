#pragma once

#include "dialogs/DialogFarwander.h"

#include <string>

// The in-game menu: help, settings, leaving the level (by the game mode: the story's question
// box, the bonus or the flashback leave dialog), and resuming the game. The play scene stays
// paused while it is open; resuming resumes the scene once the menu has faded out.
class DialogMenu : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    ~DialogMenu() override;

    // Fades in and binds the buttons.
    void onShow() override;
    void onHide() override { unloadBackgrounds(); }
    // Escape, which opened the menu, closes it again as its resume button does.
    bool onKeyDown(const std::shared_ptr<VQ2::KeyboardMessageData>& key) override;

    // Story: the save-and-exit button in place of the main-menu button; bonus: exit-level.
    void showSaveAndExit();
    void showExitLevel();

    void openHelp();
    void openSettings();
    // Asks the leave question of the current scene's game mode; the menu stays open beneath it.
    void confirmExit();
    void resume();

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogMenu>;

private:
    void swapMainMenuButton(const char* shown);
};

// The pause dialog, opened when the game window loses the focus: all sound falls silent once it
// has faded in, and a click anywhere (or on its resume button) brings the game and its music back.
class DialogPause : public DialogFarwander {
public:
    // All sound falls silent this long after the fade-in ended.
    static constexpr int kMuteDelayMs = 100;
    // The music fades out and back in over this time.
    static constexpr int kMusicFadeMs = 400;

    explicit DialogPause(VQ2::SceneManager* owner = nullptr);
    ~DialogPause() override;

    void onShow() override;
    void onHide() override { unloadBackgrounds(); }
    // A left button released anywhere while the dialog takes input resumes.
    bool onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    void resume();

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogPause>;

private:
    bool m_resuming = false;
};
