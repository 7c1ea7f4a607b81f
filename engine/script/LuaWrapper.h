#pragma once

#include "core/Interface.h"
#include "core/UTF8String.h"
#include "script/LuaCall.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace VQ2 {

// A native function bound as a Lua function. The wrapper lives inside a full userdata that is
// the first upvalue of a closure of its class's `dispatch`; the wrappers' metatable destroys it
// in "__gc", so it lives exactly as long as the closure that scripts see.
class LuaWrapperBase {
public:
    struct Parameter {
        std::string name; // may list alternatives, "anchorPoint|anchor"
        LuaVar defaultValue;
    };

    explicit LuaWrapperBase(LuaState* state) : m_State(state) {}
    virtual ~LuaWrapperBase() = default;
    LuaWrapperBase(const LuaWrapperBase&) = delete;
    LuaWrapperBase& operator=(const LuaWrapperBase&) = delete;

    // Fetches, converts, calls, pushes; the number of results left on the stack.
    virtual int call(lua_State* state) = 0;

    // The closure's upvalues: the wrapper's userdata, then the peer key "__cpp", kept there so
    // that a call finds its object without interning the key again.
    static constexpr int kPeerKeyUpvalue = 2;
    static int gcMetamethod(lua_State* state);
    // Pushes the metatable that every wrapper's userdata shares, made on first use.
    static void pushMetatable(lua_State* state);
    // Reports a native failure that a call threw (what is null for a throw of no std::exception).
    static void reportNativeFailure(const char* what);

    // The wrapper behind a closure made here; null for any other value.
    static LuaWrapperBase* fromClosure(const LuaVar& closure);

    // Declares the next parameter (lowest free index from 0; index 0 of a method is the object).
    void addParameter(const std::string& name, const LuaVar& defaultValue = LuaVar());
    bool hasParameter(int index) const { return m_Parameters.count(index) != 0; }
    LuaVar getDefault(int index) const;
    LuaState* getState() const { return m_State; }

    // Argument fetching from the call's stack (arguments from index 1 to the top).
    void getArguments1(lua_State* state, LuaVar& a);
    void getArguments2(lua_State* state, LuaVar& a, LuaVar& b);
    void getArguments3(lua_State* state, LuaVar& a, LuaVar& b, LuaVar& c);
    bool getNamedArgument(LuaVar& value, const LuaVar& table, int index, bool positionAllowed) const;
    // The arguments from `first` to the top as one table (or the one remaining table itself).
    LuaVar getArgumentTable(lua_State* state, int first);

    // Composes the report of a bad call and discards it (a report sink may see it).
    static void reportArgumentError(int code, const std::string& extra);
    // The setter of read-only properties: reports and changes nothing.
    static void invalidCall();

    // The code of a call without its object.
    static constexpr int kNoObject = -100;

protected:
    // The argument at the stack index as a LuaVar of this wrapper's state (nil past the top).
    LuaVar argument(lua_State* state, int index) const;
    // Pushes a LuaVar onto the calling stack; nil when it belongs to another interpreter.
    void pushVar(lua_State* state, const LuaVar& value) const;

    std::unordered_map<int, Parameter> m_Parameters;
    LuaState* m_State;
    bool m_IsMethod = false;
};

namespace LuaBind {

template <typename T> using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// The object behind a peer table (its "__cpp") or a light userdata, as the engine interface;
// null for the kept address of an object that is gone (LuaObject::isGone). keyIndex, when not 0,
// is where the string "__cpp" already is (a bound function's upvalue).
Interface* interfaceAt(lua_State* state, int index, int keyIndex = 0);

inline int toInt(double number)
{
    // Truncation toward zero; values an int cannot hold are clamped instead of undefined.
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(number);
}

std::string textAt(lua_State* state, int index);

// Converts the value at a stack index (past the top counts as nil) to a parameter type.
template <typename T, typename Enable = void> struct Arg;

template <> struct Arg<float> {
    static float get(const LuaWrapperBase&, lua_State* s, int i) { return static_cast<float>(lua_tonumber(s, i)); }
};
template <> struct Arg<double> {
    static double get(const LuaWrapperBase&, lua_State* s, int i) { return lua_tonumber(s, i); }
};
template <> struct Arg<int> {
    static int get(const LuaWrapperBase&, lua_State* s, int i) { return toInt(lua_tonumber(s, i)); }
};
template <> struct Arg<bool> {
    static bool get(const LuaWrapperBase&, lua_State* s, int i) { return lua_toboolean(s, i) != 0; }
};
template <> struct Arg<std::string> {
    static std::string get(const LuaWrapperBase&, lua_State* s, int i) { return textAt(s, i); }
};
template <> struct Arg<UTF8String> {
    static UTF8String get(const LuaWrapperBase&, lua_State* s, int i) { return UTF8String(textAt(s, i)); }
};
// dynamic_cast from the common base to T, remembering the last answer per dynamic type: for
// one complete type the cast always succeeds or fails alike and moves the address by the same
// amount, so a call on an object of the type met before costs a type check.
struct CastMemo {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool cast = false;
};
template <typename T> CastMemo& castMemo()
{
    static thread_local CastMemo memo;
    return memo;
}
// The full cast, out of line: it runs once per dynamic type met in a row.
template <typename T> T* castAndRemember(Interface* object)
{
    CastMemo& memo = castMemo<T>();
    T* result = dynamic_cast<T*>(object);
    memo.type = &typeid(*object);
    memo.cast = result != nullptr;
    memo.offset = result ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(result) -
                                                       reinterpret_cast<std::uintptr_t>(object))
                         : 0;
    return result;
}
// Inline, as every bound call on an object asks.
template <typename T> inline T* castInterface(Interface* object)
{
    if (!object)
        return nullptr;
    const CastMemo& memo = castMemo<T>();
    if (memo.type == &typeid(*object))
        return memo.cast ? reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(object) + memo.offset) : nullptr;
    return castAndRemember<T>(object);
}

// interfaceAt for a bound function's argument, with the common case inline: a peer table whose raw
// "__cpp" is a light userdata. Any other value takes the full path.
inline Interface* argumentInterfaceAt(lua_State* state, int index)
{
    const int keyIndex = lua_upvalueindex(LuaWrapperBase::kPeerKeyUpvalue);
    if (lua_type(state, index) != LUA_TTABLE)
        return interfaceAt(state, index, keyIndex);
    lua_pushvalue(state, keyIndex);
    // A relative index moves down by the key just pushed.
    lua_rawget(state, index < 0 ? index - 1 : index);
    if (lua_type(state, -1) != LUA_TLIGHTUSERDATA) {
        lua_pop(state, 1);
        return interfaceAt(state, index, keyIndex);
    }
    void* address = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return address && !LuaObject::isGone(address) ? static_cast<Interface*>(address) : nullptr;
}

template <typename T> struct Arg<T*, std::enable_if_t<std::is_base_of<Interface, T>::value>> {
    static T* get(const LuaWrapperBase&, lua_State* s, int i) { return castInterface<T>(argumentInterfaceAt(s, i)); }
};

// Pushes a result.
inline void pushResult(lua_State* s, bool value)
{
    lua_pushboolean(s, value);
}
inline void pushResult(lua_State* s, int value)
{
    lua_pushnumber(s, value);
}
inline void pushResult(lua_State* s, float value)
{
    lua_pushnumber(s, value);
}
inline void pushResult(lua_State* s, double value)
{
    lua_pushnumber(s, value);
}
// A text reaches Lua up to its first zero byte.
inline void pushResult(lua_State* s, const std::string& value)
{
    lua_pushstring(s, value.c_str());
}
inline void pushResult(lua_State* s, const UTF8String& value)
{
    lua_pushlstring(s, value.bytes().data(), value.bytes().size());
}
template <typename E> std::enable_if_t<std::is_enum<E>::value> pushResult(lua_State* s, E value)
{
    lua_pushnumber(s, static_cast<double>(value));
}
template <typename T> void pushResult(lua_State* s, T* object)
{
    if (!object) {
        lua_pushnil(s);
        return;
    }
    LuaObject* scriptable = nullptr;
    if constexpr (std::is_base_of<LuaObject, T>::value)
        scriptable = object;
    else if constexpr (std::is_polymorphic<T>::value)
        scriptable = dynamic_cast<LuaObject*>(object);
    if (scriptable) {
        pushLuaObject(s, scriptable);
    } else {
        LuaObject::reuseAddress(object);
        lua_pushlightuserdata(s, const_cast<std::remove_cv_t<T>*>(object));
    }
}

} // namespace LuaBind

namespace LuaBind {

// A bound method called straight through its member pointer: the call costs no indirect jump
// through a std::function before the method's own.
template <typename C, typename Method, typename R, typename... Args> struct MemberCall {
    Method method = nullptr;
    explicit operator bool() const { return method != nullptr; }
    R operator()(C* self, Args... args) const { return (self->*method)(std::forward<Args>(args)...); }
};

} // namespace LuaBind

// One wrapper class per signature: R is the result (void for none), Args the parameters (at
// most three; a method's first is the object pointer), Function what is called (empty: the call
// does nothing and gives the result type's zero).
template <typename Function, typename R, typename... Args> class LuaWrapperCall : public LuaWrapperBase {
    static_assert(sizeof...(Args) <= 3, "a bound function takes at most three arguments");

public:
    LuaWrapperCall(LuaState* state, Function function, bool isMethod)
        : LuaWrapperBase(state), m_Function(std::move(function))
    {
        m_IsMethod = isMethod && sizeof...(Args) > 0;
    }

    int call(lua_State* state) override { return callWith(state, std::index_sequence_for<Args...>{}); }

    // The closure's function: the wrapper's type is known here, so the call is a direct one.
    static int dispatch(lua_State* state)
    {
        void* block = lua_touserdata(state, lua_upvalueindex(1));
        if (!block)
            return 0;
        auto* wrapper = static_cast<LuaWrapperCall*>(static_cast<LuaWrapperBase*>(block));
        try {
            return wrapper->callWith(state, std::index_sequence_for<Args...>{});
        } catch (const std::exception& error) {
            // A native failure must not unwind through the interpreter.
            reportNativeFailure(error.what());
        } catch (...) {
            reportNativeFailure(nullptr);
        }
        return 0;
    }

private:
    static constexpr int kCount = static_cast<int>(sizeof...(Args));

    template <typename T> using Stored = LuaBind::Bare<T>;

    template <typename T> Stored<T> convert(lua_State* state, int index) const
    {
        if constexpr (std::is_same<Stored<T>, LuaVar>::value)
            return argument(state, index);
        else
            return LuaBind::Arg<Stored<T>>::get(*this, state, index);
    }

    template <typename T> Stored<T> convertVar(lua_State* state, const LuaVar& value) const
    {
        if constexpr (std::is_same<Stored<T>, LuaVar>::value) {
            return value;
        } else {
            pushVar(state, value);
            Stored<T> result = LuaBind::Arg<Stored<T>>::get(*this, state, -1);
            lua_pop(state, 1);
            return result;
        }
    }

    // Whether the arguments map to the parameters by position alone, as in most calls; then no
    // handles are needed. The cases that look into tables or defaults take the general path.
    bool positional(lua_State* state) const
    {
        const int n = lua_gettop(state);
        if (n == 0)
            return m_Parameters.empty();
        if constexpr (kCount == 1)
            return !(n == 1 && lua_type(state, 1) == LUA_TTABLE && !m_Parameters.empty());
        if (n == 1)
            return lua_type(state, 1) != LUA_TTABLE;
        if (n == 2) {
            // Of two parameters none declared: a table second argument is passed on as it is,
            // as the general path would. (Of three, the general path reads its positions.)
            if constexpr (kCount == 2) {
                if (m_Parameters.empty())
                    return true;
            }
            return lua_type(state, 2) != LUA_TTABLE;
        }
        if constexpr (kCount == 2)
            return lua_type(state, 1) != LUA_TTABLE;
        return true;
    }

    template <std::size_t... I> int callWith(lua_State* state, std::index_sequence<I...>)
    {
        if constexpr (kCount == 0) {
            return finish(state);
        } else if (positional(state)) {
            return finish(state, convert<Args>(state, static_cast<int>(I) + 1)...);
        } else {
            return callFromHandles(state, std::index_sequence<I...>{});
        }
    }

    // The arguments through handles, for calls that look into tables or defaults. Out of line,
    // so that the common positional call keeps a small frame.
    template <std::size_t... I> [[gnu::noinline]] int callFromHandles(lua_State* state, std::index_sequence<I...>)
    {
        LuaVar values[kCount];
        for (LuaVar& value : values)
            value = LuaVar(m_State);
        if constexpr (kCount == 1)
            getArguments1(state, values[0]);
        else if constexpr (kCount == 2)
            getArguments2(state, values[0], values[1]);
        else
            getArguments3(state, values[0], values[1], values[2]);
        return finish(state, convertVar<Args>(state, values[I])...);
    }

    template <typename... Values> int finish(lua_State* state, Values&&... values)
    {
        if (!m_Function || !hasObject(values...))
            return pushZero(state);
        if constexpr (std::is_void<R>::value) {
            m_Function(std::forward<Values>(values)...);
            return 0;
        } else {
            pushReturn(state, m_Function(std::forward<Values>(values)...));
            return 1;
        }
    }

    bool hasObject() const { return true; }
    template <typename First, typename... Rest> bool hasObject(const First& first, const Rest&...) const
    {
        if constexpr (std::is_pointer<First>::value) {
            if (m_IsMethod && !first) {
                reportArgumentError(kNoObject, std::string());
                return false;
            }
        }
        return true;
    }

    int pushZero(lua_State* state) const
    {
        if constexpr (std::is_void<R>::value) {
            return 0;
        } else {
            if constexpr (std::is_same<Stored<R>, LuaVar>::value || std::is_pointer<Stored<R>>::value)
                lua_pushnil(state);
            else
                LuaBind::pushResult(state, Stored<R>{});
            return 1;
        }
    }

    template <typename Value> void pushReturn(lua_State* state, const Value& value) const
    {
        if constexpr (std::is_same<Stored<Value>, LuaVar>::value)
            pushVar(state, value);
        else
            LuaBind::pushResult(state, value);
    }

    Function m_Function;
};

// A wrapper of any callable of the signature.
template <typename R, typename... Args> using LuaWrapperFn = LuaWrapperCall<std::function<R(Args...)>, R, Args...>;

// The names of the wrapper family by arity.
using LuaWrapper = LuaWrapperFn<void>;
template <typename A> using LuaWrapper1 = LuaWrapperFn<void, A>;
template <typename A, typename B> using LuaWrapper2 = LuaWrapperFn<void, A, B>;
template <typename A, typename B, typename C> using LuaWrapper3 = LuaWrapperFn<void, A, B, C>;
template <typename R> using LuaWrapperRet = LuaWrapperFn<R>;
template <typename R, typename A> using LuaWrapperRet1 = LuaWrapperFn<R, A>;
template <typename R, typename A, typename B> using LuaWrapperRet2 = LuaWrapperFn<R, A, B>;
template <typename R, typename A, typename B, typename C> using LuaWrapperRet3 = LuaWrapperFn<R, A, B, C>;

namespace LuaBind {

// Makes the userdata with the wrapper inside, its "__gc" metatable and the closure.
template <typename Function, typename R, typename... Args>
void pushCallWrapper(LuaState* owner, Function function, bool isMethod)
{
    using Wrapper = LuaWrapperCall<Function, R, Args...>;
    lua_State* state = owner ? owner->rawState() : nullptr;
    if (!state)
        return;
    void* block = lua_newuserdata(state, sizeof(Wrapper));
    LuaWrapperBase* wrapper = new (block) Wrapper(owner, std::move(function), isMethod);
    // The closure finds the wrapper through the block's address: the base must sit at its start.
    if (static_cast<void*>(wrapper) != block) {
        wrapper->~LuaWrapperBase();
        lua_pop(state, 1);
        lua_pushnil(state);
        return;
    }
    LuaWrapperBase::pushMetatable(state);
    lua_setmetatable(state, -2);
    lua_pushlstring(state, "__cpp", 5);
    lua_pushcclosure(state, &Wrapper::dispatch, LuaWrapperBase::kPeerKeyUpvalue);
}

template <typename R, typename... Args>
void pushWrapper(LuaState* owner, std::function<R(Args...)> function, bool isMethod)
{
    pushCallWrapper<std::function<R(Args...)>, R, Args...>(owner, std::move(function), isMethod);
}

} // namespace LuaBind

// Takes the closure on top of the stack into the class table under the method name and, when an
// accessor table (the class's "__setters" or "__getters") is given, under the property name there
// too. Answers the method's slot, through which its parameters can be named.
LuaVarProxy bindClassMember(LuaVar& classTable, LuaVar* accessors, const char* method, const char* property = nullptr);

template <typename R, typename... Args> void LuaState::pushWrapper(LuaState* state, std::function<R(Args...)> function)
{
    LuaBind::pushWrapper<R, Args...>(state, std::move(function), false);
}

template <typename C, typename R, typename... Args> void LuaState::pushMethod(LuaState* state, R (C::*method)(Args...))
{
    using Call = LuaBind::MemberCall<C, R (C::*)(Args...), R, Args...>;
    LuaBind::pushCallWrapper<Call, R, C*, Args...>(state, Call{method}, true);
}

template <typename C, typename R, typename... Args>
void LuaState::pushMethod(LuaState* state, R (C::*method)(Args...) const)
{
    using Call = LuaBind::MemberCall<C, R (C::*)(Args...) const, R, Args...>;
    LuaBind::pushCallWrapper<Call, R, C*, Args...>(state, Call{method}, true);
}

template <typename R, typename... Args> void LuaState::pushFunction(LuaState* state, R (*function)(Args...))
{
    std::function<R(Args...)> bound;
    if (function)
        bound = function;
    LuaBind::pushWrapper<R, Args...>(state, std::move(bound), false);
}

} // namespace VQ2
