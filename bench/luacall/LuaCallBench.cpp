// Calls one small Lua function by name many times and prints the time per call: by hand
// through the C API, through the engine by name, and through a function handle the caller
// keeps, each with its ratio to the hand-written call of the same run. A second function, which
// returns nothing, stands for the engine's event calls. The bench keeps to one core of those it
// may use (run it under taskset on a quiet core), runs the variants in turn round by round, and
// prints the best, median and 90th percentile of the rounds, so that the spread shows whether a
// difference is real.
#include "BenchStats.h"
#include "ThreadClock.h"

#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Variant {
    const char* name;
    std::function<double(int)> body;
    std::vector<double> rounds = {};
};

// Runs every variant once per round, in turn, so that a slow spell of the machine hits all
// of them alike; keeps every round of each, in nanoseconds of this thread's CPU time per call.
void measure(std::vector<Variant>& variants, int calls, int rounds)
{
    double sink = 0;
    for (int round = 0; round < rounds; ++round) {
        for (Variant& variant : variants) {
            const double start = VQ2Bench::threadCpuNs();
            for (int i = 0; i < calls; ++i)
                sink += variant.body(i);
            variant.rounds.push_back((VQ2Bench::threadCpuNs() - start) / calls);
        }
    }
    if (sink == 0.5) // keeps the results alive
        std::printf("!");
}

void report(const char* title, const std::vector<Variant>& variants)
{
    std::printf("%s\n", title);
    const double baseBest = VQ2Bench::percentile(variants.front().rounds, 0.0);
    const double baseMedian = VQ2Bench::median(variants.front().rounds);
    for (const Variant& variant : variants) {
        const double best = VQ2Bench::percentile(variant.rounds, 0.0);
        const double median = VQ2Bench::median(variant.rounds);
        std::printf("  %-24s best %6.1f  median %6.1f  p90 %6.1f ns/call   %5.2fx best, %5.2fx median\n", variant.name,
                    best, median, VQ2Bench::percentile(variant.rounds, 0.9), best / baseBest, median / baseMedian);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Many short rounds: the best of them is the one the machine disturbed least.
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int rounds = 3000;
    const int core = VQ2Bench::pinToOneCore();

    VQ2::LuaState lua;
    lua_State* L = lua.rawState();
    lua.doString("function add(a, b) return a + b end  function touch(a, b) last = a end");

    std::vector<Variant> withResult = {
        {"hand-written lua_pcall",
         [L](int i) {
             lua_getfield(L, LUA_GLOBALSINDEX, "add");
             lua_pushinteger(L, i);
             lua_pushinteger(L, 1);
             double result = 0;
             if (lua_pcall(L, 2, 1, 0) == 0)
                 result = lua_tonumber(L, -1);
             lua_pop(L, 1);
             return result;
         }},
        {"engine, by name", [&lua](int i) { return lua.getGlobal("add").callWith(i, 1).toNumber(); }},
    };
    const VQ2::LuaVar add = lua.getGlobal("add");
    withResult.push_back({"engine, held function", [&add](int i) { return add.callWith(i, 1).toNumber(); }});

    std::vector<Variant> noResult = {
        {"hand-written lua_pcall",
         [L](int i) {
             lua_getfield(L, LUA_GLOBALSINDEX, "touch");
             lua_pushinteger(L, i);
             lua_pushinteger(L, 1);
             lua_pcall(L, 2, 0, 0);
             return 0.0;
         }},
        {"engine, by name", [&lua](int i) { return lua.getGlobal("touch").callWith(i, 1).isNil() ? 0.0 : 1.0; }},
    };

    measure(withResult, calls, rounds);
    measure(noResult, calls, rounds);
    std::printf("%d rounds of %d calls each on core %d, thread CPU time (target: by name within 1.25x of by hand by "
                "the median)\n",
                rounds, calls, core);
    report("add(i, 1), one number back:", withResult);
    report("touch(i, 1), nothing back:", noResult);
    std::printf("stack top afterwards: %d\n", lua_gettop(L));
    return 0;
}
