#pragma once

#include "core/BaseObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace VQ2 {

class LuaObject;
class LuaVar;
class LuaVarProxy;

// The Lua interpreter of the application, and the door through which native code runs scripts.
// The application owns one; light, non-owning states wrap a lua_State that Lua handed to a
// native function, so that values can be built on the state that called.
class LuaState : public BaseObject {
public:
    enum ExecuteMode { kFile = 0, kString = 1 };

    // Owning: opens a new interpreter with the engine's globals. A failure leaves rawState() null.
    LuaState();
    // Wrapping: uses the given interpreter and never closes it.
    explicit LuaState(lua_State* state);
    ~LuaState() override;

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // A wrapping state on the heap; the caller owns it.
    static LuaState* create(lua_State* state);

    lua_State* rawState() const { return m_State; }
    bool ownsState() const { return m_Owns; }
    // A number that no other state of the process has had, for as long as this object lives.
    // A value (LuaVar) keeps its state's: one that outlives the object reads as unbound and
    // releases nothing, rather than reach into the object's freed memory.
    uint32_t serial() const { return m_Serial; }
    // Whether the state of that serial still lives (0: a value never bound to a state).
    static bool isLive(uint32_t serial)
    {
        return serial == 0 || s_LiveSerials[serial & (kLiveSlots - 1)].load(std::memory_order_relaxed) == serial ||
               isLiveUnslotted(serial);
    }
    // Closes an owned interpreter; every LuaVar on it becomes unbound and releases nothing, and
    // every object whose peer lives in it is detached, so that it may die after this object.
    void close();

    // The objects whose peers live in this interpreter (LuaObject keeps the list).
    void bindObject(LuaObject* object);
    void unbindObject(LuaObject* object);

    // Runs a script file, source text or precompiled (path relative to the current directory); a
    // ".lua" file that cannot be opened falls back to the name with a "c".
    // With remember, the path joins the list of run scripts (once).
    LuaVar doFile(const std::string& fileName);
    LuaVar doFile(const std::string& fileName, bool remember);
    // The same, saying nothing of a script that does not compile: the caller says lastErrorText
    // itself, once (a script the game cannot do without).
    LuaVar doFileQuietly(const std::string& fileName);
    const std::vector<std::string>& getRunScripts() const { return m_RunScripts; }
    // Whether the last doFile, doString or execute failed to load or run, and the error's text
    // ("file(line) :text"; a missing file says so).
    bool lastRunFailed() const { return m_LastRunFailed; }
    const std::string& lastErrorText() const { return m_LastErrorText; }
    LuaVar doString(const std::string& source);
    // The chunk's first result; nil on a load or run failure (run failures print a traceback).
    LuaVar execute(const std::string& text, ExecuteMode mode);

    LuaVar getGlobals();
    // Inline (script/LuaVarProxy.h defines them): a name known when compiling costs no copying
    // work at run time.
    inline LuaVarProxy getGlobal(const std::string& name);
    [[gnu::always_inline]] inline LuaVarProxy getGlobal(const char* name);
    // The global `vqx`; nil while nothing made it.
    LuaVar getFrameworkTable();
    // The script class of that name, through the global Lua function getClass; nil on failure.
    LuaVar getClass(const std::string& className);
    LuaVar newTable();

    // Native functions as Lua functions (script/LuaWrapper.h defines these): each leaves a new
    // closure on top of the state's stack; a method takes its object as the first argument.
    template <typename R, typename... Args>
    static void pushWrapper(LuaState* state, std::function<R(Args...)> function);
    template <typename C, typename R, typename... Args>
    static void pushMethod(LuaState* state, R (C::*method)(Args...));
    template <typename C, typename R, typename... Args>
    static void pushMethod(LuaState* state, R (C::*method)(Args...) const);
    template <typename R, typename... Args> static void pushFunction(LuaState* state, R (*function)(Args...));

    // Runs a full collection; the kilobytes it freed. A finaliser ("__gc") that raises an error
    // is reported like a failed call, and the collection goes on.
    int collectGarbage();

    // The owning interpreter takes at most this much memory: an allocation past it fails as a Lua
    // memory error (a run-away script, or a damaged precompiled chunk, which Lua 5.1 trusts) and
    // is logged. The manifest command "lua" may set it ("memorylimit", in megabytes).
    static constexpr size_t kDefaultMemoryLimit = size_t(1024) << 20;
    void setMemoryLimit(size_t bytes);
    size_t getMemoryLimit() const;
    // Bytes the owning interpreter holds now; 0 for a wrapping state.
    size_t getMemoryUsed() const;

    static std::string typeName(int type);
    // The Lua traceback for the message; also written to standard output.
    std::string traceback(const std::string& message);
    // The text of the error value on top of the stack, "file:line:text" made "file(line) :text".
    std::string errorText();
    std::string describeStack();
    std::string stackDump();

    // Static forms for native functions that only have the raw interpreter.
    static std::string traceback(lua_State* state, const std::string& message);
    static std::string errorText(lua_State* state);
    static std::string describeStack(lua_State* state);
    static std::string stackDump(lua_State* state);

    // Registry references of LuaVars: takes the value on top of the stack into a registry slot
    // (LUA_REFNIL for nil, nothing stored), and frees a slot again. The interpreter's owner keeps
    // the freed slots in a native list, which is cheaper than the registry's own free chain;
    // wrapping states hand the work to the owner.
    int takeReference();
    void dropReference(int ref);

    // Pushes the message handler that every protected call uses.
    static void pushErrorHandler(lua_State* state);
    // The same, quicker through the state that keeps the handler's reference.
    static void pushErrorHandler(LuaState* owner, lua_State* state);
    // The registry reference of the message handler when this state keeps it for the
    // interpreter stack, else a negative number.
    int errorHandlerRefFor(const lua_State* state) const { return m_State == state ? m_ErrorHandlerRef : -2; }

    // Names called often, interned once: an owning state keeps a bounded table of the short names
    // pushed through it, each held on the stack of a thread of its own that is never run, so that
    // a name seen before is copied from there instead of being hashed again (a call by name). A
    // short name is shorter than kShortNameBytes; it is given as three words, zero after its
    // bytes, with its place in the table, which a name known when compiling gets for nothing.
    static constexpr size_t kShortNameBytes = 24;
    static constexpr size_t kShortNameSlots = 128;
    static size_t shortNameSlot(const uint64_t* words, size_t length)
    {
        static_assert(kShortNameBytes == 3 * sizeof(uint64_t), "a short name is three words");
        static_assert(kShortNameSlots == 128, "the slot is the top seven bits of the mix");
        return static_cast<size_t>(
            ((words[0] ^ (words[1] * 31) ^ (words[2] * 961) ^ length) * UINT64_C(0x9E3779B97F4A7C15)) >> 57);
    }
    // Where the interned copy of the name stands on the stack of nameStack(), or 0 when it has none.
    int shortNameIndex(const uint64_t* words, size_t length, size_t slot) const
    {
        if (!m_Names)
            return 0;
        const ShortName& known = m_Names[slot];
        return known.length == length && known.words[0] == words[0] && known.words[1] == words[1] &&
                       known.words[2] == words[2]
                   ? known.index
                   : 0;
    }
    lua_State* nameStack() const { return m_NameStack; }
    // Pushes a name that has no interned copy, and interns it when its slot is free.
    void pushNewShortName(lua_State* state, const uint64_t* words, size_t length, size_t slot);

    // The engine composes error, alert, panic and call reports and keeps none of them. A sink
    // set here receives each one (diagnostics and tests); an empty function restores discarding.
    using ReportSink = std::function<void(const std::string&)>;
    static void setReportSink(ReportSink sink);
    static void report(const std::string& text);

    // The native functions the engine registers in the interpreter.
    static int errorHandler(lua_State* state);
    static int alertHandler(lua_State* state);
    static int panicHandler(lua_State* state);
    static int print(lua_State* state);

private:
    struct MemoryAccount;
    // Direct-mapped: a name whose slot another name holds is pushed as it comes, so a program
    // with more names than slots costs no more than without the table, and it never grows.
    struct ShortName {
        uint64_t words[3] = {};
        size_t length = 0;
        int index = 0;
    };
    static void* allocate(void* account, void* block, size_t oldSize, size_t newSize);

    bool open();
    LuaVar run(const std::string& text, ExecuteMode mode, bool logCompileFailure);
    int takeReference(lua_State* state);
    void dropReference(lua_State* state, int ref);

    // The serials of the states alive, each in the slot its low bits name (a new state takes a
    // serial whose slot is free).
    static constexpr uint32_t kLiveSlots = 4096;
    static std::atomic<uint32_t> s_LiveSerials[kLiveSlots];
    // A state made while every slot is taken has a serial with this bit, which no slot holds: it
    // is kept in a set, read under a lock (only values of such a state, or of one gone, pay for it).
    static constexpr uint32_t kUnslotted = 0x80000000u;
    [[gnu::cold]] [[gnu::noinline]] static bool isLiveUnslotted(uint32_t serial);
    void takeSerial();

    lua_State* m_State = nullptr;
    uint32_t m_Serial = 0;
    bool m_Owns = false;
    int m_ErrorHandlerRef = -2;  // registry reference of the message handler, when known
    LuaState* m_Owner = nullptr; // the state that keeps the free references of this interpreter
    std::vector<int> m_FreeReferences;
    std::unique_ptr<MemoryAccount> m_Memory;
    std::unique_ptr<ShortName[]> m_Names; // made on the first name pushed; owning states only
    lua_State* m_NameStack = nullptr;     // held by the registry while the interpreter lives
    std::vector<std::string> m_RunScripts;
    // Objects may die on the loader thread.
    std::mutex m_BoundObjectsLock;
    std::unordered_set<LuaObject*> m_BoundObjects;
    bool m_LastRunFailed = false;
    std::string m_LastErrorText;
};

} // namespace VQ2
