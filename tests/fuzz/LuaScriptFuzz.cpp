// A Lua script file run through LuaState::doFile, as the engine and the game run theirs from the
// data folder: source text is compiled and run. The input is the file, asked for by its ".lua"
// name and found under the name with a "c". Each input gets an interpreter of its own, without
// the libraries that reach files, the process or the interpreter's insides, and with bounds on
// its instructions and memory.
// The stack is left as it was found, and the interpreter still runs code afterwards.
// Precompiled chunks are left out: Lua 5.1 trusts them, so a damaged one may break the
// interpreter by design, and the loader takes them as the data folder ships them.

#include "FuzzTarget.h"

#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "support/TestSupport.h"

#include <lua.hpp>

#include <cstdio>

namespace {

constexpr int kInstructions = 50000;
constexpr size_t kMemory = size_t(16) << 20;

// Past the budget every instruction fails, so that a script that catches the error cannot go on.
void budgetSpent(lua_State* state, lua_Debug*)
{
    lua_sethook(state, budgetSpent, LUA_MASKCOUNT, 1);
    luaL_error(state, "the instruction budget is spent");
}

void confine(lua_State* state)
{
    for (const char* name : {"io", "os", "package", "require", "module", "dofile", "loadfile", "load", "loadstring"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    // string.dump makes precompiled chunks, which are not fuzzed.
    lua_getglobal(state, "string");
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    // The message handler needs the traceback; nothing else of debug is for scripts.
    lua_getglobal(state, "debug");
    lua_getfield(state, -1, "traceback");
    lua_newtable(state);
    lua_insert(state, -2);
    lua_setfield(state, -2, "traceback");
    lua_setglobal(state, "debug");
    lua_pop(state, 1);
    lua_sethook(state, budgetSpent, LUA_MASKCOUNT, kInstructions);
}

const std::string& folder()
{
    static const VQ2Test::TempDir dir;
    return dir.path();
}

// Whether the loader would take the bytes as a precompiled chunk: the first byte after a "#"
// first line is the signature's.
bool precompiled(const std::string& bytes)
{
    size_t first = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        first = bytes.find('\n');
        first = first == std::string::npos ? bytes.size() : first + 1;
    }
    return first < bytes.size() && bytes[first] == '\033';
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    return {
        {"classes.lua", "local Base = {} Base.__index = Base\n"
                        "function Base.new(x) return setmetatable({x = x}, Base) end\n"
                        "function Base:twice() return self.x * 2 end\n"
                        "local list = {} for i = 1, 20 do list[#list + 1] = Base.new(i):twice() end\n"
                        "local text = table.concat(list, ','):gsub('%d+', function(d) return '<' .. d .. '>' end)\n"
                        "local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
                        "print(co(1), co(5), string.format('%5.2f %q', math.pi, text:sub(1, 9)), nil)\n"
                        "return #list\n"},
        {"errors.lua",
         "local ok, message = pcall(error, 'scene.lua:12: no such sprite', 0)\n"
         "local proxy = newproxy(true) getmetatable(proxy).__gc = function() error('in a finaliser') end\n"
         "proxy = nil collectgarbage()\n"
         "print(setmetatable({}, {__tostring = function() return {} end}))\n"},
        {"hash-line.lua", "#!/usr/bin/lua\nlocal x = ... return x == nil\n"},
        {"syntax.lua", "local x = \n function ("},
        {"runaway.lua", "local t = {} while true do t[#t % 100 + 1] = tostring(#t) end"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The message handler prints every traceback.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const std::string bytes = VQ2Fuzz::text(data, size);
    if (precompiled(bytes))
        return 0;
    VQ2Fuzz::writeFile(folder() + "/script.luac", bytes);

    VQ2::LuaState lua;
    lua_State* state = lua.rawState();
    VQ2Fuzz::check(state != nullptr, "the interpreter opens");
    confine(state);
    lua.setMemoryLimit(kMemory);
    lua.doFile(folder() + "/script.lua");
    VQ2Fuzz::check(lua_gettop(state) == 0, "a script leaves the stack as it was");

    // The finalisers of what the script dropped run now, within what is left of the budget; the
    // check gets a budget of its own. Closing the interpreter runs the rest, with the hook still on.
    lua.setMemoryLimit(VQ2::LuaState::kDefaultMemoryLimit);
    lua.collectGarbage();
    lua_sethook(state, budgetSpent, LUA_MASKCOUNT, kInstructions);
    VQ2Fuzz::check(lua.doString("return 40 + 2").toNumber() == 42.0, "the interpreter runs code after any script");
    return 0;
}
