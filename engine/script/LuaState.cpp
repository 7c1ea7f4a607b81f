#include "script/LuaState.h"

#include "script/LuaObject.h"
#include "script/LuaStackGuard.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

#include "core/Files.h"
#include "core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace VQ2 {

namespace {

// The text of the error the message handler last saw on this thread: the handler itself leaves
// no error value behind.
thread_local std::string t_HandledErrorText;

LuaState::ReportSink& reportSink()
{
    static LuaState::ReportSink sink;
    return sink;
}

// The key under which the owning state keeps its message handler in the registry, so that
// pushing it costs a lookup instead of a new closure per call.
char g_ErrorHandlerKey;
// The key under which the owning state leaves its address, for the wrapping states.
char g_OwnerKey;

std::string format(const char* pattern, const std::string& first, const std::string& second)
{
    std::string text(pattern);
    const std::string::size_type a = text.find("%s");
    text.replace(a, 2, first);
    const std::string::size_type b = text.find("%s", a + first.size());
    text.replace(b, 2, second);
    return text;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A finaliser that fails has left the collector's list before it ran, so every failure is one
// finaliser less; the bound only stops finalisers that keep making failing ones.
constexpr int kMaxFinaliserFailures = 1000;

int fullCollection(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

// Runs under lua_cpcall, so that nothing here (allocations included, which may step the
// collector) can raise outside a protected call. Each failing finaliser is reported by the
// message handler like any failed call, and the collection goes on.
int protectedCollection(lua_State* state)
{
    const int base = lua_gettop(state);
    for (int failures = 0; failures < kMaxFinaliserFailures; ++failures) {
        LuaState::pushErrorHandler(state);
        lua_pushcfunction(state, fullCollection);
        const int status = lua_pcall(state, 0, 0, base + 1);
        lua_settop(state, base);
        if (status == 0)
            break;
    }
    return 0;
}

// A script's finaliser runs wherever the collector happens to step, often inside a native call
// outside any protected call, where an error would end the program through the panic. Finalisers
// given to proxies from newproxy therefore run guarded: an error is reported like any failed
// call and the collection goes on.
int guardedFinaliser(lua_State* state)
{
    const int arguments = lua_gettop(state);
    LuaState::pushErrorHandler(state);
    lua_insert(state, 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 2);
    lua_pcall(state, arguments, 0, 1);
    lua_settop(state, 0);
    return 0;
}

int guardFinaliser(lua_State* state)
{
    lua_settop(state, 1);
    lua_pushcclosure(state, guardedFinaliser, 1);
    return 1;
}

// newproxy(true) hands out a fresh metatable: a "__gc" stored in it is wrapped by the guard.
const char* const kGuardedNewproxy = R"(
local guard, newproxy, getmetatable, setmetatable, rawset, type = ...
local watch = { __newindex = function(metatable, key, value)
    if key == "__gc" and type(value) == "function" then value = guard(value) end
    rawset(metatable, key, value)
end }
return function(base)
    local proxy = newproxy(base)
    if base == true then setmetatable(getmetatable(proxy), watch) end
    return proxy
end
)";

void installGuardedNewproxy(lua_State* state)
{
    if (luaL_loadbuffer(state, kGuardedNewproxy, std::strlen(kGuardedNewproxy), "=newproxy") != 0) {
        lua_pop(state, 1);
        return;
    }
    lua_pushcfunction(state, guardFinaliser);
    for (const char* name : {"newproxy", "getmetatable", "setmetatable", "rawset", "type"})
        lua_getglobal(state, name);
    if (lua_pcall(state, 6, 1, 0) != 0) {
        lua_pop(state, 1);
        return;
    }
    lua_setglobal(state, "newproxy");
}

// A script file, source text or a precompiled chunk, as luaL_loadfile reads it.
struct ScriptFile {
    std::FILE* file = nullptr;
    // The first line was a "#" line: a line break stands in for it, so that line numbers hold.
    bool lineBreakFirst = false;
    char buffer[LUAL_BUFFERSIZE];
};

const char* readScript(lua_State*, void* data, size_t* size)
{
    auto* script = static_cast<ScriptFile*>(data);
    if (script->lineBreakFirst) {
        script->lineBreakFirst = false;
        *size = 1;
        return "\n";
    }
    *size = std::fread(script->buffer, 1, sizeof script->buffer, script->file);
    return *size > 0 ? script->buffer : nullptr;
}

// The error of a file that cannot be opened or read, worded as the library words it.
int fileError(lua_State* state, const char* what, const char* name, int nameIndex, int error)
{
    lua_pushfstring(state, "cannot %s %s: %s", what, name, std::strerror(error));
    lua_remove(state, nameIndex);
    return LUA_ERRFILE;
}

// luaL_loadfile: the same chunk name, the same "#" first line passed over, precompiled chunks
// read from their signature on, and the same file errors; but only regular files are opened.
int loadScriptFile(lua_State* state, const char* name)
{
    const int nameIndex = lua_gettop(state) + 1;
    lua_pushfstring(state, "@%s", name);
    ScriptFile script;
    // Regular files only: a named pipe in place of a script would hold the reader for ever.
    script.file = openFile(name, "rb");
    if (!script.file)
        return fileError(state, "open", name, nameIndex, errno);
    int c = std::getc(script.file);
    if (c == '#') {
        script.lineBreakFirst = true;
        while ((c = std::getc(script.file)) != EOF && c != '\n') {
        }
        if (c == '\n')
            c = std::getc(script.file);
    }
    if (c == LUA_SIGNATURE[0]) {
        // A precompiled chunk starts at the file's first signature byte, a "#" line or not.
        script.lineBreakFirst = false;
        std::rewind(script.file);
        while ((c = std::getc(script.file)) != EOF && c != LUA_SIGNATURE[0]) {
        }
    }
    if (c != EOF)
        std::ungetc(c, script.file);
    const int status = lua_load(state, readScript, &script, lua_tostring(state, nameIndex));
    const bool unreadable = std::ferror(script.file) != 0;
    const int error = errno;
    std::fclose(script.file);
    if (unreadable) {
        lua_settop(state, nameIndex);
        return fileError(state, "read", name, nameIndex, error);
    }
    lua_remove(state, nameIndex);
    return status;
}

} // namespace

// What the owning interpreter holds, and its ceiling. A refusal is logged once; the next one is
// logged again after the interpreter has given back a quarter of the ceiling.
struct LuaState::MemoryAccount {
    size_t used = 0;
    size_t limit = kDefaultMemoryLimit;
    bool refusing = false;
};

void* LuaState::allocate(void* account, void* block, size_t oldSize, size_t newSize)
{
    auto* memory = static_cast<MemoryAccount*>(account);
    if (newSize == 0) {
        std::free(block);
        memory->used -= oldSize;
        return nullptr;
    }
    // Lua expects shrinking never to fail; only growth is measured against the ceiling.
    if (newSize > oldSize && newSize - oldSize > memory->limit - std::min(memory->used, memory->limit)) {
        if (!memory->refusing)
            logFormat("The Lua state's memory limit of %zu MB is reached: %zu bytes more were refused.\n",
                      memory->limit >> 20, newSize - oldSize);
        memory->refusing = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr;
    memory->used = memory->used - oldSize + newSize;
    if (memory->refusing && memory->used < memory->limit - memory->limit / 4)
        memory->refusing = false;
    return grown;
}

std::atomic<uint32_t> LuaState::s_LiveSerials[LuaState::kLiveSlots];

namespace {
std::atomic<uint32_t> g_NextLuaStateSerial{1};

// The serials of the states alive that stand in no slot, and the next one to hand out. Never
// destroyed: a value may be released while the process exits.
struct UnslottedSerials {
    std::mutex lock;
    std::unordered_set<uint32_t> live;
    uint32_t next = 0;
};
UnslottedSerials& unslottedSerials()
{
    static UnslottedSerials* const serials = new UnslottedSerials();
    return *serials;
}
} // namespace

void LuaState::takeSerial()
{
    // One round over the slots: each serial names the next slot.
    for (uint32_t tries = 0; tries < kLiveSlots; ++tries) {
        const uint32_t serial = g_NextLuaStateSerial.fetch_add(1) & ~kUnslotted;
        uint32_t free = 0;
        if (serial != 0 && s_LiveSerials[serial & (kLiveSlots - 1)].compare_exchange_strong(free, serial)) {
            m_Serial = serial;
            return;
        }
    }
    // Every slot is taken (thousands of states at once): a serial of the set, unique among those
    // alive, so that values of this state too read as unbound once it is gone.
    UnslottedSerials& serials = unslottedSerials();
    std::lock_guard<std::mutex> lock(serials.lock);
    do
        m_Serial = kUnslotted | (serials.next++ & ~kUnslotted);
    while (!serials.live.insert(m_Serial).second);
}

bool LuaState::isLiveUnslotted(uint32_t serial)
{
    if (!(serial & kUnslotted))
        return false;
    UnslottedSerials& serials = unslottedSerials();
    std::lock_guard<std::mutex> lock(serials.lock);
    return serials.live.count(serial) != 0;
}

LuaState::LuaState() : m_Owns(true), m_Memory(new MemoryAccount())
{
    takeSerial();
    open();
}

LuaState::LuaState(lua_State* state) : m_State(state), m_Owns(false)
{
    takeSerial();
    if (!m_State)
        return;
    lua_pushlightuserdata(m_State, &g_ErrorHandlerKey);
    lua_rawget(m_State, LUA_REGISTRYINDEX);
    if (lua_isnumber(m_State, -1))
        m_ErrorHandlerRef = static_cast<int>(lua_tointeger(m_State, -1));
    lua_pop(m_State, 1);
    lua_pushlightuserdata(m_State, &g_OwnerKey);
    lua_rawget(m_State, LUA_REGISTRYINDEX);
    m_Owner = static_cast<LuaState*>(lua_touserdata(m_State, -1));
    lua_pop(m_State, 1);
}

LuaState::~LuaState()
{
    close();
    if (m_Serial & kUnslotted) {
        UnslottedSerials& serials = unslottedSerials();
        std::lock_guard<std::mutex> lock(serials.lock);
        serials.live.erase(m_Serial);
    } else if (m_Serial != 0) {
        s_LiveSerials[m_Serial & (kLiveSlots - 1)].store(0);
    }
}

LuaState* LuaState::create(lua_State* state)
{
    return new LuaState(state);
}

void LuaState::close()
{
    if (m_Owns && m_State) {
        lua_State* state = m_State;
        // Null first: LuaVars released while the collector finalises see an unbound state.
        m_State = nullptr;
        std::unordered_set<LuaObject*> bound;
        {
            std::lock_guard<std::mutex> lock(m_BoundObjectsLock);
            bound.swap(m_BoundObjects);
        }
        for (LuaObject* object : bound)
            object->loseLuaState();
        lua_close(state);
        m_FreeReferences.clear();
        m_Names.reset();
        m_NameStack = nullptr;
    }
}

void LuaState::bindObject(LuaObject* object)
{
    std::lock_guard<std::mutex> lock(m_BoundObjectsLock);
    m_BoundObjects.insert(object);
}

void LuaState::unbindObject(LuaObject* object)
{
    std::lock_guard<std::mutex> lock(m_BoundObjectsLock);
    m_BoundObjects.erase(object);
}

int LuaState::takeReference()
{
    return takeReference(m_State);
}

void LuaState::dropReference(int ref)
{
    dropReference(m_State, ref);
}

// The stack work happens on the caller's own thread (a wrapped coroutine has its own stack);
// the registry and the free list are shared by every thread of the interpreter.
int LuaState::takeReference(lua_State* state)
{
    if (m_Owner && m_Owner != this)
        return m_Owner->takeReference(state);
    if (!m_Owner)
        return luaL_ref(state, LUA_REGISTRYINDEX);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        return LUA_REFNIL;
    }
    int ref;
    if (!m_FreeReferences.empty()) {
        ref = m_FreeReferences.back();
        m_FreeReferences.pop_back();
    } else {
        // The slot after the border is nil, so it is free whoever else uses the registry.
        ref = static_cast<int>(lua_objlen(state, LUA_REGISTRYINDEX)) + 1;
    }
    lua_rawseti(state, LUA_REGISTRYINDEX, ref);
    return ref;
}

void LuaState::dropReference(lua_State* state, int ref)
{
    if (ref < 0)
        return;
    if (m_Owner && m_Owner != this) {
        m_Owner->dropReference(state, ref);
        return;
    }
    if (!m_Owner) {
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
        return;
    }
    // A freed slot holds false rather than nil, so that the registry's array keeps no holes.
    lua_pushboolean(state, 0);
    lua_rawseti(state, LUA_REGISTRYINDEX, ref);
    m_FreeReferences.push_back(ref);
}

bool LuaState::open()
{
    if (!m_Owns)
        return false;
    m_State = lua_newstate(allocate, m_Memory.get());
    if (!m_State)
        return false;
    lua_pushcfunction(m_State, alertHandler);
    lua_setglobal(m_State, "_ALERT");
    lua_atpanic(m_State, panicHandler);
    luaL_openlibs(m_State);
    installGuardedNewproxy(m_State);
    lua_pushcfunction(m_State, print);
    lua_setglobal(m_State, "print");
    lua_pushlightuserdata(m_State, nullptr);
    lua_setglobal(m_State, "null");
    m_Owner = this;
    lua_pushlightuserdata(m_State, &g_OwnerKey);
    lua_pushlightuserdata(m_State, this);
    lua_rawset(m_State, LUA_REGISTRYINDEX);
    lua_pushcfunction(m_State, errorHandler);
    m_ErrorHandlerRef = takeReference();
    lua_pushlightuserdata(m_State, &g_ErrorHandlerKey);
    lua_pushinteger(m_State, m_ErrorHandlerRef);
    lua_rawset(m_State, LUA_REGISTRYINDEX);
    return true;
}

void LuaState::pushErrorHandler(lua_State* state)
{
    lua_pushlightuserdata(state, &g_ErrorHandlerKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const int ref = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : LUA_NOREF;
    lua_pop(state, 1);
    if (ref >= 0)
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
    else
        lua_pushcfunction(state, errorHandler);
}

void LuaState::pushErrorHandler(LuaState* owner, lua_State* state)
{
    if (owner && owner->m_ErrorHandlerRef >= 0 && owner->m_State == state)
        lua_rawgeti(state, LUA_REGISTRYINDEX, owner->m_ErrorHandlerRef);
    else
        pushErrorHandler(state);
}

void LuaState::pushNewShortName(lua_State* state, const uint64_t* words, size_t length, size_t slot)
{
    lua_pushlstring(state, reinterpret_cast<const char*>(words), length);
    if (!m_Owns || m_Owner != this || slot >= kShortNameSlots)
        return;
    if (!m_Names) {
        m_Names.reset(new ShortName[kShortNameSlots]);
        // Held for as long as the interpreter lives; closing it frees the thread with the rest.
        m_NameStack = lua_newthread(state);
        takeReference(state);
    }
    ShortName& known = m_Names[slot];
    if (known.index != 0 || !lua_checkstack(m_NameStack, 1))
        return;
    lua_pushvalue(state, -1);
    lua_xmove(state, m_NameStack, 1);
    std::memcpy(known.words, words, sizeof(known.words));
    known.length = length;
    known.index = lua_gettop(m_NameStack);
}

LuaVar LuaState::doFile(const std::string& fileName)
{
    return execute(fileName, kFile);
}

LuaVar LuaState::doFile(const std::string& fileName, bool remember)
{
    if (remember && std::find(m_RunScripts.begin(), m_RunScripts.end(), fileName) == m_RunScripts.end())
        m_RunScripts.push_back(fileName);
    return execute(fileName, kFile);
}

LuaVar LuaState::doString(const std::string& source)
{
    return execute(source, kString);
}

LuaVar LuaState::doFileQuietly(const std::string& fileName)
{
    return run(fileName, kFile, false);
}

LuaVar LuaState::execute(const std::string& text, ExecuteMode mode)
{
    return run(text, mode, true);
}

LuaVar LuaState::run(const std::string& text, ExecuteMode mode, bool logCompileFailure)
{
    m_LastRunFailed = false;
    m_LastErrorText.clear();
    if (!m_State) {
        m_LastRunFailed = true;
        m_LastErrorText = "no Lua interpreter";
        return LuaVar();
    }
    LuaStackGuard guard(m_State);
    pushErrorHandler(this, m_State);
    const int handler = lua_gettop(m_State);
    int status = 0;
    if (mode == kFile) {
        status = loadScriptFile(m_State, text.c_str());
        if (status == LUA_ERRFILE && endsWith(text, ".lua")) {
            // The precompiled twin; when it cannot be opened either, the error is the named file's.
            const int twin = loadScriptFile(m_State, (text + "c").c_str());
            lua_remove(m_State, twin == LUA_ERRFILE ? -1 : -2);
            if (twin != LUA_ERRFILE)
                status = twin;
        }
    } else {
        status = luaL_loadbuffer(m_State, text.data(), text.size(), text.c_str());
    }
    // A script that does not compile is seen in the log; the caller still only gets nil.
    if (logCompileFailure && (status == LUA_ERRSYNTAX || status == LUA_ERRMEM))
        logFormat("A Lua script could not be compiled: %s\n", errorText(m_State).c_str());
    if (status != 0) {
        m_LastErrorText = errorText(m_State);
    } else {
        t_HandledErrorText.clear();
        status = lua_pcall(m_State, 0, LUA_MULTRET, handler);
        if (status != 0)
            m_LastErrorText = !t_HandledErrorText.empty() ? t_HandledErrorText : errorText(m_State);
    }
    LuaVar result(this);
    if (status != 0) {
        m_LastRunFailed = true;
        result.setNil();
        return result;
    }
    lua_remove(m_State, handler);
    const int results = lua_gettop(m_State) - guard.top();
    if (results == 0) {
        result.setNil();
        return result;
    }
    lua_settop(m_State, guard.top() + 1);
    result.popFromStack();
    return result;
}

LuaVar LuaState::getGlobals()
{
    return LuaVar::globalsOf(this);
}

LuaVar LuaState::getFrameworkTable()
{
    return getGlobals().getField("vqx");
}

LuaVar LuaState::getClass(const std::string& className)
{
    return getGlobals().getField("getClass").callWithString(className);
}

LuaVar LuaState::newTable()
{
    LuaVar table(this);
    table.setNewTable();
    return table;
}

int LuaState::collectGarbage()
{
    if (!m_State)
        return 0;
    const int before = lua_gc(m_State, LUA_GCCOUNT, 0);
    // Unprotected, an error raised by a finaliser would end the program through the panic.
    if (lua_cpcall(m_State, protectedCollection, nullptr) != 0) {
        report(format("LuaState error:%s%s", "\r\n", errorText(m_State)));
        lua_pop(m_State, 1);
    }
    return before - lua_gc(m_State, LUA_GCCOUNT, 0);
}

void LuaState::setMemoryLimit(size_t bytes)
{
    if (m_Memory)
        m_Memory->limit = bytes;
}

size_t LuaState::getMemoryLimit() const
{
    return m_Memory ? m_Memory->limit : 0;
}

size_t LuaState::getMemoryUsed() const
{
    return m_Memory ? m_Memory->used : 0;
}

std::string LuaState::typeName(int type)
{
    switch (type) {
    case LUA_TNONE:
        return "no variable";
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return "boolean";
    case LUA_TLIGHTUSERDATA:
        return "light user data";
    case LUA_TNUMBER:
        return "number";
    case LUA_TSTRING:
        return "string";
    case LUA_TTABLE:
        return "table";
    case LUA_TFUNCTION:
        return "function";
    case LUA_TUSERDATA:
        return "user data";
    case LUA_TTHREAD:
        return "thread";
    default:
        return "unknown";
    }
}

std::string LuaState::traceback(const std::string& message)
{
    return m_State ? traceback(m_State, message) : std::string();
}

std::string LuaState::traceback(lua_State* state, const std::string& message)
{
    static const char* const kNone = "<no traceback available>\n";
    LuaStackGuard guard(state);
    if (!lua_checkstack(state, 4))
        return kNone;
    lua_getglobal(state, "debug");
    if (!lua_istable(state, -1))
        return kNone;
    lua_getfield(state, -1, "traceback");
    if (!lua_isfunction(state, -1))
        return kNone;
    lua_pushlstring(state, message.data(), message.size());
    lua_pushinteger(state, 1);
    // Protected: a script may have replaced debug.traceback by something that fails.
    if (lua_pcall(state, 2, 1, 0) != 0)
        return kNone;
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    std::string result = text ? std::string(text, length) : std::string();
    std::printf("%s\n", result.c_str());
    std::fflush(stdout);
    return result;
}

std::string LuaState::errorText()
{
    return m_State ? errorText(m_State) : std::string();
}

std::string LuaState::errorText(lua_State* state)
{
    std::string text;
    const int type = lua_gettop(state) > 0 ? lua_type(state, -1) : LUA_TNONE;
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // A copy: lua_tolstring turns a number into a string in place.
        lua_pushvalue(state, -1);
        size_t length = 0;
        const char* raw = lua_tolstring(state, -1, &length);
        text.assign(raw, length);
        lua_pop(state, 1);
    }
    const std::string::size_type first = text.find(':');
    if (first == std::string::npos)
        return text;
    const std::string::size_type second = text.find(':', first + 1);
    if (second == std::string::npos)
        return text;
    return text.substr(0, first) + "(" + text.substr(first + 1, second - first - 1) + ") " + text.substr(second);
}

std::string LuaState::describeStack()
{
    return m_State ? describeStack(m_State) : std::string();
}

std::string LuaState::describeStack(lua_State* state)
{
    // A wrapping state on the stack's interpreter, for the LuaVar copies.
    LuaState wrapper(state);
    std::string text;
    const int top = lua_gettop(state);
    for (int i = 1; i <= top; ++i) {
        lua_pushvalue(state, i);
        LuaVar value(&wrapper);
        value.popFromStack();
        if (i > 1)
            text += "\r\n";
        text += "\t" + std::to_string(i) + ": " + value.toDebugString("\t");
    }
    return text;
}

std::string LuaState::stackDump()
{
    return m_State ? stackDump(m_State) : std::string();
}

std::string LuaState::stackDump(lua_State* state)
{
    const int top = lua_gettop(state);
    std::string text;
    if (top == 0)
        text = "No items on the stack. (# = 0)";
    else
        text = "Items on the stack: (# = " + std::to_string(top) + ")\n" + describeStack(state);
    return text + traceback(state, std::string());
}

void LuaState::setReportSink(ReportSink sink)
{
    reportSink() = std::move(sink);
}

void LuaState::report(const std::string& text)
{
    if (reportSink())
        reportSink()(text);
}

int LuaState::errorHandler(lua_State* state)
{
    t_HandledErrorText = errorText(state);
    const std::string message = t_HandledErrorText + traceback(state, "\r\n");
    report(format("LuaState error:%s%s", "\r\n", message));
    return 0;
}

int LuaState::alertHandler(lua_State* state)
{
    const std::string message = errorText(state) + traceback(state, "\r\n");
    report(format("LuaState alert:%s%s", "\r\n", message));
    return 0;
}

int LuaState::panicHandler(lua_State* state)
{
    const std::string message = errorText(state) + traceback(state, "\r\n");
    report(format("LuaState panic:%s%s", "\r\n", message));
    return 0;
}

int LuaState::print(lua_State* state)
{
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (!lua_isstring(state, -1))
            return luaL_error(state, "'tostring' must return a string to 'print'");
        lua_pop(state, 1); // the texts are discarded
    }
    return 0;
}

} // namespace VQ2
