// Times calls of one bound member function from a Lua loop, against a hand-written
// lua_CFunction that does the same work (find the object behind the peer, check its class,
// read the number, call), both in the same run, and prints the memory of a bound function and
// of a peer. The hand-written binding is a careful one: it keeps the answer of its class check
// for the last dynamic type it met, as the engine's binding does, so that a call on an object of
// that type costs a type comparison, not a full dynamic_cast. The calls go to 64 objects in turn, while the addresses
// of 4000 scriptable objects that died are remembered, as many as the game's first dream leaves: a bound call checks
// that its object is not one of them. The bench keeps to one core of those it may use (run it under
// taskset on a quiet core), times the two in turn round by round, and prints the best, median and
// 90th percentile of the rounds.
#include "BenchStats.h"
#include "ThreadClock.h"

#include "core/BaseObject.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

class Counter : public VQ2::BaseObject {
public:
    void add(float value) { m_Total += value; }
    double total() const { return m_Total; }

private:
    double m_Total = 0;
};

// A scriptable object of the kind whose death the bridge remembers.
class Departed : public VQ2::BaseObject, public VQ2::LuaObject {
public:
    VQ2::LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override {}

private:
    VQ2::LuaVar m_Peer;
};

// The class check of a careful binding: the cast's answer kept for the last dynamic type.
Counter* handCast(VQ2::Interface* object)
{
    static const std::type_info* lastType = nullptr;
    static std::ptrdiff_t lastOffset = 0;
    static bool lastCast = false;
    const std::type_info* type = &typeid(*object);
    if (type != lastType) {
        Counter* counter = dynamic_cast<Counter*>(object);
        lastType = type;
        lastCast = counter != nullptr;
        lastOffset = counter ? reinterpret_cast<char*>(counter) - reinterpret_cast<char*>(object) : 0;
    }
    return lastCast ? reinterpret_cast<Counter*>(reinterpret_cast<char*>(object) + lastOffset) : nullptr;
}

// What a careful hand-written binding does for the same call.
int handAdd(lua_State* state)
{
    Counter* counter = nullptr;
    if (lua_type(state, 1) == LUA_TTABLE) {
        lua_pushliteral(state, "__cpp");
        lua_rawget(state, 1);
        if (lua_type(state, -1) == LUA_TLIGHTUSERDATA)
            counter = handCast(static_cast<VQ2::Interface*>(lua_touserdata(state, -1)));
        lua_pop(state, 1);
    }
    if (counter)
        counter->add(static_cast<float>(lua_tonumber(state, 2)));
    return 0;
}

// Nanoseconds of this thread's CPU time per call of the loop; the loop is compiled beforehand.
double timeLoop(const VQ2::LuaVar& loop, int calls)
{
    const double start = VQ2Bench::threadCpuNs();
    loop.callWith(calls);
    return (VQ2Bench::threadCpuNs() - start) / calls;
}

int kilobytesTimes1024(lua_State* state)
{
    return lua_gc(state, LUA_GCCOUNT, 0) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0);
}

} // namespace

int main()
{
    const int core = VQ2Bench::pinToOneCore();
    VQ2::LuaState lua;
    if (!lua.rawState()) {
        std::fprintf(stderr, "no Lua state\n");
        return 1;
    }
    std::vector<std::unique_ptr<Counter>> counters;
    VQ2::LuaVar objects = lua.newTable();
    for (int i = 1; i <= 64; ++i) {
        counters.push_back(std::make_unique<Counter>());
        VQ2::LuaVar peer = lua.newTable();
        peer["__cpp"] = static_cast<const void*>(static_cast<VQ2::Interface*>(counters.back().get()));
        objects[i] = peer;
    }
    lua.getGlobals()["objects"] = objects;
    {
        std::vector<std::unique_ptr<Departed>> departed;
        for (int i = 0; i < 4000; ++i)
            departed.push_back(std::make_unique<Departed>());
    }
    Counter& counter = *counters.front();
    VQ2::LuaState::pushMethod(&lua, &Counter::add);
    lua.getGlobals()["bound"].assignFromStack();
    lua_pushcfunction(lua.rawState(), handAdd);
    lua.getGlobals()["hand"].assignFromStack();

    // Many short rounds, the two in turn: the best of each is the one the machine disturbed least.
    const int calls = 5000;
    const int rounds = 1500;
    const char* const loop = "return function(calls) local objects, f = objects, %s"
                             " for i = 1, calls do f(objects[i %% 64 + 1], 1) end end";
    char source[160];
    std::snprintf(source, sizeof source, loop, "bound");
    const VQ2::LuaVar boundLoop = lua.doString(source);
    std::snprintf(source, sizeof source, loop, "hand");
    const VQ2::LuaVar handLoop = lua.doString(source);
    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round) {
        times[0].push_back(timeLoop(boundLoop, calls));
        times[1].push_back(timeLoop(handLoop, calls));
    }
    const double best[2] = {VQ2Bench::percentile(times[0], 0.0), VQ2Bench::percentile(times[1], 0.0)};
    const double median[2] = {VQ2Bench::median(times[0]), VQ2Bench::median(times[1])};
    std::printf("%d rounds of %d calls each on core %d, thread CPU time (target: within 1.10x)\n", rounds, calls, core);
    const char* const names[2] = {"bound member call from Lua", "hand-written lua_CFunction"};
    for (int i = 0; i < 2; ++i)
        std::printf("  %s: best %6.1f  median %6.1f  p90 %6.1f ns/call   %5.2fx best, %5.2fx median\n", names[i],
                    best[i], median[i], VQ2Bench::percentile(times[i], 0.9), best[i] / best[1], median[i] / median[1]);
    double total = 0;
    for (const auto& each : counters)
        total += each->total();
    std::printf("checksum: %.0f\n", total);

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
                sizeof(VQ2::LuaWrapperCall<VQ2::LuaBind::MemberCall<Counter, decltype(&Counter::add), void, float>, void,
                                              Counter*, float>));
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
