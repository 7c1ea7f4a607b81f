// The Lua face of Modifier: the classes "Modifier" and "ModifierRoot", their methods and
// properties, and the rule that turns a Lua value into a modifier.
#include "scene/Modifier.h"

#include "app/Application.h"
#include "core/Log.h"
#include "scene/GameNode.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierLuaBinding.h"
#include "script/LuaCall.h"
#include "script/ObjectFactory.h"

#include <map>

namespace VQ2 {

using namespace ModifierLuaBinding;

namespace {

Modifier::TableFactory& tableFactory()
{
    // A local static is built on first use, so a factory can be installed even while other globals
    // are still being constructed.
    static Modifier::TableFactory factory;
    return factory;
}

// The kinds that scripts make by class name, until a class registry takes over.
ModifierPtr createBuiltin(const LuaVar& table)
{
    // A table without a readable class name gives null silently, while an unknown name is logged
    // first. The setup call sees the whole table, so the fields of a kind are read there and not
    // here.
    std::string className;
    if (!table.readStringField("class", className))
        return ModifierPtr();
    ModifierPtr m;
    if (className == "Modifier")
        m = std::make_shared<Modifier>();
    else if (className == "ModifierGroup")
        m = std::make_shared<ModifierGroup>();
    else if (className == "ModifierDelay")
        m = std::make_shared<ModifierDelay>();
    else if (className == "ModifierFraction")
        m = std::make_shared<ModifierFraction>();
    else if (className == "ModifierAlpha")
        m = std::make_shared<ModifierAlpha>();
    else if (className == "ModifierFrame")
        m = std::make_shared<ModifierFrame>();
    if (m)
        m->setup(table);
    else
        logMessage("Modifier", "Type not found: " + className);
    return m;
}

Modifier* selfOf(lua_State* state, const char* function)
{
    return selfAt<Modifier>(state, function);
}

void pushModifier(lua_State* state, const ModifierPtr& m)
{
    pushLuaObject(state, m.get());
}

// A name argument: text, or the empty name for anything else.
std::string nameArgument(lua_State* state, int index)
{
    // The type is tested first because lua_tolstring also accepts numbers and rewrites them in the
    // stack as strings. The explicit length keeps text with embedded zero bytes whole.
    if (lua_type(state, index) != LUA_TSTRING)
        return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

// Never gives null: fromLuaValue falls back to a delay of 0, so add, atEnd and also get a modifier
// even when the script passes nil or leaves the argument out.
ModifierPtr modifierArgument(lua_State* state, int index)
{
    std::unique_ptr<LuaState> holder;
    LuaState* wrapped = stateFor(state, holder);
    return Modifier::fromLuaValue(valueAt(state, wrapped, index));
}

int luaSetOnTick(lua_State* state)
{
    if (Modifier* m = selfOf(state, "setOnTick")) {
        std::unique_ptr<LuaState> holder;
        m->setOnTick(valueAt(state, stateFor(state, holder), 2));
    }
    return 0;
}

// Reads status bits from a Lua number without losing the top bit. Negative values keep their two's
// complement pattern, so -1 gives 0xFFFFFFFF, and 2147483648 gives 0x80000000. Fractions are cut
// off: 5.7 gives 5.
uint32_t bitsArgument(lua_State* state, int index)
{
    const double value = lua_tonumber(state, index);
    // Written as a negated range test so that NaN fails it too. Converting a number outside the
    // target's range is undefined in C++, so 4294967296 and above give 0, as does anything below
    // -2147483648.
    if (!(value >= -2147483648.0 && value <= 4294967295.0))
        return 0;
    return value < 0 ? static_cast<uint32_t>(static_cast<int32_t>(value)) : static_cast<uint32_t>(value);
}

int luaSetStatus(lua_State* state)
{
    if (Modifier* m = selfOf(state, "setStatus"))
        m->setStatus(bitsArgument(state, 2));
    return 0;
}

int luaClearStatus(lua_State* state)
{
    if (Modifier* m = selfOf(state, "clearStatus"))
        m->clearStatus(bitsArgument(state, 2));
    return 0;
}

// Hands the result of add back to the script, so calls can be chained. Without a valid object the
// call has been reported by selfOf and returns no value.
int luaAdd(lua_State* state)
{
    Modifier* m = selfOf(state, "add");
    if (!m)
        return 0;
    // This reference keeps the modifier alive until the result is pushed. Building the argument
    // can run other code through the factory or the registry, and that code may drop the
    // references held elsewhere.
    const ModifierPtr hold = m->self();
    pushModifier(state, m->add(modifierArgument(state, 2)));
    return 1;
}

int luaAddGroup(lua_State* state)
{
    Modifier* m = selfOf(state, "addGroup");
    if (!m)
        return 0;
    const ModifierPtr hold = m->self();
    // A group name that is not text becomes the empty name, so addGroup(5) acts like addGroup("").
    pushModifier(state, m->addGroup(nameArgument(state, 2)));
    return 1;
}

int luaAtEnd(lua_State* state)
{
    Modifier* m = selfOf(state, "atEnd");
    if (!m)
        return 0;
    const ModifierPtr hold = m->self();
    // The argument is converted by the same rule as in add: a peer, a description table or a
    // function all work here.
    pushModifier(state, m->addAtEnd(modifierArgument(state, 2)));
    return 1;
}

int luaAtEndGroup(lua_State* state)
{
    Modifier* m = selfOf(state, "atEndGroup");
    if (!m)
        return 0;
    const ModifierPtr hold = m->self();
    pushModifier(state, m->atEndGroup(nameArgument(state, 2)));
    return 1;
}

int luaAlso(lua_State* state)
{
    Modifier* m = selfOf(state, "also");
    if (!m)
        return 0;
    const ModifierPtr hold = m->self();
    pushModifier(state, m->also(modifierArgument(state, 2)));
    return 1;
}

} // namespace

void Modifier::setTableFactory(TableFactory factory)
{
    // Replaces the earlier factory. An empty one makes createFromTable use the registry or the
    // built-in kinds again.
    tableFactory() = std::move(factory);
}

// Tries three makers in a fixed order: the installed factory, the application's registry, then the
// built-in kinds. The first one present decides alone; if it gives null, the next is not asked.
ModifierPtr Modifier::createFromTable(const LuaVar& table)
{
    if (!table.isTable())
        return ModifierPtr();
    const TableFactory& factory = tableFactory();
    if (factory)
        return factory(table);
    // The class registry knows every modifier kind and script classes standing on them; the
    // built-in kinds only serve where no application with a registry runs.
    Application* application = getApplication();
    if (ObjectFactory* registry = application ? application->getObjectFactory() : nullptr) {
        std::shared_ptr<BaseObject> object = registry->createSharedFromTable(table);
        // The registry can make objects of other classes, so the cast filters them out. An object
        // that is no modifier is logged and released on return; a null object is passed on as null
        // without a message here.
        ModifierPtr m = std::dynamic_pointer_cast<Modifier>(object);
        if (object && !m)
            logMessage("Modifier", "Not a modifier class: " + table.getField("class").toString());
        return m;
    }
    return createBuiltin(table);
}

// Turns a Lua value into a modifier and never gives null. An existing engine object is used
// itself, a table without one is read as a description, and a callable value becomes the onTick of
// a plain modifier. Anything else, such as nil or the number 5, becomes a delay of 0.
ModifierPtr Modifier::fromLuaValue(const LuaVar& value)
{
    ModifierPtr m;
    // A peer is a table too, so it has to be recognised before the table branch; otherwise it
    // would be read as a description and a second modifier could be made from it.
    const bool carriesObject = value.isTable() ? value.getNativeField().isLightUserdata() : value.isLightUserdata();
    if (carriesObject) {
        // The modifier's own shared pointer is taken through self(). Wrapping the raw address in a
        // new shared pointer would give it a second owner count and a double delete.
        if (auto* object = dynamic_cast<Modifier*>(value.getInterface()))
            m = object->self();
    } else if (value.isTable()) {
        m = createFromTable(value);
    }
    // This is no else branch: a callable table that produced no modifier above still gets its
    // chance here. A callable table that did name a valid class stays the modifier built from it.
    if (!m && value.isCallable()) {
        m = std::make_shared<Modifier>();
        m->setOnTick(value);
    }
    if (!m)
        m = std::make_shared<ModifierDelay>(0);
    return m;
}

// Fills the class table with properties and methods. Each property gets a getter entry and a
// method of the same function, so m.name and m:getName() run the same code. The three read-only
// properties also get a setter entry that only reports the call.
void Modifier::registerLuaMethods(LuaVar classTable)
{
    LuaState* state = classTable.getState();
    using Self = Modifier*;
    // Through the bridge's wrappers; a call without its object is reported there.
    setGetter(classTable, "name", "getName",
              wrappedMethod(state, std::function<UTF8String(Self)>([](Self m) { return UTF8String(m->getName()); })));
    setSetter(classTable, "name", "setName",
              wrappedMethod(
                  state, std::function<void(Self, std::string)>([](Self m, std::string name) { m->setName(name); })));
    setGetter(classTable, "client", "getClient",
              wrappedMethod(state, std::function<GameNode*(Self)>([](Self m) { return m->lockClient().get(); })));
    setSetter(classTable, "client", "setClient",
              wrappedMethod(state, std::function<void(Self, GameNode*)>([](Self m, GameNode* node) {
                                // Assigning nil to client arrives as a null node and detaches the
                                // modifier from its client.
                                if (node)
                                    m->setClientNode(SmartPtr<GameNode>(node));
                                else
                                    m->clearClient();
                            })));
    setGetter(classTable, "isDone", "getIsDone", wrappedMethod(state, std::function<bool(Self)>([](Self m) {
                                                                   // Tests the kDone bit alone, so other state bits do
                                                                   // not affect the answer.
                                                                   return (m->getState() & Modifier::kDone) != 0;
                                                               })));
    setReadOnly(classTable, "isDone");
    setGetter(classTable, "hasChildren", "getHasChildren",
              wrappedMethod(state, std::function<bool(Self)>([](Self m) { return !m->getChildren().empty(); })));
    setReadOnly(classTable, "hasChildren");
    setGetter(classTable, "hasContents", "getHasContents",
              wrappedMethod(state, std::function<bool(Self)>([](Self m) { return m->getHasContents(); })));
    setReadOnly(classTable, "hasContents");
    setFunction(classTable, "finish", wrappedMethod(state, std::function<void(Self)>([](Self m) {
                                                        // Finishing can run script code that drops the last
                                                        // other reference, so the modifier is held until
                                                        // finish has returned.
                                                        const ModifierPtr hold = m->self();
                                                        m->finish();
                                                    })));
    setFunction(classTable, "remove",
                wrappedMethod(state, std::function<void(Self)>([](Self m) { m->setRemoved(true); })));
    // The child lives in the list: the pointer outlasts the call.
    setFunction(classTable, "getChild",
                wrappedMethod(state, std::function<Modifier*(Self, double)>([](Self m, double index) {
                                  // Indices start at 0, unlike Lua's own lists, and are cut to
                                  // whole numbers: with 3 children, 2.9 gives the child at 2 and 3
                                  // gives nil. The bounds admit -0.5, which is cut to 0, and NaN
                                  // fails the test and gives nil.
                                  const ModifierList& children = m->getChildren();
                                  if (!(index > -1.0 && index < static_cast<double>(children.size())))
                                      return static_cast<Modifier*>(nullptr);
                                  return children[static_cast<size_t>(index)].get();
                              })));

    // Kept native. The wrappers take a table argument apart as named arguments, while these
    // take a description table, a peer or a callable table whole; status bits above the
    // range of an int would be clamped; a number is no group name.
    setSetter(classTable, "onTick", "setOnTick", luaSetOnTick);
    setFunction(classTable, "__tostring", toStringFunction);
    setFunction(classTable, "setStatus", luaSetStatus);
    setFunction(classTable, "clearStatus", luaClearStatus);
    setFunction(classTable, "add", luaAdd);
    setFunction(classTable, "addGroup", luaAddGroup);
    setFunction(classTable, "atEnd", luaAtEnd);
    setFunction(classTable, "atEndGroup", luaAtEndGroup);
    setFunction(classTable, "also", luaAlso);
}

// Needs createCppClass and setupMetatable to exist in the interpreter already. Without them the
// class table is nil, and the registration stops with a log entry before any method is stored.
void Modifier::registerLuaClass(LuaState* state)
{
    LuaVar classTable = registerScriptClass(state, "Modifier", std::string());
    if (!classTable.isTable()) {
        logMessage("Modifier", "The Lua class Modifier could not be made: the class functions are missing.");
        return;
    }
    registerLuaMethods(classTable);
}

void Modifier::registerRootLuaClass(LuaState* state)
{
    // The base class must exist before a derived class is set up on it, so it is registered on
    // demand. The test also keeps an already registered Modifier class from being created a second
    // time.
    if (!scriptClassExists(state, "Modifier"))
        registerLuaClass(state);
    // No methods are stored for this class; it relies on its base Modifier for them.
    registerScriptClass(state, "ModifierRoot", "Modifier");
}

void ModifierDelay::registerLuaClass(LuaState* state)
{
    // Same order as for the root class: the base first, and only when it is missing, so these
    // registrations can be called in either order.
    if (!scriptClassExists(state, "Modifier"))
        Modifier::registerLuaClass(state);
    registerScriptClass(state, "ModifierDelay", "Modifier");
}

} // namespace VQ2
