#pragma once
// What the game's scene objects share: the current player's profile, the Lua table of the
// sleepers, the scene and map sounds, and the pixel hit test of a sprite with a hit mask.

#include "scene/Sprite.h"
#include "script/LuaVar.h"

#include <string>

class FarwanderPlayer;

namespace VQ2 {
class iHitMask;
class Scene;
} // namespace VQ2

namespace SceneObjects {

// The player manager's current player when it is the game's profile; null otherwise.
FarwanderPlayer* currentProfile();
// Saves the player store; nothing without one.
void savePlayers();
// The application's current scene; null without a scene manager.
VQ2::Scene* currentScene();
// Entry n of the Lua table "sleepers"; nil when there is none.
VQ2::LuaVar sleeperEntry(int n);
// The text of a field of a Lua table; empty when it is no text or number.
std::string textField(const VQ2::LuaVar& table, const char* key);
// The whole number written right after the prefix in the name (digits only); 0 when the name
// holds no such number or it does not fit.
int numberAfter(const std::string& name, const std::string& prefix);
// Plays a sound of the section once at its own volume; a missing sound is logged.
void playSound(const std::string& name, const std::string& section);
// A sprite's hit test through its hit mask: a quad of non-zero size, the point inside it, and a
// solid pixel near the point or no usable mask at all.
bool maskedHit(VQ2::Sprite& sprite, VQ2::iHitMask& mask, float x, float y);

} // namespace SceneObjects
