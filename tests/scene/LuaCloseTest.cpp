// Nodes and modifiers that scripts touched, let go of only after the application closed its Lua
// state, as a program's own members are at its end: closing the state detaches them, so that
// their end reaches nothing of the state.
#include "ModifierTestSupport.h"

#include "gui/Button.h"
#include "scene/ModifierLuaFunction.h"
#include "scene/ModifierLuaNewChild.h"
#include "scene/Sprite.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace LuaCloseTest {
namespace {

// The objects outlive the application: they go after it, its Lua state object included (the
// sanitizer pass sees any access to it).
class LuaClose : public ScriptAppFixture {
protected:
    void TearDown() override
    {
        ScriptAppFixture::TearDown();
        modifiers.clear();
        button.reset();
        parent.reset();
        sprite.reset();
    }

    SmartPtr<Sprite> sprite;
    SmartPtr<GameNode> parent;
    SmartPtr<Button> button;
    std::vector<ModifierPtr> modifiers;
};

} // namespace

TEST_F(LuaClose, ClosingTheStateDetachesTheObjectsThatOutliveIt)
{
    sprite = new Sprite();
    parent = new GameNode("parent");
    GameNode::addChild(new Sprite(), parent.get());
    button = new Button();
    button->setSoundId("click", "sound_click");
    modifiers = {Modifier::fromLuaValue(eval("{ class = 'ModifierDelay', duration = 100 }")),
                 makeModifierLuaFunction(eval("function() end")),
                 makeModifierLuaNewChild(eval("{ class = 'Sprite', name = 'late' }"))};
    ASSERT_TRUE(modifiers[0]);
    // Scripts keep the peers and hang their own handlers on them.
    publish("sprite", sprite.get());
    publish("child", parent->getFirstChild());
    publish("delay", modifiers[0].get());
    run("sprite.onTick = function() end  delay.onTick = function() return 0 end  child.mark = true");

    struct Held {
        const char* what;
        LuaObject* object;
    };
    const Held held[] = {{"sprite", sprite.get()},
                         {"child of a node", parent->getFirstChild()},
                         {"button", button.get()},
                         {"modifier", modifiers[0].get()},
                         {"function modifier", modifiers[1].get()},
                         {"new-child modifier", modifiers[2].get()}};
    for (const Held& h : held)
        ASSERT_TRUE(h.object->getLuaVar().isBound()) << h.what;

    app->teardown();
    for (const Held& h : held) {
        EXPECT_EQ(h.object->getLuaVar().getState(), nullptr) << h.what;
        EXPECT_FALSE(h.object->getLuaVar().toBoolean()) << h.what;
    }
    EXPECT_EQ(button->getSounds().getState(), nullptr);
}

} // namespace LuaCloseTest
