#pragma once
// What the front-end scenes and dialogs share: the current profile, the managers they reach
// through the application, sounds and sections by name, the text table, and dialogs opened on a
// scene.

#include "core/UTF8String.h"

#include <string>

class FarwanderPlayer;

namespace VQ2 {
class Dialog;
class GameNode;
class ResourceManager;
class Scene;
class SceneManager;
} // namespace VQ2

namespace FrontEnd {

// The current player's profile; null when there is none (or it is of another class).
FarwanderPlayer* currentPlayer();
// Whether the player store lists anyone.
bool playerExists();
VQ2::ResourceManager* resources();
VQ2::SceneManager* sceneManager();
// The scene manager's current scene; null without one.
VQ2::Scene* currentScene();
// The text of a key of the application's text table; empty when missing.
std::string text(const std::string& key);
// Plays a sound once at the caller's defaults (volume 1, centre, pitch 1); nothing when missing.
void playSound(const std::string& name, const std::string& section);
void startLoading(const std::string& section);
void unloadSection(const std::string& section);
// Makes the scene of that name anew, sets the transition and makes the scene the pending one;
// the scene made, null when the data makes none (nothing is switched then).
VQ2::Scene* switchToNewScene(const std::string& sceneName, const std::string& transition);
// The dialog of that name made on the scene, linked as its last child and shown; null when the
// data makes none.
VQ2::Dialog* openDialog(VQ2::Scene* scene, const std::string& name);
// Puts a text of ours followed by a text from a player (a name) into a label; a styled label
// gets the player's part with its markup escaped, so that a name is never read as tags.
void showPlayerText(VQ2::GameNode* label, const std::string& prefix, const VQ2::UTF8String& playerText);
// Puts a text into a plain or styled label as it is.
void showText(VQ2::GameNode* label, const VQ2::UTF8String& text);

} // namespace FrontEnd
