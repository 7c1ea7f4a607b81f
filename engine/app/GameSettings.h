#pragma once

#include "core/iMessageListener.h"
#include "platform/SettingsStore.h"
#include "script/LuaVar.h"

#include <string>

namespace VQ2 {

class LuaState;

// The user's settings, kept in one Lua table (scripts see it as vqx.settings) and stored between
// runs in the settings store: read from the machine-wide values and then the user's, written to
// the user's. Entries marked in the table's "volatile" table live only for the run.
class GameSettings : public iMessageListener {
public:
    explicit GameSettings(LuaState* state);
    ~GameSettings() override;

    // Message 514 (full screen switched): the new state is kept and saved.
    void onMessage(const Message& message) override;

    bool getFullscreen() const;
    void setFullscreen(bool fullscreen);
    float getSoundVolume() const;
    void setSoundVolume(float volume);
    float getMusicVolume() const;
    void setMusicVolume(float volume);
    bool isShutdownCorrect() const;
    void setShutdownCorrect(bool correct);
    bool getCustomCursors() const;

    // Reads the stored values over the defaults. A run that did not end in order left
    // "shutdowncorrect" false behind: the window mode is then taken. Otherwise the flag is
    // stored false at once, until an orderly end sets it again.
    void load();
    // Writes every setting that is not volatile; 0 on success, else the store's error.
    int save();

    const LuaVar& getTable() const { return m_Table; }

protected:
    // A Boolean setting with its default; one that is not saved lives only for the run.
    void defineBool(const std::string& name, bool value, bool saved);
    void defineNumber(const std::string& name, double value);
    void defineString(const std::string& name, const std::string& text);

    LuaVar m_Table;
};

// "Software\Orvanta\Games\" followed by the game id.
std::string getRegistryKeyPath(const std::string& gameId);
// Writes the table's non-volatile booleans, numbers and texts to the user's store.
int writeSettingsToRegistry(const LuaVar& table, const std::string& keyPath);
// Reads the stored values of a scope into the table.
void readSettingsFromRegistry(Platform::SettingsScope scope, LuaVar& table, const std::string& keyPath);
// The same for values already read: each "boolean:", "number:" or "string:" value becomes an entry
// of the table; others, and names or values longer than a setting may be, are skipped.
void readSettingValues(const Platform::SettingsValues& values, LuaVar& table);

// The stored text of one value ("boolean:true", "number:0.500000", "string:..."); empty for values
// that are not stored (tables, functions, nil).
std::string settingToText(const LuaVar& value);

} // namespace VQ2
