/*
 * Shows the current player's best flashback run and a twelve-row page of either the local score
 * table or an online list, and plans and starts new runs. Children found or made at initialization
 * are filled when the scene shows; button commands then change m_firstPlace or m_showingGlobal and
 * draw the list again. Local pages are drawn at once, while online ones are requested first and
 * drawn later from tick, which polls the requests and gives up on late ones. Starting a run writes
 * a queue of place numbers into the player's profile, takes off the first and hands it to the play
 * scene.
 */
#include "scenes/SceneFlashbackHighScores.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Conversions.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iLevelStart.h"
#include "dialogs/iPlayScene.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/HighScoreManager.h"
#include "highscores/HighScoreTable.h"
#include "highscores/OnlineHighscoreInfo.h"
#include "highscores/OnlineHighscoreRange.h"
#include "platform/Platform.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "render/BitmapFont.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/ModifierAlpha.h"
#include "scenes/GameLoading.h"
#include "script/LuaState.h"

#include <algorithm>

namespace {

constexpr const char* kSection = "sceneflashbackhighscores";
constexpr int kRowTop = 264;
constexpr int kRowStep = 31;
// Both limits keep the planner finite: the first bounds the search for a random start among places
// that may be unseen, the second ends a plan that could otherwise circle the places forever.
constexpr int kMaxRandomDraws = 300;
constexpr int kMaxPlanned = 400;
constexpr int kWindow = 4;

VQ2::HighScoreManager* highScores()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getHighScoreManager() : nullptr;
}

std::shared_ptr<VQ2::Font> sectionFont(const std::string& name)
{
    VQ2::ResourceManager* resources = FrontEnd::resources();
    return resources ? resources->getFont(name, kSection) : std::shared_ptr<VQ2::Font>();
}

// Children are looked up by name and may be missing, so this helper and the next accept null and
// do nothing.
void sceneFlashbackHighScoresShowNode(VQ2::GameNode* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

void enableButton(VQ2::Button* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

void setNodeText(VQ2::GameNode* node, const std::string& text)
{
    FrontEnd::showText(node, VQ2::UTF8String(text));
}

// Moves the node to the end of its parent's children (drawn on top) and shows it.
void raise(VQ2::GameNode* node)
{
    if (node && node->getParent())
        VQ2::GameNode::addChild(node, node->getParent());
    sceneFlashbackHighScoresShowNode(node, true);
}

// k counts from zero. The size check matters because the loops run to kLocationCount, whatever the
// length of the player's m_locations; a place without an entry counts as unseen.
bool qualifies(const FarwanderPlayer& player, int k)
{
    return k >= 0 && k < player.m_locations.size() && player.m_locations[k].m_beenSeen;
}

bool anyQualifies(const FarwanderPlayer* player)
{
    for (int k = 0; player && k < FarwanderPlayer::kLocationCount; ++k) {
        if (qualifies(*player, k))
            return true;
    }
    return false;
}

} // namespace

SceneFlashbackHighScores::SceneFlashbackHighScores(VQ2::SceneManager* owner) : SceneFarwander(owner)
{
    setLuaClass("SceneFlashbackHighScores");
}

SceneFlashbackHighScores::~SceneFlashbackHighScores() = default;

VQ2::LuaVar SceneFlashbackHighScores::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneFlashbackHighScores", "SceneFarwander");
}

void SceneFlashbackHighScores::set(const VQ2::LuaVar&) {}

void SceneFlashbackHighScores::onInitialize()
{
    VQ2::Application* application = VQ2::getApplication();
    // An opaque black backdrop under the children.
    if (VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr) {
        // One pixel is enough, since the quad below takes the window's size, or 1024 by 768
        // without a window.
        std::shared_ptr<VQ2::Image> black = renderer->createImage("Black bg", 1, 1, true);
        if (black && black->lock()) {
            if (const auto& frame = black->getFirstFrame())
                *frame->getPixel(0, 0) = 0xFF000000u;
            black->unlock();
        }
        assignImage(black);
    }
    const VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
    setQuadRect(0.0f, 0.0f, window ? static_cast<float>(window->getWidth()) : 1024.0f,
                window ? static_cast<float>(window->getHeight()) : 768.0f);

    const auto* settings =
        dynamic_cast<const FarwanderGameSettings*>(application ? application->getGameSettings() : nullptr);
    m_onlineScoresSetting = settings && settings->readOnlineScores();
    // Reached only with non-null settings, because m_onlineScoresSetting is false without them.
    if (m_onlineScoresSetting)
        m_onlineScoresEnabled = settings->getOnlineScores();

    // A missing child, or one of another type, leaves its member null, which the show and enable
    // helpers accept.
    m_localButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild("BUTTON_LOCAL", true)));
    m_globalButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild("BUTTON_GLOBAL", true)));
    m_scrollUpButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild("ScrollUp", true)));
    m_scrollDownButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild("ScrollDown", true)));
    m_playButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild("BUTTON_PLAY", true)));
    m_listTitle = VQ2::SmartPtr<VQ2::Sprite>(dynamic_cast<VQ2::Sprite*>(findChild("global_local_title", true)));
    m_stagesLabel = VQ2::SmartPtr<VQ2::GameNode>(findChild("LABEL_FLASHBACK_TOTALSTAGESCOMPLETED", true));
    m_itemsLabel = VQ2::SmartPtr<VQ2::GameNode>(findChild("LABEL_FLASHBACK_TOTALITEMSFOUND", true));
    m_timeLabel = VQ2::SmartPtr<VQ2::GameNode>(findChild("LABEL_FLASHBACK_TOTALTIMESUSED", true));
    m_highestItemsLabel = VQ2::SmartPtr<VQ2::GameNode>(findChild("LABEL_FLASHBACK_HIGHESTITEMCOUNT", true));

    // The saved setting picks the first list: 1 is online, 0 is local. When it could not be read,
    // the scene stays on the local list and both switches are hidden.
    if (m_onlineScoresSetting) {
        m_showingGlobal = m_onlineScoresEnabled ? 1 : 0;
    } else {
        sceneFlashbackHighScoresShowNode(m_localButton.get(), false);
        sceneFlashbackHighScoresShowNode(m_globalButton.get(), false);
    }

    // Needs m_listTitle from the lookups above: the message is 50 narrower than the title, so a
    // title 400 wide gives 350.
    const float titleWidth = m_listTitle ? m_listTitle->getWidth() : 0.0f;
    m_messageLabel = VQ2::SmartPtr<VQ2::Label>(
        new VQ2::Label(316.0f, 300.0f, titleWidth - 50.0f, 400.0f, 1, sectionFont("FONT_hiscorelist")));
    VQ2::GameNode::addChild(m_messageLabel.get(), this);
    m_messageLabel->setAnchorKind(4);
    m_messageLabel->setAlignH(1);
    m_messageLabel->setColorRGB(VQ2::Color(1.0f, 0xD9 / 255.0f, 0xB9 / 255.0f, 0x5F / 255.0f));
    m_messageLabel->setVisible(false);

    // The rows' font; our data names its list font "FONT_hiscorelist" when it has no font of the
    // rows' own name.
    std::shared_ptr<VQ2::Font> rowFont = sectionFont("PLAYER_STATS");
    if (!rowFont)
        rowFont = sectionFont("FONT_hiscorelist");
    struct Column {
        VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>>* labels;
        float x;
        int anchor; // -1: unchanged
        int align;
    };
    const Column columns[] = {{&m_rankLabels, 119.0f, 2, 2},
                              {&m_nameLabels, 129.0f, -1, 0},
                              {&m_timeLabels, 519.0f, 2, 2},
                              {&m_itemCountLabels, 392.0f, 1, 1}};
    // Every column gets its label for row r in the same pass, so the four vectors stay equally
    // long and one index means the same row in each; fillRow relies on this. The last row, 11,
    // sits at 264 + 31 * 11 = 605.
    for (int r = 0; r < kRows; ++r) {
        const float y = static_cast<float>(kRowTop + kRowStep * r);
        for (const Column& column : columns) {
            VQ2::SmartPtr<VQ2::Label> label(new VQ2::Label(column.x, y, 0.0f, 0.0f, 0, rowFont));
            VQ2::GameNode::addChild(label.get(), this);
            if (column.anchor >= 0)
                label->setAnchorKind(column.anchor);
            label->setAlignH(column.align);
            column.labels->push_back(label);
        }
    }
}

void SceneFlashbackHighScores::onShow()
{
    SceneFarwander::onShow();
    // Showing the screen is enough to set both flags; no run has to be started.
    if (FarwanderPlayer* player = FrontEnd::currentPlayer()) {
        player->m_playedFirstFlashbackMode = true;
        player->m_tutorialsSeen[0] = true;
    }
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
    VQ2::ResourceManager* resources = FrontEnd::resources();
    if (sound && resources) {
        if (auto music = resources->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music"))
            sound->crossFadeMusic(music, 1000, 1.0f, 100, 100, VQ2::SoundManager::kModeLoop);
    }
    // This asks only for the number of online entries. refreshList requests the page itself when
    // the online list is selected, and the two answers may come in either order.
    if (m_onlineScoresSetting)
        startInfoRequest();
    refreshList();
    showPlayState();

    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    setNodeText(findChild("PLAYERNAME_CURRENT", true), player ? player->getName().bytes() : std::string());
    // These zeros are shown when there is no player. The time is multiplied by 1000 for
    // formatTime, so 95 is passed as 95000.
    int64_t score = 0;
    int time = 0;
    int items = 0;
    int portals = 0;
    if (player)
        player->bestFlashbackScore(score, time, items, portals);
    setNodeText(m_stagesLabel.get(), VQ2::intToString(portals));
    setNodeText(m_itemsLabel.get(), std::to_string(score));
    setNodeText(m_timeLabel.get(), VQ2::formatTime(static_cast<uint32_t>(time) * 1000u));
    setNodeText(m_highestItemsLabel.get(), VQ2::intToString(items));
    for (VQ2::GameNode* label : {m_stagesLabel.get(), m_itemsLabel.get(), m_timeLabel.get(), m_highestItemsLabel.get()})
        raise(label);
}

void SceneFlashbackHighScores::onHide()
{
    // onLeave runs while the scene is still in the manager. The base call removes it, so that call
    // stays last.
    onLeave();
    SceneFarwander::onHide();
}

void SceneFlashbackHighScores::handleEvent(const std::string& command, void*)
{
    if (command == "CloseFlashbackHighScoresAndBackToSelection") {
        FrontEnd::startLoading("shared_selection_map");
        VQ2::SceneManager* manager = FrontEnd::sceneManager();
        VQ2::Scene* menu = manager ? manager->createSceneByClass("SCENE_SELECTION", std::string()) : nullptr;
        FrontEnd::startLoading("sceneselection");
        // If the menu scene could not be made, this screen stays up, although the loading has
        // already been started.
        if (manager && menu) {
            manager->setTransition("TRANSITION_DEFAULT");
            manager->setPendingScene(menu);
        }
    } else if (command == "Start Flashback Game") {
        startFlashbackGame();
    } else if (command == "BUTTON_LOCAL") {
        m_showingGlobal = 0;
        refreshList();
    } else if (command == "BUTTON_GLOBAL") {
        m_showingGlobal = 1;
        // requestOnlinePage leaves the rows alone while it waits, so without this the local scores
        // would stay on screen with the updating message.
        clearRows();
        refreshList();
    } else if (command == "ScrollUp") {
        m_firstPlace = std::max(m_firstPlace - kRows, 0);
        if (m_showingGlobal)
            requestOnlinePage();
        else
            showLocalList();
    } else if (command == "ScrollDown") {
        // The page moves only if the next one has at least one entry. With 20 entries, 0 goes to
        // 12; from there 24 is past the end, so the page at 12 is shown or requested again.
        const int next = m_firstPlace + kRows;
        if (m_showingGlobal) {
            if (next < m_onlineEntryCount)
                m_firstPlace = next;
            requestOnlinePage();
        } else {
            if (next < m_localEntryCount)
                m_firstPlace = next;
            showLocalList();
        }
    }
}

void SceneFlashbackHighScores::refreshList()
{
    m_firstPlace = 0;
    showButtons();
    // Both are hidden first because showPagingButtons only ever shows them: it returns early for a
    // list that fits on one page.
    sceneFlashbackHighScoresShowNode(m_scrollUpButton.get(), false);
    sceneFlashbackHighScoresShowNode(m_scrollDownButton.get(), false);
    // m_showingGlobal doubles as the title's frame number, 0 for local and 1 for online, and so
    // has to stay within those two values.
    if (m_listTitle)
        m_listTitle->setFrame(m_showingGlobal);
    if (m_showingGlobal)
        requestOnlinePage();
    else
        showLocalList();
}

// Offers just the switch to the list that is not on screen. Without a readable online setting the
// local list has no counterpart, so both switches are disabled and hidden.
void SceneFlashbackHighScores::showButtons()
{
    if (m_showingGlobal) {
        sceneFlashbackHighScoresShowNode(m_globalButton.get(), false);
        enableButton(m_localButton.get(), true);
        sceneFlashbackHighScoresShowNode(m_localButton.get(), true);
    } else if (m_onlineScoresSetting) {
        sceneFlashbackHighScoresShowNode(m_localButton.get(), false);
        enableButton(m_globalButton.get(), true);
        sceneFlashbackHighScoresShowNode(m_globalButton.get(), true);
    } else {
        for (VQ2::Button* button : {m_localButton.get(), m_globalButton.get()}) {
            enableButton(button, false);
            sceneFlashbackHighScoresShowNode(button, false);
        }
    }
}

void SceneFlashbackHighScores::showPlayState()
{
    enableButton(m_playButton.get(), anyQualifies(FrontEnd::currentPlayer()));
}

// Columns are 0 rank, 1 name, 2 time and 3 item count. An index outside the labels made at
// initialization gives null.
VQ2::Label* SceneFlashbackHighScores::rowLabel(int column, int row) const
{
    const VQ2::VQVector<VQ2::SmartPtr<VQ2::Label>>* columns[] = {&m_rankLabels, &m_nameLabels, &m_timeLabels,
                                                                 &m_itemCountLabels};
    if (column < 0 || column >= 4 || row < 0 || row >= columns[column]->size())
        return nullptr;
    return (*columns[column])[row].get();
}

void SceneFlashbackHighScores::clearRows()
{
    // One group takes the alpha modifiers of up to 48 labels, twelve rows by four columns. The
    // texts are emptied even when the group is null.
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string());
    for (int r = 0; r < m_rankLabels.size(); ++r) {
        for (int c = 0; c < 4; ++c) {
            VQ2::Label* label = rowLabel(c, r);
            if (!label)
                continue;
            label->setText(VQ2::UTF8String());
            if (group && label->getGraphicsSettings())
                group->add(VQ2::makeModifierAlpha(label->getGraphicsSettings(), 1.0f, 1, false));
        }
    }
}

void SceneFlashbackHighScores::fillRow(int row, int place, const VQ2::HighScoreEntry& entry)
{
    VQ2::Label* rank = rowLabel(0, row);
    // Checking the rank label covers the whole row, because the other three columns have the same
    // length.
    if (!rank)
        return;
    // A score packs two numbers, items times 1000000 plus the time: 12000345 means 12 items and a
    // time of 345, passed to formatTime as 345000. The largest remainder, 999999, becomes
    // 999999000 and still fits in 32 bits.
    const int64_t score = entry.getScore();
    rank->setText(VQ2::UTF8String(VQ2::intToString(place + 1) + "."));
    rowLabel(1, row)->setText(entry.getName());
    rowLabel(2, row)->setText(VQ2::UTF8String(VQ2::formatTime(static_cast<uint32_t>(score % 1000000) * 1000u)));
    rowLabel(3, row)->setText(VQ2::UTF8String(VQ2::intToString(static_cast<int32_t>(score / 1000000))));
}

// count is the size of the whole list, not of the page. With 30 entries and a page from 12, both
// buttons are enabled, since 12 > 0 and 24 < 30; from 24, down is disabled because 36 is not below
// 30.
void SceneFlashbackHighScores::showPagingButtons(int count)
{
    if (count <= kRows)
        return;
    sceneFlashbackHighScoresShowNode(m_scrollUpButton.get(), true);
    sceneFlashbackHighScoresShowNode(m_scrollDownButton.get(), true);
    enableButton(m_scrollUpButton.get(), m_firstPlace > 0);
    enableButton(m_scrollDownButton.get(), m_firstPlace + kRows < count);
}

void SceneFlashbackHighScores::showLocalList()
{
    clearRows();
    sceneFlashbackHighScoresShowNode(m_messageLabel.get(), false);
    const std::shared_ptr<VQ2::HighScoreTable> table = getLocalScoreTable();
    // A missing table counts as empty. Below, an entry of another type leaves its own row blank
    // and does not move the later ones up.
    m_localEntryCount = table ? table->entries.size() : 0;
    for (int r = 0; r < kRows && m_firstPlace + r < m_localEntryCount; ++r) {
        const auto* entry = dynamic_cast<const FarwanderScoreEntry*>(table->entries[m_firstPlace + r].get());
        if (entry)
            fillRow(r, m_firstPlace + r, *entry);
    }
    showPagingButtons(m_localEntryCount);
}

SceneFlashbackHighScores::RangePtr SceneFlashbackHighScores::startRange(int place)
{
    VQ2::HighScoreManager* manager = highScores();
    if (!manager)
        return RangePtr();
    RangePtr request = manager->requestRange(FrontEnd::text("HIGHSCORE_REQUEST_URL"), place, kOnlineTimeoutMs,
                                             FarwanderScoreEntry::_Factory::make(nullptr));
    if (request)
        request->start();
    return request;
}

// Starts the requests and returns; tick picks up the answers. Assigning the members lets go of the
// requests for the previous page, so their answers are no longer looked at. The clock and the
// handled flag are reset along with them, because tick polls the page only while that flag is
// false.
void SceneFlashbackHighScores::requestOnlinePage()
{
    if (m_messageLabel) {
        m_messageLabel->setText(VQ2::UTF8String(FrontEnd::text("ONLINE_UPDATING")));
        m_messageLabel->setVisible(true);
    }
    // A page answers at most ten places: a second request from the eleventh fills the last rows.
    m_rangeRequest = startRange(m_firstPlace);
    // For a page from 12 the first request starts at 12 and this one at 22, of which only 22 and
    // 23 fall within the twelve rows.
    m_rangeTailRequest = startRange(m_firstPlace + kRangeSize);
    m_rangeElapsedMs = 0;
    m_onlineResultHandled = false;
    if (!m_rangeRequest) {
        // Without a manager there is nothing to wait for.
        m_rangeRequest.reset();
        clearRows();
        if (m_messageLabel)
            m_messageLabel->setText(VQ2::UTF8String(FrontEnd::text("ONLINE_ERROR")));
        m_onlineResultHandled = true;
    }
}

void SceneFlashbackHighScores::showOnlinePage()
{
    clearRows();
    sceneFlashbackHighScoresShowNode(m_messageLabel.get(), false);
    // No null check is needed: tick calls this only after finding m_rangeRequest set and not
    // failed.
    VQ2::OnlineHighscoreRange::Results results = m_rangeRequest->getResults();
    // The second request is optional: if it is missing or failed, the rows it would have filled
    // stay empty. emplace does not replace an existing key, so a place found in both answers keeps
    // the first request's entry.
    if (m_rangeTailRequest && m_rangeTailRequest->isDone() && !m_rangeTailRequest->isFailed()) {
        for (const auto& entry : m_rangeTailRequest->getResults())
            results.emplace(entry.first, entry.second);
    }
    VQ2::HighScoreManager* manager = highScores();
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    for (int r = 0; r < kRows; ++r) {
        const auto found = results.find(m_firstPlace + r);
        if (found == results.end() || !found->second)
            continue;
        const VQ2::HighScoreEntry& entry = *found->second;
        // An entry with a negative place is numbered by its row instead: row 3 of a page from 12
        // is place 15, shown as "16.".
        fillRow(r, entry.getPlace() >= 0 ? entry.getPlace() : m_firstPlace + r, entry);
        // Name and uid must both match, so another player with the same name does not have the row
        // raised.
        if (player && manager && entry.getName() == player->getName() && entry.getUid() == manager->getUid()) {
            for (int c = 0; c < 4; ++c)
                raise(rowLabel(c, r));
        }
    }
    showPagingButtons(m_onlineEntryCount);
}

bool SceneFlashbackHighScores::isWaitingOnline() const
{
    // The info request is held until a tick has taken its answer: one that finished on its own
    // thread since the last tick is still waited on, its count not yet shown.
    return m_infoRequest || (m_rangeRequest && !m_onlineResultHandled);
}

void SceneFlashbackHighScores::startInfoRequest()
{
    VQ2::HighScoreManager* manager = highScores();
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!manager)
        return;
    // The request goes out without a player too, with an empty name. It replaces one still held
    // from an earlier show, so the clock starts again.
    m_infoRequest = manager->requestInfo(FrontEnd::text("HIGHSCORE_REQUEST_URL"),
                                         player ? player->getName().bytes() : std::string(), manager->getUid());
    m_infoElapsedMs = 0;
    if (m_infoRequest)
        m_infoRequest->start();
}

// While the request runs, this adds up tick time; at the limit it kills the request and goes on to
// the same failure check as for a finished one. A failure keeps the previous count. In both cases
// the request is then let go, which ends the polling.
void SceneFlashbackHighScores::pollInfoRequest(int ms)
{
    if (!m_infoRequest)
        return;
    if (!m_infoRequest->isDone()) {
        m_infoElapsedMs += ms;
        if (m_infoElapsedMs < VQ2::OnlineHighscoreInfo::kTimeoutMs)
            return;
        m_infoRequest->kill();
    }
    if (!m_infoRequest->isFailed()) {
        // A negative count is stored as 0, so it brings up no paging buttons.
        m_onlineEntryCount = std::max(m_infoRequest->getCount(), 0);
        // The count may come after the page: its paging buttons follow it.
        if (m_showingGlobal && m_onlineResultHandled && m_rangeRequest && !m_rangeRequest->isFailed())
            showPagingButtons(m_onlineEntryCount);
    }
    m_infoRequest.reset();
}

void SceneFlashbackHighScores::tick(int ms)
{
    SceneFarwander::tick(ms);
    showPlayState();
    // The info request is polled before the page, so that when both finish in the same tick
    // showOnlinePage already sets its paging buttons from the new count.
    pollInfoRequest(ms);
    if (!m_rangeRequest || m_onlineResultHandled)
        return;
    // The page is held back until both requests are done, and they share one clock. With ticks of
    // 50 ms the 100th reaches 5000, and whichever is still running is killed.
    const bool tailOut = m_rangeTailRequest && !m_rangeTailRequest->isDone();
    if (!m_rangeRequest->isDone() || tailOut) {
        m_rangeElapsedMs += ms;
        if (m_rangeElapsedMs < kOnlineTimeoutMs)
            return;
        if (!m_rangeRequest->isDone())
            m_rangeRequest->kill();
        if (m_rangeTailRequest && !m_rangeTailRequest->isDone())
            m_rangeTailRequest->kill();
    }
    if (m_rangeRequest->isFailed()) {
        clearRows();
        if (m_messageLabel) {
            m_messageLabel->setText(VQ2::UTF8String(FrontEnd::text("ONLINE_ERROR")));
            m_messageLabel->setVisible(true);
        }
    } else {
        showOnlinePage();
    }
    // Set after success and failure alike, so an answer is handled once and later ticks return
    // early.
    m_onlineResultHandled = true;
}

std::shared_ptr<VQ2::HighScoreTable> SceneFlashbackHighScores::getLocalScoreTable()
{
    VQ2::HighScoreManager* manager = highScores();
    if (!manager)
        return std::shared_ptr<VQ2::HighScoreTable>();
    VQ2::HighScoreTablePtr table = manager->getTable(kLocalTableName);
    // The new table is put into the manager's tables under its name, so that the next lookup finds
    // it and does not make another.
    if (!table) {
        table = std::make_shared<VQ2::HighScoreTable>();
        table->lastScore = -1;
        table->maxEntries = 10;
        manager->getTables()[kLocalTableName] = table;
    }
    return table;
}

// Queue entries count from 1, while k counts from 0. Up to six seen places are queued once each in
// table order; with more, a walk of at most 400 steps lets places repeat. Each call with a player
// discards the old plan and sets m_flashbackRunPortals back to 0; without one nothing changes.
std::string SceneFlashbackHighScores::pickNextLocation()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!player)
        return std::string();
    VQ2::VQVector<int>& queue = player->m_locationQueue;
    int seen = 0;
    for (int k = 0; k < FarwanderPlayer::kLocationCount; ++k)
        seen += qualifies(*player, k) ? 1 : 0;
    queue.clear();
    player->m_flashbackRunPortals = 0;

    auto inTableOrder = [&] {
        for (int k = 0; k < FarwanderPlayer::kLocationCount; ++k) {
            if (qualifies(*player, k))
                queue.push_back(k + 1);
        }
    };
    if (seen <= 6) {
        inTableOrder();
    } else {
        int c = -1;
        // The start is random only if index 0, 13, 14 or 15 has been seen; otherwise it is the
        // first seen place. A draw that hits an unseen place is repeated, and after 300 misses c
        // stays -1, which skips the walk.
        if (qualifies(*player, 0) || qualifies(*player, 13) || qualifies(*player, 14) || qualifies(*player, 15)) {
            std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
            for (int draw = 0; random && draw < kMaxRandomDraws; ++draw) {
                const int k = random->randomInt(0, FarwanderPlayer::kLocationCount);
                if (qualifies(*player, k)) {
                    c = k;
                    break;
                }
            }
        } else {
            for (int k = 0; k < FarwanderPlayer::kLocationCount && c < 0; ++k) {
                if (qualifies(*player, k))
                    c = k;
            }
        }
        // Each step looks at the four places from index c on, wrapping past the end. The chosen
        // number, one higher than its index, becomes the next c and so points just behind the
        // place: choosing 7, index 6, starts the next window at index 7.
        for (int step = 0; step < kMaxPlanned && c >= 0 && c < FarwanderPlayer::kLocationCount; ++step) {
            VQ2::VQVector<int> candidates;
            for (int i = 0; i < kWindow; ++i) {
                const int k = (c + i) % FarwanderPlayer::kLocationCount;
                if (qualifies(*player, k))
                    candidates.push_back(k + 1);
            }
            // Four unseen places in a row end the plan early; what is queued so far is kept.
            if (candidates.empty())
                break;
            // counts[i] is how often candidate i is already queued. Slots beyond the last
            // candidate stay 0, and the comparison below depends on that.
            int counts[kWindow + 1] = {};
            int total = 0;
            for (int i = 0; i < candidates.size(); ++i) {
                for (int queued : queue)
                    counts[i] += queued == candidates[i] ? 1 : 0;
                total += counts[i];
            }
            int chosen;
            // When none of the candidates has been queued yet, chance decides between them.
            if (total == 0) {
                VQ2::shuffleProcessWide(candidates);
                chosen = candidates[0];
            } else {
                // Neighbouring counts are compared, not the best so far.
                int j = 0;
                // A rise sets j to the left of the pair, a tie or fall to the right if a candidate
                // is there. Counts of 1, 0, 2, 1 give j = 1, 1, 3, so the fourth is taken. j stays
                // in range because a rise needs a count above 0 at i + 1, hence a real candidate.
                for (int i = 0; i < kWindow - 1; ++i) {
                    if (counts[i] < counts[i + 1])
                        j = i;
                    else if (i + 1 < candidates.size())
                        j = i + 1;
                }
                chosen = candidates[j];
            }
            queue.push_back(chosen);
            // The number kLocationCount is the last place, so the walk goes on from index 0.
            c = chosen == FarwanderPlayer::kLocationCount ? 0 : chosen;
        }
    }
    // A plan that stayed empty (every random draw missed) falls back to the seen places in order.
    if (queue.empty())
        inTableOrder();
    return queue.empty() ? std::string() : FarwanderPlayer::locationName(queue[0]);
}

bool SceneFlashbackHighScores::startFlashbackGame()
{
    const std::string name = pickNextLocation();
    if (name.empty()) {
        VQ2::logFormat("No flashback game: the player has seen no location yet\n");
        return false;
    }
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // The first place is about to be played, so it leaves the queue, which then holds only the
    // places still to come; the run's count goes from 0 to 1.
    if (player && !player->m_locationQueue.empty()) {
        player->m_locationQueue.erase(player->m_locationQueue.begin(), player->m_locationQueue.begin() + 1);
        player->m_flashbackRunPortals += 1;
    }
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    VQ2::Scene* scene = manager ? manager->createSceneByClass("SCENE_GAME", std::string()) : nullptr;
    auto* game = dynamic_cast<iLevelStart*>(scene);
    FrontEnd::startLoading("scenegame");
    FrontEnd::startLoading("scenegame_" + name);
    if (VQ2::ResourceManager* resources = FrontEnd::resources()) {
        // Holds up the caller, looking every 10 ms, until the loader is idle, so that the loading
        // requested above is over before startAt runs.
        while (!loaderIdle(*resources))
            VQ2::Platform::sleepMilliseconds(10);
    }
    // A scene that is missing or does not implement iLevelStart ends here. Past this check manager
    // and scene are known to be non-null, since game was cast from a scene the manager made.
    if (!game)
        return false;
    manager->setTransition("TRANSITION_DEFAULT");
    manager->setPendingScene(scene);
    game->startAt(name, iPlayScene::kModeFlashback);
    return true;
}
