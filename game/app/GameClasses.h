#pragma once
// The game's classes that data, scripts and stored files create by name: one table, in
// registration order, made after the framework's own.

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {
class Factory;
class LuaState;
class ObjectFactory;
class SharedFactory;
} // namespace VQ2

struct GameClassRow {
    const char* name;     // the registered name: what data, scripts and stored files use
    bool shared;          // held by shared pointers (SharedFactory), else a node class (Factory)
    const char* luaClass; // the class scripts see
    const char* luaBase;  // and its base
    // The factory's maker; null while the class is not part of the game yet, and the row is then
    // skipped.
    std::shared_ptr<VQ2::Factory> (*makeFactory)(VQ2::LuaState*);
    std::shared_ptr<VQ2::SharedFactory> (*makeSharedFactory)(VQ2::LuaState*);
};

const std::vector<GameClassRow>& gameClassTable();

// Registers the rows whose class exists, in the table's order; the names registered. Each
// registration publishes its Lua class at once (bases first) when the registry has a Lua state.
// It also plugs into lower classes what they reach of higher ones: the quit question of the
// game's scenes and the flashback statistics dialog's start of a run.
std::vector<std::string> registerGameClasses(VQ2::ObjectFactory& registry);
