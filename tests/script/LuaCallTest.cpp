/*
 * Checks how native code calls Lua and reads Lua values. A call starts from a global's name or
 * from a held value, and its outcome is one LuaVar: nil for no result, the value itself for one, a
 * table for several, and nil plus reports when the call fails. Whatever the caller had on the Lua
 * stack must be intact afterwards. The later tests run snippets with a table as self, and read
 * typed fields, enum names, rectangles and native pointers out of values.
 */
#include "LuaTestFixture.h"

#include "script/LuaCall.h"
#include "script/LuaStackGuard.h"
#include "script/LuaVarProxy.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::LuaFixture;

namespace {

// The start value -1 marks a field as not given, so a test can see which ones toRect filled in.
struct Rect {
    float x = -1;
    float y = -1;
    float width = -1;
    float height = -1;
};

// A native function that calls back into Lua while its own arguments sit on the stack.
LuaState* g_CallbackState = nullptr;
int callsBackWithArguments(lua_State* state)
{
    // The height is noted before the nested call and compared after it, so the first result is
    // true only if the call left this function's frame as it was.
    const int arguments = lua_gettop(state);
    LuaVar result = g_CallbackState->getGlobal("three").call0();
    lua_pushboolean(state, lua_gettop(state) == arguments);
    result.pushValue();
    // The two values are the height check and the nested call's result; the script receives them
    // as ok and inner.
    return 2;
}

} // namespace

class LuaCallTest : public LuaFixture {
protected:
    void SetUp() override
    {
        // The base makes the state usable first; only then can the helper functions be defined.
        LuaFixture::SetUp();
        // In describe, select('#', ...) also counts nil arguments, so one nil gives "nil:nil" and
        // not an empty text. The extra parentheses cut select down to a single value. The function
        // fails indexes a nil local, which raises a runtime error.
        run("function three() return 1, 2, 3 end"
            " function add(a, b) return a + b end"
            " function describe(...) local t = {} for i = 1, select('#', ...) do"
            "   t[i] = type((select(i, ...))) .. ':' .. tostring((select(i, ...))) end"
            "   return table.concat(t, ',') end"
            " function fails() local x = nil; return x.field end");
    }
};

TEST_F(LuaCallTest, CallsByNameWithArgumentsAndResults)
{
    EXPECT_EQ(lua.getGlobal("add").callWith(2, 3).toNumber(), 5);
    // Arguments may be ready-made LuaVars as well as native values: 4 + 0.5 gives 4.5.
    EXPECT_EQ(lua.getGlobal("add").call(LuaVar::fromInt(&lua, 4), LuaVar::fromNumber(&lua, 0.5)).toNumber(), 4.5);

    const LuaVar describe = lua.getGlobal("describe");
    struct Case {
        LuaVar result;
        const char* seen;
    };
    // A nullptr is passed on as a real nil argument. It does not end the list, so call3(nullptr,
    // 1.5f, -2.0f) still delivers three values.
    const Case cases[] = {
        {describe.call0(), ""},
        {describe.callWithString("abc"), "string:abc"},
        {describe.call("a", "b"), "string:a,string:b"},
        {describe.call1(nullptr), "nil:nil"},
        {describe.call2(nullptr, nullptr), "nil:nil,nil:nil"},
        {describe.call3(nullptr, 1.5f, -2.0f), "nil:nil,number:1.5,number:-2"},
        {describe.callWith(1, 2.5, true, "t", std::string("s"), nullptr),
         "number:1,number:2.5,boolean:true,string:t,string:s,nil:nil"},
        {describe.call(eval("{}")), "table:"},
    };
    // Only the first characters are compared, because the text for a table goes on with an address
    // that differs from run to run.
    for (const Case& c : cases)
        EXPECT_EQ(c.result.toString().substr(0, std::string(c.seen).size()), c.seen);
    EXPECT_EQ(lua.getGlobal("describe").callWithString("proxy").toString(), "string:proxy");
}

TEST_F(LuaCallTest, CallsByNameFindTheGlobalWhateverItsName)
{
    // Names kept in the slot itself and longer ones, a name with a zero byte, a global that only
    // the globals' "__index" gives, and one that is not there at all.
    run("setmetatable(_G, { __index = function(t, k) if k == 'inherited' then return add end end })");
    // Lengths 23 and 24 lie on either side of the longest name that the slot can keep in itself.
    // The last name is given its length of 9, since a std::string made from the literal alone
    // would stop at the zero byte.
    const std::string names[] = {"f", std::string(23, 'n'), std::string(24, 'n'), std::string(60, 'n'),
                                 std::string("zero\0byte", 9)};
    for (const std::string& name : names) {
        // Set through the plain Lua API, so the lookup under test is not also what stored the
        // function. The explicit length keeps the zero byte, and the raw set bypasses the
        // metatable of the globals.
        lua_pushlstring(L(), name.data(), name.size());
        lua_getglobal(L(), "add");
        lua_rawset(L(), LUA_GLOBALSINDEX);
        EXPECT_EQ(lua.getGlobal(name).callWith(2, 3).toNumber(), 5) << name;
        EXPECT_TRUE(lua.getGlobal(name).key() == LuaVar::fromString(&lua, name)) << name;
        // The same name as a C string, which ends at its first zero byte.
        const std::string text = name.substr(0, name.find('\0'));
        EXPECT_TRUE(lua.getGlobal(name.c_str()).key() == LuaVar::fromString(&lua, text)) << name;
        // A shortened name means a different global, one that was not set here, so only the whole
        // names are called.
        if (text == name) {
            EXPECT_EQ(lua.getGlobal(name.c_str()).callWith(2, 3).toNumber(), 5) << name;
        }
    }
    // A null pointer is taken as the empty name.
    EXPECT_TRUE(lua.getGlobal(static_cast<const char*>(nullptr)).key() == LuaVar::fromString(&lua, ""));
    EXPECT_EQ(lua.getGlobal("inherited").callWith(1, 2).toNumber(), 3);
    // Calling nil prints an error with a traceback; capturing it keeps the test's output readable.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(lua.getGlobal("absent").callWith(1, 2).isNil());
    testing::internal::GetCapturedStdout();
    run("setmetatable(_G, nil)");
}

TEST_F(LuaCallTest, CallsByNameTellApartNamesThatLookAlike)
{
    // More names than the interpreter keeps interned, names alike but for their last byte or a
    // trailing zero byte, and the longest name kept inside the slot: each call finds its own
    // global, the first time and every time after, and after a full collection.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("f" + std::to_string(i));
    for (const char last : {'a', 'b'}) {
        // 22 letters and the last one make 23, the longest name kept in the slot. The line after
        // it makes names of 8 characters.
        names.push_back(std::string(22, 'n') + last);
        names.push_back(std::string(7, 'w') + last);
    }
    // The explicit lengths make three different names: z alone, z with one zero byte and z with
    // two.
    names.push_back(std::string("z", 1));
    names.push_back(std::string("z\0", 2));
    names.push_back(std::string("z\0\0", 3));
    LuaVar globals = lua.getGlobals();
    // Each function returns its own index in names, so a mix-up between two names shows as a wrong
    // number.
    for (size_t i = 0; i < names.size(); ++i)
        globals[names[i]] = eval("function() return " + std::to_string(i) + " end");
    // Round 0 looks each name up for the first time, round 1 repeats the lookups, and round 2
    // repeats them after a full collection, when anything remembered about a name must still be
    // right or be found anew.
    for (const int round : {0, 1, 2}) {
        if (round == 2)
            lua.collectGarbage();
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(lua.getGlobal(names[i]).call0().toNumber(), static_cast<double>(i)) << names[i] << " " << round;
    }
    EXPECT_EQ(lua.getGlobal("f7").call0().toNumber(), 7);

    // A changed global is seen at once, a removed one is not called.
    run("f7 = function() return -7 end  z = nil");
    // The call must go to the new function, even though f7 has been called many times by now.
    EXPECT_EQ(lua.getGlobal("f7").call0().toNumber(), -7);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(lua.getGlobal("z").call0().isNil());
    testing::internal::GetCapturedStdout();
    // Removing z must not touch its neighbour with the zero byte. There are 307 names and this one
    // is second from the end, so it returns 305.
    EXPECT_EQ(lua.getGlobal(std::string("z\0", 2)).call0().toNumber(), static_cast<double>(names.size() - 2));

    // Another interpreter has globals of its own under the same names.
    LuaState other;
    other.doString("function f7() return 'other' end");
    EXPECT_EQ(other.getGlobal("f7").call0().toString(), "other");
    // The function defined in the other interpreter has not replaced the one here.
    EXPECT_EQ(lua.getGlobal("f7").call0().toNumber(), -7);
    other.close();
    // After close the call gives an unbound value, not a nil that belongs to a state.
    EXPECT_FALSE(other.getGlobal("f7").call0().isBound());
}

TEST_F(LuaCallTest, CallsWorkAtAnyStackHeight)
{
    // Below the height that Lua keeps free for every native frame, and far above it.
    for (const int height : {1, 10, 11, 12, 13, 17, 19, 20, 21, 40, 500}) {
        // Lua promises only 20 free slots to native code, so room has to be reserved before more
        // is pushed.
        ASSERT_TRUE(lua_checkstack(L(), height));
        // Slot i + 1 holds i, so the top slot holds height - 1. The checks after the call use this
        // to see that nothing was left behind or overwritten.
        for (int i = 0; i < height; ++i)
            lua_pushinteger(L(), i);
        EXPECT_EQ(lua.getGlobal("describe").callWith(1, 2, 3, 4, 5).toString(),
                  "number:1,number:2,number:3,number:4,number:5")
            << height;
        EXPECT_EQ(lua_gettop(L()), height);
        EXPECT_EQ(lua_tointeger(L(), height), height - 1);
        lua_settop(L(), 0);
    }
}

TEST_F(LuaCallTest, SeveralResultsComeAsATable)
{
    // Three results are packed into a table with the keys 1 to 3, in the order they were returned.
    const LuaVar results = lua.getGlobal("three").call0();
    ASSERT_TRUE(results.isTable());
    EXPECT_EQ(results.length(), 3);
    EXPECT_EQ(results.toDebugString(), "{\n\t1 = 1\n\t2 = 2\n\t3 = 3\n}");
    // No result and a single nil both read as nil; neither makes a table.
    EXPECT_TRUE(eval("function() end").call0().isNil());
    EXPECT_EQ(eval("function() return nil end").call0().getRef(), LuaVar::kNilRef);

    // Called from inside a native function: exactly the three results, the caller's arguments intact.
    g_CallbackState = &lua;
    lua_register(L(), "callsBack", callsBackWithArguments);
    run("ok, inner = callsBack('a', 'b')");
    EXPECT_TRUE(lua.getGlobal("ok").toBoolean());
    // A length of 3 shows that the caller's arguments 'a' and 'b' were not counted among the
    // results.
    EXPECT_EQ(eval("#inner").toNumber(), 3);
    EXPECT_EQ(eval("inner[3]").toNumber(), 3);
}

TEST_F(LuaCallTest, ManyResultsAndTheNativeStackLimit)
{
    // The stock library lets a native function hold at most 8000 stack slots: thousands of
    // results still arrive whole, but library functions such as unpack refuse more than that.
    run("function many() local t = {} for i = 1, 9000 do t[i] = i end return unpack(t, 1, 7000) end");
    const LuaVar results = lua.getGlobal("many").call0();
    // 7000 results fit under the limit of 8000 slots, and none may be lost when they are packed
    // into the table.
    EXPECT_EQ(results.length(), 7000);
    EXPECT_EQ(results.get(7000).toNumber(), 7000);
    // Here 9000 values would be needed, so unpack raises an error and pcall answers false.
    EXPECT_TRUE(eval("pcall(unpack, {}, 1, 9000)") == LuaVar::fromBool(&lua, false))
        << "unpack cannot return more than the native stack limit allows";
}

TEST_F(LuaCallTest, FailingCallGivesNilPrintsTracebackAndKeepsTheStateUsable)
{
    // Stands for a value that the caller keeps on the stack; the failed call must leave it there
    // and add nothing.
    lua_pushstring(L(), "below");
    testing::internal::CaptureStdout();
    const LuaVar result = lua.getGlobal("fails").call0();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_NE(output.find("stack traceback:"), std::string::npos) << output;

    ASSERT_EQ(reports.size(), 2u) << "the message handler's report, then the call report";
    EXPECT_EQ(reports[0].compare(0, 17, "LuaState error:\r\n"), 0);
    EXPECT_NE(reports[0].find("attempt to index local 'x'"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[1].compare(0, 19, "Lua runtime error. "), 0) << reports[1];
    EXPECT_NE(reports[1].find("Called <Lua function> "), std::string::npos) << reports[1];
    // The dump is taken while the message handler still sits above the caller's value.
    EXPECT_NE(reports[1].find("Items on the stack: (# = 2)\n\t1: \"below\"\r\n\t2: <C function>"), std::string::npos)
        << reports[1];

    // Starts the count afresh for the next failure, which must again give two reports.
    reports.clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(eval("5").call0().isNil()) << "a value that is not callable";
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("attempt to call a number value"), std::string::npos) << reports[0];

    // Two failures in a row must not keep the next call from working.
    EXPECT_EQ(lua.getGlobal("add").callWith(1, 1).toNumber(), 2);
    lua_settop(L(), 0);
}

TEST_F(LuaCallTest, CallableTablesAreCalled)
{
    // Lua passes the table itself as the first argument, so the string from the native side
    // arrives as a.
    run("callable = setmetatable({}, { __call = function(self, a) return 'called with ' .. a end })");
    EXPECT_EQ(lua.getGlobal("callable").callWithString("x").toString(), "called with x");
}

TEST_F(LuaCallTest, EvalWithSelf)
{
    const LuaVar table = eval("{ name = 'node', n = 2 }");
    struct Case {
        const char* snippet;
        const char* result;
    };
    // The trailing comment must not swallow anything that follows the snippet. Of several results
    // only the first is kept, so "return self.n, 99" gives 2, unlike a plain call, which would
    // make a table. Snippets that do not compile or that raise an error give nil; "end return 1"
    // is among them, so a stray end cannot close an enclosing block and carry on.
    const Case cases[] = {
        {"return self.name", "\"node\""},
        {"return self.n * 10 -- a trailing comment", "20"},
        {"-- only a comment", "<nil>"},
        {"return self.n, 99", "2"},
        {"if then", "<nil>"},
        {"error('fails')", "<nil>"},
        {"end return 1", "<nil>"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(table.evalWithSelf(c.snippet).toDebugString(), c.result) << c.snippet;
        testing::internal::GetCapturedStdout();
        // Checked after each snippet, as one that fails must clear the global just like one that
        // succeeds.
        EXPECT_TRUE(lua.getGlobal("_this").isNil()) << "the global _this is never left set: " << c.snippet;
    }
    // The snippet sees the table itself and not a copy.
    EXPECT_TRUE(table.evalWithSelf("return self") == table);
    // An unbound value has no state to run the snippet in, so the result is unbound too.
    EXPECT_TRUE(LuaVar().evalWithSelf("return 1").isEmpty());
}

TEST_F(LuaCallTest, TypedReaders)
{
    // The values are chosen for their types: '5' is text that looks like a number, -2.7 tells
    // truncation from rounding down, and 1e12 does not fit an int.
    const LuaVar t = eval("{ flag = true, second = true, n = -2.7, big = 1e12, s = 'text', numtext = '5',"
                          " [1] = 4.5, [2] = 'x', [3] = -3.9, kind = 'b' }");
    struct Case {
        const char* name;
        std::function<bool()> read;
        bool found;
    };
    // These start values are ones the table does not hold, so a reader that writes its output
    // despite failing is noticed.
    bool flag = false;
    int number = 77;
    float real = 77;
    std::string text = "unchanged";
    // The reads are lambdas because they share the four variables above and so depend on running
    // in the listed order, one at a time.
    const Case cases[] = {
        {"bool", [&] { return t.readBoolField("flag", flag); }, true},
        {"bool alternative",
         [&] {
             // Cleared first, so the true can only come from this read. The names are tried from
             // left to right: first is missing, so second is used.
             flag = false;
             return t.readBoolField("first|second", flag);
         },
         true},
        {"bool from number", [&] { return t.readBoolField("n", flag); }, false},
        {"int truncates", [&] { return t.readIntField("n", number) && number == -2; }, true},
        {"int clamps", [&] { return t.readIntField("big", number) && number == std::numeric_limits<int>::max(); },
         true},
        {"int from string",
         [&] {
             // The text '5' is not converted: the read fails and number keeps its 77.
             number = 77;
             return t.readIntField("numtext", number) || number != 77;
         },
         false},
        {"number", [&] { return t.readNumberField("n", real) && real == -2.7f; }, true},
        {"number missing",
         [&] {
             real = 77;
             // The first half is true if the read wrongly succeeds, the second if it wrote anyway,
             // so false means that neither happened.
             return t.readNumberField("missing", real) || real != 77;
         },
         false},
        {"indexed number", [&] { return t.readIndexedNumberField(1, real) && real == 4.5f; }, true},
        {"indexed number wrong type", [&] { return t.readIndexedNumberField(2, real); }, false},
        {"indexed int", [&] { return t.readIndexedIntField(3, number) && number == -3; }, true},
        {"string", [&] { return t.readStringField("s", text) && text == "text"; }, true},
        {"string from number",
         [&] {
             text = "unchanged";
             return t.readStringField("n", text) || text != "unchanged";
         },
         false},
        {"utf8 string", [&] { return t.readUTF8StringField("s", text) && text == "text"; }, true},
        {"string itself", [&] { return t.getField("s").readString(text) && text == "text"; }, true},
        {"table is no string", [&] { return t.readString(text); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.found) << c.name;
    // The last read of flag was the failed one from a number, so the true set by the read before
    // it must have survived.
    EXPECT_TRUE(flag);

    struct Named {
        std::string value;
        void setName(const std::string& name) { value = name; }
    } named;
    // The setter receives the string only if the field holds one; the number in n leaves the
    // object alone.
    EXPECT_TRUE(t.readStringFieldInto("s", &named, &Named::setName));
    EXPECT_EQ(named.value, "text");
    EXPECT_FALSE(t.readStringFieldInto("n", &named, &Named::setName));
}

TEST_F(LuaCallTest, EnumIndex)
{
    // The null at the end marks where the list stops, as no length is passed.
    const char* const names[] = {"a", "b", "c", nullptr};
    // The result is the zero-based position in names, so 'b' gives 1. Matching is case-sensitive,
    // and a number is not taken as an index: anything but a listed string gives -1.
    const std::pair<const char*, int> cases[] = {{"'b'", 1}, {"'a'", 0},  {"'B'", -1},
                                                 {"1", -1},  {"nil", -1}, {"'d'", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.first).toEnumIndex(names), c.second) << c.first;
    EXPECT_EQ(eval("{ kind = 'c' }").readEnumField("kind", names), 2);
}

TEST_F(LuaCallTest, Rectangles)
{
    struct Case {
        const char* table;
        Rect expected;
    };
    // Width 30 with maxx 100 gives x = 100 - 30 = 70, and a minx beside it changes nothing. Width
    // -30 with minx 5 gives x = 5 - (-30) = 35. Height 40 with maxy 50 gives y = 10, but height
    // -10 with maxy 7 gives y = 7. Where aX is not a number, the list entry at position 1 is used.
    const Case cases[] = {
        {"{ 10, 20, 30, 40 }", {10, 20, 30, 40}},
        {"{ aX = 1, aY = 2, aWidth = 3, aHeight = 4 }", {1, 2, 3, 4}},
        {"{ w = 30, h = 40, maxx = 100, maxy = 50 }", {70, 10, 30, 40}},
        {"{ w = -30, minx = 5 }", {35, -1, -30, -1}},
        {"{ w = 30, minx = 5, maxx = 100 }", {70, -1, 30, -1}},
        {"{ h = -10, maxy = 7 }", {-1, 7, -1, -10}},
        {"{ aX = 'one', 5 }", {5, -1, -1, -1}},
        {"{}", {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Made anew for each table, so no field carries over from the case before.
        Rect rect;
        eval(c.table).toRect(rect);
        EXPECT_EQ(rect.x, c.expected.x) << c.table;
        EXPECT_EQ(rect.y, c.expected.y) << c.table;
        EXPECT_EQ(rect.width, c.expected.width) << c.table;
        EXPECT_EQ(rect.height, c.expected.height) << c.table;
    }
    Rect nan;
    nan.width = std::numeric_limits<float>::quiet_NaN();
    eval("{ minx = 5 }").toRect(nan);
    EXPECT_TRUE(std::isnan(nan.x)) << "a NaN width is handled like a negative one: 5 - NaN";
}

TEST_F(LuaCallTest, NativeObjectsInsideValues)
{
    // Only the address of this variable matters; its value is never read.
    int object = 0;
    lua_pushlightuserdata(L(), &object);
    LuaVar light(&lua);
    light.popFromStack();
    LuaVar peer = lua.newTable();
    // A peer is a table that keeps its native pointer under "__cpp", here built by hand.
    peer["__cpp"] = static_cast<const void*>(&object);
    LuaVar inherits = lua.doString("return setmetatable({}, { __index = { __cpp = null } })");

    void* out = nullptr;
    EXPECT_EQ(light.getNativeObject(), &object);
    EXPECT_TRUE(light.toNativeObject(out));
    EXPECT_EQ(out, &object);
    EXPECT_EQ(peer.getNativeObject(), &object);
    out = nullptr;
    EXPECT_TRUE(peer.toNativeObject(out));
    EXPECT_EQ(out, &object);
    EXPECT_TRUE(peer.getNativeField().isLightUserdata());

    // Text in place of the pointer marks a peer whose native object is gone.
    peer["__cpp"] = "<deleted>";
    EXPECT_EQ(peer.getNativeObject(), nullptr);
    // Given a known value first, so that a failed read that cleared it would be noticed.
    out = &object;
    EXPECT_FALSE(peer.toNativeObject(out));
    EXPECT_EQ(out, &object) << "unchanged on failure";
    EXPECT_EQ(eval("5").getNativeObject(), nullptr);
    EXPECT_EQ(LuaVar().getNativeObject(), nullptr);

    // In Lua 5.1 newproxy creates a full userdata, whose memory block belongs to Lua and is no
    // native object of the program.
    const LuaVar full = eval("newproxy()");
    EXPECT_NE(full.getNativeObject(), nullptr) << "a full userdata gives its block";
    EXPECT_FALSE(full.toNativeObject(out)) << "but is not accepted as a native object";
    EXPECT_TRUE(inherits.getNativeField().isNil()) << "the native field is read raw";
    EXPECT_TRUE(inherits.toNativeObject(out)) << "the ordinary read follows __index";

    // The pointer is pushed first, since lua_pushcclosure takes the closure's one upvalue from the
    // top of the stack.
    lua_pushlightuserdata(L(), &object);
    lua_pushcclosure(
        L(), [](lua_State*) { return 0; }, 1);
    LuaVar closure(&lua);
    closure.popFromStack();
    // A C closure gives the pointer in its upvalue, and a light userdata gives itself. Functions
    // that carry no such upvalue give null.
    EXPECT_EQ(closure.getUpvalueUserdata(), &object);
    EXPECT_EQ(light.getUpvalueUserdata(), &object);
    EXPECT_EQ(eval("print").getUpvalueUserdata(), nullptr);
    EXPECT_EQ(eval("function() end").getUpvalueUserdata(), nullptr);
}
