/*
 * Checks how C++ methods and functions behave when Lua calls them: how arguments, self and results
 * are converted, and what is reported when a call cannot be made. A test class is registered once
 * per test, each closure being pushed on the Lua stack and then moved into the class table by
 * assignFromStack(), from where the getter and setter tables take it. Lua chunks then act on an
 * object in the global g, and the tests inspect its fields, the results and the collected reports.
 * The last test needs no interpreter and exercises an interface cast by itself.
 */
#include "script/LuaWrapper.h"
#include "BindingFixture.h"
#include "script/ObjectFactory.h"

#include <stdexcept>

using namespace VQ2;
using VQ2Test::BindingFixture;

namespace {

// The bound class of these tests. Its public fields record what a call from Lua delivered, so they
// can be compared without going back through Lua. x, y and count start at -1, so that a 0 seen
// later must have been written by a call.
class Gadget : public BaseObject, public ToStringable, public LuaObject {
public:
    Gadget()
    {
        // Called from this constructor, the virtual function resolves to Gadget's own version,
        // which a base class constructor could not reach.
        createLuaPeer();
        setLuaClass("Gadget");
    }
    // Detaching has to happen in this destructor: m_Peer is a member of Gadget and is already
    // destroyed when the base destructors run.
    ~Gadget() override { detachFromLua(); }
    LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }
    std::string describe() const override { return "Gadget"; }

    void setAlpha(float value)
    {
        alpha = value;
        // The count tells a refused call from one that wrote the same value again.
        ++setCalls;
    }
    float getAlpha() const { return alpha; }
    void setLocation(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    void take(const LuaVar& value) { taken = value; }
    Gadget* getPartner() const { return partner; }
    void setPartner(Gadget* other) { partner = other; }
    std::string getLabel() const { return label; }
    void setCount(int value) { count = value; }
    bool isInside(float px, float py) const { return px >= 0 && py >= 0 && px < 10 && py < 10; }
    void fail() { throw std::runtime_error("broken"); }

    float alpha = 1.0f;
    int setCalls = 0;
    float x = -1.0f;
    float y = -1.0f;
    int count = -1;
    LuaVar taken;
    Gadget* partner = nullptr;
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end after "ab".
    std::string label = std::string("ab\0cd", 5);

private:
    LuaVar m_Peer;
};

// The same kind of object from another family: a pointer parameter of Gadget must refuse it.
class Other : public BaseObject, public LuaObject {
public:
    Other() { createLuaPeer(); }
    ~Other() override { detachFromLua(); }
    LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }

private:
    LuaVar m_Peer;
};

std::string g_Text;
// Starts as true so that the false stored for a missing argument can be seen.
bool g_Flag = true;
void freeTextFlag(const std::string& text, bool flag)
{
    g_Text = text;
    g_Flag = flag;
}

// The class table of Gadget, filled by the method-table pattern.
void registerGadget(LuaState* lua)
{
    LuaVar cls = ObjectFactory::registerLuaClass(lua, "Gadget", "");
    // The push leaves the closure on top of the stack and the next line takes it off again, so the
    // two belong together; anything pushed between them would be stored instead.
    LuaState::pushMethod(lua, &Gadget::setAlpha);
    cls["setAlpha"].assignFromStack();
    // The setter table receives the same closure as the method, so g.alpha = v and g:setAlpha(v)
    // end in the same C++ call.
    cls.getSetters()["alpha"] = LuaVar(cls["setAlpha"]);
    LuaState::pushMethod(lua, &Gadget::getAlpha);
    cls["getAlpha"].assignFromStack();
    cls.getGetters()["alpha"] = LuaVar(cls["getAlpha"]);
    LuaState::pushMethod(lua, &Gadget::setLocation);
    cls["setLocation"].assignFromStack();
    // Names are declared by position and the object counts as the first, so the bare
    // addParameter() stands for self. Without it, x would name the object's place and y the first
    // value.
    cls["setLocation"].addParameter().addParameter("x").addParameter("y");
    LuaState::pushMethod(lua, &Gadget::take);
    cls["take"].assignFromStack();
    LuaState::pushMethod(lua, &Gadget::getPartner);
    cls["getPartner"].assignFromStack();
    cls.getGetters()["partner"] = LuaVar(cls["getPartner"]);
    LuaState::pushMethod(lua, &Gadget::setPartner);
    cls["setPartner"].assignFromStack();
    LuaState::pushMethod(lua, &Gadget::getLabel);
    cls["getLabel"].assignFromStack();
    // A read-only property.
    cls.getGetters()["label"] = LuaVar(cls["getLabel"]);
    // Without a setter, writing g.label would create a plain field on the peer, and Lua would then
    // find that field before it consulted the getter.
    LuaState::pushFunction(lua, &LuaWrapperBase::invalidCall);
    cls["setLabel"].assignFromStack();
    cls.getSetters()["label"] = LuaVar(cls["setLabel"]);
    LuaState::pushMethod(lua, &Gadget::setCount);
    cls["setCount"].assignFromStack();
    LuaState::pushMethod(lua, &Gadget::isInside);
    cls["isInside"].assignFromStack();
    LuaState::pushMethod(lua, &Gadget::fail);
    cls["fail"].assignFromStack();
    LuaState::pushFunction(lua, &luaValueToString);
    cls["__tostring"].assignFromStack();
}

} // namespace

class LuaWrapperTest : public BindingFixture {
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        // The class table is filled before the constructor of the Gadget below names that class.
        registerGadget(lua);
        gadget.reset(new Gadget());
        setGlobal("g", gadget->getLuaVar());
    }
    void TearDown() override
    {
        // The object goes while the state is still open, so its destructor detaches from a live
        // interpreter.
        gadget.reset();
        BindingFixture::TearDown();
    }
    std::unique_ptr<Gadget> gadget;
};

TEST_F(LuaWrapperTest, MethodCallsNeedTheirObject)
{
    run("g:setAlpha(0.5)");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.5f);
    EXPECT_TRUE(reports.empty());

    // With a dot instead of a colon, 0.25 is passed in the place of the object. The call count
    // staying at 1 shows that the method did not run at all.
    run("g.setAlpha(0.25)");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.5f) << "no object: nothing changes";
    EXPECT_EQ(gadget->setCalls, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("'self'"), std::string::npos);
    EXPECT_NE(reports[0].find("Wrong parameter(s). "), std::string::npos);

    run("g:setAlpha()");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.0f) << "a missing number is 0";
    run("g:setAlpha('0.75')");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.75f) << "a numeric string counts";
    // Text that is no number raises no error either; it replaces the 0.75 just set by 0.
    run("g:setAlpha('many')");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.0f);

    EXPECT_EQ(eval("g:getAlpha()").type(), LUA_TNUMBER);
    EXPECT_EQ(eval("type(g.getAlpha())").toString(), "number") << "zero value of the result without an object";
}

TEST_F(LuaWrapperTest, DestroyedObjectsAreNotCalled)
{
    run("g:setAlpha(0.5)");
    run("kept = g");
    // Lua still holds the peer table under g and kept, so its methods can be called although the
    // C++ object is gone.
    gadget.reset();
    reports.clear();
    EXPECT_EQ(eval("kept:getAlpha()").toNumber(), 0.0);
    EXPECT_TRUE(eval("kept:setAlpha(1) == nil").toBoolean());
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(eval("tostring(kept)").toString(), "<deleted>");
}

TEST_F(LuaWrapperTest, KeptAddressesOfDestroyedObjectsAreNoObjects)
{
    std::unique_ptr<Gadget> other(new Gadget());
    setGlobal("other", other->getLuaVar());
    // __cpp is the address that the peer carries for its object. Saved as a bare value and inside
    // a handmade table with Gadget's metatable, it stays within reach of Lua after the object has
    // died.
    run("g:setAlpha(0.5) address = g.__cpp copy = setmetatable({ __cpp = g.__cpp }, getClass('Gadget'))");
    gadget.reset();
    reports.clear();
    // The address alone, and a table that carries it, in every place that reads an object.
    const char* const calls[] = {"getClass('Gadget').getAlpha(address)",
                                 "copy:getAlpha()",
                                 "copy.alpha",
                                 "other:setPartner(address) or other:getPartner()",
                                 "other:setPartner(copy)",
                                 "tostring(copy)"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        const LuaVar result = eval(call);
        EXPECT_TRUE(result.isNil() || result.toNumber() == 0.0 || result.equalsString("<deleted>"))
            << result.toDebugString("");
    }
    EXPECT_EQ(other->partner, nullptr);
    // The three are getAlpha on the address, getAlpha on the copy and the read of copy.alpha. A
    // dead object passed as a partner only becomes null, and tostring has its own text for it, so
    // neither adds a report.
    EXPECT_EQ(reports.size(), 3u) << "each call on the object reports its missing object";
    for (const std::string& report : reports)
        EXPECT_NE(report.find("'self' was not provided"), std::string::npos) << report;
    EXPECT_EQ(eval("tostring(copy)").toString(), "<deleted>");
}

TEST_F(LuaWrapperTest, PropertiesRouteThroughSettersAndGetters)
{
    // 0.125 is exact as a float, so the value that comes back as a double can be compared exactly;
    // 0.1 would differ.
    run("g.alpha = 0.125");
    EXPECT_FLOAT_EQ(gadget->alpha, 0.125f);
    EXPECT_EQ(gadget->setCalls, 1);
    EXPECT_DOUBLE_EQ(eval("g.alpha").toNumber(), 0.125);
    run("g.other = 3");
    EXPECT_EQ(eval("rawget(g, 'other')").toNumber(), 3) << "no setter: a field of the peer";

    // Read-only: the setter only reports.
    run("g.label = 'changed'");
    EXPECT_EQ(gadget->label, std::string("ab\0cd", 5));
    EXPECT_TRUE(reported("Invalid call. You shouldn't be calling this function."));
    EXPECT_TRUE(eval("rawget(g, 'label') == nil").toBoolean());
    EXPECT_EQ(eval("g.label").toString(), "ab") << "a text result is cut at its zero byte";
}

TEST_F(LuaWrapperTest, ArgumentTables)
{
    struct Case {
        const char* call;
        const char* check; // evaluated on the received value `v`
    };
    // take() has a single LuaVar parameter: several arguments reach it packed into one table, a
    // single one arrives as itself, and none gives nil.
    const Case cases[] = {
        {"g:take(1, 2, 3)", "type(v) == 'table' and #v == 3 and v[1] == 1 and v[3] == 3"},
        {"g:take({4, 5})", "type(v) == 'table' and v[2] == 5"},
        {"g:take(7)", "v == 7"},
        {"g:take()", "v == nil"},
    };
    for (const Case& test : cases) {
        run(test.call);
        setGlobal("v", gadget->taken);
        EXPECT_TRUE(eval(test.check).toBoolean()) << test.call;
    }
}

TEST_F(LuaWrapperTest, NamedParameters)
{
    struct Case {
        const char* call;
        float x;
        float y;
    };
    const Case cases[] = {
        {"g:setLocation(10, 20)", 10, 20},  {"g:setLocation({x = 11, y = 21})", 11, 21},
        {"g:setLocation({12, 22})", 22, 0}, // positions count the object: x from [2], y from [3]
        {"g:setLocation({x = 13})", 13, 0}, {"g:setLocation('5', 'abc')", 5, 0},
    };
    for (const Case& test : cases) {
        run(test.call);
        EXPECT_FLOAT_EQ(gadget->x, test.x) << test.call;
        EXPECT_FLOAT_EQ(gadget->y, test.y) << test.call;
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(eval("g:isInside(1, 2)").toBoolean());
    EXPECT_FALSE(eval("g:isInside(11, 2)").toBoolean());
    // Had the names been read, x would be 11, which is outside, and the answer false.
    EXPECT_TRUE(eval("g:isInside({x = 11, y = 2})").toBoolean()) << "undeclared names are not looked up: 0, 0";
    // The leading 0 fills the place of the object, so x is 11, beyond the limit of 10.
    EXPECT_FALSE(eval("g:isInside({0, 11, 2})").toBoolean()) << "undeclared: x and y from positions 2 and 3";

    // A method of the object and one value: a table second argument is looked into only when
    // a name is declared.
    run("g:setCount({count = 4})");
    EXPECT_EQ(gadget->count, 0) << "no name declared: the table itself, as a number 0";
    LuaVar cls = eval("getClass('Gadget')");
    // The names are added to the closure already stored in the class table, and the same call as
    // before now finds count by name.
    cls["setCount"].addParameter().addParameter("count");
    run("g:setCount({count = 4})");
    EXPECT_EQ(gadget->count, 4);
    run("g:setCount({5})");
    EXPECT_EQ(gadget->count, 0) << "no position is taken from a table second argument";
}

TEST_F(LuaWrapperTest, FreeFunctionsTakeWhatTheyAreGiven)
{
    LuaState::pushFunction(lua, &freeTextFlag);
    lua->getGlobals()["textFlag"].assignFromStack();
    // select('#', ...) counts the returned values, which separates no result from a nil result; a
    // void function must return nothing at all.
    EXPECT_EQ(eval("select('#', textFlag('abc'))").toNumber(), 0);
    EXPECT_EQ(g_Text, "abc");
    EXPECT_FALSE(g_Flag);
    run("textFlag(12, 0)");
    EXPECT_EQ(g_Text, "12");
    EXPECT_TRUE(g_Flag) << "0 is true in Lua";
    run("textFlag({}, nil)");
    EXPECT_EQ(g_Text, "");

    // A null function: a closure that does nothing.
    LuaState::pushFunction(lua, static_cast<int (*)(int)>(nullptr));
    lua->getGlobals()["nothing"].assignFromStack();
    // The cast gave the null pointer a signature, and the int in it decides the result, a 0.
    EXPECT_EQ(eval("nothing(3)").toNumber(), 0);
}

TEST_F(LuaWrapperTest, ObjectParametersAndResults)
{
    // Both are locals, so they are destroyed when the test body ends, while the state is still
    // open.
    Gadget other;
    Other stranger;
    setGlobal("o", other.getLuaVar());
    setGlobal("s", stranger.getLuaVar());
    EXPECT_TRUE(eval("g:getPartner() == nil").toBoolean());
    run("g:setPartner(o)");
    EXPECT_EQ(gadget->partner, &other);
    // rawequal ignores metamethods, so this is true only for one and the same table.
    EXPECT_TRUE(eval("rawequal(g:getPartner(), o) and rawequal(g.partner, g:getPartner())").toBoolean())
        << "the partner's peer, the same table every time";
    run("g:setPartner(s)");
    EXPECT_EQ(gadget->partner, nullptr) << "an object of another class is null";
    // Sets a valid partner again, so that the null expected next is a change and not left over
    // from the stranger.
    run("g:setPartner(o)");
    run("g:setPartner({ __cpp = 'x' })");
    EXPECT_EQ(gadget->partner, nullptr);
    run("g:setPartner(setmetatable({}, { __index = o }))");
    EXPECT_EQ(gadget->partner, &other) << "an object found through \"__index\"";
    run("g:setPartner(setmetatable({}, { __index = function() error('no') end }))");
    EXPECT_EQ(gadget->partner, nullptr) << "a failing \"__index\" gives no object";
    reports.clear();
    // The method is copied onto the stranger's peer for Lua to find it there. Self is then a
    // living object, only of the wrong class.
    run("s.setPartner = g.setPartner; s:setPartner(o)");
    EXPECT_EQ(reports.size(), 1u) << "a method called on an object of another class reports";
    EXPECT_EQ(other.partner, nullptr);
}

TEST_F(LuaWrapperTest, IntegersTruncateAndClamp)
{
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3. Values beyond the range of int
    // stop at its limits and NaN gives 0, since a direct C++ cast of either would be undefined.
    // The lowest int is written as a subtraction because 2147483648 itself does not fit in an int.
    const std::pair<const char*, int> cases[] = {
        {"2.9", 2}, {"-2.9", -2}, {"1e300", 2147483647}, {"-1e300", -2147483647 - 1}, {"0/0", 0},
        {"'7'", 7}, {"'x'", 0}};
    for (const auto& test : cases) {
        run(std::string("g:setCount(") + test.first + ")");
        EXPECT_EQ(gadget->count, test.second) << test.first;
    }
}

TEST_F(LuaWrapperTest, CoroutinesAndNativeFailures)
{
    // Inside a coroutine Lua hands native functions that coroutine's own lua_State, so arguments
    // and results must go through its stack and not the main one.
    run("co = coroutine.create(function() g:setAlpha(0.5); g:take({1, 2}); coroutine.yield(g:getAlpha()) end)"
        " ok, value = coroutine.resume(co)");
    EXPECT_TRUE(eval("ok").toBoolean());
    EXPECT_DOUBLE_EQ(eval("value").toNumber(), 0.5);
    // The value was stored from within the coroutine and has to be readable through the main
    // state.
    setGlobal("v", gadget->taken);
    EXPECT_TRUE(eval("type(v) == 'table' and v[2] == 2").toBoolean());

    // The C++ exception must be caught before it travels through the interpreter's frames. pcall
    // returns true because no Lua error took its place.
    EXPECT_TRUE(eval("pcall(g.fail, g)").toBoolean()) << "a native exception is reported, not raised";
    EXPECT_TRUE(reported("broken"));
}

// Only the closures made for native functions hold a wrapper: another native closure with a
// userdata of its own (and a "__gc" of its own) is not taken for one.
TEST_F(LuaWrapperTest, OnlyBoundFunctionsHaveWrappers)
{
    LuaState::pushWrapper(lua, std::function<int()>([]() { return 1; }));
    lua->getGlobals()["bound"].assignFromStack();
    lua_State* state = lua->rawState();
    // Builds a lookalike by hand: a userdata whose metatable has a __gc, held as the one upvalue
    // of a C closure. Finding a userdata upvalue is therefore not enough to recognise a wrapper.
    lua_newuserdata(state, 64);
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, [](lua_State*) { return 0; });
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    lua_pushcclosure(
        state, [](lua_State*) { return 0; }, 1);
    lua->getGlobals()["foreign"].assignFromStack();

    EXPECT_NE(LuaWrapperBase::fromClosure(eval("bound")), nullptr);
    EXPECT_NE(LuaWrapperBase::fromClosure(eval("getClass('Gadget').setAlpha")), nullptr);
    for (const char* value : {"foreign", "print", "function() return bound end", "{}", "nil"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(LuaWrapperBase::fromClosure(eval(value)), nullptr);
    }
    EXPECT_EQ(eval("bound()").toNumber(), 1);
}

TEST_F(LuaWrapperTest, WrappersAreCollectedExactlyOnce)
{
    int destroyed = 0;
    struct Probe {
        int* counter;
        ~Probe() { ++*counter; }
    };
    // std::function copies its callable, so the Probe sits behind a shared_ptr: however many
    // copies are made, it is destroyed once, with the last of them.
    auto makeProbe = [&]() {
        std::shared_ptr<Probe> probe(new Probe{&destroyed});
        return std::function<int()>([probe]() { return 1; });
    };
    LuaState::pushWrapper(lua, makeProbe());
    lua->getGlobals()["probe"].assignFromStack();
    EXPECT_EQ(eval("probe()").toNumber(), 1);
    lua->collectGarbage();
    EXPECT_EQ(destroyed, 0) << "alive while referenced";
    run("probe = nil");
    lua->collectGarbage();
    EXPECT_EQ(destroyed, 1);
    lua->collectGarbage();
    EXPECT_EQ(destroyed, 1);

    // Replacing a class table's entry frees the old closure.
    LuaVar cls = lua->getClass("Gadget");
    LuaState::pushWrapper(lua, makeProbe());
    cls["probe"].assignFromStack();
    LuaState::pushWrapper(lua, makeProbe());
    cls["probe"].assignFromStack();
    // Overwriting the entry left the first of these two closures without a reference, so the count
    // goes from 1 to 2 while the second one lives on.
    lua->collectGarbage();
    EXPECT_EQ(destroyed, 2);

    // Closing the state destroys the one left.
    gadget.reset();
    cls = LuaVar();
    // The gadget and the class handle are let go before the state closes. Teardown then has to
    // destroy the last closure, although nothing in Lua had dropped it.
    app->teardown();
    lua = nullptr;
    EXPECT_EQ(destroyed, 3);
}

namespace {

// Types whose common base lies at different places, so that each cast moves the address by its
// own amount, and one type the cast does not reach.
struct CastPadding {
    virtual ~CastPadding() = default;
    double pad[3] = {};
};
// With a virtual base, the distance between the Interface part and the CastTarget part depends on
// the complete type, and C++ does not allow a static_cast back down from it.
struct CastTarget : virtual Interface {
    int mark = 7;
};
struct CastNear : CastTarget {};
// CastPadding comes first and holds data, so the CastTarget part normally does not start where the
// object starts.
struct CastFar : CastPadding, CastTarget {
    double more[5] = {};
};
struct CastOther : virtual Interface {};

} // namespace

TEST(LuaBindCast, RemembersEachTypesAnswerAndNeverMixesThemUp)
{
    CastNear nearObject;
    CastFar farObject;
    CastOther other;
    struct Case {
        Interface* object;
        CastTarget* expected;
    };
    // The order matters: types alternate and come back, so an answer remembered for one must not
    // be given to the next. The failed cast of other is repeated too, and a null object has no
    // type to look up.
    const Case cases[] = {{&nearObject, &nearObject}, {&farObject, &farObject}, {&other, nullptr},
                          {&farObject, &farObject},   {&farObject, &farObject}, {&nearObject, &nearObject},
                          {&other, nullptr},          {&other, nullptr},        {nullptr, nullptr}};
    for (const Case& c : cases) {
        CastTarget* got = LuaBind::castInterface<CastTarget>(c.object);
        EXPECT_EQ(got, c.expected);
        if (got) {
            // Reading the field through the result backs up the address comparison, as a pointer
            // shifted by the wrong amount would hardly find 7 there.
            EXPECT_EQ(got->mark, 7);
        }
    }
}
