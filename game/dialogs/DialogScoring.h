#pragma once

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "dialogs/DialogFarwander.h"

#include <memory>

namespace VQ2 {
class Label;
class Modifier;
} // namespace VQ2

// The summary of a woken sleeper: the sleeper's character brightening and blinking, the wake-up
// text (and the shadow's remark) appearing line by line, and one panel per place visited on the
// way with its name, whether a sleeper was unlocked there, and the time used. The first click
// while it reveals shows the end picture; the next click, or the resume button at any time,
// hands the game back to the play scene's end of the dream.
class DialogScoring : public DialogFarwander {
public:
    static constexpr int kPanelGap = 32;
    // The time of the first place (the start level) and of the others.
    static constexpr int kFirstPlaceLimitMs = 120400;
    static constexpr int kLaterPlaceLimitMs = 240400;
    static constexpr int kLineDelayMs = 500;
    static constexpr int kLetterFadeMs = 700;
    static constexpr int kPanelRevealMs = 1000;
    static constexpr int kMusicFadeMs = 400;
    // The text block is centred in a band this high.
    static constexpr float kTextBand = 290.0f;

    explicit DialogScoring(VQ2::SceneManager* owner = nullptr);
    ~DialogScoring() override;

    // Binds the resume button, fades the music out, shows the sleeper's character, builds the
    // summary and fades in.
    void onShow() override;
    // A left release anywhere while the dialog takes input: skips the reveal, or resumes once it
    // is done.
    bool onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    // The music back, the sound unmuted, and the current play scene ends the dream.
    void resume();
    void buildSummary();
    void startTextReveal();
    void centreText();
    void revealPanels();
    void skipSequence();

    bool isSequenceDone() const { return m_sequenceDone; }
    const VQ2::VQVector<VQ2::SmartPtr<VQ2::GameNode>>& getPanels() const { return m_panels; }
    // The time used at the place of that position in the log, from the time its record has
    // left, as minutes and seconds; false when it lies outside 0 to the place's limit.
    static bool timeUsed(int position, int timeRemaining, int& minutes, int& seconds);

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogScoring>;

protected:
    VQ2::SmartPtr<VQ2::GameNode> m_characterNode;
    VQ2::SmartPtr<VQ2::Label> m_wakeupText;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::GameNode>> m_panels;
    std::shared_ptr<VQ2::Modifier> m_sequence;
    bool m_sequenceDone = false;
    bool m_resumed = false;
};
