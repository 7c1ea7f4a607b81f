#pragma once
// The flashback mode's score screen: the player's best run, the local table or the online list
// in twelve rows, and the start of a flashback game. Online requests never hold up a frame: they
// run on their workers and the scene looks at them once per tick.

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "scenes/SceneFarwander.h"

#include <memory>
#include <string>

namespace VQ2 {
class Button;
class HighScoreEntry;
class HighScoreTable;
class Label;
class OnlineHighscoreInfo;
class OnlineHighscoreRange;
class Sprite;
} // namespace VQ2

class SceneFlashbackHighScores : public SceneFarwander {
public:
    static constexpr int kRows = 12;
    // An online request still running after this long is given up and counts as failed.
    static constexpr int kOnlineTimeoutMs = 5000;
    // One online page request answers at most this many places.
    static constexpr int kRangeSize = 10;
    static constexpr const char* kLocalTableName = "0";

    explicit SceneFlashbackHighScores(VQ2::SceneManager* owner = nullptr);
    ~SceneFlashbackHighScores() override;

    // The scene is made from its data; a Lua table sets nothing.
    void set(const VQ2::LuaVar& table) override;
    void onInitialize() override;
    void onShow() override;
    void onHide() override;
    void handleEvent(const std::string& command, void* data) override;
    // Looks at the online requests; never waits for them.
    void tick(int ms) override;

    // Shows the selected list again from its first place.
    virtual void refreshList();
    virtual void onLeave() {}

    // Plans a run and starts the play scene at its first location; false (nothing started, the
    // reason logged) when the player has seen no location.
    static bool startFlashbackGame();
    // Plans the run in the profile's location queue; the name of its first location, empty when
    // the plan stays empty.
    static std::string pickNextLocation();
    // The local table "0", made (at most ten entries) when missing; null without a manager.
    static std::shared_ptr<VQ2::HighScoreTable> getLocalScoreTable();

    // The state the tests read.
    bool isShowingGlobal() const { return m_showingGlobal != 0; }
    int getFirstPlace() const { return m_firstPlace; }
    int getOnlineEntryCount() const { return m_onlineEntryCount; }
    VQ2::Label* rowLabel(int column, int row) const;
    VQ2::Label* getMessageLabel() const { return m_messageLabel.get(); }
    // Whether an online request (info or page) is still out or its answer not yet shown.
    bool isWaitingOnline() const;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<SceneFlashbackHighScores>;

private:
    using RangePtr = std::shared_ptr<VQ2::OnlineHighscoreRange>;

    void showButtons();
    // Play is on only while the current player has a place a run can revisit; the player may be
    // chosen or made after the screen shows, so this is looked at again every tick.
    void showPlayState();
    void clearRows();
    void fillRow(int row, int place, const VQ2::HighScoreEntry& entry);
    void showLocalList();
    void requestOnlinePage();
    void showOnlinePage();
    void showPagingButtons(int count);
    void startInfoRequest();
    void pollInfoRequest(int ms);
    // A range request from the place, started at once; null without a manager.
    static RangePtr startRange(int place);

    VQ2::SmartPtr<VQ2::Button> m_localButton;
    VQ2::SmartPtr<VQ2::Button> m_globalButton;
    VQ2::SmartPtr<VQ2::Button> m_scrollUpButton;
    VQ2::SmartPtr<VQ2::Button> m_scrollDownButton;
    VQ2::SmartPtr<VQ2::Button> m_playButton;
    VQ2::SmartPtr<VQ2::Sprite> m_listTitle;
    VQ2::SmartPtr<VQ2::GameNode> m_stagesLabel;
    VQ2::SmartPtr<VQ2::GameNode> m_itemsLabel;
    VQ2::SmartPtr<VQ2::GameNode> m_timeLabel;
    VQ2::SmartPtr<VQ2::GameNode> m_highestItemsLabel;
    VQ2::SmartPtr<VQ2::Label> m_messageLabel;
    int m_showingGlobal = 0;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>> m_rankLabels;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>> m_nameLabels;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>> m_timeLabels;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>> m_itemCountLabels;
    bool m_onlineScoresSetting = false;
    bool m_onlineScoresEnabled = false;
    bool m_onlineResultHandled = false;
    int m_onlineEntryCount = 0;
    int m_localEntryCount = 0;
    // The page: places m_firstPlace to +9, and the rest of its twelve rows from the second.
    RangePtr m_rangeRequest;
    RangePtr m_rangeTailRequest;
    int m_rangeElapsedMs = 0;
    int m_firstPlace = 0;
    std::shared_ptr<VQ2::OnlineHighscoreInfo> m_infoRequest;
    int m_infoElapsedMs = 0;
};
