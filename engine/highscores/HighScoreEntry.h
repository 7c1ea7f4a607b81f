#pragma once
// One score: a player's name and score with the installation it came from and, for entries of
// the online list, its place there. The game derives its entry class from it.

#include "core/BaseObject.h"
#include "core/UTF8String.h"
#include "script/Factory.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class LuaState;
class LuaVar;
class PropertyNode;
class URL;

// Held by shared pointer. Entries of the online list are made on worker threads, so an entry
// has no Lua peer of its own.
class HighScoreEntry : public BaseObject {
public:
    HighScoreEntry() = default;
    HighScoreEntry(int32_t uid, const UTF8String& name, int64_t score);
    ~HighScoreEntry() override = default;

    // The online form ("uid", "name", "score") when the node has "uid", else the local form
    // ("playername", "scorevalue", "isprefilledscore"); each key only when present. A null node
    // changes nothing.
    virtual void readFromProperties(PropertyNode* node);
    // The same two forms from a Lua table; a field of another type is left alone.
    virtual void readFromLua(const LuaVar& table);
    // Type name "HighScoreEntry" and the untyped "scorevalue", "playername", "isprefilledscore".
    // Scores are whole numbers of 64 bits, stored and sent as their decimal text, so a score
    // that fits in 32 bits has the same text as ever.
    virtual void writeToProperties(PropertyNode& node);
    virtual int64_t getScore() const { return m_Score; }
    // The submission's parameters "name", "uid" and "s" (the score).
    virtual void addRequestParameters(URL& url);
    // score minus the other score, kept within 32 bits: its sign always tells the better one.
    virtual int32_t compareScore(int64_t otherScore) const;
    // Positive when this entry ranks before the other: by place when this entry has one (the
    // smaller place first), else by score.
    virtual int32_t compare(const HighScoreEntry& other) const;

    // Whether the node holds a score and a name in the form that readFromProperties reads.
    static bool isComplete(const PropertyNode& node);
    // A stored score: decimal text of up to 64 bits; other text reads as the framework's whole
    // numbers do ("#" and "0x" hexadecimal of 32 bits, 0 for no number).
    static int64_t scoreFromText(const std::string& text);

    const UTF8String& getName() const { return m_Name; }
    void setName(const UTF8String& name) { m_Name = name; }
    void setScore(int64_t score) { m_Score = score; }
    bool isPrefilled() const { return m_Prefilled; }
    void setPrefilled(bool prefilled) { m_Prefilled = prefilled; }
    int32_t getUid() const { return m_Uid; }
    void setUid(int32_t uid) { m_Uid = uid; }
    int32_t getPlace() const { return m_Place; }
    void setPlace(int32_t place) { m_Place = place; }

    // The Lua class "HighScoreEntry", without methods.
    static void registerLuaClass(LuaState* state);

    // Makes base entries (from the scores file and online lists) under a name the game chooses.
    // Its creation from a node touches no Lua state, so worker threads may use it.
    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState*) { return std::make_shared<_Factory>(); }
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    UTF8String m_Name;
    int64_t m_Score = 0;
    bool m_Prefilled = false;
    int32_t m_Uid = 0;
    int32_t m_Place = -1;
};

using HighScoreEntryPtr = std::shared_ptr<HighScoreEntry>;

} // namespace VQ2
