/*
 * Sets up and tears down the play scene, and holds the helpers for its cursors, the current
 * profile and its Lua class. The cursor helpers keep each request's active flag in step with its
 * calls, and the destructor relies on that flag to withdraw only what is still active.
 */
#include "scenegame/SceneGame.h"

#include "app/Application.h"
#include "core/MessageSender.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/Mask.h"
#include "resources/SoundStream.h"
#include "scene/Modifier.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"

// The order carries the numbering: "Stage" at index 10 is location 11, which kStageLocation also
// states.
const std::array<const char*, SceneGame::kLocationCount> SceneGame::kLocationNames = {
    "Candy", "Snow", "Cottage", "Bugs", "Aquatic", "Treasure", "Junk", "Clock",
    "Lost", "Main", "Stage", "School", "Library", "Penthouse", "Ballroom", "Feast"};

void SceneGame::HintRecord::assign(const AttributeRecord& record, const VQ2::UTF8String& first,
                                   const VQ2::UTF8String& second, const VQ2::UTF8String& third)
{
    text = record.text;
    flag = record.flag;
    number = record.number;
    // Without this a reused record would keep its earlier hints in front, six after a second call
    // instead of three.
    hints.clear();
    hints.push_back(first);
    hints.push_back(second);
    hints.push_back(third);
}

SceneGame::SceneGame(VQ2::SceneManager* owner)
    : SceneFarwander(owner), m_waitCursor(4, this), m_hoverCursor(1, this), m_lockoutCursor(7, this)
{
}

SceneGame::~SceneGame()
{
    stopSwellStream();
    // The members release themselves in reverse order; the cursors are withdrawn first, while
    // the scene is still whole.
    withdrawCursor(m_waitCursor);
    withdrawCursor(m_hoverCursor);
    withdrawCursor(m_lockoutCursor);
    // Leaves the message sender, so that it holds no pointer to a destroyed scene; either lookup
    // may give null.
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::MessageSender* sender = application ? application->getMessageSender() : nullptr)
        sender->removeListener(this);
}

void SceneGame::withdrawCursor(VQ2::CursorRequest& request)
{
    if (!request.active)
        return;
    // Cleared before the call, so a nested withdrawal returns at once.
    request.active = false;
    request.deactivate();
}

void SceneGame::activateCursor(VQ2::CursorRequest& request)
{
    if (request.active)
        return;
    request.active = true;
    request.activate();
}

// Null also when the current player is of another class. The plain pointer does not keep the
// player alive, so fetch it again rather than store it.
FarwanderPlayer* SceneGame::profile()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr;
    return players ? dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get()) : nullptr;
}

VQ2::LuaVar SceneGame::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneGame", "SceneFarwander");
}
