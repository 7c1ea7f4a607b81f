#pragma once

#include "core/BaseObject.h"
#include "core/SmartPtr.h"
#include "core/ToStringable.h"
#include "core/WeakPtr.h"
#include "scene/GameNode.h"
#include "script/LuaObject.h"
#include "script/LuaVar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class AnimTree;
class LuaState;
class Modifier;
class PropertyNode;

using ModifierPtr = std::shared_ptr<Modifier>;
using ModifierList = std::vector<ModifierPtr>;

// One step of an animation, acting on a client node over time. Modifiers form trees: the
// children of a modifier run one after another behind it, starting in the frame in which it
// is done with the time it left over; the children of one parent run side by side. A parent
// owns its children; every other link (parent, root, client) is weak.
class Modifier : public BaseObject, public LuaObject, public ToStringable {
public:
    // Option bits.
    enum : uint32_t {
        removeClientWhenDone = 1,
        cancelGroupWhenDone = 2,
        startFromClient = 4,
        relative = 8,
    };
    // State bits.
    enum : uint32_t {
        kStarted = 1,
        kDone = 2,
    };

    Modifier();
    ~Modifier() override;
    // How many modifiers are alive, of every kind; read-only, for the soak tests and benches
    // that watch for leaks.
    static long liveCount();

    Modifier(const Modifier&) = delete;
    Modifier& operator=(const Modifier&) = delete;

    virtual void loadFromProperties(const std::shared_ptr<PropertyNode>& node);
    virtual void setup(const LuaVar& table);
    // One frame of the modifier's own work: the time left over once done (0 or more), or a
    // negative value while it runs.
    virtual int tick(int ms);
    // The tick protocol over the children: the smallest time left over by any chain, or -1 while
    // anything below still runs, waits or is paused.
    virtual int tickChildren(int ms, int tickId);
    virtual bool getIsDone() const;
    virtual void setRemoved(bool removed);
    virtual void setClientNode(SmartPtr<GameNode> node);
    virtual void clearClient();
    virtual void removeClient();
    virtual void start();
    virtual void finish();
    virtual bool getHasContents() const;
    virtual bool canBeRemoved() const;
    // A node is being destroyed: modifiers whose client it is let go of it and are cancelled.
    virtual void onNodeRemoved(GameNode* node);
    virtual SmartPtr<GameNode> getEffectiveClient();
    virtual ModifierPtr add(const ModifierPtr& m);
    virtual ModifierPtr findByName(const std::string& name);
    // Takes a child out; its own children take its place.
    virtual bool removeChild(Modifier* child);
    virtual bool insertChildAfter(Modifier* after, const ModifierPtr& child);

    // LuaObject
    LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }

    // ToStringable
    std::string describe() const override;

    // Appends m to the children (it runs after this one); returns m.
    ModifierPtr addAtEnd(const ModifierPtr& m);
    // Inserts m right behind this one under the same parent (it runs beside this one); returns m.
    ModifierPtr also(const ModifierPtr& m);
    ModifierPtr addGroup(const std::string& name);
    ModifierPtr atEndGroup(const std::string& name);

    ModifierPtr getParent() const { return m_Parent.lock(); }
    // The owning tree; the application's tree when none was shared with this modifier.
    std::shared_ptr<AnimTree> getRoot() const;
    void setRoot(const std::shared_ptr<AnimTree>& tree);
    static void shareRoot(Modifier* m, Modifier* anchor);
    // Leaves the parent's list (the children take this one's place) and empties the own list.
    void detachFromParent();
    SmartPtr<GameNode> lockClient() const { return m_Client.lock(); }
    // This modifier as a shared pointer; empty when no shared pointer owns it.
    ModifierPtr self();

    const std::string& getName() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }
    uint32_t getOptions() const { return m_Options; }
    void setOptions(uint32_t options) { m_Options = options; }
    uint32_t getState() const { return m_State; }
    void setStatus(uint32_t bits) { m_State |= bits; }
    void clearStatus(uint32_t bits) { m_State &= ~bits; }
    bool isRemoved() const { return m_Removed; }
    bool isPaused() const { return m_Paused; }
    void setPaused(bool paused) { m_Paused = paused; }
    int getLastTickId() const { return m_LastTickId; }
    void setLastTickId(int id) { m_LastTickId = id; }
    bool isOnTickEnabled() const { return m_OnTickEnabled; }
    // Installs (or, with nil, drops) the Lua handler "onTick" of the peer.
    void setOnTick(const LuaVar& handler);
    const ModifierList& getChildren() const { return m_Children; }
    // Whether this modifier is m or lies below it.
    bool isWithin(const Modifier* m) const;

    // The per-list tick of the protocol, shared with groups (whose contents are a second list).
    static int tickList(const ModifierList& list, int ms, int tickId);

    // Whether anything happened since the last call that a purge could act on: a modifier
    // finished or was removed, or a list of children or contents changed. Clears the mark, so
    // that the frame's purge walks the tree only after such a change.
    static bool takePurgeWork();
    static void notePurgeWork();

    // A walk over a list of children or contents as the list stands when the walk begins: each
    // of them once, in that order, whatever the visits add, move or drop. Nothing is copied
    // while the lists stay as they are: the first change of any list holds what is left of every
    // walk in progress on the thread (and the modifier it is at).
    class ListWalk {
    public:
        explicit ListWalk(const ModifierList& list);
        ~ListWalk();
        ListWalk(const ListWalk&) = delete;
        ListWalk& operator=(const ListWalk&) = delete;
        // The next modifier, null after the last.
        Modifier* next();

    private:
        friend class Modifier;
        void hold();

        const ModifierList* m_List;
        size_t m_Index = 0;
        bool m_Holding = false;
        size_t m_HeldAt = 0;
        ModifierList m_Held;
        ListWalk* m_Outer;
    };

    // Lua face: the classes "Modifier" and "ModifierRoot". A class table is made through the
    // engine's script class functions (createCppClass, setupMetatable, getClass).
    static void registerLuaClass(LuaState* state);
    static void registerRootLuaClass(LuaState* state);
    static void registerLuaMethods(LuaVar classTable);

    // A Lua value as a modifier: the object behind a peer, a new modifier made from a table by
    // its "class", a plain modifier running a callable value, else a delay of 0 ms.
    static ModifierPtr fromLuaValue(const LuaVar& value);
    // Makes a modifier from a description table with a "class"; empty when the class is missing,
    // unknown or not a modifier. An installed factory decides first, then the running
    // application's class registry; the built-in kinds serve only where neither exists.
    using TableFactory = std::function<ModifierPtr(const LuaVar& table)>;
    static void setTableFactory(TableFactory factory);
    static ModifierPtr createFromTable(const LuaVar& table);

protected:
    // Takes a child out of whichever list holds it without handing on its children (a move
    // keeps a modifier's sequence with it).
    virtual bool unlinkChild(Modifier* child);
    // A modifier may be moved below this one unless this one is it or lies below it.
    bool acceptsMove(const ModifierPtr& m, const char* operation);
    void adopt(const ModifierPtr& m);
    // For kinds whose state ends in the first tick.
    int finishAtOnce(int ms)
    {
        finish();
        return ms;
    }
    // Writes a field of the peer raw, past the class's property setters (a handler installed
    // through its own property would otherwise call itself); nil for a value of another state.
    void setPeerFieldRaw(const char* key, const LuaVar& value);
    // Called before any list of children or contents changes: the walks in progress hold what is
    // left of their lists, and the purge learns that it may have work.
    static void beforeListsChange();

    // The state bits; setting the done bit tells the purge that it may have work.
    class StateBits {
    public:
        StateBits(uint32_t bits = 0) : m_Bits(bits) {}
        operator uint32_t() const { return m_Bits; }
        StateBits& operator|=(uint32_t bits)
        {
            if (bits & ~m_Bits & kDone)
                notePurgeWork();
            m_Bits |= bits;
            return *this;
        }
        StateBits& operator&=(uint32_t bits)
        {
            m_Bits &= bits;
            return *this;
        }

    private:
        uint32_t m_Bits;
    };

    LuaVar m_Peer;
    std::string m_Name;
    WeakPtr<GameNode> m_Client;
    uint32_t m_Options = 0;
    StateBits m_State;
    int m_LastTickId = -1;
    bool m_Removed = false;
    bool m_Paused = false;
    std::weak_ptr<AnimTree> m_Root;
    std::weak_ptr<Modifier> m_Parent;
    ModifierList m_Children;
    bool m_OnTickEnabled = true;

    friend class ModifierGroup;
};

// Sets the paused flag when m exists.
void setModifierPaused(const ModifierPtr& m, bool paused);
// Cancels m when it exists.
void cancelModifier(const ModifierPtr& m);
// holder becomes the result of add(m) on the modifier it held: repeated calls build a chain.
void appendAtEnd(ModifierPtr& holder, const ModifierPtr& m);

} // namespace VQ2
