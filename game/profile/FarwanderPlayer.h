#pragma once

#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "highscores/AbstractPlayer.h"
#include "profile/GameClassFactory.h"

#include <array>
#include <cstdint>

// One player's profile: the story's progress, the sixteen locations, the sleepers, the tutorials
// seen, the trophies and the flashback results, kept between sessions in the player list; plus
// the two values of a flashback run in progress, which are not kept. Scenes and dialogs read and
// change the fields directly.
class FarwanderPlayer : public VQ2::AbstractPlayer {
public:
    static constexpr int kLocationCount = 16;
    static constexpr int kTutorialCount = 19;
    static constexpr int kFlashbackSlots = 10;
    static constexpr int kTrophyCount = 10;
    static constexpr int kInitialTimeRemaining = 240400;
    // The locations by number - 1.
    static const std::array<const char*, kLocationCount> kLocationNames;

    struct LocationData {
        bool m_beenSeen = false;
        int m_timeRemaining = kInitialTimeRemaining;
        float m_powerupOne = 0.0f;
        float m_powerupTwo = 0.0f;
        float m_powerupThree = 0.0f;
        VQ2::VQVector<VQ2::UTF8String> m_hintsFound;
        VQ2::VQVector<VQ2::UTF8String> m_curItemsAssigned;
        VQ2::VQVector<VQ2::UTF8String> m_curItemsFound;
        VQ2::VQVector<VQ2::UTF8String> m_oldItems;
    };

    struct SleeperData {
        VQ2::UTF8String m_sleeperName;
        int m_sleeperState = 0;
        int m_levelsCompleted = 0;
    };

    FarwanderPlayer();
    explicit FarwanderPlayer(const VQ2::UTF8String& name);
    ~FarwanderPlayer() override;

    // The name and then the progress; a null node reads nothing.
    void readFromProperties(VQ2::PropertyNode* node) override;
    // Only the name: no progress comes from Lua.
    void readFromLua(const VQ2::LuaVar& table) override;
    // The name, the type name "FarwanderPlayer" and the stored progress.
    void writeToProperties(VQ2::PropertyNode& node) override;
    // The stored progress over the initial one: the lists it fills are emptied first, a missing
    // entry keeps its initial value, and lists of another length are cut or padded.
    virtual void readProgress(VQ2::PropertyNode& node);

    // 16 fresh location records, one sleeper record per entry of the Lua table `sleepers` (the
    // third in state 2), no tutorial seen, ten empty trophy flags and flashback slots of each kind.
    void initProgress();
    // Appends the location number to the story run's log and to the global log, each once.
    void logLocation(int location);
    VQ2::VQVector<int> getLocationLog() const { return m_locationLog; }
    int countCompletedSleepers() const;
    int countSleepersFromState4() const;
    VQ2::VQVector<int> sleepersInState1() const;
    // The first sleeper in state 3, else the first in state 2, else -1.
    int findActiveSleeper() const;
    // 2 with no sleeper finished, 3 with one to three, 4 with four to nine, 5 with ten or more.
    int dreamingState() const;
    // Whether every sleeper is in state 4 or more (and there is one): the end of the game.
    bool allSleepersFromState4() const;
    // 1-16 for a location's exact name, 0 for anything else.
    static int locationNumberOf(const std::string& name);
    // The name of location n; empty outside 1-16.
    static std::string locationName(int number);
    // The 1-based number of the first sleeper whose story starts at the location; the number of
    // sleepers plus 1 when none does.
    static int sleeperCountAtLocation(int location);
    // The location is seen; its found items are forgotten and its assigned ones become old.
    void resetLocationItems(int location);
    // Keeps a flashback result in the first free slot; with none free, in place of the lowest
    // score it beats. False when it beats none of ten.
    bool addFlashbackScore(int64_t score, int time, int itemCount);
    // The best kept result (the lowest slot on a tie); the outputs are left alone when none is kept.
    void bestFlashbackScore(int64_t& score, int& time, int& itemCount, int& portals) const;
    // The first queued location of the flashback run, -1 when none is left.
    int nextQueuedLocation() const;
    // The `shadow_appear` text for one more finished sleeper than there are; empty when none.
    VQ2::UTF8String shadowAppearText() const;
    // The name of location n (1-16; empty for any other) becomes the last-location text, which
    // the scoring dialog reads; it is not stored.
    void setLastLocationName(int location);

    // The Lua class "FarwanderPlayer" on "AbstractPlayer", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameSharedClassFactory<FarwanderPlayer>;

    int m_curStage = 0;
    int m_curLocation = -1;
    int m_curVignette = 1;
    bool m_seenCurVignette = false;
    int m_numHints = 5;
    int m_dreamMonocles = 1;
    bool m_showTutorials = true;
    bool m_seenSheep = false;
    bool m_playedFirstFlashbackMode = false;
    bool m_playUntimed = false;
    int m_numPortalsTraversed = 0;
    VQ2::VQVector<SleeperData> m_sleepers;
    VQ2::VQVector<int> m_locationLog;
    VQ2::VQVector<LocationData> m_locations;
    std::array<bool, kTutorialCount> m_tutorialsSeen{};
    VQ2::VQVector<int64_t> m_flashbackHighScores;
    VQ2::VQVector<int> m_flashbackHighScoresTimes;
    VQ2::VQVector<int> m_flashbackHighestItemCount;
    VQ2::VQVector<int> m_flashbackHighestPortalsTraversed;
    VQ2::VQVector<int> m_globalLog;
    VQ2::VQVector<bool> m_seenTrophyInGame;
    VQ2::VQVector<bool> m_seenTrophyInGallery;
    // The flashback run in progress; not stored.
    VQ2::VQVector<int> m_locationQueue;
    int m_flashbackRunPortals = 0;
    // The location the last scoring dialog was opened at; not stored.
    VQ2::UTF8String m_lastLocationName;
    bool m_hasLastLocationName = false;
};
