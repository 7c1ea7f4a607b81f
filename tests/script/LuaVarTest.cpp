/*
 * Pins down how a LuaVar, the C++ handle on a Lua value, and a LuaVarProxy, the handle on a table
 * slot, read, write, compare and release what they name. Nearly every test goes through the
 * fixture: eval() turns a Lua expression into a LuaVar, run() executes statements, and the stack
 * must be empty again at the end. Many tests are tables of cases walked by one loop. Two tests
 * measure registrySize() to show that handles give their references back. The last two manage
 * states of their own, because they destroy a state while values of it are still held.
 */
#include "LuaTestFixture.h"

#include "script/LuaStackGuard.h"
#include "script/LuaVarProxy.h"

#include "support/TestSupport.h"
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace VQ2;
using VQ2Test::LuaFixture;
using VQ2Test::TempDir;

class LuaVarTest : public LuaFixture {};

TEST_F(LuaVarTest, ConversionsFromLua)
{
    // toBoolean and toBool have separate columns because they disagree: toBoolean follows Lua
    // truth, where only nil and false are false, while toBool is stricter. The number 0 gives true
    // for the first and false for the second, and of the strings below only 'true' passes toBool.
    struct Case {
        const char* expression;
        int type;
        bool toBoolean;
        bool toBool;
        double toNumber;
        float toFloat;
        const char* toString;
        const char* asText;
    };
    // Two rows split toNumber from toFloat: true is 0 as a number but 1 as a float, and '12abc' is
    // 0 as a number, since Lua converts a string only as a whole, but 12 as a float, which takes
    // the leading digits. toString gives text for strings and numbers only, in Lua's own number
    // format, while the asText column has six decimals for numbers and words for booleans.
    const Case cases[] = {
        {"true", LUA_TBOOLEAN, true, true, 0, 1, "", "true"},
        {"false", LUA_TBOOLEAN, false, false, 0, 0, "", "false"},
        {"nil", LUA_TNIL, false, false, 0, 0, "", ""},
        {"0", LUA_TNUMBER, true, false, 0, 0, "0", "0.000000"},
        {"0.5", LUA_TNUMBER, true, true, 0.5, 0.5f, "0.5", "0.500000"},
        {"2", LUA_TNUMBER, true, true, 2, 2, "2", "2.000000"},
        {"-2.75", LUA_TNUMBER, true, true, -2.75, -2.75f, "-2.75", "-2.750000"},
        {"1/3", LUA_TNUMBER, true, true, 1.0 / 3, 1.0f / 3, "0.33333333333333", "0.333333"},
        {"1e15", LUA_TNUMBER, true, true, 1e15, 1e15f, "1e+15", "1000000000000000.000000"},
        {"'true'", LUA_TSTRING, true, true, 0, 0, "true", "true"},
        {"'TRUE'", LUA_TSTRING, true, false, 0, 0, "TRUE", "TRUE"},
        {"'12abc'", LUA_TSTRING, true, false, 0, 12, "12abc", "12abc"},
        {"'abc'", LUA_TSTRING, true, false, 0, 0, "abc", "abc"},
        {"'0x10'", LUA_TSTRING, true, false, 16, 16, "0x10", "0x10"},
        {"' 7 '", LUA_TSTRING, true, false, 7, 7, " 7 ", " 7 "},
        {"'1e2'", LUA_TSTRING, true, false, 100, 100, "1e2", "1e2"},
        {"''", LUA_TSTRING, true, false, 0, 0, "", ""},
        {"{}", LUA_TTABLE, true, false, 0, 0, "", ""},
        {"print", LUA_TFUNCTION, true, false, 0, 0, "", ""},
        {"null", LUA_TLIGHTUSERDATA, true, false, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // One handle serves all the checks of a row, with the type tests last, so a conversion
        // that altered the held value, for instance from number to string, would show up there.
        const LuaVar value = eval(c.expression);
        EXPECT_EQ(value.type(), c.type);
        EXPECT_EQ(value.toBoolean(), c.toBoolean);
        EXPECT_EQ(value.toBool(), c.toBool);
        EXPECT_DOUBLE_EQ(value.toNumber(), c.toNumber);
        EXPECT_FLOAT_EQ(value.toFloat(), c.toFloat);
        EXPECT_EQ(value.toString(), c.toString);
        EXPECT_EQ(value.toUTF8String(), c.toString);
        EXPECT_EQ(value.asUTF8String(), c.asText);
        // Tests answer by type only.
        EXPECT_EQ(value.isNumber(), c.type == LUA_TNUMBER);
        // The C API's lua_isstring accepts numbers and its lua_isnumber accepts numeric strings.
        // These checks rule out both: 2 is no string and ' 7 ' is no number.
        EXPECT_EQ(value.isString(), c.type == LUA_TSTRING);
        EXPECT_EQ(value.isBoolean(), c.type == LUA_TBOOLEAN);
        EXPECT_EQ(value.isTable(), c.type == LUA_TTABLE);
        EXPECT_EQ(value.isNil(), c.type == LUA_TNIL);
        EXPECT_EQ(value.isLightUserdata(), c.type == LUA_TLIGHTUSERDATA);
    }
    // A string with a zero byte inside keeps it.
    EXPECT_EQ(eval("'a\\0b'").toString(), std::string("a\0b", 3));
}

TEST_F(LuaVarTest, ConversionsToLua)
{
    // Reports type and text together as Lua sees them, so 7 and '7' give "number:7" and "string:7"
    // and a conversion to the wrong type cannot pass.
    run("function kind(v) return type(v) .. ':' .. tostring(v) end");
    const LuaVar kind = lua.getGlobal("kind");
    struct Case {
        LuaVar value;
        const char* seen;
    };
    // A null C string and a LuaVar without a state must both arrive as nil; the unbound one takes
    // part in the call although it names no interpreter.
    const Case cases[] = {
        {LuaVar::fromInt(&lua, -3), "number:-3"},
        {LuaVar::fromNumber(&lua, 0.25), "number:0.25"},
        {LuaVar::fromBool(&lua, true), "boolean:true"},
        {LuaVar::fromString(&lua, "text"), "string:text"},
        {LuaVar::fromCString(&lua, "c text"), "string:c text"},
        {LuaVar::fromCString(&lua, nullptr), "nil:nil"},
        {LuaVar(&lua), "nil:nil"},
        {LuaVar(), "nil:nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kind.call(c.value).toString(), c.seen) << c.seen;

    // Each lambda takes the proxy by value, yet assigning to it writes the table slot and not just
    // the local copy. The casts choose the type on the right-hand side: a null const char*, a null
    // const void* and a bare nullptr are three different types, and all three must store nil.
    const struct {
        std::function<void(LuaVarProxy)> assign;
        const char* seen;
    } slots[] = {
        {[](LuaVarProxy slot) { slot = true; }, "boolean:true"},
        {[](LuaVarProxy slot) { slot = 7; }, "number:7"},
        {[](LuaVarProxy slot) { slot = 1.5; }, "number:1.5"},
        {[](LuaVarProxy slot) { slot = "abc"; }, "string:abc"},
        {[](LuaVarProxy slot) { slot = std::string("def"); }, "string:def"},
        {[](LuaVarProxy slot) { slot = static_cast<const char*>(nullptr); }, "nil:nil"},
        {[](LuaVarProxy slot) { slot = static_cast<const void*>(nullptr); }, "nil:nil"},
        {[](LuaVarProxy slot) { slot = nullptr; }, "nil:nil"},
        {[](LuaVarProxy slot) { slot = LuaVar(); }, "nil:nil"},
    };
    LuaVar table = lua.newTable();
    for (const auto& s : slots) {
        // A non-nil value goes in first so that the rows expecting nil prove that an assignment
        // took place; on an empty slot they would pass without one.
        table["slot"] = 99;
        s.assign(table["slot"]);
        EXPECT_EQ(kind.call(table.getField("slot")).toString(), s.seen) << s.seen;
    }
    int object = 0;
    // Unlike the null pointers above, a real address has to be stored, and getNativeObject() must
    // hand back exactly that address.
    table["slot"] = static_cast<const void*>(&object);
    EXPECT_EQ(table.getField("slot").getNativeObject(), &object);
}

TEST_F(LuaVarTest, SpecialReferencesAndUnboundValues)
{
    // A default-constructed handle has no state, so each read has to answer from the handle alone:
    // false, zero, empty text or another unbound handle. It is not nil either, as its type is
    // LUA_TNONE.
    LuaVar unbound;
    EXPECT_FALSE(unbound.isBound());
    EXPECT_EQ(unbound.getRef(), LuaVar::kEmptyRef);
    EXPECT_FALSE(unbound.isNil());
    EXPECT_FALSE(unbound.isTable());
    EXPECT_FALSE(unbound.isCallable());
    EXPECT_FALSE(unbound.toBoolean());
    EXPECT_EQ(unbound.toNumber(), 0);
    EXPECT_EQ(unbound.toString(), "");
    EXPECT_EQ(unbound.length(), 0);
    EXPECT_TRUE(unbound.getField("x").isEmpty());
    EXPECT_FALSE(unbound.getField("x").isBound());
    EXPECT_TRUE(unbound.get(1).isEmpty());
    EXPECT_EQ(unbound.type(), LUA_TNONE);
    // An unbound handle is unequal even to itself, so == cannot be used to find unbound handles;
    // isBound() is the test for that.
    EXPECT_FALSE(unbound == unbound);
    EXPECT_EQ(unbound.toDebugString(), "<no variable>");
    EXPECT_EQ(LuaVar(unbound).getState(), nullptr) << "copying an unbound LuaVar gives an unbound one";

    // Empty and nil are two different references of a bound handle. Constructed from a state alone
    // it is empty, and both copying it and nilLike() yield the explicit kNilRef.
    LuaVar empty(&lua);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isNil()) << "an empty bound LuaVar reads as nil";
    LuaVar copy(empty);
    EXPECT_EQ(copy.getRef(), LuaVar::kNilRef) << "copying an empty bound one gives nil";
    EXPECT_EQ(empty.nilLike().getRef(), LuaVar::kNilRef);
}

TEST_F(LuaVarTest, CopiesHoldTheirOwnReferences)
{
    LuaVar first = eval("{ 1, 2 }");
    {
        // The inner scope makes the copy's destructor run before first is read again; with a
        // shared reference, that would have released the table under it. The references differ
        // while the values are equal, since both handles name one table.
        LuaVar copy(first);
        EXPECT_NE(copy.getRef(), first.getRef());
        EXPECT_TRUE(copy == first);
    }
    EXPECT_EQ(first.length(), 2) << "destroying the copy leaves the first one readable";

    // Moving hands the reference over instead of taking a second one, so the source has to end
    // empty, or both destructors would release the same reference.
    LuaVar moved(std::move(first));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(moved.length(), 2);

    moved = moved; // self-assignment does nothing
    // An assignment that released the old reference before reading its source would have lost the
    // table here.
    EXPECT_EQ(moved.length(), 2);
}

TEST_F(LuaVarTest, AssignmentAcrossStates)
{
    // Two interpreters are open: the fixture's lua, called A in the names below, and other, called
    // B. A reference has a meaning only in the registry it came from, so a handle that takes a
    // value from the other state has to take the state as well.
    LuaState other;
    LuaVar target = other.newTable();
    const LuaVar nilOfA = LuaVar(&lua).nilLike();
    target = nilOfA;
    EXPECT_EQ(target.getState(), &lua) << "the target takes the source's state";
    EXPECT_EQ(target.getRef(), LuaVar::kNilRef);

    LuaVar table = other.newTable();
    // With no state in the source, the target keeps its own and drops its table. When neither side
    // has a state, as in the next case, the target stays unbound.
    table = LuaVar();
    EXPECT_EQ(table.getState(), &other);
    EXPECT_EQ(table.getRef(), LuaVar::kNilRef) << "an unbound source makes a bound target nil";

    LuaVar unbound;
    unbound = LuaVar();
    EXPECT_FALSE(unbound.isBound());

    LuaVar text = LuaVar::fromString(&other, "from B");
    LuaVar holder = lua.newTable();
    // The holder gives up a table of one interpreter for a string of the other, so the old
    // reference must go back to the state that issued it and the new one must be made in the
    // source's.
    holder = text;
    EXPECT_EQ(holder.getState(), &other);
    EXPECT_EQ(holder.toString(), "from B");

    LuaVar flag(&lua);
    flag = true;
    EXPECT_TRUE(flag.isBoolean());
    flag = false;
    EXPECT_FALSE(flag.toBoolean());
    // The fixture checks only its own stack at teardown, so the second state's is checked here.
    EXPECT_EQ(lua_gettop(other.rawState()), 0);
}

TEST_F(LuaVarTest, StackTransfer)
{
    lua_pushinteger(L(), 10);
    lua_pushinteger(L(), 20);
    lua_pushinteger(L(), 30);
    // From the bottom the stack holds 10, 20, 30. Taking index 2 removes the 20, and 30 slides
    // down into its place.
    LuaVar middle = LuaVar::fromStackIndex(&lua, 2);
    EXPECT_EQ(middle.toNumber(), 20);
    ASSERT_EQ(lua_gettop(L()), 2) << "the value moves off the stack";
    EXPECT_EQ(lua_tointeger(L(), 2), 30);

    // An index above the top gives nil and must remove nothing, so the height stays at two.
    LuaVar missing = LuaVar::fromStackIndex(&lua, 5);
    EXPECT_TRUE(missing.isNil());
    EXPECT_EQ(lua_gettop(L()), 2);

    LuaVar top(&lua);
    // Negative indices count from the top and consume the value in the same way: the first -1
    // takes 30, the next one takes 10, and the stack is empty.
    top.setFromStack(-1);
    EXPECT_EQ(top.toNumber(), 30);
    LuaVar relative(&lua);
    relative.setFromStack(-1);
    EXPECT_EQ(relative.toNumber(), 10);
    EXPECT_EQ(lua_gettop(L()), 0);

    LuaVar pushed;
    // push(&lua) supplies the state that the handle lacks. pushValue() further down takes no
    // argument, as its handle already has one.
    pushed.push(&lua);
    EXPECT_TRUE(lua_isnil(L(), -1)) << "an unbound LuaVar is bound by push and pushes nil";
    EXPECT_EQ(pushed.getState(), &lua);
    lua_pop(L(), 1);

    LuaVar value = LuaVar::fromInt(&lua, 5);
    value.pushValue();
    EXPECT_EQ(lua_tointeger(L(), -1), 5);
    lua_pop(L(), 1);
}

TEST_F(LuaVarTest, ComparisonsUseLuaEquality)
{
    // a and b share one __eq handler, which answers true for whatever it is given; c has none. So
    // a == b is true through the handler, while a == c must come out false although one side
    // carries it.
    run("local mt = { __eq = function() return true end }"
        " a = setmetatable({}, mt) b = setmetatable({}, mt) c = {}");
    const LuaVar a = lua.getGlobal("a");
    struct Case {
        LuaVar left;
        LuaVar right;
        bool equal;
    };
    // Nothing is converted before comparing, so 3 and '3' differ. An unbound handle equals a bound
    // nil but not false, and two unbound ones are unequal.
    const Case cases[] = {
        {LuaVar::fromInt(&lua, 3), eval("3"), true},
        {LuaVar::fromInt(&lua, 3), eval("'3'"), false},
        {eval("'x'"), LuaVar::fromString(&lua, "x"), true},
        {a, lua.getGlobal("b"), true},
        {a, lua.getGlobal("c"), false},
        {eval("nil"), LuaVar(), true},
        {eval("false"), LuaVar(), false},
        {LuaVar(), LuaVar(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.toDebugString() << " vs " << c.right.toDebugString();
    EXPECT_TRUE(eval("4") == 4);
    EXPECT_FALSE(eval("'4'") == 4);
    EXPECT_TRUE(eval("'name'").equalsString("name"));
    EXPECT_FALSE(eval("'name'").equalsString("Name"));
    // A null pointer is a permitted argument and equals no string.
    EXPECT_FALSE(eval("'name'").equalsString(nullptr));
}

TEST_F(LuaVarTest, FieldLookupWithAlternatives)
{
    struct Case {
        const char* table;
        const char* key;
        const char* found; // debug text of the result
    };
    // The rows expect the whole key to be tried first, then its pieces between the bars from left
    // to right, until one is not nil. With both names present "anchorPoint|anchor" gives 2, and an
    // anchorPoint of false ends the search, because only nil counts as missing. Empty pieces do no
    // harm: "a||w" still finds w. The last row shows that a piece may also be found through
    // __index.
    const Case cases[] = {
        {"{ anchor = 1 }", "anchorPoint|anchor", "1"},
        {"{ anchor = 1, anchorPoint = 2 }", "anchorPoint|anchor", "2"},
        {"{ anchorPoint = false, anchor = 1 }", "anchorPoint|anchor", "false"},
        {"{}", "anchorPoint|anchor", "<nil>"},
        {"{ ['a|b'] = 'whole', a = 'piece' }", "a|b", "\"whole\""},
        {"{ w = 3 }", "|w|", "3"},
        {"{ w = 3 }", "a||w", "3"},
        {"{ w = 3 }", "||", "<nil>"},
        {"{ x = 1 }", "x", "1"},
        {"setmetatable({}, { __index = { inherited = 'yes' } })", "missing|inherited", "\"yes\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.table).getField(c.key).toDebugString(), c.found) << c.table << " " << c.key;
    // get() takes Lua positions, which start at 1, so 2 is the last element and 3 lies past the
    // end.
    EXPECT_EQ(eval("{ 'a', 'b' }").get(2).toString(), "b");
    EXPECT_TRUE(eval("{ 'a', 'b' }").get(3).isNil());
    EXPECT_EQ(eval("'text'").getField("len").isFunction(), true) << "strings index through their metatable";
}

TEST_F(LuaVarTest, ValuesThatCannotBeIndexedReadNilAndIgnoreWrites)
{
    // Indexing one of these in plain Lua raises an error, which the handle has to turn into a nil
    // read and a lost write. Strings are not in the list, since they can be indexed through their
    // metatable.
    const char* values[] = {"nil", "5", "true", "print", "null"};
    for (const char* expression : values) {
        SCOPED_TRACE(expression);
        LuaVar value = eval(expression);
        EXPECT_TRUE(value.getField("x").isNil());
        EXPECT_TRUE(value.get(1).isNil());
        // The const reference selects the read-only subscript. The other one would turn the nil
        // value into a table and spoil the comparison that ends the loop.
        const LuaVar& constValue = value;
        EXPECT_TRUE(constValue["x"].isNil());
        constValue["x"] = 1;
        EXPECT_EQ(value.toDebugString(), eval(expression).toDebugString());
    }
    // A failing metamethod reads as nil, and the state stays usable.
    run("broken = setmetatable({}, { __index = function() error('no') end,"
        " __newindex = function() error('no') end })");
    LuaVar broken = lua.getGlobal("broken");
    // Anything printed while the two metamethods fail is captured and dropped to keep the test log
    // readable; its content is not checked.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(broken.getField("any").isNil());
    broken["any"] = 1;
    testing::internal::GetCapturedStdout();
    // rawget goes past the failing __index, so nil here means that nothing was stored, and not
    // merely that one more lookup failed.
    EXPECT_EQ(eval("rawget(broken, 'any')").type(), LUA_TNIL);
    // A nil or NaN key is not stored.
    LuaVar table = lua.newTable();
    table[LuaVar(&lua).nilLike()] = 1;
    table[LuaVar::fromNumber(&lua, std::nan(""))] = 1;
    // next() returns nil at once only for a table without entries, so this catches a value stored
    // under whatever key.
    EXPECT_EQ(lua.getGlobal("next").call(table).type(), LUA_TNIL);
}

TEST_F(LuaVarTest, SubscriptsAndProxies)
{
    LuaVar fresh = LuaVar(&lua).nilLike();
    fresh["a"] = 1;
    EXPECT_TRUE(fresh.isTable()) << "the creating subscript makes a nil LuaVar a table of its own";
    EXPECT_EQ(fresh.getField("a").toNumber(), 1);

    const LuaVar readOnly = LuaVar(&lua).nilLike();
    EXPECT_TRUE(readOnly["a"].isNil());
    EXPECT_TRUE(readOnly.isNil()) << "the read-only subscript changes nothing";

    LuaVar globals = lua.getGlobals();
    // Neither config nor window exists yet, and both must be there before width can be stored. The
    // check reads the result from the Lua side instead of through the same handles.
    globals["config"]["window"]["width"] = 800;
    EXPECT_EQ(eval("config.window.width").toNumber(), 800) << "nested subscripts create the tables";
    globals["config"]["window"].ensureTable();
    EXPECT_EQ(eval("config.window.width").toNumber(), 800) << "ensureTable keeps an existing table";
    // flag was never set, so ensureTable() starts from nil here and has to make the table, whereas
    // on window it found one to keep.
    globals["config"]["flag"].ensureTable();
    EXPECT_TRUE(eval("config.flag").isTable());
    globals["config"]["flag"].setNil();
    EXPECT_TRUE(eval("config.flag").isNil());
    globals["config"]["list"].setNewTable();
    EXPECT_TRUE(eval("config.list").isTable());

    // A proxy reads anew each time and caches nothing.
    LuaVarProxy slot = globals["counter"];
    slot = 1;
    // Lua raises the counter from 1 to 2 without the proxy taking part, so a remembered value
    // would show up as 1.
    run("counter = counter + 1");
    EXPECT_EQ(slot.toNumber(), 2);
    LuaVarProxy copy = globals["copy"];
    // Assigning one proxy to another has to carry the value across. A memberwise copy would
    // instead point this proxy at the counter slot and leave the global named copy unset.
    copy = slot;
    EXPECT_EQ(eval("copy").toNumber(), 2);
    slot.push();
    EXPECT_EQ(lua_tonumber(L(), -1), 2);
    lua_pop(L(), 1);
    lua_pushstring(L(), "from stack");
    // Takes the top of the stack as the slot's new value and removes it; the fixture's final check
    // would fail if it stayed there.
    slot.assignFromStack();
    EXPECT_EQ(eval("counter").toString(), "from stack");

    // "__newindex" applies to proxy writes; "__index" to proxy reads.
    run("log = {} watched = setmetatable({}, { __newindex = function(t, k, v) log[#log + 1] = k; rawset(t, k, v) end,"
        " __index = function(t, k) return 'default ' .. k end })");
    LuaVar watched = lua.getGlobal("watched");
    // Lua consults __newindex only when the key is absent, as size is here. The handler logs the
    // key and stores with rawset, since a plain t[k] = v inside it would call the handler again
    // without end.
    watched["size"] = 3;
    EXPECT_EQ(eval("log[1]").toString(), "size");
    EXPECT_EQ(watched["other"].toString(), "default other");
    EXPECT_EQ(watched[1].toString(), "default 1");
}

TEST_F(LuaVarTest, TableHelpers)
{
    LuaVar value = LuaVar::fromInt(&lua, 3);
    // ensureTable() discards anything that is not a table, whereas setNewTable() below replaces
    // even a table, which is why k is gone after it.
    value.ensureTable();
    EXPECT_TRUE(value.isTable()) << "a number is replaced";
    value["k"] = 1;
    value.ensureTable();
    EXPECT_EQ(value.getField("k").toNumber(), 1) << "a table is kept";
    value.setNewTable();
    EXPECT_TRUE(value.getField("k").isNil());
    EXPECT_TRUE(value.createTable().isTable());
    // Two tables are equal in Lua only if they are the same one, unless a metamethod says
    // otherwise, so this shows that createTable() does not hand out the table the handle already
    // has.
    EXPECT_FALSE(value.createTable() == value);
    EXPECT_TRUE(value.globals() == lua.getGlobals());
    EXPECT_EQ(value.rawState(), L());
    value.setNil();
    EXPECT_EQ(value.getRef(), LuaVar::kNilRef);
    value.rebind(nullptr);
    EXPECT_FALSE(value.isBound());
    EXPECT_EQ(eval("'four'").length(), 4);
    EXPECT_EQ(eval("{1, 2, 3}").length(), 3);
    // A value without a length gives 0, where Lua's own # operator would raise an error.
    EXPECT_EQ(eval("7").length(), 0);
}

TEST_F(LuaVarTest, CallableRules)
{
    // The values differ in where __call leads: to a function for direct, to a table that is itself
    // callable for chained, and back to itself for looped, where a search along the chain has to
    // stop by itself and answer no. ud shows that userdata does not count as callable even when
    // its __call is a function.
    run("plain = {} fn = function() end"
        " direct = setmetatable({}, { __call = function() end })"
        " chained = setmetatable({}, { __call = direct })"
        " looped = {} setmetatable(looped, { __call = looped })"
        " ud = newproxy(true) getmetatable(ud).__call = function() end");
    const std::pair<const char*, bool> cases[] = {
        {"fn", true},     {"print", true},   {"direct", true}, {"chained", true},
        {"plain", false}, {"looped", false}, {"ud", false},    {"5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.first).isCallable(), c.second) << c.first;
    EXPECT_TRUE(eval("print").isCFunction());
    EXPECT_FALSE(eval("fn").isCFunction());
    EXPECT_TRUE(eval("fn").isFunction());
}

TEST_F(LuaVarTest, MetatablesGettersAndSetters)
{
    LuaVar object = lua.newTable();
    LuaVar klass = eval("{ __index = { kind = 'class' } }");
    object.setMetatable(klass);
    EXPECT_TRUE(object.getMetatable() == klass);
    EXPECT_EQ(object.getField("kind").toString(), "class");
    // A nil handle removes the metatable, as passing nil to Lua's setmetatable does.
    object.setMetatable(LuaVar(&lua).nilLike());
    EXPECT_TRUE(object.getMetatable().isNil());
    EXPECT_TRUE(eval("'s'").getMetatable().isTable()) << "strings share one metatable";
    LuaVar number = eval("1");
    // Numbers have one metatable for the whole type, so letting this through would change the
    // behaviour of every number in the interpreter.
    number.setMetatable(klass);
    EXPECT_TRUE(number.getMetatable().isNil()) << "numbers do not get a metatable from a value";

    LuaVar getters = klass.getGetters();
    EXPECT_TRUE(getters.isTable());
    EXPECT_TRUE(klass.getGetters() == getters) << "made once, then found";
    // Getters and setters live in separate tables, so a name can be entered in one without
    // appearing in the other.
    EXPECT_FALSE(klass.getSetters() == getters);
    run("odd = { __getters = 5 }");
    EXPECT_EQ(lua.getGlobal("odd").get().getGetters().toNumber(), 5) << "a non-nil value is returned as it is";
    run("guarded = setmetatable({}, { __newindex = function() error('no') end })");
    EXPECT_TRUE(lua.getGlobal("guarded").get().getSetters().isTable()) << "stored raw, past __newindex";
}

TEST_F(LuaVarTest, IterationVisitsEachPairOnce)
{
    EXPECT_TRUE(lua.newTable().begin() == lua.newTable().end());
    const LuaVar table = eval("{ 10, 20, 30, a = 'x', b = true }");
    // Lua promises no order for the pairs of a table, so they are gathered in a sorted map before
    // comparing. The separate step count catches a pair visited twice, which the map would
    // silently merge.
    std::map<std::string, std::string> seen;
    int steps = 0;
    for (const LuaVar::iterator& pair : table) {
        ++steps;
        // Debug text keeps the keys 1 and "1" apart, because strings are shown in quotes.
        seen[pair.key().toDebugString()] = pair.value().toDebugString();
    }
    EXPECT_EQ(steps, 5);
    const std::map<std::string, std::string> expected = {
        {"1", "10"}, {"2", "20"}, {"3", "30"}, {"\"a\"", "\"x\""}, {"\"b\"", "true"}};
    EXPECT_EQ(seen, expected);

    // Equality of iterators goes by position: two fresh ones agree, and advancing one must leave
    // the other where it was.
    LuaVar::iterator first = table.begin();
    LuaVar::iterator second = table.begin();
    EXPECT_TRUE(first == second);
    ++second;
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first == table.end());

    // A string has a length and can be indexed, yet it must still count as holding no pairs.
    for (const char* notTable : {"nil", "5", "'text'"}) {
        const LuaVar value = eval(notTable);
        EXPECT_TRUE(value.begin() == value.end()) << notTable;
    }
    EXPECT_TRUE(LuaVar().begin() == LuaVar().end());
}

TEST_F(LuaVarTest, IterationSurvivesTablesChangedUnderIt)
{
    // Removing the current key and growing the table can leave the walk's key behind; the walk
    // then ends early instead of raising an error outside any protected call.
    const LuaVar table = eval("{ a = 1, b = 2, c = 3, d = 4 }");
    int steps = 0;
    // The cap of 1000 steps turns a walk without end into a failure instead of a hang. Each step
    // removes the current key and adds fifty integer keys from a range of its own, 1 to 50 at step
    // 0 and 101 to 150 at step 1, so the table keeps growing while it is walked.
    for (LuaVar::iterator it = table.begin(); it != table.end() && steps < 1000; ++it, ++steps) {
        // This is a second handle on the same table, so what is written through it changes the
        // very table being walked.
        LuaVar writable = table;
        writable[it.key()].setNil();
        for (int i = 0; i < 50; ++i)
            writable[LuaVar::fromInt(&lua, steps * 100 + i + 1)] = i;
    }
    EXPECT_LT(steps, 1000);
    // A plain evaluation afterwards shows that the interpreter still works.
    EXPECT_EQ(eval("1 + 1").toNumber(), 2);
}

TEST_F(LuaVarTest, FailingEqualityMetamethodCountsAsUnequal)
{
    // p and q are different tables with one common __eq, so comparing them has to run the handler;
    // its error must end there and not reach the caller.
    run("local mt = { __eq = function() error('no') end } p = setmetatable({}, mt) q = setmetatable({}, mt)");
    EXPECT_FALSE(lua.getGlobal("p").get() == lua.getGlobal("q").get());
    EXPECT_TRUE(lua.getGlobal("p").get() == lua.getGlobal("p").get()) << "the same table needs no metamethod";
}

TEST_F(LuaVarTest, DebugText)
{
    // Strings appear in quotes and values without a text of their own in angle brackets, so nil
    // and the string 'nil' stay distinct. Each level of nesting adds one tab. The tables have a
    // single entry each, as with two the expected text would depend on the order in which Lua
    // walks them.
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"true", "true"},
        {"2.5", "2.5"},
        {"1e20", "1e+20"},
        {"'s'", "\"s\""},
        {"nil", "<nil>"},
        {"null", "<light user data>"},
        {"newproxy()", "<user data>"},
        {"coroutine.create(function() end)", "<thread>"},
        {"print", "<C function>"},
        {"{ a = 1 }", "{\n\t\"a\" = 1\n}"},
        {"{ t = { 1 } }", "{\n\t\"t\" = {\n\t\t1 = 1\n\t}\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression).toDebugString(), c.text) << c.expression;
    // The argument is an indent placed before each line but the first, ahead of the tabs, so a
    // description can follow other text on its first line and still align below it.
    EXPECT_EQ(eval("{ a = 1 }").toDebugString("  "), "{\n  \t\"a\" = 1\n  }");

    TempDir dir;
    const std::string file = dir.write("f.lua", "\n\nreturn function() end\n");
    EXPECT_EQ(lua.doFile(file).toDebugString(), "<Lua function> @" + file + ":3");

    // A table that holds itself ends its description where the cycle starts.
    const std::string cyclic = eval("(function() local t = {} t.self = t return t end)()").toDebugString();
    EXPECT_EQ(cyclic, "{\n\t\"self\" = <cycle>\n}");
    // Very deep nesting is cut short instead of exhausting the stack.
    const std::string deep =
        eval("(function() local t = {} for i = 1, 5000 do t = { t } end return t end)()").toDebugString();
    // Only the marker is asserted, so the depth at which the description stops may change without
    // breaking the test, provided it stays below the 5000 levels built here.
    EXPECT_NE(deep.find("{...}"), std::string::npos);
}

TEST_F(LuaVarTest, HandleCopiesDoNotGrowTheRegistry)
{
    const LuaVar table = eval("{ 1, 2, 3 }");
    LuaVar globals = lua.getGlobals();
    // The global is stored before the count is taken, so whatever that costs is already part of
    // the baseline.
    globals["kept"] = table;
    // A name called by name is interned once, on its first call.
    lua.getGlobal("tostring").callWithString("x");
    const int before = registrySize();
    {
        const LuaVar extra(table);
        // Without this check the comparisons below would also pass with a registrySize() that gave
        // the same number whatever happened.
        ASSERT_EQ(registrySize(), before + 1) << "the measure sees one held reference";
    }
    ASSERT_EQ(registrySize(), before);
    // One reference lost per round would leave 100000 more entries at the end, far beyond any
    // chance variation.
    for (int i = 0; i < 100000; ++i) {
        LuaVar copy(table);
        LuaVar assigned(&lua);
        assigned = copy;
        LuaVarProxy slot = globals["kept"];
        LuaVar read = slot;
        LuaVar field = read.get(2);
        // Checks the opposite error as well: a reference released too often could let its registry
        // slot be reused, and the read would find something else.
        ASSERT_EQ(field.toNumber(), 2);
    }
    EXPECT_EQ(registrySize(), before);
    for (int i = 0; i < 1000; ++i) {
        for (const LuaVar::iterator& pair : table)
            (void)pair;
        // The table has no __call, so this call fails; the failing path must give back its
        // references just as the successful call after it does.
        table.call0();
        lua.getGlobal("tostring").callWithString("x");
    }
    EXPECT_EQ(registrySize(), before);
}

TEST_F(LuaVarTest, SmallValuesTakeNoReferenceAndSurviveEveryHandOver)
{
    lua.doString("function echo(v) return v end  function same(a, b) return a == b end");
    // Values expected to need no registry entry: nil, both booleans and numbers, including a very
    // large one and infinity. NaN would not fit in this list, as it is unequal to itself and the
    // comparisons below would fail.
    const char* const expressions[] = {"nil", "true", "false", "2.5", "-1e300", "1/0"};
    // A name called by name is interned once, on its first call.
    lua.getGlobal("same").call0();
    lua.getGlobal("echo").call0();
    const int before = registrySize();
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const LuaVar value = eval(expression);
        const LuaVar expected = eval(expression);
        LuaVar copy(value);
        // Starts as a table, which does hold a reference, so the count below also shows that the
        // assignment gave that reference back.
        LuaVar assigned = lua.newTable();
        assigned = copy;
        LuaVar moved(std::move(copy));
        // This handle is alive during the count too, so holding the globals table must not add a
        // registry entry either.
        LuaVar globals = lua.getGlobals();
        globals["slot"] = value;
        LuaVar slotRead = lua.getGlobal("slot");
        EXPECT_EQ(registrySize(), before) << "none of the handles holds a registry reference";
        const LuaVar* const handles[] = {&value, &expected, &assigned, &moved, &slotRead};
        for (const LuaVar* held : handles) {
            EXPECT_EQ(held->type(), expected.type());
            EXPECT_EQ(held->toString(), expected.toString());
            // Lua does the comparing here, so a value that changed its type or lost precision on
            // the way in is noticed. The next check covers the way back out.
            EXPECT_TRUE(lua.getGlobal("same").callWith(*held, expected).toBoolean()) << "passed to Lua as itself";
            EXPECT_TRUE(lua.getGlobal("echo").callWith(*held) == expected) << "returned from Lua as itself";
        }
        // Clears the slot, so that the next expression can be read from it only through its own
        // write.
        globals["slot"] = nullptr;
    }
}

TEST_F(LuaVarTest, OperationsLeaveTheStackAsFound)
{
    // Values below what the operations touch, as a native function called from Lua has them.
    lua_pushstring(L(), "argument one");
    // On an empty stack, an operation that cleared everything would go unnoticed. With two values
    // beneath, it shows as a lower top.
    lua_pushinteger(L(), 2);
    const int top = lua_gettop(L());
    LuaVar table = eval("{ a = 1, 2, sub = { x = 1 } }");
    LuaVar globals = lua.getGlobals();
    // Results are thrown away, as only the height of the stack afterwards matters. The native
    // lookups are made on a plain table, so paths that find nothing are measured as well as those
    // that succeed.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"type tests",
         [&] { table.isTable(), table.isNumber(), table.isCallable(), table.isCFunction(), table.length(); }},
        {"conversions", [&] { table.toBool(), table.toFloat(), table.toString(), table.asUTF8String(); }},
        {"debug text", [&] { table.toDebugString(); }},
        {"fields", [&] { table.getField("a|b"), table.get(1), table.getMetatable(); }},
        {"proxy read", [&] { table["sub"]["x"].toNumber(); }},
        {"proxy write", [&] { table["sub"]["y"] = 5; }},
        {"equality", [&] { (void)(table == globals); }},
        {"iteration",
         [&] {
             for (const LuaVar::iterator& pair : table)
                 pair.value();
         }},
        {"natives", [&] { table.getNativeObject(), table.getNativeField(), table.getUpvalueUserdata(); }},
        {"copies",
         [&] {
             LuaVar copy = table;
             copy = globals;
         }},
        {"globals",
         [&] {
             lua.getGlobal("x") = 1;
             lua.getFrameworkTable();
             lua.getClass("X");
         }},
        {"calls", [&] { lua.getGlobal("tostring").callWith(1, 2.5f, "s", true, table); }},
        {"eval", [&] { table.evalWithSelf("return self.a"); }},
    };
    for (const auto& operation : operations) {
        operation.second();
        EXPECT_EQ(lua_gettop(L()), top) << operation.first;
    }
    // The height alone would not reveal an operation that removed a value and pushed another in
    // its place.
    EXPECT_STREQ(lua_tostring(L(), 1), "argument one");
    // The fixture demands an empty stack at teardown, so the two values placed at the start are
    // removed.
    lua_settop(L(), 0);
}

// Values held past their state: after the interpreter is closed, and after the state object itself
// is gone and its memory taken by other allocations, as a program's sprites may be destroyed after
// its Lua state. Releasing them touches neither.
TEST(LuaVarLifetime, AValueHeldPastItsStateIsReleasedSafely)
{
    std::vector<LuaVar> afterClose;
    auto closed = std::make_unique<LuaState>();
    for (int i = 0; i < 100; ++i)
        afterClose.push_back(closed->newTable());
    // close() ends the interpreter while the LuaState object stays, so the handles have to learn
    // that their registry is gone. The clear() that follows runs a hundred destructors, none of
    // which may release into it.
    closed->close();
    EXPECT_FALSE(afterClose.front().isBound());
    afterClose.clear();

    std::vector<LuaVar> afterDestruction;
    auto gone = std::make_unique<LuaState>();
    // Even rounds hold strings and odd rounds tables. The vector relocates its elements as it
    // grows, so handles that were moved or copied along the way are covered too.
    for (int i = 0; i < 10000; ++i)
        afterDestruction.push_back(i % 2 ? gone->newTable() : LuaVar::fromString(gone.get(), "held"));
    // Made from another handle and not from the state, this one must notice the destruction as
    // well. It comes from round 0, a string, so the isString() check below would be true if the
    // state still lived.
    LuaVar copied = afterDestruction.front();
    gone.reset();
    // The freed memory is taken again and filled, so that nothing of the state can be read there.
    std::vector<std::unique_ptr<char[]>> reuse;
    // Blocks of the state's own size are likely to be given the memory just freed, and the
    // non-zero pattern makes a stale pointer read from it useless, so a handle that still looks
    // there does not succeed by luck.
    for (int i = 0; i < 64; ++i) {
        reuse.emplace_back(new char[sizeof(LuaState)]);
        std::memset(reuse.back().get(), 0x5A, sizeof(LuaState));
    }
    EXPECT_FALSE(copied.isBound());
    EXPECT_FALSE(copied.isString()) << "an unbound value is nothing";
    EXPECT_EQ(copied.toString(), "");
    afterDestruction.clear();
    // Assigning over a handle whose state is gone has to drop the old value without reaching for
    // that state; the clear() above covered the same duty in destructors.
    copied = LuaVar();
    // A state made afterwards keeps its values apart from the gone one's.
    LuaState next;
    LuaVar table = next.newTable();
    table["x"] = 1;
    EXPECT_TRUE(table.isTable());
    EXPECT_EQ(table.getField("x").toNumber(), 1.0);
}

// However many states live at once, a value tells when its state is gone: here two states made
// while thousands of others live, one of them destroyed and its memory taken and filled again.
TEST(LuaVarLifetime, ValuesOfAStateMadeAmongThousandsAreReleasedSafely)
{
    // Wrapping states without an interpreter cost next to nothing; more of them than the slots
    // of live states leave none free, whatever else lives in this process.
    std::vector<std::unique_ptr<LuaState>> crowd;
    for (int i = 0; i < 5000; ++i)
        crowd.emplace_back(new LuaState(nullptr));
    // These two come after the crowd, so they are the states for which no slot is left.
    auto gone = std::make_unique<LuaState>();
    auto kept = std::make_unique<LuaState>();
    std::vector<LuaVar> ofGone;
    for (int i = 0; i < 100; ++i)
        ofGone.push_back(i % 2 ? gone->newTable() : LuaVar::fromString(gone.get(), "held"));
    const LuaVar ofKept = LuaVar::fromString(kept.get(), "kept");
    // Handles that were unbound from the start would pass the checks after the reset, so they are
    // first shown to be bound.
    ASSERT_TRUE(ofGone.front().isString()) << "a value of a state that lives is bound";

    gone.reset();
    std::vector<std::unique_ptr<char[]>> reuse;
    for (int i = 0; i < 64; ++i) {
        reuse.emplace_back(new char[sizeof(LuaState)]);
        std::memset(reuse.back().get(), 0x5A, sizeof(LuaState));
    }
    if (ofGone.front().isBound()) {
        // Released or read, they would reach into the filled memory.
        for (LuaVar& value : ofGone)
            value.abandon();
        // FAIL() leaves the function, and the destructors of ofGone run on the way out; the
        // handles therefore have to be abandoned before it.
        FAIL() << "a value of a state that is gone still reads as bound";
    }
    EXPECT_EQ(ofGone.front().toString(), "");
    EXPECT_EQ(ofKept.toString(), "kept") << "the other state's values are untouched";
    ofGone.clear();
    // The second state goes while the crowd still lives, so its value has to notice the end of its
    // own state, separately from the first one's.
    kept.reset();
    EXPECT_FALSE(ofKept.isBound());
    crowd.clear();

    // Once the crowd is gone, a new state's values live and die with it as ever.
    auto next = std::make_unique<LuaState>();
    LuaVar table = next->newTable();
    table["x"] = 1;
    EXPECT_EQ(table.getField("x").toNumber(), 1.0);
    next.reset();
    EXPECT_FALSE(table.isBound());
}
