#pragma once
// An interface example's scene, built by the example's own script from the data folder that the
// build made (with the drawn images and the fonts), on the recording renderer.

#include "GuiTestSupport.h"

#include "dialogs/DialogsScript.h"

#include "app/EngineFactories.h"
#include "gui/Dialog.h"
#include "resources/ResourceManager.h"
#include "script/LuaCall.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace VQ2Test {

class ExampleFixture : public GuiFixture {
protected:
    // Enters build/examples/NAME/data and loads its resources and the data files; dialogs are
    // made by name.
    void openExample(const std::string& name, const std::vector<std::string>& dataFiles)
    {
        VQ2::ObjectFactory* registry = app->getObjectFactory();
        VQ2::registerRendererFactories(*registry, renderer);
        registry->registerFactory("Dialog", std::make_shared<VQ2::Dialog::_Factory>(nullptr));
        ASSERT_EQ(chdir((std::string(VQ2_BUILD_DIR "/examples/") + name + "/data").c_str()), 0);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("properties/resources.xml");
        app->getResourceManager()->loadResourceFiles();
        if (!dataFiles.empty())
            app->loadData(dataFiles);
    }
    // Runs the script and calls its function with the game tree's root.
    void buildScene(const std::string& script, const std::string& function)
    {
        lua->doFile(script);
        VQ2::LuaVar build = lua->getGlobals().getField(function);
        ASSERT_TRUE(build.isCallable()) << script << " has no " << function;
        build.callWith(static_cast<VQ2::LuaObject*>(root()));
    }
    // An example on the dialogs example's script functions: its dialogs.xml, and the
    // buildScene of scripts/NAME.lua.
    void openDialogsExample(const std::string& name)
    {
        openExample(name, {"properties/dialogs.xml"});
        DialogsExample::publishScriptFunctions(*app, *lua, [this](std::string text) { said.push_back(text); });
        buildScene("scripts/" + name + ".lua", "buildScene");
    }
    // The dialog of that name that is in the tree and not removed.
    VQ2::Dialog* shown(const std::string& name) { return dynamic_cast<VQ2::Dialog*>(root()->findChild(name, false)); }

    // What the scene said, in order.
    std::vector<std::string> said;
};

} // namespace VQ2Test
