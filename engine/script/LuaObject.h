#pragma once

#include "core/Interface.h"
#include "script/LuaVar.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VQ2 {

// One bit per bucket of addresses, set while the set of gone addresses (LuaObject::isGone) holds
// an address of the bucket; read without a lock. With a million buckets a few thousand gone
// addresses leave a live object one chance in some hundreds of sharing a bucket with one.
namespace GoneFilter {
constexpr unsigned kBucketBits = 20;
constexpr size_t kWords = (size_t(1) << kBucketBits) / 64;
extern std::atomic<uint64_t> g_Words[kWords];

// A bucket is 64 bytes of address space, a cache line, about what the smallest scriptable object
// takes, so that objects seldom share one; the million of them repeat every 64 MiB. Objects that lie side by side
// (nodes made one after another share a pool's slab) have their bits side by side, so that a
// script's walk over them reads the filter in order, a cache line for dozens of objects, not a
// line of its own for each.
inline size_t bucketOf(const void* address)
{
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
    return static_cast<size_t>((bits >> 6) & ((uint64_t(1) << kBucketBits) - 1));
}

inline bool mayHoldBucket(size_t bucket)
{
    return (g_Words[bucket / 64].load(std::memory_order_acquire) >> (bucket % 64)) & 1u;
}

inline bool mayHold(const void* address)
{
    return mayHoldBucket(bucketOf(address));
}
} // namespace GoneFilter

// The Lua side of a scriptable native object. Its peer is an ordinary Lua table whose field
// "__cpp" holds the object's address (as its Interface) and whose metatable is the object's
// Lua class. Scripts keep the peer; when the object dies the peer stays behind, detached, with
// "__cpp" = "<deleted>". Each implementing class keeps the peer in one LuaVar member of its own.
// The state of the peer knows the object: closing it detaches the object, which may then die
// after the state, in whatever order a program lets go of things.
class LuaObject : public virtual Interface {
public:
    LuaObject();
    LuaObject(const LuaObject& other);
    // The peer and its state stay the object's own.
    LuaObject& operator=(const LuaObject&) { return *this; }
    // Marks the object's address gone (see isGone).
    ~LuaObject() override;

    // The peer reference: empty until a peer is made, nil once detached.
    virtual LuaVar& getLuaVar() = 0;
    // Makes a new peer (makeLuaPeer does the work for every family).
    virtual void createLuaPeer() = 0;

    // Makes the peer an instance of the Lua class of that name (global getClass).
    void setLuaClass(const std::string& className);
    // Applies the "setup" chain (innermost first) and the "init" function of a description table.
    void setupFromTable(const LuaVar& table);
    // Marks the peer "<deleted>" and lets go of it; the destructors of the families call this.
    void detachFromLua();
    // The state of the peer is closing (LuaState::close): lets go of the peer and of every other
    // Lua value of the object without touching the interpreter.
    void loseLuaState();

    // The text for "__tostring" that peers get when their object is gone.
    static const char* const kDeletedText;

    // Scripts can keep an object's address (a peer's "__cpp", or a copy of it) beyond the
    // object's life. The address of a scriptable object that died is "gone" until an object is
    // made or handed to Lua at the same address again; the bridge treats a gone address as no
    // object and never dereferences it. Safe from any thread.
    static bool isGone(const void* address)
    {
        // Inline, as every bound call asks: nearly every answer is the quick "not gone".
        return address && GoneFilter::mayHold(address) && isGoneChecked(address);
    }
    // An object (of any kind) is handed to Lua at this address: it is no longer gone.
    static void reuseAddress(const void* address);

protected:
    // A new table in the application's Lua state with "__cpp" set to this object; nothing when
    // there is no application or no Lua state yet.
    void makeLuaPeer();
    // Lets go of the Lua values that the object keeps beside its peer (LuaVar::abandon); the
    // classes that keep such values extend it.
    virtual void abandonLuaValues() {}

private:
    // The gone set's lookup under its lock.
    static bool isGoneChecked(const void* address);
    void applySetup(const LuaVar& table, int depth);
    void unbindFromState();

    // The state that knows the object while its peer lives there.
    LuaState* m_PeerState = nullptr;
};

// The text of a Lua value for tostring: the debug text of the object behind a peer or light
// userdata, "<deleted>" for a detached peer, else the value as text (asUTF8String).
std::string luaValueToString(const LuaVar& value);

} // namespace VQ2
