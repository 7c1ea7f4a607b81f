/*
 * Checks how iGuiMethod delivers an event. A callable Lua value is called with sender, then
 * target; for any other value the native callback runs with target, then sender. Handlers in Lua
 * note their arguments in the global table received, and the native recorder appends to calls, so
 * each test can tell which way an event went. The remaining tests cover targets that are
 * destroyed, null, unowned or not nodes at all, and a subclass that replaces the callback step.
 */
#include "BindingFixture.h"
#include "TestNodes.h"
#include "script/iGuiMethod.h"

#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Has no scene node behind it, so it has neither a reference count to watch nor a Lua peer to
// pass.
class Plain : public BaseObject {};

struct Call {
    BaseObject* target;
    BaseObject* sender;
};

} // namespace

class GuiMethodTest : public BindingFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, since it sets the lua pointer used by the lines below.
        BindingFixture::SetUp();
        TestSprite::registerLuaClass(lua);
        sender = new TestSprite();
        dialog = new TestSprite();
        setGlobal("sender", sender->getLuaVar());
        setGlobal("dialog", dialog->getLuaVar());
        // The count starts as nil, so a test can tell a handler that never ran from one that
        // received nil arguments.
        run("received = {}"
            " function handler(a, b) received.count = (received.count or 0) + 1; received.a = a; received.b = b end");
    }
    void TearDown() override
    {
        // Peers belong to the state: the nodes go first.
        sender.reset();
        dialog.reset();
        BindingFixture::TearDown();
    }
    iGuiMethod::Callback recorder()
    {
        // The lambda keeps a pointer to the fixture, so a method using it must not be invoked
        // after the test ends.
        return [this](BaseObject* target, BaseObject* source) { calls.push_back(Call{target, source}); };
    }
    LuaVar handler() { return lua->getGlobal("handler").get(); }

    SmartPtr<TestSprite> sender;
    SmartPtr<TestSprite> dialog;
    std::vector<Call> calls;
};

TEST_F(GuiMethodTest, LuaHandlerGetsSenderThenTarget)
{
    iGuiMethod method(recorder(), dialog.get());
    method.invoke(handler(), sender.get());
    EXPECT_TRUE(calls.empty()) << "a callable Lua handler wins";
    // The rawequal calls compare identity without any __eq metamethod, so the handler must have
    // received the very peers of the two nodes.
    EXPECT_TRUE(
        eval("received.count == 1 and rawequal(received.a, sender) and rawequal(received.b, dialog)").toBoolean());

    // A callable table.
    run("callable = setmetatable({}, { __call = function(t, a, b) received.table = rawequal(a, sender) end })");
    method.invoke(lua->getGlobal("callable").get(), sender.get());
    EXPECT_TRUE(eval("received.table").toBoolean());
    EXPECT_TRUE(calls.empty());
}

TEST_F(GuiMethodTest, NativeCallbackGetsTargetThenSender)
{
    iGuiMethod method(recorder(), dialog.get());
    // The last value is a string that names a real global function. It is not looked up, so it
    // counts as not callable like the number, nil and the plain table.
    for (const char* notCallable : {"7", "nil", "{}", "'handler'"}) {
        method.invoke(eval(notCallable), sender.get());
    }
    // One native call for each of the four values.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].target, dialog.get());
    EXPECT_EQ(calls[0].sender, sender.get());
    EXPECT_TRUE(eval("received.count == nil").toBoolean());

    // A failing Lua handler ends the event: no native fallback.
    calls.clear();
    run("function broken() error('handler broke') end");
    method.invoke(lua->getGlobal("broken").get(), sender.get());
    // The choice between Lua and native is made by whether the value is callable, not by whether
    // the call succeeds. The error shows up only in the reports.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(reported("handler broke"));
}

TEST_F(GuiMethodTest, ThePeerOfADerivedNodeIsNoHandler)
{
    TestButton::registerLuaClass(lua);
    SmartPtr<TestButton> button(new TestButton());
    iGuiMethod method(recorder(), dialog.get());
    // A peer is a table with a class as its metatable. If that metatable carried a __call without
    // a real handler, the event would go to the peer and the native callback would be skipped.
    method.invoke(button->getLuaVar(), sender.get());
    ASSERT_EQ(calls.size(), 1u) << "the native callback runs";
    EXPECT_EQ(calls[0].sender, sender.get());
}

TEST_F(GuiMethodTest, NodeTargetsAreHeldWeakly)
{
    iGuiMethod method(recorder(), dialog.get());
    EXPECT_TRUE(method.hasTarget());
    // This drops the last counted reference. The global dialog still holds the peer but does not
    // keep the node alive.
    dialog.reset();
    EXPECT_EQ(method.getTarget(), nullptr);
    // The method still knows that it had a target, which sets this case apart from having none:
    // here the callback is skipped, while below it runs with null.
    method.invoke(LuaVar(), sender.get());
    EXPECT_TRUE(calls.empty()) << "a destroyed target silences the callback";

    // Rebinding to null: no target, so the callback runs with a null target.
    method.setTarget(nullptr);
    EXPECT_FALSE(method.hasTarget());
    method.invokeNative(sender.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, nullptr);

    // Never given a target: the same.
    iGuiMethod untargeted(recorder());
    untargeted.invoke(LuaVar(), sender.get());
    EXPECT_EQ(calls.size(), 2u);
    // With neither handler, callback nor target, invoke does nothing.
    iGuiMethod silent;
    silent.invoke(LuaVar(), sender.get());
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GuiMethodTest, TargetingANodeNobodyOwnsKeepsIt)
{
    // No smart pointer owns the node yet, so its reference count is still zero.
    auto* loose = new TestSprite();
    {
        iGuiMethod method(recorder(), loose);
        EXPECT_EQ(method.getTarget(), nullptr) << "an unowned node counts as gone";
    }
    // Taking ownership here works only if the method above did not delete the node when it went
    // out of scope, as a temporary counted reference would have done.
    SmartPtr<TestSprite> owner(loose);
    iGuiMethod method(recorder(), loose);
    EXPECT_EQ(method.getTarget(), loose);
    // The count is the owner's alone; being a target adds nothing to it.
    EXPECT_EQ(loose->refCount(), 1);
}

TEST_F(GuiMethodTest, PlainTargetsReachLuaAsLightUserdata)
{
    Plain plain;
    iGuiMethod method(recorder(), &plain);
    method.invoke(handler(), sender.get());
    // An object without a peer reaches Lua as a bare pointer, while the sender still arrives as
    // its peer.
    EXPECT_TRUE(eval("type(received.b) == 'userdata' and rawequal(received.a, sender)").toBoolean());
    EXPECT_EQ(method.getTarget(), &plain);
    method.setTarget(nullptr);
    method.invoke(handler(), sender.get());
    EXPECT_TRUE(eval("received.count == 2 and received.b == nil").toBoolean());
    // A null sender becomes nil, and the handler is called all the same.
    method.invoke(handler(), nullptr);
    EXPECT_TRUE(eval("received.count == 3 and received.a == nil").toBoolean());
}

// An element that replaces the callback step still gets it through invoke.
TEST_F(GuiMethodTest, OverriddenCallbackApplies)
{
    struct Opener : iGuiMethod {
        int opened = 0;
        void callCallback(BaseObject*) override { ++opened; }
    };
    Opener opener;
    opener.m_Callback = recorder();
    // The empty LuaVar is not callable, so invoke takes the native way, and that way leads through
    // the virtual callCallback. The override does not call the base, so m_Callback stays unused.
    opener.invoke(LuaVar(), sender.get());
    EXPECT_EQ(opener.opened, 1);
    EXPECT_TRUE(calls.empty());
}
