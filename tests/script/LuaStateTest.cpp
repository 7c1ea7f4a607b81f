/*
 * Checks the interpreter wrapper against a real Lua 5.1 state: running strings and files, turning
 * errors into results, logs and reports, limiting memory, collecting garbage, and sharing or
 * closing the interpreter. Most tests run a piece of script, then compare the returned value, the
 * stack height, and the texts gathered in reports or the log. A failed run gives nil and must
 * leave the state usable, which many tests confirm by running something more afterwards. Failures
 * to load go to the log, while run-time errors go to the reports and print a traceback, so tests
 * that provoke them often capture standard output.
 */
#include "LuaTestFixture.h"

#include "script/LuaStackGuard.h"
#include "script/LuaVarProxy.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>

using namespace VQ2;
using VQ2Test::LuaFixture;
using VQ2Test::TempDir;

namespace {

// Runs the action and returns what it wrote to standard output. The flush pushes text still held
// in the C buffer into the capture before it is read; without it the end of the output could be
// missing. Some callers ignore the result and only keep tracebacks out of the test's output.
std::string captureStdout(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

class LuaStateTest : public LuaFixture {};

TEST_F(LuaStateTest, OpensWithStandardLibrariesAndEngineGlobals)
{
    ASSERT_NE(L(), nullptr);
    EXPECT_TRUE(lua.ownsState());
    for (const char* library : {"package", "table", "io", "os", "string", "math", "debug"})
        EXPECT_TRUE(lua.getGlobal(library).isTable()) << library;
    EXPECT_TRUE(lua.getGlobal("print").get().isCFunction());
    EXPECT_TRUE(lua.getGlobal("_ALERT").get().isCFunction());
    const LuaVar null = lua.getGlobal("null");
    EXPECT_TRUE(null.isLightUserdata());
    // Starts as a pointer that is not null, so the later comparison with nullptr shows that
    // toNativeObject really wrote to it.
    void* address = &address;
    EXPECT_TRUE(null.toNativeObject(address));
    EXPECT_EQ(address, nullptr);
    EXPECT_TRUE(eval("null == null").toBoolean());
}

TEST_F(LuaStateTest, ChunkResultsKeepOnlyTheFirst)
{
    struct Case {
        const char* source;
        int type;
        double number;
    };
    // The first result counts even when it is nil: "return nil, 5" gives nil and not 5. Chunks
    // that return nothing, do not compile or fail while running give nil too, and nil reads as the
    // number 0.
    const Case cases[] = {
        {"return 1, 2, 3", LUA_TNUMBER, 1}, {"return 7", LUA_TNUMBER, 7},
        {"local x = 1", LUA_TNIL, 0},       {"return", LUA_TNIL, 0},
        {"return nil, 5", LUA_TNIL, 0},     {"this is not lua", LUA_TNIL, 0},
        {"error('boom')", LUA_TNIL, 0},
    };
    for (const Case& c : cases) {
        const LuaVar result = lua.doString(c.source);
        EXPECT_EQ(result.type(), c.type) << c.source;
        EXPECT_EQ(result.toNumber(), c.number) << c.source;
        EXPECT_EQ(lua_gettop(L()), 0) << c.source;
    }
}

TEST_F(LuaStateTest, ACompileErrorGoesToTheLog)
{
    TempDir dir;
    const std::string broken = dir.write("broken.lua", "local x = \n function (");
    VQ2Test::LogCapture log;
    EXPECT_TRUE(lua.doString("this is not lua").isNil());
    EXPECT_TRUE(lua.doFile(broken).isNil());
    EXPECT_TRUE(lua.doFile(dir.path() + "/missing.lua").isNil());
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("'=' expected near 'is'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("broken.lua(2)"), std::string::npos) << lines[1];
}

TEST_F(LuaStateTest, RunawayAllocationMeetsTheMemoryLimit)
{
    // A precompiled chunk whose count of instructions says 2^31 - 1: Lua 5.1 allocates room for
    // them before it reads a single one.
    const LuaVar dumped = lua.doString("return string.dump(function() return 1 end)");
    std::string chunk = dumped.toString();
    ASSERT_GT(chunk.size(), 40u);
    // Reads only the lowest byte of the length, which is enough while the source name, with its
    // closing zero, is shorter than 256 bytes.
    const size_t sourceLength = size_t(uint8_t(chunk[12])); // size_t, little-endian, after the header
    // Offset of the instruction count in a Lua 5.1 chunk: 12 bytes of header, 8 for the length of
    // the source name, the name itself, two 4-byte line numbers and four single-byte fields. A
    // name of 40 bytes puts the count at 12 + 8 + 40 + 12 = 72.
    const size_t codeCount = 12 + 8 + sourceLength + 4 + 4 + 4;
    chunk.replace(codeCount, 4, "\xFF\xFF\xFF\x7F");

    // 32 << 20 is 33,554,432 bytes. The growing script would need about 1.6 GB for its 1e8 array
    // slots of 16 bytes, so it meets the limit long before its loop ends.
    lua.setMemoryLimit(size_t(32) << 20);
    const struct {
        const char* name;
        std::string chunk;
    } cases[] = {
        {"a damaged precompiled chunk", chunk},
        {"a script that keeps growing", "local t = {} for i = 1, 1e8 do t[i] = i end return #t"},
    };
    for (const auto& c : cases) {
        VQ2Test::LogCapture log;
        EXPECT_TRUE(lua.doString(c.chunk).isNil()) << c.name;
        EXPECT_TRUE(log.contains("memory limit of 32 MB is reached")) << c.name;
        // What the failed run had allocated is garbage by now. After the collection the use must
        // be far below the limit, and a new script must run, or one greedy script would block
        // those after it.
        lua.collectGarbage();
        EXPECT_LT(lua.getMemoryUsed(), size_t(8) << 20) << c.name;
        EXPECT_EQ(lua.doString("return 40 + 2").toNumber(), 42) << c.name;
    }
}

TEST_F(LuaStateTest, ExecuteLeavesACallersStackAlone)
{
    // Two values of the caller lie on the stack during a successful run, a compile error and a
    // run-time error. Each run may remove only what it pushed itself, so both must still be there,
    // unchanged and in their places.
    lua_pushinteger(L(), 11);
    lua_pushstring(L(), "below");
    EXPECT_EQ(lua.doString("return 1, 2").toNumber(), 1);
    lua.doString("syntax error here");
    lua.doString("error('at run time')");
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_EQ(lua_tointeger(L(), 1), 11);
    EXPECT_STREQ(lua_tostring(L(), 2), "below");
    lua_settop(L(), 0);
}

TEST_F(LuaStateTest, DoFileRunsEachTimeAndFallsBackToTheNameWithAC)
{
    TempDir dir;
    const std::string counter = dir.write("counter.lua", "runs = (runs or 0) + 1\nreturn runs\n");
    // The global "runs" goes from 1 to 2, which shows that the file is executed again on the
    // second call and not answered from a cache.
    EXPECT_EQ(lua.doFile(counter).toNumber(), 1);
    EXPECT_EQ(lua.doFile(counter).toNumber(), 2);

    // The name with a "c", tried when the ".lua" file is missing.
    dir.write("only.luac", "return 42");
    EXPECT_EQ(lua.doFile(dir.path() + "/only.lua").toNumber(), 42);

    // A "#" first line is passed over, and still counts in the line numbers of messages.
    const std::string hashed = dir.write("hashed.lua", "#!/usr/bin/lua\nerror('on the second line')");
    EXPECT_TRUE(lua.doFile(hashed).isNil());
    EXPECT_NE(lua.lastErrorText().find("hashed.lua(2)"), std::string::npos) << lua.lastErrorText();
    // The script above failed while running and was therefore reported. Clearing the list lets the
    // last check of this test speak of load failures alone.
    reports.clear();

    // Only ".lua" names get the second try.
    dir.write("plain.txtc", "return 1");
    EXPECT_TRUE(lua.doFile(dir.path() + "/plain.txt").isNil());
    EXPECT_TRUE(lua.doFile(dir.path() + "/missing.lua").isNil());
    // Neither name opens: the error is the asked name's, not its twin's.
    EXPECT_NE(lua.lastErrorText().find("cannot open " + dir.path() + "/missing.lua: "), std::string::npos)
        << lua.lastErrorText();
    EXPECT_TRUE(reports.empty()) << "load failures are not reported";
}

TEST_F(LuaStateTest, PrecompiledScriptFilesRunAsTheirSourceWould)
{
    // A data folder may ship its scripts precompiled, "engine/core.luac" beside no "core.lua".
    const std::string compiled =
        lua.doString("return string.dump(loadstring('runs = (runs or 0) + 1 return 42'))").toString();
    ASSERT_FALSE(compiled.empty());
    TempDir dir;
    // The content decides, not the ending: bytecode runs from a ".lua" name, after a skipped "#"
    // line and through the fallback to ".luac".
    const struct {
        const char* name;
        std::string bytes;
        const char* asked;
    } cases[] = {
        {"compiled.lua", compiled, "compiled.lua"},
        {"after-a-hash-line.lua", "#!/usr/bin/lua\n" + compiled, "after-a-hash-line.lua"},
        {"fallback.luac", compiled, "fallback.lua"},
    };
    int runs = 0;
    for (const auto& c : cases) {
        dir.write(c.name, c.bytes);
        EXPECT_EQ(lua.doFile(dir.path() + "/" + c.asked).toNumber(), 42) << c.name << ": " << lua.lastErrorText();
        EXPECT_FALSE(lua.lastRunFailed()) << c.name;
        // The script adds 1 to the global on each run, so a file executed twice by one call would
        // put it ahead of this count.
        EXPECT_EQ(lua.getGlobal("runs").get().toNumber(), ++runs) << c.name;
        EXPECT_EQ(lua_gettop(L()), 0) << c.name;
    }
}

TEST_F(LuaStateTest, RunTimeErrorComposesReportAndPrintsTraceback)
{
    // Level 0 stops Lua from putting its own position in front, so the message arrives exactly as
    // written and its "file:line:" part can be rewritten.
    std::string output =
        captureStdout([&] { EXPECT_TRUE(lua.doString("error('scene.lua:12: no such sprite', 0)").isNil()); });
    EXPECT_NE(output.find("stack traceback:"), std::string::npos) << output;
    ASSERT_EQ(reports.size(), 1u);
    const std::string expected = "LuaState error:\r\nscene.lua(12) : no such sprite\r\n";
    // Compares only the beginning of the report, because the traceback follows it.
    EXPECT_EQ(reports[0].compare(0, expected.size(), expected), 0) << reports[0];
    EXPECT_NE(reports[0].find("stack traceback:"), std::string::npos);
    // The state is still usable.
    EXPECT_EQ(eval("1 + 1").toNumber(), 2);
}

TEST_F(LuaStateTest, ErrorTextRewritesFileAndLine)
{
    // The part between the first two colons goes into parentheses, whether it is a number or not,
    // and the rest stays as it is: "a:b:c:d" splits into "a", "b" and ":c:d" and becomes "a(b)
    // :c:d". With fewer than two colons the text is unchanged.
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"file.lua:12: text", "file.lua(12) : text"},
        {"a:b:c:d", "a(b) :c:d"},
        {"only: one colon", "only: one colon"},
        {"no colon", "no colon"},
        {"", ""},
    };
    for (const auto& c : cases) {
        lua_pushstring(L(), c.message);
        EXPECT_EQ(lua.errorText(), c.text) << c.message;
        lua_pop(L(), 1);
    }
    // lua_tolstring would turn a number on the stack into a string in place, so the type is
    // checked again after the text was taken.
    lua_pushnumber(L(), 3);
    EXPECT_EQ(lua.errorText(), "3");
    EXPECT_TRUE(lua_type(L(), -1) == LUA_TNUMBER) << "the error value is not converted in place";
    lua_pop(L(), 1);
    lua_newtable(L());
    EXPECT_EQ(lua.errorText(), "");
    lua_pop(L(), 1);
    // The stack is empty here; with no error value to read, the text is empty as well.
    EXPECT_EQ(lua.errorText(), "");
}

TEST_F(LuaStateTest, TracebackNeedsTheDebugLibrary)
{
    std::string text;
    const std::string output = captureStdout([&] { text = lua.traceback("message"); });
    EXPECT_EQ(text.compare(0, 7, "message"), 0);
    EXPECT_EQ(output, text + "\n");

    // A missing library, a traceback that is no function and one that itself fails all end in the
    // same fixed text, so asking for a traceback never adds a second error.
    run("debug = nil");
    EXPECT_EQ(lua.traceback("x"), "<no traceback available>\n");
    run("debug = { traceback = 5 }");
    EXPECT_EQ(lua.traceback("x"), "<no traceback available>\n");
    run("debug = { traceback = function() error('broken') end }");
    EXPECT_EQ(lua.traceback("x"), "<no traceback available>\n");
}

TEST_F(LuaStateTest, PrintCallsTostringAndWritesNothing)
{
    // Puts a counting function in place of the global tostring. Three calls for three arguments
    // show that print looks the function up when it runs and also uses it for strings and nil.
    run("calls = 0; local original = tostring; tostring = function(v) calls = calls + 1; return original(v) end");
    const std::string output = captureStdout([&] { run("print(1, 'text', nil)"); });
    EXPECT_EQ(output, "");
    EXPECT_EQ(lua.getGlobal("calls").toNumber(), 3);

    // pcall returns false and then the message; select(2, ...) keeps the message. The __tostring
    // gives a table, so tostring hands print something that is not a string.
    const LuaVar result = eval("select(2, pcall(print, setmetatable({}, { __tostring = function() return {} end })))");
    EXPECT_NE(result.toString().find("'tostring' must return a string to 'print'"), std::string::npos)
        << result.toString();
}

TEST_F(LuaStateTest, AlertHandlerComposesAndDiscards)
{
    run("_ALERT('careful')");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].compare(0, 24, "LuaState alert:\r\ncareful"), 0) << reports[0];
}

TEST_F(LuaStateTest, TypeNames)
{
    // -1 is LUA_TNONE, the answer for a stack index that holds nothing, and 8 is the highest type
    // of Lua 5.1. Numbers outside that range must still get a name.
    const std::pair<int, const char*> cases[] = {
        {-1, "no variable"}, {0, "nil"},      {1, "boolean"},   {2, "light user data"}, {3, "number"},  {4, "string"},
        {5, "table"},        {6, "function"}, {7, "user data"}, {8, "thread"},          {9, "unknown"}, {-2, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LuaState::typeName(c.first), c.second) << c.first;
}

TEST_F(LuaStateTest, StackDump)
{
    std::string dump;
    captureStdout([&] { dump = lua.stackDump(); });
    EXPECT_EQ(dump.compare(0, 30, "No items on the stack. (# = 0)"), 0) << dump;

    lua_pushnumber(L(), 5);
    lua_pushstring(L(), "x");
    captureStdout([&] { dump = lua.stackDump(); });
    // Items are listed from the bottom of the stack upwards, and strings are quoted, which keeps
    // the string "5" apart from the number 5.
    const std::string expected = "Items on the stack: (# = 2)\n\t1: 5\r\n\t2: \"x\"";
    EXPECT_EQ(dump.compare(0, expected.size(), expected), 0) << dump;
    EXPECT_EQ(lua_gettop(L()), 2);
    EXPECT_EQ(lua_type(L(), 1), LUA_TNUMBER) << "describing does not convert the values";
    lua_settop(L(), 0);
}

TEST_F(LuaStateTest, GlobalsFrameworkTableAndClasses)
{
    // A bare state has no framework table until a script defines the global "vqx"; it is the
    // application that makes one on its own.
    EXPECT_TRUE(lua.getFrameworkTable().isNil());
    run("vqx = { version = 3 }");
    EXPECT_EQ(lua.getFrameworkTable().getField("version").toNumber(), 3);

    lua.getGlobal("answer") = 42;
    EXPECT_EQ(eval("answer").toNumber(), 42);
    EXPECT_TRUE(lua.getGlobals().isTable());

    EXPECT_TRUE(lua.getClass("Sprite").isNil()) << "no getClass defined yet: the failed call gives nil";
    run("classes = { Sprite = { name = 'Sprite' } } function getClass(n) return classes[n] end");
    EXPECT_EQ(lua.getClass("Sprite").getField("name").toString(), "Sprite");
    EXPECT_TRUE(lua.getClass("Nothing").isNil());

    const LuaVar table = lua.newTable();
    EXPECT_TRUE(table.isTable());
    EXPECT_EQ(table.length(), 0);
}

TEST_F(LuaStateTest, CollectGarbageReportsFreedKilobytes)
{
    run("garbage = {} for i = 1, 20000 do garbage[i] = { i } end");
    // Clears older garbage first, so that the next figure comes mainly from the 20000 tables. Even
    // at 50 bytes each they make about 1000 KB, well above the 100 that is asked for.
    lua.collectGarbage();
    run("garbage = nil");
    EXPECT_GT(lua.collectGarbage(), 100);
    EXPECT_GE(lua.collectGarbage(), 0);
}

TEST_F(LuaStateTest, FailingFinalisersAreReportedAndTheCollectionGoesOn)
{
    // Lua 5.1 runs __gc for userdata but not for tables, hence newproxy(true), which makes a
    // userdata with a metatable of its own. Failing and working finalisers are mixed, so an error
    // that ended the collection early would leave the count of finalised below 3.
    run("finalised = 0"
        " for i = 1, 3 do"
        "   local broken = newproxy(true) getmetatable(broken).__gc = function() error('finaliser ' .. i .. ' broke') "
        "end"
        "   local sound = newproxy(true) getmetatable(sound).__gc = function() finalised = finalised + 1 end"
        " end");
    captureStdout([&] { lua.collectGarbage(); });
    for (const char* text : {"finaliser 1 broke", "finaliser 2 broke", "finaliser 3 broke"}) {
        int count = 0;
        for (const std::string& report : reports)
            count += report.find(text) != std::string::npos ? 1 : 0;
        EXPECT_EQ(count, 1) << text;
    }
    EXPECT_EQ(eval("finalised").toNumber(), 3);
    EXPECT_EQ(eval("1 + 1").toNumber(), 2) << "the state goes on";
}

TEST_F(LuaStateTest, FailingFinalisersRunByTheCollectorOnItsOwnAreReported)
{
    // The collector steps inside native calls made outside any protected call: a finaliser that
    // fails there must not reach the panic, which would end the program.
    run("finalised = 0"
        " for i = 1, 50 do"
        "   local broken = newproxy(true) getmetatable(broken).__gc = function() error('stepped finaliser broke') end"
        "   local fine = newproxy(true) getmetatable(fine).__gc = function(p) finalised = finalised + 1 end"
        " end");
    captureStdout([&] {
        // Each table becomes garbage as soon as it is popped. Creating so many drives the
        // collector forward in small steps from native code, and the full collection afterwards
        // runs the finalisers that are still waiting.
        for (int i = 0; i < 200000; ++i) {
            lua_newtable(L());
            lua_pop(L(), 1);
        }
        lua.collectGarbage();
    });
    int count = 0;
    for (const std::string& report : reports)
        count += report.find("stepped finaliser broke") != std::string::npos ? 1 : 0;
    // Exactly 50: each failure is reported once, whether a step or the final collection ran the
    // finaliser.
    EXPECT_EQ(count, 50);
    EXPECT_EQ(eval("finalised").toNumber(), 50);
    EXPECT_EQ(eval("type(newproxy(false))").toString(), "userdata");
}

TEST_F(LuaStateTest, WrappingStateSharesTheInterpreterAndNeverClosesIt)
{
    run("shared = 'yes'");
    {
        // The wrapper does not own the interpreter, so neither close() nor its destructor may end
        // it. The shared global must still be readable after the block.
        std::unique_ptr<LuaState> wrapper(LuaState::create(L()));
        EXPECT_FALSE(wrapper->ownsState());
        EXPECT_EQ(wrapper->getGlobal("shared").toString(), "yes");
        wrapper->close();
        EXPECT_EQ(wrapper->rawState(), L());
    }
    EXPECT_EQ(eval("shared").toString(), "yes");
}

namespace {

// A native function that works with values on the stack of whichever thread called it.
int probeFromCoroutine(lua_State* state)
{
    std::unique_ptr<LuaState> caller(LuaState::create(state));
    const LuaVar argument = LuaVar::fromStackIndex(caller.get(), 1);
    LuaVar table = caller->newTable();
    table["v"] = argument;
    // The call begins with its argument on the stack, so a top of 0 requires that reading the
    // argument took it off and that the table work left nothing behind. Both are tested before the
    // boolean is pushed as the result.
    lua_pushboolean(state, table.getField("v") == argument && lua_gettop(state) == 0);
    return 1;
}

} // namespace

TEST_F(LuaStateTest, WrappingACoroutineWorksOnItsOwnStack)
{
    lua_register(L(), "probe", probeFromCoroutine);
    // Inside the coroutine the native function receives the coroutine's own lua_State. Values
    // placed on the main stack by mistake would make the probe give false; the call below repeats
    // it on the main thread.
    run("result = coroutine.wrap(function(x) return probe(x) end)({})");
    EXPECT_TRUE(lua.getGlobal("result").toBoolean());
    EXPECT_TRUE(eval("probe({})").toBoolean());
}

TEST_F(LuaStateTest, ClosedStateUnbindsItsValues)
{
    LuaState own;
    LuaVar table = own.newTable();
    table["a"] = 1;
    // The table variable outlives the interpreter. It must turn into an unbound value, because its
    // reference has nothing left to point to.
    own.close();
    EXPECT_EQ(own.rawState(), nullptr);
    EXPECT_FALSE(table.isBound());
    EXPECT_FALSE(table.isTable());
    EXPECT_TRUE(own.doString("return 1").isEmpty());
}

TEST(LuaStateDeathTest, ErrorOutsideProtectedCallComposesPanicReportThenEnds)
{
    // The statement runs in a child process, so the changed sink does not reach other tests. The
    // sink writes to stderr because that is the stream a death test matches. lua_error outside a
    // protected call goes to the panic handler, and the process then ends with a failure code.
    EXPECT_EXIT(
        {
            LuaState::setReportSink([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
            LuaState lua;
            lua_pushstring(lua.rawState(), "file.lua:3: unguarded");
            lua_error(lua.rawState());
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "LuaState panic:\r\nfile.lua\\(3\\) : unguarded");
}

TEST(LuaStackGuardTest, RestoresTheTopOnEveryWayOut)
{
    LuaState lua;
    lua_pushinteger(lua.rawState(), 1);
    {
        LuaStackGuard guard(lua.rawState());
        EXPECT_EQ(guard.top(), 1);
        lua_pushinteger(lua.rawState(), 2);
        lua_pushinteger(lua.rawState(), 3);
    }
    EXPECT_EQ(lua_gettop(lua.rawState()), 1);
    {
        LuaStackGuard guard(lua.rawState());
        // The guard restores only the height: going from 0 back to 1 fills the slot with nil, and
        // the integer that was there is gone.
        lua_settop(lua.rawState(), 0);
    }
    EXPECT_EQ(lua_gettop(lua.rawState()), 1) << "the top is set back also upwards (with nils)";
}

TEST_F(LuaStateTest, ARunTellsWhetherItFailedAndWhyAndRemembersScriptsOnce)
{
    TempDir dir;
    const std::string good = dir.write("good.lua", "return 1\n");
    const std::string bad = dir.write("bad.lua", "local x = nil\nreturn x.field\n");
    const std::string broken = dir.write("broken.lua", "return (\n");
    struct Case {
        std::string file;
        bool failed;
        const char* text; // part of the error text
    };
    const Case cases[] = {
        {good, false, ""},
        {bad, true, "bad.lua(2) :"},
        {broken, true, "broken.lua"},
        {dir.path() + "/missing.lua", true, "missing.lua"},
    };
    captureStdout([&] {
        for (const Case& c : cases) {
            // The second argument asks the state to remember the script, whether or not the run
            // succeeds.
            lua.doFile(c.file, true);
            EXPECT_EQ(lua.lastRunFailed(), c.failed) << c.file;
            EXPECT_NE(lua.lastErrorText().find(c.text), std::string::npos) << c.file << ": " << lua.lastErrorText();
            // The error text is empty exactly when the run succeeded, so a caller can rely on
            // either of the two.
            EXPECT_EQ(lua.lastErrorText().empty(), !c.failed) << c.file;
        }
        lua.doString("error('plain failure', 0)");
        EXPECT_TRUE(lua.lastRunFailed());
        EXPECT_EQ(lua.lastErrorText(), "plain failure");
    });
    // A script that does not compile is logged, unless its caller says the failure itself.
    testing::internal::CaptureStderr();
    lua.doFile(broken);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("A Lua script could not be compiled: "), std::string::npos) << logged;
    testing::internal::CaptureStderr();
    // The failure is kept in lastRunFailed and lastErrorText although nothing is logged, so the
    // caller can still report it.
    lua.doFileQuietly(broken);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(lua.lastRunFailed());
    EXPECT_NE(lua.lastErrorText().find("broken.lua"), std::string::npos) << lua.lastErrorText();
    lua.doFile(good, true);
    lua.doFile(good);
    EXPECT_FALSE(lua.lastRunFailed());
    // Scripts stand in the order of their first run, failed and missing ones included. The later
    // runs of good and broken add no second entry.
    EXPECT_EQ(lua.getRunScripts(), (std::vector<std::string>{good, bad, broken, dir.path() + "/missing.lua"}));
}
