// Opens the dialogs of data/scripts/dialogs.lua: one made from XML by the data manager, one from
// a Lua table, both with nine-part backgrounds, darkening what lies behind them; the second can
// be dragged. Their buttons' commands are logged.
//
//   build/examples/dialogs/dialogs-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and drawn images).

#include "DialogsScript.h"
#include "common/ScriptedExample.h"

namespace {

class DialogsApplication : public Examples::ScriptedExample {
public:
    explicit DialogsApplication(const std::string& dataDir)
        : ScriptedExample(dataDir, "scripts/dialogs.lua", "buildScene",
                          "dialogs example: press the dialogs' buttons, drag the wooden dialog; close the window to "
                          "end")
    {
    }

protected:
    void publishFunctions(VQ2::LuaState& lua) override
    {
        DialogsExample::publishScriptFunctions(*this, lua, Examples::logLine);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA,
                                [](const std::string& dataDir) { return new DialogsApplication(dataDir); });
}
