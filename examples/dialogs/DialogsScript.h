#pragma once
// The functions that the dialogs example's script calls, published by its runner (and by the
// test that runs the example's scene): say(text), createDialog(name) (a dialog of the data
// manager's, linked under the game tree's root), showDialog(dialog) (linked first when needed)
// and closeDialog(dialog) (hidden and removed). The widgets example's script uses them too.

#include "common/ScriptedExample.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "gui/Dialog.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>
#include <string>

namespace DialogsExample {

inline void publishScriptFunctions(VQ2::Application& application, VQ2::LuaState& lua,
                                   std::function<void(std::string)> say)
{
    using namespace VQ2;
    Examples::publishSay(lua, std::move(say));
    LuaVar globals = lua.getGlobals();
    LuaState::pushWrapper(&lua, std::function<GameNode*(std::string)>([&application](std::string name) {
        DataManager* data = application.getDataManager();
        SmartPtr<GameNode> dialog = data ? data->createDialog(name) : SmartPtr<GameNode>();
        // The tree keeps it once this pointer goes.
        if (!dialog || !GameNode::addChild(dialog.get(), application.getGameTree().get()))
            return static_cast<GameNode*>(nullptr);
        return dialog.get();
    }));
    globals["createDialog"].assignFromStack();
    LuaState::pushWrapper(&lua, std::function<void(Dialog*)>([&application](Dialog* dialog) {
        if (!dialog)
            return;
        if (!dialog->getParent())
            GameNode::addChild(dialog, application.getGameTree().get());
        dialog->show();
    }));
    globals["showDialog"].assignFromStack();
    LuaState::pushWrapper(&lua, std::function<void(Dialog*)>([](Dialog* dialog) {
        if (!dialog)
            return;
        dialog->hide();
        dialog->setRemoved(true);
    }));
    globals["closeDialog"].assignFromStack();
}

// An example whose script opens dialogs through these functions; say(text) logs.
class DialogsApplication : public Examples::ScriptedExample {
public:
    using ScriptedExample::ScriptedExample;

protected:
    void publishFunctions(VQ2::LuaState& lua) override { publishScriptFunctions(*this, lua, Examples::logLine); }
};

} // namespace DialogsExample
