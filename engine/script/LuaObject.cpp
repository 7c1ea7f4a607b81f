#include "script/LuaObject.h"

#include "app/Application.h"
#include "core/ToStringable.h"
#include "script/LuaStackGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace VQ2 {

namespace {

// A "setup" chain deeper than this is taken to loop back on itself and is cut there.
constexpr int kMaxSetupDepth = 32;

// The addresses of scriptable objects that died and that nothing has taken since. Objects are
// made and destroyed on the loader thread too. An entry leaves when its address is used again,
// so the set follows the addresses the allocator hands out rather than growing without end (a few
// thousand in a level of the game). Every bound call asks about its object: a count of the
// entries in each of many hash buckets, read without the lock, answers "not gone" for nearly
// every live object without taking it.
struct GoneAddresses {
    static constexpr unsigned kBucketBits = 16;
    // A count that reached this stays there: its bucket is always looked up in the set.
    static constexpr uint16_t kSaturated = 0xFFFF;

    static size_t bucketOf(const void* address)
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kBucketBits));
    }

    // Under the lock.
    void countIn(size_t bucket)
    {
        const uint16_t count = counts[bucket].load(std::memory_order_relaxed);
        if (count != kSaturated)
            counts[bucket].store(count + 1, std::memory_order_release);
    }
    void countOut(size_t bucket)
    {
        const uint16_t count = counts[bucket].load(std::memory_order_relaxed);
        if (count != kSaturated)
            counts[bucket].store(count - 1, std::memory_order_release);
    }

    std::mutex lock;
    std::unordered_set<const void*> addresses;
    std::atomic<uint16_t> counts[size_t(1) << kBucketBits] = {};
};

GoneAddresses& goneAddresses()
{
    // Never destroyed: objects may die during the program's exit.
    static GoneAddresses* gone = new GoneAddresses();
    return *gone;
}

const void* addressOf(const LuaObject* object)
{
    // The peer's "__cpp" holds the object as its Interface.
    return static_cast<const Interface*>(object);
}

} // namespace

const char* const LuaObject::kDeletedText = "<deleted>";

LuaObject::LuaObject()
{
    reuseAddress(addressOf(this));
}

LuaObject::LuaObject(const LuaObject&) : Interface()
{
    reuseAddress(addressOf(this));
}

LuaObject::~LuaObject()
{
    unbindFromState();
    GoneAddresses& gone = goneAddresses();
    const void* address = addressOf(this);
    std::lock_guard<std::mutex> lock(gone.lock);
    if (gone.addresses.insert(address).second)
        gone.countIn(GoneAddresses::bucketOf(address));
}

bool LuaObject::isGone(const void* address)
{
    if (!address)
        return false;
    GoneAddresses& gone = goneAddresses();
    if (gone.counts[GoneAddresses::bucketOf(address)].load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(gone.lock);
    return gone.addresses.count(address) != 0;
}

void LuaObject::reuseAddress(const void* address)
{
    if (!address)
        return;
    GoneAddresses& gone = goneAddresses();
    const size_t bucket = GoneAddresses::bucketOf(address);
    if (gone.counts[bucket].load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::mutex> lock(gone.lock);
    if (gone.addresses.erase(address) != 0)
        gone.countOut(bucket);
}

void LuaObject::makeLuaPeer()
{
    Application* application = getApplication();
    LuaState* state = application ? application->getLuaState() : nullptr;
    if (!state || !state->rawState())
        return;
    LuaVar& peer = getLuaVar();
    peer.rebind(state);
    peer.setNewTable();
    peer["__cpp"] = static_cast<const void*>(static_cast<Interface*>(this));
    if (m_PeerState != state) {
        unbindFromState();
        state->bindObject(this);
        m_PeerState = state;
    }
}

void LuaObject::unbindFromState()
{
    if (m_PeerState)
        m_PeerState->unbindObject(this);
    m_PeerState = nullptr;
}

void LuaObject::loseLuaState()
{
    m_PeerState = nullptr;
    getLuaVar().abandon();
    abandonLuaValues();
}

void LuaObject::setLuaClass(const std::string& className)
{
    LuaVar& peer = getLuaVar();
    if (!peer.toBoolean())
        return;
    peer.setMetatable(peer.getState()->getClass(className));
}

void LuaObject::setupFromTable(const LuaVar& table)
{
    applySetup(table, 0);
}

void LuaObject::applySetup(const LuaVar& table, int depth)
{
    LuaVar& peer = getLuaVar();
    if (!peer.toBoolean() || !table.isTable() || depth >= kMaxSetupDepth)
        return;
    const LuaVar setup = table.getField("setup");
    if (setup.isTable())
        applySetup(setup, depth + 1);
    const LuaVar init = table.getField("init");
    if (init.isCallable())
        peer["init"] = init;
}

void LuaObject::detachFromLua()
{
    LuaVar& peer = getLuaVar();
    lua_State* state = peer.rawState();
    if (state && peer.toBoolean() && peer.getNativeField().toBoolean()) {
        LuaStackGuard guard(state);
        peer.pushValue();
        lua_pushstring(state, "__cpp");
        lua_pushstring(state, kDeletedText);
        lua_rawset(state, -3);
    }
    if (!peer.isEmpty())
        peer.setNil();
    unbindFromState();
}

std::string luaValueToString(const LuaVar& value)
{
    LuaVar subject = value;
    if (subject.isTable())
        subject = subject.getNativeField();
    if (subject.equalsString(LuaObject::kDeletedText))
        return LuaObject::kDeletedText;
    if (subject.isLightUserdata()) {
        if (LuaObject::isGone(subject.getNativeObject()))
            return LuaObject::kDeletedText;
        if (auto* described = dynamic_cast<ToStringable*>(subject.getInterface()))
            return described->describe();
    }
    return subject.asUTF8String();
}

} // namespace VQ2
