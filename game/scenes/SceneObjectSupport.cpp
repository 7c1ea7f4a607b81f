/*
 * Gives scene objects short, null-tolerant ways to the application's services, plus a name parser
 * and a hit test. The functions keep no state: each call starts again from the application and
 * gives up quietly, with null, nil or nothing done, when a link such as the player manager or the
 * Lua state is absent. The values returned by sleeperEntry are meant to be read with textField,
 * which accepts nil and turns it into an empty string.
 */
#include "scenes/SceneObjectSupport.h"

#include "app/Application.h"
#include "core/Log.h"
#include "geometry/Quad.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/iHitMask.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "script/LuaState.h"

#include <cctype>
#include <climits>

namespace SceneObjects {

FarwanderPlayer* currentProfile()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr;
    return players ? dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get()) : nullptr;
}

void savePlayers()
{
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr)
        players->save();
}

VQ2::Scene* currentScene()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* scenes = application ? application->getSceneManager() : nullptr;
    return scenes ? scenes->getCurrentScene() : nullptr;
}

VQ2::LuaVar sleeperEntry(int n)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::LuaState* state = application ? application->getLuaState() : nullptr;
    // Entries count from 1, as usual in Lua, so zero and negative numbers give nil without
    // touching the table.
    if (!state || !state->rawState() || n < 1)
        return VQ2::LuaVar();
    const VQ2::LuaVar sleepers = state->getGlobals().getField("sleepers");
    return sleepers.isTable() ? VQ2::LuaVar(sleepers[n]) : VQ2::LuaVar();
}

std::string textField(const VQ2::LuaVar& table, const char* key)
{
    if (!table.isTable())
        return std::string();
    const VQ2::LuaVar value = table.getField(key);
    return value.isString() || value.isNumber() ? value.toUTF8String() : std::string();
}

int numberAfter(const std::string& name, const std::string& prefix)
{
    // Only the first occurrence of the prefix is looked at: with prefix "STAR", "STAR12b" gives
    // 12, but "STARS_STAR3" gives 0.
    const size_t at = name.find(prefix);
    if (at == std::string::npos)
        return 0;
    long long value = 0;
    size_t i = at + prefix.size();
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return 0;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        value = value * 10 + (name[i] - '0');
        // Tested after each digit, so the wider value never grows far beyond the int range;
        // 2147483647 still passes, 2147483648 gives 0.
        if (value > INT_MAX)
            return 0;
    }
    return static_cast<int>(value);
}

void playSound(const std::string& name, const std::string& section)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    const std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound(name, section) : nullptr;
    if (!sound) {
        VQ2::logFormat("The sound %s of the section %s is missing\n", name.c_str(), section.c_str());
        return;
    }
    sound->play(1.0f, 0.0f, 1.0f, false);
}

bool maskedHit(VQ2::Sprite& sprite, VQ2::iHitMask& mask, float x, float y)
{
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(sprite.getWidth() > 0.0f) || !(sprite.getHeight() > 0.0f))
        return false;
    const VQ2::PointF local = sprite.globalToLocal(x, y);
    // The quad is tested first, so the mask is only asked about points inside it, in the sprite's
    // own coordinates.
    return sprite.getQuad()->contains(local) && mask.testPoint(local.x, local.y) != VQ2::iHitMask::kMiss;
}

} // namespace SceneObjects
