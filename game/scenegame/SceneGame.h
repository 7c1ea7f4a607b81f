#pragma once
// The play scene: one level, played at one location after another in one of four game modes.
// The class is large and spread over several source files by concern:
//   SceneGame.cpp          construction, destruction, Lua class, profile and location helpers
//   SceneGameLifecycle.cpp initialise, show, activate, hide, engine messages, pause, vignettes
//   SceneGameModes.cpp     game modes and the location table
//   SceneGameStart.cpp     the developers' start hook
//   SceneGameEvents.cpp    the string events
//   SceneGameScript.cpp    calls into the game scripts, member-call modifiers, array helpers
//   SceneGameFrame.cpp     the frame update, drawing, zoom animations
//   SceneGameHud.cpp       the HUD, wormhole runes, flash sequence, dreamer Zs
//   SceneGameMusic.cpp     the level music: stingers, loops, swells and sweeteners
//   SceneGameClicks.cpp    pointer and keys: clicks, bad clicks, hover, reverse portal keys
//   SceneGameFound.cpp     found items, their animation and dust, the bonus riddles
//   SceneGameItems.cpp     the items of a level and the item list
//   SceneGameTimer.cpp     the level timer, failure and totals
//   SceneGameLevelEnd.cpp  level end, what follows it, the automatic portal, end of a flashback run
//   SceneGameCompletion.cpp level complete, the start level's reveal, scoring, the end-game chase
//   SceneGameTravel.cpp    location set-up, portals, wormholes and moving between locations
//   SceneGameHints.cpp     the riddles of bonus mode from the scripts' hint tables
//   SceneGameMonocle.cpp   the monocle bonus: covers over the portals, the lens, its announcement
//   SceneGameZoom.cpp      the zoom through a location's layers, the deep zoom, the arrival
//   SceneGameEffects.cpp   cover dissolves, wormhole fades and stretches, darkening
//   SceneGameDreamSkirt.cpp the dream skirt and the shadowy figure
//   SceneGameTutorial.cpp  the tutorial steps and what follows when a tutorial closes
//   SceneGameFlash.cpp     the flashback flash sequence: count-down, camera flash, item list
//   SceneGameReverse.cpp   the reverse portal that ends a flashback run
//   SceneGamePowerups.cpp  the power-up pies and the three power-ups
//   SceneGameSheep.cpp     the sheep: its catch, explosion, shooting star and dialog
//   SceneGameNeighbours.cpp what the scene sets on the scenes and dialogs it opens

#include "core/Message.h"
#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "core/iMessageListener.h"
#include "dialogs/iLevelStart.h"
#include "dialogs/iPlayScene.h"
#include "geometry/Rectangle_t.h"
#include "gui/CursorRequest.h"
#include "profile/GameClassFactory.h"
#include "scenes/SceneFarwander.h"
#include "scenes/iItemPressTarget.h"

#include <array>
#include <memory>
#include <string>

namespace VQ2 {
class AnimTree;
class AnimationDescription;
class Button;
class Color;
class Dialog;
class Graphics;
class Image;
class Label;
class Mask;
class Modifier;
class ParticleEffect;
class ResourceSection;
class SoundNode;
class SoundStream;
class Sprite;
} // namespace VQ2

class FarwanderPlayer;
// Scene objects of the levels; the play scene holds them by plain pointer or as sprites.
class FindableItem;
class Parallax;
class Portal;

class SceneGame : public SceneFarwander,
                  public VQ2::iMessageListener,
                  public iItemPressTarget,
                  public iLevelStart,
                  public iPlayScene {
public:
    static constexpr int kLocationCount = 16;
    // The locations by number - 1.
    static const std::array<const char*, kLocationCount> kLocationNames;

    // An attribute text of bonus mode: its text, a flag and a number.
    struct AttributeRecord {
        VQ2::UTF8String text;
        bool flag = false;
        int32_t number = 0;
        // The item that answers it.
        FindableItem* item = nullptr;
        // A riddle's hints, shown one after another; its text is then the item's shown name.
        VQ2::VQVector<VQ2::UTF8String> hints;
    };
    // A progressive hint: an attribute record's members and its hint texts.
    struct HintRecord {
        VQ2::UTF8String text;
        bool flag = false;
        int32_t number = 0;
        VQ2::VQVector<VQ2::UTF8String> hints;
        void assign(const AttributeRecord& record, const VQ2::UTF8String& first, const VQ2::UTF8String& second,
                    const VQ2::UTF8String& third);
    };

    using NodePtr = VQ2::SmartPtr<VQ2::GameNode>;
    using SpritePtr = VQ2::SmartPtr<VQ2::Sprite>;
    using ModifierHandle = std::shared_ptr<VQ2::Modifier>;

    explicit SceneGame(VQ2::SceneManager* owner = nullptr);
    ~SceneGame() override;

    // --- scene hooks (lifecycle)
    void onInitialize() override;
    void onShow() override;
    void onActivate() override;
    void onHide() override;
    // Engine messages: losing the focus or Ctrl+P asks for a pause.
    void onMessage(const VQ2::Message& message) override;
    // The pause dialog and the in-game menu call it when they close.
    void resumeFromPause() override;
    // Switches to the end-game vignettes.
    void gotoVignetteScene();
    // The current location's content root; empty when there is none.
    NodePtr getLocationRoot() const override { return m_locationRoot; }

    // --- string events
    void handleEvent(const std::string& command, void* sender) override;

    // --- frame update, drawing, zoom
    void tick(int ms) override;
    void draw(VQ2::Graphics& graphics) override;

    // --- input
    bool onKeyDown(const std::shared_ptr<VQ2::KeyboardMessageData>& key) override;
    bool onMouseMove(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;
    // Whether the screen point lies on wormhole i: on its swirl (the effect's box on screen,
    // centred on the effect) while the swirl shows, or on the portal candidate of that index.
    bool isOnWormhole(int i, float x, float y);
    // Whether a press on a wormhole's cover is taken now: the mode lets covers take presses (the
    // practice level at once, a story level once its items are found), no move is under way, and
    // the wormholes lead somewhere.
    bool takesPortalPress() const;
    // Whether the scene is on its way to another location: a wormhole taken, or the reverse
    // portal of a flashback run.
    bool isTravelling() const { return m_portalClickPending || m_waitingForLocationLoad || m_reversePortalRunning; }
    // Every item of the level (or every riddle) is done.
    bool isLevelDone() const { return m_levelDone; }
    // The right button is consumed and does nothing.
    bool onRightDown(const std::shared_ptr<VQ2::MouseMessageData>&) override { return true; }

    // --- game modes and locations
    void setGameMode(int mode);
    int getGameMode() const override { return m_gameMode; }
    // 1-16 for a location's exact name, -1 for anything else.
    static int locationNumberOf(std::string name);
    // The name of location n; empty outside 1-16.
    static std::string locationName(int number);
    // The starters' contract: the location (and the previous one) and then the mode, set on a
    // fresh scene before it is shown. False (nothing changed) for an unknown location name.
    bool startAt(const std::string& location, int mode) override;
    // The developers' start hook (FARWANDER_START); false when it is not set or not usable, and
    // the game then starts as usual.
    static bool startFromEnvironment();

    // The current player's profile; null without one.
    static FarwanderPlayer* profile();

    // --- the level's state as the starters and tests see it
    int getLocationNumber() const override { return m_locationNumber; }
    int getPreviousLocationNumber() const { return m_previousLocationNumber; }
    int getItemsToFind() const { return m_itemsToFind; }
    int getTimeLimit() const { return m_timeLimit; }
    bool isTimerHeld() const { return m_timerHeld; }
    bool isPauseRequested() const { return m_pauseRequested; }

    // The Lua class "SceneGame" on "SceneFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<SceneGame>;

    // ===== Operations of the other concerns, called where the scene's behaviour needs them.
    // HUD, music, flash sequence, dreamer Zs (SceneGameHud.cpp)
    void buildHud();
    void createWormholeRunes();
    void startFirstLevelTutorial();
    void openCurtainsAndAmbient();
    void playStinger();
    void startMusicSwells();
    void crossfadeMusicLoop();
    void stopSwellStream();
    void startFlashSequence();
    void playFlashbackRevealFlash();
    void scheduleDreamerZs();
    void animateDreamerZs();
    void updateHintSparkle();
    void sparkleHintItem(VQ2::Sprite* item);
    void hideWormholes();
    void scheduleFlashSequence();
    void endCameraFlash();
    // The HUD fades in over this time; the sparkle comes back after 39 to 44 s; the sleeper's
    // Zs start 5 to 15 s after the show.
    static constexpr int kHudFadeInMs = 1333;
    static constexpr int kSparkleLowMs = 39000;
    static constexpr int kSparkleSpreadMs = 5000;
    static constexpr int kDreamerZsLowMs = 5000;
    static constexpr int kDreamerZsHighMs = 15000;
    static constexpr int kStageLocation = 11;
    static constexpr const char* kSparkleGroup = "SparkleItem";
    static constexpr const char* kMenuDialog = "DIALOG_MENU";
    // Level music (SceneGameMusic.cpp): the stinger hands over to the location's loop once 65 %
    // of it has played; swells come 45 s after the show and then each 45 s plus the music's
    // length; sweeteners every 5 to 25 s in story mode.
    void waitForStinger();
    void scheduleNextSwell();
    void playSwell();
    void startSweeteners();
    void playSweetener();
    static constexpr int kStingerPollMs = 100;
    static constexpr double kStingerHandOver = 0.65;
    static constexpr int kSwellGapMs = 45000;
    static constexpr int kSwellFallbackLengthMs = 15000;
    static constexpr int kSweetenerLowMs = 5000;
    static constexpr int kSweetenerHighMs = 25000;
    static constexpr const char* kSwellGroup = "music swells";
    // Monocle bonus (SceneGameMonocle.cpp): the covers under the lens show the destination's
    // picture, cut by the lens mask; called every frame from draw. Once the monocle tutorial was
    // shown, the bonus is announced when enough sleepers are completed.
    void updateMonocleCovers();
    static constexpr int kMonocleTutorial = 18;
    static constexpr int kMonocleAvailableSleepers = 3;
    static constexpr int kMonocleOverlayTurnMs = 1500;
    // Travel and level set-up (SceneGameTravel.cpp)
    void createLocationRoot();
    void populateLevel(bool chase);
    bool isSleeperStartLevel() const;
    void preloadPreviousLocation();
    void reversePortal();
    void stopAmbient();
    bool transitionToLocation(int portalIndex);
    // The portal candidates: dead ends, forbidden places and the start level left out, at most
    // three shuffled in story mode, the one nearest the centre when only the closest counts.
    void startLevelFromScripts(bool closestOnly);
    // One wormhole (the next of the four effects and its rune) over a candidate portal.
    void setupWormholes(Portal* portal);
    FindableItem* coverItemForPortal(Portal* portal);
    void gatherParallaxLayers();
    // Pre-order walks from a node over its children and its following siblings.
    void gatherPortals(VQ2::GameNode* node);
    void gatherCoverItems(VQ2::GameNode* node);
    void unloadAmbientAnimation();
    // Used by the level set-up, built with their own concerns.
    void setupMonocleBonus();
    void loadProgressiveHints();
    void fadeWormholes();
    void clickPortalCover(int index);
    // Moving between locations: the cover click, the zoom through the layers, the arrival, the
    // wormhole, cover and darkening effects, the dream skirt and the shadowy figure
    // (SceneGameTravel.cpp, SceneGameZoom.cpp, SceneGameEffects.cpp, SceneGameDreamSkirt.cpp).
    void choosePortal(int index);
    // Puts everything back as it was before the click: input on, the cover shown, a log line.
    void refuseMove(const std::string& reason);
    void deepZoom();
    void startZoomTransition(int startDepth, int endDepth, int duration);
    ModifierHandle zoomIn(int endDepth, int startDepth, int duration);
    void zoomParallaxLayers(int range, int duration, const ModifierHandle& group);
    void animateZoomLayer(Parallax* layer);
    void startZoomParticles();
    void fadeOutZoomEffects();
    void deepZoomLayers(ModifierHandle& out, int duration);
    // The keys zoomStart, zoomEnd, deepZoomStart and revealComplete of an animation description.
    using SceneFarwander::buildAnimation;
    void buildAnimation(ModifierHandle& result, VQ2::AnimTree& parent, const VQ2::AnimationDescription& description,
                        int duration) override;
    void arriveAtLocation();
    void removeClipRect();
    void publishLocationNode();
    void dissolvePortalCover();
    void animateCover(FindableItem* cover);
    void stretchWormhole();
    void darken(VQ2::GameNode* node, const VQ2::Color& colour, int delayMs);
    void darkenChildren(VQ2::GameNode* node, const VQ2::Color& colour, const ModifierHandle& group);
    void animateParallaxIntoPortal(Parallax* layer, int totalMs);
    void setupDreamSkirtBlueprint();
    void showDreamSkirtBlueprint(bool show);
    void shadowyFigureSequence();
    void playShadowyFigureSound();
    // The zoom's times by mode: the zoom, the wait before the deep zoom and the deep zoom.
    static constexpr int kZoomMs = 4000, kDeepZoomDelayMs = 1000, kDeepZoomMs = 2000;
    static constexpr int kFlashbackZoomMs = 1600, kFlashbackDeepZoomDelayMs = 500, kFlashbackDeepZoomMs = 1000;
    // Flashback flash sequence, reverse portal and the developers' keys (SceneGameFlash.cpp,
    // SceneGameReverse.cpp, SceneGameClicks.cpp)
    void layoutItemListLabels();
    void arriveFromReverse();
    void findPortalToLocation(VQ2::GameNode* subtree);
    // Calls the script function with the nodes; false when it is missing or fails.
    static bool callScriptChecked(const char* name, VQ2::GameNode* a, VQ2::GameNode* b = nullptr,
                                  VQ2::GameNode* c = nullptr, VQ2::GameNode* d = nullptr);
    // F11 and F4 act only while this environment switch is set (to anything but "0").
    static constexpr const char* kDeveloperKeysSwitch = "FARWANDER_DEVELOPER_KEYS";
    static bool developerKeysEnabled();
    static constexpr int kMaxReverseJumps = 5;
    // Timer (SceneGameTimer.cpp)
    void updateTimer(int ms);
    // The three digit labels of the clock show m_timeLimit.
    void showTimeLeft();
    void stopTimerBlink();
    void finishFlashbackTime(int reason);
    void updateTotals();
    void updateBonusTotals();
    void showPlusFiveSeconds(float x, float y);
    void openReplayDialog();
    // Level end (SceneGameLevelEnd.cpp): the end-of-level check, what follows a finished level,
    // the automatic portal and the end of a flashback run.
    void scheduleAutoPortal();
    bool activateAutoPortal();
    // A seen location one of the portals leads to, appended to the queue; -1 when none.
    int pickAutoPortalLocation();
    void allItemsFound();
    bool isSleeperDreamComplete() const;
    void proceedAfterLevel();
    void endFlashbackRun();
    void clearTutorialHighlight();
    // Completion (SceneGameCompletion.cpp): level complete, the start level's reveal, scoring,
    // the flashback score, the end of a dream and the end-game chase.
    void levelComplete();
    void showLevelCompleteText();
    void playAlternateToNormalEffect(VQ2::GameNode* node);
    void continueAfterPortalDelay();
    // The end of the start level's reveal: the level-complete texts, then the way on.
    void revealComplete();
    void openScoringDialog();
    // min(items found, 4000) x 1000000 + the run's seconds; the clamp is kept in the count.
    int64_t flashbackScore();
    void submitFlashbackScore();
    void playEndVignette(VQ2::Dialog* dialog) override;
    void playChaseSequence();
    void continueChase();
    // The chase's own part of a population (populateLevel with the chase flag).
    void populateChaseStep();
    bool isEndGameVignettePlaying() const { return m_endGameVignettePlaying; }
    // Items (SceneGameItems.cpp)
    void hideItemListLabels();
    // The items to find by mode, the item list and the start level's layout.
    void buildItemList();
    void gatherLevelItems(VQ2::GameNode* node);
    void layoutItemList();
    void layoutStartLevelItemList();
    void updateGroupedItemsLabel();
    // The first item left whose shown name equals the text, letter case aside; null when none.
    FindableItem* findItemByDisplayName(const VQ2::UTF8String& text) const;
    void hidePocketItems(VQ2::GameNode* node);
    void hideFindableItems(VQ2::GameNode* node);
    // A point on the item's solid pixels in the play field that nothing in front of it covers.
    void pickSparklePoint(FindableItem* item, float& x, float& y);
    // Item presses count while the scene is not paused and takes clicks.
    bool acceptsItemPresses() const override;
    void addPressedItem(FindableItem* item) override;
    void resolveAttribute(bool timedOut);
    // Tutorial steps (SceneGameTutorial.cpp, with runTutorialStep below): a step opens its
    // tutorial dialog, and the dialog reports back here when the player closes it.
    void showTutorialStep(int step);
    void tutorialClosed(int tutorial) override;
    void fillPowerupPie(int pie, bool start);
    void pausePowerupPies(bool paused);
    void usePowerupOne();
    void usePowerupTwo();
    void usePowerupThree();
    void endActivePowerup();
    void runTutorialStep(int step);
    void openSheepDialog();
    void stopMonocle();
    void sheepShootingStar(FindableItem* sheep);
    void powerupItemFound(FindableItem* item);
    // Power-up pies, power-ups and sheep (SceneGamePowerups.cpp, SceneGameSheep.cpp). A pie's
    // charge is its rotation: 0 empty, kFullPie full.
    static constexpr float kFullPie = 2.0734513f;
    void drainPowerupPie(int pie);
    void accelerateMeter(int pie);
    void accelerateAllPies();
    void clearPieBoost(int pie);
    // The end of an acceleration: the boost forgotten, then the pie charges on unless it is full.
    void endPieBoost(int pie, bool refill);
    void stopPowerupOne();
    void stopPowerupTwo();
    void stopPowerupThree();
    void breathe(VQ2::GameNode* node);
    void explodeSheep(FindableItem* sheep);
    static constexpr int kPowerupOneMs = 10000;
    static constexpr int kPowerupTwoMs = 6000;
    static constexpr int kPowerupThreeMs = 10000;
    // Clicks, bad clicks and found items (SceneGameClicks.cpp, SceneGameFound.cpp)
    void badClick(const std::shared_ptr<VQ2::MouseMessageData>& mouse);
    void clickItem(const std::shared_ptr<VQ2::MouseMessageData>& mouse);
    void checkFoundItem(FindableItem* item, const std::shared_ptr<VQ2::MouseMessageData>& mouse);
    void collectPluralItem(FindableItem* item);
    bool strikeItemFromList(FindableItem* item, bool record);
    void preloadMapScene();
    void itemFound(FindableItem* item);
    // The number of points sown.
    int dissolveItemIntoDust(FindableItem* item);
    void blowDust(FindableItem* item, float x, float y);
    void nextAttribute(bool answered);

protected:
    // The map scene opens in its bonus state (set on a scene made by "SCENE_MAP").
    static void setMapBonusState(VQ2::Scene* map, bool bonus);
    // The vignette scene plays the given vignette.
    static void setVignetteNumber(VQ2::Scene* vignette, int number);
    // The share dialog's close command kind.
    static void setShareCloseCommand(VQ2::Dialog* dialog, int kind);
    // The replay dialog's replay command.
    static void setReplayCommand(VQ2::Dialog* dialog, const std::string& command);
    // The in-game menu's buttons for the mode: save-and-exit in story, exit-level in bonus.
    static void setMenuVariant(VQ2::Dialog* menu, int mode);
    // The tutorial dialog shows that tutorial.
    static void setTutorialNumber(VQ2::Dialog* dialog, int tutorial);

    // The steps of the frame update.
    void followZoom(int ms);
    void updatePowerupButtons(int ms);
    void updateAttributeClock(int ms);
    void openPauseOrMenu();

    // The steps shared by several events.
    void gotoMainMenu();
    void gotoMap();
    void showShareHighScores();
    void autoPortalSteps();
    void jumpShadow();

    // Misses before the lock-out: 3, and in bonus mode 99999.
    int badClickLimit() const;
    // Sends the command to the scene after the delay, through an unnamed group of its own.
    void sendCommandLater(const char* command, int delayMs);

    // Cursor requests: withdraw and activate keep the active flag.
    static void withdrawCursor(VQ2::CursorRequest& request);
    static void activateCursor(VQ2::CursorRequest& request);

    // ===== Fields, grouped by concern.

    // Cursors.
    VQ2::CursorRequest m_waitCursor;
    VQ2::CursorRequest m_hoverCursor;
    VQ2::CursorRequest m_lockoutCursor;

    // Game mode and the location being played.
    int32_t m_gameMode = kModeStory;
    int32_t m_locationNumber = 0;
    int32_t m_previousLocationNumber = 0;
    int32_t m_itemsToFind = 1;
    NodePtr m_locationRoot;
    VQ2::UTF8String m_destinationName;
    VQ2::UTF8String m_sleeperInternalName;

    // Level timer and flashback run.
    int32_t m_timeLimit = 0;
    bool m_timerHeld = true;
    NodePtr m_timerMinutesLabel;
    NodePtr m_timerTensLabel;
    NodePtr m_timerOnesLabel;
    VQ2::SmartPtr<VQ2::SoundNode> m_tickerSound;
    int32_t m_runTime = 0;
    int32_t m_runEndReason = 0;
    int32_t m_flashbackItemsFound = 0;
    int32_t m_flashbackScenes = 0;
    VQ2::VQVector<VQ2::UTF8String> m_visitedLocations;
    NodePtr m_fiveSecondBonusText;
    // Made once each and held, so that a closed one can be shown again.
    VQ2::SmartPtr<VQ2::Dialog> m_replayDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_shareHighScoresDialog;

    // Pause and menu.
    bool m_pauseRequested = false;
    bool m_menuRequested = false;
    bool m_paused = false;
    bool m_pauseOnStart = false;
    VQ2::SmartPtr<VQ2::Button> m_menuButton;

    // Music.
    bool m_menuMusicStarted = false;
    std::shared_ptr<VQ2::SoundStream> m_swellStream;
    int32_t m_musicLengthMs = 0;
    ModifierHandle m_musicSwells;

    // Ambient animation and the opening dressing.
    VQ2::UTF8String m_ambientSectionName;
    bool m_ambientStopped = false;
    bool m_ambientStarted = false;

    // Clicks and the bad-click lock-out.
    bool m_clicksEnabled = false;
    bool m_badClickLockout = false;
    int32_t m_badClickCount = 0;
    int32_t m_clickedPortalIndex = -1;
    bool m_portalClickPending = false;
    VQ2::VQVector<FindableItem*> m_pressedItems;

    // Items and the item list.
    VQ2::VQVector<VQ2::Label*> m_itemListLabels;
    VQ2::VQVector<SpritePtr> m_itemsLeft; // findable items
    VQ2::VQVector<FindableItem*> m_sleeperItems;
    int32_t m_flashbackScenesAtCount = -1;
    int32_t m_sheepSeenCount = 0;
    bool m_coinFlip = false;
    bool m_levelDone = false;

    // Portals, wormholes and travel.
    VQ2::VQVector<Portal*> m_portals;
    VQ2::VQVector<Portal*> m_portalCandidates;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::ParticleEffect>> m_wormholeEffects;
    VQ2::VQVector<VQ2::GameNode*> m_runes;
    VQ2::VQVector<SpritePtr> m_coverItems; // findable items of kind cover
    int32_t m_nextWormholeSlot = 0;
    NodePtr m_activePortal;
    NodePtr m_waitForLoadingPortal;
    bool m_waitingForLocationLoad = false;
    // The place shown in its other look first has its own pictures on the device, for its reveal.
    bool m_revealPicturesSent = true;
    // The level menu's pictures, loaded in the background and sent to the device ahead of its
    // opening; again once the menu or the pause closes, which unloads them with the dialogs'.
    std::shared_ptr<VQ2::ResourceSection> m_menuPictures;
    bool m_menuPicturesQueued = false;
    bool m_menuPicturesSent = false;
    // The cover the level's dialogs darken it with has been drawn, unseen.
    bool m_dialogCoverDrawn = false;
    VQ2::SmartPtr<VQ2::SoundNode> m_wormholesSound;
    bool m_autoPortalScheduled = false;

    // Reverse portal.
    bool m_reversePortalRunning = false;
    // The reverse chain under way has played its end effect (which offers the run's result).
    bool m_reverseEndPlayed = false;
    int32_t m_reverseJumpCount = 0;

    // Zoom into a portal and the zoom follow.
    ModifierHandle m_zoomMoveModifier;
    ModifierHandle m_zoomScaleModifier;
    ModifierHandle m_zoomSettleDelay;
    ModifierHandle m_zoomArrivalCall;
    bool m_portalOnLayer = false;
    VQ2::VQVector<Parallax*> m_zoomLayers;
    int32_t m_zoomStartDepth = 0;
    NodePtr m_zoomViewport;
    NodePtr m_zoomFocus;
    NodePtr m_zoomMoveActive;
    NodePtr m_zoomStart;
    float m_zoomMoveElapsed = 0.0f;
    NodePtr m_portalLayer;
    NodePtr m_zoomFocusMarker;

    // Covers, backgrounds and the camera flash.
    SpritePtr m_blackCover;
    SpritePtr m_whiteBackground;
    SpritePtr m_cameraFlash;
    bool m_cameraFlashActive = false;
    bool m_flashSequencePending = false;
    int32_t m_cameraFlashTime = 0;
    bool m_firstFlashbackReveal = true;
    VQ2::VQVector<VQ2::GameNode*> m_flashFadeNodes;
    // The labels of the last count-down: they go when the next count-down makes its own.
    VQ2::VQVector<NodePtr> m_countDownLabels;

    // Hints and the sleeper's Zs.
    int32_t m_hintSparkleCountdown = 39000;
    NodePtr m_sleepStates;

    // Story-mode HUD: the sleeper's fill character and speech bubbles.
    NodePtr m_fillChar;
    VQ2::VQVector<VQ2::GameNode*> m_bubbles;
    VQ2::GameNode* m_bubbleLast = nullptr;
    VQ2::GameNode* m_bubbleHint = nullptr;

    // Power-ups.
    VQ2::VQVector<VQ2::GameNode*> m_powerupPies;
    VQ2::VQVector<ModifierHandle> m_pieModifiers;
    VQ2::VQVector<float> m_pieBoostTarget;
    VQ2::VQVector<bool> m_powerupReady;
    std::array<VQ2::SmartPtr<VQ2::Button>, 3> m_powerupButtons;
    ModifierHandle m_breathingAnimation;
    int32_t m_activePowerup = 0;
    VQ2::VQVector<FindableItem*> m_powerupItems;
    int32_t m_powerupCountdown = 0;
    ModifierHandle m_powerupAnimation;
    SpritePtr m_shootingStar;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::ParticleEffect>> m_starBlings;
    // Draws the marks over everything of the location (see SceneGamePowerups.cpp).
    NodePtr m_marksOnTop;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::ParticleEffect>> m_hintEffects;

    // Bonus-mode attribute texts.
    VQ2::VQVector<AttributeRecord> m_attributes;
    bool m_attributesRunning = false;
    int32_t m_attributeIndex = 0;
    int32_t m_attributeClock = 0;
    int32_t m_attributesAnswered = 0;
    VQ2::GameNode* m_attributeMeter = nullptr;

    // Tutorials. The dialogs made once are held, so that a closed one can be shown again.
    FindableItem* m_tutorialTargetItem = nullptr;
    VQ2::GameNode* m_tutorialHighlight = nullptr;
    VQ2::GameNode* m_tutorialArrow = nullptr;
    VQ2::SmartPtr<VQ2::ParticleEffect> m_tutorialWormhole;
    VQ2::SmartPtr<VQ2::Dialog> m_firstSceneStartDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_firstSceneEndDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_dejaVuDeadEndDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_dejaVuIntroDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_secondSceneHintsDialog;
    VQ2::SmartPtr<VQ2::Dialog> m_monocle2Dialog;

    // Sheep.
    VQ2::Sprite* m_caughtSheep = nullptr; // a findable item

    // Monocle bonus.
    SpritePtr m_monocle;
    std::shared_ptr<VQ2::Mask> m_monocleMask;
    bool m_monocleInUse = false;
    bool m_monocleRolloverPlayed = false;
    VQ2::VQVector<std::shared_ptr<VQ2::Image>> m_monocleSources;
    VQ2::GameNode* m_monocleOverlay = nullptr;
    VQ2::VQVector<VQ2::Sprite*> m_monocleCovers;
    // Per cover, the block of its frame the lens last showed: the only pixels left visible, so a
    // move of the lens changes only that block and the new one.
    VQ2::VQVector<VQ2::Rectangle_t<int>> m_monocleLensBlocks;

    // Shadowy figure, dream skirt and the end-game chase.
    VQ2::GameNode* m_shadowyFigure = nullptr;
    VQ2::ParticleEffect* m_shadowPortalEffect = nullptr;
    NodePtr m_dreamSkirt;
    NodePtr m_dreamSkirtEffect;
    bool m_endGameVignettePlaying = false;
    int32_t m_chaseStepsLeft = 0;
    int32_t m_chaseTextNumber = 1;
    VQ2::SmartPtr<VQ2::Label> m_chaseText;
};
