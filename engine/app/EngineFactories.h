#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class BaseObject;
class Factory;
class LuaState;
class ObjectFactory;
class Renderer;
class SharedFactory;

// One registration of the engine's class factories.
struct EngineFactoryEntry {
    const char* name; // the registered name: element names and Lua "class" fields
    bool shared;      // held by shared pointers (SharedFactory), else a node class (Factory)
    // The factory's maker (given the application's Lua state); null while the class is not
    // part of the engine yet, and then the name is skipped.
    std::shared_ptr<Factory> (*makeFactory)(LuaState* state);
    std::shared_ptr<SharedFactory> (*makeSharedFactory)(LuaState* state);
};

// Every engine class that data files and scripts create by name, in registration order.
const std::vector<EngineFactoryEntry>& engineFactoryTable();

// Registers the factories of the table that exist, in its order; the names registered.
std::vector<std::string> registerEngineFactories(ObjectFactory& registry);

// The factories that hand the renderer to what they make: "Image" (ResourceImage) and "Font"
// (ResourceFont). Registered once the renderer's device exists.
void registerRendererFactories(ObjectFactory& registry, Renderer* renderer);

// A shared object of the registered class, made with no property node through the
// application's registry; empty without one (the manifest's "AnimTree" comes this way).
std::shared_ptr<BaseObject> createSharedObject(const std::string& className);

} // namespace VQ2
