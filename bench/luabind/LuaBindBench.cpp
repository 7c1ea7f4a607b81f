// Times 1,000,000 calls of one bound member function from a Lua loop, against a hand-written
// lua_CFunction that does the same work (find the object behind the peer, check its class,
// read the number, call), and prints the memory of a bound function and of a peer.
#include "core/BaseObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

class Counter : public VQ2::BaseObject {
public:
    void add(float value) { m_Total += value; }
    double total() const { return m_Total; }

private:
    double m_Total = 0;
};

// What a careful hand-written binding does for the same call.
int handAdd(lua_State* state)
{
    Counter* counter = nullptr;
    if (lua_type(state, 1) == LUA_TTABLE) {
        lua_pushliteral(state, "__cpp");
        lua_rawget(state, 1);
        if (lua_type(state, -1) == LUA_TLIGHTUSERDATA)
            counter = dynamic_cast<Counter*>(static_cast<VQ2::Interface*>(lua_touserdata(state, -1)));
        lua_pop(state, 1);
    }
    if (counter)
        counter->add(static_cast<float>(lua_tonumber(state, 2)));
    return 0;
}

double timeLoop(VQ2::LuaState& lua, const char* function, int calls)
{
    lua.getGlobals()["calls"] = calls;
    const Clock::time_point start = Clock::now();
    lua.doString(std::string("local o, f = counter, ") + function + " for i = 1, calls do f(o, 1) end");
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

int kilobytesTimes1024(lua_State* state)
{
    return lua_gc(state, LUA_GCCOUNT, 0) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0);
}

} // namespace

int main()
{
    VQ2::LuaState lua;
    if (!lua.rawState()) {
        std::fprintf(stderr, "no Lua state\n");
        return 1;
    }
    Counter counter;
    VQ2::LuaVar peer = lua.newTable();
    peer["__cpp"] = static_cast<const void*>(static_cast<VQ2::Interface*>(&counter));
    lua.getGlobals()["counter"] = peer;
    VQ2::LuaState::pushMethod(&lua, &Counter::add);
    lua.getGlobals()["bound"].assignFromStack();
    lua_pushcfunction(lua.rawState(), handAdd);
    lua.getGlobals()["hand"].assignFromStack();

    const int calls = 1000000;
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < 5; ++round) {
        best[0] = std::min(best[0], timeLoop(lua, "bound", calls));
        best[1] = std::min(best[1], timeLoop(lua, "hand", calls));
    }
    std::printf("bound member call from Lua: %.1f ns per call (%d calls, best of 5)\n", best[0], calls);
    std::printf("hand-written lua_CFunction: %.1f ns per call\n", best[1]);
    std::printf("ratio: %.2f (target: within 1.2x; the earlier bound was 2x)\n", best[0] / best[1]);
    std::printf("checksum: %.0f\n", counter.total());

    // Memory: bound functions (closure, userdata with the wrapper, its metatable) and peers.
    lua_State* state = lua.rawState();
    const int count = 10000;
    // Finalised userdata are freed one cycle after their "__gc".
    lua.collectGarbage();
    lua.collectGarbage();
    int before = kilobytesTimes1024(state);
    lua_newtable(state);
    for (int i = 1; i <= count; ++i) {
        VQ2::LuaState::pushMethod(&lua, &Counter::add);
        lua_rawseti(state, -2, i);
    }
    lua.collectGarbage();
    int after = kilobytesTimes1024(state);
    std::printf("memory per bound function: %.0f bytes (wrapper object %zu bytes)\n", double(after - before) / count,
                sizeof(VQ2::LuaWrapperFn<void, Counter*, float>));
    lua_pop(state, 1);

    lua.collectGarbage();
    lua.collectGarbage();
    before = kilobytesTimes1024(state);
    lua_newtable(state);
    for (int i = 1; i <= count; ++i) {
        lua_createtable(state, 0, 1);
        lua_pushlightuserdata(state, &counter);
        lua_setfield(state, -2, "__cpp");
        lua_rawseti(state, -2, i);
    }
    lua.collectGarbage();
    after = kilobytesTimes1024(state);
    std::printf("memory per bound object's peer table: %.0f bytes in Lua\n", double(after - before) / count);
    lua_pop(state, 1);
    return 0;
}
