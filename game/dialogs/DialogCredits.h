#pragma once

#include "core/SmartPtr.h"
#include "dialogs/DialogFarwander.h"
#include "gui/Label.h"

#include <vector>

// The scrolling credits: one label per line of the text table, rolled upwards by the scripts;
// at the end of the game closing them leads back to the main menu.
class DialogCredits : public DialogFarwander {
public:
    static constexpr float kFirstLineY = 550.0f;
    static constexpr float kLineSpacing = 60.0f;
    static constexpr float kLineX = 518.0f;
    // The line that shows the current player's name instead.
    static constexpr const char* kPlayerNameLine = "Player name";
    // More credits lines than this are not shown (a bad count must not stall the dialog).
    static constexpr int kMaxLines = 1000;

    using DialogFarwander::DialogFarwander;
    ~DialogCredits() override;

    // The labels of the credits lines, and their scroll.
    void onShow() override;
    // The sound's mute flag is lifted and the dialog backgrounds unloaded.
    void onHide() override;
    // "startStarTwinkling" and "GO_TO_MAINMENU".
    void handleEvent(const std::string& command, void* data) override;

    const std::vector<VQ2::SmartPtr<VQ2::Label>>& creditLabels() const { return m_creditLabels; }

    // The Lua class "DialogCredits" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogCredits>;

    int m_scrollDuration = 45000;
    float m_topMargin = 55.0f;
    float m_bottomMargin = 100.0f;

private:
    void closeCredits();

    std::vector<VQ2::SmartPtr<VQ2::Label>> m_creditLabels;
};
