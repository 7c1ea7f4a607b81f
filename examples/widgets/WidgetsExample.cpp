// Opens the settings dialog of data/scripts/widgets.lua: radio switches for the difficulty, a
// music switch, a volume slider with arrow buttons, and a scroll panel of fifty rows moved by its
// scrollbar and by the mouse wheel over it. The choices are logged.
//
//   build/examples/widgets/widgets-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data, drawn images and fonts).

#include "common/ScriptedExample.h"
#include "dialogs/DialogsScript.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new DialogsExample::DialogsApplication(
            dataDir, "scripts/widgets.lua", "buildScene",
            "widgets example: pick a difficulty, drag the volume, scroll the list with its bar or the "
            "wheel; close the window to end");
    });
}
