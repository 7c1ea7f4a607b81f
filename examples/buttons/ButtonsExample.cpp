// Shows the buttons that data/scripts/buttons.lua builds and logs their clicks: overlapping
// buttons, one with a hit mask, one disabled, one fired by Return, and a modal panel that "open"
// (or the P key) shows and "close" (or Escape) hides.
//
//   build/examples/buttons/buttons-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and drawn images).

#include "common/ScriptedExample.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new Examples::ScriptedExample(dataDir, "scripts/buttons.lua", "buildButtons",
                                             "buttons example: hover, press and click the buttons; Return fires "
                                             "\"ok\", P opens the panel, Escape closes it; close the window to end");
    });
}
