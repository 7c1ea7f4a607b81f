// Opens the dialogs of data/scripts/dialogs.lua: one made from XML by the data manager, one from
// a Lua table, both with nine-part backgrounds, darkening what lies behind them; the second can
// be dragged. Their buttons' commands are logged.
//
//   build/examples/dialogs/dialogs-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and drawn images).

#include "DialogsScript.h"
#include "common/ScriptedExample.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new DialogsExample::DialogsApplication(
            dataDir, "scripts/dialogs.lua", "buildScene",
            "dialogs example: press the dialogs' buttons, drag the wooden dialog; close the window to "
            "end");
    });
}
