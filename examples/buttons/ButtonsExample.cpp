// Shows the buttons that data/scripts/buttons.lua builds and logs their clicks: overlapping
// buttons, one with a hit mask, one disabled, one fired by Return, and a modal panel that "open"
// (or the P key) shows and "close" (or Escape) hides.
//
//   build/examples/buttons/buttons-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and drawn images).

#include "app/Application.h"
#include "core/Log.h"
#include "scene/GameTree.h"
#include "script/LuaCall.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace VQ2;

namespace {

class ButtonsExample : public Application {
public:
    explicit ButtonsExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        LuaState* lua = getLuaState();
        if (!lua || !getGameTree())
            return;
        // The scene tells its clicks through say(text).
        LuaState::pushWrapper(
            lua, std::function<void(std::string)>([](std::string text) { logFormat("%s\n", text.c_str()); }));
        lua->getGlobals()["say"].assignFromStack();
        lua->doFile("scripts/buttons.lua");
        LuaVar build = lua->getGlobals().getField("buildButtons");
        if (!build.isCallable()) {
            logFormat("Error: scripts/buttons.lua has no function buildButtons\n");
            return;
        }
        build.callWith(static_cast<LuaObject*>(getGameTree().get()));
        logFormat("buttons example: hover, press and click the buttons; Return fires \"ok\", P opens the panel, "
                  "Escape closes it; close the window to end\n");
    }

private:
    std::string m_DataDir;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new ButtonsExample(dataDir)); });
}
