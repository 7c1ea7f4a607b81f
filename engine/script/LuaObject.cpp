#include "script/LuaObject.h"

#include "app/Application.h"
#include "core/ToStringable.h"
#include "script/LuaStackGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace VQ2 {

namespace {

// A "setup" chain deeper than this is taken to loop back on itself and is cut there.
constexpr int kMaxSetupDepth = 32;

// The addresses of scriptable objects that died and that nothing has taken since. Objects are
// made and destroyed on the loader thread too. An entry leaves when its address is used again,
// so the set follows the addresses the allocator hands out rather than growing without end (a few
// thousand in a level of the game). Every bound call asks about its object: the bits of
// GoneFilter answer "not gone" for nearly every live object without taking the lock. The
// entries of each bucket are counted under the lock.
struct GoneAddresses {
    // Under the lock.
    void countIn(size_t bucket)
    {
        if (counts[bucket]++ == 0)
            setBit(bucket, true);
    }
    void countOut(size_t bucket)
    {
        auto found = counts.find(bucket);
        if (found == counts.end() || --found->second != 0)
            return;
        counts.erase(found);
        setBit(bucket, false);
    }
    static void setBit(size_t bucket, bool on)
    {
        std::atomic<uint64_t>& word = GoneFilter::g_Words[bucket / 64];
        const uint64_t bit = uint64_t(1) << (bucket % 64);
        const uint64_t old = word.load(std::memory_order_relaxed);
        word.store(on ? old | bit : old & ~bit, std::memory_order_release);
    }

    std::mutex lock;
    std::unordered_set<const void*> addresses;
    std::unordered_map<size_t, uint32_t> counts; // of the buckets that hold entries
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

std::atomic<uint64_t> GoneFilter::g_Words[GoneFilter::kWords] = {};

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
        gone.countIn(GoneFilter::bucketOf(address));
}

bool LuaObject::isGoneChecked(const void* address)
{
    GoneAddresses& gone = goneAddresses();
    std::lock_guard<std::mutex> lock(gone.lock);
    return gone.addresses.count(address) != 0;
}

void LuaObject::reuseAddress(const void* address)
{
    if (!address)
        return;
    GoneAddresses& gone = goneAddresses();
    const size_t bucket = GoneFilter::bucketOf(address);
    if (!GoneFilter::mayHoldBucket(bucket))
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
