/*
 * Runs a Lua file and copies the table it returns into plain structs, checking types, note names
 * and tempos on the way. The helpers work on the table at the top of the Lua stack and leave the
 * stack as they found it, so their calls can follow one another. Each fault is thrown with the
 * place in the table where it lies.
 */
#include "Table.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <stdexcept>

namespace SoundMaker {

namespace {

// Closes Lua on each way out, including a throw from deep inside readList, so the helpers need not
// tidy the stack before throwing.
struct State {
    lua_State* L = luaL_newstate();
    ~State() { lua_close(L); }
};

// Checks the exact type because lua_tostring would also accept a number. The text is copied before
// the pop, after which Lua may free it.
std::string stringField(lua_State* L, const char* name, const std::string& where)
{
    lua_getfield(L, -1, name);
    if (lua_type(L, -1) != LUA_TSTRING)
        throw std::runtime_error(where + ": \"" + name + "\" is not a string");
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

double numberField(lua_State* L, const char* name, const std::string& where)
{
    lua_getfield(L, -1, name);
    if (lua_type(L, -1) != LUA_TNUMBER)
        throw std::runtime_error(where + ": \"" + name + "\" is not a number");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::vector<PieceInput> readList(lua_State* L, const char* name, const char* keyField)
{
    std::vector<PieceInput> list;
    lua_getfield(L, -1, name);
    if (!lua_istable(L, -1))
        throw std::runtime_error(std::string("\"") + name + "\" is not a table");
    // Lua lists count from 1, so the index in a message matches the entry's position in the file.
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
        if (!lua_istable(L, -1))
            throw std::runtime_error(where + " is not a table");
        PieceInput piece;
        piece.key = stringField(L, keyField, where);
        const std::string tonic = stringField(L, "tonic", where);
        piece.tonic = pitchClass(tonic);
        if (piece.tonic < 0)
            throw std::runtime_error(where + ": \"" + tonic + "\" is not a note name");
        piece.tempo = numberField(L, "tempo", where);
        // Written as a negation so that NaN, which fails every comparison, is refused too.
        if (!(piece.tempo >= 60.0 && piece.tempo <= 160.0))
            throw std::runtime_error(where + ": the tempo lies outside 60..160");
        piece.seed = static_cast<uint64_t>(std::llround(numberField(L, "seed", where)));
        list.push_back(piece);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return list;
}

} // namespace

int pitchClass(const std::string& name)
{
    // A letter's position is its pitch and the gaps are the black keys: E is at 4, F at 5, G at 7.
    static const char* letters = "C D EF G A B";
    if (name.empty() || name.size() > 2)
        return -1;
    int pitch = -1;
    for (int i = 0; i < 12; ++i)
        if (letters[i] == name[0])
            pitch = i;
    if (pitch < 0)
        return -1;
    if (name.size() == 2) {
        if (name[1] == '#')
            pitch += 1;
        else if (name[1] == 'b')
            pitch -= 1;
        else
            return -1;
    }
    // Wraps the ends of the octave: Cb is -1 and becomes 11, B# is 12 and becomes 0.
    return (pitch + 12) % 12;
}

MakerInput readInput(const std::string& path)
{
    // No Lua libraries are opened, so the file can use the language itself but not print or
    // require.
    State state;
    lua_State* L = state.L;
    // Loading and running both leave their error on top of the stack. It need not be a string,
    // hence the null check.
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        throw std::runtime_error(message ? message : "the table could not be read");
    }
    if (!lua_istable(L, -1))
        throw std::runtime_error(path + " does not return a table");
    MakerInput input;
    input.seed = static_cast<uint64_t>(std::llround(numberField(L, "seed", path)));
    input.pieces = readList(L, "pieces", "key");
    input.locations = readList(L, "locations", "name");
    return input;
}

} // namespace SoundMaker
