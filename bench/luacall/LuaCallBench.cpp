// Calls one small Lua function by name many times, three ways, and prints the time per call:
// by hand through the C API, through the engine by name, and through a LuaVar held by the caller.
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// The best of several rounds, in nanoseconds per call: the least disturbed by other work.
double nanosecondsPerCall(int calls, int rounds, const std::function<double(int)>& body)
{
    double best = 1e300;
    double sink = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < calls; ++i)
            sink += body(i);
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, elapsed / calls);
    }
    if (sink == 0.5) // keeps the results alive
        std::printf("!");
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const int rounds = 7;

    VQ2::LuaState lua;
    lua_State* L = lua.rawState();
    lua.doString("function add(a, b) return a + b end");

    const double byHand = nanosecondsPerCall(calls, rounds, [L](int i) {
        lua_getfield(L, LUA_GLOBALSINDEX, "add");
        lua_pushinteger(L, i);
        lua_pushinteger(L, 1);
        double result = 0;
        if (lua_pcall(L, 2, 1, 0) == 0)
            result = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return result;
    });
    const double byName =
        nanosecondsPerCall(calls, rounds, [&lua](int i) { return lua.getGlobal("add").callWith(i, 1).toNumber(); });
    const VQ2::LuaVar add = lua.getGlobal("add");
    const double held = nanosecondsPerCall(calls, rounds, [&add](int i) { return add.callWith(i, 1).toNumber(); });

    std::printf("Lua call of add(i, 1), best of %d rounds of %d calls\n", rounds, calls);
    std::printf("  hand-written lua_pcall      %8.1f ns/call\n", byHand);
    std::printf("  engine, by name             %8.1f ns/call  (%.2fx, target 1.50x)\n", byName, byName / byHand);
    std::printf("  engine, held function       %8.1f ns/call  (%.2fx)\n", held, held / byHand);
    std::printf("  stack top afterwards        %d\n", lua_gettop(L));
    return 0;
}
