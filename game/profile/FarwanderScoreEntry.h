#pragma once

#include "highscores/HighScoreEntry.h"
#include "profile/GameClassFactory.h"

// The game's entry of the high-score tables: the framework's entry under the game's type name
// "FarwanderScore", so that stored entries come back as game entries.
class FarwanderScoreEntry : public VQ2::HighScoreEntry {
public:
    FarwanderScoreEntry() = default;
    FarwanderScoreEntry(int32_t uid, const VQ2::UTF8String& name, int64_t score);

    // A null node reads nothing.
    void readFromProperties(VQ2::PropertyNode* node) override;
    void readFromLua(const VQ2::LuaVar& table) override;
    // The framework's entry, stored under the type name "FarwanderScore".
    void writeToProperties(VQ2::PropertyNode& node) override;
    void addRequestParameters(VQ2::URL& url) override;

    // The Lua class "FarwanderScoreEntry" on "HighScoreEntry", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameSharedClassFactory<FarwanderScoreEntry>;
};
